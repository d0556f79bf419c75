// The measurement window TForm8 and the measuring arithmetic: the distance text in pixels or arc
// seconds, the brightness profile along the measuring line and its vertical range with hysteresis.
#pragma once

#include "kernel/WinTypes.h"
#include "vcl/ExtCtrls.h"
#include "ToolPlace.h"
#include "vcl/Forms.h"

#include <cstdint>
#include <vector>

class TAdvEdit;
class TAdvGlassButton;
class TBitmap;
class TLUEdit;
class TRChart;

// Measuring state shared by the main window's mouse handlers and the preview painter (user-interface
// thread): a line is being measured, the mouse is dragging its end, and the start point the distance
// is taken from (Image1 pixels).
extern std::uint8_t MeasureActive;
extern std::uint8_t MeasureDragging;
extern std::int32_t MeasureDistanceX, MeasureDistanceY;

// A focal length below 10 mm counts as 1 mm.
double EffectiveFocalLength(double focalLength);
// The status text of a distance of d Image1 pixels: "Distance %3.1f pixels", or in arc seconds
// "%5.1f arc seconds (%2d° %2d' %2.1f)" for the focal length in mm. The angle is taken over sensor
// pixels of 5.2 µm: d × 100 / zoom × 2^(binning − 1).
AnsiString DistanceText(double d, bool arcSeconds, double focalLength, int zoom, int binning);

// The red bytes along the line from (x1, y1) to (x2, y2) of a 24-bit bitmap, one sample per step of
// the longer axis, at most length + 1 samples; points outside the bitmap read 0. Empty when the
// line is 20 pixels long or less.
std::vector<int> ProfileSamples(const TBitmap& bitmap, int x1, int y1, int x2, int y2);

// The profile's vertical range: 999 = unset. A bound follows a new value only after three passes in
// a row on the same side of it.
struct TProfileRange {
    std::int32_t Low = 999;
    std::int32_t High = 999;
    int LowUp = 0, LowDown = 0, HighUp = 0, HighDown = 0;
    // Both bounds unset (the mouse handler's reset before it draws).
    void Reset() { Low = High = 999; }
    // One pass with the profile's lowest and highest sample.
    void Update(int low, int high);
};
extern TProfileRange ProfileRange;

// Plots the profile of the line into the chart (X 0..n, Y the range) and updates ProfileRange.
void LineProfile(TRChart* chart, const TBitmap* bitmap, int x1, int y1, int x2, int y2);

// Created hidden at start-up (owner: the application); open while the user measures on the live
// image. User-interface thread only.
class TForm8 : public TForm {
    VCL_DECLARE_CLASS(TForm8, TForm)
public:
    explicit TForm8(TComponent* owner) : TForm(owner) {}
    ~TForm8() override;

    TRadioGroup* RG = nullptr;
    TLUEdit* LUEdit2 = nullptr;
    TAdvEdit* FL = nullptr;
    TRChart* RChart1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormHide(TObject* Sender);

    bool ArcSeconds() const;
    // The focal length, a value below 10 replaced by 1 and written back.
    double TakeFocalLength();

    // The main window's Measure button, released when the window hides.
    TAdvGlassButton* MeasureButton = nullptr;
    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;
};

extern TForm8* Form8;

class TPREVIEW;
class TStatusBar;
// The main window's measuring steps, in Image1 pixels. A press while the window shows starts a
// line there (true: the press is taken); a drag while pressing moves its end and redraws it; the
// release ends the drag, and with the window closed removes the line and the status text.
bool StartMeasuring(int x, int y);
void DragMeasuring(TPREVIEW* preview, int x, int y);
void EndMeasuring(TStatusBar* statusBar);
