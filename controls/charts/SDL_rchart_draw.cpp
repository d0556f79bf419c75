// TRChart rendering: frame, shadow and caption, axes, background, grid, items and cross-hairs.
#include "charts/SDL_rchart.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {
// Caps both the values one grid direction may produce and the points RenderGrid draws in gsPoints
// style.
constexpr int kGridMax = 1000;

// A logarithm within 1e-14 of an integer counts as that integer.
double Log10Snapped(double v) {
    // The natural log is turned into base 10, and the result is snapped so that a value such as
    // 1000 gives exactly 3 and not a number just below it; without the snap, ceil and floor in
    // GridRun could pick the wrong decade.
    const double l = std::log(v) / 2.302585092994046;
    const double r = std::nearbyint(l);
    return std::fabs(l - r) < 1e-14 ? r : l;
}

// The values of one grid direction between lo and hi (ascending), as the step asks.
std::vector<double> GridRun(double step, bool log, double lo, double hi, const TScale* scale) {
    std::vector<double> out;
    // An empty range gives no values, and so does a NaN end; callers pass the ends already sorted.
    if (!(lo < hi)) return out;
    auto add = [&](double v) {
        // The lower bound gets a tolerance relative to the span, so a value computed a hair below
        // lo by rounding still counts; hi itself is always excluded.
        if (v >= lo - 1e-12 * std::fabs(hi - lo) && v < hi) out.push_back(v);
    };
    if (step == 0) {
        for (int i = 1; i <= scale->GetNumTicks() && static_cast<int>(out.size()) < kGridMax; ++i)
            add(scale->TickPos(i));
        return out;
    }
    // Each value is recomputed from the first multiple rather than accumulated, so rounding does
    // not drift. Example: step 0.5, lo 0.2, hi 1.6 gives ceil(0.4)*0.5 = 0.5, then 1.0 and 1.5,
    // and stops at 2.0.
    if (!log || step > 0) {
        const double s = std::fabs(step);
        double v = std::ceil(lo / step) * step;
        for (int i = 0; v < hi && i < kGridMax; ++i, v = std::ceil(lo / step) * step + i * s)
            add(v);
        return out;
    }
    // The logarithmic patterns need a positive lower end.
    if (lo <= 0) return out;
    const int mode = static_cast<int>(step);
    if (mode == -1) {
        // Starts at the first power of ten at or above lo. Example: lo 3, hi 5000 gives 10, 100,
        // 1000.
        double v = std::pow(10.0, std::ceil(Log10Snapped(lo)));
        for (int i = 0; v < hi && i < kGridMax; ++i, v *= 10)
            add(v);
        return out;
    }
    // decade is the power of ten at or below lo, and m is the multiplier to start from.
    double decade = std::pow(10.0, std::floor(Log10Snapped(lo)));
    int m;
    if (mode == -2) {
        const double r = std::nearbyint(lo / decade);
        // Rounds lo's leading digit to choose the first 1-2-5 step. Example: lo 30 gives decade 10
        // and r 3, so m is 5 and the run is 50, 100, 200, 500 and so on. An m of 10 rolls into the
        // next decade below.
        m = r < 3 ? 2 : r < 6 ? 5 : 10;
    } else {
        // This is the smallest integer multiplier reaching lo; the 1e-9 keeps an exact multiple on
        // itself, so 300/100 stays 3, not 4. Example: lo 250 gives 300, 400 … 900, 1000, 2000.
        m = std::max(1, static_cast<int>(std::ceil(lo / decade - 1e-9)));
    }
    for (int i = 0; i < kGridMax; ++i) {
        // A multiplier of 10 is emitted as 1 times the next decade, so each value appears once.
        if (m >= 10) {
            m = 1;
            decade *= 10;
        }
        const double v = m * decade;
        if (!(v < hi)) break;
        add(v);
        m = mode == -2 ? (m == 1 ? 2 : m == 2 ? 5 : 10) : m + 1;
    }
    return out;
}
} // namespace

// A scale may run from high to low, so the ends are sorted first; the step, scale and layer are
// those of the current layer.
std::vector<double> TCustomRChart::GridValues(bool y) const {
    const TScaleProps* p = y ? ScaleY(currentLayer_) : ScaleX(currentLayer_);
    const double lo = std::min(p->GetRangeLow(), p->GetRangeHigh()),
                 hi = std::max(p->GetRangeLow(), p->GetRangeHigh());
    return GridRun(y ? gridDy_ : gridDx_, p->GetLogarithmic(), lo, hi, AxisScale(currentLayer_, y));
}

namespace {
// Copies an image whose top-left pixel stands at origin of its area onto canvas, the area placed at
// (x, y); both canvases take their own coordinates.
void CopyImage(TCanvas* canvas, int x, int y, TBitmap* image, const TPoint& origin) {
    // An empty image copies nothing.
    if (image->GetEmpty()) return;
    const int w = image->GetWidth(), h = image->GetHeight();
    canvas->CopyRect(TRect(x + origin.x, y + origin.y, x + origin.x + w, y + origin.y + h),
                     image->GetCanvas(), TRect(origin.x, origin.y, origin.x + w, origin.y + h));
}
} // namespace

// Paint is skipped when the chart is hidden outside design time, while loading, or while busy_ is
// set by pan and zoom during range updates. The frame and scales go onto the whole image, the
// background and data onto the data image, and the data image is copied inside the margins;
// ShowCrossHairs then puts the whole image on screen.
void TCustomRChart::Paint() {
    if ((!visible_ && !IsDesigning()) || IsLoading() || busy_) return;
    ResizeControlImage();
    TCanvas* c = wholeImg_->GetCanvas();
    // The render handlers may free the chart; then its paint ends there.
    TDestroyWatch watch(this);
    RenderFrame(c);
    if (watch.Destroyed()) return;
    DrawBackground(dataImg_->GetCanvas(), 0, 0);
    RenderData(dataImg_->GetCanvas(), 0, 0);
    if (watch.Destroyed()) return;
    CopyImage(c, marginLeft_, marginTop_, dataImg_.get(), dataOrigin_);
    ShowCrossHairs(wholeImg_.get(), 0, 0);
}

void TCustomRChart::RenderFrame(TCanvas* c) {
    // Sizes are at least 1, so a zero-size control still gets a non-empty fill.
    const int w = std::max(1, width_), h = std::max(1, height_), sw = shadowWidth_;
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetMode(pmCopy);
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetColor(windColor_);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(windColor_);
    c->FillRect(TRect(0, 0, w, h));
    // The two corners beside the shadow take the shadow background color, two polygons form the
    // bottom and right shadow bands, and a black outline frames the area left over.
    if (sw > 0) {
        c->GetPen()->SetColor(shadowBakColor_);
        c->GetBrush()->SetColor(shadowBakColor_);
        c->FillRect(TRect(w - sw, 0, w, sw));
        c->FillRect(TRect(0, h - sw, sw, h));
        c->GetBrush()->SetColor(shadowColor_);
        c->GetPen()->SetColor(shadowStyle_ == ssFlying ? shadowColor_ : clBlack);
        // The flying style starts each polygon at the shadow's inner corner. Example: with sw 5,
        // the left end of the bottom band runs straight down from (4, h-5) to (4, h-1) instead of
        // slanting from (0, h-5). That style also outlines the bands in the shadow color rather
        // than black.
        const int d = shadowStyle_ == ssFlying ? sw - 1 : 0;
        c->Polygon({TPoint(d, h - sw), TPoint(sw - 1, h - 1), TPoint(w - 1, h - 1), TPoint(w - sw, h - sw)});
        c->Polygon({TPoint(w - sw, h - sw), TPoint(w - 1, h - 1), TPoint(w - 1, sw - 1), TPoint(w - sw, d)});
        c->GetPen()->SetColor(clBlack);
        c->MoveTo(0, 0);
        c->LineTo(w - sw, 0);
        c->LineTo(w - sw, h - sw);
        c->LineTo(0, h - sw);
        c->LineTo(0, 0);
    }
    if (!chartCaption_.empty()) {
        c->GetPen()->SetColor(chartFrameColor_);
        c->GetBrush()->SetStyle(bsClear);
        c->GetFont()->Assign(font_.get());
        c->GetFont()->SetColor(chartFrameColor_);
        // The caption position is an offset from the chosen anchor. Example: for cahChartCenter
        // with w 400, margins 50 and 30, and sw 4, x grows by 50 + (400-50-30-4)/2 = 208.
        int x = captionPosX_, y = captionPosY_;
        switch (captionAnchorHoriz_) {
        case cahControlLeft:
            break;
        case cahChartLeft:
            x += marginLeft_;
            break;
        case cahChartCenter:
            x += marginLeft_ + (w - marginLeft_ - marginRight_ - sw) / 2;
            break;
        case cahChartRight:
            x += w - marginRight_ - sw;
            break;
        case cahControlRight:
            x += w;
            break;
        }
        switch (captionAnchorVert_) {
        case cavControlTop:
            break;
        case cavChartTop:
            y += marginTop_;
            break;
        case cavChartCenter:
            y += marginTop_ + (h - marginTop_ - marginBottom_ - sw) / 2;
            break;
        case cavChartBottom:
            y += h - marginBottom_;
            break;
        case cavControlBottom:
            y += h;
            break;
        }
        const int tw = c->TextWidth(chartCaption_);
        // Right justification ends the text at x; centering shifts it back by half its width.
        if (captionAlignment_ == taRightJustify) x -= tw;
        if (captionAlignment_ == taCenter) x -= tw / 2;
        c->TextOut(x, y, chartCaption_);
        // Restores the solid brush that the later fills expect.
        c->GetBrush()->SetStyle(bsSolid);
    }
    CalcScaling();
    TDestroyWatch watch(this);
    // All X scales render first, then all Y scales; any render may free the chart, so each is
    // checked.
    for (bool y : {false, true})
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            (y ? layers_[i].ScaleY : layers_[i].ScaleX)->RenderNow();
            if (watch.Destroyed()) return;
        }
    if (OnScalesRendered) {
        TCanvas* canvas = c;
        // The frame is drawn on the whole image, so the handler gets a zero offset.
        OnScalesRendered(this, canvas, 0, 0);
    }
}

void TCustomRChart::DrawBackground(TCanvas* canvas, int x, int y) {
    ResizeDataImage();
    // One is added so the frame covers the last pixel row and column; a negative data size yields
    // 0.
    const int w = std::max(0, DataWidth() + 1), h = std::max(0, DataHeight() + 1);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetMode(pmCopy);
    canvas->GetPen()->SetWidth(1);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(chartColor_);
    canvas->GetPen()->SetColor(chartFrameColor_);
    const TBakGndImg& bg = *backGroundImg_;
    bool plain = bg.GetName().empty();
    if (!plain && bg.GetName() != loadedPicture_) {
        // Read once per name, not on every drawing of the data.
        try {
            // The cached name is cleared first, so a failed load leaves no stale name behind.
            loadedPicture_.clear();
            picture_->LoadFromFile(bg.GetName());
            scratchImg_->Assign(picture_->GetGraphic());
            loadedPicture_ = bg.GetName();
        } catch (const Exception&) {
            // A picture that cannot be read leaves the plain background and is forgotten.
            plain = true;
            // The change handler is detached while the name is cleared, so clearing does not call
            // it; it is then put back.
            TNotifyEvent e = std::move(backGroundImg_->OnChange);
            backGroundImg_->OnChange = nullptr;
            backGroundImg_->SetName("");
            backGroundImg_->OnChange = std::move(e);
        }
    }
    if (plain) {
        canvas->Rectangle(x, y, x + w, y + h);
        if (bg.GetAreaMode() == bamNone) return;
        canvas->GetBrush()->SetColor(bg.GetAreaColor());
        canvas->GetPen()->SetColor(bg.GetAreaColor());
        // Area bounds map through layer 1, are clamped to ±30000 so far-off world values stay in
        // int range, and are made relative to the data canvas.
        auto px = [&](double v) {
            return static_cast<int>(std::clamp(std::nearbyint(WorldToPixelX(1, v)), -30000.0, 30000.0)) -
                   marginLeft_ + x;
        };
        auto py = [&](double v) {
            return static_cast<int>(std::clamp(std::nearbyint(WorldToPixelY(1, v)), -30000.0, 30000.0)) -
                   marginTop_ + y;
        };
        const int l = px(bg.GetAreaLeft()), r = px(bg.GetAreaRight()), t = py(bg.GetAreaTop()),
                  b = py(bg.GetAreaBottom());
        TRect band;
        // Left, right, top and bottom modes fill from the data edge up to one bound; the stripes
        // span between two bounds; any other mode fills the l-t-r-b rectangle.
        switch (bg.GetAreaMode()) {
        case bamLeft:
            band = TRect(x, y, l, y + h);
            break;
        case bamRight:
            band = TRect(r, y, x + w, y + h);
            break;
        case bamTop:
            band = TRect(x, y, x + w, t);
            break;
        case bamBottom:
            band = TRect(x, b, x + w, y + h);
            break;
        case bamVStripe:
            band = TRect(l, y, r, y + h);
            break;
        case bamHStripe:
            band = TRect(x, t, x + w, b);
            break;
        default:
            band = TRect(l, t, r, b);
            break;
        }
        canvas->Rectangle(band);
        return;
    }
    // The minimum of 1 keeps the tile divisions below from dividing by zero.
    const int pw = std::max(1, scratchImg_->GetWidth()), ph = std::max(1, scratchImg_->GetHeight());
    switch (bg.GetFillMode()) {
    case bfSimple:
        // The image is drawn unscaled at the top-left, over the chart color.
        canvas->FillRect(TRect(x, y, x + w, y + h));
        canvas->Draw(x, y, scratchImg_.get());
        break;
    case bfStretch:
        canvas->StretchDraw(TRect(x, y, x + w, y + h), scratchImg_.get());
        break;
    // Example: with pw 64, origin x 100 and a 200-pixel-wide data image, i runs from 1 to 299/64 =
    // 4.
    case bfTile:
        // The tiles that meet the part of the data area the image holds.
        for (int i = dataOrigin_.x / pw; i <= (dataOrigin_.x + dataImg_->GetWidth() - 1) / pw; ++i)
            for (int j = dataOrigin_.y / ph; j <= (dataOrigin_.y + dataImg_->GetHeight() - 1) / ph; ++j)
                canvas->Draw(x + i * pw, y + j * ph, scratchImg_.get());
        break;
    }
}

// Grid values of the current layer are mapped to data-canvas pixels, shifted by dx and dy.
void TCustomRChart::RenderGrid(TCanvas* c, int dx, int dy) {
    const std::vector<double> xs = GridValues(false), ys = GridValues(true);
    const TScaleProps* px = ScaleX(currentLayer_);
    const TScaleProps* py = ScaleY(currentLayer_);
    auto mx = [&](double v) {
        return static_cast<int>(std::nearbyint(WorldToPixelX(currentLayer_, v))) - marginLeft_ + dx;
    };
    auto my = [&](double v) {
        return static_cast<int>(std::nearbyint(WorldToPixelY(currentLayer_, v))) - marginTop_ + dy;
    };
    c->GetPen()->SetColor(gridColor_);
    if (gridStyle_ == gsPoints) {
        // The count caps the total points, with ys inner. Example: a 50 by 50 grid draws only the
        // first 20 columns.
        int n = 0;
        for (double x : xs)
            for (double y : ys)
                if (n++ < kGridMax) c->SetPixel(mx(x), my(y), gridColor_);
        return;
    }
    const bool dotted =
        gridStyle_ == gsHorizDotLines || gridStyle_ == gsVertDotLines || gridStyle_ == gsDotLines;
    const bool vert = gridStyle_ == gsVertLines || gridStyle_ == gsVertDotLines || gridStyle_ == gsLines ||
                      gridStyle_ == gsDotLines;
    const bool horiz = gridStyle_ == gsHorizLines || gridStyle_ == gsHorizDotLines || gridStyle_ == gsLines ||
                       gridStyle_ == gsDotLines;
    if (dotted) c->GetPen()->SetStyle(psDot);
    if (vert)
        for (double x : xs) {
            // Each grid line spans the other axis's full current range.
            c->MoveTo(mx(x), my(py->GetRangeLow()));
            c->LineTo(mx(x), my(py->GetRangeHigh()));
        }
    if (horiz)
        for (double y : ys) {
            c->MoveTo(mx(px->GetRangeLow()), my(y));
            c->LineTo(mx(px->GetRangeHigh()), my(y));
        }
    // Restores the solid pen for the traces.
    if (dotted) c->GetPen()->SetStyle(psSolid);
}

// The pen comes from the item. A nonzero offset shifts a copy of the points, so the item's own
// points stay unchanged.
void TCustomRChart::DrawPolyline(TCanvas* c, const TRChartPolyline& p, int dx, int dy) const {
    TPen* pen = c->GetPen();
    pen->SetColor(p.Color);
    pen->SetStyle(p.Style);
    pen->SetWidth(p.Width);
    c->GetBrush()->SetColor(p.FillColor);
    if (dx == 0 && dy == 0) {
        c->Polyline(p.Points);
    } else {
        std::vector<TPoint> shifted(p.Points);
        for (TPoint& pt : shifted) {
            pt.x += dx;
            pt.y += dy;
        }
        c->Polyline(shifted);
    }
}

void TCustomRChart::RenderData(TCanvas* c, int dx, int dy) {
    if (OnBeforeRenderData) {
        TCanvas* canvas = c;
        TDestroyWatch watch(this);
        // The top margin is passed before the left one, each less the offset.
        OnBeforeRenderData(this, canvas, marginTop_ - dy, marginLeft_ - dx);
        if (watch.Destroyed()) return;
    }
    c->GetBrush()->SetColor(chartColor_);
    c->GetPen()->SetWidth(lineWidth_);
    c->MoveTo(dx, dy);
    // The grid is drawn before the traces, so the traces lie on top of it.
    if (gridStyle_ != gsNone) RenderGrid(c, dx, dy);
    for (const TRChartPolyline& p : TraceItems())
        DrawPolyline(c, p, dx, dy);
    if (OnDataRendered) {
        TCanvas* canvas = c;
        OnDataRendered(this, canvas, marginTop_ - dy, marginLeft_ - dx);
    }
}

// The cross-hairs are drawn into image, which is then always copied to the screen, even when every
// cross-hair is off.
void TCustomRChart::ShowCrossHairs(TBitmap* image, int x, int y) {
    TCanvas* screen = GetCanvas();
    bool any = false;
    for (const auto& ch : crossHairs_)
        any = any || ch->GetMode() != chOff;
    if (any) {
        TCanvas* c = image->GetCanvas();
        // The pen is saved and restored, so the image's canvas keeps its previous settings.
        const TColor oldColor = c->GetPen()->GetColor();
        const int oldWidth = c->GetPen()->GetWidth();
        const TPenStyle oldStyle = c->GetPen()->GetStyle();
        // These are the inner right and bottom edges of the data area in control coordinates.
        const int right = width_ - marginRight_ - shadowWidth_,
                  bottom = height_ - marginBottom_ - shadowWidth_;
        for (const auto& ch : crossHairs_) {
            if (ch->GetMode() == chOff) continue;
            const double fx = WorldToPixelX(ch->GetLayer(), ch->GetPosX());
            const double fy = WorldToPixelY(ch->GetLayer(), ch->GetPosY());
            // NaN positions are skipped, and clamping keeps the int conversion in range.
            if (std::isnan(fx) || std::isnan(fy)) continue;
            const int px = static_cast<int>(std::nearbyint(std::clamp(fx, -1e9, 1e9)));
            const int py = static_cast<int>(std::nearbyint(std::clamp(fy, -1e9, 1e9)));
            c->GetPen()->SetColor(ch->GetColor());
            c->GetPen()->SetWidth(ch->GetLineWid());
            c->GetPen()->SetStyle(ch->GetLineType());
            c->GetBrush()->SetColor(chartColor_);
            const int hw = ch->GetLineWid() / 2;
            const TCrossHMode m = ch->GetMode();
            // A line is drawn only when it lies inside the data area by more than half its width,
            // and its ends are inset by that half width, so thick lines do not spill into the
            // margins.
            if ((m == chHoriz || m == chBoth) && marginTop_ + hw < py && py < bottom - hw) {
                // Subtracting x and y turns control coordinates into the image's coordinates.
                c->MoveTo(marginLeft_ + hw + 1 - x, py - y);
                c->LineTo(right - hw - x, py - y);
            }
            if ((m == chVert || m == chBoth) && marginLeft_ + hw < px && px < right - hw) {
                c->MoveTo(px - x, marginTop_ + hw + 1 - y);
                c->LineTo(px - x, bottom - hw - y);
            }
        }
        c->GetPen()->SetColor(oldColor);
        c->GetPen()->SetWidth(oldWidth);
        c->GetPen()->SetStyle(oldStyle);
    }
    // The whole image uses its own origin; any other image is placed by the data origin.
    CopyImage(screen, x, y, image, image == wholeImg_.get() ? wholeOrigin_ : dataOrigin_);
}
