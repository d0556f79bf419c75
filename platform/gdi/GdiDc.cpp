// GDI device contexts: creation, selection, attributes, clipping, lines and shapes.
//
// Sections: shape helpers (runs, regions, pens) - device contexts and the painter bridge -
// attributes - clipping - lines and shapes.
#include "gdi/GdiPrivate.h"
#include "gdi/GdiQt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numbers>
#include <unordered_set>

namespace GdiImpl {
namespace {
// Guards the registry of live DCs. AddDc, RemoveDc and DcOf each hold it while they read or change
// the set.
std::mutex dcLock;
// Every TDc handed out as an HDC is registered here. DcOf turns a handle back into a TDc only if
// its address is in the set, so a deleted or unknown handle yields null instead of a pointer into
// freed memory. The set is created on first use and is never destroyed.
std::unordered_set<TDc*>& Dcs() {
    static auto* set = new std::unordered_set<TDc*>();
    return *set;
}

// Gives a new DC the stock black pen, white brush and system font, so that a pen, brush and font
// are selected before anything is drawn or swapped by SelectObject.
void SetDefaults(TDc& d) {
    d.S.Pen = LookupAs<TPen>(GetStockObject(BLACK_PEN), TKind::Pen);
    d.S.Brush = LookupAs<TBrush>(GetStockObject(WHITE_BRUSH), TKind::Brush);
    d.S.Font = LookupAs<TFont>(GetStockObject(SYSTEM_FONT), TKind::Font);
}

// The handle is the TDc's own address. It becomes valid for DcOf only once inserted here.
HDC AddDc(TDc* d) {
    std::lock_guard lock(dcLock);
    Dcs().insert(d);
    return reinterpret_cast<HDC>(d);
}

// True only if d was registered. Callers remove a DC before deleting it, so later DcOf calls with
// the stale handle return null.
bool RemoveDc(TDc* d) {
    std::lock_guard lock(dcLock);
    return Dcs().erase(d) == 1;
}
} // namespace

// A null handle returns at once without taking the lock. Any other value counts as a TDc only when
// its address is in the registry.
TDc* DcOf(HDC dc) {
    if (!dc) return nullptr;
    std::lock_guard lock(dcLock);
    auto* d = reinterpret_cast<TDc*>(dc);
    return Dcs().count(d) ? d : nullptr;
}

// Maps DC pixel coordinates onto the painter's device. A painter DC reuses the world transform
// captured when it was created. A memory DC with no bitmap, or a top-down one, needs no change. A
// bottom-up bitmap flips y as y' = Height - y: with Height 100, pixel row 0 spans y 100 down to
// 99, so it lands on the image's last row.
QTransform TDc::DeviceTransform() const {
    if (!Memory) return ExternalBase;
    if (!S.Bitmap || S.Bitmap->TopDown) return QTransform();
    return QTransform(1, 0, 0, -1, 0, S.Bitmap->Height);
}

// The surface rectangle, cut down to the clip when one is set. S.Clip is stored in device pixels:
// IntersectClipRect and ExcludeClipRect shift logical rectangles by Dx(), Dy() before combining
// them.
QRegion TDc::Visible() const {
    QRegion r(0, 0, SurfaceWidth(), SurfaceHeight());
    return S.HasClip ? r.intersected(S.Clip) : r;
}

// A box outside which nothing drawn can land, in the coordinates the drawing calls receive, since
// the final shift undoes the Dx(), Dy() offset that Painter adds. Callers use it to skip
// rasterising invisible pixels. A memory DC bounds it by its surface. A painter DC bounds it by
// the painter's device mapped back through the base transform. Any other DC leaves a null
// rectangle.
QRect TDc::ReachBox() const {
    QRect device;
    if (Memory) {
        device = QRect(0, 0, SurfaceWidth(), SurfaceHeight());
    } else if (External && External->device()) {
        // The caller's painter draws unclipped onto its whole device.
        const QPaintDevice* pd = External->device();
        bool invertible = false;
        const QTransform toDc = ExternalBase.inverted(&invertible);
        // With no inverse nothing can be culled. The ±2^29 box leaves room for the padding that
        // ShapeLimit adds without overflowing an int.
        if (!invertible) return QRect(QPoint(-(1 << 29), -(1 << 29)), QPoint(1 << 29, 1 << 29));
        // mapRect returns the bounding box of the mapped device rectangle. The extra pixel on each
        // side absorbs rounding at its edges.
        device = toDc.mapRect(QRect(0, 0, pd->width(), pd->height())).adjusted(-1, -1, 1, 1);
    }
    // The painter's clip holds the rest: only the clip's bounding box narrows the reach.
    if (S.HasClip) device = device.intersected(S.Clip.boundingRect());
    return device.translated(-Dx(), -Dy());
}

// Returns the painter to draw with, reset on every call to a fixed state: no antialiasing or
// smoothing, source-over, full opacity, no pen or brush, a transparent background and the DC's
// clip. A memory DC builds its own painter over a view of the selected bitmap on first use and
// keeps it until EndPainter. The result is null for a memory DC with no bitmap or a DC without a
// painter. Drawing calls then draw nothing but still report success.
QPainter* TDc::Painter() {
    QPainter* p = External;
    if (Memory) {
        if (!S.Bitmap) return nullptr;
        if (!Own) {
            // View is a member, so the image the painter draws on lives as long as Own does.
            View = S.Bitmap->View();
            Own = std::make_unique<QPainter>(&View);
        }
        p = Own.get();
    }
    if (!p) return nullptr;
    QTransform device = DeviceTransform();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setOpacity(1.0);
    // The clip is applied while the world transform is only the device transform, so the painter
    // reads S.Clip in device pixels. The Dx(), Dy() translation added afterwards moves drawing
    // only, not the clip.
    p->setWorldTransform(device);
    // Clipping is removed by dropping the painter's clip, not by disabling it: a clip set later
    // on the same painter would otherwise stay disabled and be ignored.
    if (S.HasClip) {
        p->setClipRegion(S.Clip);
    } else if (p->hasClipping()) {
        p->setClipRegion(QRegion(), Qt::NoClip);
        p->setClipping(false);
    }
    p->setWorldTransform(QTransform::fromTranslate(Dx(), Dy()) * device);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::NoBrush);
    p->setBackgroundMode(Qt::TransparentMode);
    // Subtracting the same offset that the world transform adds keeps brush patterns anchored at
    // S.BrushOrg.
    p->setBrushOrigin(S.BrushOrg.x - Dx(), S.BrushOrg.y - Dy());
    return p;
}

// The painter is destroyed before the image it paints on. The next Painter call builds a new one
// over the bitmap selected at that time, which is why bitmap changes in SelectObject and RestoreDC
// call this.
void TDc::EndPainter() {
    Own.reset();
    View = QImage();
}

namespace {
// Sets the painter's mode for a ROP2 mix; false when nothing is to be drawn. May change colour.
bool ApplyRop2(QPainter* p, int rop2, QColor& color) {
    using M = QPainter::CompositionMode;
    // R2_COPYPEN and any unlisted value fall through to plain source-over with the colour
    // unchanged.
    M mode = QPainter::CompositionMode_SourceOver;
    switch (rop2) {
    case R2_BLACK:
        color = Qt::black;
        break;
    case R2_WHITE:
        color = Qt::white;
        break;
    case R2_NOP:
        return false;
    // Drawn as the inverted colour in source-over mode. For example, (200, 10, 0) becomes (55,
    // 245, 255).
    case R2_NOTCOPYPEN:
        color = QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
        break;
    // Only the destination matters here. The colour passed in is left alone, and whatever is
    // filled inverts the pixels.
    case R2_NOT:
        mode = QPainter::RasterOp_NotDestination;
        break;
    case R2_XORPEN:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case R2_NOTXORPEN:
        mode = QPainter::RasterOp_NotSourceXorDestination;
        break;
    case R2_MASKPEN:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case R2_MERGEPEN:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case R2_NOTMASKPEN:
        mode = QPainter::RasterOp_NotSourceOrNotDestination;
        break;
    case R2_NOTMERGEPEN:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case R2_MASKNOTPEN:
        mode = QPainter::RasterOp_NotSourceAndDestination;
        break;
    case R2_MASKPENNOT:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case R2_MERGENOTPEN:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case R2_MERGEPENNOT:
        mode = QPainter::RasterOp_SourceOrNotDestination;
        break;
    default:
        break;
    }
    // The mode stays on the painter for every fill that follows, until the next ApplyRop2 or
    // Painter call resets it.
    p->setCompositionMode(mode);
    return true;
}

// One-pixel-high runs, sorted into Y-X bands and merged, as a region.
QRegion RunsToRegion(std::vector<QRect> runs) {
    // Expects one-pixel-high runs. Sorting by row and then by left edge puts them in banded order.
    // A run on the same row that overlaps or touches the last merged one extends it: (3..5, y) and
    // (6..8, y) become (3..8, y), while (10..12, y) starts a new rectangle. setRects then receives
    // disjoint rectangles in row-then-column order, with no region unions.
    if (runs.empty()) return QRegion();
    std::sort(runs.begin(), runs.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    std::vector<QRect> merged;
    for (const QRect& r : runs) {
        if (!merged.empty() && merged.back().top() == r.top() && r.left() <= merged.back().right() + 1) {
            merged.back().setRight(std::max(merged.back().right(), r.right()));
        } else {
            merged.push_back(r);
        }
    }
    QRegion out;
    out.setRects(merged.data(), static_cast<int>(merged.size()));
    return out;
}

// Pen pixels gathered as horizontal runs, split into drawn (On) and gap (Off) pixels. Add grows
// the last run only when the new pixel is on the same row directly to its right. So (4,2), (5,2),
// (6,2) become one run 4..6, while a line walked leftwards, (6,2) then (5,2), gives two 1x1 runs.
struct TPenRuns {
    std::vector<QRect> On;
    std::vector<QRect> Off;
    void Add(std::vector<QRect>& list, int x, int y) {
        if (!list.empty() && list.back().top() == y && list.back().right() + 1 == x)
            list.back().setRight(x);
        else
            list.emplace_back(x, y, 1, 1);
    }
};

// Dash patterns of cosmetic pens, alternating on and off lengths.
const std::vector<int>& DashPattern(int style) {
    // Lengths in pixels, even entries on and odd entries off. The solid pattern is empty. Every
    // non-empty pattern here has a period of 24 pixels except dot (6) and alternate (2).
    static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3}, alternate{1, 1};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    case PS_ALTERNATE:
        return alternate;
    default:
        return solid;
    }
}

// Whether each pixel of one period of a pen's dash pattern is drawn.
struct TDashSteps {
    int Period = 0;
    std::array<bool, 32> On{};
    // Expands the pattern into one on/off flag per pixel, for up to 32 pixels. For example, dash
    // gives 18 true flags, then 6 false, and Period 24.
    explicit TDashSteps(int style) {
        const auto& pattern = DashPattern(style);
        for (std::size_t i = 0; i < pattern.size(); ++i)
            for (int k = 0; k < pattern[i] && Period < static_cast<int>(On.size()); ++k)
                On[static_cast<std::size_t>(Period++)] = i % 2 == 0;
        // An empty pattern becomes a single always-on step. Period 0 would make the modulo in
        // WalkLine divide by zero.
        if (Period == 0) On[static_cast<std::size_t>(Period++)] = true; // solid
    }
};

// i * minor and MinorSteps(i) * major can each reach about 2^64 when coordinates span the whole
// int range, which is beyond int64.
__extension__ typedef __int128 TWide; // products of two line lengths

// The steps of a Bresenham line from a to b (b excluded) that fall inside a box. The line takes
// n steps along its major axis; before step i it has made MinorSteps(i) steps along the minor one.
struct TLineWalk {
    // n and major are the longer axis distance, which is also the number of steps. minor is the
    // shorter distance, and half is the starting error major / 2.
    std::int64_t n = 0, major = 0, minor = 0, half = 0;
    explicit TLineWalk(QPoint a, QPoint b) {
        const std::int64_t dx = std::abs(std::int64_t(b.x()) - a.x()),
                           dy = std::abs(std::int64_t(b.y()) - a.y());
        n = major = std::max(dx, dy);
        minor = dx > dy ? dy : dx;
        half = major / 2;
    }
    // The error term runs half, half - minor, ... and takes a minor step (adding major) whenever
    // it would drop below zero; so it stays in [0, major).
    std::int64_t MinorSteps(std::int64_t i) const {
        // Both branches compute ceil(num / major): the negative branch relies on integer division
        // truncating towards zero. Example with major 5, minor 2, half 2: i = 2 gives num 2 and
        // one minor step; i = 4 gives num 6 and two steps. Walking the loop from the start gives
        // the same counts.
        const TWide num = TWide(i) * minor - half;
        return static_cast<std::int64_t>(num >= 0 ? (num + major - 1) / major : -((-num) / major));
    }
    std::int64_t ErrorAt(std::int64_t i) const {
        // The error term just before step i. With the numbers above, i = 3 gives 2 - 6 + 5 = 1,
        // which matches the walked loop.
        return static_cast<std::int64_t>(TWide(half) - TWide(i) * minor + TWide(MinorSteps(i)) * major);
    }
};

// Steps i (0 <= i < n) whose coordinate start + sign * f(i) lies within lo..hi, f non-decreasing.
template <class F>
bool StepRange(std::int64_t start, int sign, std::int64_t lo, std::int64_t hi, std::int64_t& first,
               std::int64_t& last, F f) {
    // Wanted: f(i) within [fLo, fHi].
    const std::int64_t fLo = sign > 0 ? lo - start : start - hi, fHi = sign > 0 ? hi - start : start - lo;
    // first and last come in as the current range and are narrowed in place. The range is empty
    // when even its ends cannot reach the wanted interval.
    std::int64_t a = first, b = last;
    if (a > b || f(a) > fHi || f(b) < fLo) return false;
    // First i with f(i) >= fLo.
    std::int64_t l = a, r = b;
    while (l < r) {
        // This midpoint form cannot overflow, and it rounds down, so r = mid always makes
        // progress.
        const std::int64_t mid = l + (r - l) / 2;
        if (f(mid) >= fLo)
            r = mid;
        else
            l = mid + 1;
    }
    first = l;
    // Last i with f(i) <= fHi.
    l = first, r = b;
    while (l < r) {
        // This search rounds up, so l = mid moves forward even when l and r differ by one.
        const std::int64_t mid = l + (r - l + 1) / 2;
        if (f(mid) <= fHi)
            l = mid;
        else
            r = mid - 1;
    }
    last = l;
    return first <= last;
}

// Walks the pixels of the line from a to b without b (Bresenham), styled from phase on, calling
// plot(x, y, on) for each. Only the pixels inside the box are walked (the same pixels as walking
// the whole line; the phase counts all).
template <class Plot>
void WalkLine(QPoint a, QPoint b, const TDashSteps& dash, int& phase, const QRect& box, Plot&& plot) {
    const TLineWalk walk(a, b);
    // Only the phase within one period of the pattern matters; kept there, it cannot overflow.
    const std::int64_t period = dash.Period;
    const std::int64_t phase0 = phase;
    // The phase advances by the full segment length before any early return. A segment that is
    // empty or lies outside the box still moves the dash pattern on for the next segment. Period
    // is at least 1, so the result stays in 0 .. period-1.
    phase = static_cast<int>((phase0 + walk.n) % period);
    // A zero-length segment has no pixels, because its end point is excluded.
    if (walk.n == 0 || box.isEmpty()) return;
    // When dx equals dy the walk is y-major. On a diagonal both axes step every time, so the
    // pixels are the same.
    const bool xMajor = std::abs(std::int64_t(b.x()) - a.x()) > std::abs(std::int64_t(b.y()) - a.y());
    const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    const int sMajor = xMajor ? sx : sy, sMinor = xMajor ? sy : sx;
    const std::int64_t aMajor = xMajor ? a.x() : a.y(), aMinor = xMajor ? a.y() : a.x();
    std::int64_t first = 0, last = walk.n - 1;
    int major = static_cast<int>(aMajor), minor = static_cast<int>(aMinor);
    std::int64_t err = walk.half;
    // Bresenham pixels never leave the box spanned by the two endpoints. If both endpoints are
    // inside, the whole line is too, and no range search is needed.
    if (!box.contains(a) || !box.contains(b)) {
        const std::int64_t loMajor = xMajor ? box.left() : box.top(),
                           hiMajor = xMajor ? box.right() : box.bottom(),
                           loMinor = xMajor ? box.top() : box.left(),
                           hiMinor = xMajor ? box.bottom() : box.right();
        // The major coordinate moves one pixel per step, so f(i) = i and the search keeps the
        // steps whose major coordinate is inside the box.
        if (!StepRange(aMajor, sMajor, loMajor, hiMajor, first, last, [](std::int64_t i) { return i; }))
            return;
        // The minor coordinate is aMinor + sMinor * MinorSteps(i), and that is non-decreasing in
        // i. Both constraints are intervals of i, so the steps inside the box form a single range.
        if (!StepRange(aMinor, sMinor, loMinor, hiMinor, first, last,
                       [&](std::int64_t i) { return walk.MinorSteps(i); }))
            return;
        // Within the box every coordinate fits an int.
        major = static_cast<int>(aMajor + sMajor * first);
        minor = static_cast<int>(aMinor + sMinor * walk.MinorSteps(first));
        // Resuming with the exact Bresenham position and error at step first gives the same pixels
        // as walking from a.
        err = walk.ErrorAt(first);
    }
    // The skipped steps still count towards the dash pattern, so the pattern index starts at
    // phase0 + first.
    auto step = static_cast<std::size_t>((phase0 + first) % period);
    for (std::int64_t i = first; i <= last; ++i) {
        if (xMajor)
            plot(major, minor, dash.On[step]);
        else
            plot(minor, major, dash.On[step]);
        if (++step == static_cast<std::size_t>(period)) step = 0;
        major += sMajor;
        // The error update matches TLineWalk: subtract minor each step, and when it goes negative
        // add major back and take one minor step.
        err -= walk.minor;
        if (err < 0) {
            err += walk.major;
            minor += sMinor;
        }
    }
}

// Walks a polyline's pixels, segment after segment (closed: back to the first point), the dash
// pattern running on across them.
template <class Plot>
void WalkPolyline(const QPolygon& pts, bool closed, int style, const QRect& box, Plot&& plot) {
    // Each segment leaves out its end point, and the next segment starts there, so every shared
    // vertex is drawn once. An open polyline therefore leaves out its final point, while a closed
    // one draws a last segment back to the first point. A single point draws nothing.
    const TDashSteps dash(style);
    int phase = 0;
    for (int i = 1; i < pts.size(); ++i)
        WalkLine(pts[i - 1], pts[i], dash, phase, box, plot);
    if (closed) WalkLine(pts.back(), pts.front(), dash, phase, box, plot);
}

// Collects the pixels of the walk inside box as runs, keeping pattern gaps apart so they can be
// painted with the background colour.
TPenRuns PolylineRuns(const QPolygon& pts, bool closed, int style, const QRect& box) {
    TPenRuns runs;
    WalkPolyline(pts, closed, style, box,
                 [&](int x, int y, bool on) { runs.Add(on ? runs.On : runs.Off, x, y); });
    return runs;
}

// Thin pens are rasterised pixel by pixel with Bresenham lines. Any wider or geometric pen goes
// through WideStroke and a path stroker.
bool Thin(const TPen& pen) {
    return pen.Width <= 1 && !(pen.Flags & PS_GEOMETRIC);
}

void FillRuns(QPainter* p, const std::vector<QRect>& runs, const QBrush& brush) {
    for (const QRect& r : runs)
        p->fillRect(r, brush);
}

void FillRegion(QPainter* p, const QRegion& region, const QBrush& brush) {
    for (const QRect& r : region)
        p->fillRect(r, brush);
}

// Whether the pen's style leaves gaps: dashes, dots, every other pixel.
bool Styled(const TPen& pen) {
    const int s = pen.Style;
    return s == PS_DASH || s == PS_DOT || s == PS_DASHDOT || s == PS_DASHDOTDOT || s == PS_ALTERNATE;
}

// On and off lengths in pixels of a styled pen: a thin pen's cosmetic pattern; a wider pen's the
// same shapes in units of its width (dash 3, dot and gap 1).
QList<qreal> DashLengths(const TPen& pen) {
    QList<qreal> out;
    // A thin pen uses the cosmetic pixel pattern unchanged. For example, dash is 18 on and 6 off.
    if (Thin(pen)) {
        for (int v : DashPattern(pen.Style))
            out << v;
        return out;
    }
    // Wide pens scale with their width. A width-4 dash becomes 12 on, 4 off, and a dot becomes 4
    // on, 4 off.
    const qreal w = pen.Width;
    switch (pen.Style) {
    case PS_DASH:
        return {3 * w, w};
    case PS_DASHDOT:
        return {3 * w, w, w, w};
    case PS_DASHDOTDOT:
        return {3 * w, w, w, w, w, w};
    default: // dot, alternate
        return {w, w};
    }
}

// The pixels that a styled pen's dashes cover along an outline: a band across the outline, wide
// enough for the ring of a pen of this width on either side, cut square into the dashes.
QRegion DashMask(const QPainterPath& outline, const TPen& pen) {
    // Example: pen width 3 gives a band of 8 pixels, which covers the 3-pixel ring on either side
    // of the outline with room for rounding.
    const qreal band = 2.0 * std::max(1, pen.Width) + 2.0;
    QPainterPathStroker stroker;
    stroker.setWidth(band);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    QList<qreal> pattern;
    for (qreal v : DashLengths(pen))
        pattern << v / band; // the stroker counts in units of its width
    stroker.setDashPattern(pattern);
    QPainterPath mask = stroker.createStroke(outline);
    mask.setFillRule(Qt::WindingFill);
    return RegionOfPathPixels(mask.simplified());
}

// Paints a pen's ring of pixels. A styled pen paints only its dashes along the outline; a thin one
// fills the gaps with the background colour when the background mode is opaque.
void DrawRing(TDc& d, QPainter* p, const QRegion& ring, const QPainterPath* outline) {
    const TPen& pen = *d.S.Pen;
    // Without an outline, or with an unstyled pen, the whole ring is drawn in the pen colour and
    // there are no gaps.
    QRegion on = ring, off;
    if (outline && Styled(pen)) {
        on = ring.intersected(DashMask(*outline, pen));
        off = ring.subtracted(on);
    }
    QColor c = ToQColor(pen.Color);
    if (ApplyRop2(p, d.S.Rop2, c)) FillRegion(p, on, QBrush(c));
    // Gap pixels are filled only for thin pens over an opaque background. Wide styled pens leave
    // their gaps untouched.
    if (Thin(pen) && d.S.BkMode == OPAQUE && !off.isEmpty()) {
        QColor bk = ToQColor(d.S.BkColor);
        if (ApplyRop2(p, d.S.Rop2, bk)) FillRegion(p, off, QBrush(bk));
    }
}

// Strokes a path of points with a wide pen; a styled one in square-cut dashes.
void WideStroke(TDc& d, QPainter* p, const QPolygon& points, bool closed) {
    // Expects at least one point, since points[0] is read. DrawPolyline only calls this with two
    // or more.
    const TPen& pen = *d.S.Pen;
    QColor c = ToQColor(pen.Color);
    if (!ApplyRop2(p, d.S.Rop2, c)) return;
    QPainterPath path;
    // The half-pixel shift centres the stroke on pixel centres, so an odd-width pen covers whole
    // pixels symmetrically about each point.
    path.moveTo(QPointF(points[0]) + QPointF(0.5, 0.5));
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(QPointF(points[i]) + QPointF(0.5, 0.5));
    if (closed) path.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(pen.Width);
    // The end-cap bits are 0xF00 and the join bits 0xF000. Any value not listed falls back to
    // round caps and round joins.
    DWORD cap = pen.Flags & 0xF00, join = pen.Flags & 0xF000;
    stroker.setCapStyle(cap == PS_ENDCAP_FLAT     ? Qt::FlatCap
                        : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                  : Qt::RoundCap);
    stroker.setJoinStyle(join == PS_JOIN_BEVEL   ? Qt::BevelJoin
                         : join == PS_JOIN_MITER ? Qt::MiterJoin
                                                 : Qt::RoundJoin);
    if (Styled(pen)) {
        QList<qreal> pattern;
        for (qreal v : DashLengths(pen))
            pattern << v / pen.Width;
        stroker.setDashPattern(pattern);
        stroker.setCapStyle(Qt::FlatCap); // round ends would close the gaps between dots
    }
    QPainterPath outline = stroker.createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    // Only the pixels that can be seen are turned into a region, which bounds the cost for huge or
    // far-away paths.
    const QRect box = d.ReachBox();
    FillRegion(p, RegionOfPathPixels(outline.simplified(), &box), QBrush(c));
}

// Draws pen runs with the ROP2 mix; gaps of styled pens take the background colour when opaque.
void DrawRuns(TDc& d, QPainter* p, const TPenRuns& runs) {
    // R2_NOP returns here, before either colour is drawn.
    QColor c = ToQColor(d.S.Pen->Color);
    if (!ApplyRop2(p, d.S.Rop2, c)) return;
    FillRuns(p, runs.On, QBrush(c));
    if (d.S.BkMode == OPAQUE && !runs.Off.empty()) {
        QColor bk = ToQColor(d.S.BkColor);
        // The mode is applied again for the background colour, which may change that colour too,
        // for example invert it under R2_NOTCOPYPEN.
        ApplyRop2(p, d.S.Rop2, bk);
        FillRuns(p, runs.Off, QBrush(bk));
    }
}

// The mix of a colour with a pixel under a ROP2 mode, bit by bit: (pixel & Keep) ^ Flip, on the
// pixel's bytes in memory order.
struct TPixelMix {
    // Example: copying a colour gives Keep all zero and Flip equal to the colour's bytes. XOR with
    // a byte 0x3C gives Keep 0xFF and Flip 0x3C for that byte.
    std::array<BYTE, 4> Keep{}, Flip{};
};

// The mix the painter makes of a colour with pixels of the format under the mode, learnt from the
// painter itself on two probe pixels (all bits clear, all set), so that pixels written directly
// are the painter's own. False when the mode draws nothing. The last few are kept per thread.
bool LearnMix(QImage::Format format, int rop2, COLORREF color, TPixelMix& mix) {
    // One cached result, looked up by format, mode and colour.
    struct TLearnt {
        QImage::Format Format = QImage::Format_Invalid;
        int Rop2 = 0;
        COLORREF Color = 0;
        bool Draws = false;
        TPixelMix Mix;
    };
    // The cache is per thread, so it needs no lock. Its 16 slots are reused round-robin. Unused
    // slots hold Format_Invalid, which the two formats passed in never match.
    thread_local std::array<TLearnt, 16> learnt;
    thread_local std::size_t next = 0;
    for (const TLearnt& l : learnt)
        if (l.Format == format && l.Rop2 == rop2 && l.Color == color) {
            mix = l.Mix;
            return l.Draws;
        }
    // 24-bit pixels take three bytes; the other format takes four.
    const int bytes = format == QImage::Format_BGR888 ? 3 : 4;
    QImage probe(2, 1, format);
    uchar* px = probe.scanLine(0);
    // Pixel 0 has all bits clear and pixel 1 has all bits set. After the fill, pixel 0 holds (0 &
    // Keep) ^ Flip = Flip, and pixel 1 holds Keep ^ Flip, so Keep is the XOR of the two pixels.
    std::memset(px, 0x00, static_cast<std::size_t>(bytes));
    std::memset(px + bytes, 0xFF, static_cast<std::size_t>(bytes));
    TLearnt& l = learnt[next++ % learnt.size()];
    {
        // The painter is closed at the end of this block, before the probe bytes are read back.
        QPainter p(&probe);
        QColor c = ToQColor(color);
        l.Draws = ApplyRop2(&p, rop2, c);
        if (l.Draws) p.fillRect(QRect(0, 0, 2, 1), QBrush(c));
    }
    l.Mix = TPixelMix();
    for (int k = 0; k < bytes; ++k) {
        l.Mix.Flip[static_cast<std::size_t>(k)] = px[k];
        // Example: XOR with 0x3C turns the bytes 0x00 and 0xFF into 0x3C and 0xC3, so Keep is
        // 0xFF. A plain copy of 0x3C leaves both bytes at 0x3C, so Keep is 0.
        l.Mix.Keep[static_cast<std::size_t>(k)] = static_cast<BYTE>(px[k] ^ px[bytes + k]);
    }
    l.Format = format;
    l.Rop2 = rop2;
    l.Color = color;
    mix = l.Mix;
    return l.Draws;
}

// Walks a thin pen's polyline and writes its pixels straight into the bitmap with the mixes of
// the pen's colour and (gaps set) of the background colour in the pattern's gaps, gaps after all
// dashes as the painter would draw them.
template <int Bytes>
void WritePixels(TDc& d, const QPolygon& pts, bool closed, const QRect& box, const TPixelMix& pen,
                 const TPixelMix* gap) {
    const TBitmap& b = *d.S.Bitmap;
    // Byte offset of logical pixel (x, y): origin + y * rowStep + x * Bytes.
    const std::ptrdiff_t rowStep = b.TopDown ? b.Stride : -std::ptrdiff_t(b.Stride);
    // The offset of pixel (0, 0) after the Dx(), Dy() shift, so the plotted x and y can be used
    // directly.
    const std::ptrdiff_t origin = (b.Row(0) - b.Memory.get()) + d.Dy() * rowStep + d.Dx() * Bytes;
    BYTE* const memory = b.Memory.get();
    auto writer = [&](const TPixelMix& mix) {
        std::uint32_t keep = 0, flip = 0;
        // Keep, Flip and the pixel are all copied with the same byte order, so the byte-by-byte
        // mix holds whatever the machine's endianness.
        std::memcpy(&keep, mix.Keep.data(), Bytes);
        std::memcpy(&flip, mix.Flip.data(), Bytes);
        return [=](int x, int y) {
            BYTE* p = memory + (origin + y * rowStep + std::ptrdiff_t(x) * Bytes);
            std::uint32_t v = 0;
            if (keep != 0) std::memcpy(&v, p, Bytes); // a plain copy need not read the pixel
            v = (v & keep) ^ flip;
            std::memcpy(p, &v, Bytes);
        };
    };
    const int style = d.S.Pen->Style;
    auto on = writer(pen);
    // Two passes, the first writing dash pixels only. Under a non-copy mode, writing gap pixels
    // first would mix them in a different order than the painter does.
    WalkPolyline(pts, closed, style, box, [&](int x, int y, bool dash) {
        if (dash) on(x, y);
    });
    if (!gap) return;
    auto off = writer(*gap);
    WalkPolyline(pts, closed, style, box, [&](int x, int y, bool dash) {
        if (!dash) off(x, y);
    });
}

// Draws a thin pen's polyline by writing its pixels into a memory DC's bitmap; false for a DC of
// another kind (a painter's, or clipped to more than one rectangle), which the painter draws.
bool WritePolylinePixels(TDc& d, const QPolygon& pts, bool closed, const QRect& box) {
    const TBitmap* b = d.S.Bitmap.get();
    // A clip with one rectangle needs no extra test: ReachBox already cut box to that rectangle,
    // and WalkLine writes only inside box.
    if (!d.Memory || !b || !b->Memory || (d.S.HasClip && d.S.Clip.rectCount() > 1)) return false;
    // 24-bit bitmaps use the three-byte format; every other depth is written as four-byte pixels.
    const QImage::Format format = b->Bpp == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    TPixelMix pen, gap;
    // A mode that draws nothing, such as R2_NOP, still returns true: the line is complete, and no
    // painter is needed.
    if (!LearnMix(format, d.S.Rop2, d.S.Pen->Color, pen)) return true;
    // Background pixels are written in the gaps only for a styled pen over an opaque background.
    const bool gaps = d.S.BkMode == OPAQUE && Styled(*d.S.Pen);
    if (gaps) LearnMix(format, d.S.Rop2, d.S.BkColor, gap);
    if (b->Bpp == 24)
        WritePixels<3>(d, pts, closed, box, pen, gaps ? &gap : nullptr);
    else
        WritePixels<4>(d, pts, closed, box, pen, gaps ? &gap : nullptr);
    return true;
}

// Draws a polyline with the current pen, ends excluded unless closed (the start is then reached
// again and not drawn twice). Returns the pixels drawn (for thin pens).
void DrawPolyline(TDc& d, QPainter* p, const QPolygon& pts, bool closed) {
    // Null pens and single points draw nothing.
    if (IsNullPen(d.S.Pen.get()) || pts.size() < 2) return;
    if (!Thin(*d.S.Pen)) {
        WideStroke(d, p, pts, closed);
        return;
    }
    const QRect box = d.ReachBox();
    // Writing pixels directly is tried first. Otherwise the same walk is turned into runs and
    // filled through the painter.
    if (WritePolylinePixels(d, pts, closed, box)) return;
    DrawRuns(d, p, PolylineRuns(pts, closed, d.S.Pen->Style, box));
}

// The part of a shape worth rasterising: what drawing can reach, widened by the pen's width so
// that eroding the shape for its outline sees every neighbour of a reachable pixel.
QRect ShapeLimit(const TDc& d) {
    // Example: pen width 3 grows the reach box by 4 on each side. A null pen, which is never
    // eroded, still gets 1.
    const int w = IsNullPen(d.S.Pen.get()) ? 1 : std::max(1, d.S.Pen->Width) + 1;
    return d.ReachBox().adjusted(-w, -w, w, w);
}

QRegion Erode(const QRegion& r) {
    // A pixel survives only if its left, right, upper and lower neighbours are all in the region,
    // so each call removes a one-pixel border.
    return r.intersected(r.translated(1, 0))
        .intersected(r.translated(-1, 0))
        .intersected(r.translated(0, 1))
        .intersected(r.translated(0, -1));
}

// Fills the interior with the brush and the ring of a shape region with the pen; a styled pen
// dashes the ring along the outline.
void DrawShapeRegion(TDc& d, QPainter* p, const QRegion& shape, const QRegion* ringLimit = nullptr,
                     const QPainterPath* outline = nullptr) {
    // The shape is eroded once per pen pixel of width. The difference is a ring w pixels thick,
    // and the brush fills only what lies inside it.
    QRegion inner = shape;
    bool pen = !IsNullPen(d.S.Pen.get());
    if (pen) {
        int w = std::max(1, d.S.Pen->Width);
        for (int i = 0; i < w && !inner.isEmpty(); ++i)
            inner = Erode(inner);
    }
    if (!IsNullBrush(d.S.Brush.get())) {
        QColor c = ToQColor(d.S.Brush->Color);
        if (ApplyRop2(p, d.S.Rop2, c)) {
            // The colour adjusted by the mix reaches solid brushes only. Pattern and hatch brushes
            // are built by ToQBrush from the brush itself and the background settings.
            QBrush b = d.S.Brush->Style == BS_SOLID
                           ? QBrush(c)
                           : ToQBrush(d.S.Brush.get(), d.S.BkColor, d.S.BkMode == OPAQUE);
            FillRegion(p, inner, b);
        }
    }
    if (pen) {
        QRegion ring = shape.subtracted(inner);
        // ringLimit, when given, keeps only the part of the ring inside it.
        if (ringLimit) ring = ring.intersected(*ringLimit);
        DrawRing(d, p, ring, outline);
    }
}

// Angle in degrees (0..360, counter-clockwise with y up) of a point seen from the centre.
double AngleOf(double cx, double cy, double x, double y) {
    // y is negated because device y grows downwards. A point straight above the centre gives 90
    // and one to its left gives 180.
    double a = std::atan2(-(y - cy), x - cx) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360.0 : a;
}

bool InSweep(double a, double start, double end) {
    // A start equal to the end gives a sweep of 360, the full circle. Example: start 350, end 10
    // gives a sweep of 20. Angle 5 gives rel 15, which is inside; angle 30 gives rel 40, which is
    // outside.
    double sweep = end - start;
    if (sweep <= 0) sweep += 360.0;
    double rel = a - start;
    if (rel < 0) rel += 360.0;
    return rel <= sweep;
}

// Region of the pixels of a ring whose centre angle lies within start..end.
QRegion SweepLimit(const QRegion& ring, double cx, double cy, double start, double end) {
    // Each ring pixel is tested at its centre, one by one, so the cost grows with the ring's area.
    std::vector<QRect> runs;
    for (const QRect& r : ring)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (InSweep(AngleOf(cx, cy, x + 0.5, y + 0.5), start, end)) runs.emplace_back(x, y, 1, 1);
    return RunsToRegion(std::move(runs));
}

// The sweep runs counter-clockwise from the start angle to the end angle, in the same sense as
// QPainterPath's arc angles. A pie closes through the centre; a chord closes with the straight
// line between the arc's ends.
QPainterPath ArcPath(int l, int t, int r, int b, int xs, int ys, int xe, int ye, int kind) {
    QRectF box(l, t, r - l, b - t);
    double cx = box.center().x(), cy = box.center().y();
    double start = AngleOf(cx, cy, xs, ys), end = AngleOf(cx, cy, xe, ye);
    double sweep = end - start;
    if (sweep <= 0) sweep += 360.0;
    QPainterPath path;
    if (kind == 0) { // pie
        path.moveTo(cx, cy);
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    } else { // chord
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    }
    return path;
}
} // namespace

} // namespace GdiImpl

using namespace GdiImpl;

// ---------------------------------------------------------------------------------------------
// Device contexts

HDC CreateCompatibleDC(HDC) {
    // The argument is ignored. A new memory DC has no bitmap, which SelectObject treats as the
    // stock 1x1 bitmap. Until a real bitmap is selected, Painter returns null and drawing calls
    // succeed without drawing.
    auto* d = new TDc();
    d->Memory = true;
    SetDefaults(*d);
    return AddDc(d);
}

// Only memory DCs are deleted here. Painter DCs go through ReleasePainterDC. The DC is
// unregistered first so the stale handle fails in DcOf, then its painter is ended before the
// object is freed.
BOOL DeleteDC(HDC dc) {
    TDc* d = DcOf(dc);
    if (!d || !d->Memory) return FALSE;
    RemoveDc(d);
    d->EndPainter();
    delete d;
    return TRUE;
}

// The painter must already be active. Its world transform is captured before Painter changes it.
// The save here is undone by the restore in ReleasePainterDC, which returns the caller's painter
// to its own transform, clip, pen and modes.
HDC CreateDCForPainter(QPainter* painter, int width, int height) {
    if (!painter || !painter->isActive()) return nullptr;
    auto* d = new TDc();
    d->External = painter;
    d->ExternalBase = painter->worldTransform();
    d->Width = width;
    d->Height = height;
    painter->save();
    SetDefaults(*d);
    return AddDc(d);
}

// Memory DCs are ignored here. After unregistering, the painter state saved at creation is
// restored.
void ReleasePainterDC(HDC dc) {
    TDc* d = DcOf(dc);
    if (!d || d->Memory) return;
    RemoveDc(d);
    d->External->restore();
    delete d;
}

// Hands out the DC's painter, configured as Painter leaves it and with its state saved, for
// drawing done outside these calls. Locked is a single flag, not a count.
QPainter* LockPainter(HDC dc) {
    TDc* d = DcOf(dc);
    if (!d) return nullptr;
    QPainter* p = d->Painter();
    if (!p) return nullptr;
    p->save();
    d->Locked = true;
    return p;
}

// Does nothing unless LockPainter set the flag, so an unmatched unlock cannot pop a save it did
// not push.
void UnlockPainter(HDC dc) {
    TDc* d = DcOf(dc);
    if (!d || !d->Locked) return;
    d->Locked = false;
    if (QPainter* p = d->Memory ? d->Own.get() : d->External) p->restore();
}

// The whole attribute block is pushed. The result is the new depth, counted from 1, which is the
// number RestoreDC expects.
int SaveDC(HDC dc) {
    TDc* d = DcOf(dc);
    if (!d) return 0;
    d->Saved.push_back(d->S);
    return static_cast<int>(d->Saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    int n = static_cast<int>(d->Saved.size());
    // A positive number is a depth from SaveDC. A negative one counts back from the top, so -1 is
    // the most recent. Example with three saved: -1 gives index 2 and 1 gives index 0. The stack
    // is cut to index, which drops the restored entry and everything saved after it.
    int index = savedDC > 0 ? savedDC - 1 : n + savedDC;
    if (index < 0 || index >= n || savedDC == 0) return FALSE;
    auto oldBitmap = d->S.Bitmap;
    d->S = d->Saved[static_cast<std::size_t>(index)];
    d->Saved.resize(static_cast<std::size_t>(index));
    // Restoring a different bitmap ends the painter, so the next draw builds one over the restored
    // bitmap.
    if (oldBitmap != d->S.Bitmap) d->EndPainter();
    return TRUE;
}

// Returns the handle of the object it replaces, or null when the DC or object is unknown. A region
// replaces the clip instead, and the result is the clip type cast to a handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    TDc* d = DcOf(dc);
    TObjectPtr o = Lookup(object);
    if (!d || !o) return nullptr;
    switch (o->Kind) {
    case TKind::Pen: {
        HGDIOBJ old = d->S.Pen->Handle();
        d->S.Pen = std::static_pointer_cast<TPen>(o);
        return old;
    }
    case TKind::Brush: {
        HGDIOBJ old = d->S.Brush->Handle();
        d->S.Brush = std::static_pointer_cast<TBrush>(o);
        return old;
    }
    case TKind::Font: {
        HGDIOBJ old = d->S.Font->Handle();
        d->S.Font = std::static_pointer_cast<TFont>(o);
        return old;
    }
    case TKind::Bitmap: {
        // Only memory DCs take bitmaps.
        if (!d->Memory) return nullptr;
        // Each memory DC starts with a 1x1 stock bitmap, as GDI gives it.
        static std::shared_ptr<TBitmap> oneByOne = [] {
            auto b = NewBitmap(1, 1, 24, false);
            b->Stock = true;
            Register(b);
            return b;
        }();
        // The first selection returns the stock handle, so selecting it back later restores the
        // no-bitmap state.
        HGDIOBJ old = d->S.Bitmap ? d->S.Bitmap->Handle() : oneByOne->Handle();
        d->EndPainter();
        d->S.Bitmap = o.get() == oneByOne.get() ? nullptr : std::static_pointer_cast<TBitmap>(o);
        return old;
    }
    case TKind::Region:
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, object)));
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    TDc* d = DcOf(dc);
    if (!d) return nullptr;
    switch (type) {
    case OBJ_PEN:
        return d->S.Pen->Handle();
    case OBJ_BRUSH:
        return d->S.Brush->Handle();
    case OBJ_FONT:
        return d->S.Font->Handle();
    case OBJ_BITMAP:
        // A DC still on the stock bitmap reports null here, not the stock handle.
        return d->S.Bitmap ? d->S.Bitmap->Handle() : nullptr;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Attributes

#define GDI_ATTRIBUTE(Type, Name, Field, Fail)                                                               \
    Type Set##Name(HDC dc, Type value) {                                                                     \
        TDc* d = DcOf(dc);                                                                                   \
        if (!d) return Fail;                                                                                 \
        Type old = d->S.Field;                                                                               \
        d->S.Field = value;                                                                                  \
        return old;                                                                                          \
    }                                                                                                        \
    Type Get##Name(HDC dc) {                                                                                 \
        TDc* d = DcOf(dc);                                                                                   \
        return d ? d->S.Field : Fail;                                                                        \
    }

// Each expansion defines a Set/Get pair: Set stores the value unchecked and returns the previous
// one, and both return Fail for an unknown DC.
GDI_ATTRIBUTE(COLORREF, TextColor, TextColor, CLR_INVALID)
GDI_ATTRIBUTE(COLORREF, BkColor, BkColor, CLR_INVALID)
GDI_ATTRIBUTE(UINT, TextAlign, TextAlign, 0xFFFFFFFFu)
GDI_ATTRIBUTE(int, StretchBltMode, StretchMode, 0)
#undef GDI_ATTRIBUTE

int SetBkMode(HDC dc, int mode) {
    TDc* d = DcOf(dc);
    // Any mode other than TRANSPARENT and OPAQUE is rejected with 0, and the mode is left as it
    // was.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = d->S.BkMode;
    d->S.BkMode = mode;
    return old;
}
int GetBkMode(HDC dc) {
    TDc* d = DcOf(dc);
    return d ? d->S.BkMode : 0;
}
int SetROP2(HDC dc, int mode) {
    TDc* d = DcOf(dc);
    // Only the sixteen mixes from R2_BLACK to R2_WHITE are accepted.
    if (!d || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = d->S.Rop2;
    d->S.Rop2 = mode;
    return old;
}
int GetROP2(HDC dc) {
    TDc* d = DcOf(dc);
    return d ? d->S.Rop2 : 0;
}
int SetPolyFillMode(HDC dc, int mode) {
    TDc* d = DcOf(dc);
    // Only ALTERNATE and WINDING are accepted. Polygon maps them to the odd-even and winding fill
    // rules.
    if (!d || (mode != ALTERNATE && mode != WINDING)) return 0;
    int old = d->S.PolyFillMode;
    d->S.PolyFillMode = mode;
    return old;
}
int GetPolyFillMode(HDC dc) {
    TDc* d = DcOf(dc);
    return d ? d->S.PolyFillMode : 0;
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    // previous is optional. The old origin is copied out before the new one is stored.
    if (previous) *previous = d->S.BrushOrg;
    d->S.BrushOrg = POINT{x, y};
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->S.ViewportOrg;
    d->S.ViewportOrg = POINT{x, y};
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    // The offset is added to the current origin, and the value reported is the origin from before
    // the move.
    if (previous) *previous = d->S.ViewportOrg;
    d->S.ViewportOrg.x += dx;
    d->S.ViewportOrg.y += dy;
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin) {
    TDc* d = DcOf(dc);
    if (!d || !origin) return FALSE;
    *origin = d->S.ViewportOrg;
    return TRUE;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->S.WindowOrg;
    d->S.WindowOrg = POINT{x, y};
    return TRUE;
}

BOOL GetWindowOrgEx(HDC dc, POINT* origin) {
    TDc* d = DcOf(dc);
    if (!d || !origin) return FALSE;
    *origin = d->S.WindowOrg;
    return TRUE;
}

// A fixed 96 dots per inch is reported whatever the surface, and the handle is needed only for the
// size and depth queries.
int GetDeviceCaps(HDC dc, int index) {
    TDc* d = DcOf(dc);
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case PLANES:
        return 1;
    case HORZRES:
        return d ? std::max(1, d->SurfaceWidth()) : 0;
    case VERTRES:
        return d ? std::max(1, d->SurfaceHeight()) : 0;
    case HORZSIZE:
        // Millimetres at 96 dpi: pixels * 25.4 / 96, written in integers as * 254 / 960. Example:
        // 960 pixels gives 254 mm.
        return d ? d->SurfaceWidth() * 254 / 960 : 0;
    case VERTSIZE:
        return d ? d->SurfaceHeight() * 254 / 960 : 0;
    case BITSPIXEL:
        if (!d) return 0;
        // A memory DC with a bitmap reports 1 for a monochrome bitmap and the bitmap depth
        // otherwise. Without a bitmap it reports 1, and a painter DC always reports 32.
        if (d->Memory && d->S.Bitmap) return d->S.Bitmap->Mono ? 1 : d->S.Bitmap->Bpp;
        return d->Memory ? 1 : 32;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return 0x0001 | 0x0008 | 0x0800; // bitblt, bitmap64, stretchblt
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Clipping

namespace {
int ClipType(const TDc& d) {
    // No clip means the whole surface, a single rectangle.
    if (!d.S.HasClip) return SIMPLEREGION;
    if (d.S.Clip.isEmpty()) return NULLREGION;
    return d.S.Clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Corners may come in any order. The result treats right and bottom as exclusive, as RECT does:
// (10, 10, 20, 20) covers pixels 10 to 19.
QRect NormalRect(int l, int t, int r, int b) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}
} // namespace

int SelectClipRgn(HDC dc, HRGN region) {
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

// A null region is valid only with RGN_COPY, and it removes the clip entirely. Every other mode
// combines with the current clip, or with the full surface when there is none. Region coordinates
// are used as device pixels with no shift, and S.Clip keeps its own copy of the region.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    TDc* d = DcOf(dc);
    if (!d) return ERROR;
    auto r = LookupAs<TRegion>(region, TKind::Region);
    if (!r) {
        if (mode != RGN_COPY) return ERROR;
        d->S.HasClip = false;
        d->S.Clip = QRegion();
        return SIMPLEREGION;
    }
    QRegion current = d->S.HasClip ? d->S.Clip : QRegion(0, 0, d->SurfaceWidth(), d->SurfaceHeight());
    switch (mode) {
    case RGN_COPY:
        d->S.Clip = r->Region;
        break;
    case RGN_AND:
        d->S.Clip = current.intersected(r->Region);
        break;
    case RGN_OR:
        d->S.Clip = current.united(r->Region);
        break;
    case RGN_XOR:
        d->S.Clip = current.xored(r->Region);
        break;
    case RGN_DIFF:
        d->S.Clip = current.subtracted(r->Region);
        break;
    default:
        return ERROR;
    }
    d->S.HasClip = true;
    return ClipType(*d);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    TDc* d = DcOf(dc);
    if (!d) return ERROR;
    // Logical coordinates are shifted into the device-pixel space of the clip.
    QRect r = NormalRect(left, top, right, bottom).translated(d->Dx(), d->Dy());
    // Without a clip the rectangle itself becomes the clip. Visible intersects it with the surface
    // later.
    d->S.Clip = d->S.HasClip ? d->S.Clip.intersected(r) : QRegion(r);
    d->S.HasClip = true;
    return ClipType(*d);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    TDc* d = DcOf(dc);
    if (!d) return ERROR;
    QRect r = NormalRect(left, top, right, bottom).translated(d->Dx(), d->Dy());
    // Without a clip, the rectangle is cut out of the whole surface.
    QRegion current = d->S.HasClip ? d->S.Clip : QRegion(0, 0, d->SurfaceWidth(), d->SurfaceHeight());
    d->S.Clip = current.subtracted(r);
    d->S.HasClip = true;
    return ClipType(*d);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
    TDc* d = DcOf(dc);
    if (!d) return ERROR;
    // Moving an absent clip does nothing, and the result is still SIMPLEREGION.
    if (d->S.HasClip) d->S.Clip.translate(dx, dy);
    return ClipType(*d);
}

// Returns -1 for a bad DC or region, and 0 when there is no clip, leaving the region untouched.
// Otherwise the clip is copied into the region in device pixels and the result is 1.
int GetClipRgn(HDC dc, HRGN region) {
    TDc* d = DcOf(dc);
    auto r = LookupAs<TRegion>(region, TKind::Region);
    if (!d || !r) return -1;
    if (!d->S.HasClip) return 0;
    r->Region = d->S.Clip;
    return 1;
}

int GetClipBox(HDC dc, RECT* rect) {
    TDc* d = DcOf(dc);
    if (!d || !rect) return ERROR;
    QRegion v = d->Visible();
    if (v.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    // The visible box is converted back to logical coordinates, with exclusive right and bottom
    // edges. A box covering pixels (0,0) to (99,49) becomes {0, 0, 100, 50}.
    QRect b = v.boundingRect().translated(-d->Dx(), -d->Dy());
    *rect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    // The type describes the visible area, which is the clip cut to the surface. It can differ
    // from what ClipType reports.
    return v.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL PtVisible(HDC dc, int x, int y) {
    TDc* d = DcOf(dc);
    // The logical point is shifted into device pixels before it is tested against the visible
    // region.
    return d && d->Visible().contains(QPoint(x + d->Dx(), y + d->Dy())) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    // Only moves the current position; nothing is drawn.
    if (previous) *previous = d->S.Pos;
    d->S.Pos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* position) {
    TDc* d = DcOf(dc);
    if (!d || !position) return FALSE;
    *position = d->S.Pos;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    // The current position moves even when no painter is available. As in WalkLine, the end pixel
    // is left out.
    QPolygon pts;
    pts << QPoint(d->S.Pos.x, d->S.Pos.y) << QPoint(x, y);
    d->S.Pos = POINT{x, y};
    if (QPainter* p = d->Painter()) DrawPolyline(*d, p, pts, false);
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    TDc* d = DcOf(dc);
    if (!d || !points || count < 2) return FALSE;
    // The current position is neither used nor changed.
    QPolygon pts;
    for (int i = 0; i < count; ++i)
        pts << QPoint(points[i].x, points[i].y);
    if (QPainter* p = d->Painter()) DrawPolyline(*d, p, pts, false);
    return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
    TDc* d = DcOf(dc);
    if (!d || !points || count == 0) return FALSE;
    QPolygon pts;
    // The line starts at the current position, and the position ends on the last point given.
    pts << QPoint(d->S.Pos.x, d->S.Pos.y);
    for (DWORD i = 0; i < count; ++i)
        pts << QPoint(points[i].x, points[i].y);
    d->S.Pos = points[count - 1];
    if (QPainter* p = d->Painter()) DrawPolyline(*d, p, pts, false);
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    TDc* d = DcOf(dc);
    // Two points are accepted and make a degenerate polygon.
    if (!d || !points || count < 2) return FALSE;
    QPainter* p = d->Painter();
    if (!p) return TRUE;
    QPolygon pts;
    QPolygonF fpts;
    for (int i = 0; i < count; ++i) {
        pts << QPoint(points[i].x, points[i].y);
        fpts << QPointF(points[i].x, points[i].y);
    }
    // The outline goes through the vertices; the interior is what the fill rule leaves inside it.
    const QRect box = d->ReachBox();
    std::vector<QRect> outlineRuns;
    if (!IsNullPen(d->S.Pen.get()) && Thin(*d->S.Pen)) {
        // The outline is traced as solid even for styled pens. Every outline pixel, gaps included,
        // is then kept out of the fill, and the real pen draws the outline afterwards. With a wide
        // pen the list stays empty, and the stroke is painted over the fill.
        outlineRuns = PolylineRuns(pts, true, PS_SOLID, box).On;
    }
    if (!IsNullBrush(d->S.Brush.get())) {
        QPainterPath path;
        path.addPolygon(fpts);
        path.closeSubpath();
        // The fill rule follows PolyFillMode.
        path.setFillRule(d->S.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        QRegion inner = RegionOfPathPixels(path, &box).subtracted(RunsToRegion(outlineRuns));
        QColor c = ToQColor(d->S.Brush->Color);
        if (ApplyRop2(p, d->S.Rop2, c)) {
            QBrush b = d->S.Brush->Style == BS_SOLID
                           ? QBrush(c)
                           : ToQBrush(d->S.Brush.get(), d->S.BkColor, d->S.BkMode == OPAQUE);
            FillRegion(p, inner, b);
        }
    }
    DrawPolyline(*d, p, pts, true);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    QPainter* p = d->Painter();
    if (!p) return TRUE;
    QRect r = NormalRect(left, top, right, bottom);
    bool pen = !IsNullPen(d->S.Pen.get());
    if (!pen) {
        // GDI leaves the last column and row out when there is no outline.
        QRect fill = r.adjusted(0, 0, -1, -1);
        QRegion shape = fill.isEmpty() ? QRegion() : QRegion(fill);
        DrawShapeRegion(*d, p, shape);
        return TRUE;
    }
    const TPen& pn = *d->S.Pen;
    // Thin dashed or dotted pens: the brush fills just inside the border with the pen switched to
    // the stock null pen, so DrawShapeRegion neither erodes nor rings it. The border is then drawn
    // as a closed polyline through the four corner pixels.
    if (Thin(pn) && pn.Style != PS_SOLID && pn.Style != PS_INSIDEFRAME) {
        if (!IsNullBrush(d->S.Brush.get())) {
            auto savedPen = d->S.Pen;
            d->S.Pen = LookupAs<TPen>(GetStockObject(NULL_PEN), TKind::Pen);
            QRect inner = r.adjusted(1, 1, -1, -1);
            if (!inner.isEmpty()) DrawShapeRegion(*d, p, QRegion(inner));
            d->S.Pen = savedPen;
        }
        QPolygon pts;
        pts << QPoint(r.left(), r.top()) << QPoint(r.right(), r.top()) << QPoint(r.right(), r.bottom())
            << QPoint(r.left(), r.bottom());
        DrawPolyline(*d, p, pts, true);
        return TRUE;
    }
    int w = std::max(1, pn.Width);
    QRect outer = r;
    // The border is centred on the rectangle's edge. Width 4 widens it by 1 on the top and left
    // and by 2 on the bottom and right. PS_INSIDEFRAME keeps it within r.
    if (pn.Style != PS_INSIDEFRAME && w > 1) outer = r.adjusted(-(w - 1) / 2, -(w - 1) / 2, w / 2, w / 2);
    if (outer.isEmpty()) return TRUE;
    // A ring w pixels thick, with the brush filling only what is inside it.
    QRect inner = outer.adjusted(w, w, -w, -w);
    QRegion innerRegion = inner.isEmpty() ? QRegion() : QRegion(inner);
    if (!IsNullBrush(d->S.Brush.get()) && !innerRegion.isEmpty()) {
        QColor c = ToQColor(d->S.Brush->Color);
        if (ApplyRop2(p, d->S.Rop2, c)) {
            QBrush b = d->S.Brush->Style == BS_SOLID
                           ? QBrush(c)
                           : ToQBrush(d->S.Brush.get(), d->S.BkColor, d->S.BkMode == OPAQUE);
            FillRegion(p, innerRegion, b);
        }
    }
    QPainterPath outline;
    // The outline runs through the middle of the ring, so a styled pen's dashes are cut evenly
    // across its thickness.
    outline.addRect(QRectF(outer).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
    DrawRing(*d, p, QRegion(outer).subtracted(innerRegion), &outline);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    if (QPainter* p = d->Painter()) {
        QPainterPath path;
        path.addEllipse(QRectF(NormalRect(left, top, right, bottom)));
        const QRect limit = ShapeLimit(*d);
        // The ellipse is rasterised only within the shape limit, and its path goes along as the
        // outline, so styled pens dash along the curve.
        DrawShapeRegion(*d, p, RegionOfPathPixels(path, &limit), nullptr, &path);
    }
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    if (QPainter* p = d->Painter()) {
        QPainterPath path;
        QRectF box(NormalRect(left, top, right, bottom));
        // Example: a 40x20 box with width and height 30 gets corner radii of 15 and 10, because
        // each radius is capped at half the box.
        path.addRoundedRect(box, std::min(width / 2.0, box.width() / 2),
                            std::min(height / 2.0, box.height() / 2));
        const QRect limit = ShapeLimit(*d);
        DrawShapeRegion(*d, p, RegionOfPathPixels(path, &limit), nullptr, &path);
    }
    return TRUE;
}

namespace {
BOOL ArcShape(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int kind) {
    TDc* d = DcOf(dc);
    if (!d) return FALSE;
    QPainter* p = d->Painter();
    if (!p) return TRUE;
    QRect box = NormalRect(l, t, r, b);
    // The ring is cut to the sweep by testing angles at pixel centres, and the brush is never
    // used. The start and end points only set angles from the centre, so they need not lie on the
    // ellipse.
    if (kind == 2) { // arc: pen only, the ring of the ellipse within the sweep
        if (IsNullPen(d->S.Pen.get())) return TRUE;
        QPainterPath path;
        path.addEllipse(QRectF(box));
        const QRect limit = ShapeLimit(*d);
        QRegion shape = RegionOfPathPixels(path, &limit);
        QRegion inner = shape;
        for (int i = 0; i < std::max(1, d->S.Pen->Width) && !inner.isEmpty(); ++i)
            inner = Erode(inner);
        QRectF fb(box);
        double cx = fb.center().x(), cy = fb.center().y();
        QRegion ring =
            SweepLimit(shape.subtracted(inner), cx, cy, AngleOf(cx, cy, xs, ys), AngleOf(cx, cy, xe, ye));
        DrawRing(*d, p, ring, &path);
        return TRUE;
    }
    const QRect limit = ShapeLimit(*d);
    const QPainterPath outline =
        ArcPath(box.left(), box.top(), box.right() + 1, box.bottom() + 1, xs, ys, xe, ye, kind);
    DrawShapeRegion(*d, p, RegionOfPathPixels(outline, &limit), nullptr, &outline);
    return TRUE;
}
} // namespace

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, 2);
}
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, 0);
}
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    return ArcShape(dc, left, top, right, bottom, xStart, yStart, xEnd, yEnd, 1);
}

namespace {
// Accepts a real brush handle or a system colour index plus one, as GDI allows for brush
// arguments. Example: the value 6 stands for the system brush of index 5. Values past
// COLOR_MENUBAR + 1 are rejected.
std::shared_ptr<TBrush> BrushArg(HBRUSH brush) {
    if (auto b = LookupAs<TBrush>(brush, TKind::Brush)) return b;
    auto v = reinterpret_cast<std::uintptr_t>(brush);
    if (v >= 1 && v <= static_cast<std::uintptr_t>(COLOR_MENUBAR) + 1)
        return LookupAs<TBrush>(GetSysColorBrush(static_cast<int>(v - 1)), TKind::Brush);
    return nullptr;
}
} // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    TDc* d = DcOf(dc);
    auto b = BrushArg(brush);
    if (!d || !rect || !b) return FALSE;
    QRect r = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
    // Filled with the painter in the state Painter leaves it, so the DC's ROP2 mix is not applied.
    if (QPainter* p = d->Painter(); p && !r.isEmpty())
        p->fillRect(r, ToQBrush(b.get(), d->S.BkColor, d->S.BkMode == OPAQUE));
    return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    TDc* d = DcOf(dc);
    auto b = BrushArg(brush);
    if (!d || !rect || !b) return FALSE;
    QRect r = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
    if (QPainter* p = d->Painter(); p && !r.isEmpty()) {
        QRect inner = r.adjusted(1, 1, -1, -1);
        // A frame one pixel wide. When r is at most two pixels across in either direction, nothing
        // is left inside, and the whole rectangle is filled.
        FillRegion(p, inner.isEmpty() ? QRegion(r) : QRegion(r).subtracted(inner),
                   ToQBrush(b.get(), d->S.BkColor, d->S.BkMode == OPAQUE));
    }
    return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    TDc* d = DcOf(dc);
    if (!d || !rect) return FALSE;
    QRect r = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
    if (QPainter* p = d->Painter(); p && !r.isEmpty()) {
        // Inverting the destination ignores the fill colour.
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(r, Qt::black);
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    TDc* d = DcOf(dc);
    if (!d || !rect) return FALSE;
    QRect r = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
    QPainter* p = d->Painter();
    if (!p || r.isEmpty()) return TRUE;
    // Every other pixel of the frame, inverted, so a second call removes it.
    std::vector<QRect> runs;
    auto add = [&](int x, int y) {
        // A checkerboard on the frame, by the parity of logical x + y. The top and bottom rows
        // include the corners, and the side loops skip them.
        if (((x + y) & 1) == 0) runs.emplace_back(x, y, 1, 1);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        add(x, r.top());
        // A rectangle one pixel high has the same top and bottom row. The same goes for columns on
        // a rectangle one pixel wide.
        if (r.bottom() != r.top()) add(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        add(r.left(), y);
        if (r.right() != r.left()) add(r.right(), y);
    }
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    FillRegion(p, RunsToRegion(std::move(runs)), Qt::black);
    return TRUE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    TDc* d = DcOf(dc);
    auto r = LookupAs<TRegion>(region, TKind::Region);
    auto b = BrushArg(brush);
    if (!d || !r || !b) return FALSE;
    if (QPainter* p = d->Painter()) {
        // Region coordinates are device pixels: undo the viewport origin.
        FillRegion(p, r->Region.translated(-d->Dx(), -d->Dy()),
                   ToQBrush(b.get(), d->S.BkColor, d->S.BkMode == OPAQUE));
    }
    return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
    TDc* d = DcOf(dc);
    auto r = LookupAs<TRegion>(region, TKind::Region);
    auto b = BrushArg(brush);
    if (!d || !r || !b) return FALSE;
    if (QPainter* p = d->Painter()) {
        QRegion inner = r->Region;
        // The region is eroded width times horizontally and height times vertically. Example:
        // width 2 and height 1 cut two pixels from the left and right edges and one from the top
        // and bottom. The frame is what the erosion removed.
        for (int i = 0; i < std::max(width, height); ++i) {
            QRegion next = inner;
            if (i < width)
                next = next.intersected(inner.translated(1, 0)).intersected(inner.translated(-1, 0));
            if (i < height)
                next = next.intersected(inner.translated(0, 1)).intersected(inner.translated(0, -1));
            inner = next;
        }
        // As in FillRgn, the shift cancels the painter's Dx(), Dy() offset, so the frame lands on
        // the region's device pixels.
        FillRegion(p, r->Region.subtracted(inner).translated(-d->Dx(), -d->Dy()),
                   ToQBrush(b.get(), d->S.BkColor, d->S.BkMode == OPAQUE));
    }
    return TRUE;
}
