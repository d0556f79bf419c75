// Direction indicator: arrow pictures, cell origins, lit and unlit arrows with black keyed out.
#include "instruments/VrJoypad.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Reads one pixel through the canvas and passes it through ColorToRGB, so system colours compare
// equal to the plain RGB values the tests use.
TColor Pixel(TBitmap* bmp, int x, int y) {
    return ColorToRGB(bmp->GetCanvas()->GetPixel(x, y));
}

// Both arrow strips are loaded from resources by name. Each must be 52 x 13, which is four 13 x 13
// cells side by side.
TEST(VrJoypad, ArrowPicturesUseOnlyBlackGreyAndSilver) {
    for (const char* name : {"IMAGESOFF", "IMAGESON"}) {
        TBitmap bmp;
        bmp.LoadFromResourceName(nullptr, name);
        ASSERT_EQ(bmp.GetWidth(), 52) << name;
        ASSERT_EQ(bmp.GetHeight(), 13) << name;
        // Collects every distinct colour over the whole strip, so a single stray pixel of another
        // colour fails the loop below.
        std::set<TColor> colours;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 52; ++x)
                colours.insert(Pixel(&bmp, x, y));
        // Black must be present because painting keys black out; every other colour found must be
        // grey 0x808080 or silver 0xC0C0C0.
        EXPECT_TRUE(colours.count(clBlack)) << name;
        for (TColor c : colours)
            EXPECT_TRUE(c == clBlack || c == 0x808080 || c == 0xC0C0C0) << name << " has " << std::hex << c;
    }
}

// One table row: a pad size and spacing, a direction, and the expected top-left corner of that
// arrow's cell.
struct TOriginCase {
    const char* Name;
    int Width, Height, Spacing;
    TVrJoypadDirection Direction;
    int X, Y;
};

// Cells are 13 x 13; x0 = (w - 13) div 2, y0 = (h - 13) div 2; each arrow stands 6 + 3 + Spacing
// away from the centre cell.
const TOriginCase OriginCases[] = {
    {"DefaultUp", 55, 55, 4, jdUp, 21, 8},     {"DefaultDown", 55, 55, 4, jdDown, 21, 34},
    {"DefaultLeft", 55, 55, 4, jdLeft, 8, 21}, {"DefaultRight", 55, 55, 4, jdRight, 34, 21},
    {"NoSpacingUp", 55, 55, 0, jdUp, 21, 12},  {"WideSpacingRight", 100, 80, 20, jdRight, 43 + 29, 33},
};

class VrJoypadOrigins : public testing::TestWithParam<TOriginCase> {};

// Only bounds and spacing are set; the cell size stays 13 x 13 whatever the control size.
TEST_P(VrJoypadOrigins, CellOrigin) {
    const TOriginCase& c = GetParam();
    TVrJoypad pad(nullptr);
    pad.SetBounds(0, 0, c.Width, c.Height);
    pad.SetSpacing(c.Spacing);
    EXPECT_EQ(pad.CellWidth(), 13);
    EXPECT_EQ(pad.CellHeight(), 13);
    // Worked case WideSpacingRight: 100 x 80 with spacing 20 gives x0 = (100 - 13) div 2 = 43 and
    // y0 = (80 - 13) div 2 = 33. The right arrow lies 6 + 3 + 20 = 29 further right, at 72.
    EXPECT_EQ(pad.CellOrigin(c.Direction), TPoint(c.X, c.Y));
}

// Names each instance after its table row, so a failure reports a name such as
// Table/VrJoypadOrigins.CellOrigin/DefaultUp.
INSTANTIATE_TEST_SUITE_P(Table, VrJoypadOrigins, testing::ValuesIn(OriginCases),
                         [](const testing::TestParamInfo<TOriginCase>& i) {
                             return std::string(i.param.Name);
                         });

// A fresh pad with no owner is 55 x 55 and black, with spacing 4, no direction lit and all arrows
// visible.
TEST(VrJoypad, DefaultsAndRefusedSpacing) {
    TVrJoypad pad(nullptr);
    EXPECT_EQ(pad.GetWidth(), 55);
    EXPECT_EQ(pad.GetHeight(), 55);
    EXPECT_EQ(pad.GetColor(), clBlack);
    EXPECT_EQ(pad.GetSpacing(), 4);
    EXPECT_EQ(pad.GetDirections(), 0u);
    EXPECT_EQ(pad.GetVisibleArrows(), VrAllArrows);
    EXPECT_EQ(pad.GetVersion(), "1.4.5");
    // A negative spacing is refused and the previous value 4 is kept.
    pad.SetSpacing(-1);
    EXPECT_EQ(pad.GetSpacing(), 4);
}

// An 80 x 80 borderless form holds a pad that the form owns and that has a navy background, so
// keyed-out black shows as navy in a grab.
class VrJoypadPaint : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetClientWidth(80);
        form->SetClientHeight(80);
        pad = new TVrJoypad(form.get());
        pad->SetParent(form.get());
        pad->SetColor(clNavy);
        form->Show();
    }
    // The grabbed bitmap is taken into a unique_ptr and freed with it.
    std::unique_ptr<TBitmap> Shot() { return std::unique_ptr<TBitmap>(pad->GrabImage()); }
    // The middle of an arrow (inside its rim) and a corner of its cell (black in the picture).
    TColor Middle(TBitmap* shot, TVrJoypadDirection d) {
        // Samples 8 pixels into the cell for up and left and 4 for down and right, on the middle
        // column or row 6. For the default pad, up's cell is at (21, 8), so its sample is (27,
        // 16).
        const TPoint p = pad->CellOrigin(d);
        switch (d) {
        case jdUp:
            return Pixel(shot, p.x + 6, p.y + 8);
        case jdDown:
            return Pixel(shot, p.x + 6, p.y + 4);
        case jdLeft:
            return Pixel(shot, p.x + 8, p.y + 6);
        case jdRight:
            return Pixel(shot, p.x + 4, p.y + 6);
        }
        // Only reached for a value outside the four directions.
        return clNone;
    }
    std::unique_ptr<TForm> form;
    TVrJoypad* pad = nullptr;
};

TEST_F(VrJoypadPaint, LitArrowsUseHighUnlitLowAndBlackIsKeyedOut) {
    // Directions is a bit set indexed by direction, so this lights up and right.
    pad->SetDirections(1u << jdUp | 1u << jdRight);
    auto shot = Shot();
    EXPECT_EQ(Middle(shot.get(), jdUp), clLime);
    EXPECT_EQ(Middle(shot.get(), jdRight), clLime);
    EXPECT_EQ(Middle(shot.get(), jdDown), clGreen);
    EXPECT_EQ(Middle(shot.get(), jdLeft), clGreen);
    // Each cell's top-left corner is black in the picture, so every direction must show the navy
    // pad colour there.
    for (int d = jdUp; d <= jdRight; ++d) {
        const TPoint p = pad->CellOrigin(static_cast<TVrJoypadDirection>(d));
        EXPECT_EQ(Pixel(shot.get(), p.x, p.y), clNavy) << "direction " << d;
    }
}

TEST_F(VrJoypadPaint, AHiddenArrowIsNotDrawnEvenWhenLit) {
    pad->SetDirections(1u << jdUp);
    // Clears only the up bit and keeps the other three arrows visible.
    pad->SetVisibleArrows(VrAllArrows & ~(1u << vaUp));
    auto shot = Shot();
    // The lit but hidden up arrow leaves its cell showing the pad colour, while the unlit visible
    // down arrow is still drawn in the low colour.
    EXPECT_EQ(Middle(shot.get(), jdUp), clNavy);
    EXPECT_EQ(Middle(shot.get(), jdDown), clGreen);
}

// The palette's High colour paints lit arrows and its Low colour paints unlit ones, and the next
// grab shows both changes.
TEST_F(VrJoypadPaint, APaletteChangeRecoloursTheArrows) {
    pad->SetDirections(1u << jdLeft);
    pad->GetPalette()->SetHigh(clRed);
    pad->GetPalette()->SetLow(clMaroon);
    auto shot = Shot();
    EXPECT_EQ(Middle(shot.get(), jdLeft), clRed);
    EXPECT_EQ(Middle(shot.get(), jdUp), clMaroon);
}

} // namespace
