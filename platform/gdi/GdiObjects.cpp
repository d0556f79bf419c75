// GDI objects: the handle table, pens, brushes, fonts, bitmaps, regions and system colours.
#include "gdi/GdiPrivate.h"
#include "gdi/GdiQt.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unordered_map>

namespace GdiImpl {
namespace {
// Gives GDI-style handles to pens, brushes, fonts, bitmaps and regions that are backed by Qt
// types. Each create call builds a shared object and passes it to Register, which stores it in one
// process-wide table, guarded by this mutex and keyed by the object's address. Later calls use
// Lookup or LookupAs to get a shared owner back and work on that object. Bitmaps are raw DIB-style
// memory that QImage views wrap, fonts become a lazily built QFont, and regions are QRegions built
// from the pixels whose centres fall inside a path. Stock objects and system-colour brushes are
// made once and flagged, so DeleteObject leaves them in the table.
std::mutex tableLock;
// The map is allocated on the heap and never destroyed, so lookups and deletes that run during
// static destruction at exit still find a live map. Callers must hold tableLock while touching it.
std::unordered_map<TObject*, TObjectPtr>& Table() {
    static auto* table = new std::unordered_map<TObject*, TObjectPtr>();
    return *table;
}
} // namespace

// The table takes ownership and keeps the object alive until DeleteObject removes it. Lookup casts
// a handle back to a TObject pointer to find it, so a handle resolves only when Handle() yields
// the object's own address.
HGDIOBJ Register(TObjectPtr object) {
    std::lock_guard lock(tableLock);
    TObject* key = object.get();
    Table()[key] = std::move(object);
    return key->Handle();
}

// Returns a shared owner rather than a raw pointer, so an object that another thread deletes stays
// alive while the caller still holds the result. Null and unknown handles both give null.
TObjectPtr Lookup(HGDIOBJ handle) {
    if (!handle) return nullptr;
    std::lock_guard lock(tableLock);
    auto it = Table().find(reinterpret_cast<TObject*>(handle));
    return it == Table().end() ? nullptr : it->second;
}

// Allows 24 or 32 bits per pixel only and caps the pixel count at 2^28. Returns null on bad sizes
// or on allocation failure.
std::shared_ptr<TBitmap> NewBitmap(int width, int height, int bpp, bool topDown) {
    if (width <= 0 || height <= 0 || (bpp != 24 && bpp != 32)) return nullptr;
    if (static_cast<std::int64_t>(width) * height > (std::int64_t(1) << 28)) return nullptr;
    auto b = std::make_shared<TBitmap>();
    b->Width = width;
    b->Height = height;
    b->Bpp = bpp;
    b->TopDown = topDown;
    // Rows are padded to a 4-byte boundary. For example, width 10 at 24 bpp gives (240 + 31) / 32
    // * 4 = 32 bytes, where 30 are used. The product is taken in 64 bits, and the pixel cap keeps
    // the result within int.
    b->Stride = static_cast<int>((static_cast<std::int64_t>(width) * bpp + 31) / 32 * 4);
    // The trailing () zero-fills the pixels, and nothrow turns a failed allocation into the null
    // check that follows.
    b->Memory.reset(new (std::nothrow)
                        BYTE[static_cast<std::size_t>(b->Stride) * static_cast<std::size_t>(height)]());
    if (!b->Memory) return nullptr;
    return b;
}

// The image borrows the bitmap's memory without copying it, so it must not outlive the bitmap.
// Writes through it change the bitmap.
QImage TBitmap::View() const {
    return QImage(Memory.get(), Width, Height, Stride,
                  Bpp == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
}

bool IsNullBrush(const TBrush* brush) {
    return !brush || brush->Style == BS_NULL;
}
bool IsNullPen(const TPen* pen) {
    return !pen || pen->Style == PS_NULL;
}

namespace {
// 8x8 hatch masks, one byte per row, bit 7 = leftmost pixel.
const BYTE hatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal (top-left to bottom-right)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};
} // namespace

// Gives the colour a brush paints at device pixel (x, y), so patterns stay aligned to device
// coordinates. Hatch bits that are clear, and only those, take the background colour bk.
COLORREF PatternPixel(const TBrush& brush, COLORREF bk, int x, int y) {
    if (brush.Style == BS_HATCHED) {
        // Out-of-range hatch indices are clamped instead of being used to index the table.
        int h = std::clamp(brush.Hatch, 0, 5);
        // x & 7 picks the bit from the left. For horizontal hatching, y = 3 reads row 0xFF, so
        // every x is on, while every other row is 0x00.
        bool on = (hatchRows[h][y & 7] >> (7 - (x & 7))) & 1;
        return on ? brush.Color : bk;
    }
    if (brush.Style == BS_PATTERN && !brush.Pattern.isNull()) {
        int w = brush.Pattern.width(), hh = brush.Pattern.height();
        // The double modulo wraps negative coordinates into the tile: x = -1 with w = 8 gives ((-1
        // % 8) + 8) % 8 = 7.
        QRgb p = brush.Pattern.pixel(((x % w) + w) % w, ((y % hh) + hh) % hh);
        return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)), static_cast<BYTE>(qBlue(p)));
    }
    return brush.Color;
}

// bk and opaque matter only for hatched brushes: opaque fills the clear hatch bits with bk, and
// otherwise they are fully transparent.
QBrush ToQBrush(const TBrush* brush, COLORREF bk, bool opaque) {
    if (IsNullBrush(brush)) return QBrush(Qt::NoBrush);
    if (brush->Style == BS_HATCHED) {
        // Drawn from our own table so every surface shows the same pattern.
        QImage tile(8, 8, QImage::Format_ARGB32);
        QRgb fore = qRgb(GetRValue(brush->Color), GetGValue(brush->Color), GetBValue(brush->Color));
        QRgb back = opaque ? qRgb(GetRValue(bk), GetGValue(bk), GetBValue(bk)) : qRgba(0, 0, 0, 0);
        int h = std::clamp(brush->Hatch, 0, 5);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, ((hatchRows[h][y] >> (7 - x)) & 1) ? fore : back);
        return QBrush(tile);
    }
    if (brush->Style == BS_PATTERN && !brush->Pattern.isNull()) return QBrush(brush->Pattern);
    return QBrush(ToQColor(brush->Color));
}

namespace {
// Maps a requested face name to the installed family that replaces it.
struct TFamilyRule {
    const char* Face;
    const char* Family;
};
// Matched case-insensitively and in order, so the first equal entry wins. The families also map to
// themselves so that they pass through unchanged.
const TFamilyRule familyRules[] = {
    {"Tahoma", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},
    {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Symbol", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
    {"DejaVu Sans", "DejaVu Sans"},
    {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    {"DejaVu Serif", "DejaVu Serif"},
    {"Liberation Sans", "Liberation Sans"},
    {"Liberation Mono", "Liberation Mono"},
    {"Liberation Serif", "Liberation Serif"},
};
} // namespace

// Font metrics need a GUI application, so this is true only when the running application object is
// a QGuiApplication and not a plain core one.
bool FontsAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Converts a logical font to a QFont with hinting and kerning turned off. Antialiasing is dropped
// only when NONANTIALIASED_QUALITY is asked for.
QFont MakeQtFont(const LOGFONTA& log) {
    QFont f;
    f.setFamilies({QString::fromLatin1(SubstituteFontFamily(log.lfFaceName, log.lfPitchAndFamily))});
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(log.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferAntialias);
    // A weight of zero or less means normal, and other weights are held to 100..900. For example,
    // 1000 becomes 900.
    int weight = log.lfWeight <= 0 ? FW_NORMAL : std::clamp(static_cast<int>(log.lfWeight), 100, 900);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(log.lfItalic != 0);
    f.setUnderline(log.lfUnderline != 0);
    f.setStrikeOut(log.lfStrikeOut != 0);
    // A height of zero keeps this default of 12 pixels.
    int pixels = 12;
    if (log.lfHeight < 0) {
        // A negative height is the em size itself. It is negated in 64 bits so that INT_MIN does
        // not overflow, then capped at INT_MAX.
        pixels = static_cast<int>(std::min<std::int64_t>(-static_cast<std::int64_t>(log.lfHeight), INT_MAX));
    } else if (log.lfHeight > 0) {
        // A cell height: scale the em so that ascent + descent come to it.
        QFont probe = f;
        // Measures at 100 px and scales linearly. If ascent + descent is 116.4 at 100 px, a cell
        // height of 16 gives 16 * 100 / 116.4 + 0.5 = 14.2, so 14 px.
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        qreal cell = m.ascent() + m.descent();
        pixels = cell > 0
                     ? static_cast<int>(std::clamp(log.lfHeight * 100.0 / cell + 0.5, 1.0, double(INT_MAX)))
                     : log.lfHeight;
    }
    f.setPixelSize(std::max(1, pixels));
    return f;
}

} // namespace GdiImpl

using namespace GdiImpl;

// Looks up the face first. With no face or no match, it falls back on the pitch bits (the low two)
// and the family nibble (the high four). For example, an unknown face with FIXED_PITCH gives
// Liberation Mono.
const char* SubstituteFontFamily(const char* faceName, BYTE pitchAndFamily) {
    if (faceName && *faceName) {
        for (const auto& r : familyRules)
            if (strcasecmp(r.Face, faceName) == 0) return r.Family;
    }
    if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return "Liberation Mono";
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return "Liberation Serif";
    return "DejaVu Sans";
}

// ---------------------------------------------------------------------------------------------
// Pens and brushes

HPEN CreatePen(int style, int width, COLORREF color) {
    // Style bits above PS_STYLE_MASK (end cap, join and type) are kept in Flags, and GetObjectA
    // ORs them back into lopnStyle. Styles beyond PS_ALTERNATE are rejected.
    auto p = std::make_shared<GdiImpl::TPen>();
    p->Style = style & PS_STYLE_MASK;
    if (p->Style > PS_ALTERNATE) return nullptr;
    // Wider than the coordinate range a pen covers nothing more; bounded, its outline arithmetic fits.
    p->Width = std::clamp(width, 1, 16777215);
    // The top byte of the COLORREF is dropped so that only the RGB value is stored.
    p->Color = color & 0xFFFFFF;
    p->Flags = static_cast<DWORD>(style) & ~static_cast<DWORD>(PS_STYLE_MASK);
    return Register(p);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return nullptr;
    // Only the x part of lopnWidth is used.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
    // Custom dash arrays are not taken, so any style count or style array makes the call fail, as
    // does PS_USERSTYLE.
    if (!brush || styleCount != 0 || styles) return nullptr;
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE) return nullptr;
    // Only the brush colour is carried over. A null brush gives colour 0 here and is then turned
    // into a PS_NULL pen.
    HPEN h = CreatePen(static_cast<int>(style), static_cast<int>(width),
                       brush->lbStyle == BS_NULL ? 0 : brush->lbColor);
    if (auto p = LookupAs<GdiImpl::TPen>(h, TKind::Pen)) {
        // Extended makes GetObjectType report OBJ_EXTPEN for this pen.
        p->Extended = true;
        if (brush->lbStyle == BS_NULL) p->Style = PS_NULL;
    }
    return h;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<GdiImpl::TBrush>();
    b->Color = color & 0xFFFFFF;
    return Register(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // Only the six hatch styles in hatchRows are accepted.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto b = std::make_shared<GdiImpl::TBrush>();
    b->Style = BS_HATCHED;
    b->Hatch = hatch;
    b->Color = color & 0xFFFFFF;
    return Register(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto bm = LookupAs<GdiImpl::TBitmap>(bitmap, TKind::Bitmap);
    if (!bm) return nullptr;
    auto b = std::make_shared<GdiImpl::TBrush>();
    b->Style = BS_PATTERN;
    // The pixels are copied at creation, so later drawing into the bitmap does not change the
    // brush. Converting to RGB32 drops any alpha.
    b->Pattern = BitmapToImage(bitmap).convertToFormat(QImage::Format_RGB32);
    return Register(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
        auto b = std::make_shared<GdiImpl::TBrush>();
        b->Style = BS_NULL;
        return Register(b);
    }
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
        // For BS_PATTERN, lbHatch carries the bitmap handle.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Fonts

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    // The face name is forced to end within the buffer. CreateFontA copies at most LF_FACESIZE - 1
    // characters, and this terminator ends a name that fills them.
    if (!font) return nullptr;
    auto f = std::make_shared<GdiImpl::TFont>();
    f->Log = *font;
    f->Log.lfFaceName[LF_FACESIZE - 1] = 0;
    return Register(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

QFont QtFontOf(HFONT font) {
    auto f = LookupAs<GdiImpl::TFont>(font, TKind::Font);
    if (!f) return QFont();
    // The QFont is built on first use and cached on the font object, so later calls skip the
    // metric probe in MakeQtFont.
    if (!f->Cached) f->Cached = MakeQtFont(f->Log);
    return *f->Cached;
}

// ---------------------------------------------------------------------------------------------
// Stock objects and system colours

namespace {
// The classic desktop scheme.
const COLORREF sysColors[31] = {
    RGB(212, 208, 200), // scroll bar
    RGB(58, 110, 165),  // background
    RGB(10, 36, 106),   // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(212, 208, 200), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(212, 208, 200), // active border
    RGB(212, 208, 200), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(10, 36, 106),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(212, 208, 200), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(212, 208, 200), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(64, 64, 64),    // 3-D dark shadow
    RGB(212, 208, 200), // 3-D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(181, 181, 181), // (unused index 25)
    RGB(0, 0, 128),     // hot light
    RGB(166, 202, 240), // gradient active caption
    RGB(192, 192, 192), // gradient inactive caption
    RGB(49, 106, 197),  // menu highlight
    RGB(212, 208, 200), // menu bar
};

// Stock objects stay in the table for good: DeleteObject reports success for them without removing
// them.
HGDIOBJ MakeStock(TObjectPtr o) {
    o->Stock = true;
    return Register(std::move(o));
}

// Other LOGFONTA fields keep whatever TFont gives them. A positive height is a cell height, which
// MakeQtFont scales to an em size.
HGDIOBJ StockFont(LONG height, LONG weight, const char* face) {
    auto f = std::make_shared<GdiImpl::TFont>();
    f->Log.lfHeight = height;
    f->Log.lfWeight = weight;
    std::strncpy(f->Log.lfFaceName, face, LF_FACESIZE - 1);
    return MakeStock(f);
}
} // namespace

// Indexed by COLOR_ value up to COLOR_MENUBAR. Out-of-range indices give 0, the same value as
// black.
COLORREF GetSysColor(int index) {
    if (index < 0 || index > COLOR_MENUBAR) return 0;
    return sysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
    // Each index gets one shared stock brush, made on the first call under call_once. This happens
    // even when that call's index is invalid.
    static HBRUSH brushes[31] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i <= COLOR_MENUBAR; ++i) {
            auto b = std::make_shared<GdiImpl::TBrush>();
            b->Color = sysColors[i];
            brushes[i] = MakeStock(b);
        }
    });
    if (index < 0 || index > COLOR_MENUBAR) return nullptr;
    return brushes[index];
}

HGDIOBJ GetStockObject(int index) {
    // A slot that is not assigned below stays null, so its index returns null.
    static HGDIOBJ stock[18] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        auto brush = [](COLORREF c, UINT style) {
            auto b = std::make_shared<GdiImpl::TBrush>();
            b->Color = c;
            b->Style = style;
            return MakeStock(b);
        };
        auto pen = [](COLORREF c, int style) {
            auto p = std::make_shared<GdiImpl::TPen>();
            p->Color = c;
            p->Style = style;
            return MakeStock(p);
        };
        stock[WHITE_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
        stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), BS_SOLID);
        stock[GRAY_BRUSH] = brush(RGB(128, 128, 128), BS_SOLID);
        stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), BS_SOLID);
        stock[BLACK_BRUSH] = brush(RGB(0, 0, 0), BS_SOLID);
        stock[NULL_BRUSH] = brush(0, BS_NULL);
        stock[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
        stock[BLACK_PEN] = pen(0, PS_SOLID);
        stock[NULL_PEN] = pen(0, PS_NULL);
        // Negative heights here are em sizes in pixels, while SYSTEM_FONT and DEVICE_DEFAULT_FONT
        // use a positive cell height of 16.
        stock[OEM_FIXED_FONT] = StockFont(-13, FW_NORMAL, "Courier New");
        stock[ANSI_FIXED_FONT] = StockFont(-13, FW_NORMAL, "Courier New");
        stock[ANSI_VAR_FONT] = StockFont(-11, FW_NORMAL, "MS Sans Serif");
        stock[SYSTEM_FONT] = StockFont(16, FW_BOLD, "System");
        stock[DEVICE_DEFAULT_FONT] = StockFont(16, FW_BOLD, "System");
        stock[SYSTEM_FIXED_FONT] = StockFont(-13, FW_NORMAL, "Courier New");
        stock[DEFAULT_GUI_FONT] = StockFont(-11, FW_NORMAL, "Tahoma");
    });
    if (index < 0 || index >= 18) return nullptr;
    return stock[index];
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
    // The out pointer is cleared first so that every failure path leaves it null.
    if (bits) *bits = nullptr;
    // Only plain DIB_RGB_COLORS memory owned here is supported: a section handle or offset makes
    // the call fail.
    if (!info || usage != DIB_RGB_COLORS || section || offset) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32)) return nullptr;
    // A negative biHeight marks a top-down DIB. Its magnitude is the row count.
    auto b = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, h.biHeight < 0);
    if (!b) return nullptr;
    // The caller gets the bitmap's own zero-filled memory, which stays valid until the bitmap is
    // deleted and its last owner is released.
    if (bits) *bits = b->Memory.get();
    return Register(b);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    if (planes != 1) return nullptr;
    bool mono = bitCount == 1;
    // One-bit bitmaps are stored at 32 bpp with a Mono flag. Other depths become 32 when 32 is
    // asked for and 24 otherwise.
    auto b = NewBitmap(width, height, mono || bitCount == 32 ? 32 : 24, false);
    if (!b) return nullptr;
    b->Mono = mono;
    if (bits) {
        const BYTE* src = static_cast<const BYTE*>(bits);
        if (mono) {
            // Monochrome source rows are padded to 16 bits. For example, width 10 gives (25 / 16)
            // * 2 = 2 bytes and width 17 gives 4 bytes.
            int srcStride = ((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y) {
                BYTE* row = b->Row(y);
                for (int x = 0; x < width; ++x) {
                    bool on = (src[y * srcStride + x / 8] >> (7 - x % 8)) & 1;
                    // A set bit becomes white and a clear bit black, each with alpha 0xFF.
                    std::memset(row + x * 4, on ? 0xFF : 0, 3);
                    row[x * 4 + 3] = 0xFF;
                }
            }
        } else {
            // The source must already use this bitmap's depth and 4-byte-aligned stride, because
            // the whole buffer is copied as it is.
            std::memcpy(b->Memory.get(), src,
                        static_cast<std::size_t>(b->Stride) * static_cast<std::size_t>(height));
        }
    } else if (mono) {
        // Without source bits, the pixels stay zero (black), and only the alpha byte is set to
        // opaque.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                b->Row(y)[x * 4 + 3] = 0xFF;
    }
    return Register(b);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    int bpp = 24;
    // The result is 32 bpp only when the DC is a memory DC with a 32-bit non-mono bitmap selected.
    // Every other case gets 24 bpp.
    if (TDc* d = DcOf(dc); d && d->Memory && d->S.Bitmap && d->S.Bitmap->Bpp == 32 && !d->S.Bitmap->Mono)
        bpp = 32;
    auto b = NewBitmap(width, height, bpp, false);
    return b ? Register(b) : nullptr;
}

// Returns a borrowing view, not a copy. The caller must not keep it past DeleteObject on this
// bitmap.
QImage BitmapView(HBITMAP bitmap) {
    auto b = LookupAs<GdiImpl::TBitmap>(bitmap, TKind::Bitmap);
    return b ? b->View() : QImage();
}

QImage BitmapToImage(HBITMAP bitmap) {
    auto b = LookupAs<GdiImpl::TBitmap>(bitmap, TKind::Bitmap);
    if (!b) return QImage();
    // Unlike BitmapView, this builds a separate image that owns its own pixels.
    QImage out(b->Width, b->Height, b->Bpp == 24 ? QImage::Format_RGB888 : QImage::Format_ARGB32);
    for (int y = 0; y < b->Height; ++y) {
        const BYTE* s = b->Row(y);
        BYTE* d = out.scanLine(y);
        if (b->Bpp == 24) {
            for (int x = 0; x < b->Width; ++x) {
                // DIB memory holds each 24-bit pixel as B, G, R, and RGB888 wants R, G, B, so the
                // outer bytes are swapped.
                d[x * 3] = s[x * 3 + 2];
                d[x * 3 + 1] = s[x * 3 + 1];
                d[x * 3 + 2] = s[x * 3];
            }
        } else {
            std::memcpy(d, s, static_cast<std::size_t>(b->Width) * 4); // B,G,R,A in memory = ARGB32
        }
    }
    return out;
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    // At 32 bpp the stride is exactly width * 4, so copying one ARGB32 scan line fills one bitmap
    // row.
    auto b = NewBitmap(src.width(), src.height(), 32, false);
    if (!b) return nullptr;
    for (int y = 0; y < b->Height; ++y)
        std::memcpy(b->Row(y), src.constScanLine(y), static_cast<std::size_t>(b->Width) * 4);
    return Register(b);
}

void* BitmapBits(HBITMAP bitmap) {
    auto b = LookupAs<GdiImpl::TBitmap>(bitmap, TKind::Bitmap);
    return b ? b->Memory.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Generic object calls

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
    // With a null buffer, the call returns the size it would write. A buffer smaller than that
    // record gets 0 and nothing is written.
    TObjectPtr o = Lookup(object);
    if (!o) return 0;
    auto put = [&](const void* rec, int recSize) {
        if (!buffer) return recSize;
        if (size < recSize) return 0;
        std::memcpy(buffer, rec, static_cast<std::size_t>(recSize));
        return recSize;
    };
    switch (o->Kind) {
    case TKind::Pen: {
        auto* p = static_cast<GdiImpl::TPen*>(o.get());
        LOGPEN lp;
        lp.lopnStyle = static_cast<UINT>(p->Style) | p->Flags;
        lp.lopnWidth.x = p->Width;
        lp.lopnColor = p->Color;
        return put(&lp, sizeof(lp));
    }
    case TKind::Brush: {
        auto* b = static_cast<GdiImpl::TBrush*>(o.get());
        LOGBRUSH lb;
        lb.lbStyle = b->Style;
        lb.lbColor = b->Color;
        lb.lbHatch = static_cast<std::uintptr_t>(b->Hatch);
        return put(&lb, sizeof(lb));
    }
    case TKind::Font:
        return put(&static_cast<GdiImpl::TFont*>(o.get())->Log, sizeof(LOGFONTA));
    case TKind::Bitmap: {
        auto* b = static_cast<GdiImpl::TBitmap*>(o.get());
        DIBSECTION ds;
        ds.dsBm.bmWidth = b->Width;
        ds.dsBm.bmHeight = b->Height;
        ds.dsBm.bmWidthBytes = b->Stride;
        // Monochrome bitmaps report 1 bit per pixel here, but dsBmih reports the 32-bit storage
        // depth.
        ds.dsBm.bmBitsPixel = static_cast<WORD>(b->Mono ? 1 : b->Bpp);
        ds.dsBm.bmBits = b->Memory.get();
        ds.dsBmih.biWidth = b->Width;
        ds.dsBmih.biHeight = b->TopDown ? -b->Height : b->Height;
        ds.dsBmih.biBitCount = static_cast<WORD>(b->Bpp);
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b->Stride * b->Height);
        // A size query on a bitmap reports only the BITMAP size. The full DIBSECTION is written
        // only when the given size can hold it.
        if (!buffer) return sizeof(BITMAP);
        if (size >= static_cast<int>(sizeof(DIBSECTION))) return put(&ds, sizeof(ds));
        return put(&ds.dsBm, sizeof(BITMAP));
    }
    case TKind::Region:
        // Regions have no logical record, so the call gives 0.
        return 0;
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ object) {
    TObjectPtr o = Lookup(object);
    if (!o) return 0;
    switch (o->Kind) {
    case TKind::Pen:
        return static_cast<GdiImpl::TPen*>(o.get())->Extended ? OBJ_EXTPEN : OBJ_PEN;
    case TKind::Brush:
        return OBJ_BRUSH;
    case TKind::Font:
        return OBJ_FONT;
    case TKind::Bitmap:
        return OBJ_BITMAP;
    case TKind::Region:
        return OBJ_REGION;
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!object) return FALSE;
    // Being declared before the lock, this owner is destroyed after the lock is released. The
    // object's destructor therefore runs without tableLock held.
    TObjectPtr keep; // freed outside the lock
    std::lock_guard lock(tableLock);
    auto it = Table().find(reinterpret_cast<TObject*>(object));
    if (it == Table().end()) return FALSE;
    // Stock objects report success but stay registered.
    if (it->second->Stock) return TRUE;
    // Removing the entry releases only the table's reference. Holders of a Lookup result keep the
    // object alive until they drop it.
    keep = std::move(it->second);
    Table().erase(it);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Regions

namespace {
// A single rectangle is simple, and any number above one is complex.
int RegionType(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN NewRegion(QRegion r) {
    auto g = std::make_shared<TRegion>();
    g->Region = std::move(r);
    return Register(g);
}

// Pixels whose centres lie inside the path, row by row from the path's edges: the cost follows
// the rows and edges, not the area.
QRegion ScanPath(const QPainterPath& path, const QRect& box) {
    // Each non-horizontal edge is stored top-down with its x at Top and its dx/dy slope. Dir is +1
    // for an edge drawn downward and -1 for one drawn upward, for winding counts.
    struct TEdge {
        double Top, Bottom, X, Slope; // X at Top
        int Dir;
    };
    std::vector<TEdge> edges;
    for (const QPolygonF& poly : path.toFillPolygons()) {
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            if (a.y() == b.y()) continue;
            const bool down = a.y() < b.y();
            const QPointF& t = down ? a : b;
            const QPointF& e = down ? b : a;
            edges.push_back({t.y(), e.y(), t.x(), (e.x() - t.x()) / (e.y() - t.y()), down ? 1 : -1});
        }
    }
    // Sorted by Top so that a single forward index can add edges as the scan row moves down. The
    // vector is not changed after this, so the pointers kept in active stay valid.
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Top < b.Top; });
    const bool winding = path.fillRule() == Qt::WindingFill;
    std::vector<QRect> runs;
    std::vector<const TEdge*> active;
    std::vector<std::pair<double, int>> cross;
    std::size_t next = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double yc = y + 0.5;
        // Edges cover the half-open span [Top, Bottom) at each row centre, so a vertex shared by
        // two edges is crossed only once.
        while (next < edges.size() && edges[next].Top <= yc)
            active.push_back(&edges[next++]);
        std::erase_if(active, [&](const TEdge* e) { return e->Bottom <= yc; });
        cross.clear();
        for (const TEdge* e : active)
            cross.emplace_back(e->X + (yc - e->Top) * e->Slope, e->Dir);
        std::sort(cross.begin(), cross.end());
        int count = 0;
        // Each gap between neighbouring crossings is inside when the running winding sum is
        // nonzero or, for odd-even fill, when the crossing count is odd.
        for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
            count += winding ? cross[i].second : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside) continue;
            // Pixels whose centre x + 0.5 lies in [from, to).
            const double from = std::max(std::ceil(cross[i].first - 0.5), double(box.left()));
            // For crossings 2.3 and 5.7, from = ceil(1.8) = 2 and to = ceil(5.2) - 1 = 5. Pixels
            // 2..5 have centres 2.5..5.5, all within [2.3, 5.7).
            const double to = std::min(std::ceil(cross[i + 1].first - 0.5) - 1, double(box.right()));
            if (to < from) continue;
            const int l = static_cast<int>(from), r = static_cast<int>(to);
            // Runs that touch or overlap on the same row are merged. Rows are visited in order and
            // x grows within a row, so the rectangles passed to setRects are sorted and disjoint.
            if (!runs.empty() && runs.back().top() == y && runs.back().right() + 1 >= l)
                runs.back().setRight(std::max(runs.back().right(), r));
            else
                runs.emplace_back(QPoint(l, y), QPoint(r, y));
        }
    }
    QRegion out;
    out.setRects(runs.data(), static_cast<int>(runs.size()));
    return out;
}

// A region object made from a shape keeps to the rows a window system can draw (16-bit
// coordinates) and to the coordinate range across: its cost is bounded whatever the shape's size.
const QRect kShapeRegionLimit(QPoint(-16777215, -32768), QPoint(16777215, 32767));

// Pixels whose centres lie inside the path, as horizontal runs.
QRegion RegionOfPath(const QPainterPath& path, const QRect* limit = nullptr) {
    // The bounding box is clipped to the limit first, so both methods only work on pixels that can
    // appear in the result.
    QRect box = path.boundingRect().toAlignedRect();
    // Only the pixels within the limit are wanted: the mask covers no more than that.
    box = box.intersected(limit ? *limit : kShapeRegionLimit);
    if (box.isEmpty()) return QRegion();
    // A large shape is scanned from its edges rather than painted into a mask of its box.
    if (std::int64_t(box.width()) * box.height() > (std::int64_t(1) << 22)) return ScanPath(path, box);
    QImage mask(box.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        // Antialiasing is turned off so that each mask pixel is fully in or fully out, and the
        // scan below can treat any nonzero byte as inside.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.left(), -box.top());
        p.fillPath(path, Qt::white);
    }
    QRegion out;
    std::vector<QRect> runs;
    for (int y = 0; y < box.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        int x = 0;
        while (x < box.width()) {
            while (x < box.width() && !row[x])
                ++x;
            int start = x;
            while (x < box.width() && row[x])
                ++x;
            // Each run becomes a one-pixel-high rectangle, shifted back from mask coordinates to
            // path coordinates.
            if (x > start) runs.emplace_back(box.left() + start, box.top() + y, x - start, 1);
        }
    }
    out.setRects(runs.data(), static_cast<int>(runs.size()));
    return out;
}
} // namespace

namespace GdiImpl {
// Makes the file-local rasteriser available to the rest of the implementation, with the same
// optional limit.
QRegion RegionOfPathPixels(const QPainterPath& path, const QRect* limit) {
    return RegionOfPath(path, limit);
}
} // namespace GdiImpl

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive, and swapped corners are put in order. For example, (10, 10,
    // 5, 20) gives x 5..9 and y 10..19. Equal coordinates give an empty region.
    QRect r = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                    QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    return NewRegion(r.isEmpty() ? QRegion() : QRegion(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

// Extents are taken in double: right - left of two ints need not be one.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    QPainterPath path;
    path.addEllipse(QRectF(left, top, double(right) - left, double(bottom) - top));
    return NewRegion(RegionOfPath(path));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    QPainterPath path;
    // The width and height arguments are the corner ellipse's diameters, so they are halved to
    // radii.
    path.addRoundedRect(QRectF(left, top, double(right) - left, double(bottom) - top), width / 2.0,
                        height / 2.0);
    return NewRegion(RegionOfPath(path));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Fewer than two points gives no region. The polygon is closed back to its first point.
    if (!points || count < 2) return nullptr;
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].x, points[i].y);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    // WINDING selects nonzero fill, and any other mode gives odd-even fill.
    path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return NewRegion(RegionOfPath(path));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    auto d = LookupAs<TRegion>(dest, TKind::Region);
    auto ra = LookupAs<TRegion>(a, TKind::Region);
    if (!d || !ra) return ERROR;
    // RGN_COPY reads only the first source, so the second handle may be invalid.
    if (mode == RGN_COPY) {
        d->Region = ra->Region;
        return RegionType(d->Region);
    }
    auto rb = LookupAs<TRegion>(b, TKind::Region);
    if (!rb) return ERROR;
    // Each result is computed before it is assigned, so dest may be the same handle as either
    // source.
    switch (mode) {
    case RGN_AND:
        d->Region = ra->Region.intersected(rb->Region);
        break;
    case RGN_OR:
        d->Region = ra->Region.united(rb->Region);
        break;
    case RGN_XOR:
        d->Region = ra->Region.xored(rb->Region);
        break;
    case RGN_DIFF:
        d->Region = ra->Region.subtracted(rb->Region);
        break;
    default:
        return ERROR;
    }
    return RegionType(d->Region);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    auto r = LookupAs<TRegion>(region, TKind::Region);
    if (!r) return FALSE;
    // Uses the same exclusive, order-insensitive corner handling as CreateRectRgn.
    QRect q(QPoint(std::min(left, right), std::min(top, bottom)),
            QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    r->Region = q.isEmpty() ? QRegion() : QRegion(q);
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    auto r = LookupAs<TRegion>(region, TKind::Region);
    if (!r) return ERROR;
    r->Region.translate(dx, dy);
    return RegionType(r->Region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    auto r = LookupAs<TRegion>(region, TKind::Region);
    return r && r->Region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    auto r = LookupAs<TRegion>(region, TKind::Region);
    if (!r || !rect) return FALSE;
    // The RECT is taken as exclusive on its right and bottom edges and converted to an inclusive
    // QRect.
    return r->Region.intersects(
        QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
}

BOOL EqualRgn(HRGN a, HRGN b) {
    auto ra = LookupAs<TRegion>(a, TKind::Region);
    auto rb = LookupAs<TRegion>(b, TKind::Region);
    // A missing or non-region handle on either side gives FALSE.
    return ra && rb && ra->Region == rb->Region ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
    auto r = LookupAs<TRegion>(region, TKind::Region);
    if (!r || !box) return ERROR;
    QRect b = r->Region.boundingRect();
    *box = r->Region.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionType(r->Region);
}
