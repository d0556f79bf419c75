// Glow button rendering: face halves, border per position, the 0xE6E6E6 line of a middle button,
// the drop-down arrow and a picture in an auto-sized button. Writes the states to a PNG-able BMP
// strip when SKARVEL_RENDER_DIR is set.
#include "office/AdvGlowButton.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include "../../common/AccessUnderline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The button's face as painted, as a 24-bit bitmap owned by the caller.
std::unique_ptr<TBitmap> Face(TAdvCustomGlowButton& b) {
    b.Repaint();
    return std::unique_ptr<TBitmap>(b.GrabImage());
}

int Diff(TColor a, TColor b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
    return d;
}

} // namespace

TEST(GlowRender, DefaultFaceHalvesAndBorder) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    auto* b = new TAdvGlowButton(&panel);
    b->SetParent(&panel);
    b->SetShowCaption(false);
    auto face = Face(*b);
    TCanvas* c = face->GetCanvas();
    // Upper half: Color to ColorTo, both white; lower half: white just below the middle to silver.
    EXPECT_LE(Diff(c->GetPixel(50, 5), clWhite), 2);
    EXPECT_LE(Diff(c->GetPixel(50, 22), clWhite), 12);
    EXPECT_LE(Diff(c->GetPixel(50, 39), clSilver), 12);
    // The standalone border in silver on the middle of the left edge.
    EXPECT_LE(Diff(c->GetPixel(0, 20), clSilver), 40);
}

TEST(GlowRender, MiddleButtonLightLeftLineAndDarkRightLine) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    auto* b = new TAdvGlowButton(&panel);
    b->SetParent(&panel);
    b->SetShowCaption(false);
    b->SetPosition(bpMiddle);
    b->GetAppearance()->SetBorderColor(0x404040);
    b->GetAppearance()->SetColorMirror(clWhite);
    auto face = Face(*b);
    TCanvas* c = face->GetCanvas();
    const int H = b->GetHeight();
    EXPECT_LE(Diff(c->GetPixel(0, 3), 0xE6E6E6), 3);
    EXPECT_LE(Diff(c->GetPixel(0, H / 2), 0xE6E6E6), 3);
    EXPECT_LE(Diff(c->GetPixel(0, H - 4), 0xE6E6E6), 3);
    const TColor dark = ChangeColorBrightness(0x404040, -5, -5, -5);
    EXPECT_LE(Diff(c->GetPixel(b->GetWidth() - 1, H / 2), dark), 3);
    // Hot: the left line is the dark border colour over the whole height.
    b->Perform(CM_MOUSEENTER);
    while (b->GetFadeTimer())
        b->FadeTick();
    face = Face(*b);
    EXPECT_LE(Diff(face->GetCanvas()->GetPixel(0, H / 2),
                   ChangeColorBrightness(b->CurrentColors().BorderColor, -5, -5, -5)),
              3);
}

TEST(GlowRender, DropDownArrowAndSeparator) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    auto* b = new TAdvGlowButton(&panel);
    b->SetParent(&panel);
    b->SetShowCaption(false);
    b->SetBounds(0, 0, 60, 24);
    b->SetDropDownButton(true);
    auto face = Face(*b);
    TCanvas* c = face->GetCanvas();
    // The arrow in the 13-pixel part: top-left at (47 + 4, 0 + 10 + 1).
    const int x = 60 - 13 + (13 - 5) / 2, y = (24 - 3) / 2 + 1;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c->GetPixel(x + i, y), clBlack) << i;
    EXPECT_EQ(c->GetPixel(x + 2, y + 2), clBlack);
    EXPECT_EQ(c->GetPixel(x + 2, y + 3), clWhite);
    EXPECT_EQ(c->GetPixel(x, y + 1), clWhite);
    b->SetEnabled(false);
    face = Face(*b);
    EXPECT_EQ(face->GetCanvas()->GetPixel(x + 2, y + 2), clGray);
}

TEST(GlowRender, StatesStrip) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 600, 100);
    panel.SetColor(0xE0E0E0);
    const int n = 6;
    TBitmap strip;
    strip.SetPixelFormat(pf24bit);
    strip.SetSize(n * 110, 50);
    strip.GetCanvas()->GetBrush()->SetColor(0xE0E0E0);
    strip.GetCanvas()->FillRect(TRect(0, 0, n * 110, 50));
    for (int i = 0; i < n; ++i) {
        auto* b = new TAdvGlowButton(&panel);
        b->SetParent(&panel);
        b->SetCaption("Glow");
        b->SetLeft(i * 110);
        switch (i) {
        case 1:
            b->Perform(CM_MOUSEENTER);
            break;
        case 2:
            b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
            break;
        case 3:
            b->SetEnabled(false);
            break;
        case 4:
            b->SetDropDownButton(true);
            b->Perform(CM_MOUSEENTER);
            b->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
            break;
        case 5:
            b->SetPosition(bpMiddle);
            break;
        }
        while (b->GetFadeTimer())
            b->FadeTick();
        auto face = Face(*b);
        BitBlt(strip.GetCanvas()->GetHandle(), i * 110, 4, face->GetWidth(), face->GetHeight(),
               face->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        // Every state paints a face that is not the panel's grey.
        EXPECT_NE(face->GetCanvas()->GetPixel(50, 10), 0xE0E0E0u) << i;
    }
    if (const char* dir = std::getenv("SKARVEL_RENDER_DIR"))
        strip.SaveToFile(AnsiString(dir) + "/glow_states.bmp");
}

TEST(GlowRender, TransparentShowsItsParentOnlyWhileNotHot) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    panel.SetColor(0x00C000);
    auto* b = new TAdvGlowButton(&panel);
    b->SetParent(&panel);
    b->SetShowCaption(false);
    b->SetBounds(10, 10, 100, 41);
    b->SetTransparent(true);
    auto face = Face(*b);
    EXPECT_EQ(face->GetCanvas()->GetPixel(50, 30), 0x00C000u);
    b->Perform(CM_MOUSEENTER);
    while (b->GetFadeTimer())
        b->FadeTick();
    face = Face(*b);
    EXPECT_NE(face->GetCanvas()->GetPixel(50, 30), 0x00C000u);
}

TEST(GlowRender, TransparentShowsTheParentsGraphicChildren) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    panel.SetColor(0x00C000);
    panel.SetBevelOuter(bvNone);
    auto* shape = new TShape(&panel);
    shape->SetParent(&panel);
    shape->SetBounds(0, 0, 60, 100);
    shape->GetBrush()->SetColor(0x0000FF);
    shape->GetPen()->SetColor(0x0000FF);
    auto* b = new TAdvGlowButton(&panel);
    b->SetParent(&panel);
    b->SetShowCaption(false);
    b->SetBounds(10, 10, 100, 41);
    b->SetTransparent(true);
    auto face = Face(*b);
    EXPECT_EQ(face->GetCanvas()->GetPixel(20, 30), 0x0000FFu); // parent x 30: the shape
    EXPECT_EQ(face->GetCanvas()->GetPixel(80, 30), 0x00C000u); // parent x 90: the panel
}

// The access letter of a caption is underlined under its own glyph, in right-to-left and mixed
// captions too.
TEST(GlowRender, AccessLetterUnderlinedUnderItsGlyph) {
    constexpr int fontHeight = 17;
    AccessUnderline::Check(fontHeight, [](const std::string& caption) {
        TPanel panel(nullptr);
        panel.SetBounds(0, 0, 320, 60);
        auto* b = new TAdvGlowButton(&panel);
        b->SetParent(&panel);
        b->SetBounds(0, 0, 300, 40);
        b->GetFont()->SetName("DejaVu Sans");
        b->GetFont()->SetHeight(-fontHeight);
        b->SetCaption(caption);
        return Face(*b);
    });
}
