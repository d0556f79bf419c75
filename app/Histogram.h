// The histogram window THistogramForm and the 256-bin histogram of a frame: counting (mono, or per
// Bayer channel), the optional background cut, the average and the chart's vertical range.
#pragma once

#include "kernel/WinTypes.h"
#include "ToolPlace.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <cstdint>

class TRChart;

using THistogramTable = std::uint32_t[256];

// Counts every one of the w × h bytes into table (cleared first).
void CountMonoHistogram(const BYTE* pixels, int w, int h, THistogramTable& table);
// Counts a Bayer mosaic into the three tables (cleared first): rows 1 .. h − 2; in odd rows the
// columns 2k (blue) and 2k + 1 (green) for k = 1 .. w/2 − 2, in even rows 2k (green) and 2k + 1
// (red) for k = 0 .. w/2 − 1.
void CountColourHistogram(const BYTE* pixels, int w, int h, THistogramTable& red, THistogramTable& green,
                          THistogramTable& blue);
// "Object only": zeroes the bins below round(mean + standard deviation) (at most 255). An empty
// table is left as it is; returns the cut, or -1 when there was none.
int CutHistogramBackground(THistogramTable& table);

// What one table shows: the label's average and the top of the vertical range.
struct THistogramScale {
    int Average = 0;
    double Top = 0;
};
// avg := round(Σ i·count / (Σ count + 1)), halves to even; top := twice the previous running maximum
// when the maximum is more than ten times it (and it is not 0), else the maximum + 5.
THistogramScale ScaleHistogram(const THistogramTable& table);

// The window: one chart for a mono camera, three for a colour camera. Created hidden at start-up
// (owner: the application); the main window's Histogram1 item shows it, and the preview painter
// gives it each painted frame. User-interface thread only.
class THistogramForm : public TForm {
    VCL_DECLARE_CLASS(THistogramForm, TForm)
public:
    explicit THistogramForm(TComponent* owner) : TForm(owner) {}
    ~THistogramForm() override;

    TRChart* H1 = nullptr;
    TRChart* H2 = nullptr;
    TRChart* H3 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TCheckBox* CheckBox1 = nullptr; // Wide View
    TCheckBox* CheckBox2 = nullptr; // Object only Histogram

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void CheckBox1Click(TObject* Sender);

    // Sizes the window to its content: narrow (charts 181 wide) or wide (285), one chart (mono) or
    // three (colour), every chart and caption whole inside the client area.
    void ApplyLayout(bool wide, bool colour);
    // The same layout again, after its captions changed language.
    void Relayout();

    // Counts and plots a frame; nothing while the window is hidden.
    void UpdateHistogram(const BYTE* pixels, int w, bool colour, int h);
    // Plots one table into a chart in a colour, with its average in the label.
    void PlotHistogram(THistogramTable& table, TRChart* chart, TLabel* label, TColor colour);

    // The main window's menu item, unticked when the window hides.
    TMenuItem* MenuItem = nullptr;
    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;

private:
    bool colourLayout_ = false;
};

extern THistogramForm* HistogramForm;
