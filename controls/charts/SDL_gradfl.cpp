// Gradient fill: band colours, the nine shapes, the raster and the frame.
#include "charts/SDL_gradfl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Multiplies in 64 bits so that a × b cannot overflow int before the division. C++ division
// truncates toward zero and the remainder takes the sign of n. For example, 5 / 2 gives q 2 and r
// 1, and 15 / 2 gives q 7 and r 1.
int SDL::MulDivRounded(int a, int b, int c) {
    const long long n = static_cast<long long>(a) * b;
    long long q = n / c, r = n % c;
    // Round the exact quotient: compare twice the remainder with the divisor.
    const long long twice = 2 * std::llabs(r), d = std::llabs(static_cast<long long>(c));
    // Moves away from zero, in the direction of the true quotient's sign, when the remainder is
    // past half the divisor, or exactly half and q is odd. So 5 / 2 stays 2, 15 / 2 becomes 8, and
    // -5 / 2 stays -2.
    if (twice > d || (twice == d && (q & 1) != 0)) q += ((n < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

namespace {

struct TRgb {
    int r, g, b;
};

// ColorToRGB first turns the colour into a plain RGB value; the low byte is red, the next green,
// the third blue.
TRgb Rgb(TColor c) {
    c = ColorToRGB(c);
    return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

// Each channel is clamped to 0..255, so a value that overshoots cannot spill into the neighbouring
// byte.
TColor ToColor(int r, int g, int b) {
    auto ch = [](int v) { return std::clamp(v, 0, 255); };
    return static_cast<TColor>(ch(r) | (ch(g) << 8) | (ch(b) << 16));
}

// The colour i / div of the way from first to last; a divisor of 0 gives the first colour.
TColor Step(const TRgb& first, const TRgb& last, int i, int div) {
    // Example: red running from 0 to 255 with i 4 and div 16 gives MulDivRounded(4, 255, 16) =
    // 1020 / 16 = 63.75, so the result has red 64.
    if (div == 0) return ToColor(first.r, first.g, first.b);
    return ToColor(first.r + SDL::MulDivRounded(i, last.r - first.r, div),
                   first.g + SDL::MulDivRounded(i, last.g - first.g, div),
                   first.b + SDL::MulDivRounded(i, last.b - first.b, div));
}

// i / div of a length; a divisor of 0 gives the whole length (the outermost band covers all).
int Part(int i, int length, int div) {
    return div == 0 ? length : SDL::MulDivRounded(i, length, div);
}

// Pen and brush get the same colour, so the outlines drawn by Ellipse, Rectangle and Polygon match
// their fill.
void Use(TCanvas* c, TColor color) {
    c->GetPen()->SetColor(color);
    c->GetBrush()->SetColor(color);
}

} // namespace

VCL_REGISTER_CLASS(TGradFill) {
    Vcl::PublishControlProps(b);
    // The flag comes first, so that reading stored colours of a flipped fill keeps them as written.
    b.Bool("ColorFlipped", &TGradFill::GetColorFlipped, &TGradFill::SetColorFlipped, false)
        .Color("ColorFirst", &TGradFill::GetColorFirst, &TGradFill::SetColorFirst, 0x000080u)
        .Color("ColorLast", &TGradFill::GetColorLast, &TGradFill::SetColorLast, 0x00FFFFu)
        .Enum("FillType", &TGradFill::GetFillType, &TGradFill::SetFillType,
              {"gtHoriz", "gtVert", "gtMidBandHoriz", "gtMidBandVert", "gtEllipticFull", "gtEllipticFit",
               "gtRadial", "gtDiagGrid", "gtRect"},
              gtHoriz)
        .Enum("FrameStyle", &TGradFill::GetFrameStyle, &TGradFill::SetFrameStyle, SDL::FrameStyleNames(),
              fsNone)
        .Color("GridColor", &TGradFill::GetGridColor, &TGradFill::SetGridColor, 0x800000u)
        .Enum("GridMode", &TGradFill::GetGridMode, &TGradFill::SetGridMode,
              {"gmNone", "gmHoriz", "gmVert", "gmBoth"}, gmNone)
        .Int("NrColors", &TGradFill::GetNrColors, &TGradFill::SetNrColors, 16)
        .Event("OnPaint", &TGradFill::OnPaint);
}

TGradFill::TGradFill(TComponent* owner) : TGraphicControl(owner) {
    // A new control is 121 × 121 pixels.
    SetBounds(0, 0, 121, 121);
}

TGradFill::~TGradFill() = default;

// Dropping the cached bitmap makes the next Paint draw the gradient again; Invalidate asks for
// that paint.
void TGradFill::Changed() {
    picture_.reset();
    Invalidate();
}

void TGradFill::SetColorFirst(TColor v) {
    colorFirst_ = v;
    (flipped_ ? rememberedLast_ : rememberedFirst_) = v;
    Changed();
}

void TGradFill::SetColorLast(TColor v) {
    colorLast_ = v;
    (flipped_ ? rememberedFirst_ : rememberedLast_) = v;
    Changed();
}

// Both shown colours are always rebuilt from the remembered pair, even when the flag keeps its
// value, and the picture is redrawn.
void TGradFill::SetColorFlipped(bool v) {
    flipped_ = v;
    colorFirst_ = v ? rememberedLast_ : rememberedFirst_;
    colorLast_ = v ? rememberedFirst_ : rememberedLast_;
    Changed();
}

void TGradFill::SetFillType(TGradType v) {
    // Only the fill type skips an unchanged value; the other setters always drop the picture.
    if (v == fillType_) return;
    fillType_ = v;
    Changed();
}

void TGradFill::SetFrameStyle(TFrameStyle v) {
    frameStyle_ = v;
    Changed();
}

void TGradFill::SetGridColor(TColor v) {
    gridColor_ = v;
    Changed();
}

void TGradFill::SetGridMode(TGridMode v) {
    gridMode_ = v;
    Changed();
}

void TGradFill::SetNrColors(int v) {
    // Example: 0 becomes 1 and 300 becomes 255, so every division by N in DrawGradient has a
    // nonzero divisor.
    nrColors_ = std::clamp(v, 1, 255);
    Changed();
}

void TGradFill::Resize() {
    picture_.reset();
    TGraphicControl::Resize();
}

void TGradFill::Paint() {
    const int w = GetWidth(), h = GetHeight();
    if (w > 0 && h > 0) {
        // The bitmap is drawn again only when it is missing or its size no longer matches;
        // otherwise the cached picture is just copied.
        if (!picture_ || picture_->GetWidth() != w || picture_->GetHeight() != h) {
            picture_ = std::make_unique<TBitmap>();
            picture_->SetPixelFormat(pf24bit);
            picture_->SetSize(w, h);
            DrawGradient(picture_->GetCanvas(), w, h);
        }
        GetCanvas()->Draw(0, 0, picture_.get());
    }
    // OnPaint fires after the picture, and also when the width or height is zero.
    if (OnPaint) OnPaint(this);
}

void TGradFill::DrawGradient(TCanvas* c, int W, int H) const {
    const int N = nrColors_;
    const TRgb first = Rgb(colorFirst_), last = Rgb(colorLast_);
    TPen* pen = c->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    c->GetBrush()->SetStyle(bsSolid);
    // Integer halves: for W 121, cx is 60, so on odd sizes the centre lies one pixel left of or
    // above the exact middle.
    const int cx = W / 2, cy = H / 2;

    switch (fillType_) {
    case gtHoriz:
    case gtVert:
    case gtMidBandHoriz:
    case gtMidBandVert: {
        const bool mid = fillType_ == gtMidBandHoriz || fillType_ == gtMidBandVert;
        const bool horizontal = fillType_ == gtHoriz || fillType_ == gtMidBandHoriz;
        const int length = horizontal ? H : W;
        for (int i = 0; i < N; ++i) {
            TColor color = Step(first, last, i, N);
            // With N 16 the divisor is 8: bands 0..8 step toward the last colour, and bands 9..15
            // use steps 6..0, so band 15 is the first colour again. N 1 gives divisor 0, which
            // gives the first colour.
            if (mid) color = Step(first, last, i <= N / 2 ? i : N - i - 1, N / 2);
            Use(c, color);
            // Band i spans from round(i × length / N) to round((i + 1) × length / N), so the bands
            // tile the length with no gap or overlap. For length 121 and N 16, band 0 is 0..8
            // (7.5625 rounds to 8) and band 1 is 8..15.
            const int a = SDL::MulDivRounded(i, length, N), b = SDL::MulDivRounded(i + 1, length, N);
            c->FillRect(horizontal ? TRect(0, a, W, b) : TRect(a, 0, b, H));
        }
        break;
    }
    case gtEllipticFull:
    case gtEllipticFit: {
        int rx = cx, ry = cy;
        if (fillType_ == gtEllipticFull) {
            // The half sizes are scaled by √2 and 1 is added, so the outermost ellipse passes
            // beyond the corners. For cx 60: 84.85 rounds to 85, plus 1 gives 86.
            rx = static_cast<int>(std::nearbyint(std::sqrt(2.0) * cx)) + 1;
            ry = static_cast<int>(std::nearbyint(std::sqrt(2.0) * cy)) + 1;
        } else {
            // In Fit mode the corners that lie outside the largest ellipse are first painted in
            // the last colour.
            Use(c, colorLast_);
            c->Rectangle(0, 0, W, H);
        }
        // Drawn from the outermost ring inward, so each smaller ellipse covers the middle of the
        // one before. Part gives the full radius at i = N - 1 and 0 at i = 0. With N 1 the divisor
        // N - 1 is 0, so the single ellipse has the full radius.
        for (int i = N - 1; i >= 0; --i) {
            Use(c, Step(first, last, i, N));
            const int dx = Part(i, rx, N - 1), dy = Part(i, ry, N - 1);
            c->Ellipse(cx - dx, cy - dy, cx + dx, cy + dy);
        }
        break;
    }
    case gtRadial: {
        // Half the diagonal, rounded, so the wedges reach the corners from the centre. For 121 ×
        // 121: √29282 / 2 = 85.56, which rounds to 86.
        const double R = std::nearbyint(0.5 * std::sqrt(double(W) * W + double(H) * H));
        const double pi = 3.14159265358979323846;
        // Angle i·π/N: i = 0 gives (0, R) and i = N gives (0, -R), so the N wedges sweep half a
        // turn.
        auto at = [&](int i) {
            const double a = i * pi / N;
            return TPoint(static_cast<int>(std::nearbyint(R * std::sin(a))),
                          static_cast<int>(std::nearbyint(R * std::cos(a))));
        };
        for (int i = 0; i < N; ++i) {
            Use(c, Step(first, last, i, N));
            const TPoint p = at(i), q = at(i + 1);
            const TPoint right[3] = {{cx, cy}, {cx + p.x, cy + p.y}, {cx + q.x, cy + q.y}};
            // The left wedges mirror the right ones in x, so each colour appears at mirrored
            // angles and together they cover the full circle.
            const TPoint left[3] = {{cx, cy}, {cx - p.x, cy + p.y}, {cx - q.x, cy + q.y}};
            c->Polygon(right, 3);
            c->Polygon(left, 3);
        }
        break;
    }
    case gtDiagGrid: {
        c->GetBrush()->SetColor(colorFirst_);
        // The upper half takes the first colour and the lower half the last; the line sets below
        // then overwrite every second row and column.
        c->FillRect(TRect(0, 0, W, H / 2));
        c->GetBrush()->SetColor(colorLast_);
        c->FillRect(TRect(0, H / 2, W, H));
        auto line = [&](int i, int d, int x0, int y0, int x1, int y1) {
            pen->SetColor(Step(first, last, i, d));
            c->MoveTo(x0, y0);
            c->LineTo(x1, y1);
        };
        // For H 121 and W 121: q is 30, so the first horizontal lines fall on even rows 0..60 and
        // the second set on odd rows 59..119. r is 60, so the vertical lines fall on columns
        // 0..120. A q or r of 0 gives divisor 0 in Step, which gives the first colour.
        const int q = H / 4, r = W / 2;
        for (int i = 0; i <= q; ++i)
            line(i, q, 0, 2 * i, W, 2 * i);
        for (int i = 0; i <= q; ++i)
            line(i, q, 0, 2 * q - 1 + 2 * i, W, 2 * q - 1 + 2 * i);
        for (int i = 0; i <= r; ++i)
            line(i, r, 2 * i, 0, 2 * i, H);
        break;
    }
    case gtRect:
        // Drawn outermost first, as for the ellipses. At i = N - 1 with W 121, cx is 60, so the
        // square spans 0..121; the +1 extends the right and bottom edges one pixel past cx + dx.
        for (int i = N - 1; i >= 0; --i) {
            Use(c, Step(first, last, i, N));
            const int dx = Part(i, cx, N - 1), dy = Part(i, cy, N - 1);
            c->Rectangle(cx - dx, cy - dy, cx + dx + 1, cy + dy + 1);
        }
        break;
    }

    // The raster lies on top of the gradient: lines every second pixel, with the loops including W
    // and H themselves.
    pen->SetColor(gridColor_);
    if (gridMode_ == gmVert || gridMode_ == gmBoth)
        for (int x = 0; x <= W; x += 2) {
            c->MoveTo(x, 0);
            c->LineTo(x, H);
        }
    if (gridMode_ == gmHoriz || gridMode_ == gmBoth)
        for (int y = 0; y <= H; y += 2) {
            c->MoveTo(0, y);
            c->LineTo(W, y);
        }
    // The frame is drawn last, over gradient and raster, with its corners at the last pixel (W -
    // 1, H - 1).
    DrawFrame(c, frameStyle_, 0, 0, W - 1, H - 1, clWhite, clSilver, clGray, clBlack, clBlack);
}
