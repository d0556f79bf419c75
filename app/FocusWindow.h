// The focus aid TFocusForm and its per-paint update: the 41 × 41 patch around the focus point, its
// peak, minimum and average read-outs, its 3-D surface and the enlarged patch.
#pragma once

#include "ToolPlace.h"
#include "kernel/WinTypes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <array>
#include <memory>

class TPlot3D;
class TVrCounter;
class TVrDigitGroup;
class TPREVIEW;

inline constexpr int FocusPatchSize = 41;
using TFocusGrid = std::array<std::array<int, FocusPatchSize>, FocusPatchSize>; // [i column][j row]

struct TFocusPatch {
    int Peak = 0;
    int Low = 255;
};
// Samples the patch around the focus point (fx, fy, display pixels from the top left) from the raw
// frame of w × h bytes whose row 0 is the bottom of the display: sample (i, j) is row
// h − fy + 20 − j, column fx − 20 + i (w − fx + 20 − i mirrored); in colour the average of that
// pixel and its neighbours one row down and one column left. Pixels outside the frame read 0.
TFocusPatch SampleFocusPatch(const BYTE* frame, int w, int h, int fx, int fy, bool colour, bool mirror,
                             TFocusGrid& grid);
// The lit colour of the peak display for a peak value.
TColor PeakDigitColor(double v);

// Where the surface plot draws its box.
struct TPlotPlace {
    double Magnification = 0.6;
    int CentX = 0, CentY = 0;
};
// The largest magnification up to 0.6 at which the plot's box, projected at the given view angles
// and scale factors, lies inside a control of width × height within its frame, with room for the
// z-axis labels (a tick and labelWidth at the right of the box, half of labelHeight above and
// below), and the centre that puts it in the middle of that room.
TPlotPlace FitSurfacePlot(double viewAngleX, double viewAngleZ, double scaleX, double scaleY, double scaleZ,
                          int width, int height, int labelWidth, int labelHeight);

// Created hidden at start-up (owner: the application); a click on the live image shows it. The
// preview painter fills it on each paint while it shows. User-interface thread only.
class TFocusForm : public TForm {
    VCL_DECLARE_CLASS(TFocusForm, TForm)
public:
    explicit TFocusForm(TComponent* owner) : TForm(owner) {}
    ~TFocusForm() override;

    TImage* FocusPreview = nullptr;
    TPlot3D* View = nullptr;
    TVrDigitGroup* maxbright = nullptr;
    TVrCounter* MIN = nullptr;
    TVrCounter* MAX = nullptr;
    TVrCounter* Avg = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void maxbrightChange(TObject* Sender);

    // Lays the window out for the screen: 297 wide without the surface on 800 × 600, else 620.
    void ApplyScreenLayout(int screenWidth, int screenHeight);
    // One paint's update from the raw frame copy and the display bitmap (steps of the painter).
    void UpdateFocusAid(TPREVIEW& preview, const BYTE* frame, int w, int h, int displayWidth,
                        int displayHeight, const TBitmap* display, bool levels);
    // The grid as the last update left it (after the low value was taken off).
    const TFocusGrid& Grid() const { return grid_; }
    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;

private:
    TFocusGrid grid_{};
    // The frame copy is made only while the window is shown: a paint already pending when it opened
    // carries a frame converted before that, whose copy is old or empty, and is passed over.
    bool staleCopy_ = false;
    // Measures the surface's z labels in the font the plot draws them with.
    std::unique_ptr<TBitmap> labelMeter_;
    TSize ZLabelSize();
};

extern TFocusForm* FocusForm;
