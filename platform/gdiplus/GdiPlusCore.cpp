// GDI+ start-up, memory, graphics, pens, brushes, paths and regions, drawn with QPainter.
//
// Sections: 1 start-up and memory - 2 paths - 3 pens and brushes - 4 regions - 5 graphics and
// painting (pen strokes with end caps, gradient fills, the path-gradient texture).
#include "gdiplus/GdiPlusPrivate.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>

using namespace GdipImpl;

// ---------------------------------------------------------------------------------------------
// 1. Start-up and memory

namespace {

struct TStartupState {
    std::mutex Lock;
    std::set<ULONG_PTR> Tokens;
    ULONG_PTR NextToken = 1;
};

TStartupState& Startup() {
    static TStartupState state;
    return state;
}

Status HookProc(ULONG_PTR* token) {
    if (!token) return InvalidParameter;
    *token = 0;
    return Ok;
}
void UnhookProc(ULONG_PTR) {}

bool Running() {
    auto& s = Startup();
    std::lock_guard<std::mutex> guard(s.Lock);
    return !s.Tokens.empty();
}

} // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (!token || !input) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread && !output) return InvalidParameter;
    if (output) {
        // There is no background thread to hook; the hooks do nothing.
        output->NotificationHook = HookProc;
        output->NotificationUnhook = UnhookProc;
    }
    auto& s = Startup();
    std::lock_guard<std::mutex> guard(s.Lock);
    *token = s.NextToken++;
    s.Tokens.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    auto& s = Startup();
    std::lock_guard<std::mutex> guard(s.Lock);
    s.Tokens.erase(token);
}

void* GdipAlloc(std::size_t size) {
    if (!Running()) return nullptr;
    return std::malloc(size ? size : 1);
}

void GdipFree(void* memory) {
    std::free(memory);
}

// ---------------------------------------------------------------------------------------------
// 2. Paths

QPainterPath GpPath::ToQt() const {
    QPainterPath q;
    q.setFillRule(Fill == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    std::size_t n = Points.size();
    for (std::size_t i = 0; i < n; ++i) {
        BYTE type = Types[i] & 0x07;
        if (type == PathPointTypeStart) {
            q.moveTo(Points[i]);
        } else if (type == PathPointTypeBezier && i + 2 < n) {
            q.cubicTo(Points[i], Points[i + 1], Points[i + 2]);
            i += 2;
        } else {
            q.lineTo(Points[i]);
        }
        if (Types[i] & PathPointTypeCloseSubpath) q.closeSubpath();
    }
    return q;
}

namespace {

// Appends a point that starts a figure or continues the open one.
void AddFirst(GpPath* path, QPointF p) {
    path->Points.push_back(p);
    path->Types.push_back(path->FigureOpen ? PathPointTypeLine : PathPointTypeStart);
    path->FigureOpen = true;
}

void AddPoint(GpPath* path, QPointF p, BYTE type) {
    path->Points.push_back(p);
    path->Types.push_back(type);
}

void CloseLast(GpPath* path) {
    if (!path->Types.empty()) path->Types.back() |= PathPointTypeCloseSubpath;
    path->FigureOpen = false;
}

// The parametric angle (radians) of the point at the true angle (degrees) on an ellipse.
double ParametricAngle(double degrees, double rx, double ry) {
    double a = degrees * M_PI / 180.0;
    if (rx <= 0 || ry <= 0) return a;
    double t = std::atan2(std::sin(a) * rx, std::cos(a) * ry);
    // Keep the turn count of the true angle so multi-turn sweeps stay monotonic.
    double turns = std::floor((a + M_PI) / (2 * M_PI));
    t += turns * 2 * M_PI;
    while (t < a - M_PI)
        t += 2 * M_PI;
    while (t > a + M_PI)
        t -= 2 * M_PI;
    return t;
}

// Adds an elliptical arc as Bezier segments of at most 90 degrees each.
void AddArcPoints(GpPath* path, double x, double y, double w, double h, double start, double sweep) {
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    sweep = std::clamp(sweep, -360.0, 360.0);
    auto at = [&](double t) { return QPointF(cx + rx * std::cos(t), cy + ry * std::sin(t)); };
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / 90.0 - 1e-9)));
    double t0 = ParametricAngle(start, rx, ry);
    AddFirst(path, at(t0));
    for (int k = 1; k <= segments; ++k) {
        double t1 = ParametricAngle(start + sweep * k / segments, rx, ry);
        if (std::abs(sweep) >= 360.0 - 1e-9) t1 = t0 + (sweep > 0 ? 1 : -1) * M_PI / 2; // full turns
        double kappa = 4.0 / 3.0 * std::tan((t1 - t0) / 4);
        QPointF p0 = at(t0), p1 = at(t1);
        QPointF d0(-rx * std::sin(t0), ry * std::cos(t0)), d1(-rx * std::sin(t1), ry * std::cos(t1));
        AddPoint(path, p0 + kappa * d0, PathPointTypeBezier);
        AddPoint(path, p1 - kappa * d1, PathPointTypeBezier);
        AddPoint(path, p1, PathPointTypeBezier);
        t0 = t1;
    }
}

} // namespace

Status GdipCreatePath(GpFillMode fillMode, GpPath** path) {
    if (!path) return InvalidParameter;
    *path = nullptr;
    if (fillMode != FillModeAlternate && fillMode != FillModeWinding) return InvalidParameter;
    *path = new GpPath;
    (*path)->Fill = fillMode;
    return Ok;
}

Status GdipDeletePath(GpPath* path) {
    if (!path) return InvalidParameter;
    delete path;
    return Ok;
}

Status GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2) {
    if (!path) return InvalidParameter;
    AddFirst(path, QPointF(x1, y1));
    AddPoint(path, QPointF(x2, y2), PathPointTypeLine);
    return Ok;
}

Status GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                      REAL sweepAngle) {
    if (!path || width <= 0 || height <= 0) return InvalidParameter;
    AddArcPoints(path, x, y, width, height, startAngle, sweepAngle);
    return Ok;
}

Status GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
    if (!path) return InvalidParameter;
    path->FigureOpen = false;
    AddArcPoints(path, x, y, width, height, 0, 360);
    CloseLast(path);
    return Ok;
}

Status GdipAddPathPolygonI(GpPath* path, const GpPoint* points, INT count) {
    if (!path || !points || count < 3) return InvalidParameter;
    path->FigureOpen = false;
    AddFirst(path, QPointF(points[0].X, points[0].Y));
    for (INT i = 1; i < count; ++i)
        AddPoint(path, QPointF(points[i].X, points[i].Y), PathPointTypeLine);
    CloseLast(path);
    return Ok;
}

Status GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count) {
    if (!path || !points || count < 2) return InvalidParameter;
    const double tension = 0.5;
    auto pt = [&](INT i) {
        i = std::clamp(i, 0, count - 1);
        return QPointF(points[i].X, points[i].Y);
    };
    AddFirst(path, pt(0));
    for (INT i = 0; i + 1 < count; ++i) {
        QPointF c1 = pt(i) + (pt(i + 1) - pt(i - 1)) * (tension / 3);
        QPointF c2 = pt(i + 1) - (pt(i + 2) - pt(i)) * (tension / 3);
        AddPoint(path, c1, PathPointTypeBezier);
        AddPoint(path, c2, PathPointTypeBezier);
        AddPoint(path, pt(i + 1), PathPointTypeBezier);
    }
    return Ok;
}

Status GdipClosePathFigure(GpPath* path) {
    if (!path) return InvalidParameter;
    CloseLast(path);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// 3. Pens and brushes

Status GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen) {
    if (!pen) return InvalidParameter;
    *pen = nullptr;
    if (unit != UnitWorld && unit != UnitPixel) return InvalidParameter;
    if (!std::isfinite(width)) return InvalidParameter;
    *pen = new GpPen;
    (*pen)->Color = ToQColor(color);
    (*pen)->Width = std::abs(width);
    return Ok;
}

Status GdipDeletePen(GpPen* pen) {
    if (!pen) return InvalidParameter;
    delete pen;
    return Ok;
}

Status GdipSetPenDashStyle(GpPen* pen, GpDashStyle style) {
    if (!pen || style < DashStyleSolid || style > DashStyleDashDotDot) return InvalidParameter;
    pen->Dash = style;
    return Ok;
}

Status GdipSetPenEndCap(GpPen* pen, GpLineCap cap) {
    if (!pen) return InvalidParameter;
    switch (cap) {
    case LineCapFlat:
    case LineCapSquare:
    case LineCapRound:
    case LineCapTriangle:
    case LineCapNoAnchor:
    case LineCapSquareAnchor:
    case LineCapRoundAnchor:
    case LineCapDiamondAnchor:
    case LineCapArrowAnchor:
        pen->EndCap = cap;
        return Ok;
    default:
        return InvalidParameter;
    }
}

Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    if (!brush) return InvalidParameter;
    auto* b = new TSolidFillImpl;
    b->Color = ToQColor(color);
    *brush = b;
    return Ok;
}

Status GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                   GpWrapMode wrapMode, GpLineGradient** brush) {
    if (!brush) return InvalidParameter;
    *brush = nullptr;
    if (!rect || !(rect->Width > 0) || !(rect->Height > 0)) return InvalidParameter;
    if (mode < LinearGradientModeHorizontal || mode > LinearGradientModeBackwardDiagonal)
        return InvalidParameter;
    if (wrapMode < WrapModeTile || wrapMode > WrapModeClamp) return InvalidParameter;
    auto* b = new TLineGradientImpl;
    b->Rect = *rect;
    b->Color1 = ToQColor(color1);
    b->Color2 = ToQColor(color2);
    b->Mode = mode;
    b->Wrap = wrapMode;
    *brush = b;
    return Ok;
}

namespace {

// The area-weighted centre of the flattened path (the mean of its points when it has no area).
QPointF PathCentre(const GpPath& path) {
    const QPainterPath q = path.ToQt();
    double area = 0, cx = 0, cy = 0;
    for (const QPolygonF& poly : q.toSubpathPolygons()) {
        for (int i = 0; i < poly.size(); ++i) {
            QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            double cross = a.x() * b.y() - b.x() * a.y();
            area += cross;
            cx += (a.x() + b.x()) * cross;
            cy += (a.y() + b.y()) * cross;
        }
    }
    if (std::abs(area) > 1e-9) return QPointF(cx / (3 * area), cy / (3 * area));
    QPointF sum;
    for (const QPointF& p : path.Points)
        sum += p;
    return path.Points.empty() ? QPointF() : sum / static_cast<double>(path.Points.size());
}

TPathGradientImpl* PathGradientOf(GpPathGradient* brush) {
    return dynamic_cast<TPathGradientImpl*>(brush);
}

} // namespace

Status GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush) {
    if (!brush) return InvalidParameter;
    *brush = nullptr;
    if (!path || path->Points.size() < 2) return InvalidParameter;
    auto* b = new TPathGradientImpl;
    b->Path = *path;
    b->Center = PathCentre(*path);
    b->Surround.assign(path->Points.size(), 0xFFFFFFFFu);
    *brush = b;
    return Ok;
}

Status GdipDeleteBrush(GpBrush* brush) {
    if (!brush) return InvalidParameter;
    delete brush;
    return Ok;
}

Status GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB color) {
    TPathGradientImpl* b = PathGradientOf(brush);
    if (!b) return InvalidParameter;
    b->CenterColor = color;
    return Ok;
}

Status GdipSetPathGradientCenterPointI(GpPathGradient* brush, const GpPoint* point) {
    TPathGradientImpl* b = PathGradientOf(brush);
    if (!b || !point) return InvalidParameter;
    b->Center = QPointF(point->X, point->Y);
    return Ok;
}

Status GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count) {
    TPathGradientImpl* b = PathGradientOf(brush);
    if (!b || !count) return InvalidParameter;
    *count = static_cast<INT>(b->Path.Points.size());
    return Ok;
}

Status GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* colors, INT* count) {
    TPathGradientImpl* b = PathGradientOf(brush);
    if (!b || !colors || !count) return InvalidParameter;
    INT points = static_cast<INT>(b->Surround.size());
    if (*count <= 0 || *count > points) return InvalidParameter;
    for (INT i = 0; i < points; ++i)
        b->Surround[static_cast<std::size_t>(i)] = colors[std::min(i, *count - 1)];
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// 4. Regions

Status GdipCreateRegionPath(GpPath* path, GpRegion** region) {
    if (!region) return InvalidParameter;
    *region = nullptr;
    if (!path) return InvalidParameter;
    *region = new GpRegion;
    (*region)->Area = path->ToQt();
    return Ok;
}

Status GdipDeleteRegion(GpRegion* region) {
    if (!region) return InvalidParameter;
    delete region;
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// 5. Graphics and painting

namespace GdipImpl {

bool FontsAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

TPaintScope::TPaintScope(GpGraphics* graphics, bool pixelCentres)
    : G(graphics), P(LockPainter(graphics->Dc)) {
    if (!P) return;
    bool smooth = G->Smoothing == SmoothingModeAntiAlias || G->Smoothing == SmoothingModeAntiAlias8x8 ||
                  G->Smoothing == SmoothingModeHighQuality;
    P->setRenderHint(QPainter::Antialiasing, smooth);
    P->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // GDI+ brushes are placed in world coordinates; the device context's brush origin (which
    // follows its viewport) is for GDI's pattern brushes only.
    P->setBrushOrigin(0, 0);
    // GDI+ puts pixel centres on whole coordinates, Qt at +0.5: world coordinates are shifted.
    // Aliased fills cover the pixels whose centres lie inside; a tiny bias settles centres that
    // fall exactly on an edge as GDI+ does (left and top edges in, right and bottom edges out)
    // whichever way the surface's rows run. The clip is set the same way, without smoothing.
    const double bias = 1.0 / 64;
    P->translate(0.5 - bias, 0.5 - bias);
    if (G->Clip) {
        P->setRenderHint(QPainter::Antialiasing, false);
        P->setClipPath(*G->Clip, Qt::IntersectClip);
    }
    P->setRenderHint(QPainter::Antialiasing, smooth);
    Offset_ = !pixelCentres ? 0.0 : smooth ? 0.5 : 0.5 - bias;
    P->translate(Offset_ - (0.5 - bias), Offset_ - (0.5 - bias));
}

TPaintScope::~TPaintScope() {
    if (P) UnlockPainter(G->Dc);
}

} // namespace GdipImpl

namespace {

// A rectangle far beyond any surface: "no clip" for the combine modes that need an area.
QPainterPath Everything() {
    QPainterPath p;
    p.addRect(QRectF(-1e6, -1e6, 2e6, 2e6));
    return p;
}

QPen QtPen(const GpPen& pen) {
    QPen q(pen.Color, pen.Width);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    q.setMiterLimit(10);
    // Dash and gap lengths in pen widths, as GDI+ has them.
    switch (pen.Dash) {
    case DashStyleDash:
        q.setDashPattern({3, 1});
        break;
    case DashStyleDot:
        q.setDashPattern({1, 1});
        break;
    case DashStyleDashDot:
        q.setDashPattern({3, 1, 1, 1});
        break;
    case DashStyleDashDotDot:
        q.setDashPattern({3, 1, 1, 1, 1, 1});
        break;
    default:
        break;
    }
    return q;
}

// The shape an end cap adds at point e of a line running in direction d (unit), for pen width w.
// Anchor caps are twice the pen width; the arrow's tip sits on the end point and the line stops
// at its base. 'cut' receives the part of the line the cap replaces.
QPainterPath CapShape(LineCap cap, QPointF e, QPointF d, double w, QPainterPath& cut) {
    QPointF n(-d.y(), d.x());
    QPainterPath s;
    switch (cap) {
    case LineCapSquare:
        s.addPolygon(QPolygonF({e + n * (w / 2), e + n * (w / 2) + d * (w / 2), e - n * (w / 2) + d * (w / 2),
                                e - n * (w / 2)}));
        break;
    case LineCapRound:
        s.addEllipse(e, w / 2, w / 2);
        break;
    case LineCapTriangle:
        s.addPolygon(QPolygonF({e + n * (w / 2), e + d * (w / 2), e - n * (w / 2)}));
        break;
    case LineCapSquareAnchor:
        s.addPolygon(QPolygonF({e + (n + d) * w, e + (d - n) * w, e - (n + d) * w, e + (n - d) * w}));
        break;
    case LineCapRoundAnchor:
        s.addEllipse(e, w, w);
        break;
    case LineCapDiamondAnchor:
        s.addPolygon(QPolygonF({e + d * w, e + n * w, e - d * w, e - n * w}));
        break;
    case LineCapArrowAnchor: {
        QPointF base = e - d * (2 * w);
        s.addPolygon(QPolygonF({e, base + n * w, base - n * w}));
        s.closeSubpath();
        cut.addPolygon(QPolygonF({base + n * (2 * w), base + n * (2 * w) + d * (3 * w),
                                  base - n * (2 * w) + d * (3 * w), base - n * (2 * w)}));
        cut.closeSubpath();
        break;
    }
    default:
        break;
    }
    s.closeSubpath();
    return s;
}

// Strokes are filled outlines: Qt's thin-line drawing would cut the corners of 1-pixel frames.
// Caps at the ends of open figures join the same outline, filled once, so translucent pens
// don't darken where a cap and its line overlap.
void StrokePath(QPainter* p, const GpPen& pen, const QPainterPath& path, bool hasOpenFigures) {
    double w = pen.Width > 0 ? pen.Width : 1.0;
    QPen q = QtPen(pen);
    q.setWidthF(w);
    QPainterPathStroker stroker(q);
    QPainterPath outline = stroker.createStroke(path);
    if (pen.EndCap != LineCapFlat && pen.EndCap != LineCapNoAnchor && hasOpenFigures) {
        QPainterPath caps, cut;
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
            if (poly.size() < 2 || poly.isClosed()) continue;
            QPointF e = poly.last();
            int i = static_cast<int>(poly.size()) - 2;
            while (i > 0 && QLineF(poly[i], e).length() < 1e-6)
                --i;
            QLineF last(poly[i], e);
            if (last.length() < 1e-6) continue;
            QPointF d = (e - poly[i]) / last.length();
            caps = caps.united(CapShape(pen.EndCap, e, d, w, cut));
        }
        if (!cut.isEmpty()) outline = outline.subtracted(cut);
        outline = outline.united(caps);
    }
    outline.setFillRule(Qt::WindingFill);
    p->fillPath(outline, pen.Color);
}

bool HasOpenFigures(const GpPath& path) {
    bool open = false;
    for (std::size_t i = 0; i < path.Types.size(); ++i) {
        bool last = i + 1 == path.Types.size() || (path.Types[i + 1] & 0x07) == PathPointTypeStart;
        if (last) open = open || !(path.Types[i] & PathPointTypeCloseSubpath);
    }
    return open;
}

// The colours of a path gradient over the path's bounds: each outline segment forms a triangle
// with the centre whose colours blend between centre and outline colours. Only the part of the
// bounds inside limit (world pixels; empty: no limit) is computed. Texture pixel (i, j) holds the
// colour at world point (origin + (i, j)); the pixels computed do not depend on the limit.
QImage PathGradientTexture(const TPathGradientImpl& b, const QRect& limit, QPoint& origin) {
    struct TVertex {
        QPointF P;
        float C[4]; // red, green, blue, alpha in 0..255
    };
    auto vertex = [](QPointF p, ARGB c) {
        return TVertex{
            p, {float((c >> 16) & 0xFF), float((c >> 8) & 0xFF), float(c & 0xFF), float((c >> 24) & 0xFF)}};
    };
    std::vector<TVertex> ring;
    const auto& pts = b.Path.Points;
    const auto& types = b.Path.Types;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if ((types[i] & 0x07) == PathPointTypeBezier && i + 2 < pts.size() && !ring.empty()) {
            const TVertex start = ring.back();
            const TVertex end = vertex(pts[i + 2], b.Surround[i + 2]);
            QPointF p0 = start.P, p1 = pts[i], p2 = pts[i + 1], p3 = pts[i + 2];
            // Enough steps that no chord strays far from the curve.
            double length = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
            const int steps = std::clamp(static_cast<int>(length / 6), 2, 16);
            for (int k = 1; k <= steps; ++k) {
                double t = static_cast<double>(k) / steps, u = 1 - t;
                TVertex v = end;
                v.P = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                for (int c = 0; c < 4; ++c)
                    v.C[c] = float(start.C[c] + (end.C[c] - start.C[c]) * t);
                ring.push_back(v);
            }
            i += 2;
        } else {
            ring.push_back(vertex(pts[i], b.Surround[i]));
        }
    }
    // The full texture spans base + [0, width) x [0, height); coordinates below stay relative to
    // base so every pixel gets the same arithmetic whatever part is computed.
    QRectF bounds = b.Path.ToQt().boundingRect();
    const QPoint base(static_cast<int>(std::floor(bounds.left())) - 1,
                      static_cast<int>(std::floor(bounds.top())) - 1);
    const int width = static_cast<int>(std::ceil(bounds.right())) + 2 - base.x();
    const int height = static_cast<int>(std::ceil(bounds.bottom())) + 2 - base.y();
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > 16LL * 1024 * 1024)
        return QImage();
    const QRect full(0, 0, width, height);
    // out: the pixels returned; in: those whose coverage the edge pass reads.
    const QRect out = limit.isEmpty() ? full : full & limit.translated(-base);
    if (out.isEmpty()) return QImage();
    const QRect in = out.adjusted(-1, -1, 1, 1) & full;
    origin = base + out.topLeft();
    QImage img(out.width(), out.height(), QImage::Format_ARGB32_Premultiplied);
    std::vector<QRgb> colour(static_cast<std::size_t>(in.width()) * static_cast<std::size_t>(in.height()), 0);
    std::vector<unsigned char> covered(colour.size(), 0);
    const auto at = [&](int x, int y) {
        return static_cast<std::size_t>(y - in.top()) * static_cast<std::size_t>(in.width()) +
               static_cast<std::size_t>(x - in.left());
    };
    const TVertex centre = vertex(b.Center, b.CenterColor);
    const double cx = centre.P.x() - base.x(), cy = centre.P.y() - base.y();
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const TVertex& v1 = ring[k];
        const TVertex& v2 = ring[(k + 1) % ring.size()];
        const double x1 = v1.P.x() - base.x(), y1 = v1.P.y() - base.y();
        const double x2 = v2.P.x() - base.x(), y2 = v2.P.y() - base.y();
        const double det = (x1 - cx) * (y2 - cy) - (x2 - cx) * (y1 - cy);
        if (std::abs(det) < 1e-12) continue;
        const int left = std::max(in.left(), static_cast<int>(std::floor(std::min({cx, x1, x2}))));
        const int right = std::min(in.right(), static_cast<int>(std::ceil(std::max({cx, x1, x2}))));
        const int top = std::max(in.top(), static_cast<int>(std::floor(std::min({cy, y1, y2}))));
        const int bottom = std::min(in.bottom(), static_cast<int>(std::ceil(std::max({cy, y1, y2}))));
        // Each weight is linear in x along a row: w(x) = w0 + x * dw.
        const double d1 = (y2 - cy) / det, d2 = -(y1 - cy) / det;
        for (int y = top; y <= bottom; ++y) {
            // The span of the row where all weights may be non-negative, widened by a pixel on
            // each side; the exact test below decides each pixel in it.
            double lo = left, hi = right;
            const double w1 = (-cx * (y2 - cy) - (x2 - cx) * (y - cy)) / det;
            const double w2 = ((x1 - cx) * (y - cy) + cx * (y1 - cy)) / det;
            const auto narrow = [&](double w0, double dw) {
                if (std::abs(dw) < 1e-12) {
                    if (w0 < -1e-3) hi = lo - 1;
                    return;
                }
                const double x = -w0 / dw;
                if (dw > 0)
                    lo = std::max(lo, std::floor(x) - 1);
                else
                    hi = std::min(hi, std::ceil(x) + 1);
            };
            narrow(w1, d1);
            narrow(w2, d2);
            narrow(1 - w1 - w2, -d1 - d2);
            if (hi < lo) continue;
            const int from = static_cast<int>(lo), to = static_cast<int>(hi);
            for (int x = from; x <= to; ++x) {
                const double a1 = ((x - cx) * (y2 - cy) - (x2 - cx) * (y - cy)) / det;
                const double a2 = ((x1 - cx) * (y - cy) - (x - cx) * (y1 - cy)) / det;
                const double a0 = 1 - a1 - a2;
                const double eps = -1e-6;
                if (a0 < eps || a1 < eps || a2 < eps) continue;
                int c[4];
                for (int n = 0; n < 4; ++n)
                    c[n] = std::clamp(static_cast<int>(a0 * centre.C[n] + a1 * v1.C[n] + a2 * v2.C[n] + 0.5),
                                      0, 255);
                colour[at(x, y)] = qPremultiply(qRgba(c[0], c[1], c[2], c[3]));
                covered[at(x, y)] = 1;
            }
        }
    }
    // Edge pixels whose centres fall just outside take a neighbour's colour, so anti-aliased
    // edges blend towards the outline colour rather than towards nothing.
    for (int y = out.top(); y <= out.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y - out.top()));
        for (int x = out.left(); x <= out.right(); ++x) {
            QRgb& pixel = line[x - out.left()];
            pixel = colour[at(x, y)];
            if (covered[at(x, y)]) continue;
            const int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                const int nx = x + dx[k], ny = y + dy[k];
                if (!in.contains(nx, ny) || !covered[at(nx, ny)]) continue;
                pixel = colour[at(nx, ny)];
                break;
            }
        }
    }
    return img;
}

// Fills a shape (world coordinates, painter already shifted to pixel centres) with a brush.
Status FillShape(QPainter* p, double offset, GpBrush* brush, const QPainterPath& shape) {
    if (auto* solid = dynamic_cast<TSolidFillImpl*>(brush)) {
        p->fillPath(shape, solid->Color);
        return Ok;
    }
    if (auto* line = dynamic_cast<TLineGradientImpl*>(brush)) {
        QPointF from(0, 0), to(1, 0);
        if (line->Mode == LinearGradientModeVertical) to = QPointF(0, 1);
        if (line->Mode == LinearGradientModeForwardDiagonal) to = QPointF(1, 1);
        if (line->Mode == LinearGradientModeBackwardDiagonal) from = QPointF(1, 0), to = QPointF(0, 1);
        QLinearGradient g(from, to);
        g.setColorAt(0, line->Color1);
        g.setColorAt(1, line->Color2);
        g.setSpread(line->Wrap == WrapModeTile    ? QGradient::RepeatSpread
                    : line->Wrap == WrapModeClamp ? QGradient::PadSpread
                                                  : QGradient::ReflectSpread);
        QBrush q(g);
        const GpRectF& r = line->Rect;
        q.setTransform(QTransform(r.Width, 0, 0, r.Height, r.X, r.Y));
        p->fillPath(shape, q);
        return Ok;
    }
    if (auto* grad = dynamic_cast<TPathGradientImpl*>(brush)) {
        // Only the pixels that can show are computed: those of the shape inside the clip and the
        // device, with a margin for the half-pixel shifts between world and device.
        QRectF visible = shape.boundingRect();
        if (p->hasClipping()) visible &= p->clipBoundingRect();
        bool invertible = false;
        const QTransform toWorld = p->combinedTransform().inverted(&invertible);
        if (invertible && p->device())
            visible &= toWorld.mapRect(QRectF(0, 0, p->device()->width(), p->device()->height()));
        const QRect limit = visible.isEmpty()
                                ? QRect()
                                : QRect(QPoint(static_cast<int>(std::floor(visible.left())) - 2,
                                               static_cast<int>(std::floor(visible.top())) - 2),
                                        QPoint(static_cast<int>(std::ceil(visible.right())) + 2,
                                               static_cast<int>(std::ceil(visible.bottom())) + 2));
        if (limit.isEmpty()) return Ok; // nothing of the shape can show
        QPoint origin;
        QImage texture = PathGradientTexture(*grad, limit, origin);
        if (texture.isNull()) return Ok; // nothing inside the path to paint
        QBrush q(texture);
        q.setTransform(QTransform::fromTranslate(origin.x() - offset, origin.y() - offset));
        // A path gradient paints only inside its own path.
        QPainterPath own = grad->Path.ToQt();
        p->fillPath(shape == own ? shape : shape.intersected(own), q);
        return Ok;
    }
    return InvalidParameter;
}

} // namespace

Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
    if (!graphics) return InvalidParameter;
    *graphics = nullptr;
    if (!dc) return InvalidParameter;
    *graphics = new GpGraphics;
    (*graphics)->Dc = dc;
    return Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics) {
    if (!graphics) return InvalidParameter;
    delete graphics;
    return Ok;
}

Status GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
    if (!graphics || mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias8x8) return InvalidParameter;
    graphics->Smoothing = mode;
    return Ok;
}

Status GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint) {
    if (!graphics || hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
        return InvalidParameter;
    graphics->TextHint = hint;
    return Ok;
}

Status GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
    if (!graphics || !pen || !path) return InvalidParameter;
    TPaintScope scope(graphics, true);
    if (QPainter* p = scope.Painter()) StrokePath(p, *pen, path->ToQt(), HasOpenFigures(*path));
    return Ok;
}

Status GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
    if (!graphics || !brush || !path) return InvalidParameter;
    TPaintScope scope(graphics, true);
    QPainter* p = scope.Painter();
    return p ? FillShape(p, scope.Offset(), brush, path->ToQt()) : Ok;
}

Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    if (!graphics || !pen) return InvalidParameter;
    if (width < 0 || height < 0) return Ok; // GDI+ draws nothing for a negative extent
    TPaintScope scope(graphics, true);
    if (QPainter* p = scope.Painter()) {
        QPainterPath r;
        r.addRect(QRectF(x, y, width, height));
        StrokePath(p, *pen, r, false);
    }
    return Ok;
}

Status GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    if (!graphics || !brush) return InvalidParameter;
    if (width <= 0 || height <= 0) return Ok;
    TPaintScope scope(graphics, true);
    QPainter* p = scope.Painter();
    if (!p) return Ok;
    QPainterPath r;
    r.addRect(QRectF(x, y, width, height));
    return FillShape(p, scope.Offset(), brush, r);
}

Status GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode) {
    if (!graphics || !region) return InvalidParameter;
    const QPainterPath& area = region->Area;
    const std::optional<QPainterPath>& clip = graphics->Clip;
    switch (mode) {
    case CombineModeReplace:
        graphics->Clip = area;
        break;
    case CombineModeIntersect:
        graphics->Clip = clip ? clip->intersected(area) : area;
        break;
    case CombineModeUnion:
        if (clip) graphics->Clip = clip->united(area);
        break;
    case CombineModeXor: {
        QPainterPath c = clip ? *clip : Everything();
        graphics->Clip = c.united(area).subtracted(c.intersected(area));
        break;
    }
    case CombineModeExclude:
        graphics->Clip = (clip ? *clip : Everything()).subtracted(area);
        break;
    case CombineModeComplement:
        graphics->Clip = clip ? area.subtracted(*clip) : QPainterPath();
        break;
    default:
        return InvalidParameter;
    }
    return Ok;
}

Status GdipResetClip(GpGraphics* graphics) {
    if (!graphics) return InvalidParameter;
    graphics->Clip.reset();
    return Ok;
}
