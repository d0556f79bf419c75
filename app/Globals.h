// State shared between the capture thread and the user-interface thread, and the frame semaphores.
#pragma once

#include "kernel/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

// Target of the capture thread's posted frame messages; set first thing at start-up.
extern std::atomic<HWND> MainWindowHandle;
// 1 (1 × 1), 2 (2 × 2) or 3 (4 × 4); written by the binning menu, read once per exposure.
extern std::atomic<std::int32_t> Binning;
// Solar mode: pixels above the limit are set to the shade.
extern std::atomic<std::uint8_t> SolarMode;
extern std::atomic<std::int32_t> SaturationLimit;
extern std::atomic<std::int32_t> SaturationShade;
// The capture thread's ring of the last five frame intervals in milliseconds.
extern std::atomic<std::uint32_t> FrameTimes[5];
extern std::atomic<std::int32_t> FrameTimeIndex;

// The named semaphores "IMAGE" (0, max 1), "SPACE" (1, max 1) and "PREVIEW" (0, max 1).
extern HANDLE ImageSemaphore;
extern HANDLE SpaceSemaphore;
extern HANDLE PreviewSemaphore;
void CreateFrameSemaphores(int width, int height);

// Messages of the main window: a frame was queued (posted by the capture thread), paint the preview,
// write the oldest frame (both posted by the main window to itself). Parameters 0.
inline constexpr UINT WM_NEWFRAME = 0x1400;
inline constexpr UINT WM_PAINTFRAME = 0x1401;
inline constexpr UINT WM_RECORDFRAME = 0x1402;

// ---------------------------------------------------------------------------------------------
// Sensor size; the static working buffers are made for it.
inline constexpr int SensorWidth = 2048;
inline constexpr int SensorHeight = 1536;

// Time-stamp overlay. The settings are written by the user-interface thread and read by the capture
// thread once per exposure and by DrawOverlayText: both go through a copy taken under one lock, so a
// reader never sees a string half-written.
struct TOverlaySettings {
    std::string DateFormat = "dd/mm/yyyy hh:mm:ss.zzz"; // empty: no date or time
    std::string Prefix;                                 // added after a blank unless it is blank
    std::int32_t HourOffset = 0;                        // -12..12 hours added to the local time
    std::string FontName = "Courier New";
    std::int32_t FontSize = 12;          // points
    std::int32_t FontColor = 0x00FFFFFF; // 0x00BBGGRR
    std::int32_t FontStyle = 0;          // bits of TFontStyles
    std::int32_t BackColor = 0x00000000; // 0x00BBGGRR
};
TOverlaySettings GetOverlaySettings();
void SetOverlaySettings(const TOverlaySettings& settings);
// The overlay text of the exposure in progress (capture thread writes, any thread reads).
std::string GetOverlayText();
void SetOverlayText(const std::string& text);
// Whether DrawOverlayText draws at all (the overlay's Visible menu item).
extern std::atomic<std::uint8_t> OverlayVisible;
// Stamps text at the top left of the bitmap in the overlay font on the overlay background: a box
// from (10, 8) to (text width + 14, text height + 12) and the text at (10, 10). Nothing when the
// bitmap is null or OverlayVisible is clear. Thread of the bitmap's owner.
class TBitmap;
void DrawOverlayText(TBitmap* bitmap, const std::string& text);

// Visibility of the tool windows that the frame path asks about; set by the windows' show and hide
// handlers (both clear until those windows exist). The capture thread pauses 250 ms per frame while
// the focus aid shows; the main window copies each raw frame while either shows.
extern std::atomic<std::uint8_t> FocusWindowShown;
extern std::atomic<std::uint8_t> HistogramShown;

// Dark frames: the semaphore the prompt's OK releases (made by the capture thread when it starts),
// the averaged dark frame and its 16-bit accumulator. The buffers belong to the capture thread.
extern std::atomic<HANDLE> DarkFrameSemaphore;
extern BYTE DarkBuffer[SensorWidth * SensorHeight];
extern std::uint16_t DarkAccumulator[SensorWidth * SensorHeight];

// User-interface thread only: -1 no preview paint pending, 1 a WM_PAINTFRAME is on its way.
extern std::int32_t PreviewPending;
// User-interface thread only: a raw copy of the newest converted frame (made while the focus aid or
// the histogram shows) and the size of that frame.
extern BYTE FrameCopyBuffer[SensorWidth * SensorHeight * 3];
extern std::int32_t FrameCopyWidth;
extern std::int32_t FrameCopyHeight;
