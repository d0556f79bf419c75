// Compares a control partly outside its parent with the same part of the control in full view:
// both are painted on a plain form and the shown pixels are compared one by one.
#pragma once

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace partly {

// Where the control's top-left corner stands on its form.
struct TOffset {
    const char* Name;
    int Left, Top;
};

inline constexpr TOffset Offsets[] = {
    {"LeftAndTop", -40, -30},
    {"Top", 0, -30},
    {"Left", -40, 0},
};

// Places a new control on the form at the given place and size (it may set up the control first).
using TMaker = std::function<TControl*(TForm* form)>;

inline TColor PixelAt(const TBitmap& b, int x, int y) {
    const auto* p = static_cast<const BYTE*>(b.ScanLine(y)) + 3 * x;
    return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

inline void PutPixel(TBitmap& b, int x, int y, TColor c) {
    auto* p = static_cast<BYTE*>(b.ScanLine(y)) + 3 * x;
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

inline std::unique_ptr<TBitmap> Shot(const TMaker& make, int left, int top, int& width, int& height) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetColor(clWhite);
    form.SetClientWidth(320);
    form.SetClientHeight(240);
    TControl* c = make(&form);
    width = c->GetWidth();
    height = c->GetHeight();
    c->SetBounds(left, top, width, height);
    return std::unique_ptr<TBitmap>(form.GrabImage());
}

// The count of shown pixels that differ from the whole control's; on a difference both pictures of
// the shown part go to BMP files in the test's temporary folder.
inline int Difference(const TMaker& make, const TOffset& at, const std::string& name) {
    int w = 0, h = 0;
    std::unique_ptr<TBitmap> whole = Shot(make, 0, 0, w, h);
    std::unique_ptr<TBitmap> part = Shot(make, at.Left, at.Top, w, h);
    const int sw = w + at.Left, sh = h + at.Top;
    if (sw <= 0 || sh <= 0 || w > whole->GetWidth() || h > whole->GetHeight()) {
        ADD_FAILURE() << name << ": the control must fit the form and show part of it";
        return -1;
    }
    TBitmap a, b;
    a.SetPixelFormat(pf24bit);
    b.SetPixelFormat(pf24bit);
    a.SetSize(sw, sh);
    b.SetSize(sw, sh);
    int differ = 0;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const TColor want = PixelAt(*whole, x - at.Left, y - at.Top), got = PixelAt(*part, x, y);
            PutPixel(a, x, y, want);
            PutPixel(b, x, y, got);
            differ += want != got;
        }
    if (differ) {
        const std::string base = testing::TempDir() + name + "-" + at.Name;
        a.SaveToFile(base + "-whole.bmp");
        b.SaveToFile(base + "-shown.bmp");
        ADD_FAILURE() << name << " at (" << at.Left << ", " << at.Top << "): " << differ << " of " << sw * sh
                      << " pixels differ; pictures in " << base << "-{whole,shown}.bmp";
    }
    return differ;
}

} // namespace partly
