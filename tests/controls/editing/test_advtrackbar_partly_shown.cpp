// Owner-drawn track bars partly outside their form show the same pixels as the same part of the
// whole bar: background, slider, ticks, buttons and every kind of thumb.
#include "editing/AdvTrackBar.h"

#include "../../common/PartlyShown.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Advtrackbar;

namespace {

TAdvTrackBar* Bar(TForm* form, TTrackBarOrientation orientation,
                  const std::function<void(TAdvTrackBar*)>& setUp) {
    auto* tb = new TAdvTrackBar(form);
    tb->SetParent(form);
    // Opaque, so the bar paints its own background in the two colours set below rather than
    // letting the form show through.
    tb->SetTransparent(false);
    tb->SetColor(0xE0F0FF);
    tb->SetColorTo(0x604020);
    tb->SetOrientation(orientation);
    // The slider and ticks lie across the hidden edges.
    tb->GetSlider()->SetOffset(20);
    // The long side of the bar follows the orientation, giving 220 by 90 when horizontal and 90 by
    // 220 when vertical, so each orientation has room for the offset slider and the 56-pixel
    // thumb.
    if (orientation == trHorizontal)
        tb->SetBounds(0, 0, 220, 90);
    else
        tb->SetBounds(0, 0, 90, 220);
    tb->GetThumb()->SetColor(clRed);
    tb->GetThumb()->SetColorTo(clRed);
    tb->GetThumb()->SetColorMirror(clMaroon);
    tb->GetThumb()->SetColorMirrorTo(clRed);
    tb->GetThumb()->SetBorderColor(clBlack);
    // A thumb across the hidden rows and columns.
    tb->GetThumb()->SetSize(56);
    tb->GetThumb()->SetWidth(20);
    tb->GetTickMark()->SetPosition(tmBoth);
    tb->SetPosition(3);
    // SetUp is null for the Plain and Vertical rows. It runs after every default above, so a row
    // can override them, as WideThumbAcrossTheLeftEdge does with width and position.
    if (setUp) setUp(tb);
    return tb;
}

// One row of the table: a name for failure messages, the orientation, and an optional change
// applied after the common setup.
struct TBarCase {
    const char* Name;
    TTrackBarOrientation Orientation;
    std::function<void(TAdvTrackBar*)> SetUp;
};

void Shape(TAdvTrackBar* tb, TThumbShape shape) {
    tb->GetThumb()->SetShape(shape);
}

const TBarCase Cases[] = {
    {"Plain", trHorizontal, nullptr},
    {"Vertical", trVertical, nullptr},
    {"RoundRectThumb", trHorizontal, [](TAdvTrackBar* tb) { Shape(tb, tsRoundRect); }},
    {"RoundThumb", trHorizontal, [](TAdvTrackBar* tb) { Shape(tb, tsRound); }},
    {"WideThumbAcrossTheLeftEdge", trHorizontal,
     [](TAdvTrackBar* tb) {
         Shape(tb, tsRoundRect);
         tb->GetThumb()->SetWidth(30);
         // Position 2 instead of the default 3, together with width 30, puts the wider thumb
         // across the left edge the row is named after.
         tb->SetPosition(2);
     }},
    {"RectangleThumb", trHorizontal, [](TAdvTrackBar* tb) { Shape(tb, tsRectangle); }},
    {"TriangleThumb", trHorizontal, [](TAdvTrackBar* tb) { Shape(tb, tsTriangle); }},
    {"VerticalPointerThumb", trVertical, [](TAdvTrackBar* tb) { Shape(tb, tsPointerLeftUp); }},
    {"ThinRoundedSlider", trHorizontal,
     [](TAdvTrackBar* tb) {
         tb->GetSlider()->SetSize(3);
         tb->GetSlider()->SetRounded(true);
         tb->GetSlider()->SetColor(clLime);
         tb->GetSlider()->SetColorTo(clGreen);
         tb->GetSlider()->SetColorCompleted(clBlue);
         tb->GetSlider()->SetColorCompletedTo(clNavy);
     }},
    {"Buttons", trHorizontal,
     [](TAdvTrackBar* tb) {
         // The buttons are off by default, so only this row covers their pixels.
         tb->GetButtons()->SetVisible(true);
         tb->GetButtons()->SetColor(clYellow);
         tb->GetButtons()->SetColorTo(clOlive);
     }},
};

} // namespace

// Every row is checked at every offset in partly::Offsets, and each pair must give a difference of
// zero; the failure message names both the row and the offset.
TEST(AdvTrackBarPartlyShown, TheShownPartIsThePartOfTheWholeBar) {
    for (const TBarCase& c : Cases)
        for (const partly::TOffset& at : partly::Offsets) {
            // The maker captures c by reference, which is safe because c refers to an element of
            // the namespace-level Cases array.
            partly::TMaker make = [&c](TForm* f) -> TControl* { return Bar(f, c.Orientation, c.SetUp); };
            EXPECT_EQ(partly::Difference(make, at, c.Name), 0) << c.Name << " " << at.Name;
        }
}
