// TAdvTrackBar thumb and step buttons: state colours, shapes, the pointer outline passes and the
// polygon recipes (both kept as data tables), glow faces, glyphs, pictures and rating items.
//
// Sections: 1 pointer outline table - 2 polygon table - 3 DrawThumb - 4 buttons - 5 rating.
#include "editing/AdvTrackBar.h"
#include "editing/AdvTrackBarDraw.h"

#include <algorithm>
#include <memory>

using namespace Advtrackbar;

namespace {
// Hands the list's contiguous points to the canvas polyline; consecutive points are joined, and
// the last point is not joined back to the first.
void Polyline(TCanvas* c, std::initializer_list<TPoint> points) {
    c->Polyline(points.begin(), static_cast<int>(points.size()));
}
// Returns a new point shifted by the offsets; the input point is left unchanged.
TPoint Add(const TPoint& p, int dx, int dy) {
    return TPoint(p.x + dx, p.y + dy);
}

// ---------------------------------------------------------------------------------------------
// 1. The tsPointer outline: three passes over the body (bL, bT, bR, bB) and the points p (top or
// left) and q (bottom or right). A coordinate is a body edge plus a constant; 'e' adds 1 more
// when the far point exists, 'x' takes 1 off when the near point exists.

struct TPc {
    // Selects which working body edge (bL, bT, bR or bB) the coordinate starts from. Those edges
    // move one pixel inward after each of the first two passes, so the same entry lands one pixel
    // further in on each pass.
    char Base; // 'l', 't', 'r', 'b'
    // Constant added after the edge and any Var adjustment.
    int K;
    // 0 means no adjustment. 'e' adds 1 only when the far point is shown, and 'x' subtracts 1 only
    // when the near point is shown, as applied by the val lambda in PaintThumb.
    char Var = 0;
};
// One straight line, whose four coordinates are each resolved by val.
struct TPSeg {
    TPc X1, Y1, X2, Y2;
};
struct TPointerPass {
    // True draws this pass in white; false draws it in the thumb's border colour.
    bool White;
    // The two body sides, drawn on every pass whether or not the points exist.
    TPSeg Sides[2];
    // Added to p[0..2] to draw this pass's near-point outline. When there is no near point, PElse
    // is drawn across the body instead.
    int P[3][2]; // offsets of p1, p2, p3
    // Straight edge drawn when the near point is absent.
    TPSeg PElse;
    // Added to q[0..2] for the far point. When there is no far point, QElse is drawn instead.
    int Q[3][2]; // offsets of q1, q2, q3
    TPSeg QElse;
};

// Horizontal bar: sides run down, the points sit on the top and bottom edges.
const TPointerPass kPointerH[3] = {
    {true,
     {{{'l', 0}, {'t', 0}, {'l', 0}, {'b', 0}}, {{'r', 0}, {'t', 0}, {'r', 0}, {'b', 1}}},
     {{0, 0}, {0, 0}, {0, 0}},
     {{'l', 0}, {'t', 0}, {'r', 0}, {'t', 0}},
     {{0, 0}, {0, 0}, {0, 0}},
     {{'l', 0}, {'b', 0}, {'r', 0}, {'b', 0}}},
    {false,
     {{{'l', 0}, {'t', 0}, {'l', 0}, {'b', 1}}, {{'r', 0}, {'t', 0}, {'r', 0}, {'b', 1}}},
     {{1, 0}, {0, 1}, {0, 1}},
     {{'l', 0}, {'t', 0}, {'r', 0}, {'t', 0}},
     {{1, 0}, {0, -1}, {0, -1}},
     {{'l', 0}, {'b', 0}, {'r', 0}, {'b', 0}}},
    {true,
     {{{'l', 0}, {'t', 0}, {'l', 0}, {'b', 1, 'e'}}, {{'r', 0}, {'t', 0}, {'r', 0}, {'b', 1, 'e'}}},
     {{2, 0}, {0, 2}, {-1, 1}},
     {{'l', 0}, {'t', 0}, {'r', 0}, {'t', 0}},
     {{2, 0}, {0, -2}, {-1, -1}},
     {{'l', 0}, {'b', 0}, {'r', 0}, {'b', 0}}},
};

// Vertical bar: edges run across, the points sit on the left and right edges.
const TPointerPass kPointerV[3] = {
    {true,
     {{{'l', 0}, {'t', 0}, {'r', 0}, {'t', 0}}, {{'l', 0}, {'b', 0}, {'r', 0}, {'b', 0}}},
     {{0, 0}, {0, 0}, {0, 0}},
     {{'l', 0}, {'t', 0}, {'l', 0}, {'b', 0}},
     {{0, 0}, {0, 0}, {-1, -1}},
     {{'r', 0}, {'t', 0}, {'r', 0}, {'b', 1}}},
    {false,
     {{{'l', 0}, {'b', 0}, {'r', 1}, {'b', 0}}, {{'l', 0}, {'t', 0}, {'r', 1}, {'t', 0}}},
     {{0, -1}, {1, 0}, {1, 0}},
     {{'l', 0}, {'t', 0}, {'l', 0}, {'b', 0}},
     {{0, -1}, {-1, 0}, {-1, 0}},
     {{'r', 0}, {'t', 0}, {'r', 0}, {'b', 0}}},
    {true,
     {{{'l', 0, 'x'}, {'b', 0}, {'r', 1, 'e'}, {'b', 0}}, {{'l', 0, 'x'}, {'t', 0}, {'r', 1, 'e'}, {'t', 0}}},
     {{0, -2}, {2, 0}, {1, 1}},
     {{'l', 0}, {'t', 0}, {'l', 0}, {'b', 0}},
     {{0, -2}, {-2, 0}, {-1, 1}},
     {{'r', 0}, {'t', 0}, {'r', 0}, {'b', 0}}},
};

// ---------------------------------------------------------------------------------------------
// 2. Polygon thumbs. A coordinate is an edge of the thumb rectangle (or none) plus multiples of
// hw, hh, w2, h2 and a constant.

struct TE {
    // Any value other than the four edge letters contributes a base of 0 in TThumbFrame::Eval,
    // which makes the coordinate absolute.
    char Base; // 'L', 'T', 'R', 'B' or 0
    // The coordinate is base + Hw*hw + Hh*hh + W2*w2 + H2*h2 + K. For example, {'T', 0, 1} is Top
    // + hh, the vertical middle of the thumb.
    int Hw = 0, Hh = 0, W2 = 0, H2 = 0, K = 0;
};
// Vertex index V of the evaluated polygon, shifted by (Dx, Dy).
struct TOffset {
    int V, Dx, Dy;
};
struct TPolygonRecipe {
    // The number of vertices (3 or 4); only the first Count entries of Vx and Vy are evaluated.
    int Count;
    TE Vx[4], Vy[4];
    // Outer and Inner are drawn in white, and Border in the border colour. Each list holds at most
    // five points.
    TOffset Outer[5], Inner[5], Border[5]; // V = -1 ends the list
    bool GripAcross; // true: grips are horizontal lines at y; false: vertical lines at x
    TE GripAt;       // the border grip's fixed coordinate; the white one is 1 further
    // The two ends of the grip line, measured along the line.
    TE GripFrom, GripTo;
};

// A negative V stops Outline; a list with five real points needs no terminator.
constexpr TOffset kEnd{-1, 0, 0};
// Plain thumb edges with all multipliers zero.
const TE L{'L'}, T{'T'}, Rr{'R'}, Bb{'B'};
// Shorthands: LHw is Left + hw, THh is Top + hh, LHh is Left + hh, RmHh is Right - hh, THw is Top
// + hw, and BmHw is Bottom - hw.
const TE LHw{'L', 1}, THh{'T', 0, 1}, LHh{'L', 0, 1}, RmHh{'R', 0, -1}, THw{'T', 1}, BmHw{'B', -1};

// One recipe per TThumbPolygon value, in its order.
const TPolygonRecipe kPolygons[] = {
    // tpApexUp
    {3,
     {L, LHw, Rr},
     {Bb, T, Bb},
     {{0, 0, 0}, {1, 0, 0}, {2, -2, -1}, {0, 0, -1}, kEnd},
     {{0, 4, -3}, {1, 0, 3}, {2, -5, -3}, {0, 3, -3}, kEnd},
     {{0, 2, -2}, {1, 0, 2}, {2, -3, -2}, {0, 1, -2}, kEnd},
     false,
     LHw,
     {'T', 0, 1, 0, -1, 1},
     {'T', 0, 1, 0, 1, 1}},
    // tpApexDown
    {3,
     {L, Rr, LHw},
     {T, T, Bb},
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, kEnd},
     {{0, 3, 2}, {1, -3, 2}, {2, 0, -4}, {0, 3, 2}, kEnd},
     {{0, 1, 1}, {1, -1, 1}, {2, 0, -1}, {0, 1, 1}, kEnd},
     false,
     LHw,
     {'T', 0, 1, 0, -1, 0},
     {'T', 0, 1, 0, 1, 0}},
    // tpApexLeft
    {3,
     {L, Rr, Rr},
     {THh, T, Bb},
     {{0, 1, 0}, {1, -1, 0}, {2, -1, 0}, {0, 1, 0}, kEnd},
     {{0, 4, 0}, {1, -3, 3}, {2, -3, -3}, {0, 3, 0}, kEnd},
     {{0, 3, 0}, {1, -2, 2}, {2, -2, -2}, {0, 3, 0}, kEnd},
     true,
     THh,
     {'L', 1, 0, -1, 0, 6},
     {'L', 1, 0, 1, 0, 2}},
    // tpApexRight
    {3,
     {L, L, Rr},
     {Bb, T, THh},
     {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, kEnd},
     {{0, 2, -3}, {1, 2, 3}, {2, -5, 0}, {0, 2, -3}, kEnd},
     {{0, 1, -2}, {1, 1, 2}, {2, -3, 0}, {0, 1, -2}, kEnd},
     true,
     THh,
     {'L', 1, 0, -1, 0, -2},
     {'L', 1, 0, 1, 0, -6}},
    // tpDiamond
    {4,
     {L, LHw, Rr, LHw},
     {THh, T, THh, Bb},
     {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {3, 0, -1}, {0, 0, 0}},
     {{0, 3, 0}, {1, 0, 3}, {2, -3, 0}, {3, 0, -3}, {0, 2, 0}},
     {{0, 1, 0}, {1, 0, 2}, {2, -1, 0}, {3, 0, -2}, {0, 1, 0}},
     false,
     LHw,
     {'T', 0, 1, 0, -1, 2},
     {'T', 0, 1, 0, 1, -2}},
    // tpP0
    {4,
     {L, Rr, Rr, LHh},
     {T, T, Bb, Bb},
     {{0, 0, 0}, {1, -1, 0}, {2, -1, -1}, {3, 0, -1}, {0, 0, 0}},
     {{0, 2, 2}, {1, -3, 2}, {2, -3, -3}, {3, 1, -3}, {0, 2, 2}},
     {{0, 1, 1}, {1, -2, 1}, {2, -2, -2}, {3, 0, -2}, {0, 1, 1}},
     true,
     THh,
     {'L', 0, 1, 0, 0, 2},
     {'L', 1, 1, 0, 0, -1}},
    // tpP1
    {4,
     {L, Rr, RmHh, L},
     {T, T, Bb, Bb},
     {{0, 0, 0}, {1, 0, 0}, {2, -1, -1}, {3, 0, -1}, {0, 0, 0}},
     {{0, 2, 2}, {1, -3, 2}, {2, -2, -3}, {3, 2, -3}, {0, 2, 2}},
     {{0, 1, 1}, {1, -2, 1}, {2, -1, -2}, {3, 1, -2}, {0, 1, 1}},
     true,
     THh,
     {'L', 0, 0, 0, 0, 5},
     {'R', 0, -1, 0, 0, -3}},
    // tpP2
    {4,
     {L, Rr, Rr, L},
     {THw, T, Bb, Bb},
     {{0, 0, 1}, {1, -1, 1}, {2, -1, -1}, {3, 0, -1}, {0, 0, 1}},
     {{0, 2, 2}, {1, -3, 3}, {2, -3, -3}, {3, 2, -3}, {0, 2, 2}},
     {{0, 1, 1}, {1, -2, 2}, {2, -2, -2}, {3, 1, -2}, {0, 1, 1}},
     false,
     LHw,
     {'T', 0, 1, 0, -1, 4},
     {'T', 0, 1, 0, 1, 2}},
    // tpP3
    {4,
     {L, Rr, Rr, L},
     {T, T, Bb, BmHw},
     {{0, 0, 0}, {1, -1, 0}, {2, -1, 0}, {3, 0, 0}, {0, 0, 0}},
     {{0, 2, 2}, {1, -3, 2}, {2, -3, -3}, {3, 2, -2}, {0, 2, 2}},
     {{0, 1, 1}, {1, -2, 1}, {2, -2, -2}, {3, 1, -1}, {0, 1, 1}},
     false,
     LHw,
     {'T', 0, 1, 0, -1, 0},
     {'T', 0, 1, 0, 1, -2}},
    // tpP4
    {4,
     {L, Rr, RmHh, LHh},
     {T, T, Bb, Bb},
     {{0, 0, 0}, {1, 0, 0}, {2, 0, -1}, {3, 0, -1}, {0, 0, 0}},
     {{0, 2, 2}, {1, -2, 2}, {2, -1, -3}, {3, 1, -3}, {0, 2, 2}},
     {{0, 1, 1}, {1, -1, 1}, {2, 0, -2}, {3, 0, -2}, {0, 1, 1}},
     true,
     THh,
     {'L', 0, 1, 0, 0, 2},
     {'R', 0, -1, 0, 0, -2}},
    // tpP5
    {4,
     {L, Rr, Rr, L},
     {THw, T, Bb, BmHw},
     {{0, 0, 1}, {1, -1, 0}, {2, -1, 0}, {3, 0, 0}, {0, 0, 1}},
     {{0, 2, 2}, {1, -3, 3}, {2, -3, -2}, {3, 2, -2}, {0, 2, 2}},
     {{0, 1, 1}, {1, -2, 2}, {2, -2, -1}, {3, 1, -1}, {0, 1, 1}},
     false,
     LHw,
     {'T', 1, 0, 0, 0, 2},
     {'T', 1, 1, 0, 0, 0}},
    // tpQ2
    {4,
     {L, Rr, Rr, L},
     {T, THw, Bb, Bb},
     {{0, 0, 1}, {1, -1, 1}, {2, -1, -1}, {3, 0, -1}, {0, 0, 1}},
     {{0, 2, 2}, {1, -3, 3}, {2, -3, -3}, {3, 2, -3}, {0, 2, 2}},
     {{0, 1, 1}, {1, -2, 2}, {2, -2, -2}, {3, 1, -2}, {0, 1, 1}},
     false,
     LHw,
     {'T', 1, 0, 0, 0, 1},
     {'B', 0, 0, 0, 0, -4}},
    // tpQ3
    {4,
     {L, Rr, Rr, L},
     {T, T, BmHw, Bb},
     {{0, 0, 0}, {1, -1, 0}, {2, -1, 0}, {3, 0, 0}, {0, 0, 0}},
     {{0, 2, 2}, {1, -3, 2}, {2, -3, -3}, {3, 2, -2}, {0, 2, 2}},
     {{0, 1, 1}, {1, -2, 1}, {2, -2, -2}, {3, 1, -1}, {0, 1, 1}},
     false,
     LHw,
     {'T', 0, 1, 0, -1, 0},
     {'T', 0, 1, 0, 1, -2}},
    // tpQ5
    {4,
     {L, Rr, Rr, L},
     {T, THw, BmHw, Bb},
     {{0, 0, 1}, {1, -1, 0}, {2, -1, 0}, {3, 0, 0}, {0, 0, 1}},
     {{0, 2, 2}, {1, -3, 3}, {2, -3, -2}, {3, 2, -2}, {0, 2, 2}},
     {{0, 1, 1}, {1, -2, 2}, {2, -2, -1}, {3, 1, -1}, {0, 1, 1}},
     false,
     LHw,
     {'T', 1, 0, 0, 0, 2},
     {'B', -1, 0, 0, 0, -2}},
};

// Thumb edges plus the half sizes hw and hh and the quarter sizes w2 and h2, which recipe
// coordinates are measured against.
struct TThumbFrame {
    int L, T, R, B, hw, hh, w2, h2;
    // For example, a thumb at Left 100, Top 50, 20 wide and 30 high has hw 10, hh 15 and h2 7. The
    // tpApexUp grip start {'T', 0, 1, 0, -1, 1} then evaluates to 50 + 15 - 7 + 1 = 59.
    int Eval(const TE& e) const {
        int base = 0;
        switch (e.Base) {
        case 'L':
            base = L;
            break;
        case 'T':
            base = T;
            break;
        case 'R':
            base = R;
            break;
        case 'B':
            base = B;
            break;
        default:
            break;
        }
        return base + e.Hw * hw + e.Hh * hh + e.W2 * w2 + e.H2 * h2 + e.K;
    }
};

// The lines of one outline: through the points in order; a list without its own closing point
// goes back to the first.
void Outline(TCanvas* c, const std::vector<TPoint>& v, const TOffset* list) {
    // Reads up to five entries, stopping at the first negative vertex index.
    std::vector<TPoint> pts;
    for (int i = 0; i < 5 && list[i].V >= 0; ++i)
        pts.push_back(Add(v[static_cast<std::size_t>(list[i].V)], list[i].Dx, list[i].Dy));
    // A list naming exactly one point per vertex is closed by repeating its first point. The
    // recipes in kPolygons list Count + 1 points and so close themselves.
    if (pts.size() == v.size()) pts.push_back(pts.front());
    c->Polyline(pts);
}

// Builds the polygon from the recipe, clips a gradient fill of the whole thumb rectangle to it,
// and draws white outer and inner outlines plus a white grip. When a border colour is set, it also
// draws the border outline and a dark grip one pixel beside the white one.
void DrawPolygonThumb(TCanvas* c, const TRect& r, TThumbPolygon kind, TColor color, TColor colorTo,
                      TColor border, TGradientDirection direction, int steps) {
    // The table is indexed directly by kind, so its entries must stay in TThumbPolygon order.
    const TPolygonRecipe& p = kPolygons[kind];
    // The quarter sizes are filled in next because they depend on the half sizes.
    TThumbFrame f{r.Left, r.Top, r.Right, r.Bottom, r.Width() / 2, r.Height() / 2, 0, 0};
    f.w2 = f.hw / 2;
    f.h2 = f.hh / 2;
    std::vector<TPoint> v;
    for (int i = 0; i < p.Count; ++i)
        v.emplace_back(f.Eval(p.Vx[i]), f.Eval(p.Vy[i]));
    // GDI needs a plain POINT array, so the evaluated vertices are copied into one.
    std::vector<POINT> raw(v.begin(), v.end());
    // The region limits the rectangle-wide gradient to the polygon's interior.
    HRGN region = CreatePolygonRgn(raw.data(), static_cast<int>(raw.size()), ALTERNATE);
    {
        // The inner block ends this clip scope before the region is deleted below.
        TClipScope clip(c->GetHandle(), region);
        GradientFill(c, color, colorTo, direction, r, steps);
        // A clear brush keeps the outline calls from filling anything.
        c->GetBrush()->SetStyle(bsClear);
        // The white grip sits one pixel past the border grip's fixed coordinate, so the two lines
        // run side by side.
        auto grip = [&](bool white) {
            const int at = f.Eval(p.GripAt) + (white ? 1 : 0), from = f.Eval(p.GripFrom),
                      to = f.Eval(p.GripTo);
            if (p.GripAcross)
                Line(c, from, at, to, at);
            else
                Line(c, at, from, at, to);
        };
        // The white outlines come first, so the border outline and grip drawn afterwards lie on
        // top of them.
        PenColor(c, clWhite);
        Outline(c, v, p.Outer);
        Outline(c, v, p.Inner);
        grip(true);
        // With clNone only the white outlines and white grip remain.
        if (border != clNone) {
            PenColor(c, border);
            Outline(c, v, p.Border);
            grip(false);
        }
    }
    DeleteObject(region);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// 3. DrawThumb

namespace {
// Maps the GDI+ gradient kind to a GDI fill direction for the banded and polygon fills: radial
// becomes horizontal, diagonal-forward becomes horizontal in-out, and every other kind becomes
// vertical.
TGradientDirection FlatDirection(TGDIPGradient g) {
    switch (g) {
    case ggRadial:
        return gdHorizontal;
    case ggDiagonalForward:
        return gdHorizontalInOut;
    default:
        return gdVertical;
    }
}
} // namespace

// Without a paint canvas, it invalidates the thumb rectangle grown by one pixel on each side so a
// later paint redraws it; otherwise it paints at once.
void TCustomTrackBar::DrawThumb() {
    TCanvas* c = PaintCanvas();
    const TTrackBarLayout l = Layout();
    if (!c) {
        InvalidateRect(TRect(l.Thumb.Left - 1, l.Thumb.Top - 1, l.Thumb.Right + 1, l.Thumb.Bottom + 1));
        return;
    }
    PaintThumb(c, l);
}

void TCustomTrackBar::PaintThumb(TCanvas* c, const TTrackBarLayout& l) {
    const TTrackBarThumb* th = thumb_.get();
    // Rating mode shows items instead of a thumb, and a size below 1 draws nothing.
    if (RatingMode() || th->GetSize() < 1) return;
    // When ShowAtMinMax is off, the thumb is hidden at either end of the range.
    if (!th->GetShowAtMinMax() && (position_ == min_ || position_ == max_)) return;
    TGDIPPicture* picture = th->GetPicture();
    TColor border = th->GetBorderColor(), color = th->GetColor(), colorTo = th->GetColorTo(),
           mirror = th->GetColorMirror(), mirrorTo = th->GetColorMirrorTo();
    // State 2 uses the down set, 1 the hot set and 3 the disabled set; any other value keeps the
    // normal set. Colours are always replaced, but a state's picture is used only if it is not
    // empty.
    switch (TrackBarThumbState(GetEnabled(), thumbHot_, thumbDown_)) {
    case 2:
        if (!th->GetPictureDown()->GetEmpty()) picture = th->GetPictureDown();
        border = th->GetBorderColorDown();
        color = th->GetColorDown();
        colorTo = th->GetColorDownTo();
        mirror = th->GetColorMirrorDown();
        mirrorTo = th->GetColorMirrorDownTo();
        break;
    case 1:
        if (!th->GetPictureHot()->GetEmpty()) picture = th->GetPictureHot();
        border = th->GetBorderColorHot();
        color = th->GetColorHot();
        colorTo = th->GetColorHotTo();
        mirror = th->GetColorMirrorHot();
        mirrorTo = th->GetColorMirrorHotTo();
        break;
    case 3:
        if (!th->GetPictureDisabled()->GetEmpty()) picture = th->GetPictureDisabled();
        border = th->GetBorderColorDisabled();
        color = th->GetColorDisabled();
        colorTo = th->GetColorDisabledTo();
        mirror = th->GetColorMirrorDisabled();
        mirrorTo = th->GetColorMirrorDisabledTo();
        break;
    default:
        break;
    }
    const TRect r = l.Thumb;
    // A picture replaces the drawn shape entirely. It is drawn at its own size from the thumb's
    // top-left corner.
    if (!picture->GetEmpty()) {
        // A reported size of 0x0 means the sizes are not loaded yet, so they are fetched before
        // use.
        if (picture->GetWidth() == 0 && picture->GetHeight() == 0) picture->GetImageSizes();
        picture->Draw(c, TRect(r.Left, r.Top, r.Left + picture->GetWidth(), r.Top + picture->GetHeight()));
        return;
    }
    const bool vertical = orientation_ == trVertical;
    const TGradientDirection direction = FlatDirection(th->GetGradient());
    const int steps = th->GetSteps();
    const TThumbShape shape = th->GetShape();
    const TTickMark ticks = tick_->GetPosition();
    // tmBoth sets both flags, so the thumb gets a point at each end.
    const bool nearPoint = ticks == tmTopLeft || ticks == tmBoth;
    const bool farPoint = ticks == tmBottomRight || ticks == tmBoth;

    // Fills the thumb rectangle through a clip region by the face rule.
    auto fillThrough = [&](HRGN region, int glowShape, TGPRegion* glowClip) {
        // The face rule picks no fill, a solid fill, a GDI gradient or a glow face. Each fill is
        // clipped to the shape region; a glow is further clipped by the optional GDI+ region.
        switch (TrackBarFaceFill(color, colorTo, mirror, mirrorTo)) {
        case ffNone:
            return;
        case ffFlat: {
            TClipScope clip(c->GetHandle(), region);
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(ColorToRGB(color));
            c->FillRect(r);
            return;
        }
        case ffBanded: {
            TClipScope clip(c->GetHandle(), region);
            GradientFill(c, color, colorTo, direction, r, steps);
            return;
        }
        case ffGlow: {
            TClipScope clip(c->GetHandle(), region);
            TGPGraphics g(c->GetHandle());
            if (glowClip) g.SetClip(glowClip);
            DrawGlowFace(&g, c, r, vertical, th->GetGradient(), th->GetGradientMirror(), mirrorTo, mirror,
                         colorTo, color, clNone, clNone, glowShape);
            return;
        }
        }
    };

    switch (shape) {
    case tsPointer: {
        // The body starts as the whole thumb, and each shown point takes a triangle of depth a off
        // its end.
        int bL = r.Left, bT = r.Top, bR = r.Right, bB = r.Bottom;
        TPoint p[3], q[3];
        if (!vertical) {
            // For example, a thumb at Left 0, Top 0, 11 wide has a = 5. The near point is then
            // (0,5), (5,0), (11,5), and the body top becomes 5.
            const int a = r.Width() / 2;
            if (nearPoint) {
                bT += a;
                p[0] = TPoint(r.Left, r.Top + a), p[1] = TPoint(r.Left + a, r.Top),
                p[2] = TPoint(r.Right, r.Top + a);
            }
            if (farPoint) {
                bB -= a;
                q[0] = TPoint(r.Left, r.Bottom - a), q[1] = TPoint(r.Left + a, r.Bottom),
                q[2] = TPoint(r.Right, r.Bottom - a);
            }
        } else {
            // On a vertical bar the points sit on the left and right ends, with a taken from half
            // the height.
            const int a = r.Height() / 2;
            if (nearPoint) {
                bL += a;
                p[0] = TPoint(r.Left + a, r.Bottom), p[1] = TPoint(r.Left, r.Top + a),
                p[2] = TPoint(r.Left + a, r.Top);
            }
            if (farPoint) {
                bR -= a;
                q[0] = TPoint(r.Right - a, r.Bottom), q[1] = TPoint(r.Right, r.Bottom - a),
                q[2] = TPoint(r.Right - a, r.Top);
            }
        }
        // The fill region is the body rectangle joined with each shown triangle.
        HRGN region = CreateRectRgn(bL, bT, bR, bB);
        for (bool isNear : {true, false}) {
            if (isNear ? !nearPoint : !farPoint) continue;
            const TPoint* t = isNear ? p : q;
            const POINT tri[3] = {t[0], t[1], t[2]};
            HRGN part = CreatePolygonRgn(tri, 3, ALTERNATE);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        fillThrough(region, 0, nullptr);
        DeleteObject(region);
        // Without a border there are no outline passes and no grip.
        if (border == clNone) break;
        c->GetBrush()->SetStyle(bsClear);
        // Three passes, each one pixel inside the last. The body edges shrink after passes 0 and
        // 1, while the fixed point corners are moved by each pass's own P and Q offsets.
        const TPointerPass* passes = vertical ? kPointerV : kPointerH;
        for (int pass = 0; pass < 3; ++pass) {
            const TPointerPass& ps = passes[pass];
            PenColor(c, ps.White ? clWhite : border);
            auto val = [&](const TPc& pc) {
                int base = pc.Base == 'l' ? bL : pc.Base == 't' ? bT : pc.Base == 'r' ? bR : bB;
                if (pc.Var == 'e' && farPoint) base += 1;
                if (pc.Var == 'x' && nearPoint) base -= 1;
                return base + pc.K;
            };
            auto seg = [&](const TPSeg& s) { Line(c, val(s.X1), val(s.Y1), val(s.X2), val(s.Y2)); };
            seg(ps.Sides[0]);
            seg(ps.Sides[1]);
            // The point's outline is three points offset per pass; without a point, a straight
            // edge closes the body instead.
            if (nearPoint)
                Polyline(c, {Add(p[0], ps.P[0][0], ps.P[0][1]), Add(p[1], ps.P[1][0], ps.P[1][1]),
                             Add(p[2], ps.P[2][0], ps.P[2][1])});
            else
                seg(ps.PElse);
            if (farPoint)
                Polyline(c, {Add(q[0], ps.Q[0][0], ps.Q[0][1]), Add(q[1], ps.Q[1][0], ps.Q[1][1]),
                             Add(q[2], ps.Q[2][0], ps.Q[2][1])});
            else
                seg(ps.QElse);
            // The third pass leaves bL through bB at two pixels inside, which the horizontal grip
            // below uses to centre itself.
            if (pass < 2) {
                ++bL;
                ++bT;
                --bR;
                --bB;
            }
        }
        PenColor(c, border);
        if (!vertical) {
            // For example, a height of 20 gives g = 8, so the grip runs from Top + 6 to Top + 14
            // at the middle of the shrunken body.
            const int g = r.Height() / 2 - 2;
            const int x = bL + (bR - bL) / 2, y = r.Top + (r.Height() - g) / 2;
            Line(c, x, y, x, y + g);
        } else {
            // The vertical grip is centred from r itself. For example, a width of 20 gives g = 7
            // and x = Left + 7.
            const int g = r.Width() / 2 - 3;
            const int x = r.Left + (r.Width() - g + 1) / 2, y = r.Top + r.Height() / 2;
            Line(c, x, y, x + g, y);
        }
        break;
    }
    case tsRectangle:
    case tsRoundRect:
    case tsRound: {
        // Corner radius: 1 for a rectangle, 8 for a rounded rectangle, and half the thumb size for
        // round.
        const int radius = shape == tsRectangle ? 1 : shape == tsRoundRect ? 8 : th->GetSize() / 2;
        // The GDI region clips the flat and banded fills. The GDI+ path, one pixel smaller in
        // width and height, clips the glow.
        HRGN region = CreateRoundRectRgn(r.Left, r.Top, r.Right, r.Bottom, radius, radius);
        std::unique_ptr<TGPGraphicsPath> path(
            RoundRectPath(r.Left, r.Top, r.Width() - 1, r.Height() - 1, radius));
        TGPRegion glowClip(path.get());
        // Glow shape 1 is used only for tsRound.
        fillThrough(region, shape == tsRound ? 1 : 0, &glowClip);
        DeleteObject(region);
        c->GetBrush()->SetStyle(bsClear);
        if (border != clNone) {
            // A white outer ring with the border ring one pixel inside; a rectangle also gets a
            // white third ring inside that.
            PenColor(c, clWhite);
            c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, radius, radius);
            PenColor(c, border);
            c->RoundRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1, radius, radius);
            if (shape == tsRectangle) {
                PenColor(c, clWhite);
                c->Rectangle(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
            }
        }
        // The grip across the channel at the middle of the thumb.
        PenColor(c, border);
        if (!vertical) {
            // For example, a horizontal thumb at Left 0, Top 0, 10 wide and 20 high gives g = 8, x
            // = 5 and y = 6.
            const int g = r.Height() / 2 - 2, x = r.Left + r.Width() / 2, y = r.Top + (r.Height() - g) / 2;
            Line(c, x, y, x, y + g);
        } else {
            const int g = r.Width() / 2 - 2, y = r.Top + r.Height() / 2, x = r.Left + (r.Width() - g) / 2;
            Line(c, x, y, x + g, y);
        }
        break;
    }
    case tsLine: {
        // Four one-pixel lines at m-1 through m+2: colorTo, color, then two blends of color with
        // white.
        const TColor lines[4] = {colorTo, color, BlendColor(color, clWhite, 60),
                                 BlendColor(color, clWhite, 10)};
        // m is the thumb's middle along the channel.
        const int m = vertical ? r.Top + r.Height() / 2 : r.Left + r.Width() / 2;
        for (int i = 0; i < 4; ++i) {
            PenColor(c, lines[i]);
            const int at = m - 1 + i;
            if (vertical)
                Line(c, r.Left, at, r.Right, at);
            else
                Line(c, at, r.Top, at, r.Bottom);
        }
        break;
    }
    default:
        // Every other shape becomes a polygon recipe chosen from the shape, the orientation and
        // the tick position.
        DrawPolygonThumb(c, r, TrackBarThumbPolygon(shape, vertical, ticks), color, colorTo, border,
                         direction, steps);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// 4. Buttons

void TCustomTrackBar::RepaintButton(bool maxButton) {
    // NoRect means the layout has no rectangle for that button, so there is nothing to invalidate.
    const TTrackBarLayout l = Layout();
    const TRect& r = maxButton ? l.MaxButton : l.MinButton;
    if (r != NoRect) InvalidateRect(r);
}

void TCustomTrackBar::PaintButton(TCanvas* c, const TTrackBarLayout& l, bool maxButton) {
    const TTrackBarButtons* b = buttons_.get();
    if (!b->GetVisible()) return;
    const TRect r = maxButton ? l.MaxButton : l.MinButton;
    if (r == NoRect) return;
    // Down takes precedence over hot.
    const bool down = maxButton ? maxDown_ : minDown_, hot = maxButton ? maxHot_ : minHot_;
    TColor border = b->GetBorderColor(), color = b->GetColor(), colorTo = b->GetColorTo(),
           mirror = b->GetColorMirror(), mirrorTo = b->GetColorMirrorTo();
    // The state's picture always replaces the normal one here, even when empty; an empty picture
    // falls through to the drawn face.
    TGDIPPicture* picture = maxButton ? b->GetMaxPicture() : b->GetMinPicture();
    if (down) {
        border = b->GetBorderColorDown(), color = b->GetColorDown(), colorTo = b->GetColorDownTo();
        mirror = b->GetColorMirrorDown(), mirrorTo = b->GetColorMirrorDownTo();
        picture = maxButton ? b->GetMaxPictureDown() : b->GetMinPictureDown();
    } else if (hot) {
        border = b->GetBorderColorHot(), color = b->GetColorHot(), colorTo = b->GetColorHotTo();
        mirror = b->GetColorMirrorHot(), mirrorTo = b->GetColorMirrorHotTo();
        picture = maxButton ? b->GetMaxPictureHot() : b->GetMinPictureHot();
    }
    const bool vertical = orientation_ == trVertical;
    if (!picture->GetEmpty()) {
        std::unique_ptr<TClipScope> clip;
        HRGN region = nullptr;
        // Only horizontal buttons clip the picture to the button rectangle; vertical ones draw it
        // unclipped.
        if (!vertical) {
            region = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
            clip = std::make_unique<TClipScope>(c->GetHandle(), region);
        }
        if (picture->GetWidth() == 0 && picture->GetHeight() == 0) picture->GetImageSizes();
        picture->Draw(c, TRect(r.Left, r.Top, r.Left + picture->GetWidth(), r.Top + picture->GetHeight()));
        // The clip scope is released before its region is deleted.
        clip.reset();
        if (region) DeleteObject(region);
        return;
    }
    const int size = b->GetSize();
    // A lighter shade of the border, passed to the glow face as its inner colour.
    const TColor inner = BlendColor(border, clWhite, 30);
    TRect face = r;
    {
        TGPGraphics g(c->GetHandle());
        // A round face is a size-by-size square centred across the bar. For example, a button 20
        // wide with size 14 on a vertical bar starts 3 pixels in.
        if (b->GetShape() == bsRound) {
            face = vertical ? TRect(r.Left + (r.Width() - size) / 2, r.Top,
                                    r.Left + (r.Width() - size) / 2 + size, r.Top + size)
                            : TRect(r.Left, r.Top + (r.Height() - size) / 2, r.Left + size,
                                    r.Top + (r.Height() - size) / 2 + size);
            // A corner radius of half the size makes the clip a circle.
            std::unique_ptr<TGPGraphicsPath> path(RoundRectPath(face.Left, face.Top, size, size, size / 2));
            TGPRegion clip(path.get());
            g.SetClip(&clip);
            DrawGlowFace(&g, c, face, vertical, b->GetGradient(), b->GetGradientMirror(), mirrorTo, mirror,
                         colorTo, color, border, inner, 1);
            g.ResetClip();
        } else {
            DrawGlowFace(&g, c, face, vertical, b->GetGradient(), b->GetGradientMirror(), mirrorTo, mirror,
                         colorTo, color, border, inner, 0);
        }
    }
    // The glyph: a bar 4 pixels thick, a + 4 long, outlined in the face colour, two inner lines
    // in the border colour; a plus on the max button.
    const int a = size / 2 - 4, len = a + 4;
    const int cx = face.Left + face.Width() / 2, cy = face.Top + face.Height() / 2;
    auto bar = [&](bool upright) {
        // The bar starts at the centre minus len / 2 and spans the full len, so an odd length
        // leans one pixel toward the far side.
        const TRect g = upright ? TRect(cx - 2, cy - len / 2, cx + 2, cy - len / 2 + len)
                                : TRect(cx - len / 2, cy - 2, cx - len / 2 + len, cy + 2);
        c->GetBrush()->SetStyle(bsClear);
        PenColor(c, color);
        c->Rectangle(g);
        PenColor(c, border);
        if (upright) {
            // The two border lines fill the inside of the four-pixel outline.
            Line(c, g.Left + 1, g.Top + 1, g.Left + 1, g.Bottom - 1);
            Line(c, g.Left + 2, g.Top + 1, g.Left + 2, g.Bottom - 1);
        } else {
            Line(c, g.Left + 1, g.Top + 1, g.Right - 1, g.Top + 1);
            Line(c, g.Left + 1, g.Top + 2, g.Right - 1, g.Top + 2);
        }
    };
    // The max button draws both bars as a plus. The min button draws one bar, upright only on a
    // vertical bar with RotateText set.
    if (maxButton) {
        bar(false);
        bar(true);
    } else {
        bar(vertical && b->GetRotateText());
    }
}

// ---------------------------------------------------------------------------------------------
// 5. Rating

void TCustomTrackBar::PaintRatingItem(TCanvas* c, int v, const TRect& content) {
    // Item v stands for value v, so values run from min_ + 1 upward.
    if (!RatingMode() || v <= min_) return;
    const TSize item = RatingItemSize();
    const TRect r = RatingItemRect(content, min_, v, item.cx, item.cy);
    // Items with no rectangle, or lying left of x = 1 or above y = 1, are skipped.
    if (r == NoRect || r.Left < 1 || r.Bottom < 1) return;
    // Values up to and including the position use the active picture; higher values use the
    // inactive one.
    TGDIPPicture* p = v > position_ ? rateInActive_.get() : rateActive_.get();
    if (p->GetEmpty()) return;
    if (p->GetWidth() == 0 && p->GetHeight() == 0) p->GetImageSizes();
    p->Draw(c, TRect(r.Left, r.Top, r.Left + p->GetWidth(), r.Top + p->GetHeight()));
}

void TCustomTrackBar::PaintRating(TCanvas* c) {
    const TTrackBarLayout l = Layout();
    const TSize item = RatingItemSize();
    const std::int64_t count = RatingItemCount(l.Content, item.cx, item.cy);
    if (count == 0) return;
    // Only items that can show: rows whose top lies inside the content, and of those the rows and
    // columns that meet the shown part of the canvas.
    const TRect shown = c->GetClipRect();
    // At least one per row keeps the cell arithmetic from dividing by zero when the content is
    // narrower than one item.
    const std::int64_t perRow = std::max<std::int64_t>(1, l.Content.Width() / item.cx);
    // Whole rows only, by integer division: 10 items at 4 per row gives 2.
    const std::int64_t rows = count / perRow;
    auto cell = [](std::int64_t from, std::int64_t origin, int size) { return (from - origin) / size; };
    // Clip edges are turned into cell indexes, widened by one each side and clamped to the grid.
    // For example, with an item height of 20, a content top of 10 and a clip top of 95, (95 - 10)
    // / 20 = 4, so row0 is 3.
    const std::int64_t row0 = std::max<std::int64_t>(0, cell(shown.Top, l.Content.Top, item.cy) - 1),
                       row1 =
                           std::min<std::int64_t>(rows - 1, cell(shown.Bottom, l.Content.Top, item.cy) + 1),
                       col0 = std::max<std::int64_t>(0, cell(shown.Left, l.Content.Left, item.cx) - 1),
                       col1 =
                           std::min<std::int64_t>(perRow - 1, cell(shown.Right, l.Content.Left, item.cx) + 1);
    // The highest value drawn is limited both by max_ and by the number of items that fit.
    const std::int64_t last = std::min<std::int64_t>(max_, static_cast<std::int64_t>(min_) + count);
    for (std::int64_t row = row0; row <= row1; ++row)
        for (std::int64_t col = col0; col <= col1; ++col) {
            // Row-major numbering: with min 0 and 5 per row, row 1 column 2 is value 8.
            const std::int64_t v = static_cast<std::int64_t>(min_) + 1 + row * perRow + col;
            // The break leaves only the column loop; later rows hold higher values and stop at
            // their first column.
            if (v > last) break;
            PaintRatingItem(c, static_cast<int>(v), l.Content);
        }
}
