// 3-D surface plot: geometry functions, properties, rendering of box, cells and axes, and the mouse.
//
// Sections: 1 geometry (P3D) - 2 construction and properties - 3 painting - 4 mouse.
#include "charts/SDL_plot3d.h"

#include "charts/SDL_gradfl.h"
#include "charts/SDL_math.h"
#include "vcl/Printers.h"

#include <algorithm>
#include <climits>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// 1. Geometry

namespace {

constexpr double Pi = 3.14159265358979323846;

// Rounded to the nearest integer (ties to even), held far inside the Integer range so that absurd
// values cannot overflow the drawing code.
int RoundCoord(double v) {
    // NaN has no nearest integer, so it becomes 0. Other values are clamped to ±2^24 before
    // rounding, so coordinate sums and the 64-bit products in QuadContains stay small. In the
    // default rounding mode 2.5 gives 2, 3.5 gives 4 and 1e30 gives 16777216.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -16777216.0, 16777216.0)));
}

// Turns one bit of a cube corner index into a sign. For k = 5 (binary 101), bit 4 gives +1, bit 2
// gives -1 and bit 1 gives +1.
double Signed(int k, int bit) {
    return (k & bit) ? 1.0 : -1.0;
}

// ColorToRGB first resolves system colours to plain RGB. With TColor laid out as 0x00BBGGRR, shift
// 0 selects red, 8 green and 16 blue.
int Channel(TColor c, int shift) {
    return (ColorToRGB(c) >> shift) & 0xFF;
}

// Packs the channels back as red | green << 8 | blue << 16, clamping each to 0..255, so a blend
// factor outside 0..1 cannot spill into a neighbouring channel.
TColor FromChannels(int r, int g, int b) {
    auto ch = [](int v) { return std::clamp(v, 0, 255); };
    return static_cast<TColor>(ch(r) | (ch(g) << 8) | (ch(b) << 16));
}

// Each channel from a towards b by the factor f, rounded.
TColor Blend(TColor a, TColor b, double f) {
    // Each channel moves linearly from a towards b. For red 0 towards 255 with f = 0.5 the value
    // is 127.5, which nearbyint rounds to 128 (ties to even).
    auto ch = [&](int shift) {
        const double ca = Channel(a, shift), cb = Channel(b, shift);
        return static_cast<int>(std::nearbyint(ca + (cb - ca) * f));
    };
    return FromChannels(ch(0), ch(8), ch(16));
}

} // namespace

// Draws straight into a 24-bit bitmap: the cells are most of a paint, and a canvas call per cell
// costs more than the cell itself. Pixels follow the canvas's rules: interiors by pixel centres
// (alternate fill), lines without their end point, a closed outline through every vertex.
class P3D::TPixelPainter {
public:
    // The picture holds the control's pixels from origin on; callers give control coordinates.
    TPixelPainter(TBitmap* bmp, TPoint origin) : w_(bmp->GetWidth()), h_(bmp->GetHeight()), origin_(origin) {
        // One pointer per scan line is cached up front, so each pixel write is a plain byte store.
        // The pointers stay valid only while the bitmap keeps its size and pixel format.
        rows_.reserve(static_cast<std::size_t>(h_));
        for (int y = 0; y < h_; ++y)
            rows_.push_back(static_cast<BYTE*>(bmp->ScanLine(y)));
    }

    // Takes control coordinates and a colour already passed through ColorToRGB; DrawCells does
    // that conversion for its grid dots.
    void Put(int x, int y, TColor rgb) { PutAt(x - origin_.x, y - origin_.y, rgb); }

    // A line without its end point.
    void Line(TPoint a, TPoint b, TColor color) { LineAt(ToPicture(a), ToPicture(b), color); }

    // A quad filled (unless fill is clNone) and outlined.
    void Polygon(const TQuad& quad, TColor fill, TColor pen) {
        // The quad is copied so that the caller's control-coordinate points stay untouched.
        TQuad q;
        for (std::size_t i = 0; i < 4; ++i)
            q[i] = ToPicture(quad[i]);
        PolygonAt(q, fill, pen);
    }

private:
    TPoint ToPicture(TPoint p) const { return TPoint(p.x - origin_.x, p.y - origin_.y); }

    void PutAt(int x, int y, TColor rgb) {
        // Pixels outside the picture are dropped here, so every drawing routine may aim past the
        // edges.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        // A 24-bit row holds three bytes per pixel, stored blue, green, red. That is why the blue
        // bits (>> 16) go to p[0] and the red bits to p[2].
        BYTE* p = rows_[static_cast<std::size_t>(y)] + 3 * x;
        p[0] = static_cast<BYTE>(rgb >> 16);
        p[1] = static_cast<BYTE>(rgb >> 8);
        p[2] = static_cast<BYTE>(rgb);
    }

    // In picture coordinates. A line reaching far outside is first cut to the picture (widened by
    // a pixel), so a huge magnification costs no more than the visible part.
    void LineAt(TPoint a, TPoint b, TColor color) {
        // If either end lies beyond the one-pixel margin, the segment is first cut to the margin;
        // a segment wholly outside draws nothing. A line whose two ends are equal draws nothing,
        // because the loop below runs zero times.
        if (!Near(a) || !Near(b)) {
            if (!Clip(a, b)) return;
            PutAt(b.x, b.y, ColorToRGB(color)); // the cut end is no true end point
        }
        const TColor rgb = ColorToRGB(color);
        const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        // Bresenham's algorithm plots a pixel before each step and takes max(dx, dy) steps, so the
        // end point is never plotted. From (0,0) to (3,1), err starts at 1 and the pixels are
        // (0,0), (1,0) and (2,1); (3,1) is left out.
        int x = a.x, y = a.y, err = (dx > dy ? dx : -dy) / 2;
        for (int i = 0, n = std::max(dx, dy); i < n; ++i) {
            PutAt(x, y, rgb);
            const int e2 = err;
            if (e2 > -dx) err -= dy, x += sx;
            if (e2 < dy) err += dx, y += sy;
        }
    }

    // Fills the quad by scan line, testing each row at its pixel centre. Then it outlines the quad
    // with four lines. Each line omits its end point, but that point is the start of the next
    // line, so every vertex is drawn exactly once.
    void PolygonAt(const TQuad& q, TColor fill, TColor pen) {
        const TColor rgb = ColorToRGB(fill);
        int top = q[0].y, bottom = q[0].y;
        for (const TPoint& p : q)
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        top = std::max(top, 0);
        // With fill clNone, bottom equals top, so no rows are filled and only the outline follows.
        // Otherwise the rows are limited to the picture.
        bottom = fill == clNone ? top : std::min(bottom, h_);
        double xs[4];
        for (int y = top; y < bottom; ++y) {
            const double yc = y + 0.5;
            int n = 0;
            for (int i = 0; i < 4; ++i) {
                const TPoint& a = q[static_cast<std::size_t>(i)];
                const TPoint& b = q[static_cast<std::size_t>((i + 1) % 4)];
                // Vertices have integer y and yc ends in .5, so no vertex lies on the scan line.
                // An edge counts only when its ends fall on opposite sides, which gives an even
                // number of crossings (0, 2 or 4).
                if ((a.y <= yc) == (b.y <= yc)) continue;
                xs[n++] = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
            }
            // An insertion sort is enough for at most four values. Pairing the sorted crossings
            // 0–1 and 2–3 gives alternate (even-odd) filling, also when the quad crosses itself.
            for (int i = 1; i < n; ++i) // at most four crossings
                for (int j = i; j > 0 && xs[j] < xs[j - 1]; --j)
                    std::swap(xs[j], xs[j - 1]);
            for (int i = 0; i + 1 < n; i += 2) {
                // A pixel is filled when its centre lies in [xs[i], xs[i+1]). For crossings at 2.0
                // and 5.0, from = ceil(1.5) = 2 and to = ceil(4.5) = 5, so pixels 2, 3 and 4 are
                // filled, with centres 2.5, 3.5 and 4.5.
                const int from = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5)));
                const int to = std::min(w_, static_cast<int>(std::ceil(xs[i + 1] - 0.5)));
                for (int x = from; x < to; ++x)
                    PutAt(x, y, rgb);
            }
        }
        for (int i = 0; i < 4; ++i)
            LineAt(q[static_cast<std::size_t>(i)], q[static_cast<std::size_t>((i + 1) % 4)], pen);
    }

    // True when p lies in the picture widened by one pixel on each side: x from -1 to w_, y from
    // -1 to h_.
    bool Near(TPoint p) const { return p.x >= -1 && p.y >= -1 && p.x <= w_ && p.y <= h_; }
    // Liang-Barsky: cuts the segment to the widened picture; false when nothing of it is inside.
    bool Clip(TPoint& a, TPoint& b) const {
        // The parameters t0 and t1 bound the part of the segment inside the window x in [-1, w_]
        // and y in [-1, h_]. A segment parallel to a window edge and outside it (p == 0 and q < 0)
        // is rejected.
        double t0 = 0, t1 = 1;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double p[4] = {-dx, dx, -dy, dy};
        // The q values are the distances from a to each side of the window. For w_ = 100, a =
        // (-50,10) and b = (50,10), t0 = 0.49 and t1 = 1, so a becomes (-1,10) and b stays
        // (50,10).
        const double q[4] = {a.x + 1.0, w_ - a.x + 0.0, a.y + 1.0, h_ - a.y + 0.0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
        // The new start is kept in a temporary, because the new b must still be computed from the
        // original a.
        const TPoint from(RoundCoord(a.x + t0 * dx), RoundCoord(a.y + t0 * dy));
        b = TPoint(RoundCoord(a.x + t1 * dx), RoundCoord(a.y + t1 * dy));
        a = from;
        return true;
    }
    // The picture size in pixels, the control coordinate of the picture's top-left pixel, and the
    // cached scan-line pointers.
    int w_, h_;
    TPoint origin_;
    std::vector<BYTE*> rows_;
};

// The angles are converted from degrees to radians; a comes from ViewAngleZ and b from ViewAngleX.
// Row 0 of the matrix gives screen x, row 1 gives screen y (z adds -sin b·z, so positive z rises
// as the view tilts), and row 2 gives depth.
P3D::TRotation P3D::RotationMatrix(double viewAngleX, double viewAngleZ) {
    const double a = viewAngleZ * Pi * (1.0 / 180), b = viewAngleX * Pi * (1.0 / 180);
    TRotation r;
    r.M[0][0] = std::cos(a);
    r.M[0][1] = -std::sin(a);
    r.M[0][2] = 0;
    r.M[1][0] = std::sin(a) * std::cos(b);
    r.M[1][1] = std::cos(a) * std::cos(b);
    r.M[1][2] = -std::sin(b);
    r.M[2][0] = std::sin(a) * std::sin(b);
    r.M[2][1] = std::cos(a) * std::sin(b);
    r.M[2][2] = std::cos(b);
    // Entries within 1e-6 of zero become exactly 0. At 90° the cosine comes out near 6e-17, and
    // snapping it keeps the strict comparisons in BackCorner and ZAxisEdge from being decided by
    // rounding noise.
    for (auto& row : r.M)
        for (double& e : row)
            if (std::fabs(e) <= 1e-6) e = 0;
    return r;
}

// Bit 4 of k selects x, bit 2 selects y and bit 1 selects z; a set bit means +150. So k = 6 (110)
// is (150, 150, -150). The cube is 300 units wide and centred on the origin.
P3D::TVec P3D::CubeCorner(int k) {
    return {k < 4 ? -150.0 : 150.0, (k & 2) ? 150.0 : -150.0, (k & 1) ? 150.0 : -150.0};
}

// This is the depth row applied to the corner's sign vector. It is scaled by 1/150 against the
// real corner, which does not matter for comparisons between corners.
double P3D::CornerDepth(const TRotation& m, int k) {
    return Signed(k, 4) * m.M[2][0] + Signed(k, 2) * m.M[2][1] + Signed(k, 1) * m.M[2][2];
}

// Picks the corner with the smallest depth. Because of the strict <, a tie goes to the lowest
// index.
int P3D::BackCorner(const TRotation& m) {
    double best = 2147483647.0;
    int kb = 0;
    for (int k = 0; k < 8; ++k) {
        const double d = CornerDepth(m, k);
        if (d < best) {
            best = d;
            kb = k;
        }
    }
    return kb;
}

// The three corners that share an edge with k differ from it in exactly one bit. Sorting them
// fixes the order in which the lines are drawn.
std::array<int, 3> P3D::Neighbours(int k) {
    std::array<int, 3> n = {k ^ 1, k ^ 2, k ^ 4};
    std::sort(n.begin(), n.end());
    return n;
}

// Each face lists its four corners in cycle order, so they can be used directly as a quad. Every
// corner lies on exactly three of these faces, which are returned in table order.
std::vector<P3D::TFace> P3D::FacesAt(int k) {
    static const TFace faces[6] = {
        {"z = +150", {1, 5, 7, 3}}, {"y = +150", {2, 3, 7, 6}}, {"z = -150", {2, 6, 4, 0}},
        {"y = -150", {0, 4, 5, 1}}, {"x = +150", {4, 5, 7, 6}}, {"x = -150", {0, 1, 3, 2}},
    };
    std::vector<TFace> out;
    for (const TFace& f : faces)
        if (std::find(f.corners.begin(), f.corners.end(), k) != f.corners.end()) out.push_back(f);
    return out;
}

// On a face only one coordinate sign is fixed; the other two cancel over its four corners. For the
// face x = +150 the sum is 4·M[2][0], so the shade is 200·M[2][0]. For a face through the corner
// of largest depth this lies between 0 and 200.
int P3D::FaceShade(const TRotation& m, const TFace& face) {
    double sum = 0;
    for (int k : face.corners)
        sum += CornerDepth(m, k);
    return RoundCoord(50 * sum);
}

// Shade 0 gives low and 200 gives high, with integer division truncating in between. For example,
// M[2][0] = 0.5 gives shade 100 and the channel midway, rounded toward zero.
TColor P3D::FaceColor(TColor low, TColor high, int shade) {
    auto ch = [&](int shift) {
        const int l = Channel(low, shift), h = Channel(high, shift);
        return l + (h - l) * shade / 200;
    };
    return FromChannels(ch(0), ch(8), ch(16));
}

// The x scale lies on the edge reached from the front corner by flipping z (bit 1) and then x (bit
// 4). It is returned from the x = -150 end to the x = +150 end, so low tick values sit at from.
P3D::TEdge P3D::XAxisEdge(int frontCorner) {
    const int a = frontCorner ^ 1, b = a ^ 4;
    return a < 4 ? TEdge{a, b} : TEdge{b, a};
}

// The y scale lies on the edge from the front corner with z flipped, along y. It is returned from
// the y = -150 end (bit 2 clear) to the y = +150 end.
P3D::TEdge P3D::YAxisEdge(int frontCorner) {
    const int a = frontCorner ^ 1, b = a ^ 2;
    return (a & 2) ? TEdge{b, a} : TEdge{a, b};
}

// The z scale goes on the vertical edge with the largest screen x, which is the rightmost edge of
// the box in the picture.
P3D::TEdge P3D::ZAxisEdge(const TRotation& m) {
    double best = -2147483647.0;
    int corner = 0;
    for (int k = 0; k < 8; ++k) {
        const double x = Signed(k, 4) * m.M[0][0] + Signed(k, 2) * m.M[0][1] + Signed(k, 1) * m.M[0][2];
        if (x > best) {
            best = x;
            corner = k;
        }
    }
    // M13 is 0, so the first of a tie is the lower corner; its z-neighbour lies above it.
    return {corner, corner ^ 1};
}

// Only the half each angle lies in matters (above 180° or not), and for ViewAngleZ also whether it
// is within 90° of 0. With the defaults 60 and 15, the first flag is false == true, which is
// false, and the second is false != false, which is also false.
P3D::TCellOrder P3D::CellOrder(double viewAngleX, double viewAngleZ) {
    const bool xAbove = viewAngleX > 180, zAbove = viewAngleZ > 180;
    return {xAbove == (viewAngleZ < 90 || viewAngleZ > 270), xAbove != zAbove};
}

TColor P3D::ScaleColor(TColorCodingMode mode, TColor colorLow, TColor colorMid, TColor colorHigh,
                       double scaleLow, double scaleHigh, double value) {
    // NaN is coloured like the low end, and values outside the scale take the colour of the
    // nearest end. std::clamp needs scaleLow not above scaleHigh; Loaded and the colour-scale
    // setters keep the plot's own pair in that order.
    if (std::isnan(value)) value = scaleLow;
    value = std::clamp(value, scaleLow, scaleHigh);
    const double t = (value - scaleLow) / (scaleHigh - scaleLow);
    // With three colours, the lower half of the scale runs from low to mid and the upper half from
    // mid to high. On a 0..100 scale, 75 gives t = 0.75 and then Blend(mid, high, 0.5).
    if (mode == ccmTwoColors) return Blend(colorLow, colorHigh, t);
    if (t < 0.5) return Blend(colorLow, colorMid, 2 * t);
    return Blend(colorMid, colorHigh, 2 * (t - 0.5));
}

// Spreads the nodes 1..count evenly over -150..150. For count = 3 the spacing is 150, so nodes 1,
// 2 and 3 sit at -150, 0 and 150. A single node sits at 0.
double P3D::NodeCoordinate(int n, int count) {
    const double spacing = count > 1 ? 300.0 / (count - 1) : 1.0;
    return (n - count / 2.0 - 0.5) * spacing;
}

// The point must lie on the same side of all four edges as it does of the first, which works for
// either winding of a convex quad. The shoelace area rejects quads that collapse to a line or a
// point. It is summed in 64 bits because coordinates can reach 2^24.
bool P3D::QuadContains(const TQuad& q, TPoint p) {
    long long twiceArea = 0;
    int sign = 0;
    bool agree = true;
    for (int i = 0; i < 4; ++i) {
        const TPoint& s = q[static_cast<std::size_t>(i)];
        const TPoint& e = q[static_cast<std::size_t>((i + 1) % 4)];
        twiceArea += static_cast<long long>(s.x) * e.y - static_cast<long long>(e.x) * s.y;
        const double cross =
            static_cast<double>(e.x - s.x) * (p.y - s.y) - static_cast<double>(e.y - s.y) * (p.x - s.x);
        const int sg = Sign(cross);
        if (i == 0)
            sign = sg;
        else if (sg != sign)
            agree = false;
    }
    return agree && twiceArea != 0;
}

// Uses the screen positions and paint numbers recorded by the last DrawCells. Among the cells
// containing p, it takes the one with the highest number, which was painted last and so lies on
// top. When no cell contains p it returns false, with cellX and cellY set to 0.
bool P3D::HitCell(const TIntMatrix& xs, const TIntMatrix& ys, const TIntMatrix& order, TPoint p, int& cellX,
                  int& cellY) {
    const int columns = xs.GetNrOfColumns(), rows = xs.GetNrOfRows();
    cellX = cellY = 0;
    bool found = false;
    int best = 0;
    auto node = [&](int c, int r) { return TPoint(xs.GetElem(c, r), ys.GetElem(c, r)); };
    for (int c = 1; c < columns; ++c)
        for (int r = 1; r < rows; ++r) {
            const TQuad quad = {node(c, r), node(c + 1, r), node(c + 1, r + 1), node(c, r + 1)};
            if (!QuadContains(quad, p)) continue;
            const int number = order.GetElem(c, r);
            if (number < 0) continue; // a cell that is not drawn
            if (!found || number > best) {
                found = true;
                best = number;
                cellX = c;
                cellY = r;
            }
        }
    return found;
}

// std::fmod keeps the sign of its first argument, so a negative angle needs one added turn. For
// example, -30 gives 330 and 725 gives 5.
double P3D::WrapAngle(double degrees) {
    if (degrees >= 360) return std::fmod(degrees, 360.0);
    if (degrees < 0) return std::fmod(degrees, 360.0) + 360;
    return degrees;
}

// Adds or removes at most one turn: 370 gives 10 and -20 gives 340. This is enough for the drag
// code, whose offset from the anchor angle never exceeds one turn.
double P3D::WrapOnce(double degrees) {
    if (degrees >= 360) return degrees - 360;
    if (degrees < 0) return degrees + 360;
    return degrees;
}

// ---------------------------------------------------------------------------------------------
// 2. Construction and properties

namespace {
// The plot's own published properties, after those of every windowed control.
template <class T> void PublishPlot(TClassBuilder<T>& b) {
    b.Enum("BoundBoxStyle", &T::GetBoundBoxStyle, &T::SetBoundBoxStyle, {"bbNone", "bbFrame", "bbFaces"},
           bbFaces)
        .Int("CentX", &T::GetCentX, &T::SetCentX)
        .Int("CentY", &T::GetCentY, &T::SetCentY)
        .Color("ColorBakGnd", &T::GetColorBakGnd, &T::SetColorBakGnd, static_cast<std::uint32_t>(clWhite))
        .Bool("ColorCodeAvg", &T::GetColorCodeAvg, &T::SetColorCodeAvg, false)
        .Enum("ColorCodingMode", &T::GetColorCodingMode, &T::SetColorCodingMode,
              {"ccmTwoColors", "ccmThreeColors"}, ccmTwoColors)
        .Color("ColorCubeFrame", &T::GetColorCubeFrame, &T::SetColorCubeFrame, 0x404040u)
        .Color("ColorCubeHidLin", &T::GetColorCubeHidLin, &T::SetColorCubeHidLin, 0xB0B0B0u)
        .Color("ColorCubeFaceLow", &T::GetColorCubeFaceLow, &T::SetColorCubeFaceLow, 0xC0C0C0u)
        .Color("ColorCubeFaceHigh", &T::GetColorCubeFaceHigh, &T::SetColorCubeFaceHigh, 0xFEEEEEu)
        .Color("ColorFrame", &T::GetColorFrame, &T::SetColorFrame, static_cast<std::uint32_t>(clBlack))
        .Color("ColorHigh", &T::GetColorHigh, &T::SetColorHigh, 0x00FFFFu)
        .Color("ColorMid", &T::GetColorMid, &T::SetColorMid, 0xFF0000u)
        .Color("ColorLow", &T::GetColorLow, &T::SetColorLow, static_cast<std::uint32_t>(clBlack))
        .Color("ColorMesh", &T::GetColorMesh, &T::SetColorMesh, static_cast<std::uint32_t>(clBlack))
        .Float("ColorScaleLow", &T::GetColorScaleLow, &T::SetColorScaleLow, 0.0)
        .Float("ColorScaleHigh", &T::GetColorScaleHigh, &T::SetColorScaleHigh, 100.0)
        .Enum("ColorScheme", &T::GetColorScheme, &T::SetColorScheme, SDL::ColorSchemeNames(), csSystem)
        .Color("ColorXCoords", &T::GetColorXCoords, &T::SetColorXCoords, 0x0000FFu)
        .Color("ColorYCoords", &T::GetColorYCoords, &T::SetColorYCoords, 0xFF0000u)
        .Color("ColorZCoords", &T::GetColorZCoords, &T::SetColorZCoords, static_cast<std::uint32_t>(clBlack))
        .Int("DecPlaceX", &T::GetDecPlaceX, &T::SetDecPlaceX, 1)
        .Int("DecPlaceY", &T::GetDecPlaceY, &T::SetDecPlaceY, 1)
        .Int("DecPlaceZ", &T::GetDecPlaceZ, &T::SetDecPlaceZ, 2)
        .Enum("FrameStyle", &T::GetFrameStyle, &T::SetFrameStyle, SDL::FrameStyleNames(), fsLowered)
        .Float("Magnification", &T::GetMagnification, &T::SetMagnification, 1.0)
        .Enum("MeshKind", &T::GetMeshKind, &T::SetMeshKind,
              {"mkMesh", "mkWaterfallHorz", "mkWaterfallVert", "mkWaterfallDiag", "mkGrid"}, mkMesh)
        .Bool("MeshVisible", &T::GetMeshVisible, &T::SetMeshVisible, true)
        .Int("MinTickX", &T::GetMinTickX, &T::SetMinTickX, 3)
        .Int("MinTickY", &T::GetMinTickY, &T::SetMinTickY, 3)
        .Int("MinTickZ", &T::GetMinTickZ, &T::SetMinTickZ, 3)
        .Enum("MouseAction", &T::GetMouseAction, &T::SetMouseAction, SDL::MouseActModeNames(), maRotate)
        .Float("RangeXLow", &T::GetRangeXLow, &T::SetRangeXLow, -1.0)
        .Float("RangeXHigh", &T::GetRangeXHigh, &T::SetRangeXHigh, 1.0)
        .Float("RangeYLow", &T::GetRangeYLow, &T::SetRangeYLow, -1.0)
        .Float("RangeYHigh", &T::GetRangeYHigh, &T::SetRangeYHigh, 1.0)
        .Float("RangeZLow", &T::GetRangeZLow, &T::SetRangeZLow, -1.0)
        .Float("RangeZHigh", &T::GetRangeZHigh, &T::SetRangeZHigh, 1.0)
        .Float("ScaleFactX", &T::GetScaleFactX, &T::SetScaleFactX, 1.0)
        .Float("ScaleFactY", &T::GetScaleFactY, &T::SetScaleFactY, 1.0)
        .Float("ScaleFactZ", &T::GetScaleFactZ, &T::SetScaleFactZ, 1.0)
        .Float("ViewAngleX", &T::GetViewAngleX, &T::SetViewAngleX, 60.0)
        .Float("ViewAngleZ", &T::GetViewAngleZ, &T::SetViewAngleZ, 15.0)
        .Bool("VisibleXCoords", &T::GetVisibleXCoords, &T::SetVisibleXCoords, true)
        .Bool("VisibleYCoords", &T::GetVisibleYCoords, &T::SetVisibleYCoords, true)
        .Bool("VisibleZCoords", &T::GetVisibleZCoords, &T::SetVisibleZCoords, true)
        .Event("OnDataRendered", &T::OnDataRendered)
        .Event("OnMouseAction", &T::OnMouseAction)
        .Event("OnBeforeRenderPolygon", &T::OnBeforeRenderPolygon)
        .Event("OnBeforeDrawScaleLabel", &T::OnBeforeDrawScaleLabel)
        .Event("OnMouseMoveOverPlot", &T::OnMouseMoveOverPlot);
}
} // namespace

VCL_REGISTER_CLASS(TPlot3D) {
    Vcl::PublishWinControlProps(b);
    PublishPlot(b);
}

// The pixel format must be 24-bit because TPixelPainter writes three bytes per pixel straight into
// the scan lines.
TPlot3D::TPlot3D(TComponent* owner) : TCustomControl(owner), image_(std::make_unique<TBitmap>()) {
    image_->SetPixelFormat(pf24bit);
    // The grid and three integer stores are owned by the plot. storeX_ and storeY_ hold each
    // node's screen position and storeOrder_ holds each cell's paint number; HitCell reads all
    // three.
    grid_ = new TMatrix(this);
    storeX_ = new TIntMatrix(this);
    storeY_ = new TIntMatrix(this);
    storeOrder_ = new TIntMatrix(this);
    // Every change to the grid, including a single SetElem, resizes the stores to match. It does
    // not repaint.
    grid_->OnChange = [this](TObject*) { GridChanged(); };
    // The default size is 650 × 500, which places the centre at (325, 250).
    SetBounds(0, 0, 650, 500);
    centX_ = GetWidth() / 2;
    centY_ = GetHeight() / 2;
    rotation_ = P3D::RotationMatrix(viewAngleX_, viewAngleZ_);
    CalcZMapping();
    // Paint draws nothing until this flag is set, so the rotation and the z mapping are in place
    // before the first picture.
    constructed_ = true;
}

TPlot3D::~TPlot3D() {
    // The grid's handler captures this. Clearing it keeps any later change to the grid from
    // calling into a plot that is being destroyed.
    grid_->OnChange = nullptr;
}

void TPlot3D::GridChanged() {
    // For dense stores, TIntMatrix::Resize does nothing when the size is unchanged, so changing an
    // element costs little here.
    const int columns = grid_->GetNrOfColumns(), rows = grid_->GetNrOfRows();
    for (TIntMatrix* store : {storeX_, storeY_, storeOrder_})
        store->Resize(columns, rows);
}

void TPlot3D::Changed() {
    // Every property change asks for a paint, except while the form is being read; Loaded then
    // paints once.
    if (!IsLoading()) GuardedPaint([this] { Paint(); });
}

void TPlot3D::Loaded() {
    TCustomControl::Loaded();
    // The setters took the stored values as they came; the rules apply to the whole set now.
    if (rangeXLow_ == rangeXHigh_) rangeXHigh_ += 1;
    if (rangeYLow_ == rangeYHigh_) rangeYHigh_ += 1;
    if (rangeZLow_ == rangeZHigh_) rangeZHigh_ += 1;
    if (!(colorScaleLow_ < colorScaleHigh_)) {
        colorScaleLow_ = 0;
        colorScaleHigh_ = 100;
    }
    CalcZMapping();
    rotation_ = P3D::RotationMatrix(viewAngleX_, viewAngleZ_);
    GuardedPaint([this] { Paint(); });
}

// Each axis is scaled first, then rotated by the first two matrix rows, magnified and shifted to
// the centre; the depth row is not used. With both angles 0, magnification 1 and centre (325,
// 250), the point (150, -150, 150) lands on (475, 100).
TPoint TPlot3D::Project(double x, double y, double z) const {
    const auto& M = rotation_.M;
    x *= scaleFactX_;
    y *= scaleFactY_;
    z *= scaleFactZ_;
    return TPoint(RoundCoord(magnification_ * (x * M[0][0] + y * M[0][1] + z * M[0][2]) + centX_),
                  RoundCoord(magnification_ * (x * M[1][0] + y * M[1][1] + z * M[1][2]) + centY_));
}

void TPlot3D::CalcZMapping() {
    // zFactor_·z + zOffset_ is -150 at rangeZLow_ and +150 at rangeZHigh_. For the range -1..1 the
    // factor is 150 and the offset 0.
    zFactor_ = 300 / (rangeZHigh_ - rangeZLow_);
    zOffset_ = -150 - zFactor_ * rangeZLow_;
}

// The simple setters take any value without checks and repaint even when the value is unchanged.
#define P3D_SETTER(Name, field)                                                                              \
    void TPlot3D::Set##Name(decltype(field) v) {                                                             \
        field = v;                                                                                           \
        Changed();                                                                                           \
    }
P3D_SETTER(BoundBoxStyle, boundBoxStyle_)
P3D_SETTER(ColorBakGnd, colorBakGnd_)
P3D_SETTER(ColorCodeAvg, colorCodeAvg_)
P3D_SETTER(ColorCodingMode, colorCodingMode_)
P3D_SETTER(ColorCubeFrame, colorCubeFrame_)
P3D_SETTER(ColorCubeHidLin, colorCubeHidLin_)
P3D_SETTER(ColorCubeFaceLow, colorCubeFaceLow_)
P3D_SETTER(ColorCubeFaceHigh, colorCubeFaceHigh_)
P3D_SETTER(ColorFrame, colorFrame_)
P3D_SETTER(ColorHigh, colorHigh_)
P3D_SETTER(ColorMid, colorMid_)
P3D_SETTER(ColorLow, colorLow_)
P3D_SETTER(ColorMesh, colorMesh_)
P3D_SETTER(ColorScheme, colorScheme_)
P3D_SETTER(ColorXCoords, colorXCoords_)
P3D_SETTER(ColorYCoords, colorYCoords_)
P3D_SETTER(ColorZCoords, colorZCoords_)
P3D_SETTER(FrameStyle, frameStyle_)
P3D_SETTER(MeshKind, meshKind_)
P3D_SETTER(MeshVisible, meshVisible_)
// Number-valued setters keep the old value when given something that is not a finite number.
#define P3D_FINITE_SETTER(Name, field)                                                                       \
    void TPlot3D::Set##Name(double v) {                                                                      \
        if (!std::isfinite(v)) return;                                                                       \
        field = v;                                                                                           \
        Changed();                                                                                           \
    }
P3D_FINITE_SETTER(ScaleFactX, scaleFactX_)
P3D_FINITE_SETTER(ScaleFactY, scaleFactY_)
P3D_FINITE_SETTER(ScaleFactZ, scaleFactZ_)
P3D_SETTER(VisibleXCoords, visibleXCoords_)
P3D_SETTER(VisibleYCoords, visibleYCoords_)
P3D_SETTER(VisibleZCoords, visibleZCoords_)
#undef P3D_SETTER

void TPlot3D::SetCentX(int v) {
    // The centre may lie up to one control width outside the control: for width 650 the allowed
    // range is -650..1300.
    centX_ = std::clamp(v, -GetWidth(), 2 * GetWidth());
    Changed();
}

void TPlot3D::SetCentY(int v) {
    centY_ = std::clamp(v, -GetHeight(), 2 * GetHeight());
    Changed();
}

void TPlot3D::SetColorScaleLow(double v) {
    if (!std::isfinite(v)) return;
    // A low end that is not below the high end is ignored, but the paint still follows; with the
    // high end at 100, setting 150 changes nothing. While the form is being read, the two ends may
    // arrive in either order, so the check waits for Loaded.
    if (v < colorScaleHigh_ || IsLoading()) colorScaleLow_ = v;
    Changed();
}

void TPlot3D::SetColorScaleHigh(double v) {
    if (!std::isfinite(v)) return;
    if (v > colorScaleLow_ || IsLoading()) colorScaleHigh_ = v;
    Changed();
}

void TPlot3D::SetDecPlaceX(int v) {
    // The value -2 asks DrawAxis for automatic decimals through AutoDecPlaces.
    decPlaceX_ = std::clamp(v, -2, 12);
    Changed();
}

void TPlot3D::SetDecPlaceY(int v) {
    decPlaceY_ = std::clamp(v, -2, 12);
    Changed();
}

void TPlot3D::SetDecPlaceZ(int v) {
    decPlaceZ_ = std::clamp(v, -2, 12);
    Changed();
}

void TPlot3D::SetMagnification(double v) {
    // NaN is ignored, while either infinity ends up at 0.001 or 100.
    if (std::isnan(v)) return;
    magnification_ = std::clamp(v, 0.001, 100.0);
    Changed();
}

void TPlot3D::SetMinTickX(int v) {
    // This value is passed as the first argument of CalcScaleTicks in DrawAxis.
    minTickX_ = std::clamp(v, 2, 20);
    Changed();
}

void TPlot3D::SetMinTickY(int v) {
    minTickY_ = std::clamp(v, 2, 20);
    Changed();
}

void TPlot3D::SetMinTickZ(int v) {
    minTickZ_ = std::clamp(v, 2, 20);
    Changed();
}

// Stores one end of a range; an end equal to the other moves by step (away from it), except while
// a form description is read (Loaded applies the rule to the pair then).
void TPlot3D::SetRangeEnd(double& end, double other, double v, double step) {
    // The second check rejects an end whose distance from the other end overflows, such as 1e308
    // against -1e308. With the x range -1..1, SetRangeXHigh(-1) equals the low end and so stores
    // 0.
    if (!std::isfinite(v) || !std::isfinite(v - other)) return;
    end = (v == other && !IsLoading()) ? v + step : v;
    // Recomputed for every axis, although only the z range enters it.
    CalcZMapping();
    Changed();
}

void TPlot3D::SetRangeXLow(double v) {
    SetRangeEnd(rangeXLow_, rangeXHigh_, v, -1);
}
void TPlot3D::SetRangeXHigh(double v) {
    SetRangeEnd(rangeXHigh_, rangeXLow_, v, 1);
}
void TPlot3D::SetRangeYLow(double v) {
    SetRangeEnd(rangeYLow_, rangeYHigh_, v, -1);
}
void TPlot3D::SetRangeYHigh(double v) {
    SetRangeEnd(rangeYHigh_, rangeYLow_, v, 1);
}
void TPlot3D::SetRangeZLow(double v) {
    SetRangeEnd(rangeZLow_, rangeZHigh_, v, -1);
}
void TPlot3D::SetRangeZHigh(double v) {
    SetRangeEnd(rangeZHigh_, rangeZLow_, v, 1);
}

void TPlot3D::SetViewAngleX(double v) {
    if (!std::isfinite(v)) return;
    // The raw value is compared with the stored angle, then wrapped; 370 is stored as 10. The
    // rotation is rebuilt only when the angle differs, but the plot repaints either way.
    if (v != viewAngleX_) {
        viewAngleX_ = P3D::WrapAngle(v);
        rotation_ = P3D::RotationMatrix(viewAngleX_, viewAngleZ_);
    }
    Changed();
}

void TPlot3D::SetViewAngleZ(double v) {
    if (!std::isfinite(v)) return;
    if (v != viewAngleZ_) {
        viewAngleZ_ = P3D::WrapAngle(v);
        rotation_ = P3D::RotationMatrix(viewAngleX_, viewAngleZ_);
    }
    Changed();
}

// ---------------------------------------------------------------------------------------------
// 3. Painting

void TPlot3D::Paint() {
    if (!constructed_ || !GetVisible()) return;
    // The frame needs at least a 1 × 1 control.
    const int w = std::max(1, GetWidth()), h = std::max(1, GetHeight());
    // Only the part of the plot its parents let show is kept and drawn: a plot far larger than
    // its window costs what the window shows.
    const TRect area = BackingArea();
    FitShownPicture(image_, area);
    imageOrigin_ = TPoint(area.Left, area.Top);
    TCanvas* c = image_->GetCanvas();
    // DrawAxis leaves this canvas with a clear brush and the axis colour in the pen. Resetting
    // both is what lets FillRect paint the background.
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetMode(pmCopy);
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetColor(colorBakGnd_);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(colorBakGnd_);
    c->FillRect(area);
    // The render handlers may free the plot; then its paint ends there.
    TDestroyWatch watch(this);
    Render(c);
    if (watch.Destroyed()) return;
    // The frame is drawn after the plot, over its edge pixels.
    DrawFrame(c, frameStyle_, 0, 0, w - 1, h - 1, clWhite, clSilver, clGray, clBlack, colorFrame_);
    // Only the kept area is copied to the control.
    GetCanvas()->CopyRect(area, c, area);
}

void TPlot3D::Render(TCanvas* c) {
    // kb has the smallest depth, and kf = 7 - kb is the diagonally opposite corner with all three
    // bits flipped; for example, kb = 2 gives kf = 5. The drawing order is: the faces at kf, the
    // three edges at kb, the cells, the three edges at kf, the axes, then OnDataRendered.
    const int kb = P3D::BackCorner(rotation_), kf = 7 - kb;
    TPoint corner[8];
    for (int k = 0; k < 8; ++k) {
        const P3D::TVec v = P3D::CubeCorner(k);
        corner[k] = Project(v.x, v.y, v.z);
    }
    P3D::TPixelPainter pixels(image_.get(), imageOrigin_);
    if (boundBoxStyle_ != bbNone) {
        for (const P3D::TFace& face : P3D::FacesAt(kf)) {
            const TColor fill =
                boundBoxStyle_ == bbFaces
                    ? P3D::FaceColor(colorCubeFaceLow_, colorCubeFaceHigh_, P3D::FaceShade(rotation_, face))
                    : clNone;
            pixels.Polygon({corner[face.corners[0]], corner[face.corners[1]], corner[face.corners[2]],
                            corner[face.corners[3]]},
                           fill, colorCubeFrame_);
        }
        for (int n : P3D::Neighbours(kb))
            pixels.Line(corner[kb], corner[n], colorCubeHidLin_);
    }
    TDestroyWatch watch(this);
    // The cell handlers may free the plot, so nothing further is drawn once that happens.
    DrawCells(pixels);
    if (watch.Destroyed()) return;
    if (boundBoxStyle_ != bbNone)
        for (int n : P3D::Neighbours(kf))
            pixels.Line(corner[kf], corner[n], colorCubeFrame_);
    if (visibleXCoords_) DrawAxis(c, skXAxis, P3D::XAxisEdge(kf));
    // Each DrawAxis runs the label handler, which may free the plot; every later step checks
    // first.
    if (!watch.Destroyed() && visibleYCoords_) DrawAxis(c, skYAxis, P3D::YAxisEdge(kf));
    if (!watch.Destroyed() && visibleZCoords_) DrawAxis(c, skZAxis, P3D::ZAxisEdge(rotation_));
    if (!watch.Destroyed() && OnDataRendered) OnDataRendered(this, c);
}

void TPlot3D::DrawCells(P3D::TPixelPainter& pixels) {
    const int C = grid_->GetNrOfColumns(), R = grid_->GetNrOfRows();
    const P3D::TCellOrder order = P3D::CellOrder(viewAngleX_, viewAngleZ_);
    // Each projected node is also written to storeX_ and storeY_ so that HitCell can use it.
    auto node = [&](int col, int row) {
        const TPoint p =
            Project(P3D::NodeCoordinate(col, C), P3D::NodeCoordinate(row, R), MapZ(grid_->GetElem(col, row)));
        storeX_->SetElem(col, row, p.x);
        storeY_->SetElem(col, row, p.y);
        return p;
    };
    // A grid of C × R nodes has (C-1) × (R-1) cells, and cell (col, r) uses nodes col..col+1 and
    // r..r+1. When a flag is set the walk is reversed; for example, with R = 4 the rows go 3, 2,
    // 1.
    for (int i = 1; i < R; ++i) {
        const int r = order.rowsDown ? R - i : i;
        for (int j = 1; j < C; ++j) {
            const int col = order.columnsDown ? C - j : j;
            // The number grows with painting order and never repeats, because j < C. With C = 5,
            // the step i = 2, j = 3 stores 8. A cell skipped below is marked -1 instead.
            storeOrder_->SetElem(col, r, (i - 1) * C + j);
            const double v[4] = {grid_->GetElem(col, r), grid_->GetElem(col + 1, r),
                                 grid_->GetElem(col + 1, r + 1), grid_->GetElem(col, r + 1)};
            // A corner without a finite value has no place in the box: the cell is left out.
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) ||
                !std::isfinite(v[3])) {
                storeOrder_->SetElem(col, r, -1);
                continue;
            }
            TQuad q = {node(col, r), node(col + 1, r), node(col + 1, r + 1), node(col, r + 1)};
            // For corners 1, 2, 3 and 6, the average is 3 and the largest is 6.
            const double value =
                colorCodeAvg_ ? (v[0] + v[1] + v[2] + v[3]) / 4 : std::max({v[0], v[1], v[2], v[3]});
            TColor color = P3D::ScaleColor(colorCodingMode_, colorLow_, colorMid_, colorHigh_, colorScaleLow_,
                                           colorScaleHigh_, value);
            // handled starts false. When it is true after the handler, the plot draws nothing for
            // the cell, but the cell's paint number still counts for HitCell.
            bool handled = false;
            TCanvas* target = image_->GetCanvas();
            if (OnBeforeRenderPolygon) {
                TDestroyWatch watch(this);
                OnBeforeRenderPolygon(this, target, handled, col, r, q, color);
                if (watch.Destroyed()) return;
            }
            if (handled) continue;
            if (meshKind_ == mkMesh) {
                // With the mesh hidden, the outline takes the fill colour, so the cell shows no
                // border.
                pixels.Polygon(q, color, meshVisible_ ? colorMesh_ : color);
                continue;
            }
            // The other kinds fill and outline in the cell colour, then add their marks in the
            // mesh colour; MeshVisible has no effect on them.
            pixels.Polygon(q, color, color);
            switch (meshKind_) {
            // These are the two edges along which the column stays fixed, from (col, r) to (col,
            // r+1) and from (col+1, r+1) to (col+1, r).
            case mkWaterfallHorz:
                pixels.Line(q[0], q[3], colorMesh_);
                pixels.Line(q[2], q[1], colorMesh_);
                break;
            // These are the two edges along which the row stays fixed.
            case mkWaterfallVert:
                pixels.Line(q[0], q[1], colorMesh_);
                pixels.Line(q[2], q[3], colorMesh_);
                break;
            case mkWaterfallDiag:
                pixels.Line(q[0], q[2], colorMesh_);
                break;
            // Four single dots, one on each corner node.
            case mkGrid:
                for (int k : {0, 1, 3, 2})
                    pixels.Put(q[static_cast<std::size_t>(k)].x, q[static_cast<std::size_t>(k)].y,
                               ColorToRGB(colorMesh_));
                break;
            case mkMesh:
                break;
            }
        }
    }
}

void TPlot3D::DrawAxis(TCanvas* c, TP3ScaleKind kind, const P3D::TEdge& edge) {
    // The x settings are the default, and the y or z settings replace them.
    double low = rangeXLow_, high = rangeXHigh_;
    int dec = decPlaceX_, minTick = minTickX_;
    TColor color = colorXCoords_;
    if (kind == skYAxis)
        low = rangeYLow_, high = rangeYHigh_, dec = decPlaceY_, minTick = minTickY_, color = colorYCoords_;
    if (kind == skZAxis)
        low = rangeZLow_, high = rangeZHigh_, dec = decPlaceZ_, minTick = minTickZ_, color = colorZCoords_;

    TFont* font = c->GetFont();
    font->Assign(GetFont());
    const int ppi = IsPrinterCanvas(c) ? PrinterPixelsPerInch() : 96;
    // 8 points at 96 pixels per inch is 8·96/72 ≈ 10.67 pixels. A negative height asks for
    // character height rather than cell height.
    font->SetHeight(-SDL::MulDivRounded(8, ppi, 72));
    font->SetColor(color);
    c->GetPen()->SetColor(color);
    c->GetBrush()->SetStyle(bsClear);

    const P3D::TVec a = P3D::CubeCorner(edge.from), b = P3D::CubeCorner(edge.to);
    const TPoint from = Project(a.x, a.y, a.z), to = Project(b.x, b.y, b.z);
    if (dec == -2) dec = AutoDecPlaces(-2, low, high);
    Extended first = 0, step = 0;
    WORD minor = 0;
    CalcScaleTicks(minTick, first, step, low, high, minor);
    // No ticks are drawn when the tick step is zero or not finite.
    if (step == 0 || !std::isfinite(static_cast<double>(step))) return;
    // When up is true, ticks point upward and labels sit above them: that is the case for
    // ViewAngleX in [90, 180) or at 270 and beyond.
    const bool up = (viewAngleX_ >= 90 && viewAngleX_ < 180) || viewAngleX_ >= 270;
    const double range = high - low, sign = step > 0 ? 1 : -1;
    const int side = viewAngleX_ <= 180 ? 1 : -1;
    const double az = viewAngleZ_ * Pi / 180;
    // The raster ends a thousandth of a step beyond the high end; a thousand ticks is beyond any axis.
    Extended v = first;
    // The tolerance absorbs error added up while stepping. For 0..1 with step 0.25 the loop stops
    // after 1.0 with five ticks; sign lets a negative step end the same way.
    for (int n = 0; n < 1000 && sign * (v - high) <= 0.001L * std::fabs(step); ++n, v += step) {
        // This is the fraction along the axis edge: low maps to from and high to to.
        const double f = static_cast<double>((v - low) / range);
        const TPoint p(RoundCoord(from.x + f * (to.x - from.x)), RoundCoord(from.y + f * (to.y - from.y)));
        TPoint tip = p;
        if (kind == skZAxis)
            tip.x += 8;
        else
            tip.y += up ? -8 : 8;
        c->MoveTo(p.x, p.y);
        c->LineTo(tip.x, tip.y);

        AnsiString label;
        FormatFloatField(1, dec, label, v);
        // On an axis wider than 100000, a value tiny against the range (from accumulated step
        // error) is printed as 0. For a range of 2e6 the threshold is 2e-8.
        if (std::fabs(range) > 100000 && std::fabs(static_cast<double>(v)) < 1e-14 * std::fabs(range))
            FormatFloatField(1, dec == 0 ? 0 : 1, label, 0);
        if (label.size() > 14) label.resize(14);
        TCanvas* target = c;
        if (OnBeforeDrawScaleLabel) {
            TDestroyWatch watch(this);
            OnBeforeDrawScaleLabel(this, target, kind, label, p.x, p.y);
            if (watch.Destroyed()) return;
        }
        // A z label sits 3 pixels right of its tick, centred vertically. An x or y label is
        // centred on its tick and shifted sideways by half its width times sin or cos of
        // ViewAngleZ: a 40-pixel label at 30° on the x axis moves 10 pixels, toward +x when side
        // is 1.
        const TSize size = c->TextExtent(label);
        int x = tip.x, y = tip.y;
        if (kind == skZAxis) {
            x += 3;
            y -= size.cy / 2;
        } else {
            const double shift = size.cx / 2.0 * (kind == skXAxis ? std::sin(az) : std::cos(az));
            x += -size.cx / 2 + side * RoundCoord(shift);
            if (up) y -= size.cy;
        }
        c->TextOut(x, y, label);
    }
}

// ---------------------------------------------------------------------------------------------
// 4. Mouse

void TPlot3D::MouseMove(TShiftState shift, int x, int y) {
    int cellX = 0, cellY = 0;
    // The hit test uses the node positions from the last paint.
    const bool over = P3D::HitCell(*storeX_, *storeY_, *storeOrder_, TPoint(x, y), cellX, cellY);
    // The handlers may free the plot: then the move ends there.
    TDestroyWatch watch(this);
    if (OnMouseMoveOverPlot) OnMouseMoveOverPlot(this, over, shift, cellX, cellY);
    if (watch.Destroyed()) return;
    // The drag runs only while the plot still exists, and the base handling follows only if the
    // drag did not free it.
    MouseDrag(shift, x, y);
    if (!watch.Destroyed()) TCustomControl::MouseMove(shift, x, y);
}

void TPlot3D::MouseDrag(TShiftState shift, int x, int y) {
    const bool left = shift.Contains(ssLeft), right = shift.Contains(ssRight);
    // Without a button, the current pointer position and view are stored as the anchor. Each later
    // drag is measured from that anchor, so dragging back to the start restores the view.
    if (!left && !right) {
        drag_ = {x, y, centX_, centY_, magnification_, viewAngleX_, viewAngleZ_};
        return;
    }
    const int w = GetWidth(), h = GetHeight();
    // Positions outside the control are ignored.
    if (w <= 0 || h <= 0 || x < 0 || x > w || y < 0 || y > h) return;
    int cx = centX_, cy = centY_;
    double ax = viewAngleX_, az = viewAngleZ_, mag = magnification_;
    auto limited = [](double angle) { return std::clamp(angle, AngleLow, AngleHigh); };
    auto rotate = [&](bool limit) {
        // A horizontal drag across the full width turns ViewAngleZ by 360°; moving left by 65
        // pixels on a 650-pixel control adds 36°. A vertical drag across the full height turns
        // ViewAngleX by 360°, moving up raising it.
        az = P3D::WrapOnce(drag_.angleZ + (drag_.x - x) * 360.0 / w);
        ax = P3D::WrapOnce(drag_.angleX + (drag_.y - y) * 360.0 / h);
        if (limit) az = limited(az), ax = limited(ax);
    };
    auto zoom = [&] {
        // Dragging up the full height adds about 50; on a 500-pixel control, 100 pixels up adds
        // about 10.
        mag = std::clamp(drag_.magnification + (100 - 0.001) * (drag_.y - y) / h / 2, 0.001, 100.0);
    };
    // Only the left button acts, except in maRotAndZoom, where the right button zooms.
    bool acted = left;
    switch (mouseAction_) {
    case maRotate:
        if (left) rotate(true);
        break;
    case maRotXOnly:
        // Here moving down raises ViewAngleX, the reverse of rotate.
        if (left) ax = P3D::WrapOnce(drag_.angleX + (y - drag_.y) * 360.0 / h);
        break;
    case maRotZOnly:
        if (left) az = P3D::WrapOnce(drag_.angleZ + (drag_.x - x) * 360.0 / w);
        break;
    case maRotAndZoom:
        acted = left || right;
        if (left)
            rotate(false);
        else if (right)
            zoom();
        break;
    case maZoom:
        if (left) zoom();
        break;
    case maPan:
        if (left) {
            cx = drag_.centX - (drag_.x - x);
            cy = drag_.centY - (drag_.y - y);
        }
        break;
    default:
        acted = false;
        break;
    }
    if (!acted) return;
    TDestroyWatch watch(this);
    // The handler receives the proposed centre, angles and magnification before they are stored.
    if (OnMouseAction) OnMouseAction(this, cx, cy, ax, az, mag, shift);
    if (watch.Destroyed()) return;
    const bool turned = ax != viewAngleX_ || az != viewAngleZ_;
    // The values are assigned directly, bypassing the setters' clamps; a single Paint follows.
    centX_ = cx;
    centY_ = cy;
    viewAngleX_ = ax;
    viewAngleZ_ = az;
    magnification_ = mag;
    if (turned) rotation_ = P3D::RotationMatrix(viewAngleX_, viewAngleZ_);
    Paint();
}
