// State shared between the capture thread and the user-interface thread, and the frame semaphores.
#include "Globals.h"

#include "kernel/Kernel.h"
#include "vcl/Graphics.h"

#include <mutex>

// These atomics are read and written across the two threads without a lock.
std::atomic<HWND> MainWindowHandle{nullptr};
std::atomic<std::int32_t> Binning{1};
std::atomic<std::uint8_t> SolarMode{0};
std::atomic<std::int32_t> SaturationLimit{255};
std::atomic<std::int32_t> SaturationShade{255};
// The capture thread writes this ring; it starts at all zeros.
std::atomic<std::uint32_t> FrameTimes[5]{};
std::atomic<std::int32_t> FrameTimeIndex{0};

HANDLE ImageSemaphore = nullptr;
HANDLE SpaceSemaphore = nullptr;
HANDLE PreviewSemaphore = nullptr;

void CreateFrameSemaphores(int /*width*/, int /*height*/)
{
    // SPACE starts at 1 and IMAGE at 0, and each has a maximum of 1, so at most one frame is
    // handed over at a time. Because the semaphores are named, a second CreateSemaphoreA call with
    // the same name returns the existing object.
    ImageSemaphore = CreateSemaphoreA(nullptr, 0, 1, "IMAGE");
    SpaceSemaphore = CreateSemaphoreA(nullptr, 1, 1, "SPACE");
    PreviewSemaphore = CreateSemaphoreA(nullptr, 0, 1, "PREVIEW");
}

namespace {
// One mutex guards both the settings and the text.
std::mutex OverlayLock;
TOverlaySettings OverlaySettings;
std::string OverlayTextValue;
} // namespace

std::atomic<std::uint8_t> OverlayVisible{0};
std::atomic<std::uint8_t> FocusWindowShown{0};
std::atomic<std::uint8_t> HistogramShown{0};
std::atomic<HANDLE> DarkFrameSemaphore{nullptr};
// Static buffers sized for the full sensor; the accumulator is 16 bits wide so that sums of 8-bit
// frames have room to grow.
BYTE DarkBuffer[SensorWidth * SensorHeight];
std::uint16_t DarkAccumulator[SensorWidth * SensorHeight];
std::int32_t PreviewPending = -1;
// Holds three bytes per pixel at the full sensor size.
BYTE FrameCopyBuffer[SensorWidth * SensorHeight * 3];
std::int32_t FrameCopyWidth = 0;
std::int32_t FrameCopyHeight = 0;

TOverlaySettings GetOverlaySettings()
{
    std::lock_guard<std::mutex> lock(OverlayLock);
    // Returns a copy taken under the lock, so the caller works on whole strings even while a
    // writer updates the settings.
    return OverlaySettings;
}

void SetOverlaySettings(const TOverlaySettings& settings)
{
    std::lock_guard<std::mutex> lock(OverlayLock);
    OverlaySettings = settings;
}

std::string GetOverlayText()
{
    std::lock_guard<std::mutex> lock(OverlayLock);
    return OverlayTextValue;
}

void SetOverlayText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(OverlayLock);
    OverlayTextValue = text;
}

void DrawOverlayText(TBitmap* bitmap, const std::string& text)
{
    // Loads the atomic flag once per call.
    if (!bitmap || !OverlayVisible) return;
    const TOverlaySettings settings = GetOverlaySettings();
    TCanvas* canvas = bitmap->GetCanvas();
    TFont* font = canvas->GetFont();
    font->SetName(settings.FontName);
    font->SetSize(settings.FontSize);
    font->SetColor(settings.FontColor);
    // The stored integer's bits are turned into the style set as they stand.
    font->SetStyle(TFontStyles::FromBits(static_cast<unsigned>(settings.FontStyle)));
    // Measured after the font is set, so the box fits the text in the font just chosen.
    const TSize extent = canvas->TextExtent(text);
    canvas->GetBrush()->SetColor(settings.BackColor);
    canvas->GetBrush()->SetStyle(bsSolid);
    // The box is drawn first, in the overlay's background brush, so the text that follows sits on
    // it.
    canvas->Rectangle(10, 8, extent.cx + 14, extent.cy + 12);
    canvas->TextOut(10, 10, text);
}
