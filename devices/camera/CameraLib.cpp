// Exported entry points of the camera library and the simulated camera behind them (worker, cancel, guiding).
#include "CameraLib.h"

#include "SimSensor.h"
#include "kernel/Kernel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Readout time is added to each exposure at this rate: a 4,000,000-byte frame adds 0.1 s before
// delivery.
constexpr double ReadoutBytesPerSecond = 40e6;
// A guide pulse shifts the scene by this many thousandths of a pixel per millisecond; a 400 ms
// pulse moves it 2000, or two whole pixels.
constexpr std::int64_t GuideMilliPixelsPerMs = 5; // 5 pixels a second
constexpr int SimVidPid = 0x7A500015;

enum TCameraMode { cmPresent, cmAbsent, cmStuck };

// An unset variable reads as an empty string, which every comparison below treats as the default.
std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The simulated camera. One instance per loaded library; its destructor (at unload or exit) stops the
// worker thread. All members are guarded by FLock; FSensor is used by the worker thread only.
class TSimCamera {
public:
    // Stops the worker first, then releases any pending exposure's semaphore so a thread waiting
    // on it is not left blocked.
    ~TSimCamera() {
        std::unique_lock lock(FLock);
        FStop = true;
        FWake.notify_all();
        lock.unlock();
        if (FWorker.joinable()) {
            // Joining the worker from its own thread cannot succeed, so in that case it is
            // detached instead.
            if (FWorker.get_id() == std::this_thread::get_id())
                FWorker.detach();
            else
                FWorker.join();
        }
        // Unloading with an exposure pending: its buffer may be gone, but nobody may be left waiting.
        if (FJob && FJob->Semaphore) ReleaseSemaphore(FJob->Semaphore, 1, nullptr);
    }

    void ReadEnvironment() {
        std::lock_guard lock(FLock);
        ReadEnvironmentLocked();
    }

    // The environment is read again on each open, so a changed camera mode takes effect here; an
    // absent camera stays closed and returns 0.
    int Open() {
        std::lock_guard lock(FLock);
        ReadEnvironmentLocked();
        FClosed = FMode == cmAbsent;
        return FMode == cmAbsent ? 0 : 1;
    }

    // Any running exposure is cancelled and delivered before the camera is marked closed; Start
    // then refuses until the next Open.
    int Close() {
        Cancel();
        std::lock_guard lock(FLock);
        FClosed = true;
        return 1;
    }

    // Binning always comes from SetBinning, never from the request. The clamped settings are
    // stored whatever ClampSubframe returns; only the result reports 1 or 0.
    int Program(const TFrameSettings& requested) {
        std::lock_guard lock(FLock);
        TFrameSettings s = requested;
        s.Binning = FSettings.Binning;
        const bool exact = ClampSubframe(s);
        FSettings = s;
        return exact ? 1 : 0;
    }

    void SetBinning(int binning) {
        // Values outside 1 to 3 are ignored, and the previous binning stays.
        if (binning < 1 || binning > 3) return;
        std::lock_guard lock(FLock);
        FSettings.Binning = binning;
    }

    void SetSemaphore(HANDLE semaphore) {
        std::lock_guard lock(FLock);
        FSemaphore = semaphore;
    }

    // Starts an exposure; returns its id, or 0 when none could start (the semaphore, if any, is then
    // released here).
    std::uint64_t Start(unsigned char* buffer, bool releaseSemaphore) {
        // Each running exposure is cancelled and waited for. The loop repeats if CancelLocked
        // timed out with the job still pending.
        std::unique_lock lock(FLock);
        // Once stopped, the worker delivers nothing more: waiting for it would never end.
        while (FJob && !FStop)
            CancelLocked(lock);
        if (!FEnvironmentRead) ReadEnvironmentLocked();
        HANDLE semaphore = releaseSemaphore ? FSemaphore : nullptr;
        // A refused start still releases the semaphore outside the lock, so a ThreadedExposure
        // caller waiting on it wakes.
        if (!buffer || FClosed || FMode == cmAbsent || FStop) {
            lock.unlock();
            if (semaphore) ReleaseSemaphore(semaphore, 1, nullptr);
            return 0;
        }
        TJob job;
        job.Id = ++FLastId;
        job.Buffer = buffer;
        job.Semaphore = semaphore;
        // The settings, scene and semaphore are copied into the job now, so later Program,
        // SetSemaphore or environment changes do not touch a running exposure.
        job.Settings = FSettings;
        job.Scene = FScene;
        job.Colour = FColour;
        job.Begin = TClock::now();
        job.Stuck = FMode == cmStuck;
        // Fast mode drops both the exposure and the readout time, so the frame is delivered as
        // soon as it is rendered.
        const double readout = FFast ? 0.0 : job.Settings.FrameBytes() / ReadoutBytesPerSecond;
        const auto exposure = FFast ? 0ms : std::chrono::milliseconds(job.Settings.ExposureMs);
        job.End = job.Begin + exposure +
                  std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(readout));
        FJob = job;
        FCancel = false;
        // The worker thread starts on the first exposure and then serves every later one.
        if (!FWorker.joinable()) FWorker = std::thread([this] { Work(); });
        FWake.notify_all();
        return job.Id;
    }

    // Waits until the exposure with this id has been delivered (or the library stops).
    void WaitDelivered(std::uint64_t id) {
        std::unique_lock lock(FLock);
        // Also returns when the library stops, in which case the frame may never have been
        // delivered.
        FDone.wait(lock, [&] { return FDoneId >= id || FStop; });
    }

    void Cancel() {
        std::unique_lock lock(FLock);
        if (FJob) CancelLocked(lock);
    }

    void Guide(int direction, int durationMs) {
        std::lock_guard lock(FLock);
        const auto now = TClock::now();
        // The offset of the previous pulse is folded into the base before the direction changes,
        // so pulses add up: 400 ms east and then 200 ms west leave one pixel east.
        FGuideBaseX = GuideMilliPixels(now, FGuideDirX, FGuideBaseX);
        FGuideBaseY = GuideMilliPixels(now, FGuideDirY, FGuideBaseY);
        // Bit 0x80 moves +x, 0x10 moves -x, 0x20 moves +y and 0x40 moves -y; opposite bits set
        // together cancel to 0.
        FGuideDirX = ((direction & 0x80) ? 1 : 0) - ((direction & 0x10) ? 1 : 0);
        FGuideDirY = ((direction & 0x20) ? 1 : 0) - ((direction & 0x40) ? 1 : 0);
        FGuideStart = now;
        FGuideDurationMs = durationMs > 0 ? durationMs : 0;
    }

    int Debug(int level) {
        std::lock_guard lock(FLock);
        // Swapping stores the new value and hands back the old one, so each call returns the
        // previous setting.
        std::swap(level, FDebug);
        return level;
    }

    int BufferMode(int mode) {
        std::lock_guard lock(FLock);
        std::swap(mode, FBufferMode);
        return mode;
    }

    void SetVBlank(int vblank) {
        std::lock_guard lock(FLock);
        FVBlank = std::clamp(vblank, 0, 500);
    }

    void SetNoiseReduction(int on) {
        std::lock_guard lock(FLock);
        FNoiseReduction = on;
    }

    void CopyRight() {
        std::lock_guard lock(FLock);
        FCopyRightSeen = true;
    }

    int VidPid() {
        std::lock_guard lock(FLock);
        if (!FEnvironmentRead) ReadEnvironmentLocked();
        return FMode == cmAbsent ? 0 : SimVidPid;
    }

    int CopyLast(unsigned char* destination) {
        std::lock_guard lock(FLock);
        // Returns 0 until a first frame has been delivered; otherwise copies the size of the last
        // delivered frame.
        if (!destination || FLastBytes == 0) return 0;
        std::memcpy(destination, FLast.get(), FLastBytes);
        return FLastBytes;
    }

    unsigned char* LastFrame() {
        std::lock_guard lock(FLock);
        // The buffer is zeroed when made here and is never reallocated later, so the pointer stays
        // valid for the library's lifetime.
        if (!FLast) FLast = std::make_unique<unsigned char[]>(SensorWidth * SensorHeight);
        return FLast.get();
    }

private:
    struct TJob {
        std::uint64_t Id = 0;
        unsigned char* Buffer = nullptr;
        HANDLE Semaphore = nullptr;
        TFrameSettings Settings;
        TSimScene Scene = ssStars;
        bool Colour = false;
        bool Stuck = false;
        TClock::time_point Begin, End;
    };

    void ReadEnvironmentLocked() {
        const std::string scene = EnvValue("SKARVEL_SIM_SCENE");
        FScene = scene == "planet" ? ssPlanet
                 : scene == "sun"  ? ssSun
                 : scene == "dark" ? ssDark
                 : scene == "test" ? ssTest
                                   : ssStars;
        FColour = EnvValue("SKARVEL_SIM_SENSOR") == "colour";
        const std::string camera = EnvValue("SKARVEL_SIM_CAMERA");
        FMode = camera == "absent" ? cmAbsent : camera == "stuck" ? cmStuck : cmPresent;
        FFast = EnvValue("SKARVEL_SIM_SPEED") == "fast";
        FEnvironmentRead = true;
    }

    // Asks the worker to cut the current exposure short and waits until it has delivered it. The render
    // is bounded, so the time-out is only a guard.
    void CancelLocked(std::unique_lock<std::mutex>& lock) {
        const std::uint64_t id = FJob->Id;
        FCancel = true;
        FWake.notify_all();
        // Stuck exposures end only through this cancel, which is why the worker's stuck wait
        // checks FCancel.
        FDone.wait_for(lock, 30s, [&] { return FDoneId >= id || FStop; });
    }

    std::int64_t GuideMilliPixels(TClock::time_point now, int dir, std::int64_t base) const {
        const std::int64_t ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - FGuideStart).count();
        // Elapsed time is capped at the pulse duration, so a pulse stops adding once its duration
        // has passed, and a zero duration adds nothing.
        return base + dir * GuideMilliPixelsPerMs * std::clamp<std::int64_t>(ms, 0, FGuideDurationMs);
    }

    static int WholePixels(std::int64_t milli) {
        // Rounds toward minus infinity: 1500 gives 1 and -1500 gives -2, so a westward offset does
        // not collapse toward 0.
        return static_cast<int>(milli >= 0 ? milli / 1000 : -((-milli + 999) / 1000));
    }

    void Work() {
        std::unique_lock lock(FLock);
        for (;;) {
            FWake.wait(lock, [&] { return FStop || FJob.has_value(); });
            if (FStop) break;
            const TJob job = *FJob;
            // A stuck job waits without a deadline; any other job waits until its end time. Either
            // one ends early on a cancel or a stop.
            while (!FStop && !FCancel && (job.Stuck || TClock::now() < job.End)) {
                if (job.Stuck)
                    FWake.wait(lock);
                else
                    FWake.wait_until(lock, job.End);
            }
            if (FStop) break;
            int exposureMs = job.Settings.ExposureMs;
            if (FCancel) {
                const auto elapsed =
                    std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - job.Begin).count();
                // A cancelled exposure is rendered with the time actually elapsed, capped at the
                // exposure requested.
                exposureMs = static_cast<int>(std::clamp<std::int64_t>(elapsed, 0, exposureMs));
            }
            const auto now = TClock::now();
            const int guideX = WholePixels(GuideMilliPixels(now, FGuideDirX, FGuideBaseX));
            const int guideY = WholePixels(GuideMilliPixels(now, FGuideDirY, FGuideBaseY));
            const std::uint32_t number = ++FFrameNumber;
            // Rendering runs unlocked so Cancel, Guide and the other calls are not blocked while
            // the worker writes the caller's buffer.
            lock.unlock();

            FSensor.Render(job.Settings, job.Scene, job.Colour, guideX, guideY, exposureMs, number,
                           job.Buffer);

            lock.lock();
            if (!FLast) FLast = std::make_unique<unsigned char[]>(SensorWidth * SensorHeight);
            FLastBytes = job.Settings.FrameBytes();
            std::memcpy(FLast.get(), job.Buffer, FLastBytes);
            lock.unlock();
            // The semaphore is released outside the lock, and FDoneId is set only afterwards, so a
            // waiting Exposure returns after the frame has been copied to FLast.
            if (job.Semaphore) ReleaseSemaphore(job.Semaphore, 1, nullptr);
            lock.lock();
            FJob.reset();
            FCancel = false;
            FDoneId = job.Id;
            FDone.notify_all();
        }
        // Wakes every waiter on the way out; their predicates see FStop.
        FDone.notify_all();
    }

    std::mutex FLock;
    std::condition_variable FWake; // the worker waits here for a job, a cancel or the stop
    std::condition_variable FDone; // callers wait here for a delivered frame
    std::thread FWorker;
    bool FStop = false;

    bool FEnvironmentRead = false;
    TSimScene FScene = ssStars;
    bool FColour = false;
    TCameraMode FMode = cmPresent;
    bool FFast = false;
    bool FClosed = false;

    TFrameSettings FSettings;
    HANDLE FSemaphore = nullptr;
    std::optional<TJob> FJob;
    bool FCancel = false;
    std::uint64_t FLastId = 0;
    std::uint64_t FDoneId = 0;
    std::uint32_t FFrameNumber = 0;

    int FGuideDirX = 0, FGuideDirY = 0;
    std::int64_t FGuideBaseX = 0, FGuideBaseY = 0;
    TClock::time_point FGuideStart{};
    std::int64_t FGuideDurationMs = 0;

    int FDebug = 0;
    int FBufferMode = 0;
    int FVBlank = 0;
    int FNoiseReduction = 0;
    bool FCopyRightSeen = false;

    std::unique_ptr<unsigned char[]> FLast;
    int FLastBytes = 0;

    TSimSensor FSensor;
};

// Built on the first call from any entry point; the destructor runs when the library unloads.
TSimCamera& Camera() {
    static TSimCamera camera;
    return camera;
}

} // namespace

extern "C" {

int openUSB(int) {
    return Camera().Open();
}

int DEBUG(int level) {
    return Camera().Debug(level);
}

int ProgramCamera(int exposureMs, int left, int startRowFromBottom, int width, int height, int gainRed,
                  int gainGreen, int gainBlue, int gainGreen2) {
    TFrameSettings s;
    s.ExposureMs = exposureMs;
    s.Left = left;
    s.Bottom = startRowFromBottom;
    s.Width = width;
    s.Height = height;
    s.Gains[0] = gainRed;
    s.Gains[1] = gainGreen;
    s.Gains[2] = gainBlue;
    s.Gains[3] = gainGreen2;
    return Camera().Program(s);
}

int closeUSB() {
    return Camera().Close();
}

void _staticCall() {
    Camera().ReadEnvironment();
}

void CancelExposure() {
    Camera().Cancel();
}

// Synchronous: returns 1 once the frame is in the buffer, or 0 when the start was refused.
int Exposure(unsigned char* buffer) {
    const std::uint64_t id = Camera().Start(buffer, false);
    if (id == 0) return 0;
    Camera().WaitDelivered(id);
    return 1;
}

// Returns at once; completion is signalled through the semaphore set with ExposureSemaphore before
// this call.
void ThreadedExposure(unsigned char* buffer) {
    Camera().Start(buffer, true);
}

void ExposureSemaphore(HANDLE semaphore) {
    Camera().SetSemaphore(semaphore);
}

int SETBUFFERMODE(int mode) {
    return Camera().BufferMode(mode);
}

void SetNoiseReduction(int on) {
    Camera().SetNoiseReduction(on);
}

int GETBUFFER(unsigned char* buffer) {
    return Camera().CopyLast(buffer);
}

// Both debayer entry points run the same conversion.
void debayerImage(const unsigned char* source, unsigned char* destination, int width, int rows) {
    DebayerRows(source, destination, width, rows);
}

void debayerBuffer(const unsigned char* source, unsigned char* destination, int width, int rows) {
    DebayerRows(source, destination, width, rows);
}

int getVIDPID() {
    return Camera().VidPid();
}

#if !SIM_LEAVE_OUT_ENTRY
unsigned char* getbufptr() {
    return Camera().LastFrame();
}
#endif

void bufferCopy(unsigned char* destination) {
    Camera().CopyLast(destination);
}

void SetBinning(int binning) {
    Camera().SetBinning(binning);
}

void SetVBLANK(int vblank) {
    Camera().SetVBlank(vblank);
}

void CopyRight() {
    Camera().CopyRight();
}

void GuideCommand(int direction, int durationMs) {
    Camera().Guide(direction, durationMs);
}
}
