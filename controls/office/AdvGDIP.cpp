// The GDI+ object layer: wrappers with sticky status, colour routines and the module's start-up.
#include "office/AdvGDIP.h"

#include <new>

// Filled in once by the module constructor and reused by operator new when it has to start GDI+
// itself, so both start-ups use the same settings.
GdiplusStartupInput StartupInput;
// Written by every GdiplusStartup call here and read by GdiplusShutdown at exit; a start-up made
// by operator new overwrites it.
ULONG_PTR gdiplusToken = 0;

namespace {

// GdiplusStartup must be given this output record when SuppressBackgroundThread is TRUE, which is
// why it lives for the whole module instead of on the stack.
GdiplusStartupOutput startupOutput;

// Runs once when the library loads, before any form exists, and shuts GDI+ down at exit.
struct TGdiplusModule {
    // Runs during static initialisation of this unit. Its order against other units' static
    // objects is unspecified, so operator new carries its own start-up.
    TGdiplusModule() {
        StartupInput.GdiplusVersion = 1;
        StartupInput.DebugEventCallback = nullptr;
        // TRUE keeps GDI+ from starting its own background thread.
        StartupInput.SuppressBackgroundThread = TRUE;
        StartupInput.SuppressExternalCodecs = FALSE;
        startupOutput = GdiplusStartupOutput();
        // The status is not checked. If start-up fails, GdipAlloc later returns null and operator
        // new tries to start GDI+ again.
        GdiplusStartup(&gdiplusToken, &StartupInput, &startupOutput);
    }
    ~TGdiplusModule() { GdiplusShutdown(gdiplusToken); }
};
// The one static instance; its construction and destruction bracket every use of GDI+ in the
// program.
TGdiplusModule gdiplusModule;

} // namespace

// ---------------------------------------------------------------------------------------------
// Records and colours

ARGB ColorToARGB(TColor color) {
    // ColorToRGB turns system colour constants into a plain COLORREF (0x00BBGGRR), whose bytes the
    // Get*Value macros pick out. Alpha is forced to 255, so the result is always opaque. For
    // example, RGB(255,0,0) gives 0xFFFF0000.
    auto rgb = static_cast<DWORD>(ColorToRGB(color));
    return MakeColor(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Packs the bytes as 0xAARRGGBB. For example, alpha 0x80, red 0x12, green 0x34 and blue 0x56 give
// 0x80123456.
ARGB MakeColor(BYTE alpha, BYTE red, BYTE green, BYTE blue) {
    return (static_cast<ARGB>(alpha) << 24) | (static_cast<ARGB>(red) << 16) |
           (static_cast<ARGB>(green) << 8) | static_cast<ARGB>(blue);
}

TGPPoint MakePoint(INT x, INT y) {
    return TGPPoint{x, y};
}

TGPRectF MakeRect(REAL x, REAL y, REAL width, REAL height) {
    return TGPRectF{x, y, width, height};
}

// Decodes UTF-8 into UTF-16. A negative length means the text ends at its first NUL, and a null
// pointer gives an empty string.
WideString ToWideString(const char* text, int length) {
    WideString out;
    if (!text) return out;
    std::size_t n = 0;
    if (length < 0)
        while (text[n])
            ++n;
    else
        n = static_cast<std::size_t>(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < n) {
        unsigned c = s[i];
        // The lead byte decides how many continuation bytes follow. Stray continuation bytes
        // (10xxxxxx) and leads 0xF8..0xFF keep extra at -1 and are treated as errors.
        int extra = -1;
        char32_t code = 0;
        if (c < 0x80) {
            extra = 0;
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of
        // the input is an error before any byte past n is read.
        bool bad = extra < 0 || i + static_cast<std::size_t>(extra) >= n;
        // Each continuation byte must match 10xxxxxx and adds six bits. For example, C3 A9 starts
        // with code 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
        for (int k = 1; !bad && k <= extra; ++k) {
            unsigned next = s[i + static_cast<std::size_t>(k)];
            if ((next & 0xC0) != 0x80) bad = true;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by the number of continuation bytes, this rejects overlong forms (C0 80 decodes
        // to 0, below 0x80), values above U+10FFFF and surrogate code points.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!bad && (code < minimum[static_cast<std::size_t>(extra)] || code > 0x10FFFF ||
                     (code >= 0xD800 && code <= 0xDFFF)))
            bad = true;
        // Each error emits one U+FFFD and skips only the lead byte, so decoding picks up again at
        // the next byte. For example, a trailing E2 82 yields two replacements: E2 runs past the
        // end and 82 is a stray continuation.
        if (bad) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        // Code points above the BMP become a surrogate pair. For example, U+1F600 less 0x10000 is
        // 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Base

void* TGdiplusBase::operator new(std::size_t size) {
    // Wrappers live on the GDI+ heap, so operator delete must release them with GdipFree and not
    // the global delete.
    void* memory = GdipAlloc(size);
    if (!memory) {
        // GDI+ not started yet (a wrapper made during another module's start-up): start it.
        GdiplusStartup(&gdiplusToken, &StartupInput, &startupOutput);
        memory = GdipAlloc(size);
    }
    // Failing again throws, as the global operator new does, instead of returning null to a
    // constructor.
    if (!memory) throw std::bad_alloc();
    return memory;
}

void TGdiplusBase::operator delete(void* memory) {
    GdipFree(memory);
}

// Only failures are stored, so a later successful call never clears lastResult. The caller still
// gets this call's own status.
Status TGdiplusBase::SetStatus(Status status) {
    if (status != Ok) lastResult = status;
    return status;
}

// ---------------------------------------------------------------------------------------------
// Graphics

TGPGraphics::TGPGraphics(HDC dc) {
    // Constructors assign lastResult directly, so a failed creation is recorded even though it is
    // Ok-or-error like any other call.
    lastResult = GdipCreateFromHDC(dc, &nativeGraphics);
}

TGPGraphics::~TGPGraphics() {
    GdipDeleteGraphics(nativeGraphics);
}

Status TGPGraphics::SetSmoothingMode(SmoothingMode mode) {
    return SetStatus(GdipSetSmoothingMode(nativeGraphics, mode));
}

Status TGPGraphics::SetTextRenderingHint(TextRenderingHint hint) {
    return SetStatus(GdipSetTextRenderingHint(nativeGraphics, hint));
}

Status TGPGraphics::DrawPath(TGPPen* pen, TGPGraphicsPath* path) {
    // Null wrapper pointers are passed on as null handles, so GDI+ rejects them through the
    // returned status.
    return SetStatus(
        GdipDrawPath(nativeGraphics, pen ? pen->nativePen : nullptr, path ? path->nativePath : nullptr));
}

Status TGPGraphics::FillPath(TGPBrush* brush, TGPGraphicsPath* path) {
    return SetStatus(GdipFillPath(nativeGraphics, brush ? brush->nativeBrush : nullptr,
                                  path ? path->nativePath : nullptr));
}

Status TGPGraphics::DrawRectangle(TGPPen* pen, REAL x, REAL y, REAL width, REAL height) {
    return SetStatus(GdipDrawRectangle(nativeGraphics, pen ? pen->nativePen : nullptr, x, y, width, height));
}

Status TGPGraphics::FillRectangle(TGPBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    return SetStatus(
        GdipFillRectangle(nativeGraphics, brush ? brush->nativeBrush : nullptr, x, y, width, height));
}

Status TGPGraphics::FillRectangleF(TGPBrush* brush, const TGPRectF& rect) {
    // Forwards to FillRectangle, so the status is recorded only once.
    return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawString(const char* text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                               TGPStringFormat* format, TGPBrush* brush) {
    // A byte count of UTF-8 text is no UTF-16 count: the wide copy passes its own length (-1 stays -1).
    WideString wide = ToWideString(text, length);
    // -1 tells GDI+ that the wide copy ends at its NUL. Otherwise the UTF-16 count is used. For
    // example, "é" is 2 bytes but 1 wide character.
    INT wideLength = length < 0 ? -1 : static_cast<INT>(wide.size());
    return SetStatus(GdipDrawString(
        nativeGraphics, wide.c_str(), wideLength, font ? font->nativeFont : nullptr, &layoutRect,
        format ? format->nativeFormat : nullptr, brush ? brush->nativeBrush : nullptr));
}

Status TGPGraphics::DrawStringW(const WCHAR* text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                                TGPStringFormat* format, TGPBrush* brush) {
    return SetStatus(GdipDrawString(nativeGraphics, text, length, font ? font->nativeFont : nullptr,
                                    &layoutRect, format ? format->nativeFormat : nullptr,
                                    brush ? brush->nativeBrush : nullptr));
}

Status TGPGraphics::MeasureString(const WCHAR* text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPStringFormat* format, TGPRectF& boundingBox, INT* codepointsFitted,
                                  INT* linesFilled) {
    return SetStatus(GdipMeasureString(nativeGraphics, text, length, font ? font->nativeFont : nullptr,
                                       &layoutRect, format ? format->nativeFormat : nullptr, &boundingBox,
                                       codepointsFitted, linesFilled));
}

Status TGPGraphics::DrawImage(TGPImage* image, INT x, INT y, INT width, INT height) {
    // The integer rectangle is converted to REAL, and the image is scaled to fill it.
    return SetStatus(GdipDrawImageRect(nativeGraphics, image ? image->nativeImage : nullptr,
                                       static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                                       static_cast<REAL>(height)));
}

Status TGPGraphics::SetClip(TGPRegion* region, CombineMode mode) {
    return SetStatus(GdipSetClipRegion(nativeGraphics, region ? region->nativeRegion : nullptr, mode));
}

Status TGPGraphics::ResetClip() {
    return SetStatus(GdipResetClip(nativeGraphics));
}

// ---------------------------------------------------------------------------------------------
// Pens and brushes

TGPPen::TGPPen(ARGB color, REAL width) {
    // The width is measured in world units, so it scales with the graphics transform.
    lastResult = GdipCreatePen1(color, width, UnitWorld, &nativePen);
}

TGPPen::~TGPPen() {
    GdipDeletePen(nativePen);
}

Status TGPPen::SetDashStyle(DashStyle style) {
    return SetStatus(GdipSetPenDashStyle(nativePen, style));
}

Status TGPPen::SetEndCap(LineCap cap) {
    return SetStatus(GdipSetPenEndCap(nativePen, cap));
}

TGPBrush::~TGPBrush() {
    GdipDeleteBrush(nativeBrush);
}

TGPSolidBrush::TGPSolidBrush(ARGB color) {
    GpSolidFill* brush = nullptr;
    // Created through a typed local and then stored in the base brush handle that ~TGPBrush
    // deletes.
    lastResult = GdipCreateSolidFill(color, &brush);
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2,
                                               LinearGradientMode mode) {
    GpLineGradient* brush = nullptr;
    // WrapModeTile repeats the gradient outside rect instead of clamping it.
    lastResult = GdipCreateLineBrushFromRect(&rect, color1, color2, mode, WrapModeTile, &brush);
    nativeBrush = brush;
}

TGPPathGradientBrush::TGPPathGradientBrush(TGPGraphicsPath* path) {
    GpPathGradient* brush = nullptr;
    lastResult = GdipCreatePathGradientFromPath(path ? path->nativePath : nullptr, &brush);
    nativeBrush = brush;
}

Status TGPPathGradientBrush::SetCenterColor(ARGB color) {
    SetStatus(GdipSetPathGradientCenterColor(Native(), color));
    return lastResult;
}

Status TGPPathGradientBrush::SetCenterPoint(const TGPPoint& point) {
    return SetStatus(GdipSetPathGradientCenterPointI(Native(), &point));
}

INT TGPPathGradientBrush::GetPointCount() {
    INT count = 0;
    // A failed query is recorded and reported as 0 points, which makes SetSurroundColors reject
    // any colours.
    if (SetStatus(GdipGetPathGradientPointCount(Native(), &count)) != Ok) return 0;
    return count;
}

Status TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, INT& count) {
    INT points = GetPointCount();
    // The request is checked against the path's point count before calling GDI+. For example, 5
    // colours for a 4-point path record InvalidParameter.
    if (!colors || points <= 0 || count > points) return SetStatus(InvalidParameter);
    INT copy = count;
    // GDI+ writes back how many colours it used, and count takes that value only when this call
    // succeeds.
    SetStatus(GdipSetPathGradientSurroundColorsWithCount(Native(), colors, &copy));
    if (lastResult == Ok) count = copy;
    return lastResult;
}

// ---------------------------------------------------------------------------------------------
// Paths and regions

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode) {
    // fillMode chooses between alternate and winding filling of the path's interior.
    lastResult = GdipCreatePath(fillMode, &nativePath);
}

TGPGraphicsPath::~TGPGraphicsPath() {
    GdipDeletePath(nativePath);
}

Status TGPGraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
    return SetStatus(GdipAddPathLine(nativePath, x1, y1, x2, y2));
}

Status TGPGraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    // GDI+ measures startAngle and sweepAngle in degrees, clockwise from the x axis.
    return SetStatus(GdipAddPathArc(nativePath, x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height) {
    return SetStatus(GdipAddPathEllipse(nativePath, x, y, width, height));
}

Status TGPGraphicsPath::AddEllipseF(const TGPRectF& rect) {
    return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphicsPath::AddPolygon(const TGPPoint* points, INT count) {
    // Uses the integer-point variant, matching TGPPoint's INT coordinates.
    return SetStatus(GdipAddPathPolygonI(nativePath, points, count));
}

Status TGPGraphicsPath::AddCurve(const TGPPoint* points, INT count) {
    return SetStatus(GdipAddPathCurveI(nativePath, points, count));
}

Status TGPGraphicsPath::CloseFigure() {
    return SetStatus(GdipClosePathFigure(nativePath));
}

TGPRegion::TGPRegion(TGPGraphicsPath* path) {
    lastResult = GdipCreateRegionPath(path ? path->nativePath : nullptr, &nativeRegion);
}

TGPRegion::~TGPRegion() {
    GdipDeleteRegion(nativeRegion);
}

// ---------------------------------------------------------------------------------------------
// Fonts and string formats

TGPFontFamily::TGPFontFamily(const WCHAR* name, GpFontCollection* fontCollection) {
    // A null fontCollection makes GDI+ look the name up among the installed fonts.
    lastResult = GdipCreateFontFamilyFromName(name, fontCollection, &nativeFamily);
}

TGPFontFamily::~TGPFontFamily() {
    GdipDeleteFontFamily(nativeFamily);
}

TGPFont::TGPFont(TGPFontFamily* family, REAL emSize, INT style, Unit unit) {
    lastResult = GdipCreateFont(family ? family->nativeFamily : nullptr, emSize, style, unit, &nativeFont);
}

TGPFont::~TGPFont() {
    GdipDeleteFont(nativeFont);
}

TGPStringFormat::TGPStringFormat(INT formatFlags, LANGID language) {
    lastResult = GdipCreateStringFormat(formatFlags, language, &nativeFormat);
}

TGPStringFormat::~TGPStringFormat() {
    GdipDeleteStringFormat(nativeFormat);
}

Status TGPStringFormat::SetAlignment(StringAlignment align) {
    return SetStatus(GdipSetStringFormatAlign(nativeFormat, align));
}

Status TGPStringFormat::SetLineAlignment(StringAlignment align) {
    return SetStatus(GdipSetStringFormatLineAlign(nativeFormat, align));
}

Status TGPStringFormat::SetTrimming(StringTrimming trimming) {
    return SetStatus(GdipSetStringFormatTrimming(nativeFormat, trimming));
}

Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix) {
    return SetStatus(GdipSetStringFormatHotkeyPrefix(nativeFormat, hotkeyPrefix));
}

// ---------------------------------------------------------------------------------------------
// Images

TGPImage::TGPImage(IStream* stream, bool useEmbeddedColorManagement) {
    // The ICM variant applies any colour profile embedded in the image. GDI+ may keep reading the
    // stream for the image's whole life.
    lastResult = useEmbeddedColorManagement ? GdipLoadImageFromStreamICM(stream, &nativeImage)
                                            : GdipLoadImageFromStream(stream, &nativeImage);
}

TGPImage::~TGPImage() {
    GdipDisposeImage(nativeImage);
}

UINT TGPImage::GetWidth() {
    UINT width = 0;
    // A failure returns 0 like an empty image does; only lastResult tells the two apart.
    if (SetStatus(GdipGetImageWidth(nativeImage, &width)) != Ok) return 0;
    return width;
}

UINT TGPImage::GetHeight() {
    UINT height = 0;
    if (SetStatus(GdipGetImageHeight(nativeImage, &height)) != Ok) return 0;
    return height;
}

int TGPImage::GetFormat() {
    GUID format;
    // Returns ifUndefined both when the query fails and when the GUID is not in the table below.
    if (SetStatus(GdipGetImageRawFormat(nativeImage, &format)) != Ok) return ifUndefined;
    struct TFormatCode {
        const GUID* Id;
        int Code;
    };
    static const TFormatCode codes[] = {
        {&ImageFormatMemoryBMP, ifMemoryBMP},
        {&ImageFormatBMP, ifBMP},
        {&ImageFormatEMF, ifEMF},
        {&ImageFormatWMF, ifWMF},
        {&ImageFormatJPEG, ifJPEG},
        {&ImageFormatPNG, ifPNG},
        {&ImageFormatGIF, ifGIF},
        {&ImageFormatTIFF, ifTIFF},
        {&ImageFormatEXIF, ifEXIF},
        {&ImageFormatIcon, ifIcon},
    };
    // Compares whole GUIDs and returns the code of the first match.
    for (const auto& c : codes)
        if (*c.Id == format) return c.Code;
    return ifUndefined;
}
