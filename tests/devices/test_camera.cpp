// Tests of the simulated camera library, loaded by name and bound entry by entry as the program does.
#include "kernel/Kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Sensor size in unbinned pixels; the tests store one byte per pixel, so a full frame at binning 1
// needs 2048 * 1536 = 3,145,728 bytes.
constexpr int FullWidth = 2048;
constexpr int FullHeight = 1536;
// Every name here must resolve in the normal build, and the missing-entry build must lack exactly
// one of them.
constexpr const char* EntryNames[17] = {
    "openUSB",           "DEBUG",     "ProgramCamera",    "closeUSB",          "_staticCall",
    "CancelExposure",    "Exposure",  "ThreadedExposure", "ExposureSemaphore", "SETBUFFERMODE",
    "SetNoiseReduction", "GETBUFFER", "debayerImage",     "debayerBuffer",     "getVIDPID",
    "getbufptr",         "bufferCopy"};
// Names that must resolve in both builds, the missing-entry one included.
constexpr const char* DirectNames[4] = {"SetBinning", "SetVBLANK", "CopyRight", "GuideCommand"};

// The entry points, bound once; the library stays loaded as in the program.
struct TCamera {
    // Stays null when the library could not be loaded; CameraTest::SetUp fails every fixture test
    // on that.
    HMODULE Module = nullptr;
    // Returns 1 when the simulated camera is present and 0 when it is absent, as Configure's
    // callers check.
    int (*openUSB)(int) = nullptr;
    int (*ProgramCamera)(int, int, int, int, int, int, int, int, int) = nullptr;
    int (*closeUSB)() = nullptr;
    void (*CancelExposure)() = nullptr;
    // Synchronous: the tests expect 1 for a delivered frame, and 0 for a null buffer, a closed
    // camera or an absent one.
    int (*Exposure)(unsigned char*) = nullptr;
    // Returns at once; the finished frame is announced by one release of the semaphore last passed
    // to ExposureSemaphore.
    void (*ThreadedExposure)(unsigned char*) = nullptr;
    void (*ExposureSemaphore)(HANDLE) = nullptr;
    // Copies the last frame into the buffer and returns its size in bytes.
    int (*GETBUFFER)(unsigned char*) = nullptr;
    // Source, destination, width and rows: the source needs width * (rows + 1) bytes, and the
    // destination gets width * rows pixels of three bytes each.
    void (*debayerImage)(const unsigned char*, unsigned char*, int, int) = nullptr;
    int (*getVIDPID)() = nullptr;
    unsigned char* (*getbufptr)() = nullptr;
    // Takes 1, 2 or 3 for a factor of 1, 2 or 4; InvalidBinningIsIgnored expects 0 and 4 to leave
    // the setting unchanged.
    void (*SetBinning)(int) = nullptr;
    void (*GuideCommand)(int, int) = nullptr;
};

// Returns void because a fatal gtest assertion may only appear in a void function; a failed
// ASSERT_NE returns from Bind alone, so the caller still binds the remaining names and every
// missing one is reported.
template <typename F> void Bind(HMODULE module, const char* name, F& entry) {
    entry = reinterpret_cast<F>(GetProcAddress(module, name));
    ASSERT_NE(entry, nullptr) << name;
}

// The function-local static is built once, on the first call, and the library is never freed, so
// all tests share one loaded instance with its binning, semaphore, frame counter and guide
// position. Failed binds are reported in whichever test calls Cam() first.
const TCamera& Cam() {
    static TCamera cam = [] {
        TCamera c;
        c.Module = LoadLibraryA("qhy5tdll.DLL");
        if (!c.Module) return c;
        Bind(c.Module, "openUSB", c.openUSB);
        Bind(c.Module, "ProgramCamera", c.ProgramCamera);
        Bind(c.Module, "closeUSB", c.closeUSB);
        Bind(c.Module, "CancelExposure", c.CancelExposure);
        Bind(c.Module, "Exposure", c.Exposure);
        Bind(c.Module, "ThreadedExposure", c.ThreadedExposure);
        Bind(c.Module, "ExposureSemaphore", c.ExposureSemaphore);
        Bind(c.Module, "GETBUFFER", c.GETBUFFER);
        Bind(c.Module, "debayerImage", c.debayerImage);
        Bind(c.Module, "getVIDPID", c.getVIDPID);
        Bind(c.Module, "getbufptr", c.getbufptr);
        Bind(c.Module, "SetBinning", c.SetBinning);
        Bind(c.Module, "GuideCommand", c.GuideCommand);
        return c;
    }();
    return cam;
}

// Sets the simulation switches and reopens the camera so that the library reads them.
int Configure(const char* scene, const char* sensor = "mono", const char* camera = "present",
              const char* speed = "fast") {
    // Overwrite is 1 and all four switches are set on every call, so a "stuck" camera or "real"
    // speed from an earlier test never leaks into the next open.
    setenv("SKARVEL_SIM_SCENE", scene, 1);
    setenv("SKARVEL_SIM_SENSOR", sensor, 1);
    setenv("SKARVEL_SIM_CAMERA", camera, 1);
    setenv("SKARVEL_SIM_SPEED", speed, 1);
    return Cam().openUSB(0);
}

// Left and Bottom give the origin in sensor pixels counted from the bottom-left; Width and Height
// are in unbinned pixels; Binning is 1 to 3.
struct TGeometry {
    int Left, Bottom, Width, Height, Binning;
    // The binned size is the unbinned size shifted right. For example, 2048 wide at binning 3
    // gives 2048 >> 2 = 512, and the case 16 x 12 at binning 3 gives a 4 x 3 frame of 12 bytes.
    int FrameWidth() const { return Width >> (Binning - 1); }
    int FrameHeight() const { return Height >> (Binning - 1); }
    int Bytes() const { return FrameWidth() * FrameHeight(); }
};

// Binning is set before the geometry, the same order the clamp test uses. The four gains default
// to 0x0D and go in the order red, green, blue, second green. ProgramCamera's return value is
// ignored here.
void Program(const TGeometry& g, int exposureMs = 100, int red = 0x0D, int green = 0x0D, int blue = 0x0D,
             int green2 = 0x0D) {
    Cam().SetBinning(g.Binning);
    Cam().ProgramCamera(exposureMs, g.Left, g.Bottom, g.Width, g.Height, red, green, blue, green2);
}

// One exposure the way the capture loop takes it; false when the semaphore was not released in time.
bool TakeFrame(unsigned char* buffer) {
    // The semaphore starts at 0 with a maximum of 1, so only the exposure's own release can
    // satisfy the wait. It is handed over before the exposure starts so that this exposure
    // releases it. The wait gives up after 10 s.
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    Cam().ExposureSemaphore(sem);
    Cam().ThreadedExposure(buffer);
    const bool released = WaitForSingleObject(sem, 10000) == WAIT_OBJECT_0;
    CloseHandle(sem);
    return released;
}

// If the count is already at the maximum, ReleaseSemaphore fails and -1 is returned, which never
// equals the 0 the tests expect. From a count of 0, the release reports 0 and the zero-timeout
// wait takes the count back to 0.
LONG SemaphoreCount(HANDLE sem) {
    // Reads the count by releasing once and taking that release back.
    LONG previous = -1;
    if (!ReleaseSemaphore(sem, 1, &previous)) return -1;
    WaitForSingleObject(sem, 0);
    return previous;
}

std::uint32_t FrameNumber(const unsigned char* frame) {
    // Little-endian 32-bit number from the first four bytes; the top byte is widened first so the
    // shift by 24 cannot reach the sign of an int. For example, bytes 01 02 00 00 give 513.
    return frame[0] | (frame[1] << 8) | (frame[2] << 16) | (static_cast<std::uint32_t>(frame[3]) << 24);
}

// The test scene's guide term k = guideX + 3 * guideY (mod 256), read from the fifth pixel of the frame
// (the first four hold the sequence number).
int GuideTerm(const unsigned char* frame, const TGeometry& g) {
    // bf is the binning factor. Frame pixel (r, c) shows sensor pixel (Left + c * bf, Bottom + r *
    // bf) with value x + 3y - k, so k = x + 3y - value. Pixel index 4 lies in row 4 / FrameWidth;
    // in a 4 x 3 frame that is row 1, column 0.
    const int bf = 1 << (g.Binning - 1);
    const int r = 4 / g.FrameWidth(), c = 4 % g.FrameWidth();
    return (g.Left + c * bf + 3 * (g.Bottom + r * bf) - frame[4]) & 0xFF;
}

// Checks every pixel of a test-scene frame but the stamped first four; returns the number of mismatches.
int PatternMismatches(const unsigned char* frame, const TGeometry& g, int guideTerm) {
    // Same formula as GuideTerm, applied to every pixel except row 0, columns 0 to 3, which hold
    // the sequence number. The mask keeps the result in 0..255 when the sum is negative.
    const int bf = 1 << (g.Binning - 1);
    int wrong = 0;
    for (int r = 0; r < g.FrameHeight(); ++r)
        for (int c = 0; c < g.FrameWidth(); ++c) {
            if (r == 0 && c < 4) continue;
            const int expected = (g.Left + c * bf + 3 * (g.Bottom + r * bf) - guideTerm) & 0xFF;
            wrong += frame[static_cast<std::size_t>(r) * g.FrameWidth() + c] != expected;
        }
    return wrong;
}

double Mean(const std::vector<unsigned char>& v, std::size_t count) {
    // Sums into a double starting from 0.0, so large frames cannot overflow a byte or int total;
    // only the first count bytes are averaged.
    return std::accumulate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(count), 0.0) / count;
}

const TGeometry Full{0, 0, FullWidth, FullHeight, 1};

class CameraTest : public ::testing::Test {
protected:
    // Every fixture test starts from a reopened camera with the test scene, mono sensor, camera
    // present and fast speed.
    void SetUp() override {
        ASSERT_NE(Cam().Module, nullptr) << "libqhy5tdll.so not found beside the test";
        ASSERT_EQ(Configure("test"), 1);
    }
    // Cancels anything a test left running and reopens with the defaults; the result of Configure
    // is not checked here.
    void TearDown() override {
        Cam().CancelExposure();
        Configure("test");
    }
};

// Loads the library by name again; the instance bound by Cam() is used afterwards by later tests.
TEST(CameraBinding, AllEntryPointsResolve) {
    HMODULE module = LoadLibraryA("qhy5tdll.DLL");
    ASSERT_NE(module, nullptr);
    for (const char* name : EntryNames)
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    for (const char* name : DirectNames)
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // An internal name of the library that must not be exported.
    EXPECT_EQ(GetProcAddress(module, "TSimSensor"), nullptr);
    FreeLibrary(module);
}

TEST(CameraBinding, MissingEntryBuildLacksExactlyOneName) {
    // ProgramFolder comes from the kernel header; this separate build sits in a subfolder and is
    // loaded by its full path.
    const std::string path = ProgramFolder() + "missing-entry/libqhy5tdll.so";
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << path;
    int missing = 0;
    for (const char* name : EntryNames)
        missing += GetProcAddress(module, name) == nullptr;
    EXPECT_EQ(missing, 1);
    for (const char* name : DirectNames)
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    FreeLibrary(module);
}

TEST(CameraBinding, UnloadWithStuckExposureReleasesItsSemaphoreAndEndsTheWorker) {
    // A second instance of the library (the missing-entry build), so unloading it leaves the bound one.
    const std::string path = ProgramFolder() + "missing-entry/libqhy5tdll.so";
    // SKARVEL_SIM_SENSOR and SKARVEL_SIM_SPEED are not set here, so they keep whatever an earlier
    // test left in the environment.
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    auto open = reinterpret_cast<int (*)(int)>(GetProcAddress(module, "openUSB"));
    auto setSem = reinterpret_cast<void (*)(HANDLE)>(GetProcAddress(module, "ExposureSemaphore"));
    auto start = reinterpret_cast<void (*)(unsigned char*)>(GetProcAddress(module, "ThreadedExposure"));
    ASSERT_TRUE(open && setSem && start);
    setenv("SKARVEL_SIM_SCENE", "test", 1);
    // A stuck camera never finishes an exposure by itself, so only unloading the library can lead
    // to the release awaited below.
    setenv("SKARVEL_SIM_CAMERA", "stuck", 1);
    ASSERT_EQ(open(0), 1);
    std::vector<unsigned char> buffer(FullWidth * FullHeight);
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    setSem(sem);
    start(buffer.data());
    EXPECT_TRUE(FreeLibrary(module));
    // The release must come within 10 s of the unload, before the vector that the worker was
    // writing into is destroyed at the end of the test.
    EXPECT_EQ(WaitForSingleObject(sem, 10000), WAIT_OBJECT_0);
    CloseHandle(sem);
    // The environment is process-wide; resetting it keeps "stuck" away from tests that open the
    // camera without calling Configure.
    setenv("SKARVEL_SIM_CAMERA", "present", 1);
}

// The process ends (the toolkit calls exit when the display goes) while a capture loop keeps starting
// exposures: the library's stop at exit must not leave that loop spinning on the lock the worker needs.
TEST(CameraBindingDeathTest, ExitEndsTheProcessWhileExposuresKeepStarting) {
    // The threadsafe style re-runs the test binary for the child instead of forking this process
    // with its library threads, so the child starts with one thread. EXPECT_EXIT passes only for
    // exit code 3, with any output on stderr.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(30); // a hang ends the child by the alarm, not by its exit code
            Configure("stars", "colour"); // a render long enough for the end to come during one
            // Never freed: the worker may still write into it while the process ends.
            static unsigned char* const buffer = new unsigned char[FullWidth * FullHeight];
            HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
            Cam().ExposureSemaphore(sem);
            std::thread([] {
                // Each call starts a new exposure while one may be running, which cancels the
                // running one as NewExposureCancelsTheRunningOne expects, so the worker is kept
                // busy until exit.
                for (;;)
                    Cam().ThreadedExposure(buffer);
            }).detach();
            for (int i = 0; i < 5; ++i)
                WaitForSingleObject(sem, 10000);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

// The "4x4" cases use binning 3, the factor being 1 << (3 - 1) = 4. The top-right case starts at
// 1728, 1296, so its frame ends exactly at the sensor's right and top edges.
TEST_F(CameraTest, FrameSizeFollowsSubframeAndBinning) {
    struct TCase {
        const char* Name;
        TGeometry G;
    };
    const TCase cases[] = {
        {"full frame", {0, 0, FullWidth, FullHeight, 1}},
        {"full frame 2x2", {0, 0, FullWidth, FullHeight, 2}},
        {"full frame 4x4", {0, 0, FullWidth, FullHeight, 3}},
        {"sub-frame", {100, 200, 640, 480, 1}},
        {"sub-frame at the top right", {FullWidth - 320, FullHeight - 240, 320, 240, 1}},
        {"sub-frame 2x2", {64, 32, 320, 240, 2}},
        {"small sub-frame 4x4", {4, 1000, 16, 12, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The bytes past the frame are pre-filled with 0xA5 and must still hold it after the
        // exposure, which shows that the library writes no more than Bytes().
        const int guard = 4096;
        std::vector<unsigned char> buffer(c.G.Bytes() + guard, 0xA5);
        Program(c.G);
        ASSERT_TRUE(TakeFrame(buffer.data()));
        // The guide term is read from the frame itself because the guide position carries over
        // from earlier tests; every other pixel must then agree with it.
        EXPECT_EQ(PatternMismatches(buffer.data(), c.G, GuideTerm(buffer.data(), c.G)), 0);
        EXPECT_TRUE(std::all_of(buffer.begin() + c.G.Bytes(), buffer.end(), [](unsigned char b) {
            return b == 0xA5;
        })) << "wrote past the frame";
    }
}

// Each asked sub-frame is moved inside the sensor, keeping its size where that fits. For example,
// Left 2000 with width 200 becomes Left 1848, and Bottom 1500 with height 100 becomes Bottom 1436.
// A width of 4096 is cut to 2048 at Left 0.
TEST_F(CameraTest, SubframeIsClampedToTheSensorWithoutGrowing) {
    struct TCase {
        const char* Name;
        TGeometry Asked, Got;
    };
    const TCase cases[] = {
        {"past the right edge", {2000, 0, 200, 100, 1}, {FullWidth - 200, 0, 200, 100, 1}},
        {"past the top", {0, 1500, 64, 100, 1}, {0, FullHeight - 100, 64, 100, 1}},
        {"negative origin", {-8, -8, 64, 64, 2}, {0, 0, 64, 64, 2}},
        {"wider than the sensor", {16, 0, 4096, 16, 1}, {0, 0, FullWidth, 16, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<unsigned char> buffer(c.Asked.Bytes() + 4096, 0xA5);
        Cam().SetBinning(c.Asked.Binning);
        // Every one of these out-of-range requests is expected to return 0.
        EXPECT_EQ(Cam().ProgramCamera(100, c.Asked.Left, c.Asked.Bottom, c.Asked.Width, c.Asked.Height, 0x0D,
                                      0x0D, 0x0D, 0x0D),
                  0);
        ASSERT_TRUE(TakeFrame(buffer.data()));
        EXPECT_EQ(PatternMismatches(buffer.data(), c.Got, GuideTerm(buffer.data(), c.Got)), 0);
        // The buffer is sized for the asked geometry. In the "wider" case that is 65,536 bytes
        // against 32,768 delivered, so the bytes between must be left untouched.
        EXPECT_TRUE(std::all_of(buffer.begin() + c.Got.Bytes(), buffer.end(),
                                [](unsigned char b) { return b == 0xA5; }));
    }
}

TEST_F(CameraTest, InvalidBinningIsIgnored) {
    const TGeometry g{0, 0, 256, 128, 2};
    Program(g);
    // Both values lie outside 1..3; the frame must still be 128 x 64 = 8192 bytes at binning 2,
    // with the rest of the 32,768-byte buffer untouched.
    Cam().SetBinning(0);
    Cam().SetBinning(4);
    std::vector<unsigned char> buffer(256 * 128, 0xA5);
    ASSERT_TRUE(TakeFrame(buffer.data()));
    EXPECT_EQ(PatternMismatches(buffer.data(), g, GuideTerm(buffer.data(), g)), 0);
    EXPECT_TRUE(
        std::all_of(buffer.begin() + g.Bytes(), buffer.end(), [](unsigned char b) { return b == 0xA5; }));
}

TEST_F(CameraTest, BottomRowComesFirst) {
    // At binning 1, Width equals the frame width; buffer row 0 is sensor row 300, so row 1 must be
    // sensor row 301.
    const TGeometry g{0, 300, 64, 32, 1};
    Program(g);
    std::vector<unsigned char> frame(g.Bytes());
    ASSERT_TRUE(TakeFrame(frame.data()));
    // Each row up the sensor adds 3 to the pattern, so the second buffer row is one sensor row higher.
    for (int c = 4; c < g.Width; ++c)
        EXPECT_EQ((frame[g.Width + c] - frame[c]) & 0xFF, 3) << c;
}

TEST_F(CameraTest, FramesCarryConsecutiveSequenceNumbers) {
    const TGeometry g{0, 0, 64, 16, 1};
    Program(g);
    std::vector<unsigned char> frame(g.Bytes());
    ASSERT_TRUE(TakeFrame(frame.data()));
    // The starting number is read rather than assumed because the counter runs on across tests.
    const std::uint32_t first = FrameNumber(frame.data());
    for (std::uint32_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(TakeFrame(frame.data()));
        EXPECT_EQ(FrameNumber(frame.data()), first + i);
    }
}

TEST_F(CameraTest, EachExposureReleasesItsSemaphoreExactlyOnce) {
    Program({0, 0, 512, 512, 1});
    std::vector<unsigned char> frame(512 * 512);
    // The maximum is 10 rather than 1, so a second release by the same exposure would succeed and
    // show up as a non-zero count instead of failing silently.
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 10, nullptr);
    Cam().ExposureSemaphore(sem);
    for (int i = 0; i < 5; ++i) {
        // The next exposure starts only after the wait, so none of them cancels a running one.
        Cam().ThreadedExposure(frame.data());
        ASSERT_EQ(WaitForSingleObject(sem, 10000), WAIT_OBJECT_0);
    }
    // A later synchronous exposure finishes after every earlier release would have happened.
    EXPECT_EQ(Cam().Exposure(frame.data()), 1);
    // A count of 0 means no exposure released twice and the synchronous Exposure released nothing.
    EXPECT_EQ(SemaphoreCount(sem), 0);
    CloseHandle(sem);
}

TEST_F(CameraTest, CancelDeliversACompleteFrameAndNeverTouchesTheBufferAgain) {
    ASSERT_EQ(Configure("test", "mono", "stuck"), 1);
    const TGeometry g = Full;
    // A 5000 ms exposure on a stuck camera, so the zero-timeout poll below must find no release.
    Program(g, 5000);
    std::vector<unsigned char> first(g.Bytes(), 0xA5);
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    Cam().ExposureSemaphore(sem);
    Cam().ThreadedExposure(first.data());
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT) << "a stuck exposure finished by itself";
    Cam().CancelExposure();
    ASSERT_EQ(WaitForSingleObject(sem, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(PatternMismatches(first.data(), g, GuideTerm(first.data(), g)), 0);
    const std::vector<unsigned char> copy = first;

    // Another exposure, taken to the end, shows that nothing is still writing into the first buffer.
    ASSERT_EQ(Configure("test"), 1);
    std::vector<unsigned char> second(g.Bytes());
    Cam().ExposureSemaphore(sem);
    Cam().ThreadedExposure(second.data());
    ASSERT_EQ(WaitForSingleObject(sem, 10000), WAIT_OBJECT_0);
    // The second frame takes the next number, and the first buffer must still equal its copy.
    EXPECT_EQ(FrameNumber(second.data()), FrameNumber(copy.data()) + 1);
    EXPECT_TRUE(first == copy);
    // With a maximum of 1, a late release by the cancelled exposure would leave a count of 1, and
    // SemaphoreCount would then return -1.
    EXPECT_EQ(SemaphoreCount(sem), 0);
    CloseHandle(sem);
}

TEST_F(CameraTest, CancelledExposureIsDarker) {
    const TGeometry g{0, 0, 1024, 768, 1};
    ASSERT_EQ(Configure("stars"), 1);
    // A 10 s exposure taken to the end gives the reference brightness.
    Program(g, 10000);
    std::vector<unsigned char> full(g.Bytes()), cut(g.Bytes());
    ASSERT_TRUE(TakeFrame(full.data()));

    ASSERT_EQ(Configure("stars", "mono", "stuck"), 1);
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    Cam().ExposureSemaphore(sem);
    // Cancelled right after it starts, so its frame must come out darker by more than 50 in mean
    // value over all 786,432 pixels.
    Cam().ThreadedExposure(cut.data());
    Cam().CancelExposure();
    ASSERT_EQ(WaitForSingleObject(sem, 10000), WAIT_OBJECT_0);
    CloseHandle(sem);
    EXPECT_LT(Mean(cut, cut.size()) + 50, Mean(full, full.size()));
}

TEST_F(CameraTest, CancelWithoutExposureDoesNothing) {
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    Cam().ExposureSemaphore(sem);
    // Cancelling twice with nothing running must release nothing, leaving the count at 0.
    Cam().CancelExposure();
    Cam().CancelExposure();
    EXPECT_EQ(SemaphoreCount(sem), 0);
    CloseHandle(sem);
}

TEST_F(CameraTest, CancelEndsALongRealTimeExposure) {
    ASSERT_EQ(Configure("test", "mono", "present", "real"), 1);
    const TGeometry g{0, 0, 64, 64, 1};
    // 600,000 ms is ten minutes at real speed; the cancel must end it within the 10 s wait and
    // still deliver a complete pattern.
    Program(g, 600000);
    std::vector<unsigned char> frame(g.Bytes(), 0xA5);
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    Cam().ExposureSemaphore(sem);
    Cam().ThreadedExposure(frame.data());
    Cam().CancelExposure();
    EXPECT_EQ(WaitForSingleObject(sem, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(PatternMismatches(frame.data(), g, GuideTerm(frame.data(), g)), 0);
    CloseHandle(sem);
}

TEST_F(CameraTest, RealTimeExposureFinishesByItself) {
    ASSERT_EQ(Configure("test", "mono", "present", "real"), 1);
    const TGeometry g{0, 0, 64, 64, 1};
    // 20 ms at real speed finishes by itself well inside TakeFrame's 10 s.
    Program(g, 20);
    std::vector<unsigned char> frame(g.Bytes(), 0xA5);
    ASSERT_TRUE(TakeFrame(frame.data()));
    EXPECT_EQ(PatternMismatches(frame.data(), g, GuideTerm(frame.data(), g)), 0);
}

TEST_F(CameraTest, NewExposureCancelsTheRunningOne) {
    ASSERT_EQ(Configure("test", "mono", "stuck"), 1);
    const TGeometry g{0, 0, 256, 64, 1};
    Program(g, 5000);
    std::vector<unsigned char> first(g.Bytes(), 0xA5), second(g.Bytes(), 0xA5);
    HANDLE sem1 = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    HANDLE sem2 = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    Cam().ExposureSemaphore(sem1);
    Cam().ThreadedExposure(first.data());
    Cam().ExposureSemaphore(sem2);
    Cam().ThreadedExposure(second.data());
    // The first was delivered before the second call returned.
    EXPECT_EQ(WaitForSingleObject(sem1, 0), WAIT_OBJECT_0);
    EXPECT_EQ(PatternMismatches(first.data(), g, GuideTerm(first.data(), g)), 0);
    EXPECT_EQ(WaitForSingleObject(sem2, 0), WAIT_TIMEOUT);
    Cam().CancelExposure();
    EXPECT_EQ(WaitForSingleObject(sem2, 10000), WAIT_OBJECT_0);
    // The cancelled second exposure is still delivered, numbered one after the first.
    EXPECT_EQ(FrameNumber(second.data()), FrameNumber(first.data()) + 1);
    EXPECT_EQ(SemaphoreCount(sem1), 0);
    EXPECT_EQ(SemaphoreCount(sem2), 0);
    CloseHandle(sem1);
    CloseHandle(sem2);
}

TEST_F(CameraTest, AbsentCameraAnswersZeroAndDeliversNothing) {
    EXPECT_EQ(Configure("test", "mono", "absent"), 0);
    EXPECT_EQ(Cam().getVIDPID(), 0);
    Program({0, 0, 64, 64, 1});
    std::vector<unsigned char> frame(64 * 64, 0xA5);
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    Cam().ExposureSemaphore(sem);
    Cam().ThreadedExposure(frame.data());
    // Even with no camera, the exposure releases its semaphore, yet must write nothing into the
    // buffer.
    EXPECT_EQ(WaitForSingleObject(sem, 10000), WAIT_OBJECT_0) << "a waiting caller must not hang";
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](unsigned char b) { return b == 0xA5; }));
    EXPECT_EQ(Cam().Exposure(frame.data()), 0);
    CloseHandle(sem);
    // Reopening with the camera present must bring back a non-zero id.
    EXPECT_EQ(Configure("test"), 1);
    EXPECT_NE(Cam().getVIDPID(), 0);
}

TEST_F(CameraTest, ClosedCameraDeliversNothingUntilReopened) {
    Program({0, 0, 64, 64, 1});
    std::vector<unsigned char> frame(64 * 64, 0xA5);
    // After closeUSB, Exposure returns 0 and leaves the buffer as it was, until openUSB reopens
    // with the environment that SetUp left.
    EXPECT_EQ(Cam().closeUSB(), 1);
    EXPECT_EQ(Cam().Exposure(frame.data()), 0);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](unsigned char b) { return b == 0xA5; }));
    ASSERT_EQ(Cam().openUSB(0), 1);
    EXPECT_EQ(Cam().Exposure(frame.data()), 1);
}

TEST_F(CameraTest, SynchronousExposureAndLastFrameCopies) {
    const TGeometry g{8, 8, 128, 64, 1};
    Program(g);
    std::vector<unsigned char> frame(g.Bytes()), copy(g.Bytes());
    // A null buffer is refused with 0.
    EXPECT_EQ(Cam().Exposure(nullptr), 0);
    ASSERT_EQ(Cam().Exposure(frame.data()), 1);
    EXPECT_EQ(PatternMismatches(frame.data(), g, GuideTerm(frame.data(), g)), 0);
    // The copy and the library's own buffer must match the frame just taken; the returned size is
    // 128 * 64 = 8192.
    EXPECT_EQ(Cam().GETBUFFER(copy.data()), g.Bytes());
    EXPECT_TRUE(copy == frame);
    ASSERT_NE(Cam().getbufptr(), nullptr);
    EXPECT_EQ(std::memcmp(Cam().getbufptr(), frame.data(), frame.size()), 0);
}

TEST_F(CameraTest, GuideCommandMovesTheScene) {
    struct TCase {
        const char* Name;
        int Code;
        // One row up adds 3 and one column adds 1, so the expected value wraps with & 0xFF; for
        // example, before 1 and term -3 give 254.
        int Term; // change of guideX + 3 * guideY for one pixel of motion
    };
    const TCase cases[] = {
        {"declination +", 0x20, 3},
        {"declination -", 0x40, -3},
        {"right ascension +", 0x80, 1},
        {"right ascension -", 0x10, -1},
    };
    const TGeometry g{0, 0, 64, 16, 1};
    Program(g);
    std::vector<unsigned char> frame(g.Bytes());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases run in sequence, each starting from wherever the previous one left the scene,
        // so before is read fresh.
        ASSERT_TRUE(TakeFrame(frame.data()));
        const int before = GuideTerm(frame.data(), g);
        const int expected = (before + c.Term) & 0xFF;
        Cam().GuideCommand(c.Code, 200); // one pixel at 5 pixels a second
        int now = before;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Frames are taken until the move shows or 10 s pass; any frame in between may show only
        // the old or the new position, never an overshoot or the opposite direction.
        while (now != expected && std::chrono::steady_clock::now() < limit) {
            ASSERT_TRUE(TakeFrame(frame.data()));
            now = GuideTerm(frame.data(), g);
            ASSERT_TRUE(now == before || now == expected) << "moved the wrong way: " << now;
        }
        EXPECT_EQ(now, expected);
        EXPECT_EQ(PatternMismatches(frame.data(), g, now), 0);
    }
}

TEST_F(CameraTest, ExposureAndGainChangeBrightnessAndNoise) {
    ASSERT_EQ(Configure("stars"), 1);
    const TGeometry g{512, 256, 512, 512, 1};
    std::vector<unsigned char> a(g.Bytes()), b(g.Bytes());
    // Each call programs its own settings before taking a frame, so either side of a comparison
    // may run first.
    auto meanOf = [&](int exposure, int gain) {
        Program(g, exposure, gain, gain, gain, gain);
        EXPECT_TRUE(TakeFrame(a.data()));
        return Mean(a, a.size());
    };
    EXPECT_LT(meanOf(50, 0x0D), meanOf(400, 0x0D));
    EXPECT_LT(meanOf(100, 0x04), meanOf(100, 0x5A));
    // Mean squared difference of two frames taken with the same settings; a[i] - b[i] is computed
    // in int, so a negative difference is squared correctly.
    auto noiseOf = [&](int gain) {
        Program(g, 100, gain, gain, gain, gain);
        EXPECT_TRUE(TakeFrame(a.data()));
        EXPECT_TRUE(TakeFrame(b.data()));
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += (a[i] - b[i]) * (a[i] - b[i]);
        return sum / a.size();
    };
    EXPECT_LT(2 * noiseOf(0x04), noiseOf(0x63));
}

TEST_F(CameraTest, ColourSensorLaysOutTheMosaicByGain) {
    ASSERT_EQ(Configure("sun", "colour"), 1);
    const TGeometry g{512, 0, 512, 256, 1};
    // A 1 ms exposure of the sun scene, with red gain highest and blue lowest.
    Program(g, 1, 0x67, 0x08, 0x01, 0x08); // red strongest, blue weakest
    std::vector<unsigned char> f(g.Bytes());
    ASSERT_TRUE(TakeFrame(f.data()));
    double red = 0, green = 0, blue = 0;
    for (int r = 0; r < g.Height; ++r)
        for (int c = 0; c < g.Width; ++c) {
            const int v = f[r * g.Width + c];
            // Even rows hold green at even columns and red at odd ones; odd rows hold blue at even
            // columns and green at odd ones. Green is halved because it has twice as many sites:
            // for 512 x 256 that is 65,536 green sites against 32,768 each of red and blue.
            if ((r & 1) == 0 && (c & 1) == 1)
                red += v;
            else if ((r & 1) == 1 && (c & 1) == 0)
                blue += v;
            else
                green += v / 2.0;
        }
    EXPECT_GT(red, green + 1000);
    EXPECT_GT(green, blue + 1000);
}

TEST_F(CameraTest, DarkFrameRemovesHotPixelsAndDarkCurrent) {
    const TGeometry g{0, 0, 1024, 512, 1};
    const int n = 8;
    // Per-pixel average of 8 frames, which lowers the frame-to-frame noise before pixels are
    // compared.
    auto average = [&](const char* scene, int exposure) {
        EXPECT_EQ(Configure(scene), 1);
        Program(g, exposure);
        std::vector<double> sum(g.Bytes(), 0.0);
        std::vector<unsigned char> f(g.Bytes());
        for (int k = 0; k < n; ++k) {
            EXPECT_TRUE(TakeFrame(f.data()));
            for (std::size_t i = 0; i < f.size(); ++i)
                sum[i] += f[i] / double(n);
        }
        return sum;
    };
    const std::vector<double> darkShort = average("dark", 40);
    const std::vector<double> dark = average("dark", 160);
    const std::vector<double> light = average("stars", 160);

    std::vector<double> sorted = dark;
    // nth_element puts only the middle value in place, which is enough for the median; it works on
    // a copy so that dark keeps its pixel order.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::vector<std::size_t> hot;
    for (std::size_t i = 0; i < dark.size(); ++i)
        if (dark[i] > median + 40) hot.push_back(i);
    // Hot pixels are those 40 above the dark median; there must be more than 20 of them and fewer
    // than 1% of the 524,288 pixels, that is 5242.
    ASSERT_GT(hot.size(), 20u);
    ASSERT_LT(hot.size(), dark.size() / 100);

    std::vector<double> corrected(dark.size()), hotCorrected, hotShort, hotLong;
    for (std::size_t i = 0; i < dark.size(); ++i)
        corrected[i] = light[i] - dark[i];
    for (std::size_t i : hot) {
        hotCorrected.push_back(corrected[i]);
        hotShort.push_back(darkShort[i]);
        hotLong.push_back(dark[i]);
        EXPECT_GT(light[i], median + 30) << "hot pixel " << i << " missing from the light frame";
    }
    // Takes the vector by value, so the sort reorders a copy.
    auto medianOf = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    EXPECT_LT(medianOf(hotShort) + 20, medianOf(hotLong)) << "dark current must grow with exposure";
    // After the dark frame is subtracted, hot pixels must sit within 4 of the median of the whole
    // corrected frame.
    EXPECT_NEAR(medianOf(hotCorrected), medianOf(corrected), 4.0);
}

// Memory whose last readable byte is followed by an unmapped page, to catch reads or writes past the end.
class TGuarded {
public:
    // Rounds up to whole pages and adds one for the guard. For example, with 4096-byte pages and
    // 10 bytes, the span is (1 + 1) * 4096 = 8192, the last page is made inaccessible, and the
    // data begins 10 bytes before it, so the first byte past the end faults.
    explicit TGuarded(std::size_t bytes) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        FSpan = ((bytes + page - 1) / page + 1) * page;
        FBase = static_cast<unsigned char*>(
            mmap(nullptr, FSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(FBase + FSpan - page, page, PROT_NONE);
        FData = FBase + FSpan - page - bytes;
    }
    ~TGuarded() { munmap(FBase, FSpan); }
    unsigned char* Data() { return FData; }

private:
    unsigned char* FBase = nullptr;
    unsigned char* FData = nullptr;
    std::size_t FSpan = 0;
};

// Mosaic site colour by frame row and column (0 = red, 1 = green, 2 = blue).
int SiteColour(int row, int column) {
    // Row 0 reads green, red, green, red…; row 1 reads blue, green, blue, green…, the same layout
    // as in the colour sensor test.
    if ((row & 1) == 0) return (column & 1) ? 0 : 1;
    return (column & 1) ? 1 : 2;
}

TEST(CameraDebayer, UniformColoursComeOutInBlueGreenRedOrder) {
    struct TCase {
        const char* Name;
        int Width, Rows;
        unsigned char Red, Green, Blue;
    };
    const TCase cases[] = {
        {"grey", 8, 4, 90, 90, 90},
        {"red", 16, 7, 240, 10, 0},
        {"blue", 16, 6, 0, 20, 250},
        {"mixed, odd width", 13, 5, 200, 120, 40},
        {"two columns, one row", 2, 1, 30, 60, 90},
        {"one column", 1, 3, 50, 50, 50},
        {"wide", 64, 3, 10, 140, 220},
        {"wide, odd width", 37, 4, 180, 70, 15},
    };
    ASSERT_NE(Cam().debayerImage, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The source holds one row more than the output because each output row also reads the row
        // above it.
        const std::size_t srcBytes = static_cast<std::size_t>(c.Width) * (c.Rows + 1);
        const std::size_t dstBytes = static_cast<std::size_t>(c.Width) * c.Rows * 3;
        TGuarded src(srcBytes), dst(dstBytes);
        const unsigned char colours[3] = {c.Red, c.Green, c.Blue};
        for (int r = 0; r <= c.Rows; ++r)
            for (int x = 0; x < c.Width; ++x)
                src.Data()[r * c.Width + x] = colours[SiteColour(r, x)];
        Cam().debayerImage(src.Data(), dst.Data(), c.Width, c.Rows);
        int wrong = 0;
        // Output pixels are three bytes each, in blue, green, red order.
        for (std::size_t p = 0; p < dstBytes; p += 3)
            wrong += dst.Data()[p] != c.Blue || dst.Data()[p + 1] != c.Green || dst.Data()[p + 2] != c.Red;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CameraDebayer, EachOutputRowComesFromItsRowAndTheOneAbove) {
    // Every source row has its own level per colour, so each output channel tells which row it came from.
    ASSERT_NE(Cam().debayerImage, nullptr);
    const int width = 40, rows = 6;
    TGuarded src(width * (rows + 1)), dst(width * rows * 3);
    // For example, row 2 blue is 20 * 2 + 5 * 2 + 1 = 51, and the largest value, row 6 blue, is
    // 131, so every level fits in a byte.
    auto level = [](int row, int colour) { return 20 * row + 5 * colour + 1; };
    for (int r = 0; r <= rows; ++r)
        for (int x = 0; x < width; ++x)
            src.Data()[r * width + x] = static_cast<unsigned char>(level(r, SiteColour(r, x)));
    Cam().debayerImage(src.Data(), dst.Data(), width, rows);
    for (int r = 0; r < rows; ++r) {
        // Even output rows start on a green-red row, and odd ones start on a green-blue row.
        const int redRow = (r & 1) ? r + 1 : r; // the green-red row of the pair
        const int blueRow = (r & 1) ? r : r + 1;
        // Rounded-up mean of the two rows' greens; for row 0 that is (6 + 26 + 1) / 2 = 16.
        const int green = (level(r, 1) + level(r + 1, 1) + 1) / 2;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = dst.Data() + (r * width + x) * 3;
            EXPECT_EQ(p[0], level(blueRow, 2)) << r << "," << x;
            EXPECT_EQ(p[1], green) << r << "," << x;
            EXPECT_EQ(p[2], level(redRow, 0)) << r << "," << x;
        }
    }
}

TEST(CameraDebayer, EveryPixelTakesTheSitesOfItsTwoByTwoNeighbourhood) {
    // Each output pixel (x, r) reads the block of columns min(x, width - 2) and the next, rows r and r + 1:
    // its red and blue sites, and the rounded-up mean of its two green sites.
    ASSERT_NE(Cam().debayerImage, nullptr);
    for (int width : {50, 37, 18}) {
        SCOPED_TRACE(width);
        const int rows = 5;
        TGuarded src(width * (rows + 1)), dst(width * rows * 3);
        // A fixed-seed linear congruential generator fills the source the same way on each run,
        // taking the top byte of each state.
        std::uint32_t seed = 12345;
        for (int i = 0; i < width * (rows + 1); ++i) {
            seed = seed * 1664525u + 1013904223u;
            src.Data()[i] = static_cast<unsigned char>(seed >> 24);
        }
        Cam().debayerImage(src.Data(), dst.Data(), width, rows);
        int wrong = 0;
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < width; ++x) {
                // The last column reuses the block that starts at width - 2, so the block never
                // reaches past the row. Each 2 x 2 block holds one red, one blue and two green
                // sites.
                const int c0 = std::min(x, width - 2);
                int red = 0, blue = 0, greens = 0;
                for (int rr = r; rr <= r + 1; ++rr)
                    for (int cc = c0; cc <= c0 + 1; ++cc) {
                        const int v = src.Data()[rr * width + cc];
                        const int colour = SiteColour(rr, cc);
                        if (colour == 0)
                            red = v;
                        else if (colour == 2)
                            blue = v;
                        else
                            greens += v;
                    }
                const unsigned char* p = dst.Data() + (r * width + x) * 3;
                wrong += p[0] != blue || p[1] != (greens + 1) / 2 || p[2] != red;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CameraDebayer, NothingToDoForEmptySizes) {
    ASSERT_NE(Cam().debayerImage, nullptr);
    // dst is filled with 0xA5 so any write shows. Zero rows, zero width and a null source must
    // each leave it as it was.
    unsigned char src[16] = {}, dst[48];
    std::memset(dst, 0xA5, sizeof dst);
    Cam().debayerImage(src, dst, 4, 0);
    Cam().debayerImage(src, dst, 0, 3);
    Cam().debayerImage(nullptr, dst, 4, 3);
    EXPECT_TRUE(std::all_of(std::begin(dst), std::end(dst), [](unsigned char b) { return b == 0xA5; }));
}

} // namespace
