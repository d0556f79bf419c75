// A control asked to repaint from inside its own Paint (a handler that changed its geometry) paints
// once more after the current paint, never nested, and no more than once, whichever way it asked.
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Paint number n uses kColours[n % 4], so the first paint after the reset is red and the second is
// lime, the colour the screenshot expects.
const TColor kColours[] = {clRed, clLime, clBlue, clYellow};

// Fills itself with the colour of its paint count and runs the action from inside Paint.
class TAsking : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::function<void(TAsking*)> Action;
    int Paints = 0;

protected:
    void Paint() override {
        // The count is taken before Action runs, so a nested paint would also be counted and push
        // the total past two.
        const int n = Paints++;
        GetCanvas()->GetBrush()->SetColor(kColours[n % 4]);
        GetCanvas()->FillRect(GetClientRect());
        if (Action) Action(this);
    }
};

struct TAskRow {
    const char* Name;
    std::function<void(TAsking*)> Action;
};

// These are the ways of asking from inside Paint; the last one grows the control to 120 wide
// before asking, which changes its geometry during the paint.
const TAskRow kAsks[] = {
    {"Repaint", [](TAsking* c) { c->Repaint(); }},
    {"Invalidate", [](TAsking* c) { c->Invalidate(); }},
    {"InvalidateRect", [](TAsking* c) { c->InvalidateRect(TRect(0, 0, 5, 5)); }},
    {"SetBounds and Repaint",
     [](TAsking* c) {
         c->SetBounds(10, 10, 120, 30);
         c->Repaint();
     }},
};

// Reads a pixel assuming three bytes per pixel, stored blue, green, red, and repacks them with
// RGB.
TColor At(const TBitmap& b, int x, int y) {
    const auto* p = static_cast<const BYTE*>(b.ScanLine(y)) + 3 * x;
    return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

// Five rounds of message processing give a repaint queued by the previous paint the chance to run.
void Settle() {
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
}

} // namespace

TEST(RepaintInPaint, ACustomControlPaintsOnceMoreAfterTheCurrentPaint) {
    for (const TAskRow& row : kAsks)
        for (bool byEvent : {false, true}) {
            SCOPED_TRACE(std::string(row.Name) + (byEvent ? ", paint event" : ", Repaint"));
            TForm form(nullptr);
            form.SetBorderStyle(bsNone);
            form.SetClientWidth(200);
            form.SetClientHeight(60);
            auto* c = new TAsking(&form);
            c->SetParent(&form);
            c->SetBounds(10, 10, 100, 30);
            form.Show();
            Settle();
            // Resets the count after the paints caused by showing the form, so it holds only the
            // paint triggered below.
            c->Paints = 0;
            c->Action = row.Action;
            if (byEvent) {
                c->Invalidate();
                EXPECT_TRUE(PumpUntil([&] { return c->Paints > 0; }));
            } else {
                c->Repaint();
            }
            Settle();
            EXPECT_EQ(c->Paints, 2) << "the paint asked for, and no more";
            // The screen shows the second paint's picture.
            c->Action = nullptr;
            std::unique_ptr<TBitmap> shot(form.GrabImage());
            // Form point (12,12) lies inside the control placed at (10,10) at both of its sizes,
            // 100 by 30 and 120 by 30.
            EXPECT_EQ(At(*shot, 12, 12), kColours[1]);
        }
}

// The OnPaint handler asks twice, once by Repaint and once by Invalidate, and still gets exactly
// one more paint.
TEST(RepaintInPaint, APaintBoxThatRepaintsInOnPaintPaintsOnceMore) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetClientWidth(200);
    form.SetClientHeight(60);
    auto* box = new TPaintBox(&form);
    box->SetParent(&form);
    box->SetBounds(10, 10, 100, 30);
    int paints = 0;
    box->OnPaint = [&](TObject*) {
        ++paints;
        box->Repaint();
        box->Invalidate();
    };
    form.Show();
    EXPECT_TRUE(PumpUntil([&] { return paints > 0; }));
    Settle();
    paints = 0;
    box->Invalidate();
    EXPECT_TRUE(PumpUntil([&] { return paints > 0; }));
    Settle();
    EXPECT_EQ(paints, 2) << "the paint asked for, and no more";
}
