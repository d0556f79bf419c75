// What a parent shows beneath a control: its own picture and the graphic children below the control.
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TColor Navy = 0x800000, Red = 0x0000FF, Green = 0x00FF00, Yellow = 0x00FFFF, White = 0xFFFFFF;

// A custom-drawn parent: white left half over its navy colour.
class THalfWhitePanel : public TCustomControl {
public:
    explicit THalfWhitePanel(TComponent* owner) : TCustomControl(owner) {}

protected:
    void Paint() override {
        GetCanvas()->GetBrush()->SetColor(White);
        GetCanvas()->FillRect(TRect(0, 0, GetWidth() / 2, GetHeight()));
    }
};

class TPlainGraphic : public TGraphicControl {
public:
    explicit TPlainGraphic(TComponent* owner) : TGraphicControl(owner) {}
};

class TPlainCustom : public TCustomControl {
public:
    explicit TPlainCustom(TComponent* owner) : TCustomControl(owner) {}
};

TShape* AddShape(TWinControl* parent, TColor colour, int left, int width, bool visible = true) {
    auto* s = new TShape(parent);
    s->SetParent(parent);
    s->SetBounds(left, 0, width, 100);
    s->GetBrush()->SetColor(colour);
    s->GetPen()->SetColor(colour);
    s->SetVisible(visible);
    return s;
}

struct TBeneathCase {
    const char* Name;
    bool CustomParent;
    bool WindowedControl;
    // Colours at control x = 10, 50, 90 (parent x = 30, 70, 110); y = 20 throughout.
    TColor Left, Middle, Right;
};

class ParentBackground : public ::testing::TestWithParam<TBeneathCase> {};

// Parent 200 × 100: a red shape at 0..49 before the control, a hidden yellow one over everything,
// the control at 20..119, then a green shape at 100..199. Windowed controls lie above every graphic
// control; a graphic control only above those before it.
TEST_P(ParentBackground, ParentPictureAndGraphicChildrenBelow) {
    const TBeneathCase& c = GetParam();
    std::unique_ptr<TWinControl> parent;
    if (c.CustomParent) {
        parent = std::make_unique<THalfWhitePanel>(nullptr);
    } else {
        auto panel = std::make_unique<TPanel>(nullptr);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption("");
        parent = std::move(panel);
    }
    parent->SetBounds(0, 0, 200, 100);
    parent->SetColor(Navy);
    if (!c.CustomParent) AddShape(parent.get(), Red, 0, 50);
    AddShape(parent.get(), Yellow, 0, 200, false);
    TControl* control = c.WindowedControl ? static_cast<TControl*>(new TPlainCustom(parent.get()))
                                          : static_cast<TControl*>(new TPlainGraphic(parent.get()));
    control->SetParent(parent.get());
    control->SetBounds(20, 10, 100, 40);
    AddShape(parent.get(), Green, 100, 100);

    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(100, 40);
    control->PaintParentBackground(target.GetCanvas());
    TCanvas* canvas = target.GetCanvas();
    EXPECT_EQ(canvas->GetPixel(10, 20), c.Left);
    EXPECT_EQ(canvas->GetPixel(50, 20), c.Middle);
    EXPECT_EQ(canvas->GetPixel(90, 20), c.Right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParentBackground,
    ::testing::Values(TBeneathCase{"GraphicOnPanel", false, false, Red, Navy, Navy},
                      TBeneathCase{"WindowedOnPanel", false, true, Red, Navy, Green},
                      TBeneathCase{"GraphicOnCustomParent", true, false, White, White, Navy},
                      TBeneathCase{"WindowedOnCustomParent", true, true, White, White, Green}),
    [](const ::testing::TestParamInfo<TBeneathCase>& info) { return std::string(info.param.Name); });

TEST(ParentBackgroundWithoutParent, LeavesTheCanvasAlone) {
    TPlainGraphic control(nullptr);
    control.SetBounds(0, 0, 10, 10);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(10, 10);
    target.GetCanvas()->GetBrush()->SetColor(Yellow);
    target.GetCanvas()->FillRect(TRect(0, 0, 10, 10));
    control.PaintParentBackground(target.GetCanvas());
    EXPECT_EQ(target.GetCanvas()->GetPixel(5, 5), Yellow);
}

} // namespace
