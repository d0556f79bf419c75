// Test and benchmark helper: the main window read from its form description without its start-up
// handler, with the capture thread, preview painter and recorder objects its handlers use. The
// camera library stays unbound, so its wrappers do nothing.
#pragma once

#include "AVIExport.h"
#include "Main.h"
#include "VideoCapture.h"
#include "preview.h"
#include "vcl/FormReader.h"

class TMainWindowObjects {
public:
    TMainWindowObjects() {
        CaptureThread = new TVideoCapture();
        PreviewThread = new TPREVIEW();
        PreviewThread->Initialize();
        ExportThread = new TAVIExport();
        ExportThread->Initialize();
        Form = new TForm1(Application);
        Form->OnCreate = nullptr;
        Loaded = ReadFormResourceOf(Form);
    }
    ~TMainWindowObjects() {
        delete Form;
        delete ExportThread;
        delete PreviewThread;
        delete CaptureThread;
        ExportThread = nullptr;
        PreviewThread = nullptr;
        CaptureThread = nullptr;
    }
    TMainWindowObjects(const TMainWindowObjects&) = delete;
    TMainWindowObjects& operator=(const TMainWindowObjects&) = delete;

    // The start-up steps that need no camera: defaults, recorder and preview wiring.
    void Wire() {
        Form->SetCaptureDefaults();
        Form->WireRecorderAndPreview();
    }

    TForm1* Form = nullptr;
    bool Loaded = false; // the form description was read
};
