// TRChart's data model: construction, the item list, data sharing, layer ranges and scaling, and
// the synchronisation of the axis scales from their settings.
//
// Sections: 1 construction and lifetime - 2 items - 3 sharing - 4 ranges and scaling -
// 5 settings and margins.
#include "charts/SDL_rchart.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {
// Layer n takes entry n - 1 as the colour of both its scales (see the constructor), so there must
// be at least Layers entries.
const TColor kLayerColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                 0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Installs four named cursors under cursor indices 1 to 4, once per program. It only runs once a
// Screen object exists, so a chart built before that leaves the next chart to do it; a cursor that
// fails to load leaves its index unchanged.
void RegisterChartCursors() {
    static bool done = false;
    if (done || !Screen) return;
    done = true;
    static const char* const names[4] = {"CURHAND", "CURZOOMW", "CURZOOMD", "CURZOOMP"};
    for (int i = 0; i < 4; ++i)
        if (HCURSOR c = LoadCursorA(nullptr, names[i])) Screen->SetCursors(i + 1, c);
}

// Maps a world value to a pixel with factor and offset from CalcScaling. On a logarithmic axis the
// log of the value is mapped instead. A value of 1e-100 or less has no logarithm, so it lands on
// an edge: edgeUp when the range rises (high >= low), else edgeDown.
double MapValue(long double factor, long double offset, bool log, double v, double edgeUp, double edgeDown,
                bool upward) {
    long double p;
    if (log) {
        if (v <= 1e-100) return upward ? edgeUp : edgeDown;
        p = factor * std::log(static_cast<long double>(v)) + offset;
    } else {
        p = factor * v + offset;
    }
    return static_cast<double>(p);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// 1. Construction and lifetime

TCustomRChart::TCustomRChart(TComponent* owner)
    : TCustomControl(owner), items_(std::make_shared<std::vector<TRChartItem>>(1)),
      backGroundImg_(std::make_unique<TBakGndImg>()), jointLayers_(std::make_unique<TJointLayers>(this)),
      wholeImg_(std::make_unique<TBitmap>()), dataImg_(std::make_unique<TBitmap>()),
      scratchImg_(std::make_unique<TBitmap>()), picture_(std::make_unique<TPicture>()) {
    // Busy while constructing; the scales and images below are not all there yet.
    busy_ = true;
    width_ = 280;
    height_ = 200;
    // Four cross hairs on layers 1 to 4; any change to one of them repaints the chart when
    // automatic redraw allows.
    for (int i = 0; i < 4; ++i) {
        auto ch = std::make_unique<TCrossHair>();
        ch->SetLayer(i + 1);
        ch->OnChange = [this](TObject*) { RepaintIfAuto(); };
        crossHairs_[static_cast<std::size_t>(i)] = std::move(ch);
    }
    // Text labels start hidden and switched off, attached to data on both axes, with a grey shadow
    // offset 3 pixels, and they share the chart's font.
    for (auto& label : textLabels_) {
        label = std::make_unique<TTextLabel>();
        label->SetPosX(0);
        label->SetPosY(0);
        label->SetAttachToData(tlamBoth);
        label->SetColorBkg(clWhite);
        label->SetShadowDx(3);
        label->SetShadowDy(3);
        label->SetColorShadow(0x808080);
        label->SetFont(font_.get());
        label->SetVisible(false);
        label->SetMode(tlOff);
    }
    RegisterChartCursors();
    scratchImg_->SetSize(10, 10);
    // The pixel aspect of a device context is used by IsometricHigh as a divisor, so both values
    // are kept at 1 or more.
    aspectX_ = std::max(1, GetDeviceCaps(scratchImg_->GetCanvas()->GetHandle(), ASPECTX));
    aspectY_ = std::max(1, GetDeviceCaps(scratchImg_->GetCanvas()->GetHandle(), ASPECTY));
    ResizeControlImage();
    for (int n = 1; n <= Layers; ++n) {
        TLayer& L = layers_[static_cast<std::size_t>(n - 1)];
        L.PropsX = std::make_unique<TScalePropsHoriz>();
        L.PropsY = std::make_unique<TScalePropsVert>();
        for (TScaleProps* p :
             {static_cast<TScaleProps*>(L.PropsX.get()), static_cast<TScaleProps*>(L.PropsY.get())}) {
            // Each layer's X and Y scale settings take the layer's colour, and they ask the chart
            // whether a form description is still being read.
            p->SetColorScale(kLayerColors[n - 1]);
            p->SetLoadingSource([this] { return IsLoading(); });
        }
        // Even layers put their scales on the top and the right; odd layers keep the default
        // locations.
        if (n % 2 == 0) {
            L.PropsX->SetScaleLocation(slTop);
            L.PropsY->SetScaleLocation(slRight);
        }
        // Scales move out in steps per pair of layers: layers 1 and 2 at position 0, layers 3 and
        // 4 at 30 for X and 50 for Y, and so on.
        L.PropsX->SetScalePos((n - 1) / 2 * 30);
        L.PropsY->SetScalePos((n - 1) / 2 * 50);
        for (bool y : {false, true}) {
            // Each layer gets an X and a Y axis scale that the chart owns. Each draws
            // transparently onto the whole-control picture, covers the full chart size and has no
            // frame. Their tick events pass on to the chart's own OnScaleTickDrawn, with the chart
            // as sender.
            auto* s = new TScale(this);
            s->SetName(AnsiString(y ? "RC_FScale_Y_" : "RC_FScale_X_") + IntToStr(n));
            s->SetSuspendRendering(true);
            s->SetOwnedByChart(true);
            s->SetExternalCanvas(wholeImg_->GetCanvas(), 0, 0);
            s->SetTransparent(true);
            s->SetColorBackGnd(windColor_);
            s->SetFrameStyle(fsNone);
            s->SetBounds(0, 0, width_, height_);
            s->OnScaleTickDrawn = [this](TObject*, TCanvas*& c, TScaleType t, double v, int x, int yy) {
                if (OnScaleTickDrawn) OnScaleTickDrawn(this, c, t, v, x, yy);
            };
            (y ? L.ScaleY : L.ScaleX) = s;
        }
    }
    // Only layer 1 reacts to the mouse at first.
    layers_[0].MouseEnabled = true;
    for (TLayer& L : layers_) {
        // The settings events are wired only after every layer's settings and scales exist, so the
        // setup above does not run SettingsChanged on a half-built chart.
        L.PropsX->OnChange = [this](TObject*) { SettingsChanged(); };
        L.PropsY->OnChange = [this](TObject*) { SettingsChanged(); };
    }
    jointLayers_->OnChange = [this](TObject*) { RepaintIfAuto(); };
    backGroundImg_->OnChange = [this](TObject*) { RepaintIfAuto(); };
    // The scale and range state is brought in line once, after all layers exist: layout, data
    // picture, scale sync, then the pixel mapping.
    ApplyLayout(rcl_X1Bottom_Y1Left);
    ResizeDataImage();
    SyncScales();
    CalcScaling();
}

// A user of this chart's data would otherwise keep a pointer to it.
TCustomRChart::~TCustomRChart() {
    // Sharing links must not point at a chart that is gone.
    LeaveOwner();
    // Each chart that used this one's data is cut loose and keeps a private copy of the items it
    // showed.
    for (TCustomRChart* u : users_) {
        u->useDataOf_ = nullptr;
        u->OwnItems();
    }
    users_.clear();
    // The settings events are cleared before the scales are deleted, so later changes to settings
    // cannot call back into this chart.
    for (TLayer& L : layers_) {
        L.PropsX->OnChange = nullptr;
        L.PropsY->OnChange = nullptr;
        delete L.ScaleX;
        delete L.ScaleY;
        L.ScaleX = L.ScaleY = nullptr;
    }
    for (auto& ch : crossHairs_)
        ch->OnChange = nullptr;
    jointLayers_->OnChange = nullptr;
    backGroundImg_->OnChange = nullptr;
}

void TCustomRChart::CreateWnd() {}

// The first paint lets CreateWnd run once and marks the picture as needing a full redraw.
void TCustomRChart::WidgetPaint(QPainter& painter, const TRect& dirty) {
    if (!windowCreated_) {
        windowCreated_ = true;
        CreateWnd();
        // This paint is the first that may draw.
        dirty_ = true;
    }
    TCustomControl::WidgetPaint(painter, dirty);
}

void TCustomRChart::DefaultHandler(TMessage& msg) {
    // Arrow keys and Tab reach the chart's key events instead of moving the focus.
    if (msg.Msg == WM_GETDLGCODE) {
        msg.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    }
    TCustomControl::DefaultHandler(msg);
}

// Loading suppresses CalcScaling and SettingsChanged, so the scales and mapping are rebuilt once
// the form description has been read.
void TCustomRChart::Loaded() {
    TCustomControl::Loaded();
    SyncScales();
    CalcScaling();
    RepaintIfAuto();
}

// Clearing the busy flag catches up on the repaint that was held back while busy.
void TCustomRChart::SetBusy(bool v) {
    if (v == busy_) return;
    busy_ = v;
    if (!v) RepaintIfAuto();
}

// Repaints only with automatic redraw on, or at design time. Inside BeginUpdate/EndUpdate the
// repaint is only noted, and the outermost EndUpdate does it.
void TCustomRChart::RepaintIfAuto() {
    if (!autoRedraw_ && !IsDesigning()) return;
    if (updateCount_ > 0)
        repaintHeld_ = true;
    else
        Repaint();
}

// Calls nest; each BeginUpdate needs one EndUpdate.
void TCustomRChart::BeginUpdate() {
    ++updateCount_;
}

void TCustomRChart::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing. Only the last one repaints, and
    // only if a repaint was held back in between.
    if (updateCount_ == 0 || --updateCount_ > 0 || !repaintHeld_) return;
    repaintHeld_ = false;
    Repaint();
}

void TCustomRChart::SetBounds(int left, int top, int width, int height) {
    // The control never gets smaller than its margins plus shadow, plus 20 pixels of height and 80
    // of width for data.
    height = std::max(height, marginTop_ + 20 + marginBottom_ + shadowWidth_);
    width = std::max(width, marginLeft_ + 80 + marginRight_ + shadowWidth_);
    // The old bounds are kept so that a failing resize can restore them.
    const TRect was(GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight());
    TCustomControl::SetBounds(left, top, width, height);
    // The base class can call here before the layer scales exist; the pictures are made later in
    // the constructor.
    if (!layers_[0].ScaleX) return; // still constructing
    try {
        ResizeControlImage();
        ResizeDataImage();
    } catch (...) {
        // A size whose pictures cannot be had leaves the chart as it was.
        TCustomControl::SetBounds(was.Left, was.Top, was.Width(), was.Height());
        ResizeControlImage();
        ResizeDataImage();
        throw;
    }
    // An isometric chart keeps one world unit the same length on both axes, so a new size changes
    // each Y high end.
    if (isometric_)
        for (int n = 1; n <= Layers; ++n) {
            TScaleProps* x = ScaleX(n);
            TScaleProps* y = ScaleY(n);
            y->SetRangeHigh(IsometricHigh(n, y->GetRangeLow(), x->GetRangeLow(), x->GetRangeHigh()));
        }
    ResizeDataImage();
    // The axis scales always cover the whole control.
    for (TLayer& L : layers_) {
        L.ScaleX->SetBounds(0, 0, width_, height_);
        L.ScaleY->SetBounds(0, 0, width_, height_);
    }
    SyncScales();
    CalcScaling();
    RepaintIfAuto();
}

// ---------------------------------------------------------------------------------------------
// 2. Items

void TCustomRChart::SetAllocSize(int v) {
    // Values outside 1..1000000 are ignored and the old growth step stays.
    if (v >= 1 && v <= 1000000) allocSize_ = v;
}

void TCustomRChart::SetClassDefault(int v) {
    // The class is stored in one byte per item, so only 0..254 are accepted.
    if (v >= 0 && v <= 254) classDefault_ = v;
}

// The data picture is wiped, and the array keeps one element with capacity 0. The next MoveTo
// therefore grows it by AllocSize. Charts sharing the data see the empty list at once.
void TCustomRChart::ClearItems() {
    DrawBackground(dataImg_->GetCanvas(), 0, 0);
    count_ = 0;
    items_->resize(1);
    items_->shrink_to_fit();
    capacity_ = 0;
    UpdateSharingPartners();
}

void TCustomRChart::MoveTo(double x, double y) {
    // The array grows in AllocSize steps. With AllocSize 100, items 0 to 99 fit after the first
    // growth, and item 100 grows it to 200.
    if (count_ >= capacity_) {
        capacity_ += allocSize_;
        items_->resize(static_cast<std::size_t>(capacity_));
    }
    TRChartItem& it = (*items_)[static_cast<std::size_t>(count_)];
    // The slot is reset first, so fields that MoveTo does not set (such as FillColor) never keep
    // values of an earlier item.
    it = TRChartItem();
    it.Kind = tkMoveTo;
    it.Layer = currentLayer_;
    it.Class = static_cast<std::uint8_t>(classDefault_);
    it.Color = dataColor_;
    it.PenStyle = static_cast<std::uint8_t>(penStyle_);
    it.LineWidth = lineWidth_;
    it.X = x;
    it.Y = y;
    ++count_;
    UpdateSharingPartners();
}

void TCustomRChart::LineTo(double x, double y) {
    // The item is stored as a move and then turned into a line. Sharing partners hold the same
    // array, so they see the change even though MoveTo already updated them.
    MoveTo(x, y);
    TRChartItem& it = (*items_)[static_cast<std::size_t>(count_ - 1)];
    it.Kind = tkLineTo;
    it.FillColor = fillColor_;
}

// A hidden chart skips its own drawing but still repaints its sharing partners.
void TCustomRChart::ShowItems() {
    if (visible_) {
        UpdateSharingPartners();
        if (updateCount_ > 0) {
            repaintHeld_ = true; // the paint at EndUpdate draws the items
        } else if (autoRedraw_) {
            // Only the new items are drawn over the data picture, without a full repaint. Paint
            // handlers may free the chart, so each later step checks the watch first.
            TDestroyWatch watch(this);
            if (!busy_)
                GuardedPaint([&] {
                    DrawBackground(dataImg_->GetCanvas(), 0, 0);
                    RenderData(dataImg_->GetCanvas(), 0, 0);
                    if (!watch.Destroyed()) ShowCrossHairs(dataImg_.get(), marginLeft_, marginTop_);
                });
            if (watch.Destroyed()) return;
        } else {
            TDestroyWatch watch(this);
            Repaint();
            if (watch.Destroyed()) return;
        }
    }
    RepaintPartners();
}

// Turns the items into polylines in data-area pixels. A new polyline starts at a move, after a
// gap, when the colour, style, fill colour or width changes, and when PolylineMax points are
// reached. A polyline that follows a change of attributes or a split starts at the previous end
// point, so the drawn line stays continuous.
std::vector<TRChartPolyline> TCustomRChart::TraceItems() const {
    std::vector<TRChartPolyline> out;
    TRChartPolyline current;
    TPoint pen(0, 0);
    bool attrsSet = false;
    auto flush = [&]() {
        // A line needs two points; a lone point is dropped, and the pen then stays where it was.
        if (current.Points.size() >= 2) {
            pen = current.Points.back();
            out.push_back(current);
        }
        current.Points.clear();
    };
    // After a point that cannot be placed the line resumes at the next good point: a gap.
    bool gap = false;
    const int count = std::min(count_, static_cast<int>(items_->size()));
    for (int i = 0; i < count; ++i) {
        const TRChartItem& it = (*items_)[static_cast<std::size_t>(i)];
        // Items other than moves and lines are skipped.
        if (it.Kind != tkMoveTo && it.Kind != tkLineTo) continue;
        const int layer = std::clamp<int>(it.Layer, 1, Layers);
        const double fx = WorldToPixelX(layer, it.X), fy = WorldToPixelY(layer, it.Y);
        // A coordinate that is infinite or NaN, or that maps to NaN, ends the current line. The
        // next usable point then acts as a move.
        if (!std::isfinite(it.X) || !std::isfinite(it.Y) || std::isnan(fx) || std::isnan(fy)) {
            flush();
            gap = true;
            continue;
        }
        // The pixel is bounded before it becomes an int: first to the int range, then to plus or
        // minus 30000. A value of 1e12 therefore becomes 30000.
        auto clampPixel = [](double p) {
            p = std::clamp(p, -2147483647.0, 2147483647.0);
            return static_cast<int>(std::clamp(std::nearbyint(p), -30000.0, 30000.0));
        };
        const TPoint pt(clampPixel(fx) - marginLeft_, clampPixel(fy) - marginTop_);
        if (it.Kind == tkMoveTo || gap) {
            flush();
            pen = pt;
            gap = false;
            continue;
        }
        const TPenStyle style = static_cast<TPenStyle>(it.PenStyle);
        // The width is limited to 255.
        const int width = static_cast<int>(std::min<std::uint32_t>(it.LineWidth, 255));
        if (!attrsSet || it.Color != current.Color || style != current.Style ||
            it.FillColor != current.FillColor || width != current.Width) {
            flush();
            current.Color = it.Color;
            current.Style = style;
            current.FillColor = it.FillColor;
            current.Width = width;
            attrsSet = true;
        }
        // A fresh polyline begins at the pen, which is the last move or the end of the previous
        // piece.
        if (current.Points.empty()) current.Points.push_back(pen);
        current.Points.push_back(pt);
        // A full polyline is cut, and the next one starts at its last point.
        if (static_cast<int>(current.Points.size()) >= PolylineMax) {
            const TPoint last = current.Points.back();
            flush();
            pen = last;
        }
    }
    flush();
    return out;
}

// ---------------------------------------------------------------------------------------------
// 3. Sharing

void TCustomRChart::TakeItemsFrom(const TCustomRChart* other) {
    // The item array itself is shared, not copied; only the count and capacity are per chart.
    items_ = other->items_;
    count_ = other->count_;
    capacity_ = other->capacity_;
}

// After any change to the items, the owner and every other user of the owner get the new count.
// The same happens for the charts that use this one.
void TCustomRChart::UpdateSharingPartners() {
    if (useDataOf_) {
        useDataOf_->TakeItemsFrom(this);
        for (TCustomRChart* u : useDataOf_->users_)
            if (u != this) u->TakeItemsFrom(this);
    }
    for (TCustomRChart* u : users_)
        u->TakeItemsFrom(this);
}

// Collects the owner, the owner's other users (this chart among them) and this chart's users.
void TCustomRChart::RepaintPartners() {
    std::vector<TCustomRChart*> partners;
    if (useDataOf_) {
        partners.push_back(useDataOf_);
        partners.insert(partners.end(), useDataOf_->users_.begin(), useDataOf_->users_.end());
    }
    partners.insert(partners.end(), users_.begin(), users_.end());
    // A partner's paint handler may free charts of the group: only those still there repaint.
    std::deque<TDestroyWatch> watches;
    // A deque never moves its elements when growing, so each TDestroyWatch keeps the address it
    // registered.
    for (TCustomRChart* c : partners)
        watches.emplace_back(c);
    for (std::size_t i = 0; i < partners.size(); ++i)
        if (!watches[i].Destroyed()) partners[i]->RepaintIfAuto();
}

// Leaves the owner's user list and goes on with a private copy of the items.
void TCustomRChart::LeaveOwner() {
    if (!useDataOf_) return;
    auto& list = useDataOf_->users_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    useDataOf_ = nullptr;
    OwnItems();
}

void TCustomRChart::OwnItems() {
    // A chart outside a sharing group keeps the items it showed, in an array of its own: the
    // group goes on changing the shared one.
    items_ = std::make_shared<std::vector<TRChartItem>>(*items_);
}

// Refusals are shown in a message box and change nothing. A chart whose data others use cannot use
// foreign data. Sharing is one level deep: asking to use a chart that itself uses another joins
// that other chart.
void TCustomRChart::SetUseDataOf(TCustomRChart* v) {
    auto refuse = [this](const char* text) {
        MessageBoxA(HandleAllocated() ? GetHandle() : nullptr, text, "", MB_OK | MB_ICONINFORMATION);
    };
    if (v == this) return refuse("RChart: Cannot share data with myself");
    if (!users_.empty())
        return refuse("RChart: Cannot use foreign data. Other RCharts are using my own data.");
    // Setting the same owner again does nothing; nullptr leaves the group.
    if (v == useDataOf_) return;
    if (!v) {
        LeaveOwner();
        RepaintIfAuto();
        return;
    }
    TCustomRChart* owner = v->useDataOf_ ? v->useDataOf_ : v;
    if (owner == this) return refuse("RChart: Cannot share data with myself");
    if (owner == useDataOf_) return;
    // An owner takes at most MaxShares users.
    if (static_cast<int>(owner->users_.size()) >= MaxShares)
        return refuse("RChart: Max. number of data shares exceeded");
    LeaveOwner();
    TakeItemsFrom(owner);
    owner->users_.push_back(this);
    useDataOf_ = owner;
    RepaintIfAuto();
}

// ---------------------------------------------------------------------------------------------
// 4. Ranges and scaling

TScalePropsHoriz* TCustomRChart::GetScaleX(int layer) const {
    // A layer outside 1..Layers falls back to layer 1, so callers always get settings.
    if (layer < 1 || layer > Layers) layer = 1;
    return layers_[static_cast<std::size_t>(layer - 1)].PropsX.get();
}
TScalePropsVert* TCustomRChart::GetScaleY(int layer) const {
    if (layer < 1 || layer > Layers) layer = 1;
    return layers_[static_cast<std::size_t>(layer - 1)].PropsY.get();
}
TScaleProps* TCustomRChart::ScaleX(int layer) const {
    return GetScaleX(layer);
}
TScaleProps* TCustomRChart::ScaleY(int layer) const {
    return GetScaleY(layer);
}
TScale* TCustomRChart::AxisScale(int layer, bool y) const {
    if (layer < 1 || layer > Layers) layer = 1;
    const TLayer& L = layers_[static_cast<std::size_t>(layer - 1)];
    return y ? L.ScaleY : L.ScaleX;
}

// The data area lies inside the margins and the shadow. With width 280, margins 50 and 10, and
// shadow 5, it is 215 pixels wide.
int TCustomRChart::DataWidth() const {
    return width_ - marginLeft_ - marginRight_ - shadowWidth_;
}
int TCustomRChart::DataHeight() const {
    return height_ - marginTop_ - marginBottom_ - shadowWidth_;
}

// Both borders count as inside.
bool TCustomRChart::InDataArea(int x, int y) const {
    return x >= marginLeft_ && x <= width_ - marginRight_ - shadowWidth_ && y >= marginTop_ &&
           y <= height_ - marginBottom_ - shadowWidth_;
}

// Returns the Y high end that gives a Y unit the same screen length as an X unit. The sizes are in
// pixels, counting both borders, corrected by the device's pixel aspect. Example: a data area of
// 401 x 201 pixels, equal aspect, X from 0 to 10 and Y low 0 gives Y high 10 x 201 / 401, about
// 5.01.
double TCustomRChart::IsometricHigh(int, double yLow, double xLow, double xHigh) const {
    const double w = DataWidth() + 1, h = DataHeight() + 1;
    return yLow + (xHigh - xLow) * h / w * aspectY_ / aspectX_;
}

// Works out, per layer, the linear map from range to pixels: the low end lands on the left or
// bottom edge of the data area, the high end on the right or top. Example: left margin 50, right
// edge 250, X from 0 to 10 gives factor 20 and offset 50, so 5 maps to 150. Nothing is computed
// while loading.
void TCustomRChart::CalcScaling() {
    if (IsLoading()) return;
    const long double w = DataWidth(), h = DataHeight();
    const long double right = width_ - marginRight_ - shadowWidth_,
                      bottom = height_ - marginBottom_ - shadowWidth_;
    for (TLayer& L : layers_) {
        long double lo = L.PropsX->GetRangeLow(), hi = L.PropsX->GetRangeHigh();
        // A logarithmic axis is mapped in log space, but only when both ends are positive.
        if (L.PropsX->GetLogarithmic() && lo > 0 && hi > 0) {
            lo = std::log(lo);
            hi = std::log(hi);
        }
        // A data area under one pixel, or an empty range, puts every value at the centre: factor 0
        // and offset at half the size.
        if (w < 1 || hi == lo) {
            L.FactorX = 0;
            L.OffsetX = width_ / 2.0L;
        } else {
            L.FactorX = w / (hi - lo);
            L.OffsetX = (marginLeft_ * hi - right * lo) / (hi - lo);
        }
        lo = L.PropsY->GetRangeLow();
        hi = L.PropsY->GetRangeHigh();
        if (L.PropsY->GetLogarithmic() && lo > 0 && hi > 0) {
            lo = std::log(lo);
            hi = std::log(hi);
        }
        if (h < 1 || hi == lo) {
            L.FactorY = 0;
            L.OffsetY = height_ / 2.0L;
        } else {
            // The factor is negative because screen y grows downwards. The offset puts the low end
            // at the bottom edge and the high end at marginTop.
            L.FactorY = -h / (hi - lo);
            L.OffsetY = (bottom * hi - marginTop_ * lo) / (hi - lo);
        }
    }
}

double TCustomRChart::WorldToPixelX(int layer, double x) const {
    const TLayer& L = layers_[static_cast<std::size_t>(std::clamp(layer, 1, Layers) - 1)];
    const bool up = L.PropsX->GetRangeHigh() >= L.PropsX->GetRangeLow();
    return MapValue(L.FactorX, L.OffsetX, L.PropsX->GetLogarithmic(), x, 0, width_, up);
}

double TCustomRChart::WorldToPixelY(int layer, double y) const {
    const TLayer& L = layers_[static_cast<std::size_t>(std::clamp(layer, 1, Layers) - 1)];
    const bool up = L.PropsY->GetRangeHigh() >= L.PropsY->GetRangeLow();
    return MapValue(L.FactorY, L.OffsetY, L.PropsY->GetLogarithmic(), y, height_, 0, up);
}

double TCustomRChart::PixelToWorldX(int layer, double px) const {
    const TLayer& L = layers_[static_cast<std::size_t>(std::clamp(layer, 1, Layers) - 1)];
    // With factor 0 every pixel maps back to the range's low end.
    if (L.FactorX == 0) return L.PropsX->GetRangeLow();
    const long double v = (px - L.OffsetX) / L.FactorX;
    return static_cast<double>(L.PropsX->GetLogarithmic() ? std::exp(v) : v);
}

double TCustomRChart::PixelToWorldY(int layer, double py) const {
    const TLayer& L = layers_[static_cast<std::size_t>(std::clamp(layer, 1, Layers) - 1)];
    if (L.FactorY == 0) return L.PropsY->GetRangeLow();
    const long double v = (py - L.OffsetY) / L.FactorY;
    return static_cast<double>(L.PropsY->GetLogarithmic() ? std::exp(v) : v);
}

// Writes new ranges into a layer's settings and its axis scales, then recomputes the mapping. The
// settings events are held back meanwhile, so each set does not restart SettingsChanged.
void TCustomRChart::StoreRanges(int layer, double xLow, double yLow, double xHigh, double yHigh) {
    TLayer& L = layers_[static_cast<std::size_t>(layer - 1)];
    // Settings changes during the store are this routine's own; it resynchronises itself.
    auto hold = [](TScaleProps* p) {
        TNotifyEvent e = std::move(p->OnChange);
        p->OnChange = nullptr;
        return e;
    };
    TNotifyEvent ex = hold(L.PropsX.get()), ey = hold(L.PropsY.get());
    L.PropsX->SetRangeLow(xLow);
    L.PropsX->SetRangeHigh(xHigh);
    // A first store can move the other end when both ends change at once; store again.
    L.PropsX->SetRangeLow(xLow);
    SyncScale(layer, false);
    L.PropsY->SetRangeLow(yLow);
    L.PropsY->SetRangeHigh(yHigh);
    L.PropsY->SetRangeLow(yLow);
    SyncScale(layer, true);
    L.PropsX->OnChange = std::move(ex);
    L.PropsY->OnChange = std::move(ey);
    CalcScaling();
}

// Sets a layer's ranges and spreads them to the layers that JointLayers ties to it. An axis of
// this layer that another layer controls keeps its present range. Busy is held meanwhile, so there
// is at most one repaint, at the end.
void TCustomRChart::ApplyRanges(int layer, double xLow, double yLow, double xHigh, double yHigh) {
    const bool wasBusy = busy_;
    busy_ = true;
    const TScaleProps* x = ScaleX(layer);
    const TScaleProps* y = ScaleY(layer);
    if (jointLayers_->GetControlledBy(layer, false) != layer) {
        xLow = x->GetRangeLow();
        xHigh = x->GetRangeHigh();
    }
    if (jointLayers_->GetControlledBy(layer, true) != layer) {
        yLow = y->GetRangeLow();
        yHigh = y->GetRangeHigh();
    }
    StoreRanges(layer, xLow, yLow, xHigh, yHigh);
    // Each other layer whose X or Y follows this layer takes the ranges of the layers that control
    // its X and Y.
    for (int n = 1; n <= Layers; ++n) {
        if (n == layer) continue;
        const int cx = jointLayers_->GetControlledBy(n, false), cy = jointLayers_->GetControlledBy(n, true);
        if (cx != layer && cy != layer) continue;
        const TScaleProps* sx = ScaleX(cx);
        const TScaleProps* sy = ScaleY(cy);
        StoreRanges(n, sx->GetRangeLow(), sy->GetRangeLow(), sx->GetRangeHigh(), sy->GetRangeHigh());
    }
    busy_ = wasBusy;
    if (!busy_) RepaintIfAuto();
}

// Layer 0 means every layer; other values outside 0..Layers are ignored.
void TCustomRChart::SetRange(int layer, long double xLow, long double yLow, long double xHigh,
                             long double yHigh) {
    if (layer < 0 || layer > Layers) return;
    const int first = layer == 0 ? 1 : layer, last = layer == 0 ? Layers : layer;
    const bool wasBusy = busy_;
    busy_ = true;
    // A pair with an end that is not a number (or too far apart for a double) keeps the old range.
    auto usable = [](long double lo, long double hi) {
        const double l = static_cast<double>(lo), h = static_cast<double>(hi);
        return std::isfinite(l) && std::isfinite(h) && std::isfinite(h - l);
    };
    const bool keepX = !usable(xLow, xHigh), keepY = !usable(yLow, yHigh);
    for (int n = first; n <= last; ++n) {
        long double xl = xLow, xh = xHigh, yl = yLow, yh = yHigh;
        if (keepX) {
            xl = ScaleX(n)->GetRangeLow();
            xh = ScaleX(n)->GetRangeHigh();
        }
        if (keepY) {
            yl = ScaleY(n)->GetRangeLow();
            yh = ScaleY(n)->GetRangeHigh();
        }
        // Equal ends are spread by the scale's MinRange around the value: 5 to 5 with MinRange 2
        // becomes 4 to 6.
        if (xl == xh) {
            const long double m = ScaleX(n)->GetMinRange();
            xl -= m / 2;
            xh += m / 2;
        }
        if (yl == yh) {
            const long double m = ScaleY(n)->GetMinRange();
            yl -= m / 2;
            yh += m / 2;
        }
        // In isometric mode the Y high end passed in is replaced by the computed one.
        if (isometric_)
            yh = IsometricHigh(n, static_cast<double>(yl), static_cast<double>(xl), static_cast<double>(xh));
        ApplyRanges(n, static_cast<double>(xl), static_cast<double>(yl), static_cast<double>(xh),
                    static_cast<double>(yh));
    }
    busy_ = wasBusy;
    RepaintIfAuto();
}

// ---------------------------------------------------------------------------------------------
// 5. Settings and margins

void TCustomRChart::SyncScale(int layer, bool yAxis) {
    TLayer& L = layers_[static_cast<std::size_t>(layer - 1)];
    TScale* s = yAxis ? L.ScaleY : L.ScaleX;
    const TScaleProps* p = yAxis ? static_cast<TScaleProps*>(L.PropsY.get()) : L.PropsX.get();
    if (!s) return;
    const int code = p->LocationCode(), pos = p->GetScalePos();
    s->SetScaleType(static_cast<TScaleType>(code));
    switch (code) {
    case 0:
        s->SetMarginBottom(pos + height_ - marginTop_ - 1);
        break;
    case 1:
        s->SetMarginTop(pos + height_ - marginBottom_ - shadowWidth_);
        break;
    case 2:
        s->SetMarginLeft(pos + width_ - marginRight_ - shadowWidth_);
        break;
    default:
        s->SetMarginRight(pos + width_ - marginLeft_ - 1);
        break;
    }
    if (yAxis) {
        s->SetMarginTop(marginTop_);
        s->SetMarginBottom(marginBottom_ + shadowWidth_ - 1);
    } else {
        s->SetMarginLeft(marginLeft_);
        s->SetMarginRight(marginRight_ + shadowWidth_ - 1);
    }
    // A logarithmic scale must not see a range end at 0 on its way to the new range.
    if (!p->GetLogarithmic()) s->SetLogarithmic(false);
    // The low end is set again after the high end, as in StoreRanges.
    s->SetRangeLow(p->GetRangeLow());
    s->SetRangeHigh(p->GetRangeHigh());
    s->SetRangeLow(p->GetRangeLow());
    s->SetVisible(p->GetVisible());
    s->SetScaleCaption(p->GetCaption());
    s->SetCaptionPosX(p->GetCaptionPosX());
    s->SetCaptionPosY(p->GetCaptionPosY());
    s->SetCaptionAlignment(p->GetCaptionAlignment());
    s->SetCaptionAnchor(p->GetCaptionAnchor());
    s->SetColorScale(p->GetColorScale());
    s->SetDecPlaces(p->GetDecPlaces());
    // Logarithmic is turned on only now that the new range is in place.
    s->SetLogarithmic(p->GetLogarithmic());
    s->SetLabelType(p->GetLabelType());
    s->SetDecPlaces(p->GetDecPlaces());
    s->SetShortTicks(p->GetShortTicks());
    s->SetMinTicks(p->GetMinTicks());
    s->SetScaleInscript(p->GetScaleInscript());
    s->SetUserTickText(p->GetUserTickText());
    s->GetFont()->Assign(p->GetFont());
    // The tick font takes the scale colour, overriding the colour of the font copied just before.
    s->GetFont()->SetColor(p->GetColorScale());
    s->SetDateFormat(p->GetDateFormat());
}

void TCustomRChart::SyncScales() {
    for (int n = 1; n <= Layers; ++n) {
        SyncScale(n, false);
        SyncScale(n, true);
    }
}

// Any change to a layer's scale settings lands here. The scales are synced, and then each layer's
// own ranges are applied again, so layers joined to it follow. The busy flag keeps this to one
// repaint.
void TCustomRChart::SettingsChanged() {
    if (IsLoading()) return;
    const bool wasBusy = busy_;
    busy_ = true;
    SyncScales();
    for (int n = 1; n <= Layers; ++n) {
        const TScaleProps* x = ScaleX(n);
        const TScaleProps* y = ScaleY(n);
        ApplyRanges(n, x->GetRangeLow(), y->GetRangeLow(), x->GetRangeHigh(), y->GetRangeHigh());
    }
    busy_ = wasBusy;
    RepaintIfAuto();
}

namespace {
// Sizes an image to area and moves its canvas origin, so that drawing keeps the area's coordinates.
void PlaceImage(TBitmap& image, TPoint& origin, const TRect& area) {
    // An empty picture has no canvas handle to move.
    image.SetSize(area.Width(), area.Height());
    origin = TPoint(area.Left, area.Top);
    if (!image.GetEmpty()) SetViewportOrgEx(image.GetCanvas()->GetHandle(), -area.Left, -area.Top, nullptr);
}
// The part of a w x h area at (left, top) of the control that can show, in the area's
// coordinates; one pixel of it when none can.
TRect ShownPart(const TRect& shown, int left, int top, int w, int h) {
    // An area of zero size is returned empty.
    if (w <= 0 || h <= 0) return TRect(0, 0, std::max(0, w), std::max(0, h));
    // Clips the area to what shows and moves it into the area's coordinates. Example: shown part
    // 0,0 to 300,200 and an area at 50,20 of 400 x 300 gives 0,0 to 250,180. An area fully out of
    // sight is kept at one pixel inside it.
    TRect a(std::max(0, shown.Left - left), std::max(0, shown.Top - top), std::min(w, shown.Right - left),
            std::min(h, shown.Bottom - top));
    a.Left = std::min(a.Left, w - 1);
    a.Top = std::min(a.Top, h - 1);
    a.Right = std::max(a.Right, a.Left + 1);
    a.Bottom = std::max(a.Bottom, a.Top + 1);
    return a;
}
} // namespace

// The data picture covers the shown part of the data area, both borders included.
void TCustomRChart::ResizeDataImage() {
    PlaceImage(*dataImg_, dataOrigin_,
               ShownPart(BackingArea(), marginLeft_, marginTop_, DataWidth() + 1, DataHeight() + 1));
}

void TCustomRChart::ResizeControlImage() {
    PlaceImage(*wholeImg_, wholeOrigin_,
               ShownPart(BackingArea(), 0, 0, std::max(1, width_), std::max(1, height_)));
}

// Margins change the data area: the picture, the isometric Y ends, the scale margins and the
// mapping all follow, in that order.
void TCustomRChart::MarginsChanged() {
    ResizeDataImage();
    if (isometric_)
        for (int n = 1; n <= Layers; ++n) {
            TScaleProps* x = ScaleX(n);
            TScaleProps* y = ScaleY(n);
            y->SetRangeHigh(IsometricHigh(n, y->GetRangeLow(), x->GetRangeLow(), x->GetRangeHigh()));
        }
    SyncScales();
    CalcScaling();
    RepaintIfAuto();
}

// The chart is at least its margins wide and high; its pictures cover only what shows, and the
// margins stay within what a screen shows.
constexpr int MaxMargin = 65535;

void TCustomRChart::SetMarginLeft(int v) {
    // Values outside 0..65535 are clamped.
    marginLeft_ = std::clamp(v, 0, MaxMargin);
    MarginsChanged();
}
void TCustomRChart::SetMarginRight(int v) {
    marginRight_ = std::clamp(v, 0, MaxMargin);
    MarginsChanged();
}
void TCustomRChart::SetMarginTop(int v) {
    marginTop_ = std::clamp(v, 0, MaxMargin);
    MarginsChanged();
}
void TCustomRChart::SetMarginBottom(int v) {
    marginBottom_ = std::clamp(v, 0, MaxMargin);
    MarginsChanged();
}

void TCustomRChart::SetShadowWidth(int v) {
    // The shadow is 0 to 32 pixels wide.
    shadowWidth_ = std::clamp(v, 0, 32);
    MarginsChanged();
}

// Turning isometric off leaves the present ranges unchanged and does not repaint.
void TCustomRChart::SetIsometric(bool v) {
    isometric_ = v;
    if (!v) return;
    for (int n = 1; n <= Layers; ++n) {
        TScaleProps* x = ScaleX(n);
        TScaleProps* y = ScaleY(n);
        y->SetRangeHigh(IsometricHigh(n, y->GetRangeLow(), x->GetRangeLow(), x->GetRangeHigh()));
    }
    RepaintIfAuto();
}

// Copies the given settings into the chart's own settings for that layer and axis; nullptr, or the
// chart's own object, is ignored.
void TCustomRChart::SetScaleProps(int layer, bool y, const TScaleProps* v) {
    if (!v) return;
    TScaleProps* own = y ? ScaleY(layer) : ScaleX(layer);
    if (v != own) own->Assign(v);
}

// Copies a cross hair's fields into one of the chart's four. Its event is held back during the
// copy, so it fires once at the end instead of once for each field.
void TCustomRChart::SetCrossHair(int i, const TCrossHair* v) {
    if (i < 1 || i > 4 || !v) return;
    TCrossHair* own = GetCrossHair(i);
    if (v == own) return;
    TNotifyEvent e = std::move(own->OnChange);
    own->OnChange = nullptr;
    own->SetPosX(v->GetPosX());
    own->SetPosY(v->GetPosY());
    own->SetColor(v->GetColor());
    own->SetLayer(v->GetLayer());
    own->SetMode(v->GetMode());
    own->SetLineType(v->GetLineType());
    own->SetLineWid(v->GetLineWid());
    own->OnChange = std::move(e);
    if (own->OnChange) own->OnChange(own);
}

// nullptr or the chart's own object is ignored.
void TCustomRChart::SetBackGroundImg(const TBakGndImg* v) {
    if (v && v != backGroundImg_.get()) backGroundImg_->Assign(v);
}

void TCustomRChart::SetJointLayers(const TJointLayers* v) {
    if (v && v != jointLayers_.get()) jointLayers_->Assign(v);
}
