// The capture thread: programs the camera, takes one exposure after another into frame records and
// tells the main window. The user-interface thread writes only its settings fields; the stop request
// wakes every wait of the thread so that the exit routine never hangs.
#pragma once

#include "DarkFrame.h"
#include "Globals.h"
#include "vcl/SysUtils.h"
#include "vcl/Thread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// How an exposure wait ended.
enum TExposureEnd {
    eeDone,     // the library filled the buffer
    eeCut,      // CancelExposure cut it short: the buffer holds no whole frame
    eeStopped,  // a stop cut it short; the library has let go of the buffer
    eeAbandoned // a stop cut it short and the library never confirmed: the buffer must not be freed
};

// The overlay text of an exposure starting at now: the local time plus the hour offset in the date
// format (nothing for an empty format), then a blank and the prefix unless the prefix is blank.
std::string BuildOverlayText(const TOverlaySettings& settings, TDateTime now);

// The overlay text of the last exposure, made again only when the time (to the millisecond) or a
// setting it depends on has changed: at the camera's fastest rate several frames share a millisecond.
class TOverlayTextCache {
public:
    const std::string& TextFor(const TOverlaySettings& settings, TDateTime now);

private:
    bool known_ = false;
    TDateTime time_ = 0;
    std::string dateFormat_, prefix_;
    std::int32_t hourOffset_ = 0;
    std::string text_;
};
// Frame-interval ring step: stores now - lastTick into FrameTimes (unless lastTick is 0, the first
// pass) and moves FrameTimeIndex on; lastTick := now.
void RecordFrameInterval(std::uint64_t now, std::uint64_t& lastTick);

// A sub-frame in unbinned sensor pixels; the row is counted from the sensor's bottom.
struct TSubframe {
    std::int32_t Height = 1536;
    std::int32_t Width = 2048;
    std::int32_t Left = 0;
    std::int32_t StartRow = 0;
};

// The capture thread. Created suspended by start-up and resumed once; its pass runs at the highest
// priority the system allows. The user-interface thread writes only the settings fields (each read
// once per pass) and calls SetSubframe and the stop methods; everything else belongs to the thread.
class TVideoCapture : public TThread {
public:
    // Created suspended; the start-up code resumes it once the camera is open.
    TVideoCapture();
    ~TVideoCapture() override;

    // Stores the sub-frame to use from the next exposure on (the four values as one unit).
    void SetSubframe(int width, int height, int left, int startRow);
    TSubframe GetPendingSubframe() const;

    // Sets CameraPresent from the camera's answer to openUSB and returns it.
    bool ConnectCamera();

    // Ends the thread: clears Running, wakes the thread's waits and sleeps and cuts a running exposure
    // short.
    void RequestThreadStop();
    // User-interface thread: cuts the running exposure short (the library's cancel). An exposure
    // cut short is no recorded frame and fails a dark-frame acquisition.
    void CancelExposure();
    // User-interface thread, after the recording's settings are in place: a new recording
    // generation, then Recording := 1. Passes that began before carry another generation. The
    // recording takes frames frames (negative: no count) whose exposures begin before endTick (a
    // GetTickCount64 value; 0: no end time); passes after that take none. Its passes use the pending
    // sub-frame and the binning of this moment, whatever changes later.
    std::uint32_t BeginRecording(std::int32_t frames = -1, std::uint64_t endTick = 0);
    // User-interface thread: the running recording takes no more frames (Recording := 0) and a
    // dark-frame prompt waiting for it goes away; the capture thread's next pass marks it done
    // (CaptureDone) and tells the main window.
    void EndRecordingCapture();
    // RequestThreadStop, then waits at most the given time for the thread to leave its loop.
    bool StopAndWait(DWORD milliseconds);

    // Waits on an exposure semaphore or the stop request; true when the exposure finished.
    bool WaitForExposure(HANDLE exposureSemaphore);
    // The same, telling whether a buffer cut short by a stop may be freed.
    TExposureEnd WaitForExposureEnd(HANDLE exposureSemaphore);
    // Sleeps unless a stop is requested; false when woken by the stop.
    bool PauseFor(DWORD milliseconds);
    // Waits on any semaphore (a prompt's answer) or the stop request; true when signalled.
    bool WaitOrStop(HANDLE handle);
    bool StopRequested() const;

    // Capture thread: makes sure DarkBuffer holds the dark frame for the settings of this pass,
    // prompting the user and averaging key.Count exposures when the last one does not fit. True when
    // DarkBuffer fits; false when a stop interrupted it (no dark frame is kept then).
    bool AcquireDarkFrame(const TDarkFrameKey& key);

    // Settings fields, written by the user-interface thread and read once per pass.
    TSubframe Subframe;
    std::atomic<std::uint8_t> ColorMode{0};
    std::atomic<std::int32_t> RedGain{10};
    std::atomic<std::int32_t> GreenGain{10};
    std::atomic<std::int32_t> BlueGain{10};
    std::atomic<std::uint8_t> Recording{0};
    // Generation of the last recording begun; a pass records it at its start while recording.
    std::atomic<std::uint32_t> RecordingGeneration{0};
    // Frames the recording still takes (> 0), none (0) or no count (< 0); with the end tick.
    std::atomic<std::int32_t> FramesToCapture{-1};
    std::atomic<std::uint64_t> CaptureEndTick{0};
    // The last recording generation the thread has taken its last frame for: every frame it
    // captured for that recording is queued.
    std::atomic<std::uint32_t> CaptureDone{0};
    std::atomic<std::int32_t> DarkCount{0};
    std::atomic<std::int32_t> ExposureTime{100};
    std::atomic<std::int32_t> FrameDelay{0};
    std::atomic<std::uint8_t> Running{0};
    std::atomic<HANDLE> ExposureSem{nullptr};
    std::atomic<std::uint8_t> CameraPresent{0};

protected:
    void Execute() override;

    // Frames the running (or last) recording has queued.
    std::atomic<std::int32_t> RecordingFramesQueued{0};

private:
    // One pass of the loop; false when a stop ended it.
    bool CapturePass(std::uint64_t& lastTick);
    // What a pass records into, read at its start.
    struct TPassRecording {
        bool Recording = false;
        std::uint32_t Generation = 0;
        TSubframe Sub;
        int Binning = 1;
    };
    TPassRecording StartPass();
    // The recording of generation still takes frames: it has not ended, its count is not used up
    // and its end time has not come.
    bool RecordingTakesMore(std::uint32_t generation);
    // Every frame of generation is queued: the main window is told, once.
    void MarkCaptureDone(std::uint32_t generation);
    // Recording pass, just before its exposure: takes one of the recording's frames; false when the
    // recording has ended (or started anew) or takes no more.
    bool TakeRecordingFrame(std::uint32_t generation);
    // Gives back a frame taken for a recording that never reached the queue, unless that recording
    // has ended meanwhile.
    void ReturnRecordingFrame(std::uint32_t generation);
    // The recording of generation is still the one the capture takes frames for.
    bool RecordingCurrent(std::uint32_t generation);
    // Waits until a frame of bytes fits the memory budget; a live pass also goes on beside the frames
    // of a recording still being written (LiveFrameBesideRecording). Recording: false when the
    // recording has ended meanwhile; throws nothing, returns false on a stop as well (StopRequested
    // tells).
    bool WaitForFrameRoom(std::size_t bytes, bool recording, std::uint32_t generation);
    // Posts WM_NEWFRAME unless one is pending.
    void NotifyMainWindow();
    // One exposure into buffer with the EXPOSURE semaphore.
    TExposureEnd Expose(unsigned char* buffer);
    // Shows the prompt of the step on the user-interface thread and waits for its OK; false on a
    // stop, or on a cancel since the acquisition read the cancel sequence.
    bool PromptUser(TDarkPromptStep step, std::uint32_t sequence);

    TDarkFrameKey darkKey_;
    TOverlayTextCache overlayText_;
    mutable std::mutex subframeLock_;
    TSubframe pendingSubframe_;
    // Guards a recording's begin and end against a pass reading which recording it belongs to, and
    // the count against a pass of an ended recording.
    std::mutex recordingLock_;
    TSubframe recordingSub_;
    int recordingBinning_ = 1;
    // recordingSub_ and recordingBinning_ hold the running recording's; a recording raised by the
    // flag alone takes them at its first pass.
    bool recordingSettingsKnown_ = false;
    HANDLE stopEvent_ = nullptr;
    // Set when a recording ends, so a prompt waiting for it ends with it (auto-reset).
    HANDLE recordingEndEvent_ = nullptr;
    // Set by every cancel, so a prompt's wait ends with it.
    HANDLE cancelEvent_ = nullptr;
    // Odd while a cancel is under way; moves on by two with every cancel, so an exposure that saw it
    // move, or began while it was odd, may have been cut short.
    std::atomic<std::uint32_t> cancelSequence_{0};
};
