// TRChart mouse actions: pan, zoom by dragging, zoom window, cross-hair and label dragging, cursors.
#include "charts/SDL_rchart.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Outside the data area, or with a fixed cursor, the default cursor is used. crKeepCursor tells
// MouseMove to leave the screen cursor alone.
TCursor TCustomRChart::CursorFor(int x, int y) const {
    if (mouseCursorFixed_ || !InDataArea(x, y)) return crDefault;
    switch (mouseAction_) {
    case maNone:
        return crCross;
    case maPan:
    case maPanHoriz:
    case maPanVert:
        return SDL::crChartHand;
    case maZoomWind:
        return SDL::crChartZoomWind;
    case maZoomWindPos:
        return SDL::crChartZoomWindPos;
    case maZoomDrag:
        return SDL::crChartZoomDrag;
    case maDragCrossH:
    case maDragLabel:
        return crDefault;
    default:
        return SDL::crKeepCursor;
    }
}

void TCustomRChart::MouseEnter() {
    TCustomControl::MouseEnter();
}

void TCustomRChart::MouseLeave() {
    TCustomControl::MouseLeave();
}

// Clearing these makes the next move start a new drag, with a fresh anchor and selection.
void TCustomRChart::EndDrags() {
    panStarted_ = crossHairStarted_ = labelStarted_ = false;
}

void TCustomRChart::PanOrZoom(int x, int y) {
    // The first held move only records the anchor and every layer's ranges. Later moves compute
    // from that snapshot, so small moves never add up rounding errors.
    if (!panStarted_) {
        panStarted_ = true;
        dragX0_ = x;
        dragY0_ = y;
        for (int n = 1; n <= Layers; ++n) {
            TLayer& L = layers_[static_cast<std::size_t>(n - 1)];
            L.XLow0 = L.PropsX->GetRangeLow();
            L.XHigh0 = L.PropsX->GetRangeHigh();
            L.YLow0 = L.PropsY->GetRangeLow();
            L.YHigh0 = L.PropsY->GetRangeHigh();
        }
        return;
    }
    // Moves outside the data area leave the ranges where the last move set them.
    if (!InDataArea(x, y)) return;
    const bool wasBusy = busy_;
    // busy_ makes Paint skip while ApplyRanges runs; its earlier value is restored, so an outer
    // busy state is kept.
    busy_ = true;
    const double dw = std::max(1, DataWidth()), dh = std::max(1, DataHeight());
    for (int n = 1; n <= Layers; ++n) {
        TLayer& L = layers_[static_cast<std::size_t>(n - 1)];
        if (!L.MouseEnabled) continue;
        double xl = L.XLow0, xh = L.XHigh0, yl = L.YLow0, yh = L.YHigh0;
        if (mouseAction_ == maZoomDrag) {
            // The zoom factor follows the drag distance relative to the control. Example: 100 px
            // right on a 400-px control gives fx 0.75, so the X span shrinks to 75% about its
            // centre. Dragging down enlarges Y.
            const double fx = 1 - static_cast<double>(x - dragX0_) / std::max(1, width_);
            const double fy = isometric_ ? fx : 1 + static_cast<double>(y - dragY0_) / std::max(1, height_);
            const double cx = (L.XLow0 + L.XHigh0) / 2, cy = (L.YLow0 + L.YHigh0) / 2;
            xl = cx - (L.XHigh0 - L.XLow0) * fx / 2;
            xh = cx + (L.XHigh0 - L.XLow0) * fx / 2;
            yl = cy - (L.YHigh0 - L.YLow0) * fy / 2;
            yh = cy + (L.YHigh0 - L.YLow0) * fy / 2;
        } else {
            if (L.PropsX->GetLogarithmic()) {
                // A log axis pans by a ratio. Example: 1..100 over 200 px, dragged 100 px left,
                // gives f = exp(100·ln100/200) = 10, so the range becomes 10..1000.
                const double f = std::exp((dragX0_ - x) * std::log(L.XHigh0 / L.XLow0) / dw);
                xl = L.XLow0 * f;
                xh = L.XHigh0 * f;
            } else {
                // The range moves against the drag, so the content follows the mouse. Example:
                // 0..10 over 200 px, moved 20 px right, gives dx 1 and a range of -1..9.
                const double dx = (x - dragX0_) * (L.XHigh0 - L.XLow0) / dw;
                xl = L.XLow0 - dx;
                xh = L.XHigh0 - dx;
            }
            if (L.PropsY->GetLogarithmic()) {
                // The Y sign is reversed because pixel y grows downward.
                const double f = std::exp((y - dragY0_) * std::log(L.YHigh0 / L.YLow0) / dh);
                yl = L.YLow0 * f;
                yh = L.YHigh0 * f;
            } else {
                const double dy = (y - dragY0_) * (L.YHigh0 - L.YLow0) / dh;
                yl = L.YLow0 + dy;
                yh = L.YHigh0 + dy;
            }
            // Horizontal-only panning keeps the current Y range, and vertical-only panning keeps
            // the current X range.
            if (mouseAction_ == maPanHoriz) {
                yl = L.PropsY->GetRangeLow();
                yh = L.PropsY->GetRangeHigh();
            }
            if (mouseAction_ == maPanVert) {
                xl = L.PropsX->GetRangeLow();
                xh = L.PropsX->GetRangeHigh();
            }
        }
        ApplyRanges(n, xl, yl, xh, yh);
    }
    busy_ = wasBusy;
    TDestroyWatch watch(this);
    // The chart repaints only outside an enclosing busy state; the repaint or the handler may free
    // the chart, so the watch guards OnZoomPan.
    if (!busy_) RepaintIfAuto();
    if (!watch.Destroyed() && OnZoomPan) OnZoomPan(this);
}

// XOR drawing means the same rectangle drawn twice erases itself. Callers draw the old rectangle,
// change it, then draw the new one; the +1 includes the end pixels.
void TCustomRChart::DrawZoomWindow() {
    TCanvas* c = GetCanvas();
    c->GetPen()->SetColor(clWhite);
    c->GetPen()->SetMode(pmXor);
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetWidth(1);
    c->GetBrush()->SetStyle(bsClear);
    c->Rectangle(std::min(zoomStart_.x, zoomEnd_.x), std::min(zoomStart_.y, zoomEnd_.y),
                 std::max(zoomStart_.x, zoomEnd_.x) + 1, std::max(zoomStart_.y, zoomEnd_.y) + 1);
    c->GetPen()->SetMode(pmCopy);
    c->GetBrush()->SetStyle(bsSolid);
}

void TCustomRChart::DragCrossHair(TShiftState shift, int x, int y) {
    if (!shift.Contains(ssLeft)) {
        crossHairStarted_ = false;
        return;
    }
    // The first held move picks, among cross-hairs 1 to 4, the one whose vertical or horizontal
    // line lies nearest in pixels. If none is on, cross-hair 1 is chosen.
    if (!crossHairStarted_) {
        crossHairStarted_ = true;
        double best = std::numeric_limits<double>::max();
        selectedCrossHair_ = 1;
        for (int i = 1; i <= 4; ++i) {
            const TCrossHair* ch = GetCrossHair(i);
            const TCrossHMode m = ch->GetMode();
            if (m == chVert || m == chBoth) {
                const double d = WorldToPixelX(ch->GetLayer(), ch->GetPosX()) - x;
                if (d * d < best) {
                    best = d * d;
                    selectedCrossHair_ = i;
                }
            }
            if (m == chHoriz || m == chBoth) {
                const double d = WorldToPixelY(ch->GetLayer(), ch->GetPosY()) - y;
                if (d * d < best) {
                    best = d * d;
                    selectedCrossHair_ = i;
                }
            }
        }
        return;
    }
    TCrossHair* ch = GetCrossHair(selectedCrossHair_);
    // OnChange is detached while X and Y are set, so neither change calls it; the chart repaints
    // once below.
    TNotifyEvent e = std::move(ch->OnChange);
    ch->OnChange = nullptr;
    ch->SetPosX(PixelToWorldX(ch->GetLayer(), x));
    ch->SetPosY(PixelToWorldY(ch->GetLayer(), y));
    ch->OnChange = std::move(e);
    TDestroyWatch watch(this);
    RepaintIfAuto();
    if (!watch.Destroyed() && OnCrossHairMove) OnCrossHairMove(this, ch);
}

void TCustomRChart::DragLabel(TShiftState shift, int x, int y) {
    if (!shift.Contains(ssLeft)) {
        labelStarted_ = false;
        return;
    }
    // The first held move picks the nearest visible label that is not off, by pixel distance; 0
    // means none, and later moves then do nothing.
    if (!labelStarted_) {
        labelStarted_ = true;
        selectedLabel_ = 0;
        double best = std::numeric_limits<double>::max();
        for (int i = 1; i <= static_cast<int>(textLabels_.size()); ++i) {
            const TTextLabel* l = GetTextLabel(i);
            if (!l->GetVisible() || l->GetMode() == tlOff) continue;
            const double dx = WorldToPixelX(l->GetLayer(), l->GetPosX()) - x;
            const double dy = WorldToPixelY(l->GetLayer(), l->GetPosY()) - y;
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                selectedLabel_ = i;
            }
        }
        return;
    }
    if (selectedLabel_ == 0) return;
    TTextLabel* l = GetTextLabel(selectedLabel_);
    l->SetPosX(PixelToWorldX(l->GetLayer(), x));
    l->SetPosY(PixelToWorldY(l->GetLayer(), y));
    TDestroyWatch watch(this);
    RepaintIfAuto();
    if (!watch.Destroyed() && OnTextLabelMove) OnTextLabelMove(this, l);
}

void TCustomRChart::MouseMove(TShiftState shift, int x, int y) {
    // The mouse, paint and drag handlers may free the chart: then the move ends there.
    TDestroyWatch watch(this);
    TCustomControl::MouseMove(shift, x, y);
    if (watch.Destroyed()) return;
    switch (mouseAction_) {
    case maPan:
    case maPanHoriz:
    case maPanVert:
    case maZoomDrag:
        if (!shift.Contains(ssLeft))
            panStarted_ = false;
        else
            PanOrZoom(x, y);
        break;
    case maZoomWind:
    case maZoomWindPos:
        if (zoomOpen_) {
            const int right = width_ - marginRight_ - shadowWidth_,
                      bottom = height_ - marginBottom_ - shadowWidth_;
            // The window's end stays inside the data area. In isometric mode, y is set so the
            // height matches the width before y is clamped.
            x = std::clamp(x, marginLeft_, right);
            if (isometric_) {
                const int dx = std::abs(x - zoomStart_.x);
                y = zoomStart_.y + (y >= zoomStart_.y ? dx : -dx);
            }
            y = std::clamp(y, marginTop_, bottom);
            // The old rectangle is erased before the end moves, then the new one is drawn.
            DrawZoomWindow();
            zoomEnd_ = TPoint(x, y);
            DrawZoomWindow();
        }
        break;
    case maDragCrossH:
        DragCrossHair(shift, x, y);
        break;
    case maDragLabel:
        DragLabel(shift, x, y);
        break;
    default:
        break;
    }
    if (watch.Destroyed()) return;
    const TCursor cursor = CursorFor(x, y);
    // Screen may be null.
    if (Screen && cursor != SDL::crKeepCursor) Screen->SetCursor(cursor);
    if (OnMouseMoveInChart)
        OnMouseMoveInChart(this, InDataArea(x, y), shift, PixelToWorldX(currentLayer_, x),
                           PixelToWorldY(currentLayer_, y));
}

void TCustomRChart::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TCustomControl::MouseDown(button, shift, x, y);
    if (watch.Destroyed()) return;
    if (button == mbLeft) EndDrags();
    if ((mouseAction_ == maZoomWind || mouseAction_ == maZoomWindPos) && button == mbLeft &&
        InDataArea(x, y) && !zoomOpen_) {
        zoomOpen_ = true;
        zoomStart_ = zoomEnd_ = TPoint(x, y);
        DrawZoomWindow();
    }
}

void TCustomRChart::CloseZoomWindow(bool apply) {
    // The XOR rectangle is erased first. A window with zero width or height changes no range.
    DrawZoomWindow();
    zoomOpen_ = false;
    if (!apply || zoomStart_.x == zoomEnd_.x || zoomStart_.y == zoomEnd_.y) return;
    const bool wasBusy = busy_;
    busy_ = true;
    for (int n = 1; n <= Layers; ++n) {
        TLayer& L = layers_[static_cast<std::size_t>(n - 1)];
        if (!L.MouseEnabled) continue;
        double x1 = PixelToWorldX(n, zoomStart_.x), x2 = PixelToWorldX(n, zoomEnd_.x);
        double y1 = PixelToWorldY(n, zoomStart_.y), y2 = PixelToWorldY(n, zoomEnd_.y);
        // This mode swaps the corners so each axis keeps its current direction whatever way the
        // window was dragged; the other mode passes the corners as dragged.
        if (mouseAction_ == maZoomWindPos) {
            const bool xUp = L.PropsX->GetRangeHigh() >= L.PropsX->GetRangeLow();
            const bool yUp = L.PropsY->GetRangeHigh() >= L.PropsY->GetRangeLow();
            if ((x2 >= x1) != xUp) std::swap(x1, x2);
            if ((y2 >= y1) != yUp) std::swap(y1, y2);
        }
        // In isometric mode, the Y high end comes from y1 and the X span.
        if (isometric_) y2 = IsometricHigh(n, y1, x1, x2);
        ApplyRanges(n, x1, y1, x2, y2);
    }
    busy_ = wasBusy;
    TDestroyWatch watch(this);
    if (!busy_) RepaintIfAuto();
    if (!watch.Destroyed() && OnZoomPan) OnZoomPan(this);
}

void TCustomRChart::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TCustomControl::MouseUp(button, shift, x, y);
    if (watch.Destroyed()) return;
    if (button == mbLeft) EndDrags();
    if ((mouseAction_ == maZoomWind || mouseAction_ == maZoomWindPos) && zoomOpen_) {
        // A right click cancels the window and a left release applies it.
        if (button == mbRight) CloseZoomWindow(false);
        if (button == mbLeft) CloseZoomWindow(true);
    }
}
