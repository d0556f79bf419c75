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

void RequestRecordStep(HWND window) {
    if (!RecordStepPending) RecordStepPending = PostMessage(window, WM_RECORDFRAME, 0, 0) != FALSE;
}

} // namespace

void NewFrameStep(HWND window, bool colour, bool recording, std::uint64_t now) {
    // The tail stays valid while it is converted: only this thread frees queued frames.
    if (PreviewPending == -1) {
        if (const ImageLst* frame = NewestFrame()) {
            if (FocusWindowShown || HistogramShown) {
                const std::size_t bytes =
                    std::min(static_cast<std::size_t>(frame->Width) * frame->Height, sizeof FrameCopyBuffer);
                std::memcpy(FrameCopyBuffer, frame->Data, bytes);
            }
            FrameCopyWidth = frame->Width;
            FrameCopyHeight = frame->Height;
            ConvertFrameToPreview(*frame, colour);
        }
    }
    if (recording) {
        RequestRecordStep(window);
        if (now > NextPaintTick && PreviewPending == -1) {
            NextPaintTick = now + 2000;
            RequestPaint(window);
        }
    } else {
        PopFrame();
        if (PreviewPending == -1) RequestPaint(window);
    }
}

AnsiString FrameRateReadout() {
    std::uint64_t sum = 0;
    for (const auto& t : FrameTimes)
        sum += t;
    const double d = static_cast<double>(sum / 5 + 1);
    return Format("Frame Rate: %2.1f", {1000 / d});
}

void TForm1::WMNewFrame(TMessage&) {
    if (!CaptureThread) return;
    NewFrameStep(GetHandle(), CaptureThread->ColorMode != 0, CaptureThread->Recording != 0, GetTickCount64());
}

void TForm1::WMPaintFrame(TMessage&) {
    if (!PreviewThread) return;
    PreviewThread->PaintFrame();
    // The painter may have resized or centred the image; the mouse layer follows it.
    SyncMouseLayer();
}

void RecordStep(HWND window, TAVIExport* recorder, std::uint32_t budgetMs) {
    RecordStepPending = false;
    // Once the program is ending its exit routine closes the output; frames left queued go.
    if (!recorder || Application->GetTerminated()) return;
    if (recorder->ProcessQueued(budgetMs)) RequestRecordStep(window);
}

void TForm1::WMRecordFrame(TMessage&) {
    RecordStep(GetHandle(), ExportThread);
}
