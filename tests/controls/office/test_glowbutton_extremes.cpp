// Glow button size and position properties at the ends of int: stored clamped to the coordinate
// range, auto size stays inside it, and the face still paints inside the control.
#include "office/AdvGlowButton.h"

#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace {

int Diff(TColor a, TColor b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
    return d;
}

struct TProperty {
    const char* Name;
    std::function<void(TAdvGlowButton&, int)> Set;
    std::function<int(TAdvGlowButton&)> Get;
    int Low; // the lowest value stored
};

const TProperty kProperties[] = {
    {"Spacing", [](TAdvGlowButton& b, int v) { b.SetSpacing(v); },
     [](TAdvGlowButton& b) { return b.GetSpacing(); }, -CoordinateLimit},
    {"MarginHorz", [](TAdvGlowButton& b, int v) { b.SetMarginHorz(v); },
     [](TAdvGlowButton& b) { return b.GetMarginHorz(); }, -CoordinateLimit},
    {"MarginVert", [](TAdvGlowButton& b, int v) { b.SetMarginVert(v); },
     [](TAdvGlowButton& b) { return b.GetMarginVert(); }, -CoordinateLimit},
    {"Left", [](TAdvGlowButton& b, int v) { b.SetLeft(v); }, [](TAdvGlowButton& b) { return b.GetLeft(); },
     -CoordinateLimit},
    {"Top", [](TAdvGlowButton& b, int v) { b.SetTop(v); }, [](TAdvGlowButton& b) { return b.GetTop(); },
     -CoordinateLimit},
    {"Width", [](TAdvGlowButton& b, int v) { b.SetWidth(v); }, [](TAdvGlowButton& b) { return b.GetWidth(); },
     0},
    {"Height", [](TAdvGlowButton& b, int v) { b.SetHeight(v); },
     [](TAdvGlowButton& b) { return b.GetHeight(); }, 0},
};

// A glow button captioned "Glow" at (10, 10, 100 × 41) on the panel, which owns it.
TAdvGlowButton* GlowOn(TPanel& panel) {
    panel.SetBounds(0, 0, 300, 120);
    auto* b = new TAdvGlowButton(&panel);
    b->SetParent(&panel);
    b->SetCaption("Glow");
    b->SetBounds(10, 10, 100, 41);
    return b;
}

// The default face: white upper half, a silver border on the left edge.
void ExpectFace(TAdvGlowButton& b) {
    b.Repaint();
    std::unique_ptr<TBitmap> face(b.GrabImage());
    ASSERT_EQ(face->GetWidth(), b.GetWidth());
    TCanvas* c = face->GetCanvas();
    EXPECT_LE(Diff(c->GetPixel(b.GetWidth() / 2, 5), clWhite), 2);
    EXPECT_LE(Diff(c->GetPixel(0, b.GetHeight() / 2), clSilver), 40);
}

} // namespace

TEST(GlowExtremes, SizeAndPositionSettersClampAtTheEndsOfInt) {
    for (const TProperty& p : kProperties) {
        for (bool autoSize : {false, true}) {
            for (int value : {INT_MAX, INT_MIN}) {
                SCOPED_TRACE(std::string(p.Name) + (autoSize ? " auto size " : " ") + std::to_string(value));
                TPanel panel(nullptr);
                TAdvGlowButton* b = GlowOn(panel);
                b->SetAutoSize(autoSize);
                b->Repaint();
                const TRect normal = b->GetBoundsRect();
                p.Set(*b, value);
                EXPECT_EQ(p.Get(*b), value > 0 ? CoordinateLimit : p.Low);
                EXPECT_GE(b->GetWidth(), 0);
                EXPECT_LE(b->GetWidth(), CoordinateLimit);
                EXPECT_GE(b->GetHeight(), 0);
                EXPECT_LE(b->GetHeight(), CoordinateLimit);
                const std::string name = p.Name;
                // A caption change measures the button again: below 0 the sum gives no size (the
                // sums above the range are GlowAutoSize's table below; a control of 16777215
                // pixels is more than the platform's backing bitmap can hold).
                if (autoSize && value < 0 &&
                    (name == "Spacing" || name == "MarginHorz" || name == "MarginVert")) {
                    b->SetCaption("Glow!");
                    EXPECT_EQ(name == "MarginVert" ? b->GetHeight() : b->GetWidth(), 0)
                        << "clamped, not wrapped";
                }
                // Back to the ordinary values: the same bounds and the face inside them again.
                b->SetAutoSize(false);
                b->SetCaption("Glow");
                b->SetSpacing(2);
                b->SetMarginHorz(1);
                b->SetMarginVert(1);
                b->SetBounds(normal.Left, normal.Top, normal.Width(), normal.Height());
                b->SetAutoSize(autoSize);
                b->Repaint();
                EXPECT_EQ(b->GetBoundsRect(), normal);
                ExpectFace(*b);
            }
        }
    }
}

TEST(GlowExtremes, AutoSizeSumsStayInsideTheCoordinateRange) {
    const TSize big =
        GlowAutoSize(INT_MAX, INT_MAX, CoordinateLimit, CoordinateLimit, CoordinateLimit, true, dpRight);
    EXPECT_EQ(big.cx, CoordinateLimit);
    EXPECT_EQ(big.cy, CoordinateLimit);
    const TSize small =
        GlowAutoSize(0, 0, -CoordinateLimit, -CoordinateLimit, -CoordinateLimit, true, dpBottom);
    EXPECT_EQ(small.cx, 0);
    EXPECT_EQ(small.cy, 0);
    const TSize plain = GlowAutoSize(50, 20, 2, 1, 1, false, dpRight);
    EXPECT_EQ(plain.cx, 3 * 2 + 50 + 2 + 2);
    EXPECT_EQ(plain.cy, 2 * 2 + 20 + 2);
}

TEST(GlowExtremes, HugeSpacingKeepsTheFaceInsideAFixedButton) {
    for (int value : {INT_MAX, INT_MIN}) {
        TPanel panel(nullptr);
        TAdvGlowButton* b = GlowOn(panel);
        b->SetSpacing(value);
        b->SetMarginHorz(value);
        b->SetMarginVert(value);
        ExpectFace(*b);
        EXPECT_EQ(b->GetBoundsRect(), TRect(10, 10, 110, 51));
    }
}
