// Internal state of the GDI+ objects and the helpers the GDI+ sources share.
#pragma once

#include "gdiplus/GdiPlus.h"
#include "gdi/GdiQt.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <optional>
#include <vector>

// Path point types as GDI+ stores them.
inline constexpr BYTE PathPointTypeStart = 0;
inline constexpr BYTE PathPointTypeLine = 1;
inline constexpr BYTE PathPointTypeBezier = 3;
inline constexpr BYTE PathPointTypeCloseSubpath = 0x80;

struct GpGraphics {
    HDC Dc = nullptr;
    SmoothingMode Smoothing = SmoothingModeNone;
    TextRenderingHint TextHint = TextRenderingHintSystemDefault;
    std::optional<QPainterPath> Clip; // none: no clip of our own
};

struct GpPen {
    QColor Color;
    REAL Width = 1;
    DashStyle Dash = DashStyleSolid;
    LineCap EndCap = LineCapFlat;
};

struct TSolidFillImpl final : GpSolidFill {
    QColor Color;
};

struct TLineGradientImpl final : GpLineGradient {
    GpRectF Rect;
    QColor Color1, Color2;
    LinearGradientMode Mode = LinearGradientModeHorizontal;
    WrapMode Wrap = WrapModeTile;
};

struct GpPath {
    FillMode Fill = FillModeAlternate;
    std::vector<QPointF> Points;
    std::vector<BYTE> Types;
    bool FigureOpen = false; // the next figure element continues the last figure

    QPainterPath ToQt() const;
};

struct TPathGradientImpl final : GpPathGradient {
    GpPath Path;
    QPointF Center;
    ARGB CenterColor = 0xFFFFFFFFu;
    std::vector<ARGB> Surround; // one per path point
};

struct GpRegion {
    QPainterPath Area;
};

struct GpFontFamily {
    QString Family; // the installed family the name stands for
};

struct GpFont {
    QFont Font; // pixel size set; styles applied
};

struct GpStringFormat {
    INT Flags = 0;
    StringAlignment Align = StringAlignmentNear;
    StringAlignment LineAlign = StringAlignmentNear;
    StringTrimming Trimming = StringTrimmingCharacter;
    HotkeyPrefix Prefix = HotkeyPrefixNone;
};

struct GpImage {
    QImage Pixels; // ARGB32 premultiplied
    GUID Format;
};

namespace GdipImpl {

inline QColor ToQColor(ARGB c) {
    return QColor::fromRgba(static_cast<QRgb>(c));
}

// The device context's painter set up for one GDI+ call: render hints, the graphics' own clip,
// and (with pixelCentres) world coordinates shifted so whole coordinates hit pixel centres.
// Painter() is null when the context has no surface.
class TPaintScope {
public:
    TPaintScope(GpGraphics* graphics, bool pixelCentres);
    ~TPaintScope();
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;
    QPainter* Painter() const { return P; }
    // The shift applied to world coordinates (0.5 for anti-aliased geometry, else 0).
    double Offset() const { return Offset_; }

private:
    GpGraphics* G;
    QPainter* P;
    double Offset_ = 0;
};

// Whether a GUI application exists (fonts and text need one).
bool FontsAvailable();

} // namespace GdipImpl
