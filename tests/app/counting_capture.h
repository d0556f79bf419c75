// The capture thread with the count of frames its recording has queued in view.
#pragma once

#include "VideoCapture.h"

// A TVideoCapture whose tests read how many frames the running (or last) recording has queued.
class TCountingCapture : public TVideoCapture {
public:
    using TVideoCapture::RecordingFramesQueued;
    // The thread ends while the object is still whole.
    ~TCountingCapture() override { StopAndWait(2000); }
};
