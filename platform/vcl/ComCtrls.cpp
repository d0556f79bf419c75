// Common controls: status bar and panels, track bar, progress bar.
#include "vcl/ComCtrls.h"

#include "vcl/ControlsQt.h"

#include <QPainter>
#include <QSlider>

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------------------------------------
// TStatusPanel

VCL_REGISTER_CLASS(TStatusPanel) {
    b.Enum("Alignment", &TStatusPanel::GetAlignment, &TStatusPanel::SetAlignment,
           {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
        .Enum("Bevel", &TStatusPanel::GetBevel, &TStatusPanel::SetBevel, {"pbNone", "pbLowered", "pbRaised"},
              pbLowered)
        .Enum("Style", &TStatusPanel::GetStyle, &TStatusPanel::SetStyle, {"psText", "psOwnerDraw"}, psText)
        .String("Text", &TStatusPanel::GetText, &TStatusPanel::SetText, AnsiString())
        .Int("Width", &TStatusPanel::GetWidth, &TStatusPanel::SetWidth);
}

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::SetText(const AnsiString& s) {
    if (s == text_) return;
    text_ = s;
    Changed(false);
}

void TStatusPanel::SetWidth(int v) {
    if (v == width_) return;
    width_ = v;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle s) {
    if (s == style_) return;
    style_ = s;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel b) {
    if (b == bevel_) return;
    bevel_ = b;
    Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* bar) : TCollectionOf<TStatusPanel>(bar), bar_(bar) {}

void TStatusPanels::Update(TCollectionItem*) {
    if (bar_) bar_->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TStatusBar

VCL_REGISTER_CLASS(TStatusBar) {
    Vcl::PublishControlProps(b);
    b.Collection("Panels", &TStatusBar::GetPanels)
        .Bool("SimplePanel", &TStatusBar::GetSimplePanel, &TStatusBar::SetSimplePanel, false)
        .String("SimpleText", &TStatusBar::GetSimpleText, &TStatusBar::SetSimpleText, AnsiString())
        .Bool("SizeGrip", &TStatusBar::GetSizeGrip, &TStatusBar::SetSizeGrip, true)
        .Bool("UseSystemFont", &TStatusBar::GetUseSystemFont, &TStatusBar::SetUseSystemFont, true);
}

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this)) {
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool v) {
    if (v == simplePanel_) return;
    simplePanel_ = v;
    Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& s) {
    if (s == simpleText_) return;
    simpleText_ = s;
    Invalidate();
}

void TStatusBar::SetSizeGrip(bool v) {
    if (v == sizeGrip_) return;
    sizeGrip_ = v;
    Invalidate();
}

// PanelRect lays panels out left to right, each starting 2 pixels after the previous one ends, at
// y = 2. The last panel ignores its own width and stretches to width_. Example: widths 50, 80 and
// 30 with width_ 200 give 0..50, 52..132 and 134..200. An index outside the collection falls
// through to an empty TRect.
TRect TStatusBar::PanelRect(int index) const {
    int x = 0;
    int n = panels_->Count();
    for (int i = 0; i < n; ++i) {
        int w = panels_->Items(i)->GetWidth();
        int right = (i == n - 1) ? width_ : x + w;
        // std::max keeps right from falling below left. A negative width, or a last panel that
        // starts past the right edge, therefore yields a zero-width rect rather than an inverted
        // one.
        if (i == index) return TRect(x, 2, std::max(x, right), height_);
        x += w + 2;
    }
    return TRect();
}

// Painting goes in layers: the background, then either the simple text or the panels, then the
// size grip on top.
void TStatusBar::WidgetPaint(QPainter& p, const TRect&) {
    p.fillRect(QRect(0, 0, width_, height_), Vcl::ToQColor(color_));
    p.setFont(Vcl::ToQFont(font_.get()));
    // drawText insets the text 2 pixels on each side and draws it as a single line, centred
    // vertically. taCenter and taRightJustify map to their Qt flags; any other value is drawn
    // left-aligned.
    auto drawText = [&](const QRect& r, const AnsiString& text, TAlignment a) {
        int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        flags |= a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
        p.setPen(Vcl::ToQColor(font_->GetColor()));
        p.drawText(r.adjusted(2, 0, -2, 0), flags, Vcl::ToQString(text));
    };
    // The single full-width area is used when SimplePanel is set or there are no panels.
    // SimpleText is drawn only when SimplePanel is true, so an empty Panels collection with
    // SimplePanel false shows only the background.
    if (simplePanel_ || panels_->Count() == 0) {
        QRect r(0, 2, width_, height_ - 2);
        if (simplePanel_) drawText(r, simpleText_, taLeftJustify);
    } else {
        for (int i = 0; i < panels_->Count(); ++i) {
            TStatusPanel* panel = panels_->Items(i);
            TRect tr = PanelRect(i);
            // Top is 2 and the height is cut by 2 more, so each panel leaves a 2-pixel margin
            // above and below.
            QRect r(tr.Left, tr.Top, tr.Width(), tr.Height() - 2);
            // Zero-width panels get no bevel, no text and no OnDrawPanel call.
            if (r.width() <= 0) continue;
            if (panel->GetBevel() != pbNone) Vcl::Draw3DFrame(p, r, panel->GetBevel() == pbRaised, false);
            // The inner rect sits 1 pixel inside the bevel. Clipping to it between save and
            // restore keeps text and owner drawing from spilling onto neighbouring panels or the
            // frame.
            QRect inner = r.adjusted(1, 1, -1, -1);
            p.save();
            p.setClipRect(inner);
            if (panel->GetStyle() == psOwnerDraw) {
                if (OnDrawPanel) {
                    // The handler may destroy this bar. When the watch reports that, the painter
                    // state is restored and painting stops without touching any member.
                    TDestroyWatch watch(this);
                    OnDrawPanel(this, panel,
                                TRect(inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1));
                    if (watch.Destroyed()) {
                        p.restore();
                        return;
                    }
                }
            } else {
                drawText(inner, panel->GetText(), panel->GetAlignment());
            }
            p.restore();
        }
    }
    // Each of the three steps draws one highlight line and two shadow lines diagonally, offset 4
    // pixels toward the bottom-right corner. They are drawn last so the grip sits over any panel.
    if (sizeGrip_) {
        for (int i = 0; i < 3; ++i) {
            int o = 4 * i;
            p.setPen(Vcl::ToQColor(clBtnHighlight));
            p.drawLine(width_ - 12 + o, height_ - 1, width_ - 1, height_ - 12 + o);
            p.setPen(Vcl::ToQColor(clBtnShadow));
            p.drawLine(width_ - 11 + o, height_ - 1, width_ - 1, height_ - 11 + o);
            p.drawLine(width_ - 10 + o, height_ - 1, width_ - 1, height_ - 10 + o);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TTrackBar

VCL_REGISTER_CLASS(TTrackBar) {
    Vcl::PublishWinControlProps(b);
    b.Int("Frequency", &TTrackBar::GetFrequency, &TTrackBar::SetFrequency, 1)
        .Int("LineSize", &TTrackBar::GetLineSize, &TTrackBar::SetLineSize, 1)
        .Int("Max", &TTrackBar::GetMax, &TTrackBar::SetMax, 10)
        .Int("Min", &TTrackBar::GetMin, &TTrackBar::SetMin, 0)
        .Enum("Orientation", &TTrackBar::GetOrientation, &TTrackBar::SetOrientation,
              {"trHorizontal", "trVertical"}, trHorizontal)
        .Int("PageSize", &TTrackBar::GetPageSize, &TTrackBar::SetPageSize, 2)
        .Int("Position", &TTrackBar::GetPosition, &TTrackBar::SetPosition, 0)
        .Bool("SliderVisible", &TTrackBar::GetSliderVisible, &TTrackBar::SetSliderVisible, true)
        .Int("ThumbLength", &TTrackBar::GetThumbLength, &TTrackBar::SetThumbLength, 20)
        .Enum("TickMarks", &TTrackBar::GetTickMarks, &TTrackBar::SetTickMarks,
              {"tmBottomRight", "tmTopLeft", "tmBoth"}, tmBottomRight)
        .Enum("TickStyle", &TTrackBar::GetTickStyle, &TTrackBar::SetTickStyle,
              {"tsNone", "tsAuto", "tsManual"}, tsAuto)
        .Event("OnChange", &TTrackBar::OnChange);
}

// Double clicks are removed from the control style. The QSlider is a child of widget_, and focus
// is proxied to it so focusing the control focuses the slider.
TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    controlStyle_ &= ~csDoubleClicks;
    slider_ = new QSlider(Qt::Horizontal, widget_);
    slider_->show();
    // A user move of the slider routes through SetPosition, which clamps the value and fires
    // OnChange. The applying_ check stops ApplyToSlider's own setValue from feeding back into
    // SetPosition.
    QObject::connect(slider_, &QSlider::valueChanged, [this](int v) {
        Vcl::TWidgetCallScope scope;
        if (!applying_) SetPosition(v);
    });
    SetTabStop(true);
    widget_->setFocusProxy(slider_);
    SetBounds(0, 0, 150, 45);
    ApplyToSlider();
}

TTrackBar::~TTrackBar() {
    // No signal may reach this object while Qt takes the slider down.
    slider_->disconnect();
}

// ApplyToSlider pushes every stored property to the slider at once. applying_ must be cleared at
// the end, or slider moves would stop reaching SetPosition.
void TTrackBar::ApplyToSlider() {
    applying_ = true;
    slider_->setOrientation(orientation_ == trHorizontal ? Qt::Horizontal : Qt::Vertical);
    slider_->setRange(min_, max_);
    slider_->setValue(position_);
    slider_->setSingleStep(lineSize_);
    slider_->setPageStep(pageSize_);
    // The style draws one tick per interval: ticks closer than a pixel are drawn as one, so a
    // range of millions costs no more than the slider's length.
    const long long range = static_cast<long long>(max_) - min_;
    // The work is done in long long so max_ - min_ and the quotient cannot overflow int.
    const long long length = std::max(1, orientation_ == trHorizontal ? width_ : height_);
    // Example: range 1,000,000 over a 150-pixel slider gives 1,000,000 / 150 + 1 = 6667, so about
    // 150 ticks are drawn even with Frequency 1. With range 0 this is 1.
    const long long interval = std::max<long long>(frequency_, range / length + 1);
    // Capping at the range (at least 1) keeps the interval within int and no larger than the
    // track.
    slider_->setTickInterval(static_cast<int>(std::min<long long>(interval, std::max(1LL, range))));
    QSlider::TickPosition tp = QSlider::NoTicks;
    // tsAuto and tsManual both just choose a side; only tsNone hides the ticks. tmBottomRight and
    // any unknown value map to below.
    if (tickStyle_ != tsNone) {
        tp = tickMarks_ == tmBoth      ? QSlider::TicksBothSides
             : tickMarks_ == tmTopLeft ? QSlider::TicksAbove
                                       : QSlider::TicksBelow;
    }
    slider_->setTickPosition(tp);
    applying_ = false;
}

// Outside loading, raising Min drags Max and Position up with it. While loading, the values are
// stored unreconciled, so Min 20 may stream in before Max 30 without being cut down to the default
// Max 10; Loaded sorts them out afterwards.
void TTrackBar::SetMin(int v) {
    v = std::clamp(v, -CoordinateLimit, CoordinateLimit);
    if (v == min_) return;
    min_ = v;
    if (!IsLoading()) {
        if (max_ < min_) max_ = min_;
        if (position_ < min_) SetPosition(min_);
    }
    ApplyToSlider();
}

void TTrackBar::SetMax(int v) {
    v = std::clamp(v, -CoordinateLimit, CoordinateLimit);
    if (v == max_) return;
    max_ = v;
    if (!IsLoading()) {
        if (min_ > max_) min_ = max_;
        if (position_ > max_) SetPosition(max_);
    }
    ApplyToSlider();
}

// Outside loading the value is clamped into [min_, max_]. std::max guards an inverted range.
// OnChange fires only on a real change and never while loading.
void TTrackBar::SetPosition(int v) {
    v = std::clamp(v, -CoordinateLimit, CoordinateLimit);
    if (!IsLoading()) v = std::clamp(v, min_, std::max(min_, max_));
    if (v == position_) return;
    position_ = v;
    ApplyToSlider();
    if (!IsLoading() && OnChange) OnChange(this);
}

// Frequency, LineSize and PageSize are kept at 1 or more. There is no equality check, so each call
// reapplies the slider.
void TTrackBar::SetFrequency(int v) {
    frequency_ = std::clamp(v, 1, CoordinateLimit);
    ApplyToSlider();
}

void TTrackBar::SetLineSize(int v) {
    lineSize_ = std::clamp(v, 1, CoordinateLimit);
    ApplyToSlider();
}

void TTrackBar::SetPageSize(int v) {
    pageSize_ = std::clamp(v, 1, CoordinateLimit);
    ApplyToSlider();
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) {
    if (v == orientation_) return;
    orientation_ = v;
    ApplyToSlider();
}

void TTrackBar::SetTickMarks(TTickMark v) {
    tickMarks_ = v;
    ApplyToSlider();
}

void TTrackBar::SetTickStyle(TTickStyle v) {
    tickStyle_ = v;
    ApplyToSlider();
}

// The slider fills the whole control. The tick interval depends on the slider's length, so it is
// recomputed after every resize.
void TTrackBar::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    slider_->setGeometry(0, 0, width_, height_);
    ApplyToSlider();
}

void TTrackBar::EnabledChanged() {
    TWinControl::EnabledChanged();
    slider_->setEnabled(enabled_);
}

// After streaming, Max is raised to Min and Position is clamped into the range. position_ is
// written directly, so no OnChange fires here.
void TTrackBar::Loaded() {
    TWinControl::Loaded();
    if (max_ < min_) max_ = min_;
    position_ = std::clamp(position_, min_, max_);
    ApplyToSlider();
}

// ---------------------------------------------------------------------------------------------
// TProgressBar

VCL_REGISTER_CLASS(TProgressBar) {
    Vcl::PublishWinControlProps(b);
    b.Int("Max", &TProgressBar::GetMax, &TProgressBar::SetMax, 100)
        .Int("Min", &TProgressBar::GetMin, &TProgressBar::SetMin, 0)
        .Int("Position", &TProgressBar::GetPosition, &TProgressBar::SetPosition, 0)
        .Bool("Smooth", &TProgressBar::GetSmooth, &TProgressBar::SetSmooth, false);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 16);
}

// Min and Max are stored unchecked. An empty or inverted range makes WidgetPaint draw only the
// frame.
void TProgressBar::SetMin(int v) {
    min_ = v;
    Invalidate();
}

void TProgressBar::SetMax(int v) {
    max_ = v;
    Invalidate();
}

// While loading, Position is stored raw; WidgetPaint clamps it again anyway.
void TProgressBar::SetPosition(int v) {
    if (!IsLoading()) v = std::clamp(v, min_, std::max(min_, max_));
    if (v == position_) return;
    position_ = v;
    Invalidate();
}

void TProgressBar::SetSmooth(bool v) {
    smooth_ = v;
    Invalidate();
}

void TProgressBar::WidgetPaint(QPainter& p, const TRect&) {
    QRect r(0, 0, width_, height_);
    p.fillRect(r, Vcl::ToQColor(color_));
    Vcl::Draw3DFrame(p, r, false, false);
    const long long range = static_cast<long long>(max_) - min_;
    if (range <= 0) return;
    QRect inner = r.adjusted(2, 2, -2, -2);
    // Example: Min 0, Max 100, Position 25 and an inner width of 146 give a fill of 146 * 25 / 100
    // = 36. The product is taken in long long so large widths and ranges cannot overflow.
    const long long done = std::clamp(static_cast<long long>(position_) - min_, 0LL, range);
    int fill = static_cast<int>(static_cast<long long>(std::max(0, inner.width())) * done / range);
    QColor hi = Vcl::ToQColor(clHighlight);
    if (smooth_) {
        p.fillRect(QRect(inner.left(), inner.top(), fill, inner.height()), hi);
        return;
    }
    // Blocks are two thirds of the inner height wide, at least 2, with 2-pixel gaps, and only
    // whole blocks that fit inside the fill are drawn. Example: inner height 12 gives 8-pixel
    // blocks, and a fill of 36 draws blocks at 0, 10 and 20.
    int block = std::max(2, inner.height() * 2 / 3);
    for (int x = 0; x + block <= fill; x += block + 2)
        p.fillRect(QRect(inner.left() + x, inner.top(), block, inner.height()), hi);
}
