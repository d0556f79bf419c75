// Access letters are underlined under their own glyph in left-to-right, right-to-left and mixed
// captions: drawn text (each alignment), a menu item, and GDI+ text with hot-key prefixes shown.
#include "gdiplus/GdiPlus.h"
#include "vcl/Graphics.h"
#include "vcl/MenuWindow.h"
#include "vcl/Menus.h"

#include "common/AccessUnderline.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace AccessUnderline;

// Picture size in pixels and the font's character height, also passed to Check.
constexpr int PictureWidth = 320, PictureHeight = 40, FontHeight = 17;

// Returns a white bitmap whose canvas font is black DejaVu Sans; the negative height asks for a
// character height of FontHeight pixels.
std::unique_ptr<TBitmap> Blank() {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(PictureWidth, PictureHeight);
    b->GetCanvas()->GetBrush()->SetColor(clWhite);
    b->GetCanvas()->FillRect(TRect(0, 0, PictureWidth, PictureHeight));
    TFont* f = b->GetCanvas()->GetFont();
    f->SetName("DejaVu Sans");
    f->SetHeight(-FontHeight);
    f->SetColor(clBlack);
    return b;
}

// UTF-8 text of the basic plane as UTF-16.
std::u16string Utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length: below 0x80 one byte, below 0xE0 two, otherwise three;
        // "\xC2\xB0" gives 0x02 from the lead byte and then (0x02 << 6) | 0x30 = 0xB0.
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
        char16_t v = n == 1 ? c : n == 2 ? c & 0x1F : c & 0x0F;
        for (std::size_t k = 1; k < n; ++k)
            v = static_cast<char16_t>((v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F));
        out += v;
        i += n;
    }
    return out;
}

} // namespace

TEST(AccessUnderline, DrawTextUnderlinesTheAccessGlyphInEachAlignment) {
    for (const UINT align : {UINT(DT_LEFT), UINT(DT_CENTER), UINT(DT_RIGHT)}) {
        SCOPED_TRACE(align);
        // For each alignment, the lambda renders a caption given by Check; DT_VCENTER takes effect
        // because DT_SINGLELINE is set, and without DT_NOPREFIX the ampersand marks the access
        // letter.
        Check(FontHeight, [align](const std::string& caption) {
            auto b = Blank();
            TCanvas* canvas = b->GetCanvas();
            canvas->TextWidth("x"); // selects the font into the device context
            // A transparent background leaves only the glyphs and the underline drawn on white.
            SetBkMode(canvas->GetHandle(), TRANSPARENT);
            RECT r{4, 4, PictureWidth - 4, PictureHeight - 4};
            DrawTextA(canvas->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &r,
                      align | DT_SINGLELINE | DT_VCENTER);
            return b;
        });
    }
}

TEST(AccessUnderline, MenuItemUnderlinesTheAccessGlyph) {
    Check(FontHeight, [](const std::string& caption) {
        auto b = Blank();
        TMenuItem item(nullptr);
        item.SetCaption(caption);
        TCanvas* canvas = b->GetCanvas();
        canvas->GetFont()->SetName("DejaVu Sans");
        Vcl::DrawPlainMenuItem(&item, canvas, TRect(0, 0, PictureWidth, PictureHeight), TOwnerDrawState(),
                               false);
        return b;
    });
}

TEST(AccessUnderline, HotkeyPrefixUnderlinesTheAccessGlyph) {
    Check(FontHeight, [](const std::string& caption) {
        auto b = Blank();
        GpGraphics* g = nullptr;
        EXPECT_EQ(GdipCreateFromHDC(b->GetCanvas()->GetHandle(), &g), Ok);
        // Single-bit rendering draws the text without anti-aliasing.
        GdipSetTextRenderingHint(g, TextRenderingHintSingleBitPerPixelGridFit);
        GpFontFamily* family = nullptr;
        GdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family);
        GpFont* font = nullptr;
        GdipCreateFont(family, static_cast<REAL>(FontHeight), FontStyleRegular, UnitPixel, &font);
        GpStringFormat* format = nullptr;
        GdipCreateStringFormat(0, 0, &format);
        // Draws the prefix as an underline under the following character instead of as an
        // ampersand.
        GdipSetStringFormatHotkeyPrefix(format, HotkeyPrefixShow);
        GpSolidFill* brush = nullptr;
        // Opaque black in ARGB.
        GdipCreateSolidFill(0xFF000000u, &brush);
        const std::u16string text = Utf16(caption);
        // Inset by 4 on each side, like the DrawText rectangle.
        const GpRectF rect{4, 4, PictureWidth - 8, PictureHeight - 8};
        EXPECT_EQ(GdipDrawString(g, text.c_str(), static_cast<INT>(text.size()), font, &rect, format, brush),
                  Ok);
        // Objects are freed in reverse order of creation, with the graphics last.
        GdipDeleteBrush(brush);
        GdipDeleteStringFormat(format);
        GdipDeleteFont(font);
        GdipDeleteFontFamily(family);
        GdipDeleteGraphics(g);
        return b;
    });
}
