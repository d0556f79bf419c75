// The GDI+ flat API subset the controls draw with: start-up, graphics on a device context, pens,
// brushes, paths, regions, fonts, string formats and images decoded from encoded bytes.
//
// Conventions:
// - Every function returns a Status; nothing throws. Null object arguments give InvalidParameter.
// - Coordinates are GDI+ world units (logical pixels of the device context) with pixel centres
//   on whole coordinates, so a 1-pixel line at x = 3 covers exactly column 3.
// - A graphics object draws through the device context's painter at each call, so GDI and GDI+
//   drawing interleave on the same surface. Objects belong to the user-interface thread.
// - Colours are ARGB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
// - Text is UTF-16 (WCHAR); a length of -1 means "up to the terminating zero".
#pragma once

#include "gdiplus/ComStream.h"
#include "kernel/WinTypes.h"

#include <cstdint>

using WCHAR = char16_t;
using REAL = float;
using ARGB = DWORD;
using ULONG_PTR = std::uintptr_t;
using LANGID = WORD;

inline constexpr LANGID LANG_NEUTRAL = 0;

enum Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};
using GpStatus = Status;

enum SmoothingMode : int {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
    SmoothingModeAntiAlias8x8 = 5,
};

enum TextRenderingHint : int {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

enum Unit : int {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};
using GpUnit = Unit;

enum DashStyle : int {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5,
};
using GpDashStyle = DashStyle;

enum LineCap : int {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    LineCapNoAnchor = 0x10,
    LineCapSquareAnchor = 0x11,
    LineCapRoundAnchor = 0x12,
    LineCapDiamondAnchor = 0x13,
    LineCapArrowAnchor = 0x14,
    LineCapCustom = 0xFF,
};
using GpLineCap = LineCap;

enum LinearGradientMode : int {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};

enum WrapMode : int {
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4,
};
using GpWrapMode = WrapMode;

enum FillMode : int {
    FillModeAlternate = 0,
    FillModeWinding = 1,
};
using GpFillMode = FillMode;

enum CombineMode : int {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

enum StringAlignment : int {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

enum StringTrimming : int {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5,
};

enum HotkeyPrefix : int {
    HotkeyPrefixNone = 0,
    HotkeyPrefixShow = 1,
    HotkeyPrefixHide = 2,
};

// String format flags (bits). NoWrap keeps each line on one line; LineLimit shows whole lines
// only; NoClip lets text reach outside the layout rectangle; MeasureTrailingSpaces counts them.
inline constexpr INT StringFormatFlagsDirectionRightToLeft = 0x0001;
inline constexpr INT StringFormatFlagsDirectionVertical = 0x0002;
inline constexpr INT StringFormatFlagsNoFitBlackBox = 0x0004;
inline constexpr INT StringFormatFlagsDisplayFormatControl = 0x0020;
inline constexpr INT StringFormatFlagsNoFontFallback = 0x0400;
inline constexpr INT StringFormatFlagsMeasureTrailingSpaces = 0x0800;
inline constexpr INT StringFormatFlagsNoWrap = 0x1000;
inline constexpr INT StringFormatFlagsLineLimit = 0x2000;
inline constexpr INT StringFormatFlagsNoClip = 0x4000;

// Font style bits.
inline constexpr INT FontStyleRegular = 0;
inline constexpr INT FontStyleBold = 1;
inline constexpr INT FontStyleItalic = 2;
inline constexpr INT FontStyleBoldItalic = 3;
inline constexpr INT FontStyleUnderline = 4;
inline constexpr INT FontStyleStrikeout = 8;

// ---------------------------------------------------------------------------------------------
// Records

struct GpPointF {
    REAL X = 0;
    REAL Y = 0;
};
struct GpPoint {
    INT X = 0;
    INT Y = 0;
};
struct GpRectF {
    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;
};

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// Raw image formats, as GDI+ identifies them.
inline constexpr GUID ImageFormatUndefined = {
    0xb96b3ca9, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatMemoryBMP = {
    0xb96b3caa, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatBMP = {
    0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatEMF = {
    0xb96b3cac, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatWMF = {
    0xb96b3cad, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatJPEG = {
    0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatPNG = {
    0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatGIF = {
    0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatTIFF = {
    0xb96b3cb1, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatEXIF = {
    0xb96b3cb2, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatIcon = {
    0xb96b3cb5, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// ---------------------------------------------------------------------------------------------
// Native objects: opaque; brushes share one base so any brush passes where a GpBrush is taken.

struct GpGraphics;
struct GpPen;
struct GpBrush {
    virtual ~GpBrush() = default;

protected:
    GpBrush() = default;
};
struct GpSolidFill : GpBrush {};
struct GpLineGradient : GpBrush {};
struct GpPathGradient : GpBrush {};
struct GpPath;
struct GpRegion;
struct GpFontFamily;
struct GpFontCollection;
struct GpFont;
struct GpStringFormat;
struct GpImage;

// ---------------------------------------------------------------------------------------------
// Start-up and memory

using DebugEventProc = void (*)(int level, char* message);
using NotificationHookProc = Status (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook = nullptr;
    NotificationUnhookProc NotificationUnhook = nullptr;
};

// Starts the library (nested start-ups are counted; each token is shut down once). Version 1
// only; with SuppressBackgroundThread the output record is required and receives the hooks.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends the start-up the token stands for; unknown or repeated tokens are ignored.
void GdiplusShutdown(ULONG_PTR token);
// Memory for objects that live with the library: null while it is not started.
void* GdipAlloc(std::size_t size);
void GdipFree(void* memory);

// ---------------------------------------------------------------------------------------------
// Graphics

Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
Status GdipDeleteGraphics(GpGraphics* graphics);
Status GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
Status GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
Status GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
Status GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);
Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
Status GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
Status GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                      const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush);
// boundingBox receives the box of the laid-out text; codepointsFitted and linesFilled may be null.
Status GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                         const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                         INT* codepointsFitted, INT* linesFilled);
Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height);
Status GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode);
Status GdipResetClip(GpGraphics* graphics);

// ---------------------------------------------------------------------------------------------
// Pens

Status GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
Status GdipDeletePen(GpPen* pen);
Status GdipSetPenDashStyle(GpPen* pen, GpDashStyle style);
Status GdipSetPenEndCap(GpPen* pen, GpLineCap cap);

// ---------------------------------------------------------------------------------------------
// Brushes

Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
Status GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                   GpWrapMode wrapMode, GpLineGradient** brush);
// A brush that paints only inside the path: the centre colour at the centre point, blending to
// the surround colour of each path point at the outline.
Status GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush);
Status GdipDeleteBrush(GpBrush* brush);
Status GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB color);
Status GdipSetPathGradientCenterPointI(GpPathGradient* brush, const GpPoint* point);
Status GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count);
// Colours for the first *count path points (the last colour continues to the rest); a count of
// 0 or above the point count is InvalidParameter.
Status GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* colors, INT* count);

// ---------------------------------------------------------------------------------------------
// Paths. Figures are built from lines and Bezier curves as GDI+ stores them; arcs take angles in
// degrees measured clockwise from the x axis (y grows downwards), a negative sweep runs
// counter-clockwise; curves are cardinal splines of tension 0.5 through the points.

Status GdipCreatePath(GpFillMode fillMode, GpPath** path);
Status GdipDeletePath(GpPath* path);
Status GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
Status GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                      REAL sweepAngle);
Status GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height);
Status GdipAddPathPolygonI(GpPath* path, const GpPoint* points, INT count);
Status GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count);
Status GdipClosePathFigure(GpPath* path);

// ---------------------------------------------------------------------------------------------
// Regions

Status GdipCreateRegionPath(GpPath* path, GpRegion** region);
Status GdipDeleteRegion(GpRegion* region);

// ---------------------------------------------------------------------------------------------
// Fonts. Family names go through the platform's font table (so "Tahoma" or "Segoe UI" find the
// installed stand-in); an unknown name is FontFamilyNotFound. The collection must be null.

Status GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
Status GdipDeleteFontFamily(GpFontFamily* family);
Status GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, INT unit, GpFont** font);
Status GdipDeleteFont(GpFont* font);

// ---------------------------------------------------------------------------------------------
// String formats: alignment near, line alignment near, trimming character and no hot-key prefix
// when created.

Status GdipCreateStringFormat(INT formatFlags, LANGID language, GpStringFormat** format);
Status GdipDeleteStringFormat(GpStringFormat* format);
Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
Status GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming);
Status GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT hotkeyPrefix);

// ---------------------------------------------------------------------------------------------
// Images decoded from a stream of encoded bytes (BMP, PNG, JPEG, GIF, icon). The whole stream,
// from its start, is read; undecodable bytes give UnknownImageFormat.

Status GdipLoadImageFromStream(IStream* stream, GpImage** image);
Status GdipLoadImageFromStreamICM(IStream* stream, GpImage** image);
Status GdipDisposeImage(GpImage* image);
Status GdipGetImageWidth(GpImage* image, UINT* width);
Status GdipGetImageHeight(GpImage* image, UINT* height);
Status GdipGetImageRawFormat(GpImage* image, GUID* format);
