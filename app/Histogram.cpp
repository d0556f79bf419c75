// The histogram window and the histogram computation.
#include "Histogram.h"

#include "Globals.h"
#include "LangSupport.h"
#include "charts/SDL_rchart.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// Set outside this file; the destructor clears it only while it still points at the window being
// destroyed.
THistogramForm* HistogramForm = nullptr;

namespace {

// The three tables; static, so a frame's count allocates nothing.
THistogramTable RedTable, GreenTable, BlueTable;

// table is a reference to the whole array, so sizeof covers all 256 counters (1024 bytes), not the
// size of a pointer.
void Clear(THistogramTable& table) {
    std::memset(table, 0, sizeof table);
}

} // namespace

// The table is cleared before the input checks, so a null buffer or a zero or negative size yields
// an all-zero table.
void CountMonoHistogram(const BYTE* pixels, int w, int h, THistogramTable& table) {
    Clear(table);
    if (!pixels || w <= 0 || h <= 0) return;
    // The product is taken in size_t, so large frames do not overflow int.
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Four interleaved tables keep repeated values from waiting on one counter.
    static std::uint32_t lanes[4][256];
    // The lanes are static and shared by every call, so they have to be zeroed on each call.
    std::memset(lanes, 0, sizeof lanes);
    std::size_t i = 0;
    // Example: n = 10 counts pixels 0..7 here in two steps of four; pixels 8 and 9 go to lane 0 in
    // the tail loop.
    for (; i + 4 <= n; i += 4) {
        ++lanes[0][pixels[i]];
        ++lanes[1][pixels[i + 1]];
        ++lanes[2][pixels[i + 2]];
        ++lanes[3][pixels[i + 3]];
    }
    for (; i < n; ++i)
        ++lanes[0][pixels[i]];
    for (int v = 0; v < 256; ++v)
        table[v] = lanes[0][v] + lanes[1][v] + lanes[2][v] + lanes[3][v];
}

// Example: w = 8, h = 4 counts rows 1 and 2 only. In odd row 1, k = 1..2 gives blue at columns 2
// and 4 and green at 3 and 5. In even row 2, k = 0..3 gives green at 0, 2, 4, 6 and red at 1, 3,
// 5, 7. With h below 3 no row is counted.
void CountColourHistogram(const BYTE* pixels, int w, int h, THistogramTable& red, THistogramTable& green,
                          THistogramTable& blue) {
    Clear(red);
    Clear(green);
    Clear(blue);
    if (!pixels || w <= 0 || h <= 0) return;
    const int half = w / 2;
    for (int r = 1; r <= h - 2; ++r) {
        const BYTE* row = pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
        if (r % 2 == 1) {
            for (int k = 1; k <= half - 2; ++k) {
                ++blue[row[2 * k]];
                ++green[row[2 * k + 1]];
            }
        } else {
            for (int k = 0; k <= half - 1; ++k) {
                ++green[row[2 * k]];
                ++red[row[2 * k + 1]];
            }
        }
    }
}

// Uses the population variance of the bin indices weighted by their counts. Example: 50 counts at
// bin 10 and 50 at bin 30 give mean 20 and variance 100, so sd is 10 and cut is 30. Bins 0..29 are
// zeroed, and bin 30 is kept.
int CutHistogramBackground(THistogramTable& table) {
    double n = 0, sum = 0;
    for (int i = 0; i < 256; ++i) {
        n += table[i];
        sum += static_cast<double>(i) * table[i];
    }
    if (n == 0) return -1;
    const double mean = sum / n;
    double variance = 0;
    for (int i = 0; i < 256; ++i)
        variance += (mean - i) * (mean - i) * table[i];
    variance /= n;
    // nearbyint rounds ties to even, and the cap keeps bin 255 from being cut.
    const int cut = std::min(255, static_cast<int>(std::nearbyint(std::sqrt(variance) + mean)));
    for (int i = 0; i < cut; ++i)
        table[i] = 0;
    return cut;
}

// previous is the maximum held just before the latest rise of the running maximum, not the
// second-highest bin. Example: bins that rise 0 → 5 → 100 give top 10. A first bin of 100 followed
// by a 5 leaves previous at 0, giving top 105.
THistogramScale ScaleHistogram(const THistogramTable& table) {
    std::uint32_t maximum = 0, previous = 0;
    double weighted = 0, count = 0;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = table[i];
        if (c > maximum) {
            previous = maximum;
            maximum = c;
        }
        weighted += static_cast<double>(i) * c;
        count += c;
    }
    THistogramScale s;
    // The + 1 keeps an empty table at 0. It also pulls small counts down: three pixels at 100 give
    // 300 / 4 = 75.
    s.Average = static_cast<int>(std::nearbyint(weighted / (count + 1)));
    s.Top = (previous != 0 && maximum > 10.0 * previous) ? 2.0 * previous : maximum + 5.0;
    return s;
}

// ApplyLayout and UpdateHistogram dereference all eight bound members without checks.
VCL_REGISTER_CLASS(THistogramForm) {
    b.Field("H1", &THistogramForm::H1)
        .Field("H2", &THistogramForm::H2)
        .Field("H3", &THistogramForm::H3)
        .Field("Label1", &THistogramForm::Label1)
        .Field("Label2", &THistogramForm::Label2)
        .Field("Label3", &THistogramForm::Label3)
        .Field("CheckBox1", &THistogramForm::CheckBox1)
        .Field("CheckBox2", &THistogramForm::CheckBox2)
        .Handler("FormCreate", &THistogramForm::FormCreate)
        .Handler("FormShow", &THistogramForm::FormShow)
        .Handler("FormHide", &THistogramForm::FormHide)
        .Handler("CheckBox1Click", &THistogramForm::CheckBox1Click);
}

THistogramForm::~THistogramForm() {
    if (HistogramForm == this) {
        HistogramForm = nullptr;
        // HistogramShown follows FormShow and FormHide, so it must drop with the window.
        HistogramShown = 0;
    }
}

namespace {

constexpr int NarrowChartWidth = 181, WideChartWidth = 285;
// In pixels. A mono layout is 2 + 2·17 + 2 + (14 + 120 + 2) + 2 = 176 high; a colour layout is
// 448.
constexpr int ChartHeight = 120, LabelHeight = 14, CheckBoxHeight = 17, Gap = 2;

} // namespace

void THistogramForm::FormCreate(TObject*) {
    Hide();
    // colourLayout_ starts false, so the first colour frame triggers a new layout.
    ApplyLayout(false, false);
}

void THistogramForm::ApplyLayout(bool wide, bool colour) {
    colourLayout_ = colour;
    // A check box's caption sits right of its 17-pixel box; each box has a row of its own, so a long
    // translation widens the window instead of running under the other box.
    constexpr int box = 20, side = 4;
    int width = wide ? WideChartWidth : NarrowChartWidth;
    for (TCheckBox* check : {CheckBox1, CheckBox2})
        width = std::max(width, side + box + CaptionTextWidth(check, check->GetCaption()) + side);
    int y = Gap;
    for (TCheckBox* check : {CheckBox1, CheckBox2}) {
        check->SetBounds(side, y, width - 2 * side, CheckBoxHeight);
        y += CheckBoxHeight;
    }
    y += Gap;
    // The y labels (up to seven characters: "3145733" or "2.5E+06") stand left of the data area.
    const int labelRoom = CaptionTextWidth(H1, "0.0E+00") + 10;
    TRChart* charts[] = {H1, H2, H3};
    TLabel* labels[] = {Label1, Label2, Label3};
    for (int i = 0; i < 3; ++i) {
        const bool shown = i == 0 || colour;
        TRChart* chart = charts[i];
        labels[i]->SetVisible(shown);
        chart->SetVisible(shown);
        // Hidden ones take their colour place too, ready for a switch of camera mode.
        labels[i]->SetBounds(8, y, width - 16, LabelHeight);
        // The margins only ever grow, so a relayout never shrinks margins set at design time.
        chart->SetMarginLeft(std::max(chart->GetMarginLeft(), labelRoom));
        chart->SetMarginRight(std::max(chart->GetMarginRight(), 12));
        chart->SetBounds(0, y + LabelHeight, width, ChartHeight);
        // Fewer bin labels on the narrow chart, so "100" and "150" do not run together.
        chart->GetScaleX(1)->SetMinTicks(wide ? 3 : 2);
        // Only shown charts advance y, so the client height counts one chart in mono and three in
        // colour.
        if (shown) y += LabelHeight + ChartHeight + Gap;
    }
    SetClientWidth(width);
    SetClientHeight(y + Gap);
}

void THistogramForm::Relayout() {
    // Keeps the current camera mode and takes the width choice from Wide View.
    ApplyLayout(CheckBox1->GetChecked(), colourLayout_);
}

void THistogramForm::FormShow(TObject*) {
    HistogramShown = 1;
}

void THistogramForm::FormHide(TObject*) {
    HistogramShown = 0;
    // MenuItem may be unset; the window then just hides.
    if (MenuItem) MenuItem->SetChecked(false);
}

void THistogramForm::CheckBox1Click(TObject*) {
    Relayout();
}

void THistogramForm::UpdateHistogram(const BYTE* pixels, int w, bool colour, int h) {
    if (!GetVisible()) return;
    // One paint per chart once its new plot is complete: a paint between clearing and showing the
    // items (a colour setter repaints at once) would put an empty chart on the screen.
    const TChartUpdate held1(H1), held2(H2), held3(H3);
    H1->ClearItems();
    // Relayout only when the camera mode changes, keeping the Wide View choice.
    if (colour != colourLayout_) ApplyLayout(CheckBox1->GetChecked(), colour);
    if (!colour) {
        // The mono count reuses the red table as its storage.
        CountMonoHistogram(pixels, w, h, RedTable);
        H1->SetWindColor(RGB(160, 160, 160));
        PlotHistogram(RedTable, H1, Label1, RGB(160, 160, 160));
        return;
    }
    CountColourHistogram(pixels, w, h, RedTable, GreenTable, BlueTable);
    H1->SetWindColor(RGB(255, 160, 160));
    PlotHistogram(RedTable, H1, Label1, RGB(255, 64, 64));
    PlotHistogram(GreenTable, H2, Label2, RGB(64, 255, 64));
    PlotHistogram(BlueTable, H3, Label3, RGB(64, 64, 255));
}

void THistogramForm::PlotHistogram(THistogramTable& table, TRChart* chart, TLabel* label, TColor colour) {
    // The cut changes the table in place before plotting. The bars, the average and the vertical
    // range therefore all describe the cut table.
    if (CheckBox2->GetChecked()) CutHistogramBackground(table);
    chart->ClearItems();
    chart->SetDataColor(colour);
    // Each bin is a vertical line at x = bin from 0 up to its count.
    for (int i = 0; i < 256; ++i) {
        chart->MoveTo(i, 0);
        chart->LineTo(i, table[i]);
    }
    const THistogramScale s = ScaleHistogram(table);
    chart->SetRange(1, -1, 0, 258, s.Top);
    label->SetCaption(Format("AVG:%d", {s.Average}));
    chart->ShowItems();
}
