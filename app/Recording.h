// The capture button's start and stop of a recording.
//
// A start checks the target, flushes the queue, opens the output and hands count, time and delay to
// the recorder and the capture thread. User-interface thread only.
#pragma once

#include "vcl/Classes.h"

#include <cstdint>
#include <functional>

class TAVIExport;
class TVideoCapture;

// Messages of a refused start and of a recording's end; English until the language files provide
// them. WriteError and LowMemory take the number of frames on disk.
struct TRecordingTexts {
    AnsiString SetAviFile = "Please set the capture folder and file name first.";
    AnsiString AviError = "The output file could not be opened.";
    AnsiString WriteError = "Recording stopped: writing to the file failed. %d frames are on disk.";
    AnsiString LowMemory = "Recording stopped: less than 256 MB of memory is free. %d frames are on disk.";
    AnsiString FileRemoved =
        "Recording stopped: the recording's file or its folder was removed while recording.";
};
extern TRecordingTexts RecordingTexts;

// What the click hands over: the button's state after the click and the values of the window's
// recording controls.
struct TRecordingRequest {
    bool Down = false;         // the capture button is down: start; up: stop
    AnsiString CaptureDir;     // capture folder
    AnsiString BaseName;       // base file name
    bool DurationMode = false; // the count is seconds, not frames
    std::int32_t Exposure = 0; // exposure in ms
    std::int32_t Delay = 0;    // delay between frames in ms
    std::int32_t Count = 0;    // frames or seconds; 0 = until stopped
    std::int32_t Width = 2048; // sub-frame in sensor pixels, before binning
    std::int32_t Height = 1536;
    std::function<void()> ShowPictureDown; // capture button Picture := PictureDown
};

// roStillWriting: the last recording's file is not yet closed; the button goes back up.
enum TRecordingOutcome { roStarted, roStopped, roNoTarget, roOpenFailed, roStillWriting };

// The capture button's click. A start shows the SETAVIFILE or AVIERROR text when it is refused; a stop
// ends the capture for the recording at once, and the recording once what it captured is written.
TRecordingOutcome CaptureButtonClick(const TRecordingRequest& request, TAVIExport& recorder,
                                     TVideoCapture& capture);
