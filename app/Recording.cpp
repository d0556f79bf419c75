// The capture button's start and stop of a recording.
#include "Recording.h"

#include "AVIExport.h"
#include "Globals.h"
#include "MemoryCapture.h"
#include "VideoCapture.h"
#include "kernel/Kernel.h"
#include "vcl/Forms.h"

#include <cstdint>

TRecordingTexts RecordingTexts;

namespace {

void ShowText(const AnsiString& text) {
    Application->MessageBox(text, Application->GetTitle(), MB_OK);
}

std::int32_t Magnitude(std::int32_t v) {
    if (v == INT32_MIN) return INT32_MAX;
    return v < 0 ? -v : v;
}

} // namespace

TRecordingOutcome CaptureButtonClick(const TRecordingRequest& request, TAVIExport& recorder,
                                     TVideoCapture& capture) {
    if (!request.Down) {
        // The recording ends before the exposure is cut short, so the woken capture thread starts a
        // live pass rather than another of the recording (with a dark frame's prompt).
        const bool open = recorder.RecordingOpen();
        recorder.StopCapture(reStopped);
        capture.CancelExposure();
        // The end of an open recording shows the button's stopped picture itself.
        if (!open && recorder.CaptureButton.ShowPictureDisabled) recorder.CaptureButton.ShowPictureDisabled();
        return roStopped;
    }
    // The last recording is still being written: its file takes no frame of another.
    if (recorder.RecordingOpen()) {
        if (recorder.CaptureButton.Release) recorder.CaptureButton.Release();
        return roStillWriting;
    }
    capture.CancelExposure();

    if (request.CaptureDir.empty() || request.BaseName.empty()) {
        ShowText(RecordingTexts.SetAviFile);
        return roNoTarget;
    }
    FlushFrames();
    if (recorder.FileFormat == 0) recorder.FileFormat = ffAvi;
    capture.ExposureTime = Magnitude(request.Exposure);
    capture.FrameDelay = Magnitude(request.Delay);
    const std::int32_t n = Magnitude(request.Count);
    const int shift = Binning - 1;
    const int w = request.Width >> shift;
    const int h = request.Height >> shift;
    recorder.BasePath = request.CaptureDir + "/" + request.BaseName;
    if (recorder.StartCapture(w, h)) {
        ShowText(RecordingTexts.AviError);
        return roOpenFailed;
    }
    if (request.DurationMode) {
        recorder.FramesToGo = UntilEndTick;
        recorder.EndTick = GetTickCount64() + static_cast<std::uint64_t>(n) * 1000;
    } else {
        recorder.FramesToGo = n > 0 ? n : UntilStopped;
    }
    recorder.FramesWritten = 0;
    // The capture thread takes exactly the frames the recording writes: the count, or those whose
    // exposure begins before the end time.
    recorder.Generation = capture.BeginRecording(recorder.FramesToGo > 0 ? recorder.FramesToGo : -1,
                                                 recorder.FramesToGo == UntilEndTick ? recorder.EndTick : 0);
    if (request.ShowPictureDown) request.ShowPictureDown();
    return roStarted;
}
