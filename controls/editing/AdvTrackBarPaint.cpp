// TAdvTrackBar painting: the shared drawing routines, background, slider, ticks, label, thumb
// shapes (with the pointer outline passes and the polygon recipes as data), buttons and rating.
//
// Sections: 1 drawing routines - 2 GDI+ routines - 3 paint order, background, slider, ticks,
// label - 4 thumb - 5 buttons and rating.
#include "editing/AdvTrackBar.h"
#include "editing/AdvTrackBarDraw.h"

#include "vcl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

using namespace Advtrackbar;

namespace {
int Nearest(double v) {
    return static_cast<int>(std::nearbyint(v));
}
int R(TColor c) {
    return c & 0xFF;
}
int G(TColor c) {
    return (c >> 8) & 0xFF;
}
int B(TColor c) {
    return (c >> 16) & 0xFF;
}
TColor Rgb(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
REAL F(double v) {
    return static_cast<REAL>(v);
}

// Draws a picture at its own size with its top-left corner at (x, y).
void DrawPictureAt(TCanvas* c, TGDIPPicture* p, int x, int y) {
    if (!p || p->GetEmpty()) return;
    if (p->GetWidth() == 0 && p->GetHeight() == 0) p->GetImageSizes();
    p->Draw(c, TRect(x, y, x + p->GetWidth(), y + p->GetHeight()));
}

// Draws a picture stretched over r: drawn transparently over a copy of what is there, at its
// own size, then the copy stretched back.
void DrawPictureStretched(TCanvas* c, TGDIPPicture* p, const TRect& r) {
    if (!p || p->GetEmpty() || r.IsEmpty()) return;
    if (p->GetWidth() == 0 && p->GetHeight() == 0) p->GetImageSizes();
    const int w = p->GetWidth(), h = p->GetHeight();
    if (w < 1 || h < 1) return;
    TBitmap temp;
    temp.SetPixelFormat(pf24bit);
    temp.SetSize(w, h);
    StretchBlt(temp.GetCanvas()->GetHandle(), 0, 0, w, h, c->GetHandle(), r.Left, r.Top, r.Width(),
               r.Height(), SRCCOPY);
    p->Draw(temp.GetCanvas(), TRect(0, 0, w, h));
    StretchBlt(c->GetHandle(), r.Left, r.Top, r.Width(), r.Height(), temp.GetCanvas()->GetHandle(), 0, 0, w,
               h, SRCCOPY);
}

// A flat or banded fill of r by the background rule: both clNone or the first clNone draws
// nothing, one clNone fills with the first, both set give a gradient.
void FillByRule(TCanvas* c, const TRect& r, TColor c1, TColor c2, TGradientDirection direction, int steps) {
    if (c1 == clNone || r.IsEmpty()) return;
    if (c2 == clNone) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(ColorToRGB(c1));
        c->FillRect(r);
        return;
    }
    GradientFill(c, c1, c2, direction, r, steps);
}

// The device context with the canvas's font selected and the text drawn transparently in colour.
HDC TextDc(TCanvas* c, TColor colour) {
    c->TextExtent("");
    HDC dc = c->GetHandle();
    SelectObject(dc, c->GetFont()->GetHandle());
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(colour)));
    SetBkMode(dc, TRANSPARENT);
    return dc;
}

// Text drawn with a rotated copy of a font; (x, y) is the top-left of the unrotated cell.
void RotatedText(TCanvas* c, TFont* font, int escapement, int x, int y, const AnsiString& text,
                 TColor colour) {
    LOGFONTA lf{};
    GetObjectA(font->GetHandle(), sizeof lf, &lf);
    lf.lfEscapement = escapement;
    lf.lfOrientation = 30;
    HFONT rotated = CreateFontIndirectA(&lf);
    HDC dc = TextDc(c, colour);
    HGDIOBJ old = SelectObject(dc, rotated);
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, old);
    DeleteObject(rotated);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// 1. Drawing routines

std::vector<TGradientBand> Advtrackbar::GradientBands(TColor from, TColor to, int extent, int steps) {
    from = ColorToRGB(from);
    to = ColorToRGB(to);
    steps = std::max(steps, 1);
    const double ir = (R(to) - R(from)) / static_cast<double>(steps);
    const double ig = (G(to) - G(from)) / static_cast<double>(steps);
    const double ib = (B(to) - B(from)) / static_cast<double>(steps);
    const double band = (extent - 1) / static_cast<double>(steps);
    std::vector<TGradientBand> out;
    out.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i)
        out.push_back(TGradientBand{
            Nearest(i * band), Nearest(band) + 1,
            Rgb(R(from) + Nearest(i * ir), G(from) + Nearest(i * ig), B(from) + Nearest(i * ib))});
    return out;
}

void Advtrackbar::DrawGradient(TCanvas* canvas, TColor from, TColor to, bool horizontal, const TRect& rect,
                               int steps) {
    const int extent = horizontal ? rect.Width() : rect.Height();
    canvas->GetBrush()->SetStyle(bsSolid);
    // Bands are offsets from the start edge, so a horizontal gradient runs left to right and a
    // vertical one top to bottom.
    for (const TGradientBand& b : GradientBands(from, to, extent, steps)) {
        canvas->GetBrush()->SetColor(b.Color);
        if (horizontal) {
            const int l = rect.Left + b.Start;
            canvas->FillRect(TRect(l, rect.Top, std::min(l + b.Length, rect.Right), rect.Bottom));
        } else {
            const int t = rect.Top + b.Start;
            canvas->FillRect(TRect(rect.Left, t, rect.Right, std::min(t + b.Length, rect.Bottom)));
        }
    }
}

void Advtrackbar::GradientFill(TCanvas* canvas, TColor c1, TColor c2, TGradientDirection direction,
                               const TRect& r, int steps) {
    // A direction not listed here draws nothing.
    switch (direction) {
    case gdHorizontal:
        DrawGradient(canvas, c1, c2, true, r, steps);
        break;
    case gdVertical:
        DrawGradient(canvas, c1, c2, false, r, steps);
        break;
    case gdHorizontalInOut: {
        // The in-out modes mirror the gradient so that c1 sits at both outer edges and c2 at the
        // centre; the second half starts one pixel before mid, so the halves overlap by one column
        // or row.
        const int mid = r.Left + r.Width() / 2;
        DrawGradient(canvas, c1, c2, true, TRect(r.Left, r.Top, mid, r.Bottom), steps);
        DrawGradient(canvas, c2, c1, true, TRect(mid - 1, r.Top, r.Right, r.Bottom), steps);
        break;
    }
    case gdVerticalInOut: {
        const int mid = r.Top + r.Height() / 2;
        DrawGradient(canvas, c1, c2, false, TRect(r.Left, r.Top, r.Right, mid), steps);
        DrawGradient(canvas, c2, c1, false, TRect(r.Left, mid - 1, r.Right, r.Bottom), steps);
        break;
    }
    }
}

TColor Advtrackbar::BlendColor(TColor a, TColor b, int percent) {
    // Percent is the share of a: 100 or more gives a unchanged, below 1 gives b unchanged. For
    // example, with percent 10, red 100 in a and red 250 in b, the result is Nearest(10 + 225) =
    // 235.
    if (percent >= 100) return a;
    if (percent < 1) return b;
    a = ColorToRGB(a);
    b = ColorToRGB(b);
    const double p = percent / 100.0;
    return Rgb(Nearest(p * R(a) + (1 - p) * R(b)), Nearest(p * G(a) + (1 - p) * G(b)),
               Nearest(p * B(a) + (1 - p) * B(b)));
}

void Advtrackbar::Draw3DFrame(TCanvas* c, const TRect& r, bool raised, TColor light, TColor dark) {
    // A sunken frame is the raised one with the two colours swapped.
    if (!raised) std::swap(light, dark);
    PenColor(c, dark);
    // The dark pen draws the outer left and top edges plus an inner right and bottom edge one
    // pixel in; the light pen then draws the outermost right and bottom and an inner left and top.
    // LineTo leaves out its end pixel, which the -1 and -2 offsets allow for. The left edge is
    // left out on frames of height 2 or less.
    if (r.Height() > 2) Line(c, r.Left, r.Top, r.Left, r.Bottom - 1);
    Line(c, r.Left, r.Top, r.Right - 1, r.Top);
    Line(c, r.Right - 2, r.Top, r.Right - 2, r.Bottom - 1);
    Line(c, r.Left, r.Bottom - 2, r.Right - 1, r.Bottom - 2);
    PenColor(c, light);
    Line(c, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
    Line(c, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
    Line(c, r.Left + 1, r.Top + 1, r.Left + 1, r.Bottom - 2);
    Line(c, r.Left + 1, r.Top + 1, r.Right - 2, r.Top + 1);
}

// The canvas font is swapped for font only while measuring, then restored from a copy, so callers
// keep whatever font they had selected.
void Advtrackbar::TextSize(TCanvas* canvas, TFont* font, const AnsiString& text, int& height, int& width) {
    TFont saved;
    saved.Assign(canvas->GetFont());
    canvas->GetFont()->Assign(font);
    const TSize s = canvas->TextExtent(text);
    canvas->GetFont()->Assign(&saved);
    height = s.cy;
    width = s.cx;
}

// PS_ALTERNATE with a cosmetic pen sets every other pixel, giving the dotted focus outline; the
// rectangle includes its Right and Bottom coordinates.
void Advtrackbar::DrawFocusLines(TCanvas* canvas, const TRect& r, TColor colour) {
    LOGBRUSH lb{};
    lb.lbStyle = BS_SOLID;
    lb.lbColor = static_cast<COLORREF>(ColorToRGB(colour));
    HPEN pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    // The GDI pen is selected right after this call, so the canvas cannot replace it while the
    // lines are drawn; the old object is selected back before the pen is deleted, because GDI will
    // not delete an object still selected into a device context.
    canvas->MoveTo(r.Left, r.Top); // selects the canvas's objects first
    HDC dc = canvas->GetHandle();
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, r.Left, r.Top, nullptr);
    LineTo(dc, r.Right, r.Top);
    LineTo(dc, r.Right, r.Bottom);
    LineTo(dc, r.Left, r.Bottom);
    LineTo(dc, r.Left, r.Top);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// ---------------------------------------------------------------------------------------------
// 2. GDI+ routines

ARGB Advtrackbar::ColorToGDIP(TColor c) {
    // Alpha is always opaque and the low byte is read as red. System colours are not resolved
    // here, so callers pass the result of ColorToRGB.
    const auto v = static_cast<DWORD>(c);
    return MakeColor(255, static_cast<BYTE>(v & 0xFF), static_cast<BYTE>((v >> 8) & 0xFF),
                     static_cast<BYTE>((v >> 16) & 0xFF));
}

// The path is allocated with new and belongs to the caller. d is the corner diameter; the four
// quarter arcs go clockwise from the top-left, starting at 180 degrees, and CloseFigure joins them
// with straight edges.
TGPGraphicsPath* Advtrackbar::RoundRectPath(int x, int y, int w, int h, int r) {
    auto* path = new TGPGraphicsPath();
    const int d = 2 * r;
    path->AddArc(F(x), F(y), F(d), F(d), 180, 90);
    path->AddArc(F(x + w - d), F(y), F(d), F(d), 270, 90);
    path->AddArc(F(x + w - d), F(y + h - d), F(d), F(d), 0, 90);
    path->AddArc(F(x), F(y + h - d), F(d), F(d), 90, 90);
    path->CloseFigure();
    return path;
}

void Advtrackbar::DrawRoundRectBorder(TGPGraphics* g, int x, int y, int w, int h, int r, TColor colour) {
    // The unique_ptr takes ownership of the path RoundRectPath allocates, so it is freed when the
    // call ends.
    std::unique_ptr<TGPGraphicsPath> path(RoundRectPath(x, y, w, h, r));
    TGPPen pen(ColorToGDIP(ColorToRGB(colour)), 1);
    g->DrawPath(&pen, path.get());
}

void Advtrackbar::FillGlowHalf(TGPGraphics* g, const TRect& r, TColor c1, bool upper, TGDIPGradient gradient,
                               TColor c2) {
    const int x = r.Left, y = r.Top, w = r.Width(), h = r.Height();
    // An empty or inverted rectangle draws nothing.
    if (w <= 0 || h <= 0) return;
    const ARGB a1 = ColorToGDIP(ColorToRGB(c1)), a2 = ColorToGDIP(ColorToRGB(c2));
    // Radial mode first fills the whole rectangle with c1, so the area the ellipse does not cover
    // keeps that colour. A path-gradient brush then runs from c2 at the centre point (top middle
    // for the upper half, bottom middle for the lower) out to c1 at the ellipse edge.
    if (gradient == ggRadial) {
        TGPSolidBrush solid(a1);
        g->FillRectangle(&solid, F(x), F(y), F(w), F(h));
        TGPGraphicsPath ellipse;
        if (upper)
            ellipse.AddEllipse(F(x), F(y - h / 2 + 2), F(w), F(h));
        else
            ellipse.AddEllipse(F(x), F(y), F(w), F(h));
        TGPPathGradientBrush brush(&ellipse);
        brush.SetCenterPoint(MakePoint(x + w / 2, upper ? y : y + h));
        brush.SetCenterColor(a2);
        INT count = 1;
        brush.SetSurroundColors(&a1, count);
        g->FillRectangle(&brush, F(x), F(y), F(w), F(h));
        return;
    }
    // Only ggVertical and ggDiagonalForward are matched; every other value gets the backward
    // diagonal.
    const LinearGradientMode mode = gradient == ggVertical          ? LinearGradientModeVertical
                                    : gradient == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                    : LinearGradientModeBackwardDiagonal;
    TGPLinearGradientBrush brush(MakeRect(F(x), F(y), F(w), F(h)), a1, a2, mode);
    g->FillRectangle(&brush, F(x), F(y), F(w), F(h));
}

void Advtrackbar::DrawGlowFace(TGPGraphics* graphics, TCanvas* canvas, const TRect& r, bool,
                               TGDIPGradient gradient, TGDIPGradient gradientMirror, TColor mirrorTo,
                               TColor mirror, TColor colorTo, TColor color, TColor border, TColor innerBorder,
                               int shape) {
    // A face needs all four fill colours; if any is clNone, nothing at all is drawn, including the
    // border.
    if (color == clNone || colorTo == clNone || mirror == clNone || mirrorTo == clNone) return;
    std::unique_ptr<TGPGraphics> own;
    // Without a caller's graphics object, one is made on the canvas's device context and freed
    // when the function returns.
    if (!graphics) {
        own = std::make_unique<TGPGraphics>(canvas->GetHandle());
        graphics = own.get();
    }
    graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    // The halves overlap by two rows. For example, with height 20, half is 10: the upper half
    // covers rows 0 to 10 and the lower half rows 9 to 19.
    const int half = r.Height() / 2;
    FillGlowHalf(graphics, TRect(r.Left, r.Top, r.Right, r.Bottom - half + 1), color, true, gradient,
                 colorTo);
    FillGlowHalf(graphics, TRect(r.Left, r.Top + half - 1, r.Right, r.Bottom), mirror, false, gradientMirror,
                 mirrorTo);
    if (border == clNone || innerBorder == clNone) return;
    const int w = r.Width() - 1, h = r.Height() - 1;
    // Shape 1 draws two ellipses, and any other value two rectangles. The innerBorder colour draws
    // the outline along the edge and border draws the one inset by a pixel. Width and height are
    // cut by one because GDI+ strokes include the far edge.
    if (shape == 1) {
        TGPPen inner(ColorToGDIP(ColorToRGB(innerBorder)), 1), outer(ColorToGDIP(ColorToRGB(border)), 1);
        TGPGraphicsPath a, b;
        a.AddEllipse(F(r.Left), F(r.Top), F(w), F(h));
        b.AddEllipse(F(r.Left + 1), F(r.Top + 1), F(w - 2), F(h - 2));
        graphics->DrawPath(&inner, &a);
        graphics->DrawPath(&outer, &b);
    } else {
        TGPPen inner(ColorToGDIP(ColorToRGB(innerBorder)), 1), outer(ColorToGDIP(ColorToRGB(border)), 1);
        graphics->DrawRectangle(&inner, F(r.Left), F(r.Top), F(w), F(h));
        graphics->DrawRectangle(&outer, F(r.Left + 1), F(r.Top + 1), F(w - 2), F(h - 2));
    }
}

// ---------------------------------------------------------------------------------------------
// 3. Paint order, background, slider, ticks, label

void TCustomTrackBar::Paint() {
    // Paint and DrawTo share one drawing path, so the control can also be drawn onto any other
    // canvas.
    DrawTo(GetCanvas());
}

TCanvas* TCustomTrackBar::PaintCanvas() {
    // Null outside DrawTo; DrawSlider uses this to tell whether it was called during painting.
    return paintCanvas_;
}

void TCustomTrackBar::DrawTo(TCanvas* c) {
    // The previous canvas is saved and put back at the end, so a nested DrawTo on another canvas
    // leaves the outer one in place.
    TCanvas* outer = paintCanvas_;
    paintCanvas_ = c;
    // The layout is computed once and shared by the label, tick and button passes.
    const TTrackBarLayout l = Layout();
    if (transparent_) PaintParent(c);
    PaintBackground(c);
    // The order sets the stacking: parent picture and background first, then label, slider, ticks,
    // thumb, both buttons and, last, the focus outline over everything. Rating mode replaces all
    // of these with a single pass.
    if (!RatingMode()) {
        PaintLabel(c, l);
        DrawSlider();
        TDestroyWatch watch(this);
        PaintTicks(c, l);
        // If a tick handler freed the control, no member may be touched, so even paintCanvas_ is
        // left as it is.
        if (watch.Destroyed()) return;
        DrawThumb();
        PaintButton(c, l, false);
        PaintButton(c, l, true);
        if ((focused_ || Focused()) && showFocus_)
            DrawFocusLines(c, TRect(0, 0, GetClientWidth() - 1, GetClientHeight() - 1), clBlack);
    } else {
        PaintRating(c);
    }
    paintCanvas_ = outer;
}

namespace {
// The parent's picture, painted first when it is out of date; null while the parent paints.
struct TParentBacking : TCustomControl {
    static TBitmap* Of(TCustomControl* control) {
        // Returns null while the parent is in its own paint. If the parent's backing picture is
        // out of date, it is repainted first, so the copy taken below is current.
        if (control->*(&TParentBacking::inPaint_)) return nullptr;
        if (control->*(&TParentBacking::dirty_)) (control->*(&TParentBacking::PaintBacking))();
        return (control->*(&TParentBacking::backing_)).get();
    }
};
} // namespace

void TCustomTrackBar::PaintParent(TCanvas* c) {
    const int w = GetClientWidth(), h = GetClientHeight();
    TWinControl* parent = GetParent();
    // The parent's colour (button face without a parent) is filled first, so areas without a
    // backing picture still match the parent.
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(ColorToRGB(parent ? parent->GetColor() : clBtnFace));
    c->FillRect(TRect(0, 0, w, h));
    if (auto* custom = dynamic_cast<TCustomControl*>(parent)) {
        // The parent's picture under this control: its device context with the origin moved.
        if (TBitmap* backing = TParentBacking::Of(custom); backing && !backing->GetEmpty()) {
            HDC dc = c->GetHandle();
            const int saved = SaveDC(dc);
            // The source offset is this control's position in the parent, so only the part of the
            // backing picture lying under the bar is copied; SaveDC and RestoreDC leave the
            // canvas's device state as it was.
            BitBlt(dc, 0, 0, w, h, backing->GetCanvas()->GetHandle(), GetLeft(), GetTop(), SRCCOPY);
            RestoreDC(dc, saved);
        }
    }
}

void TCustomTrackBar::PaintBackground(TCanvas* c) {
    const bool enabled = GetEnabled();
    // When disabled, the disabled picture is used only if it has content; otherwise the enabled
    // picture is used.
    TGDIPPicture* picture =
        enabled ? background_.get()
                : (!backgroundDisabled_->GetEmpty() ? backgroundDisabled_.get() : background_.get());
    const TColor border = enabled ? borderColor_ : borderColorDisabled_;
    const TColor c1 = enabled ? GetColor() : colorDisabled_, c2 = enabled ? colorTo_ : colorDisabledTo_;
    const TRect client(0, 0, GetClientWidth(), GetClientHeight());
    if (picture->GetEmpty()) {
        // A transparent bar has already had the parent painted under it, so the colour fill is
        // skipped. The fill uses 80 gradient bands.
        if (!transparent_) FillByRule(c, client, c1, c2, direction_, 80);
    } else if (backgroundStretched_) {
        DrawPictureStretched(c, picture, client);
    } else {
        DrawPictureAt(c, picture, 0, 0);
    }
    if (border != clNone && borderWidth_ > 0) {
        PenColor(c, border);
        // The pen width is raised only for this border and then reset to 1, the width the other
        // passes expect from PenColor.
        c->GetPen()->SetWidth(borderWidth_);
        c->GetBrush()->SetStyle(bsClear);
        c->Rectangle(client);
        c->GetPen()->SetWidth(1);
    }
}

void TCustomTrackBar::DrawSlider() {
    TCanvas* c = PaintCanvas();
    const TTrackBarLayout l = Layout();
    // Called outside painting, the slider area is only invalidated, so it is drawn on the next
    // paint.
    if (!c) {
        if (l.Slider != NoRect) InvalidateRect(l.Slider);
        return;
    }
    if (RatingMode() || l.Slider == NoRect) return;
    const TTrackBarSlider* s = slider_.get();
    const bool enabled = GetEnabled();
    TGDIPPicture* picture =
        enabled ? s->GetPicture()
                : (!s->GetPictureDisabled()->GetEmpty() ? s->GetPictureDisabled() : s->GetPicture());
    TGDIPPicture* completedPicture = enabled ? s->GetPictureCompleted() : s->GetPictureCompletedDisabled();
    const TColor border = enabled ? s->GetBorderColor() : s->GetBorderColorDisabled();
    const TColor c1 = enabled ? s->GetColor() : s->GetColorDisabled();
    const TColor c2 = enabled ? s->GetColorTo() : s->GetColorDisabledTo();
    const TColor k1 = enabled ? s->GetColorCompleted() : s->GetColorCompletedDisabled();
    const TColor k2 = enabled ? s->GetColorCompletedTo() : s->GetColorCompletedDisabledTo();
    const TRect sl = l.Slider;
    const bool vertical = orientation_ == trVertical;
    // The slider is split in two only when a completed colour or picture is set.
    const bool completed = k1 != clNone || !completedPicture->GetEmpty();
    TRect done = NoRect, rest = sl;
    if (completed) {
        // The split m is the thumb's centre. For example, with thumb Left 40 and width 20, m is
        // 50: the completed part covers sl.Left..50 and the rest starts at 49, overlapping by one
        // pixel. A vertical bar counts completion from the bottom.
        const int m = (vertical ? l.Thumb.Top : l.Thumb.Left) + thumb_->GetWidth() / 2;
        if (vertical) {
            done = TRect(sl.Left, m, sl.Right, sl.Bottom);
            rest = TRect(sl.Left, sl.Top, sl.Right, m + 1);
        } else {
            done = TRect(sl.Left, sl.Top, m, sl.Bottom);
            rest = TRect(m - 1, sl.Top, sl.Right, sl.Bottom);
        }
        // At or past either end of the range, the whole slider is one part, so no sliver of the
        // other part shows.
        if (position_ <= min_) {
            done = NoRect;
            rest = sl;
        } else if (position_ >= max_) {
            done = sl;
            rest = NoRect;
        }
    }
    {
        std::unique_ptr<TClipScope> rounded;
        HRGN round = nullptr;
        // The rounded clip is applied only to colour fills; pictures are drawn unclipped.
        if (s->GetRounded() && picture->GetEmpty()) {
            round = CreateRoundRectRgn(sl.Left, sl.Top, sl.Right, sl.Bottom, 7, 7);
            rounded = std::make_unique<TClipScope>(c->GetHandle(), round);
        }
        const int steps = s->GetSteps();
        if (picture->GetEmpty()) {
            // Both parts use the slider's direction and step count but their own colour pair; a
            // part whose first colour is clNone stays unpainted.
            if (done != NoRect) FillByRule(c, done, k1, k2, s->GetDirection(), steps);
            if (rest != NoRect) FillByRule(c, rest, c1, c2, s->GetDirection(), steps);
        } else {
            auto part = [&](TGDIPPicture* p, const TRect& r) {
                if (r == NoRect || p->GetEmpty()) return;
                if (s->GetPictureStretched()) {
                    DrawPictureStretched(c, p, r);
                } else if (r.Left >= 1 && r.Right >= 1) {
                    // TClipScope works on its own copy of the region, so the rectangle can be
                    // deleted right after the scope is made.
                    HRGN clip = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
                    TClipScope scope(c->GetHandle(), clip);
                    DeleteObject(clip);
                    // An unstretched picture is always placed at the slider's origin and clipped
                    // to its part, so the completed and plain pictures line up pixel for pixel.
                    DrawPictureAt(c, p, sl.Left, sl.Top);
                }
            };
            part(completedPicture, done);
            part(picture, rest);
        }
        // The clip scope ends, restoring the previous clip, before its region is deleted.
        rounded.reset();
        if (round) DeleteObject(round);
    }
    if (border == clNone) return;
    c->GetBrush()->SetStyle(bsClear);
    if (s->GetRounded()) {
        PenColor(c, border);
        // The 7 by 7 corners match the clip region used for the fill. In 3D mode a white outline
        // one pixel inside is added.
        c->RoundRect(sl.Left, sl.Top, sl.Right, sl.Bottom, 7, 7);
        if (s->GetBorder3D()) {
            PenColor(c, clWhite);
            c->RoundRect(sl.Left + 1, sl.Top + 1, sl.Right - 1, sl.Bottom - 1, 7, 7);
        }
    } else if (s->GetBorder3D()) {
        // The light colour is the border blended 10 percent into white.
        Draw3DFrame(c, sl, true, BlendColor(border, clWhite, 10), border);
    } else {
        PenColor(c, border);
        c->Rectangle(sl);
    }
}

void TCustomTrackBar::PaintTicks(TCanvas* c, const TTrackBarLayout& l) {
    const TTrackBarTick* t = tick_.get();
    // Only the automatic tick style is painted here, and only with a tick size of at least 1.
    if (t->GetSize() < 1 || t->GetStyle() != tsAuto) return;
    const bool vertical = orientation_ == trVertical;
    const TRect& content = l.Content;
    // Tick offsets are measured from the thumb's centre at the minimum position, hence the half
    // thumb width added to each position.
    const int hw = thumb_->GetWidth() / 2;
    const int length = vertical ? content.Height() : content.Width();
    const TColor defColor = GetEnabled() ? t->GetColor() : t->GetColorDisabled();
    const TColor defText = t->GetFont()->GetColor();
    const int steps = t->GetShowImageAtSteps();
    const bool thumbOnly = t->GetShowImageAtThumbOnly();
    const bool showText = t->GetShowText();
    const int size = t->GetSize(), gap = tickTextGap_, textH = tickTextHeight_;
    c->GetFont()->Assign(t->GetFont());
    // The tick handler may free the bar: then no tick more is drawn.
    TDestroyWatch watch(this);

    // The handler may change the length, colours, text and defaultDraw. The step and thumb-only
    // filters are applied after it, so it is called for values that are then not drawn.
    auto drawTick = [&](int v, int offset, bool topLeft) {
        const TRect& tr = topLeft ? l.TickTopLeft : l.TickBottomRight;
        if (tr == NoRect) return;
        // A vertical bar runs upward from the bottom of the content area, a horizontal one
        // rightward from its left edge.
        const int along = vertical ? content.Bottom - hw - offset : content.Left + hw + offset;
        int len = size;
        TColor colour = defColor, textColour = defText;
        AnsiString text;
        bool defaultDraw = true;
        if (OnDrawTick) {
            const TPoint at = vertical ? TPoint(tr.Left, along) : TPoint(along, tr.Top);
            OnDrawTick(this, c, at, v, topLeft ? tmTopLeft : tmBottomRight, len, colour, textColour, text,
                       defaultDraw);
            if (watch.Destroyed()) return;
        } else if (showText) {
            text = IntToStr(v);
        }
        if (!defaultDraw || (thumbOnly && v != position_) || (steps > 1 && v % steps != 0)) return;
        // The line zone lies next to the slider; the text strip on the far side.
        TRect zone = tr;
        // With text shown, the line zone lies next to the slider and the text strip on the far
        // side: a top or left tick zone starts textH in, while a bottom or right one ends size
        // past the tick rectangle's start.
        if (showText) {
            if (vertical) {
                if (topLeft)
                    zone.Left = tr.Left + textH;
                else
                    zone.Right = tr.Left + size;
            } else {
                if (topLeft)
                    zone.Top = tr.Top + textH;
                else
                    zone.Bottom = tr.Top + size;
            }
        }
        if (tickImages_ && tickImages_->Count() > 0) {
            // Values with no matching image use image 0.
            const int index = v < 0 || v >= tickImages_->Count() ? 0 : v;
            if (vertical)
                tickImages_->Draw(c, zone.Left, along - tickImages_->GetHeight() / 2, index, GetEnabled());
            else
                tickImages_->Draw(c, along - tickImages_->GetWidth() / 2, zone.Top, index, GetEnabled());
        } else {
            auto stroke = [&](int a, TColor col) {
                PenColor(c, col);
                if (vertical) {
                    if (topLeft)
                        Line(c, zone.Left, a, zone.Left + len, a);
                    else
                        Line(c, zone.Right - 1, a, zone.Right - 1 - len, a);
                } else {
                    if (topLeft)
                        Line(c, a, zone.Top, a, zone.Top + len);
                    else
                        Line(c, a, zone.Bottom - 1, a, zone.Bottom - 1 - len);
                }
            };
            stroke(along, colour);
            // The 3D line is a second stroke one pixel further along (right when horizontal, up
            // when vertical) in the colour blended 10 percent into white.
            if (t->GetLine3D()) stroke(vertical ? along - 1 : along + 1, BlendColor(colour, clWhite, 10));
        }
        if (!showText || text.empty()) return;
        const int w = c->TextWidth(text);
        if (!vertical) {
            // Horizontal text is centred on the tick, in the top strip or in the last textH pixels
            // of the bottom one.
            const int y = topLeft ? tr.Top + gap : tr.Bottom - textH + gap;
            HDC dc = TextDc(c, textColour);
            TextOutA(dc, along - w / 2, y, text.c_str(), static_cast<int>(text.size()));
        } else if (!t->GetRotateFontVert()) {
            const int x = topLeft ? zone.Left - w - gap : tr.Left + size + gap;
            HDC dc = TextDc(c, textColour);
            TextOutA(dc, x, along - textH / 2, text.c_str(), static_cast<int>(text.size()));
        } else if (topLeft) {
            // Rotated vertical text uses escapements in tenths of a degree, so -2700 and -900 turn
            // it by 270 and 90 degrees. The start point is moved by half the text width so the
            // turned text centres on the tick.
            RotatedText(c, t->GetFont(), -2700, zone.Left - textH + gap, along + w / 2, text, textColour);
        } else {
            RotatedText(c, t->GetFont(), -900, zone.Right + textH, along - w / 2, text, textColour);
        }
    };

    auto visit = [&](int v, int offset) {
        if (l.TickTopLeft != NoRect) drawTick(v, offset, true);
        // After the first tick, the second one is drawn only if the handler left the control
        // alive.
        if (l.TickBottomRight != NoRect && !watch.Destroyed()) drawTick(v, offset, false);
    };
    // Only ticks whose line, image or text can reach the shown part of the canvas.
    std::int64_t reach = 2;
    if (tickImages_ && tickImages_->Count() > 0)
        reach += vertical ? tickImages_->GetHeight() : tickImages_->GetWidth();
    // The reach is the margin by which an image or text can extend past its tick. The width of the
    // longest integer text covers any label.
    if (showText) reach += vertical ? textH : c->TextWidth("-2147483648");
    const TRect shown = c->GetClipRect();
    std::int64_t lo, hi; // the shown offsets
    if (vertical) {
        // The clip rectangle is turned into tick offsets in 64 bits, so large coordinates cannot
        // overflow, then clamped to int. For example, horizontally, with shown.Left 100,
        // shown.Right 200, content.Left 10, hw 10 and reach 2, offsets 78 to 182 are visited.
        lo = static_cast<std::int64_t>(content.Bottom) - hw - shown.Bottom - reach;
        hi = static_cast<std::int64_t>(content.Bottom) - hw - shown.Top + reach;
    } else {
        lo = static_cast<std::int64_t>(shown.Left) - content.Left - hw - reach;
        hi = static_cast<std::int64_t>(shown.Right) - content.Left - hw + reach;
    }
    const int first = static_cast<int>(std::clamp<std::int64_t>(lo, INT_MIN, INT_MAX)),
              last = static_cast<int>(std::clamp<std::int64_t>(hi, INT_MIN, INT_MAX));
    // The handler sees every value; the filters apply after it. A range with more values than
    // pixels shows it only the ticks that are drawn, one per pixel.
    const std::int64_t pixels = std::abs(static_cast<std::int64_t>(length) - thumb_->GetWidth()) + 1;
    // The handler gets every value only when the range is smaller than the thumb's travel in
    // pixels. For example, with length 200 and thumb width 20 there are 181 pixels, so a range of
    // 0 to 100 visits all 101 values with no step or thumb-only filter.
    const bool handler = OnDrawTick && static_cast<std::int64_t>(max_) - min_ < pixels;
    for (const TTickPlace& p : TrackBarTicks(min_, max_, position_, length, thumb_->GetWidth(),
                                             handler ? 1 : steps, handler ? false : thumbOnly, first, last)) {
        if (watch.Destroyed()) return;
        visit(p.Value, p.Offset);
    }
}

void TCustomTrackBar::PaintLabel(TCanvas* c, const TTrackBarLayout& l) {
    // A hidden label or one with no room in the layout draws nothing.
    if (!label_->GetVisible() || l.LabelText == NoRect) return;
    c->GetFont()->Assign(label_->GetFont());
    c->GetBrush()->SetStyle(bsClear);
    const AnsiString text = GetLabelText();
    const TLabelPosition pos = label_->GetPosition();
    if (orientation_ == trVertical) {
        // A vertical bar's label is turned 270 degrees and placed 3 pixels in from the label box's
        // left.
        RotatedText(c, label_->GetFont(), -2700, l.LabelText.Left + 3, l.LabelText.Top, text,
                    label_->GetFont()->GetColor());
        return;
    }
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    if (pos == lpTopLeft || pos == lpBottomLeft)
        format |= DT_LEFT;
    else if (pos == lpTopRight || pos == lpBottomRight)
        format |= DT_RIGHT;
    else
        format |= DT_CENTER;
    const bool top = pos == lpTopCenter || pos == lpTopLeft || pos == lpTopRight;
    // DT_VCENTER and DT_BOTTOM only take effect with DT_SINGLELINE, which is set above.
    format |= top ? DT_VCENTER : DT_BOTTOM;
    RECT r = l.LabelText;
    HDC dc = TextDc(c, label_->GetFont()->GetColor());
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}
