// Instrument track bars partly outside their form show the same pixels as the same part of the
// whole bar.
#include "instruments/VrTrackBar.h"

#include "../../common/PartlyShown.h"

#include <gtest/gtest.h>

namespace {

// A thumb strip of one 12 x 24 red cell with a fuchsia key pixel at (3, 3) and a black edge.
TVrBitmapList* RedThumb(TComponent* owner) {
    // Ownership of the new list passes to owner, so the list lives as long as the form the track
    // bar is made on.
    auto* list = new TVrBitmapList(owner);
    TBitmap strip;
    strip.SetSize(12, 24);
    TCanvas* c = strip.GetCanvas();
    c->GetBrush()->SetColor(clBlack);
    c->FillRect(TRect(0, 0, 12, 24));
    c->GetBrush()->SetColor(clRed);
    c->FillRect(TRect(1, 1, 11, 23));
    // The fuchsia pixel sits inside the red area, which runs from (1, 1) to (10, 22) within the
    // one-pixel black border.
    c->SetPixel(3, 3, clFuchsia);
    list->GetBitmaps()->Add(&strip);
    return list;
}

// Every case starts from this bar: 220 x 90 lying down or 90 x 220 standing, ticks on both sides
// in navy, and the thumb at position 60.
TVrTrackBar* Bar(TForm* form, TVrOrientation orientation) {
    auto* tb = new TVrTrackBar(form);
    tb->SetParent(form);
    tb->SetOrientation(orientation);
    if (orientation == voHorizontal)
        tb->SetBounds(0, 0, 220, 90);
    else
        tb->SetBounds(0, 0, 90, 220);
    tb->SetTickMarks(TVrTickMarks::tmBoth);
    tb->SetTickColor(clNavy);
    tb->SetPosition(60);
    return tb;
}

// One named way of building a control on a given form, as partly::Difference takes it.
struct TBarCase {
    const char* Name;
    partly::TMaker Make;
};

const TBarCase Cases[] = {
    {"Horizontal", [](TForm* f) -> TControl* { return Bar(f, voHorizontal); }},
    {"Vertical", [](TForm* f) -> TControl* { return Bar(f, voVertical); }},
    {"RedThumb",
     [](TForm* f) -> TControl* {
         TVrTrackBar* tb = Bar(f, voHorizontal);
         tb->SetBitmapList(RedThumb(f));
         tb->SetThumbImageIndex(0);
         tb->SetThumbStates(1);
         // Only the toThumbOpaque bit is cleared from the options the bar already has; the others
         // keep their values.
         tb->SetOptions(tb->GetOptions() & ~VrTrackBarOption(TVrTrackBarOption::toThumbOpaque));
         return tb;
     }},
    {"RedThumbAcrossTheEdges",
     [](TForm* f) -> TControl* {
         // The thumb stands across both hidden edges: columns 34..45, rows 23..46.
         TVrTrackBar* tb = Bar(f, voHorizontal);
         // With the 24-row thumb, a height of 70 puts it at rows 23..46, since (70 - 24) / 2 = 23.
         tb->SetHeight(70);
         tb->SetBitmapList(RedThumb(f));
         tb->SetThumbImageIndex(0);
         tb->SetThumbStates(1);
         // Position 13 moves the thumb to columns 34..45, where an offset can cut it.
         tb->SetPosition(13);
         return tb;
     }},
    {"VerticalRedThumbTopRight",
     [](TForm* f) -> TControl* {
         TVrTrackBar* tb = Bar(f, voVertical);
         tb->SetStyle(psTopRight);
         tb->SetBitmapList(RedThumb(f));
         tb->SetThumbImageIndex(0);
         tb->SetThumbStates(1);
         return tb;
     }},
    {"Transparent",
     [](TForm* f) -> TControl* {
         TVrTrackBar* tb = Bar(f, voHorizontal);
         tb->SetTransparent(true);
         return tb;
     }},
};

} // namespace

// Each case is checked at each offset in partly::Offsets; any differing pixel fails, with the case
// and offset names in the message.
TEST(VrPartlyShown, TheShownPartIsThePartOfTheWholeBar) {
    for (const TBarCase& c : Cases)
        for (const partly::TOffset& at : partly::Offsets)
            EXPECT_EQ(partly::Difference(c.Make, at, c.Name), 0) << c.Name << " " << at.Name;
}
