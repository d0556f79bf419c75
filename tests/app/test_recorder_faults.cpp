// Recording under faults: an unwritable folder and a disk that fills up, for every output type.
//
// Each row runs the recorder in a child process (this test program again, filtered to the child
// test), so a file size limit (RLIMIT_FSIZE, with SIGXFSZ ignored) stands for a full disk without
// touching the parent. The parent then reads the files with independent readers: frames counted
// must be frames found, no cut-off or empty file may be left, and the recording must have ended
// once with one message.
#include "AVIExport.h"
#include "Globals.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "VideoCapture.h"
#include "user/User.h"
#include "vcl/ComCtrls.h"
#include "vcl/SysUtils.h"
#include "testing/UserTesting.h"

#include "common/TempFolder.h"

#include "common/FileBytes.h"
#include "common/RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* RowVariable = "SKARVEL_RECORDER_FAULT";

enum TFault { ftUnwritableFolder, ftFileSizeLimit };

// One row: the output type and the fault; the frames offered are `Small` frames of SmallW × SmallH
// followed by `Large` frames of LargeW × LargeH (one size only for SER and AVI, whose files take
// one frame size), under a file size limit of LimitAt bytes.
struct TFaultCase {
    const char* Name;
    std::int32_t Format;
    TFault Fault;
    int SmallW, SmallH, Small;
    int LargeW, LargeH, Large;
    std::uint64_t LimitAt;
    int Found; // frames the readers must find
};

// What the child saw.
struct TChildResult {
    bool Ran = false;
    int Outcome = -1;      // TRecordingOutcome of the start
    int Written = -1;      // FramesWritten
    int Messages = -1;     // message boxes shown
    bool OpenError = false;  // every message was the AVIERROR text
    bool WriteError = false; // every message was the write failure's, with the frames on disk
    bool Idle = false;     // the output is closed
    bool Recording = true;
};

std::string SelfPath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// A folder nothing can be written into. Permissions do not bind the superuser, so when a probe
// file can still be made, the folder gives way to a plain file of its name: a path below it is
// then no folder for anyone.
void MakeUnwritable(const std::string& folder) {
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string probe = folder + "/probe";
    if (FILE* f = std::fopen(probe.c_str(), "w")) {
        std::fclose(f);
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
        std::ofstream(folder) << "not a folder";
    }
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return names;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

TChildResult RunChild(const TFaultCase& c, int row, const std::string& folder) {
    const std::string command = std::string(RowVariable) + "=" + std::to_string(row) + ":" + folder + " '" +
                                SelfPath() + "' --gtest_filter='RecorderFaultChild.*' 2>&1";
    const std::string out = RunCommand(command);
    TChildResult r;
    const auto at = out.find("RESULT ");
    if (at == std::string::npos) {
        ADD_FAILURE() << c.Name << ": the child reported nothing:\n" << out;
        return r;
    }
    std::istringstream in(out.substr(at + 7));
    int openError = 0, writeError = 0, idle = 0, recording = 1;
    in >> r.Outcome >> r.Written >> r.Messages >> openError >> writeError >> idle >> recording;
    r.Ran = !in.fail();
    r.OpenError = openError != 0;
    r.WriteError = writeError != 0;
    r.Idle = idle != 0;
    r.Recording = recording != 0;
    return r;
}

// Limit that lets `whole` frames of a single-file type and half of the next one fit.
constexpr std::uint64_t SerLimit(int w, int h, int whole) {
    return 178 + std::uint64_t(w) * h * whole + std::uint64_t(w) * h / 2;
}
constexpr std::uint64_t AviLimit(int w, int h, int whole) {
    const std::uint64_t chunk = 8 + std::uint64_t(w) * 3 * h;
    return 224 + chunk * whole + chunk / 2;
}

// Per-frame files: small frames fit under 100000 bytes, 640 × 480 ones do not.
constexpr std::uint64_t PerFileLimit = 100000;

const TFaultCase FaultCases[] = {
    {"ser_unwritable_folder", ffSer, ftUnwritableFolder, 64, 48, 3, 0, 0, 0, 0, 0},
    {"avi_unwritable_folder", ffAvi, ftUnwritableFolder, 64, 48, 3, 0, 0, 0, 0, 0},
    {"fits_unwritable_folder", ffFits, ftUnwritableFolder, 64, 48, 3, 0, 0, 0, 0, 0},
    {"bmp_unwritable_folder", ffBmp, ftUnwritableFolder, 64, 48, 3, 0, 0, 0, 0, 0},
    {"ser_full_after_3", ffSer, ftFileSizeLimit, 64, 48, 6, 0, 0, 0, SerLimit(64, 48, 3), 3},
    {"avi_full_after_3", ffAvi, ftFileSizeLimit, 64, 48, 6, 0, 0, 0, AviLimit(64, 48, 3), 3},
    {"avi_full_frames_full_after_2", ffAvi, ftFileSizeLimit, 2048, 1536, 4, 0, 0, 0, AviLimit(2048, 1536, 2),
     2},
    {"avi_no_room_for_the_header", ffAvi, ftFileSizeLimit, 64, 48, 2, 0, 0, 0, 200, 0},
    {"fits_full_after_2", ffFits, ftFileSizeLimit, 64, 48, 2, 640, 480, 2, PerFileLimit, 2},
    {"bmp_full_after_2", ffBmp, ftFileSizeLimit, 64, 48, 2, 640, 480, 2, PerFileLimit, 2},
};

class RecorderFaultTest : public testing::TestWithParam<int> {};

TEST_P(RecorderFaultTest, EndsOnceWithOneMessageAndLeavesOnlyWholeFrames) {
    const int row = GetParam();
    const TFaultCase& c = FaultCases[row];
    TTempFolder temp("skarvel-fault");
    const std::string folder = temp.Path() + "/out";
    if (c.Fault == ftUnwritableFolder)
        MakeUnwritable(folder);
    else
        fs::create_directory(folder);

    const TChildResult r = RunChild(c, row, folder);
    ASSERT_TRUE(r.Ran);
    const bool refusedAtStart = (c.Format == ffSer || c.Format == ffAvi) && c.Found == 0 &&
                                (c.Fault == ftUnwritableFolder || c.LimitAt < 224);
    EXPECT_EQ(r.Outcome, refusedAtStart ? roOpenFailed : roStarted);
    EXPECT_EQ(r.Written, c.Found) << "frames counted";
    EXPECT_EQ(r.Messages, 1);
    // The open failure of the start has its text; a failure while writing says so, with the count.
    if (r.Outcome == roOpenFailed)
        EXPECT_TRUE(r.OpenError) << "the message is the AVIERROR text";
    else
        EXPECT_TRUE(r.WriteError) << "the message is the write failure's, with the frames on disk";
    EXPECT_TRUE(r.Idle) << "the recording ended";
    EXPECT_FALSE(r.Recording);

    const std::vector<std::string> files = FilesIn(folder);
    if (c.Found == 0) {
        EXPECT_TRUE(files.empty()) << files.front();
        return;
    }
    switch (c.Format) {
    case ffSer: {
        ASSERT_EQ(files.size(), 1u);
        const std::vector<unsigned char> ser = ReadAll(files[0]);
        ASSERT_GE(ser.size(), 178u);
        EXPECT_EQ(std::string(ser.begin(), ser.begin() + 14), "LUCAM-RECORDER");
        EXPECT_EQ(Le32(ser, 38), static_cast<std::uint32_t>(c.Found));
        EXPECT_EQ(ser.size(), 178u + std::size_t(c.SmallW) * c.SmallH * c.Found);
        const std::string probe =
            RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=nb_read_frames -of default=noprint_wrappers=1 '" +
                       files[0] + "' 2>&1");
        EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(c.Found)), std::string::npos) << probe;
        break;
    }
    case ffAvi: {
        ASSERT_EQ(files.size(), 1u);
        const std::string probe =
            RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=width,height,nb_read_frames -of default=noprint_wrappers=1 '" +
                       files[0] + "' 2>&1");
        EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(c.Found)), std::string::npos) << probe;
        EXPECT_NE(probe.find("width=" + std::to_string(c.SmallW)), std::string::npos) << probe;
        EXPECT_LE(fs::file_size(files[0]), c.LimitAt);
        break;
    }
    case ffFits:
        ASSERT_EQ(files.size(), static_cast<std::size_t>(c.Found));
        for (const std::string& f : files) {
            const std::string verdict = RunCommand("fitsverify -q '" + f + "' 2>&1");
            EXPECT_NE(verdict.find("verification OK"), std::string::npos) << verdict;
        }
        break;
    default:
        ASSERT_EQ(files.size(), static_cast<std::size_t>(c.Found));
        for (const std::string& f : files) {
            const std::string size = RunCommand("identify -format '%w x %h' '" + f + "' 2>&1");
            EXPECT_EQ(size, std::to_string(c.SmallW) + " x " + std::to_string(c.SmallH)) << f;
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RecorderFaultTest,
                         testing::Range(0, static_cast<int>(std::size(FaultCases))),
                         [](const auto& info) { return std::string(FaultCases[info.param].Name); });

// The child's side: records the row's frames as the main window would, one step per queued frame,
// and prints what it saw. Skipped unless a parent test started it.
TEST(RecorderFaultChild, RecordsTheRowOfTheParent) {
    const char* spec = std::getenv(RowVariable);
    if (!spec) GTEST_SKIP() << "runs only as the child of RecorderFaultTest";
    const std::string text(spec);
    const int row = std::stoi(text.substr(0, text.find(':')));
    const std::string folder = text.substr(text.find(':') + 1);
    const TFaultCase& c = FaultCases[row];
    if (c.Fault == ftFileSizeLimit) {
        signal(SIGXFSZ, SIG_IGN); // writes past the limit then fail with EFBIG
        const rlimit limit{c.LimitAt, RLIM_INFINITY};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }

    TVideoCapture capture;
    TAVIExport recorder;
    recorder.Initialize();
    recorder.CaptureThread = &capture;
    auto bar = std::make_unique<TStatusBar>(nullptr);
    for (int i = 0; i < 3; ++i)
        bar->GetPanels()->Add();
    recorder.StatusPanel = bar->GetPanels()->GetItem(0);
    recorder.MemoryPanel = bar->GetPanels()->GetItem(2);
    std::vector<std::string> messages;
    UserTesting::SetDialogHook([&](TDialogRequest& r) {
        messages.push_back(r.Text);
        return IDOK;
    });

    recorder.FileFormat = c.Format;
    TRecordingRequest request;
    request.Down = true;
    request.CaptureDir = folder;
    request.BaseName = "CAPTURE";
    request.Count = 0;
    request.Width = c.SmallW;
    request.Height = c.SmallH;
    const TRecordingOutcome outcome = CaptureButtonClick(request, recorder, capture);
    if (outcome == roStarted) {
        for (int i = 0; i < c.Small + c.Large && recorder.OutputState != osIdle; ++i) {
            const bool small = i < c.Small;
            const int w = small ? c.SmallW : c.LargeW, h = small ? c.SmallH : c.LargeH;
            ImageLst* frame = AllocFrame(w, h, "12:00:00");
            ASSERT_NE(frame, nullptr);
            frame->Generation = recorder.Generation;
            for (int p = 0; p < w * h; ++p)
                frame->Data[p] = static_cast<BYTE>(p * 7 + i);
            PushFrame(frame);
            recorder.ProcessFrame();
        }
    }
    const bool idleBeforeClose = recorder.OutputState == osIdle;
    recorder.StopCapture(reExit);
    FlushFrames();
    bool allOpenError = !messages.empty(), allWriteError = !messages.empty();
    const std::string writeError = Format(RecordingTexts.WriteError, {recorder.FramesWritten});
    for (const std::string& m : messages) {
        allOpenError = allOpenError && m == RecordingTexts.AviError;
        allWriteError = allWriteError && m == writeError;
    }
    std::printf("RESULT %d %d %d %d %d %d %d\n", static_cast<int>(outcome), recorder.FramesWritten,
                static_cast<int>(messages.size()), allOpenError ? 1 : 0, allWriteError ? 1 : 0,
                idleBeforeClose ? 1 : 0, static_cast<int>(capture.Recording.load()));
    std::fflush(stdout);
}

} // namespace
