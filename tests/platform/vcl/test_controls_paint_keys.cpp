// Graphic controls painted outside a paint event, and Tab delivered to controls that ask for it.
#include "common/BareForm.h"
#include "common/PumpUntil.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Paints its whole area in Fill; counts the paints.
class TFillControl : public TGraphicControl {
public:
    explicit TFillControl(TComponent* owner) : TGraphicControl(owner) {}
    TColor Fill = clRed;
    int Paints = 0;
    // Calls Paint directly, so the paint runs with no paint event around it; each call adds one to
    // Paints.
    void PaintNow() { Paint(); }

protected:
    // Fills the rectangle from (0, 0) to width_ x height_ in Fill, so every pixel of the control's
    // own area takes that colour.
    void Paint() override {
        ++Paints;
        GetCanvas()->GetBrush()->SetColor(Fill);
        GetCanvas()->FillRect(TRect(0, 0, width_, height_));
    }
};

TEST(GraphicControlOutsidePaint, ADirectPaintReachesTheScreen) {
    auto form = MakeForm(60, 40);
    auto* c = new TFillControl(form.get());
    c->SetParent(form.get());
    c->SetBounds(5, 5, 30, 20);
    form->Show();
    // Waits for the paint that showing the form brings, so the count taken next already includes
    // it.
    ASSERT_TRUE(PumpUntil([&] { return c->Paints > 0; }));
    const int before = c->Paints;
    c->Fill = clBlue;
    c->PaintNow(); // outside a paint event: draws on the scratch surface
    // Paints must pass before + 1: PaintNow adds one, and at least one more paint has to follow
    // before the image is taken. Pixel (15, 15) lies inside the control's bounds, x 5 to 34 and y
    // 5 to 24.
    ASSERT_TRUE(PumpUntil([&] { return c->Paints > before + 1; }));
    std::unique_ptr<TBitmap> img(form->GrabImage());
    EXPECT_EQ(ColorToRGB(img->GetCanvas()->GetPixel(15, 15)), clBlue);
}

// Answers WM_GETDLGCODE as told and records the keys it gets.
class TKeyControl : public TCustomControl {
public:
    explicit TKeyControl(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    LRESULT Code = 0;
    std::vector<WORD> Keys;

protected:
    // Answers WM_GETDLGCODE with Code and stops there; every other message goes on to the base
    // handler.
    void DefaultHandler(TMessage& msg) override {
        if (msg.Msg == WM_GETDLGCODE) {
            msg.Result = Code;
            return;
        }
        TCustomControl::DefaultHandler(msg);
    }
    // Records the key before the base handler sees it, so Keys keeps the order of arrival.
    void KeyDown(WORD& key, TShiftState shift) override {
        Keys.push_back(key);
        TCustomControl::KeyDown(key, shift);
    }
};

TEST(ControlKeys, TabReachesAControlThatWantsIt) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetClientWidth(100);
    form->SetClientHeight(60);
    auto* a = new TKeyControl(form.get());
    a->SetParent(form.get());
    a->SetBounds(0, 0, 40, 40);
    // Control a asks for arrows and Tab; b keeps Code at 0 and asks for neither.
    a->Code = DLGC_WANTARROWS | DLGC_WANTTAB;
    auto* b = new TKeyControl(form.get());
    b->SetParent(form.get());
    b->SetBounds(50, 0, 40, 40);
    form->Show();
    a->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return a->Focused(); }));
    // Each key is a press and a release sent through keybd_event, so it goes to whichever window
    // holds the focus, a here.
    for (WORD vk : {WORD(VK_TAB), WORD(VK_LEFT)}) {
        keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
        keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
    }
    // Tab and Left both reach a because a asks for them; focus stays on a and b records no key.
    ASSERT_TRUE(PumpUntil([&] { return a->Keys.size() >= 2; }));
    EXPECT_EQ(a->Keys[0], VK_TAB);
    EXPECT_EQ(a->Keys[1], VK_LEFT);
    EXPECT_TRUE(a->Focused());
    EXPECT_TRUE(b->Keys.empty());
}

} // namespace
