// The main window's frame messages: conversion of the newest frame, paint throttling, the recorder's
// step, and the frame-rate read-out.
#include "AVIExport.h"
#include "Globals.h"
#include "Main.h"
#include "MemoryCapture.h"
#include "VideoCapture.h"
#include "preview.h"

#include "kernel/Kernel.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cstring>

std::uint64_t NextPaintTick = 0;
bool RecordStepPending = false;

namespace {

void RequestPaint(HWND window) {
    PreviewPending = 1;
    PostMessage(window, WM_PAINTFRAME, 0, 0);
}

} // namespace

void RequestRecordStep(HWND window) {
    if (!RecordStepPending) RecordStepPending = PostMessage(window, WM_RECORDFRAME, 0, 0) != FALSE;
}

namespace {

// Converts the newest frame into PreviewBitmap, with the raw copy for the tool windows.
void ConvertNewest(bool colour) {
    // The tail stays valid while it is converted: only this thread frees queued frames.
    const ImageLst* frame = NewestFrame();
    if (!frame) return;
    if (FocusWindowShown || HistogramShown) {
        const std::size_t bytes =
            std::min(static_cast<std::size_t>(frame->Width) * frame->Height, sizeof FrameCopyBuffer);
        std::memcpy(FrameCopyBuffer, frame->Data, bytes);
    }
    FrameCopyWidth = frame->Width;
    FrameCopyHeight = frame->Height;
    ConvertFrameToPreview(*frame, colour);
}

} // namespace

void NewFrameStep(HWND window, bool colour, bool recording, std::uint64_t now, std::size_t frames) {
    if (recording) {
        // A notice without a frame (the capture has taken the recording's last) still brings the
        // record step, which ends a recording that has all its frames on disk.
        RequestRecordStep(window);
        // Only the frame that is about to be painted is converted, so writing keeps up.
        if (now > NextPaintTick && PreviewPending == -1) {
            ConvertNewest(colour);
            NextPaintTick = now + 2000;
            RequestPaint(window);
        }
        return;
    }
    if (frames == 0) return;
    // The frames of this notice go whatever the conversion does: a frame left queued would count
    // against the memory budget for good.
    struct TPopFrames {
        std::size_t Count;
        ~TPopFrames() {
            for (std::size_t i = 0; i < Count; ++i)
                PopFrame();
        }
    } pop{frames};
    if (PreviewPending == -1) {
        ConvertNewest(colour);
        RequestPaint(window);
    }
}

void WriteOutFrameStep(HWND window, bool colour) {
    RequestRecordStep(window);
    // The live frames go whatever the conversion does: they would hold the live view back.
    struct TDropLive {
        ~TDropLive() { DropLiveFrames(); }
    } drop;
    const ImageLst* newest = NewestFrame();
    if (newest && newest->Generation == 0 && PreviewPending == -1) {
        ConvertNewest(colour);
        RequestPaint(window);
    }
}

AnsiString FrameRateReadout() {
    std::uint64_t sum = 0;
    for (const auto& t : FrameTimes)
        sum += t;
    const double d = static_cast<double>(sum / 5 + 1);
    return Format("Frame Rate: %2.1f", {1000 / d});
}

void NewFrameNotice(HWND window, const TVideoCapture& capture, const TAVIExport* recorder,
                    std::uint64_t now) {
    // One notice stands for every frame queued since the last step.
    const std::size_t frames = TakeNewFrames();
    const bool colour = capture.ColorMode != 0;
    if (recorder && recorder->WritingOut()) {
        WriteOutFrameStep(window, colour);
        return;
    }
    // A recording keeps the queue to the record step.
    const bool recording = capture.Recording != 0 || (recorder && recorder->RecordingOpen());
    NewFrameStep(window, colour, recording, now, frames);
}

void TForm1::WMNewFrame(TMessage&) {
    if (CaptureThread) NewFrameNotice(GetHandle(), *CaptureThread, ExportThread, GetTickCount64());
}

void TForm1::WMPaintFrame(TMessage&) {
    if (!PreviewThread) return;
    PreviewThread->PaintFrame();
    // The painter may have resized or centred the image; the mouse layer follows it.
    SyncMouseLayer();
}

bool ProgramEndPending() {
    return Application->GetTerminated() || EndSignalPending();
}

void RecordStep(HWND window, TAVIExport* recorder, std::uint32_t budgetMs) {
    RecordStepPending = false;
    // A signal that came while frames were written ends the program before another slice is
    // written, whatever the loop would serve first.
    ServeEndSignals();
    // Once the program is ending its exit routine closes the output; frames left queued go.
    if (!recorder || Application->GetTerminated()) return;
    const bool more = recorder->ProcessQueued(budgetMs);
    ServeEndSignals();
    if (more && !Application->GetTerminated()) RequestRecordStep(window);
}

void TForm1::WMRecordFrame(TMessage&) {
    RecordStep(GetHandle(), ExportThread);
}
