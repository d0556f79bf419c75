// Graphics classes: colour table, TFont/TPen/TBrush, TCanvas, TBitmap (BMP files), TIcon, TPicture.
//
// Sections: 1 colours - 2 graphics objects - 3 canvas - 4 TGraphic and TBitmap - 5 TIcon - 6 TPicture.
#include "vcl/Graphics.h"

#include "gdi/GdiQt.h"
#include "gdi/PictureBounds.h"
#include "vcl/Resources.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <strings.h>

namespace {
// Scales number by numerator/denominator in double and rounds to the nearest whole value, so font
// sizes and heights convert without integer truncation. The clamp keeps a huge product inside int
// range before the cast. Example: RoundDiv(-16, 72, 96) computes -1152 / 96 = -12.
int RoundDiv(int number, int numerator, int denominator) {
    const double v = std::round(static_cast<double>(number) * numerator / denominator);
    return static_cast<int>(std::clamp(v, -double(INT_MAX), double(INT_MAX)));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// 1. Colours

namespace {
// One row of the name table: the colour value and the identifier text that ColorToString and
// property writing produce.
struct TColorName {
    TColor Value;
    const char* Name;
};
// Lookups scan this table in order and stop at the first hit, so when a value is listed twice, the
// earlier name is the one produced on writing.
const TColorName colorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clLtGray, "clLtGray"}, // same values as clSilver / clGray: read only, never written
    {clDkGray, "clDkGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};
} // namespace

TColor ColorToRGB(TColor color) {
    // clNone and clDefault are markers, not colours; they become black and white here so that GDI
    // calls get a real RGB value.
    if (color == clNone) return clBlack;
    if (color == clDefault) return clWhite;
    // A negative value has the top bit set, which marks a system colour, and its low byte picks
    // the system index. Example: $80000005 is negative as a signed 32-bit value, so it becomes
    // GetSysColor(5).
    if (color < 0) return static_cast<TColor>(GetSysColor(color & 0xFF));
    // Drops the top byte so an ordinary colour reaches GDI as a plain 0x00BBGGRR value.
    return color & 0xFFFFFF;
}

bool IdentToColor(const AnsiString& ident, std::int32_t& color) {
    // The match ignores case, so "CLRED" and "clred" both find clRed; color is left untouched when
    // nothing matches.
    for (const auto& c : colorNames)
        if (strcasecmp(c.Name, ident.c_str()) == 0) {
            color = c.Value;
            return true;
        }
    return false;
}

bool ColorToIdent(std::int32_t color, AnsiString& ident) {
    // Needs an exact value match, and the first row with that value wins.
    for (const auto& c : colorNames)
        if (c.Value == color) {
            ident = c.Name;
            return true;
        }
    return false;
}

AnsiString ColorToString(TColor color) {
    AnsiString ident;
    if (ColorToIdent(color, ident)) return ident;
    char buf[16];
    // An unnamed value is written as eight hex digits after '$', a form StringToColor reads back.
    // Example: 0x00123456 gives "$00123456".
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

TColor StringToColor(const AnsiString& text) {
    std::int32_t c = 0;
    // Names are tried before numbers, so an identifier never reaches the number parser.
    if (IdentToColor(text, c)) return c;
    try {
        std::size_t used = 0;
        long long v = 0;
        if (!text.empty() && text[0] == '$') {
            // Reads hex after '$'; used counts only the digits, so one is added for the '$' before
            // the whole-string check below.
            v = std::stoll(text.substr(1), &used, 16);
            ++used;
        } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            v = std::stoll(text.substr(2), &used, 16);
            used += 2;
        } else {
            // Plain decimal, which may carry a sign, so negative system colours written as signed
            // numbers read back.
            v = std::stoll(text, &used, 10);
        }
        // A string is accepted only if it is consumed to its end. Example: "$FF" parses 2 digits,
        // used becomes 3, which equals the length, giving 255; "12ab" stops after 2 of 4
        // characters and falls through to the throw. Casting through uint32 keeps the bit pattern,
        // so "$80000005" comes out as the same negative system colour.
        if (used == text.size()) return static_cast<TColor>(static_cast<std::uint32_t>(v));
    } catch (const std::exception&) {
    }
    // Reached both for trailing characters and for stoll's own failures (no digits, out of range),
    // which the empty catch swallows so that both give the same error.
    throw Exception("'" + text + "' is not a valid colour");
}

namespace Vcl {
// Converts a stored property to colour bits. An integer may lie anywhere from INT32_MIN to
// UINT32_MAX, and the signed and unsigned readings of the same 32 bits give the same result after
// the cast.
std::uint32_t PropToColor(const TPropValue& v) {
    // Written as signed ($80000005 reads back as -2147483643) or unsigned 32-bit numbers.
    if (v.Kind == TPropValue::pvInteger)
        return static_cast<std::uint32_t>(PropToIntIn(v, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::uint32_t>::max()));
    if (v.Kind == TPropValue::pvIdent) {
        std::int32_t c = 0;
        if (IdentToColor(v.Str, c)) return static_cast<std::uint32_t>(c);
        throw EPropertyError("invalid colour " + v.Str);
    }
    throw EPropertyError("a colour is expected");
}

// A named colour is written as an identifier; any other value is written as a signed integer,
// which PropToColor accepts back.
TPropValue ColorToProp(std::uint32_t color) {
    AnsiString ident;
    if (ColorToIdent(static_cast<std::int32_t>(color), ident)) return TPropValue::Ident(ident);
    return TPropValue::Integer(static_cast<std::int32_t>(color));
}
} // namespace Vcl

// ---------------------------------------------------------------------------------------------
// 2. Graphics objects

VCL_REGISTER_CLASS(TGraphicsObject) {}

void TGraphicsObject::Changed() {
    // Fires only when a handler is set; a canvas hooks this on its pen, brush and font to react to
    // their edits.
    if (OnChange) OnChange(this);
}

VCL_REGISTER_CLASS(TFont) {
    b.Int("Charset", &TFont::GetCharset, &TFont::SetCharset, 1);
    b.Color("Color", &TFont::GetColor, &TFont::SetColor, static_cast<std::uint32_t>(clWindowText));
    b.Int("Height", &TFont::GetHeight, &TFont::SetHeight);
    // Written out with Add: GCC 12 with sanitizers warns falsely on the String helper's empty default.
    b.Add(
        "Name", pkString,
        [](TFont* f, const TPropValue& v, TReaderContext*) { f->SetName(Vcl::PropToString(v)); },
        [](const TFont* f) { return TPropValue::String(f->GetName()); }, [](const TFont*) { return true; });
    b.Int("Orientation", &TFont::GetOrientation, &TFont::SetOrientation, 0);
    b.Enum("Pitch", &TFont::GetPitch, &TFont::SetPitch, {"fpDefault", "fpVariable", "fpFixed"}, fpDefault);
    // Size and Height say the same; only Height is written.
    b.Add(
        "Size", pkInteger,
        [](TFont* f, const TPropValue& v, TReaderContext*) { f->SetSize(Vcl::PropToIntAs<int>(v)); },
        [](const TFont* f) { return TPropValue::Integer(f->GetSize()); }, [](const TFont*) { return false; });
    b.Set(
        "Style", [](TFont* f) { return f->GetStyle().Bits(); },
        [](TFont* f, unsigned bits) { f->SetStyle(TFontStyles::FromBits(bits)); },
        {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, 0u);
}

TFont::TFont() = default;

TFont::~TFont() {
    // The font owns its GDI handle and frees it when it is destroyed.
    if (handle_) DeleteObject(handle_);
}

// Any property change drops the cached GDI font before notifying, so a listener that asks for the
// handle gets one built from the new values; the canvas reselects on change in this way.
void TFont::Changed() {
    if (handle_) {
        DeleteObject(handle_); // a DC that still has it selected keeps it until deselected
        handle_ = nullptr;
    }
    inherited::Changed();
}

void TFont::Assign(const TPersistent* source) {
    if (auto* f = dynamic_cast<const TFont*>(source)) {
        // Self-assignment returns early, so no needless Changed or handle rebuild happens.
        if (f == this) return;
        name_ = f->name_;
        height_ = f->height_;
        color_ = f->color_;
        style_ = f->style_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        orientation_ = f->orientation_;
        Changed();
        return;
    }
    inherited::Assign(source);
}

// The handle is built lazily from the fields and cached until the next Changed.
HFONT TFont::GetHandle() {
    if (!handle_) {
        LOGFONTA lf;
        lf.lfHeight = height_;
        // Escapement and orientation take the same value, in the tenths of a degree LOGFONT uses,
        // so the baseline and the glyphs rotate together.
        lf.lfEscapement = orientation_;
        lf.lfOrientation = orientation_;
        // Only two weights come out of the style set, so finer weights are not kept.
        lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = style_.Contains(fsItalic) ? 1 : 0;
        lf.lfUnderline = style_.Contains(fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = style_.Contains(fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = charset_;
        lf.lfPitchAndFamily = pitch_ == fpFixed      ? FIXED_PITCH
                              : pitch_ == fpVariable ? VARIABLE_PITCH
                                                     : DEFAULT_PITCH;
        // Copies at most LF_FACESIZE-1 characters, so a long name is cut to fit the face-name
        // field.
        std::strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
        handle_ = CreateFontIndirectA(&lf);
    }
    return handle_;
}

void TFont::SetHandle(HFONT font) {
    LOGFONTA lf;
    // GetObjectA returns the number of bytes it filled; anything short of a full LOGFONTA leaves
    // the font unchanged and fires no Changed.
    if (GetObjectA(font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return;
    name_ = lf.lfFaceName;
    height_ = lf.lfHeight;
    TFontStyles s;
    // Weights from semibold up count as bold, so 600 and 700 both read back as fsBold while 500
    // does not.
    if (lf.lfWeight >= FW_SEMIBOLD) s << fsBold;
    if (lf.lfItalic) s << fsItalic;
    if (lf.lfUnderline) s << fsUnderline;
    if (lf.lfStrikeOut) s << fsStrikeOut;
    style_ = s;
    charset_ = lf.lfCharSet;
    // The low two bits hold the pitch; the family bits above them are ignored.
    pitch_ = (lf.lfPitchAndFamily & 3) == FIXED_PITCH      ? fpFixed
             : (lf.lfPitchAndFamily & 3) == VARIABLE_PITCH ? fpVariable
                                                           : fpDefault;
    orientation_ = lf.lfEscapement;
    // The given handle is not kept. Changed drops any cached handle, and the next GetHandle builds
    // a fresh font from the copied fields.
    Changed();
}

void TFont::SetName(const AnsiString& name) {
    // An empty name is ignored, so this setter cannot clear the face name.
    if (name.empty() || name == name_) return;
    name_ = name;
    Changed();
}

int TFont::GetSize() const {
    // Height is negative for a character height in pixels; the size in points is its negation
    // scaled by 72 per inch. Example: a height of -16 at 96 pixels per inch gives -(-12) = 12
    // points.
    return -RoundDiv(height_, 72, GetPixelsPerInch());
}

void TFont::SetSize(int points) {
    // The inverse of GetSize: 12 points at 96 pixels per inch becomes a height of -16. Going
    // through SetHeight applies its clamp and its no-change check.
    SetHeight(-RoundDiv(points, GetPixelsPerInch(), 72));
}

void TFont::SetHeight(int pixels) {
    // The clamp is symmetric because negative heights are meaningful, not invalid.
    pixels = std::clamp(pixels, -CoordinateLimit, CoordinateLimit); // no taller than any control
    if (pixels == height_) return;
    height_ = pixels;
    Changed();
}

// Each generated setter calls Changed only when the value differs, so assigning the same value
// again neither rebuilds the GDI handle nor notifies listeners.
#define GRAPHICS_SETTER(Class, Name, Type, Field)                                                            \
    void Class::Set##Name(Type value) {                                                                      \
        if (value == Field) return;                                                                          \
        Field = value;                                                                                       \
        Changed();                                                                                           \
    }

GRAPHICS_SETTER(TFont, Color, TColor, color_)
GRAPHICS_SETTER(TFont, Style, TFontStyles, style_)
GRAPHICS_SETTER(TFont, Charset, TFontCharset, charset_)
GRAPHICS_SETTER(TFont, Pitch, TFontPitch, pitch_)
GRAPHICS_SETTER(TFont, Orientation, int, orientation_)

VCL_REGISTER_CLASS(TPen) {
    b.Color("Color", &TPen::GetColor, &TPen::SetColor, static_cast<std::uint32_t>(clBlack));
    // These names follow the same order as the raster-op table in TCanvas::SelectPen, which is
    // indexed by the mode's ordinal.
    b.Enum("Mode", &TPen::GetMode, &TPen::SetMode,
           {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
            "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor",
            "pmNotXor"},
           pmCopy);
    // For the ordinary styles the ordinal goes straight to CreatePen, so psSolid to psDashDotDot,
    // psClear and psInsideFrame sit at the positions of the matching PS_ values.
    b.Enum("Style", &TPen::GetStyle, &TPen::SetStyle,
           {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame",
            "psUserStyle", "psAlternate"},
           psSolid);
    b.Int("Width", &TPen::GetWidth, &TPen::SetWidth, 1);
}

TPen::TPen() = default;

TPen::~TPen() {
    if (handle_) DeleteObject(handle_);
}

// Follows the same rule as TFont::Changed: the cached handle is dropped before listeners run, so a
// canvas that reselects the pen gets one with the new settings.
void TPen::Changed() {
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
    inherited::Changed();
}

void TPen::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TPen*>(source)) {
        if (p == this) return;
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        Changed();
        return;
    }
    inherited::Assign(source);
}

HPEN TPen::GetHandle() {
    if (!handle_) {
        // System and marker colours are resolved to RGB first, because the GDI pen calls take only
        // a COLORREF.
        COLORREF c = static_cast<COLORREF>(ColorToRGB(color_));
        switch (style_) {
        case psClear:
            // A null pen draws nothing, so its width does not matter.
            handle_ = CreatePen(PS_NULL, 1, c);
            break;
        case psAlternate: {
            LOGBRUSH lb{BS_SOLID, c, 0};
            // Alternate dots exist only as a cosmetic pen, which needs ExtCreatePen and a LOGBRUSH
            // for its colour; the width is fixed at 1.
            handle_ = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
            break;
        }
        case psUserStyle:
            // No dash pattern is kept, so a user style draws as a solid line of the pen's width.
            handle_ = CreatePen(PS_SOLID, width_, c);
            break;
        default:
            // The style's ordinal is passed through as the PS_ style value.
            handle_ = CreatePen(static_cast<int>(style_), width_, c);
            break;
        }
    }
    return handle_;
}

GRAPHICS_SETTER(TPen, Color, TColor, color_)
GRAPHICS_SETTER(TPen, Style, TPenStyle, style_)
GRAPHICS_SETTER(TPen, Mode, TPenMode, mode_)

void TPen::SetWidth(int width) {
    // The width is at least 1, so a width of 0 or below becomes 1.
    width = std::clamp(width, 1, CoordinateLimit);
    if (width == width_) return;
    width_ = width;
    Changed();
}

VCL_REGISTER_CLASS(TBrush) {
    b.Color("Color", &TBrush::GetColor, &TBrush::SetColor, static_cast<std::uint32_t>(clWhite));
    b.Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle,
           {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
            "bsDiagCross"},
           bsSolid);
}

TBrush::TBrush() = default;

TBrush::~TBrush() {
    if (handle_) DeleteObject(handle_);
}

// Drops the cached handle before notifying, as in TFont::Changed.
void TBrush::Changed() {
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
    inherited::Changed();
}

void TBrush::Assign(const TPersistent* source) {
    if (auto* br = dynamic_cast<const TBrush*>(source)) {
        if (br == this) return;
        color_ = br->color_;
        style_ = br->style_;
        // The brush holds only a pointer to the bitmap and does not free it, so the copy shares
        // the source's bitmap.
        bitmap_ = br->bitmap_;
        Changed();
        return;
    }
    inherited::Assign(source);
}

// The handle is built lazily and cached until Changed. Hatched styles map by subtracting
// bsHorizontal: bsHorizontal gives hatch 0, bsVertical 1, and so on up to bsDiagCross at 5,
// matching HS_HORIZONTAL through HS_DIAGCROSS.
HBRUSH TBrush::GetHandle() {
    if (!handle_) {
        COLORREF c = static_cast<COLORREF>(ColorToRGB(color_));
        // A non-empty pattern bitmap takes precedence over both style and colour.
        if (bitmap_ && !bitmap_->GetEmpty())
            handle_ = CreatePatternBrush(bitmap_->GetHandle());
        else if (style_ == bsClear) {
            // A null brush fills nothing, which is how bsClear leaves shapes unfilled.
            LOGBRUSH lb{BS_NULL, 0, 0};
            handle_ = CreateBrushIndirect(&lb);
        } else if (style_ == bsSolid)
            handle_ = CreateSolidBrush(c);
        else
            handle_ = CreateHatchBrush(static_cast<int>(style_) - bsHorizontal, c);
    }
    return handle_;
}

void TBrush::SetColor(TColor color) {
    // Setting any colour on a clear brush, even the same colour, makes it solid, so picking a
    // colour makes fills visible again.
    if (color == color_ && style_ != bsClear) return;
    color_ = color;
    if (style_ == bsClear) style_ = bsSolid;
    Changed();
}

GRAPHICS_SETTER(TBrush, Style, TBrushStyle, style_)
GRAPHICS_SETTER(TBrush, Bitmap, TBitmap*, bitmap_)
#undef GRAPHICS_SETTER

// ---------------------------------------------------------------------------------------------
// 3. Canvas

VCL_REGISTER_CLASS(TCanvas) {}

// The canvas owns its font, pen and brush for its whole life; the handlers below tie their changes
// to the DC.
TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    // An object already in the DC is replaced at once, so a handle a caller keeps draws with the
    // object as it now is.
    pen_->OnChange = [this](TObject*) {
        // oldPen_ is set only while the pen is selected into the DC. A pen changed before any
        // drawing is picked up later by Prepare instead.
        if (oldPen_) SelectPen();
    };
    brush_->OnChange = [this](TObject*) {
        if (oldBrush_) SelectBrush();
    };
    font_->OnChange = [this](TObject*) {
        if (oldFont_) SelectFont();
    };
}

// Puts the DC's own objects back before the canvas goes away; the DC itself is not deleted here.
TCanvas::~TCanvas() {
    DeselectHandles();
}

// CreateHandle lets a subclass make a DC on demand. A canvas that still has no DC after that call
// refuses to draw by throwing.
HDC TCanvas::HandleNeeded() {
    if (!dc_) CreateHandle();
    if (!dc_) throw Exception("Canvas does not allow drawing");
    return dc_;
}

// The raw handle comes with pen, brush and font already selected, so callers can draw on it with
// plain GDI calls.
HDC TCanvas::GetHandle() {
    return Prepare(true, true, true);
}

void TCanvas::SetHandle(HDC dc) {
    // For the same DC the current selections are kept.
    if (dc == dc_) return;
    // Restores the old DC's own objects before it is dropped, so none of this canvas's objects
    // stay selected in it.
    DeselectHandles();
    dc_ = dc;
}

void TCanvas::DeselectHandles() {
    // With no DC there is nothing to restore, and the saved originals are left as they are.
    if (!dc_) return;
    if (oldPen_) SelectObject(dc_, oldPen_);
    if (oldBrush_) SelectObject(dc_, oldBrush_);
    if (oldFont_) SelectObject(dc_, oldFont_);
    // Cleared so that the next Prepare selects the current objects again.
    oldPen_ = oldBrush_ = oldFont_ = nullptr;
}

void TCanvas::SelectPen() {
    // SelectObject returns the object it replaced. Only the first one, the DC's own, is kept,
    // since later reselections just swap in newer handles of this canvas.
    HGDIOBJ old = SelectObject(dc_, pen_->GetHandle());
    if (!oldPen_) oldPen_ = old;
    static const int rop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                               R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                               R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                               R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    // The mode's ordinal indexes this table, whose order follows the mode names registered for
    // TPen.
    SetROP2(dc_, rop2[pen_->GetMode()]);
}

void TCanvas::SelectBrush() {
    HGDIOBJ old = SelectObject(dc_, brush_->GetHandle());
    if (!oldBrush_) oldBrush_ = old;
    // Background colour and mode follow the brush. Hatch gaps, dashed-line gaps and text cells
    // take the brush colour, or are left untouched when the brush is clear.
    SetBkColor(dc_, static_cast<COLORREF>(ColorToRGB(brush_->GetColor())));
    SetBkMode(dc_, brush_->GetStyle() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::SelectFont() {
    HGDIOBJ old = SelectObject(dc_, font_->GetHandle());
    if (!oldFont_) oldFont_ = old;
    // Text colour is set together with the font because GDI keeps it as DC state, not as part of
    // the font.
    SetTextColor(dc_, static_cast<COLORREF>(ColorToRGB(font_->GetColor())));
}

// Objects stay selected until they change, the handle changes or Refresh; raw calls on the
// handle in between (SetBkMode, SetTextColor ...) therefore hold until then.
HDC TCanvas::Prepare(bool pen, bool brush, bool font) {
    // Creates or fetches the DC first, because the Select calls below write to dc_.
    HDC dc = HandleNeeded();
    // Each object is selected at most once until the next deselect; a set oldPen_ means the pen is
    // already in the DC.
    if (pen && !oldPen_) SelectPen();
    if (brush && !oldBrush_) SelectBrush();
    if (font && !oldFont_) SelectFont();
    return dc;
}

// Every drawing call fires Changing before it draws and Changed after, so owners such as a bitmap
// can react to each stroke.
void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

TPoint TCanvas::GetPenPos() {
    POINT p{};
    // Nothing is selected, because reading the position needs no pen, brush or font.
    GetCurrentPositionEx(HandleNeeded(), &p);
    return TPoint(p);
}

void TCanvas::MoveTo(int x, int y) {
    // Moving the pen draws nothing, so no change notifications are sent.
    MoveToEx(HandleNeeded(), x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    // The brush is selected as well as the pen, which sets the background colour and mode that
    // dashed lines use for their gaps.
    Changing();
    ::LineTo(Prepare(true, true, false), x, y);
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Changing();
    ::Rectangle(Prepare(true, true, false), x1, y1, x2, y2);
    Changed();
}

void TCanvas::FillRect(const TRect& r) {
    Changing();
    // Only the brush matters here, and FillRect is given the brush handle directly.
    HDC dc = Prepare(false, true, false);
    RECT rc = r;
    ::FillRect(dc, &rc, brush_->GetHandle());
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    Changing();
    HDC dc = Prepare(false, true, false);
    RECT rc = r;
    ::FrameRect(dc, &rc, brush_->GetHandle());
    Changed();
}

// DrawFocusRect draws with XOR, so a second call on the same rectangle removes the frame.
void TCanvas::DrawFocusRect(const TRect& r) {
    Changing();
    RECT rc = r;
    ::DrawFocusRect(Prepare(false, true, false), &rc);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Changing();
    ::Ellipse(Prepare(true, true, false), x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
    Changing();
    ::RoundRect(Prepare(true, true, false), x1, y1, x2, y2, cornerWidth, cornerHeight);
    Changed();
}

void TCanvas::Polygon(const TPoint* points, int count) {
    // A null array or fewer than two points draws nothing and sends no notifications.
    if (!points || count < 2) return;
    // Lets the TPoint array go to GDI as POINT values without a copy.
    static_assert(sizeof(TPoint) == sizeof(POINT));
    Changing();
    ::Polygon(Prepare(true, true, false), points, count);
    Changed();
}

void TCanvas::Polyline(const TPoint* points, int count) {
    if (!points || count < 2) return;
    Changing();
    ::Polyline(Prepare(true, true, false), points, count);
    Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Changing();
    ::Pie(Prepare(true, true, false), x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Changing();
    ::Arc(Prepare(true, true, false), x1, y1, x2, y2, x3, y3, x4, y4);
    Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->GetEmpty()) return;
    // Draws the graphic at its own size, with its top-left corner at (x, y).
    graphic->Draw(this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    if (!graphic || graphic->GetEmpty()) return;
    graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
    if (!source) return;
    Changing();
    // The source only needs a DC; nothing is selected into it.
    HDC src = source->HandleNeeded();
    HDC dc = Prepare(false, true, false);
    // Stretches when the two rectangles differ in size, and copyMode_ is the raster operation.
    // Example: a 10x10 source copied into a 20x20 destination doubles each pixel.
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), src, sourceRect.Left, sourceRect.Top,
               sourceRect.Width(), sourceRect.Height(), copyMode_);
    Changed();
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    Changing();
    HDC dc = Prepare(false, true, true);
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    SIZE s{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    // Moves the pen to the end of the text so that the next output can continue there. Example:
    // text 40 pixels wide drawn at x = 10 leaves the pen at x = 50.
    MoveToEx(dc, x + s.cx, y, nullptr);
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
    Changing();
    HDC dc = Prepare(false, true, true);
    RECT rc = r;
    // Output is clipped to r; with a brush that is not clear, r is also filled with the background
    // colour.
    UINT options = ETO_CLIPPED | (brush_->GetStyle() != bsClear ? ETO_OPAQUE : 0);
    ExtTextOutA(dc, x, y, options, &rc, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const AnsiString& text) {
    SIZE s{};
    // Only the font is needed to measure text.
    GetTextExtentPoint32A(Prepare(false, false, true), text.c_str(), static_cast<int>(text.size()), &s);
    return TSize(s);
}

TColor TCanvas::GetPixel(int x, int y) {
    COLORREF c = ::GetPixel(HandleNeeded(), x, y);
    // GDI reports CLR_INVALID for a point outside the clip region, and that becomes clNone.
    return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Changing();
    ::SetPixel(HandleNeeded(), x, y, static_cast<COLORREF>(ColorToRGB(color)));
    Changed();
}

TRect TCanvas::GetClipRect() {
    RECT r{};
    GetClipBox(HandleNeeded(), &r);
    return TRect(r);
}

void TCanvas::Lock() {
    // Lock and Unlock must be paired by the caller; TryLock returns at once and reports whether it
    // got the lock.
    lock_.lock();
}
void TCanvas::Unlock() {
    lock_.unlock();
}
bool TCanvas::TryLock() {
    return lock_.try_lock();
}
void TCanvas::Refresh() {
    // Drops the selections so the next drawing call selects the current objects again, which
    // matters after raw calls on the handle.
    DeselectHandles();
}

// ---------------------------------------------------------------------------------------------
// 4. TGraphic and TBitmap

VCL_REGISTER_CLASS(TGraphic) {}

void TGraphic::SetTransparent(bool transparent) {
    if (transparent == transparent_) return;
    transparent_ = transparent;
    Changed();
}

void TGraphic::Changed() {
    // Every change marks the graphic modified before any listener runs.
    modified_ = true;
    if (OnChange) OnChange(this);
}

// This is the default for graphics that cannot turn into a bitmap, and TBitmap::Assign then falls
// back to the base Assign.
bool TGraphic::CopyToBitmap(TBitmap&) const {
    return false;
}

namespace {
std::vector<BYTE> ReadFileBytes(const AnsiString& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EInvalidGraphic("Cannot open file \"" + fileName + "\"");
    // The whole file is read into memory at once.
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const AnsiString& fileName, const void* data, std::size_t size) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw Exception("Cannot create file \"" + fileName + "\"");
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream is checked after close so that a failure while flushing is reported too.
    out.close();
    if (!out) throw Exception("Cannot write file \"" + fileName + "\"");
}

// The bytes from the stream's position to its end.
std::vector<BYTE> ReadRest(TStream& stream) {
    // Clamped at zero, so a position past the end gives an empty vector rather than a huge size.
    std::int64_t left = stream.GetSize() - stream.GetPosition();
    std::vector<BYTE> data(static_cast<std::size_t>(std::max<std::int64_t>(0, left)));
    if (!data.empty()) stream.ReadBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    return data;
}

std::uint32_t U32(const BYTE* p) {
    // Reads little-endian. The top byte is widened to unsigned first, so a value of 0x80 or more
    // is not shifted into the sign bit of int. Example: bytes 36 00 00 00 give 54.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const BYTE* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void PutU32(std::vector<BYTE>& v, std::uint32_t x) {
    // Writes little-endian, low byte first.
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<BYTE>(x >> (8 * i)));
}
void PutU16(std::vector<BYTE>& v, std::uint16_t x) {
    v.push_back(static_cast<BYTE>(x));
    v.push_back(static_cast<BYTE>(x >> 8));
}
} // namespace

void TGraphic::LoadFromFile(const AnsiString& fileName) {
    std::vector<BYTE> data = ReadFileBytes(fileName);
    TMemoryStream ms;
    // The file's bytes go through a memory stream, so each graphic needs to read only through
    // LoadFromStream.
    if (!data.empty()) ms.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    ms.SetPosition(0);
    LoadFromStream(ms);
}

void TGraphic::SaveToFile(const AnsiString& fileName) const {
    TMemoryStream ms;
    SaveToStream(ms);
    // The data is encoded in memory first, and the file is created only once encoding is done.
    WriteFileBytes(fileName, ms.Memory(), static_cast<std::size_t>(ms.GetSize()));
}

// The canvas of a bitmap: a memory DC with the bitmap selected, made on first use.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* owner) : owner_(owner) {}

protected:
    // The DC lives in the owner, not the canvas, so Recreate can select a new bitmap into it and
    // the owner deletes it.
    void CreateHandle() override {
        if (!owner_->dc_) {
            owner_->dc_ = CreateCompatibleDC(nullptr);
            // A bitmap with no pixels gets a DC with nothing selected.
            if (owner_->bitmap_) SelectObject(owner_->dc_, owner_->bitmap_);
        }
        SetHandle(owner_->dc_);
    }

private:
    TBitmap* owner_;
};

VCL_REGISTER_CLASS(TBitmap) {
    b.Binary(
        "Data", [](TBitmap* bm, TStream& s) { bm->ReadData(s); },
        [](const TBitmap* bm, TStream& s) { bm->WriteData(s); },
        [](const TBitmap* bm) { return !bm->GetEmpty(); });
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // Detaches the canvas first. Its own cleanup, which runs after this body, then finds no DC and
    // does not touch the deleted one.
    if (canvas_) canvas_->SetHandle(nullptr);
    if (dc_) DeleteDC(dc_);
    // The bitmap is deleted after the DC, so by then it is no longer selected anywhere.
    if (bitmap_) DeleteObject(bitmap_);
}

void TBitmap::Changed() {
    TGraphic::Changed();
}

int TBitmap::BytesPerRow() const {
    // Rows are padded to a multiple of 4 bytes. Example: width 5 at 24 bits is 120 bits, and
    // (120+31)/32*4 = 16 bytes, 15 of them pixels; at 32 bits a row is exactly width*4. The 64-bit
    // product keeps wide bitmaps from overflowing.
    return static_cast<int>((static_cast<std::int64_t>(width_) * (format_ == pf32bit ? 32 : 24) + 31) / 32 *
                            4);
}

void* TBitmap::ScanLine(int y) const {
    // A row out of range and an empty bitmap both give nullptr.
    if (!bits_ || y < 0 || y >= height_) return nullptr;
    // Memory is bottom-up, so row 0 of the picture is the last row in memory. Example: with height
    // 10, y = 0 lies 9 strides past bits_.
    return bits_ + static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(BytesPerRow());
}

// Replaces the pixel storage. With keep, the overlapping top-left part of the old pixels is copied
// across; without it, nothing is copied.
void TBitmap::Recreate(int width, int height, TPixelFormat format, bool keep) {
    // Negative sizes become 0, which gives an empty bitmap with no GDI object.
    width = std::max(0, width);
    height = std::max(0, height);
    HBITMAP fresh = nullptr;
    BYTE* freshBits = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        // A positive height asks for a bottom-up DIB, the layout ScanLine assumes.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = format == pf32bit ? 32 : 24;
        void* bits = nullptr;
        fresh = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Throws before any member changes, so a failed resize leaves the old bitmap intact.
        if (!fresh)
            throw EInvalidGraphic("Out of memory for a bitmap of " + std::to_string(width) + " x " +
                                  std::to_string(height));
        freshBits = static_cast<BYTE*>(bits);
    }
    int newStride =
        static_cast<int>((static_cast<std::int64_t>(width) * (format == pf32bit ? 32 : 24) + 31) / 32 * 4);
    // The copy runs before bits_ is replaced, because ScanLine still reads the old rows through
    // the old height_.
    if (keep && bits_ && freshBits) {
        int oldBytes = format_ == pf32bit ? 4 : 3, newBytes = format == pf32bit ? 4 : 3;
        // Only the overlap is copied. Example: going from 100x50 to 40x80 copies 40 columns of 50
        // rows.
        int rows = std::min(height, height_), cols = std::min(width, width_);
        for (int y = 0; y < rows; ++y) {
            const BYTE* s = static_cast<const BYTE*>(ScanLine(y));
            BYTE* d =
                freshBits + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(newStride);
            if (oldBytes == newBytes) {
                std::memcpy(d, s, static_cast<std::size_t>(cols * newBytes));
            } else {
                for (int x = 0; x < cols; ++x) {
                    // A format change copies the three colour bytes; going to 32 bits adds an
                    // opaque alpha, and going to 24 bits drops it.
                    std::memcpy(d + x * newBytes, s + x * oldBytes, 3);
                    if (newBytes == 4) d[x * 4 + 3] = 0xFF;
                }
            }
        }
    }
    if (dc_) {
        // Selecting the new bitmap releases the old one from the DC so it can be deleted below.
        if (fresh)
            SelectObject(dc_, fresh);
        else {
            // No pixels: give the DC a fresh start without a surface.
            if (canvas_) canvas_->SetHandle(nullptr);
            DeleteDC(dc_);
            dc_ = nullptr;
        }
    }
    // The old GDI bitmap is freed only once the DC no longer holds it.
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = fresh;
    bits_ = freshBits;
    width_ = width;
    height_ = height;
    format_ = format;
}

void TBitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    Recreate(width, height, format_, true);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    // Only two formats exist here, so any other value is stored as pf24bit.
    format = format == pf32bit ? pf32bit : pf24bit;
    if (format == format_) return;
    Recreate(width_, height_, format, true);
    Changed();
}

TCanvas* TBitmap::GetCanvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TBitmapCanvas>(this);
        // Drawing on the canvas counts as a change of the bitmap, which marks it modified and
        // notifies its owner.
        canvas_->OnChange = [this](TObject*) { Changed(); };
    }
    return canvas_.get();
}

TColor TBitmap::GetTransparentColor() const {
    // Fixed mode returns the stored colour; otherwise the colour is read from the pixels.
    if (transparentMode_ == tmFixed) return transparentColor_;
    if (!bits_) return clNone;
    // ScanLine(height_ - 1) is the picture's bottom row, so the key is the bottom-left pixel. Its
    // bytes are blue, green, red in memory, hence the reversed RGB.
    const BYTE* p = static_cast<const BYTE*>(ScanLine(height_ - 1));
    return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

void TBitmap::SetTransparentColor(TColor color) {
    // Setting a colour switches to fixed mode, so the same colour set again while not in fixed
    // mode still counts as a change.
    if (transparentMode_ == tmFixed && color == transparentColor_) return;
    transparentColor_ = color;
    transparentMode_ = tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode mode) {
    if (mode == transparentMode_) return;
    transparentMode_ = mode;
    Changed();
}

void TBitmap::Assign(const TPersistent* source) {
    if (!source) {
        // A null source empties the bitmap but keeps its format.
        Recreate(0, 0, format_, false);
        Changed();
        return;
    }
    if (auto* b = dynamic_cast<const TBitmap*>(source)) {
        if (b == this) return;
        Recreate(b->width_, b->height_, b->format_, false);
        // The same size and format give the same stride, so one memcpy copies all rows, padding
        // included.
        if (bits_)
            std::memcpy(bits_, b->bits_,
                        static_cast<std::size_t>(BytesPerRow()) * static_cast<std::size_t>(height_));
        transparentMode_ = b->transparentMode_;
        transparentColor_ = b->transparentColor_;
        monochrome_ = b->monochrome_;
        TGraphic::SetTransparent(b->GetTransparent());
        Changed();
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(source)) {
        // Other graphic kinds copy themselves in; only when one cannot does the base Assign
        // decide.
        if (g->CopyToBitmap(*this)) return;
    }
    inherited::Assign(source);
}

bool TBitmap::CopyToBitmap(TBitmap& destination) const {
    destination.Assign(this);
    return true;
}

void TBitmap::SetMonochrome(bool monochrome) {
    if (monochrome == monochrome_) return;
    monochrome_ = monochrome;
    // Turning monochrome on thresholds each pixel to black or white by its average, and turning it
    // off keeps the pixels as they are. Example: (200, 100, 90) averages 130 and becomes white.
    if (monochrome) {
        const int step = format_ == pf32bit ? 4 : 3;
        for (int y = 0; y < height_; ++y) {
            auto* row = static_cast<BYTE*>(ScanLine(y));
            for (int x = 0; x < width_; ++x) {
                BYTE* p = row + x * step;
                const BYTE v = (p[0] + p[1] + p[2]) / 3 >= 128 ? 255 : 0;
                p[0] = p[1] = p[2] = v;
            }
        }
    }
    Changed();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
    if (!canvas || GetEmpty()) return;
    // A monochrome bitmap is drawn by recolouring it into a temporary bitmap that is then copied
    // or blended.
    if (monochrome_) {
        // Black in the font colour; white in the brush colour unless transparent.
        const TColor ink = ColorToRGB(canvas->GetFont()->GetColor());
        const TColor paper = ColorToRGB(canvas->GetBrush()->GetColor());
        TBitmap coloured;
        coloured.SetSize(width_, height_);
        const int step = format_ == pf32bit ? 4 : 3;
        // The key must differ from the ink, or ink pixels would be dropped as transparent too;
        // with white ink the near-white 0xFEFEFE is used instead.
        const TColor key = ink == 0xFFFFFF ? 0xFEFEFE : 0xFFFFFF;
        for (int y = 0; y < height_; ++y) {
            const auto* src = static_cast<const BYTE*>(ScanLine(y));
            auto* dst = static_cast<BYTE*>(coloured.ScanLine(y));
            for (int x = 0; x < width_; ++x) {
                // After thresholding, all three channels are equal, so the first byte is enough to
                // tell black from white.
                const bool black = src[x * step] == 0;
                const TColor c = black ? ink : GetTransparent() ? key : paper;
                // TColor is 0x00BBGGRR, so the first byte written, blue, comes from bits 16 to 23.
                dst[x * 3] = static_cast<BYTE>((c >> 16) & 0xFF);
                dst[x * 3 + 1] = static_cast<BYTE>((c >> 8) & 0xFF);
                dst[x * 3 + 2] = static_cast<BYTE>(c & 0xFF);
            }
        }
        if (GetTransparent()) {
            // Pixels of the key colour are skipped, and everything else is stretched into r.
            TransparentBlt(canvas->GetHandle(), r.Left, r.Top, r.Width(), r.Height(),
                           coloured.GetCanvas()->GetHandle(), 0, 0, width_, height_, static_cast<UINT>(key));
        } else {
            canvas->CopyRect(r, coloured.GetCanvas(), Rect(0, 0, width_, height_));
        }
        return;
    }
    if (GetTransparent()) {
        // The source DC comes with this bitmap already selected.
        HDC src = GetCanvas()->GetHandle();
        TransparentBlt(canvas->GetHandle(), r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, width_, height_,
                       static_cast<UINT>(ColorToRGB(GetTransparentColor())));
        return;
    }
    // A plain stretch copy through the canvas, which also sends that canvas's change
    // notifications.
    canvas->CopyRect(r, GetCanvas(), Rect(0, 0, width_, height_));
}

// Parses an in-memory BMP file. All size and layout checks run before Recreate, so a rejected file
// throws EInvalidGraphic and leaves the bitmap unchanged.
void TBitmap::LoadFromBytes(const BYTE* data, std::size_t size) {
    auto bad = [](const char* why) {
        return EInvalidGraphic(AnsiString("Bitmap image is not valid: ") + why);
    };
    // Needs 14 bytes of file header plus the 12 bytes of the smallest info header.
    if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') throw bad("no BMP header");
    // The offset of the pixel data from the start of the file.
    std::uint32_t offBits = U32(data + 10);
    const BYTE* ih = data + 14;
    std::uint32_t headerSize = U32(ih);
    if (headerSize < 12 || 14 + static_cast<std::size_t>(headerSize) > size) throw bad("short header");
    std::int64_t w = 0, h = 0;
    int bpp = 0;
    std::uint32_t compression = 0, colorsUsed = 0;
    // A 12-byte header is the core format, with 16-bit sizes and no compression field.
    bool core = headerSize == 12;
    if (core) {
        w = U16(ih + 4);
        // The core height is read as signed 16 bits, so a top-down core bitmap keeps its sign.
        h = static_cast<std::int16_t>(U16(ih + 6));
        bpp = U16(ih + 10);
    } else {
        // Headers between 12 and 40 bytes long are not recognised.
        if (headerSize < 40) throw bad("unknown header");
        w = static_cast<std::int32_t>(U32(ih + 4));
        h = static_cast<std::int32_t>(U32(ih + 8));
        bpp = U16(ih + 14);
        compression = U32(ih + 16);
        colorsUsed = U32(ih + 32);
    }
    // A negative height marks rows stored top to bottom.
    bool topDown = h < 0;
    h = std::llabs(h);
    static_assert(MaxPixels == PictureBounds::MaxPixels);
    // Each side is capped at 65535 and the area at MaxPixels, which also keeps w*h in range.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || w * h > MaxPixels) throw bad("bad size");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) throw bad("unsupported bit count");
    // Only uncompressed data is read, plus bit-field masks on 32-bit pixels.
    if (compression != 0 && !(compression == 3 && bpp == 32)) throw bad("compressed bitmaps are not read");
    std::uint32_t masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    if (compression == 3) {
        // A header of 52 bytes or more carries the masks itself right after its first 40 bytes; a
        // shorter header is followed by them.
        std::size_t at = headerSize >= 52 ? 14 + 40 : 14 + headerSize;
        if (at + 12 > size) throw bad("short masks");
        for (int i = 0; i < 3; ++i)
            masks[i] = U32(data + at + 4 * i);
    }
    // Palette
    std::vector<COLORREF> palette;
    if (bpp <= 8) {
        // colorsUsed gives the palette length when it is set and within range; otherwise the full
        // 2^bpp is read. Example: at 8 bpp, colorsUsed 16 reads 16 entries, while 0 or 300 reads
        // 256.
        std::size_t count = colorsUsed && colorsUsed <= (1u << bpp) ? colorsUsed : (1u << bpp);
        // Core palettes have 3-byte entries; later ones have 4 bytes with a padding byte.
        std::size_t entry = core ? 3 : 4;
        std::size_t at = 14 + headerSize;
        if (at + count * entry > size) throw bad("short palette");
        for (std::size_t i = 0; i < count; ++i) {
            const BYTE* p = data + at + i * entry;
            palette.push_back(RGB(p[2], p[1], p[0]));
        }
    }
    // Source rows are padded to 4 bytes. Example: 1 bpp at width 10 gives (10+31)/32*4 = 4 bytes.
    std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
    // Divides instead of multiplying, so a huge stride times the height cannot overflow.
    if (offBits < 14 + headerSize || offBits > size ||
        (size - offBits) / stride < static_cast<std::size_t>(h))
        throw bad("short pixel data");
    // Anything below 32 bits becomes 24-bit, since palette pixels are expanded to full colours.
    TPixelFormat format = bpp == 32 ? pf32bit : pf24bit;
    Recreate(static_cast<int>(w), static_cast<int>(h), format, false);
    // Counts the zero bits below the mask's lowest set bit.
    auto shiftOf = [](std::uint32_t m) {
        int s = 0;
        while (m && !(m & 1)) {
            m >>= 1;
            ++s;
        }
        return s;
    };
    // The usual 8-8-8 masks allow a straight copy.
    bool standardMasks = masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    for (int y = 0; y < h; ++y) {
        // Row y from the top of the picture.
        const BYTE* row = data + offBits + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
        BYTE* out = static_cast<BYTE*>(ScanLine(y));
        if (bpp == 24) {
            std::memcpy(out, row, static_cast<std::size_t>(w) * 3);
        } else if (bpp == 32) {
            if (standardMasks) {
                // With standard masks, the file's byte order already matches memory.
                std::memcpy(out, row, static_cast<std::size_t>(w) * 4);
            } else {
                for (int x = 0; x < w; ++x) {
                    std::uint32_t v = U32(row + 4 * x);
                    BYTE rgb[3];
                    for (int c = 0; c < 3; ++c) {
                        std::uint32_t m = masks[c];
                        std::uint32_t top = m >> shiftOf(m);
                        // Scales the field to 0..255. Example: mask 0x7C00 has shift 10 and top
                        // 31, so a field of 16 becomes 16*255/31 = 131. A zero mask gives 0.
                        rgb[c] = top ? static_cast<BYTE>(((v & m) >> shiftOf(m)) * 255 / top) : 0;
                    }
                    // The masks are in red, green, blue order while memory wants blue first; alpha
                    // is set opaque.
                    out[4 * x] = rgb[2];
                    out[4 * x + 1] = rgb[1];
                    out[4 * x + 2] = rgb[0];
                    out[4 * x + 3] = 0xFF;
                }
            }
        } else {
            for (int x = 0; x < w; ++x) {
                // Packed indices come most significant bits first: in 4-bit rows x = 0 is the high
                // nibble of byte 0, and in 1-bit rows x = 0 is bit 7.
                unsigned index = 0;
                if (bpp == 8)
                    index = row[x];
                else if (bpp == 4)
                    index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
                else
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                // An index past the palette's end draws black.
                COLORREF c = index < palette.size() ? palette[index] : 0;
                out[3 * x] = GetBValue(c);
                out[3 * x + 1] = GetGValue(c);
                out[3 * x + 2] = GetRValue(c);
            }
        }
    }
    // Notifies once, after all rows are in.
    Changed();
}

// Builds a plain 54-byte header, 14 bytes of file header and a 40-byte info header, for
// uncompressed bottom-up data; an empty bitmap gives an empty vector.
std::vector<BYTE> TBitmap::FileHeader() const {
    std::vector<BYTE> out;
    if (GetEmpty()) return out;
    int bpp = format_ == pf32bit ? 32 : 24;
    std::uint32_t image = static_cast<std::uint32_t>(BytesPerRow()) * static_cast<std::uint32_t>(height_);
    out.reserve(54);
    out.push_back('B');
    out.push_back('M');
    // The file size is the header plus the pixel data.
    PutU32(out, 54 + image);
    PutU32(out, 0);
    // Pixel data starts right after the two headers.
    PutU32(out, 54);
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width_));
    PutU32(out, static_cast<std::uint32_t>(height_));
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint16_t>(bpp));
    PutU32(out, 0); // BI_RGB
    PutU32(out, image);
    PutU32(out, 3780); // 96 dpi in pixels per metre
    PutU32(out, 3780);
    PutU32(out, 0);
    PutU32(out, 0);
    return out;
}

std::vector<BYTE> TBitmap::SaveToBytes() const {
    // An empty bitmap saves as zero bytes.
    std::vector<BYTE> out = FileHeader();
    if (out.empty()) return out;
    const std::size_t image = static_cast<std::size_t>(BytesPerRow()) * static_cast<std::size_t>(height_);
    out.reserve(out.size() + image);
    // Memory is already bottom-up with 4-byte aligned rows: the file's own layout.
    out.insert(out.end(), bits_, bits_ + image);
    return out;
}

// Reads one BMP from the stream; when the header records the file size, exactly that many bytes
// are taken and later stream data stays unread.
void TBitmap::LoadFromStream(TStream& stream) {
    // A stream shorter than a header is a bad picture, as one short of its pixels is.
    auto need = [&stream](std::int64_t bytes) {
        if (stream.GetSize() - stream.GetPosition() < bytes)
            throw EInvalidGraphic("Bitmap image is not valid: short stream");
    };
    BYTE header[14];
    need(14);
    stream.ReadBuffer(header, 14);
    if (header[0] != 'B' || header[1] != 'M')
        throw EInvalidGraphic("Bitmap image is not valid: no BMP header");
    std::uint32_t fileSize = U32(header + 2);
    std::vector<BYTE> data(header, header + 14);
    // A recorded size large enough for the smallest headers is taken as the length to read.
    if (fileSize >= 14 + 12) {
        std::int64_t left = stream.GetSize() - stream.GetPosition();
        if (static_cast<std::int64_t>(fileSize) - 14 > left)
            throw EInvalidGraphic("Bitmap image is not valid: short stream");
        data.resize(fileSize);
        stream.ReadBuffer(data.data() + 14, static_cast<std::int64_t>(fileSize) - 14);
    } else {
        // No length in the header: the pixel data's end follows from the info header.
        BYTE info[40];
        need(40);
        stream.ReadBuffer(info, 40);
        data.insert(data.end(), info, info + 40);
        // Sizes are checked before they multiply: the header's numbers may be anything.
        const std::int64_t w = static_cast<std::int32_t>(U32(info + 4)),
                           h = std::llabs(
                               static_cast<std::int64_t>(static_cast<std::int32_t>(U32(info + 8))));
        const int bpp = U16(info + 14);
        if (w <= 0 || h == 0 || bpp == 0 || bpp > 32)
            throw EInvalidGraphic("Bitmap image is not valid: bad size");
        const std::int64_t rowBytes = ((w * bpp + 31) / 32) * 4; // at most 2^33
        const std::int64_t left = stream.GetSize() - stream.GetPosition();
        // Checked before h*rowBytes is formed, so the product stays within the bytes actually
        // left.
        if (h > left / rowBytes) throw EInvalidGraphic("Bitmap image is not valid: short stream");
        // total is the pixel offset plus the pixel data, and 54 bytes are already read. Example:
        // offset 54 and width 2 at 24 bits give 8-byte rows, so 3 rows make total 78 and 24 more
        // bytes.
        const std::int64_t total = static_cast<std::int64_t>(U32(header + 10)) + rowBytes * h;
        const std::int64_t more = total - 54;
        if (more < 0 || more > left) throw EInvalidGraphic("Bitmap image is not valid: short stream");
        data.resize(static_cast<std::size_t>(total));
        stream.ReadBuffer(data.data() + 54, more);
    }
    // All validation of the assembled bytes happens in LoadFromBytes.
    LoadFromBytes(data.data(), data.size());
}

void TBitmap::SaveToStream(TStream& stream) const {
    std::vector<BYTE> data = SaveToBytes();
    if (!data.empty()) stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
}

// The stored form is a 4-byte little-endian length followed by a whole BMP file; a length of 0
// means empty.
void TBitmap::ReadData(TStream& stream) {
    BYTE len[4];
    stream.ReadBuffer(len, 4);
    std::uint32_t size = U32(len);
    if (size == 0) {
        Assign(nullptr);
        return;
    }
    if (static_cast<std::int64_t>(size) > stream.GetSize() - stream.GetPosition())
        throw EInvalidGraphic("Bitmap image is not valid: short stream");
    std::vector<BYTE> data(size);
    stream.ReadBuffer(data.data(), size);
    LoadFromBytes(data.data(), data.size());
}

void TBitmap::WriteData(TStream& stream) const {
    std::vector<BYTE> data = SaveToBytes();
    BYTE len[4];
    for (int i = 0; i < 4; ++i)
        len[i] = static_cast<BYTE>(data.size() >> (8 * i));
    stream.WriteBuffer(len, 4);
    if (!data.empty()) stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
}

void TBitmap::LoadFromResourceName(HINSTANCE, const AnsiString& name) {
    const Vcl::TResource* res = Vcl::FindResource(name);
    if (!res) throw EResNotFound("Resource " + name + " not found");
    // A resource that already is a BMP file loads as it is.
    if (res->Size >= 2 && res->Data[0] == 'B' && res->Data[1] == 'M') {
        LoadFromBytes(res->Data, res->Size);
        return;
    }
    // A bitmap resource without the file header: add one.
    if (res->Size < 40) throw EInvalidGraphic("Bitmap resource " + name + " is not valid");
    // A DIB resource begins with its info header: the size at 0, the bit count at 14 and the
    // colours used at 32.
    std::uint32_t headerSize = U32(res->Data);
    int bpp = U16(res->Data + 14);
    std::uint32_t colors = U32(res->Data + 32);
    // Palette formats have 4-byte entries. Example: 8 bpp with colours 0 gives 1024 bytes.
    std::uint32_t paletteBytes = bpp <= 8 ? 4 * (colors ? colors : (1u << bpp)) : 0;
    std::vector<BYTE> data{'B', 'M'};
    PutU32(data, static_cast<std::uint32_t>(14 + res->Size));
    PutU32(data, 0);
    // The pixel offset skips the new header, the info header and the palette: 14 + 40 + 1024 =
    // 1078 for that example.
    PutU32(data, 14 + headerSize + paletteBytes);
    data.insert(data.end(), res->Data, res->Data + res->Size);
    LoadFromBytes(data.data(), data.size());
}

// ---------------------------------------------------------------------------------------------
// 5. TIcon

VCL_REGISTER_CLASS(TIcon) {
    b.Binary(
        "Data", [](TIcon* i, TStream& s) { i->LoadFromStream(s); },
        [](const TIcon* i, TStream& s) { i->SaveToStream(s); },
        [](const TIcon* i) { return !i->GetEmpty(); });
}

TIcon::TIcon() {
    // Icons start out transparent.
    TGraphic::SetTransparent(true);
}
TIcon::~TIcon() = default;

void TIcon::Assign(const TPersistent* source) {
    if (auto* i = dynamic_cast<const TIcon*>(source)) {
        if (i == this) return;
        width_ = i->width_;
        height_ = i->height_;
        pixels_ = i->pixels_;
        file_ = i->file_;
        Changed();
        return;
    }
    // A null source empties the icon.
    if (!source) {
        width_ = height_ = 0;
        pixels_.clear();
        file_.clear();
        Changed();
        return;
    }
    inherited::Assign(source);
}

void TIcon::LoadFromBytes(const BYTE* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(data ? size : 0));
    QImage image = ReadPicture(bytes);
    // Anything ReadPicture cannot decode throws and leaves the icon unchanged.
    if (image.isNull()) throw EInvalidGraphic("Icon image is not valid");
    // ARGB32 gives 4 bytes per pixel, the layout that Draw and CopyToBitmap read back.
    image = image.convertToFormat(QImage::Format_ARGB32);
    width_ = image.width();
    height_ = image.height();
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    // Copied row by row through constScanLine, making pixels_ a packed array of width*height
    // pixels.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)],
                    image.constScanLine(y), static_cast<std::size_t>(width_) * 4);
    // The original file bytes are kept, so saving writes them back as they were instead of
    // encoding again.
    file_.assign(data, data + size);
    Changed();
}

void TIcon::LoadFromStream(TStream& stream) {
    // Consumes everything left in the stream, so the icon's data must be the last thing in it.
    std::vector<BYTE> data = ReadRest(stream);
    LoadFromBytes(data.data(), data.size());
}

void TIcon::SaveToStream(TStream& stream) const {
    // An icon that was never loaded saves nothing.
    if (!file_.empty()) stream.WriteBuffer(file_.data(), static_cast<std::int64_t>(file_.size()));
}

void TIcon::Draw(TCanvas* canvas, const TRect& r) {
    if (!canvas || GetEmpty()) return;
    // Wraps pixels_ without copying; the QImage lives only for this call.
    QImage image(reinterpret_cast<const uchar*>(pixels_.data()), width_, height_, width_ * 4,
                 QImage::Format_ARGB32);
    HDC dc = canvas->GetHandle();
    // Drawing goes through a QPainter on the DC; if none is available, nothing is drawn, and
    // UnlockPainter runs only after a successful lock.
    if (QPainter* p = LockPainter(dc)) {
        p->drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), image);
        UnlockPainter(dc);
    }
}

bool TIcon::CopyToBitmap(TBitmap& destination) const {
    // Emptying first keeps SetPixelFormat and SetSize from copying old pixels, and setting the
    // format before the size makes the one allocation 32-bit.
    destination.Assign(nullptr);
    destination.SetPixelFormat(pf32bit);
    destination.SetSize(width_, height_);
    // On little-endian machines ARGB32 pixels are stored blue, green, red, alpha, the same byte
    // order as a 32-bit DIB row.
    for (int y = 0; y < height_; ++y)
        std::memcpy(destination.ScanLine(y),
                    &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)],
                    static_cast<std::size_t>(width_) * 4);
    return true;
}

// ---------------------------------------------------------------------------------------------
// 6. TPicture

namespace {
// A registry entry: the lower-cased file extension and the factory that makes an empty graphic of
// that class.
struct TGraphicClass {
    AnsiString Extension;
    TPicture::TGraphicFactory Create;
};
// A function-local static, so registrations made while other files initialise find the map already
// built.
std::map<AnsiString, TGraphicClass>& GraphicClasses() {
    static std::map<AnsiString, TGraphicClass> classes;
    return classes;
}
// Lower-cases byte by byte, so extensions match regardless of case.
AnsiString Lower(AnsiString s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// Registers the two built-in classes while the program's statics initialise.
const bool graphicsRegistered = [] {
    TPicture::RegisterGraphicClass("TBitmap", ".bmp", [] { return new TBitmap(); });
    TPicture::RegisterGraphicClass("TIcon", ".ico", [] { return new TIcon(); });
    return true;
}();
} // namespace

void TPicture::RegisterGraphicClass(const AnsiString& className, const AnsiString& extension,
                                    TGraphicFactory create) {
    // Registering a name again replaces the earlier entry.
    GraphicClasses()[className] = TGraphicClass{Lower(extension), std::move(create)};
}

VCL_REGISTER_CLASS(TPicture) {
    b.Binary(
        "Data", [](TPicture* p, TStream& s) { p->ReadData(s); },
        [](const TPicture* p, TStream& s) { p->WriteData(s); },
        [](const TPicture* p) { return p->GetGraphic() && !p->GetGraphic()->GetEmpty(); });
}

TPicture::TPicture() {
    (void)graphicsRegistered;
}
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

// Takes ownership, deleting any previous graphic, and forwards the graphic's changes as picture
// changes; it notifies even when set to nullptr.
void TPicture::Adopt(TGraphic* graphic) {
    graphic_.reset(graphic);
    if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic) {
    if (!graphic) {
        Adopt(nullptr);
        return;
    }
    // A graphic the picture already owns needs no copy.
    if (graphic == graphic_.get()) return;
    // The copy is made by the factory registered under the graphic's own class name, so only
    // registered classes can be set; the caller keeps its graphic.
    auto it = GraphicClasses().find(graphic->ClassType()->Name);
    if (it == GraphicClasses().end())
        throw EInvalidGraphic("Unknown picture class " + graphic->ClassType()->Name);
    std::unique_ptr<TGraphic> copy(it->second.Create());
    // The copy stays in a unique_ptr until adopted, so an Assign that throws frees it and leaves
    // the picture unchanged.
    copy->Assign(graphic);
    Adopt(copy.release());
}

TBitmap* TPicture::GetBitmap() {
    // Any other graphic, an icon included, is replaced by a new empty bitmap.
    if (auto* b = dynamic_cast<TBitmap*>(graphic_.get())) return b;
    Adopt(new TBitmap());
    return static_cast<TBitmap*>(graphic_.get());
}

void TPicture::Assign(const TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<const TPicture*>(source)) {
        // Assigning a picture to itself does nothing.
        if (p != this) SetGraphic(p->graphic_.get());
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(source)) {
        SetGraphic(g);
        return;
    }
    inherited::Assign(source);
}

void TPicture::LoadFromFile(const AnsiString& fileName) {
    // The extension is everything from the last dot, lower-cased; no dot gives an empty extension.
    auto dot = fileName.find_last_of('.');
    AnsiString ext = dot == AnsiString::npos ? AnsiString() : Lower(fileName.substr(dot));
    // .jpeg and .jpg share one registration.
    if (ext == ".jpeg") ext = ".jpg";
    // The map is walked in class-name order and the first match loads the file; .png files are
    // handed to the TIcon class.
    for (auto& [name, cls] : GraphicClasses()) {
        if (cls.Extension != ext && !(ext == ".png" && name == "TIcon")) continue;
        std::unique_ptr<TGraphic> g(cls.Create());
        // If loading throws, the new graphic is freed and the picture keeps its old one.
        g->LoadFromFile(fileName);
        Adopt(g.release());
        return;
    }
    throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
}

void TPicture::SaveToFile(const AnsiString& fileName) const {
    // With no graphic, no file is created.
    if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::ReadData(TStream& stream) {
    // The class name comes first, as a length byte followed by that many bytes, then the graphic's
    // own data.
    BYTE len = 0;
    stream.ReadBuffer(&len, 1);
    AnsiString name(len, '\0');
    if (len) stream.ReadBuffer(name.data(), len);
    auto it = GraphicClasses().find(name);
    // An unknown class throws before anything changes.
    if (it == GraphicClasses().end()) throw EInvalidGraphic("Unknown picture class " + name);
    std::unique_ptr<TGraphic> g(it->second.Create());
    g->ReadData(stream);
    Adopt(g.release());
}

void TPicture::WriteData(TStream& stream) const {
    if (!graphic_) return;
    AnsiString name = graphic_->ClassType()->Name;
    // A name longer than 255 bytes is cut to fit the one-byte length.
    BYTE len = static_cast<BYTE>(std::min<std::size_t>(name.size(), 255));
    stream.WriteBuffer(&len, 1);
    stream.WriteBuffer(name.data(), len);
    graphic_->WriteData(stream);
}
