// The capture thread: settings, camera connection, the stop mechanism, the exposure loop and dark
// frames.
#include "VideoCapture.h"

#include "CMOSDLL.h"
#include "ImgCalc.h"
#include "MemoryCapture.h"
#include "kernel/Kernel.h"
#include "user/User.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace {

// A pass whose frame could not be allocated waits this long before the next exposure.
constexpr DWORD AllocRetryMs = 100;
// A pass held back by the memory budget looks at the budget again at least this often (free memory
// changes without a frame being freed).
constexpr DWORD BudgetRetryMs = 50;
// Pause per frame while the focus aid shows.
constexpr DWORD FocusAidPauseMs = 250;
// How long a stopped exposure may take to let go of its buffer after the cancel.
constexpr DWORD CancelConfirmMs = 2000;

int BinShift(int binning) {
    return std::clamp(binning, 1, 3) - 1;
}

// Creates the exposure semaphore; a stale count left on the named object by an earlier exposure
// is drained, so the wait cannot pass before this exposure has filled its buffer.
HANDLE CreateExposureSemaphore() {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "EXPOSURE");
    if (semaphore)
        while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0) {
        }
    return semaphore;
}

} // namespace

std::string BuildOverlayText(const TOverlaySettings& settings, TDateTime now) {
    std::string text;
    if (!settings.DateFormat.empty())
        text = FormatDateTime(settings.DateFormat, IncHour(now, std::clamp(settings.HourOffset, -12, 12)));
    if (!Trim(settings.Prefix).empty()) text += " " + settings.Prefix;
    return text;
}

const std::string& TOverlayTextCache::TextFor(const TOverlaySettings& settings, TDateTime now) {
    if (known_ && now == time_ && settings.HourOffset == hourOffset_ && settings.DateFormat == dateFormat_ &&
        settings.Prefix == prefix_)
        return text_;
    // Should making the text fail, nothing of the old entry is taken for the new settings.
    known_ = false;
    text_ = BuildOverlayText(settings, now);
    dateFormat_ = settings.DateFormat;
    prefix_ = settings.Prefix;
    hourOffset_ = settings.HourOffset;
    time_ = now;
    known_ = true;
    return text_;
}

void RecordFrameInterval(std::uint64_t now, std::uint64_t& lastTick) {
    if (lastTick != 0) {
        const std::uint64_t interval = now >= lastTick ? now - lastTick : 0;
        const int index = std::clamp(FrameTimeIndex.load(), 0, 4);
        FrameTimes[index] = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(interval, std::numeric_limits<std::uint32_t>::max()));
        FrameTimeIndex = (index + 1) % 5;
    }
    lastTick = now;
}

TVideoCapture::TVideoCapture() : TThread(true) {
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    cancelEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    recordingEndEvent_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

TVideoCapture::~TVideoCapture() {
    StopAndWait(2000);
    CloseHandle(stopEvent_);
    CloseHandle(cancelEvent_);
    CloseHandle(recordingEndEvent_);
}

void TVideoCapture::SetSubframe(int width, int height, int left, int startRow) {
    std::lock_guard<std::mutex> lock(subframeLock_);
    pendingSubframe_ = TSubframe{height, width, left, startRow};
}

TSubframe TVideoCapture::GetPendingSubframe() const {
    std::lock_guard<std::mutex> lock(subframeLock_);
    return pendingSubframe_;
}

bool TVideoCapture::ConnectCamera() {
    CameraPresent = OpenUSBChecked() == 1 ? 1 : 0;
    return CameraPresent != 0;
}

void TVideoCapture::RequestThreadStop() {
    Running = 0;
    Terminate();
    SetEvent(stopEvent_);
    CancelExposureChecked();
}

void TVideoCapture::CancelExposure() {
    ++cancelSequence_;
    SetEvent(cancelEvent_);
    CancelExposureChecked();
    ++cancelSequence_;
}

std::uint32_t TVideoCapture::BeginRecording(std::int32_t frames, std::uint64_t endTick) {
    const TSubframe sub = GetPendingSubframe();
    std::lock_guard<std::mutex> lock(recordingLock_);
    recordingSub_ = sub;
    recordingBinning_ = std::clamp(Binning.load(), 1, 3);
    recordingSettingsKnown_ = true;
    FramesToCapture = frames < 0 ? -1 : frames;
    CaptureEndTick = endTick;
    RecordingFramesQueued = 0;
    const std::uint32_t generation = RecordingGeneration.fetch_add(1) + 1;
    Recording = 1;
    return generation;
}

void TVideoCapture::EndRecordingCapture() {
    {
        std::lock_guard<std::mutex> lock(recordingLock_);
        Recording = 0;
        FramesToCapture = 0;
    }
    SetEvent(recordingEndEvent_);
}

TVideoCapture::TPassRecording TVideoCapture::StartPass() {
    TPassRecording pass;
    std::uint32_t done = 0;
    {
        std::lock_guard<std::mutex> lock(recordingLock_);
        pass.Recording = Recording != 0;
        if (pass.Recording) {
            if (!recordingSettingsKnown_) {
                recordingSub_ = GetPendingSubframe();
                recordingBinning_ = std::clamp(Binning.load(), 1, 3);
                recordingSettingsKnown_ = true;
            }
            pass.Generation = RecordingGeneration;
            pass.Sub = recordingSub_;
            pass.Binning = recordingBinning_;
            return pass;
        }
        // Not recording: every pass of the last recording has ended, so all its frames are queued.
        done = RecordingGeneration;
        recordingSettingsKnown_ = false;
    }
    MarkCaptureDone(done);
    Subframe = GetPendingSubframe();
    pass.Sub = Subframe;
    pass.Binning = std::clamp(Binning.load(), 1, 3);
    return pass;
}

void TVideoCapture::MarkCaptureDone(std::uint32_t generation) {
    // Told once, so the recorder writes what is left and ends the recording.
    if (CaptureDone.exchange(generation) != generation) NotifyMainWindow();
}

bool TVideoCapture::RecordingTakesMore(std::uint32_t generation) {
    std::lock_guard<std::mutex> lock(recordingLock_);
    if (Recording == 0 || RecordingGeneration != generation) return false;
    const std::uint64_t endTick = CaptureEndTick;
    return FramesToCapture != 0 && (endTick == 0 || GetTickCount64() < endTick);
}

bool TVideoCapture::RecordingCurrent(std::uint32_t generation) {
    std::lock_guard<std::mutex> lock(recordingLock_);
    return Recording != 0 && RecordingGeneration == generation;
}

bool TVideoCapture::TakeRecordingFrame(std::uint32_t generation) {
    std::lock_guard<std::mutex> lock(recordingLock_);
    if (Recording == 0 || RecordingGeneration != generation) return false;
    const std::uint64_t endTick = CaptureEndTick;
    if (endTick != 0 && GetTickCount64() >= endTick) return false;
    const std::int32_t left = FramesToCapture;
    if (left == 0) return false;
    if (left > 0) FramesToCapture = left - 1;
    return true;
}

void TVideoCapture::ReturnRecordingFrame(std::uint32_t generation) {
    std::lock_guard<std::mutex> lock(recordingLock_);
    // An ended recording's count stays at its end: a frame given back never reopens it.
    if (Recording == 0 || RecordingGeneration != generation) return;
    const std::int32_t left = FramesToCapture;
    if (left >= 0) FramesToCapture = left + 1;
}

bool TVideoCapture::WaitForFrameRoom(std::size_t bytes, bool recording, std::uint32_t generation) {
    // The budget holds the capture back until the writer (or the live view) has freed room; a wake
    // between the test and the wait leaves the auto-reset event set, so it is never lost. The frames
    // of a recording still being written hold no live pass back.
    const auto besideRecording = [&] { return !recording && LiveFrameBesideRecording(bytes); };
    if (FrameWithinBudget(bytes) || besideRecording()) return true;
    HANDLE handles[2] = {FrameFreedEvent(), stopEvent_};
    // Held back: the wait goes on until several frames fit, so the writer wakes it once for them.
    const std::size_t wakeAt = FrameRoomWakeLevel(bytes);
    const TFrameRoomWait announced(wakeAt, !recording);
    for (;;) {
        const std::size_t inUse = FrameBytesInUse();
        if (inUse == 0 || (inUse <= wakeAt && FrameWithinBudget(bytes)) || besideRecording()) return true;
        if (recording && (Recording == 0 || RecordingGeneration != generation)) return false;
        if (WaitForMultipleObjects(2, handles, FALSE, BudgetRetryMs) == WAIT_OBJECT_0 + 1) return false;
    }
}

bool TVideoCapture::StopAndWait(DWORD milliseconds) {
    RequestThreadStop();
    if (Suspended()) return true;
    return WaitFor(milliseconds);
}

bool TVideoCapture::StopRequested() const {
    return WaitForSingleObject(stopEvent_, 0) == WAIT_OBJECT_0;
}

bool TVideoCapture::WaitOrStop(HANDLE handle) {
    HANDLE handles[2] = {handle, stopEvent_};
    return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
}

bool TVideoCapture::WaitForExposure(HANDLE exposureSemaphore) {
    return WaitForExposureEnd(exposureSemaphore) == eeDone;
}

TExposureEnd TVideoCapture::WaitForExposureEnd(HANDLE exposureSemaphore) {
    // An exposure that a stop's cancel ended is cut short: it is not a frame.
    if (WaitOrStop(exposureSemaphore)) return StopRequested() ? eeStopped : eeDone;
    // Stopped mid-exposure: the library releases the semaphore once it no longer writes the
    // buffer after a cancel, so the caller may free the buffer only after this wait.
    CancelExposureChecked();
    return WaitForSingleObject(exposureSemaphore, CancelConfirmMs) == WAIT_OBJECT_0 ? eeStopped : eeAbandoned;
}

bool TVideoCapture::PauseFor(DWORD milliseconds) {
    return WaitForSingleObject(stopEvent_, milliseconds) == WAIT_TIMEOUT;
}

void TVideoCapture::Execute() {
    DarkCount = 0;
    darkKey_ = TDarkFrameKey{};
    // A fresh prompt semaphore per run, so no answer given to an earlier run counts.
    if (HANDLE old = DarkFrameSemaphore.exchange(CreateSemaphoreA(nullptr, 0, 1, nullptr))) CloseHandle(old);
    Recording = 0;
    // A stop requested before the thread got here wins.
    Running = StopRequested() ? 0 : 1;
    SetPriority(tpHighest);
    for (auto& t : FrameTimes)
        t = 0;
    FrameTimeIndex = 0;
    std::uint64_t lastTick = 0;

    while (Running && !StopRequested()) {
        try {
            if (!CapturePass(lastTick)) break;
        } catch (const std::bad_alloc&) {
            // Out of memory in this pass: drop its exposure and try again shortly; it is no frame.
            lastTick = 0;
            if (!PauseFor(AllocRetryMs)) break;
        }
    }
    Running = 0;
}

void TVideoCapture::NotifyMainWindow() {
    // One WM_NEWFRAME stands for every frame queued until the main window serves it.
    if (ClaimNewFrameNotice() && !PostMessage(MainWindowHandle.load(), WM_NEWFRAME, 0, 0))
        WithdrawNewFrameNotice();
}

bool TVideoCapture::CapturePass(std::uint64_t& lastTick) {
    RecordFrameInterval(GetTickCount64(), lastTick);

    // What this pass records into is fixed at its start, with the recording's own sub-frame and
    // binning. A recording that takes no more frames is done: the pass serves the live view.
    TPassRecording pass = StartPass();
    if (pass.Recording && !RecordingTakesMore(pass.Generation)) {
        MarkCaptureDone(pass.Generation);
        pass = TPassRecording{};
        pass.Sub = Subframe = GetPendingSubframe();
        pass.Binning = std::clamp(Binning.load(), 1, 3);
    }
    const bool recording = pass.Recording;
    const std::uint32_t generation = pass.Generation;
    const TSubframe sub = pass.Sub;
    const int binning = pass.Binning;
    const int exposure = ExposureTime;
    const int red = RedGain, green = GreenGain, blue = BlueGain;
    SetBinning(binning);
    ProgramCameraChecked(exposure, sub.Left, sub.StartRow, sub.Width, sub.Height, red, green, blue, green);

    // The dark frame used by this pass is the one made for exactly these settings.
    bool subtractDark = false;
    const int darkCount = DarkCount;
    if (recording && darkCount > 0) {
        const TDarkFrameKey key{exposure,   red,      blue,         green,   sub.Width,
                                sub.Height, sub.Left, sub.StartRow, binning, std::min(darkCount, 255)};
        // A stop ends the loop; a cancel (the capture button) or the recording's end only this pass.
        if (!AcquireDarkFrame(key)) return !StopRequested();
        subtractDark = true;
    }

    const int w = std::max(sub.Width, 0) >> BinShift(binning);
    const int h = std::max(sub.Height, 0) >> BinShift(binning);
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The memory budget is kept where frames are made: the next exposure waits for room.
    if (!WaitForFrameRoom(bytes, recording, generation)) return !StopRequested();

    // The frame is taken from the recording, and stamped, just before its exposure begins: a
    // timed recording takes no frame whose exposure would begin after its end.
    struct TTakenFrame {
        TVideoCapture* Capture;
        std::uint32_t Generation;
        bool Held;
        // Every way out before the frame is queued gives it back, once.
        ~TTakenFrame() {
            if (Held) Capture->ReturnRecordingFrame(Generation);
        }
    } taken{this, generation, false};
    if (recording) {
        if (!TakeRecordingFrame(generation)) {
            lastTick = 0;
            return true;
        }
        taken.Held = true;
    }
    const std::string& overlay = overlayText_.TextFor(GetOverlaySettings(), Now());
    SetOverlayText(overlay);

    std::unique_ptr<ImageLst, void (*)(ImageLst*)> frame(AllocFrame(w, h, overlay), &FreeFrame);
    if (!frame) {
        lastTick = 0;
        return PauseFor(AllocRetryMs);
    }
    frame->Generation = generation;

    switch (Expose(frame->Data)) {
    case eeDone:
        break;
    case eeCut:
        if (!recording) break; // a short frame still shows in the live view
        lastTick = 0;
        return true;
    case eeStopped:
        return false;
    case eeAbandoned:
        // The library may still write into it: leave the buffer to it rather than free it.
        frame.release();
        return false;
    }

    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (subtractDark) SubtractDark(frame->Data, DarkBuffer, std::min(pixels, sizeof DarkBuffer));
    if (SolarMode) MarkSaturation(frame->Data, SaturationLimit, SaturationShade, pixels);
    PushFrame(frame.release());
    taken.Held = false;
    if (recording) ++RecordingFramesQueued;
    NotifyMainWindow();

    if (FocusWindowShown && !PauseFor(FocusAidPauseMs)) return false;
    const int delay = FrameDelay;
    if (delay > 0 && !PauseFor(static_cast<DWORD>(delay))) return false;
    return true;
}

TExposureEnd TVideoCapture::Expose(unsigned char* buffer) {
    HANDLE semaphore = CreateExposureSemaphore();
    if (!semaphore) throw std::bad_alloc();
    const std::uint32_t sequence = cancelSequence_.load();
    ExposureSem = semaphore;
    ExposureSemaphoreChecked(semaphore);
    ThreadedExposureChecked(buffer);
    TExposureEnd end = WaitForExposureEnd(semaphore);
    ExposureSem = nullptr;
    CloseHandle(semaphore);
    if (end == eeDone && ((sequence & 1) != 0 || cancelSequence_.load() != sequence)) end = eeCut;
    return end;
}

bool TVideoCapture::PromptUser(TDarkPromptStep step, std::uint32_t sequence) {
    HANDLE answer = DarkFrameSemaphore.load();
    // A cancel sets the sequence before the event: one that comes after this check wakes the wait.
    ResetEvent(cancelEvent_);
    if (!answer || StopRequested() || cancelSequence_.load() != sequence) return false;
    // An OK left over from an earlier prompt does not answer this one.
    while (WaitForSingleObject(answer, 0) == WAIT_OBJECT_0) {
    }
    // The text is taken and handed to the prompt on the user-interface thread.
    // On the user-interface thread the stop of a recording, or a cancel, may have come meanwhile:
    // then no prompt is shown, so none is left behind.
    bool shown = false;
    Synchronize([this, step, sequence, &shown] {
        if (StopRequested() || !Recording || cancelSequence_.load() != sequence) return;
        ShowDarkPrompt(step);
        shown = true;
    });
    if (!shown) return false;
    HANDLE handles[4] = {answer, stopEvent_, cancelEvent_, recordingEndEvent_};
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(4, handles, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) return true;
        // Another recording's end (or one that a quick start followed) leaves the prompt up.
        if (woken != WAIT_OBJECT_0 + 3 || !Recording) break;
    }
    // Stopped, cancelled or the recording over without an OK: the shown prompt goes away.
    Queue([] { EndDarkPrompt(); });
    return false;
}

bool TVideoCapture::AcquireDarkFrame(const TDarkFrameKey& key) {
    if (key.Count <= 0) return false;
    if (darkKey_.Matches(key)) return true;
    // Until the acquisition completes no dark frame fits anything.
    darkKey_ = TDarkFrameKey{};
    const int shift = BinShift(key.Binning);
    const std::size_t pixels =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(key.Width, 0) >> shift) *
                                  static_cast<std::size_t>(std::max(key.Height, 0) >> shift),
                              sizeof DarkBuffer);

    // A cancel anywhere in the acquisition (a stop click, even while a prompt waits) spoils it.
    const std::uint32_t sequence = cancelSequence_.load();
    if ((sequence & 1) != 0) return false;
    if (!PromptUser(dpCover, sequence)) return false;
    const int count = std::clamp(key.Count, 1, 255);
    for (int k = 1; k <= count; ++k) {
        // No dark exposures for a recording that has ended.
        if (!Recording) return false;
        // DarkBuffer is static: even an exposure the library never confirmed cannot outlive it.
        if (Expose(DarkBuffer) != eeDone) return false;
        AccumulateFrame(DarkAccumulator, DarkBuffer, pixels, k == 1);
    }
    AverageFrames(DarkAccumulator, DarkBuffer, pixels, count);
    if (!PromptUser(dpUncover, sequence)) return false;
    if (cancelSequence_.load() != sequence || !Recording) return false;
    darkKey_ = key;
    return true;
}
