// Several chart settings in one step: BeginUpdate..EndUpdate paints once, with the same picture.
#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

struct CountedChart {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TRChart* chart = new TRChart(form.get());
    int paints = 0;
    CountedChart() {
        form->SetBorderStyle(bsNone);
        form->SetClientWidth(300);
        form->SetClientHeight(220);
        chart->SetParent(form.get());
        chart->SetBounds(10, 10, 280, 200);
        form->Show();
        // Waits for the first show to finish rendering before the counter is attached, so the
        // start-up paint is never counted; if the chart stays busy the failure is recorded but the
        // test goes on.
        EXPECT_TRUE(PumpUntil([&] { return !chart->IsBusy(); }));
        // Every finished render bumps paints; the tests reset this count or compare it against
        // exact numbers.
        chart->OnScalesRendered = [this](TObject*, TCanvas*&, int, int) { ++paints; };
    }
};

// The measurement window's step: new items, the four range ends, the items shown.
void Profile(TRChart* c, int shift) {
    // ClearItems comes first so each call shows only the current profile; after the data come four
    // range setters, each of which repaints by itself when no update is open.
    c->ClearItems();
    c->SetDataColor(clRed);
    c->MoveTo(0, 100);
    for (int i = 1; i < 300; ++i)
        c->LineTo(i, 100 + 80 * std::sin((i + shift) / 20.0));
    c->GetScaleX(1)->SetRangeLow(0);
    // The X high end and the Y low end follow shift, so each shift gives its own picture: shift 31
    // gives X 0..331 and Y 41..190.
    c->GetScaleX(1)->SetRangeHigh(300 + shift);
    c->GetScaleY(1)->SetRangeLow(10 + shift);
    c->GetScaleY(1)->SetRangeHigh(190);
    c->ShowItems();
}

// Two images of different size count as different; otherwise every pixel must match.
bool SamePicture(TRChart* a, TRChart* b) {
    std::unique_ptr<TBitmap> pa(a->GrabImage()), pb(b->GrabImage());
    if (pa->GetWidth() != pb->GetWidth() || pa->GetHeight() != pb->GetHeight()) return false;
    for (int y = 0; y < pa->GetHeight(); ++y)
        for (int x = 0; x < pa->GetWidth(); ++x)
            if (pa->GetCanvas()->GetPixel(x, y) != pb->GetCanvas()->GetPixel(x, y)) return false;
    return true;
}

TEST(ChartUpdate, ManySettersInOneUpdatePaintOnceWithTheSamePicture) {
    CountedChart plain, held;
    // The same profile goes straight onto one chart and inside BeginUpdate/EndUpdate onto the
    // other, with both counters reset for each shift.
    for (int shift : {0, 7, 31}) {
        plain.paints = held.paints = 0;
        Profile(plain.chart, shift);
        held.chart->BeginUpdate();
        Profile(held.chart, shift);
        // Inside the update no setter may paint, and Updating reports true until the matching
        // EndUpdate.
        EXPECT_EQ(held.paints, 0) << shift;
        EXPECT_TRUE(held.chart->Updating());
        held.chart->EndUpdate();
        EXPECT_FALSE(held.chart->Updating());
        EXPECT_GE(plain.paints, 4) << "each range setter repaints by itself";
        EXPECT_EQ(held.paints, 1) << shift;
        // The single deferred paint must give exactly the picture the plain chart reached through
        // its many paints.
        EXPECT_TRUE(SamePicture(plain.chart, held.chart)) << shift;
    }
}

TEST(ChartUpdate, NestingAndEmptyUpdates) {
    CountedChart c;
    c.chart->BeginUpdate();
    c.chart->EndUpdate();
    EXPECT_EQ(c.paints, 0) << "nothing asked for a repaint";
    c.chart->EndUpdate(); // unmatched: ignored
    c.chart->BeginUpdate();
    c.chart->BeginUpdate();
    c.chart->SetChartColor(0xE0F0FF);
    c.chart->SetRange(1, 0, 0, 5, 5);
    c.chart->EndUpdate();
    EXPECT_EQ(c.paints, 0) << "still inside the outer update";
    c.chart->SetGridStyle(gsLines);
    c.chart->EndUpdate();
    EXPECT_EQ(c.paints, 1);
    c.chart->SetChartColor(clWhite);
    EXPECT_EQ(c.paints, 2) << "outside an update each setter repaints again";
}

TEST(ChartUpdate, WithoutAutoRedrawShowItemsStillPaintsOnceAtTheEnd) {
    CountedChart c;
    c.chart->SetAutoRedraw(false);
    c.chart->BeginUpdate();
    Profile(c.chart, 3);
    c.chart->SetRange(1, 0, 0, 300, 200);
    EXPECT_EQ(c.paints, 0);
    c.chart->EndUpdate();
    EXPECT_EQ(c.paints, 1);
}

} // namespace
