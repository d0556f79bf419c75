// The preview painter TPREVIEW and the display bitmap PreviewBitmap: each paint mirrors, stamps,
// level-maps and zooms the newest converted frame into the main window's image.
//
// TPREVIEW is a thread object that is never started: everything here belongs to the user-interface
// thread. Start-up creates it, calls Initialize and wires Image, ScrollBox and StatusBar.
#pragma once

#include "MemoryCapture.h"
#include "vcl/Graphics.h"
#include "vcl/Thread.h"

#include <cstdint>

class TImage;
class TScrollBox;
class TStatusBar;

// The 24-bit frame bitmap (bottom-up rows of blue, green, red) the main window converts each frame
// into and the painter draws from; created by TPREVIEW::Initialize.
extern TBitmap* PreviewBitmap;

// The measuring line in Image1 pixels (MeasureStartX -1: none) and the line last drawn
// (DrawnLineX1 -1: none).
extern std::int32_t MeasureStartX, MeasureStartY, MeasureEndX, MeasureEndY;
extern std::int32_t DrawnLineX1, DrawnLineY1, DrawnLineX2, DrawnLineY2;

// One frame row of width 8-bit pixels into a row of blue, green, red bytes.
void ExpandMonoRow(const BYTE* source, BYTE* destination, int width);
// Converts a frame into the 24-bit bitmap, bottom row of the frame to the bottom row of the bitmap.
// Mono: width × height, each byte written as blue, green and red. Colour: the camera library's
// mosaic interpolation, width × (height - 1). Frames of fewer than two rows give an empty colour
// bitmap.
void ConvertFrameToBitmap(const ImageLst& frame, bool colour, TBitmap& bitmap);
// The same into PreviewBitmap, which the next paint then mirrors, stamps and level-maps once.
void ConvertFrameToPreview(const ImageLst& frame, bool colour);

// Swaps pixel x with pixel width - 1 - x in every row, in place.
void MirrorBitmap(TBitmap* bitmap);
// Nearest-pixel scaling of source over the whole of destination (both 24-bit). With levels, every
// byte is mapped through ContrastTable on the way; source stays as it is.
void StretchBitmap(const TBitmap& source, TBitmap& destination, bool levels = false);

class TPREVIEW : public TThread {
public:
    TPREVIEW();
    ~TPREVIEW() override;

    // Creates PreviewBitmap; zoom 100 %, no mirror, focus point unset.
    void Initialize();
    // One paint; nothing unless a paint is pending (PreviewPending 1). Ends by releasing "PREVIEW"
    // and setting PreviewPending to -1.
    void PaintFrame();
    // Redraws the measuring line (exclusive-or, so a second draw erases it), its profile and its
    // distance text; with the measurement window closed only erases (Measure.cpp).
    void DrawMeasurement();

    std::int32_t BlackLevel = 0;
    std::int32_t WhiteLevel = 255;
    TImage* Image = nullptr;
    TScrollBox* ScrollBox = nullptr;
    std::uint8_t ColorMode = 0;
    std::int32_t FocusX = -1;
    std::int32_t FocusY = 0;
    TStatusBar* StatusBar = nullptr;
    std::uint8_t PeakRing[5] = {};
    std::int32_t PeakIndex = 0;
    std::uint8_t Mirror = 0;
    // 25, 50, 100, 200 or 400 percent.
    std::int32_t Zoom = 100;
    std::uint8_t NoSurfacePlot = 0;

protected:
    void Execute() override {}
};
