// The capture thread with the count of frames its recording has queued in view, and a recorder
// wired to it for the recording tests.
#pragma once

#include "AVIExport.h"
#include "MemoryCapture.h"
#include "VideoCapture.h"
#include "user/User.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A TVideoCapture whose tests read how many frames the running (or last) recording has queued.
class TCountingCapture : public TVideoCapture {
public:
    using TVideoCapture::RecordingFramesQueued;
    // The thread ends while the object is still whole.
    ~TCountingCapture() override { StopAndWait(2000); }
};

// A recorder on a counting capture thread: OpenRecorder empties the queue, starts the file numbers
// afresh and collects the program's messages (each answered OK) instead of showing them;
// CloseRecorder gives the messages back to whoever showed them before.
class TRecorderRig {
protected:
    void OpenRecorder() {
        FlushFrames();
        LastFileKey.clear();
        LastFileNumber = 0;
        recorder.Initialize();
        recorder.CaptureThread = &capture;
        oldHook = UserTesting::SetDialogHook([this](TDialogRequest& r) {
            messages.push_back(r.Text);
            return IDOK;
        });
    }
    void CloseRecorder() { UserTesting::SetDialogHook(oldHook); }
    // Ends as the program does: the capture thread stopped, the file closed at the program's end,
    // the queue emptied and the messages given back.
    void EndRecorder() {
        EXPECT_TRUE(capture.StopAndWait(2000));
        recorder.StopCapture(reExit);
        FlushFrames();
        CloseRecorder();
    }

    TCountingCapture capture;
    TAVIExport recorder;
    std::vector<std::string> messages;
    UserTesting::TDialogHook oldHook;
};
