// Thin object layer over the GDI+ flat API: graphics, pens, brushes, paths, regions, fonts,
// string formats and images, plus the colour and record helpers the drawing controls use.
//
// Each wrapper owns one native object, made by its constructor and deleted by its destructor;
// nothing is shared or reference-counted, and wrappers are made and freed inside one paint.
// Failures never throw: every call passes its result through the status keeper, so the first
// failure of an object sticks (a later Ok leaves it, a later failure replaces it) and can be read
// with GetLastStatus. Instances live in GDI+ memory (GdipAlloc); creating one before GDI+ is
// started starts it. User-interface thread only.
#pragma once

#include "gdiplus/GdiPlus.h"
#include "vcl/Graphics.h"

#include <cstddef>

// ---------------------------------------------------------------------------------------------
// Records, colours and enumerations

using TGPRectF = GpRectF;
using TGPPoint = GpPoint;

// How the controls render text; each control maps it to a text rendering hint.
enum TAntiAlias { aaNone, aaClearType, aaAntiAlias };

// Codes returned by TGPImage::GetFormat.
inline constexpr int ifUndefined = 0;
inline constexpr int ifMemoryBMP = 1;
inline constexpr int ifBMP = 2;
inline constexpr int ifEMF = 3;
inline constexpr int ifWMF = 4;
inline constexpr int ifJPEG = 5;
inline constexpr int ifPNG = 6;
inline constexpr int ifGIF = 7;
inline constexpr int ifTIFF = 8;
inline constexpr int ifEXIF = 9;
inline constexpr int ifIcon = 10;

// The colour resolved to RGB (system colours to their current value), alpha 255, as ARGB.
ARGB ColorToARGB(TColor color);
ARGB MakeColor(BYTE alpha, BYTE red, BYTE green, BYTE blue);
TGPPoint MakePoint(INT x, INT y);
TGPRectF MakeRect(REAL x, REAL y, REAL width, REAL height);

// 8-bit text (the layer's code page, UTF-8) as the wide text GDI+ takes; length -1 runs to the
// terminating zero. Bad bytes become U+FFFD.
WideString ToWideString(const char* text, int length = -1);
inline WideString ToWideString(const AnsiString& text) {
    return ToWideString(text.c_str(), static_cast<int>(text.size()));
}

// The module's start-up record and token: filled and used by the start-up at load time, and by
// the allocation retry when a wrapper is made before GDI+ runs.
extern GdiplusStartupInput StartupInput;
extern ULONG_PTR gdiplusToken;

// ---------------------------------------------------------------------------------------------
// Wrappers

class TGdiplusBase {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    TGdiplusBase(const TGdiplusBase&) = delete;
    TGdiplusBase& operator=(const TGdiplusBase&) = delete;
    virtual ~TGdiplusBase() = default;

    // The last non-Ok status (or the creating call's status while nothing failed later).
    Status GetLastStatus() const { return lastResult; }

protected:
    TGdiplusBase() = default;
    // The status keeper: a failure replaces the last status, Ok leaves it; returns the status.
    Status SetStatus(Status status);

    Status lastResult = Ok;
};

class TGPPen;
class TGPBrush;
class TGPGraphicsPath;
class TGPRegion;
class TGPFont;
class TGPFontFamily;
class TGPStringFormat;
class TGPImage;

class TGPGraphics : public TGdiplusBase {
public:
    explicit TGPGraphics(HDC dc);
    ~TGPGraphics() override;

    Status SetSmoothingMode(SmoothingMode mode);
    Status SetTextRenderingHint(TextRenderingHint hint);
    Status DrawPath(TGPPen* pen, TGPGraphicsPath* path);
    Status FillPath(TGPBrush* brush, TGPGraphicsPath* path);
    Status DrawRectangle(TGPPen* pen, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(TGPBrush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangleF(TGPBrush* brush, const TGPRectF& rect);
    // 8-bit text of the given length (-1: up to the terminating zero).
    Status DrawString(const char* text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                      TGPStringFormat* format, TGPBrush* brush);
    Status DrawStringW(const WCHAR* text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                       TGPStringFormat* format, TGPBrush* brush);
    Status MeasureString(const WCHAR* text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                         TGPStringFormat* format, TGPRectF& boundingBox, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr);
    Status DrawImage(TGPImage* image, INT x, INT y, INT width, INT height);
    Status SetClip(TGPRegion* region, CombineMode mode = CombineModeReplace);
    Status ResetClip();

private:
    GpGraphics* nativeGraphics = nullptr;
};

class TGPPen : public TGdiplusBase {
public:
    TGPPen(ARGB color, REAL width = 1.0f);
    ~TGPPen() override;

    Status SetDashStyle(DashStyle style);
    Status SetEndCap(LineCap cap);

private:
    friend class TGPGraphics;
    GpPen* nativePen = nullptr;
};

class TGPBrush : public TGdiplusBase {
public:
    ~TGPBrush() override;

protected:
    TGPBrush() = default;
    friend class TGPGraphics;
    GpBrush* nativeBrush = nullptr;
};

class TGPSolidBrush : public TGPBrush {
public:
    explicit TGPSolidBrush(ARGB color);
};

// Wrap mode Tile: the gradient repeats outside the rectangle.
class TGPLinearGradientBrush : public TGPBrush {
public:
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
};

class TGPPathGradientBrush : public TGPBrush {
public:
    explicit TGPPathGradientBrush(TGPGraphicsPath* path);

    // Returns the last status.
    Status SetCenterColor(ARGB color);
    Status SetCenterPoint(const TGPPoint& point);
    // The number of points of the path (0 when the call fails).
    INT GetPointCount();
    // Sets colours for the first count points. A missing array, an empty path or a count above
    // the point count sets InvalidParameter and changes nothing; count is updated only when the
    // brush's last status is Ok after the call.
    Status SetSurroundColors(const ARGB* colors, INT& count);

private:
    GpPathGradient* Native() const { return static_cast<GpPathGradient*>(nativeBrush); }
};

class TGPGraphicsPath : public TGdiplusBase {
public:
    explicit TGPGraphicsPath(FillMode fillMode = FillModeAlternate);
    ~TGPGraphicsPath() override;

    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    // Angles in degrees, clockwise from the x axis.
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status AddEllipseF(const TGPRectF& rect);
    Status AddPolygon(const TGPPoint* points, INT count);
    // A cardinal spline through the points.
    Status AddCurve(const TGPPoint* points, INT count);
    Status CloseFigure();

private:
    friend class TGPGraphics;
    friend class TGPPathGradientBrush;
    friend class TGPRegion;
    GpPath* nativePath = nullptr;
};

class TGPRegion : public TGdiplusBase {
public:
    explicit TGPRegion(TGPGraphicsPath* path);
    ~TGPRegion() override;

private:
    friend class TGPGraphics;
    GpRegion* nativeRegion = nullptr;
};

class TGPFontFamily : public TGdiplusBase {
public:
    explicit TGPFontFamily(const WCHAR* name, GpFontCollection* fontCollection = nullptr);
    ~TGPFontFamily() override;

private:
    friend class TGPFont;
    GpFontFamily* nativeFamily = nullptr;
};

class TGPFont : public TGdiplusBase {
public:
    // Style bits FontStyleBold 1, FontStyleItalic 2, FontStyleUnderline 4, FontStyleStrikeout 8.
    TGPFont(TGPFontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    ~TGPFont() override;

private:
    friend class TGPGraphics;
    GpFont* nativeFont = nullptr;
};

class TGPStringFormat : public TGdiplusBase {
public:
    explicit TGPStringFormat(INT formatFlags = 0, LANGID language = LANG_NEUTRAL);
    ~TGPStringFormat() override;

    Status SetAlignment(StringAlignment align);
    Status SetLineAlignment(StringAlignment align);
    Status SetTrimming(StringTrimming trimming);
    Status SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix);

private:
    friend class TGPGraphics;
    GpStringFormat* nativeFormat = nullptr;
};

class TGPImage : public TGdiplusBase {
public:
    // Decodes the stream's bytes (embedded colour management is not applied either way).
    explicit TGPImage(IStream* stream, bool useEmbeddedColorManagement = false);
    ~TGPImage() override;

    UINT GetWidth();
    UINT GetHeight();
    // ifMemoryBMP .. ifIcon by the raw format, ifUndefined for anything else.
    int GetFormat();

private:
    friend class TGPGraphics;
    GpImage* nativeImage = nullptr;
};
