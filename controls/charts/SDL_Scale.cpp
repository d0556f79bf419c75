// The axis scale TScale: properties, scaling, painting and the carrying out of its tick plan.
#include "charts/SDL_Scale.h"

#include <algorithm>
#include <cmath>

namespace {
// Fixed starting format for the owned date label. The constructor calls it before the label's
// OnChange hook is set, so none of these setters can trigger a redraw of the scale.
void DefaultDateFormat(TDTLabel& d) {
    d.SetTimeFormat(tfHHMMSS);
    d.SetDateSeparator('-');
    d.SetTimeSeparator(':');
    d.SetYearLength(ylYYYY);
    d.SetMonthName(true);
    d.SetDateForTime(dtOnePerDay);
    d.SetDateOrder(doDDMMYY);
}

// Copies the seven date-label settings one setter at a time. Assign detaches the OnChange hook
// around this call and then redraws once. SetDateFormat calls it with the hook still attached.
void CopyDateFormat(TDTLabel& to, const TDTLabel& from) {
    to.SetTimeFormat(from.GetTimeFormat());
    to.SetDateSeparator(from.GetDateSeparator());
    to.SetTimeSeparator(from.GetTimeSeparator());
    to.SetYearLength(from.GetYearLength());
    to.SetMonthName(from.GetMonthName());
    to.SetDateForTime(from.GetDateForTime());
    to.SetDateOrder(from.GetDateOrder());
}
} // namespace

namespace SDL {
// Name-to-value tables that the Enum property registrations below stream by name. Each is a
// function-local static, built once on first use and shared by every later caller.
const std::vector<std::pair<AnsiString, int>>& ScaleTypeNames() {
    static const std::vector<std::pair<AnsiString, int>> n = {
        {"sctXB", sctXB}, {"sctXT", sctXT}, {"sctYL", sctYL}, {"sctYR", sctYR}};
    return n;
}
const std::vector<std::pair<AnsiString, int>>& FigTypeNames() {
    static const std::vector<std::pair<AnsiString, int>> n = {{"ftNoFigs", ftNoFigs},
                                                              {"ftNum", ftNum},
                                                              {"ftTime", ftTime},
                                                              {"ftDateTime", ftDateTime},
                                                              {"ftUserText", ftUserText}};
    return n;
}
const std::vector<std::pair<AnsiString, int>>& ScaleUnitAnchorNames() {
    static const std::vector<std::pair<AnsiString, int>> n = {
        {"uaSclTopLft", uaSclTopLft}, {"uaSclCenter", uaSclCenter}, {"uaSclBotRgt", uaSclBotRgt}};
    return n;
}
const std::vector<std::pair<AnsiString, int>>& AlignmentNames() {
    static const std::vector<std::pair<AnsiString, int>> n = {
        {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
    return n;
}
} // namespace SDL

// Publishes each property with its getter, setter and default. The defaults equal the member
// initialisers in the header, e.g. margins 20, DecPlaces -2, range 0..100. DateFormat is published
// as an Object with a getter only, so streaming fills the label the scale already owns.
VCL_REGISTER_CLASS(TScale) {
    Vcl::PublishControlProps(b);
    b.String("Caption", &TScale::GetScaleCaption, &TScale::SetScaleCaption, "")
        .Int("CaptionPosX", &TScale::GetCaptionPosX, &TScale::SetCaptionPosX, 4)
        .Int("CaptionPosY", &TScale::GetCaptionPosY, &TScale::SetCaptionPosY, 4)
        .Enum("CaptionAlignment", &TScale::GetCaptionAlignment, &TScale::SetCaptionAlignment,
              SDL::AlignmentNames(), taCenter)
        .Enum("CaptionAnchor", &TScale::GetCaptionAnchor, &TScale::SetCaptionAnchor,
              SDL::ScaleUnitAnchorNames(), uaSclTopLft)
        .Color("ColorBackGnd", &TScale::GetColorBackGnd, &TScale::SetColorBackGnd,
               static_cast<std::uint32_t>(clBtnFace))
        .Color("ColorScale", &TScale::GetColorScale, &TScale::SetColorScale, clBlack)
        .Enum("ColorScheme", &TScale::GetColorScheme, &TScale::SetColorScheme, SDL::ColorSchemeNames(), csBWG)
        .Object("DateFormat", &TScale::GetDateFormat)
        .Int("DecPlaces", &TScale::GetDecPlaces, &TScale::SetDecPlaces, -2)
        .Enum("FrameStyle", &TScale::GetFrameStyle, &TScale::SetFrameStyle, SDL::FrameStyleNames(), fsLowered)
        .Enum("LabelType", &TScale::GetLabelType, &TScale::SetLabelType, SDL::FigTypeNames(), ftNum)
        .Bool("Logarithmic", &TScale::GetLogarithmic, &TScale::SetLogarithmic, false)
        .Int("MarginTop", &TScale::GetMarginTop, &TScale::SetMarginTop, 20)
        .Int("MarginBottom", &TScale::GetMarginBottom, &TScale::SetMarginBottom, 20)
        .Int("MarginLeft", &TScale::GetMarginLeft, &TScale::SetMarginLeft, 20)
        .Int("MarginRight", &TScale::GetMarginRight, &TScale::SetMarginRight, 20)
        .Int("MinTicks", &TScale::GetMinTicks, &TScale::SetMinTicks, 3)
        .Float("RangeLow", &TScale::GetRangeLow, &TScale::SetRangeLow, 0.0)
        .Float("RangeHigh", &TScale::GetRangeHigh, &TScale::SetRangeHigh, 100.0)
        .Bool("ShortTicks", &TScale::GetShortTicks, &TScale::SetShortTicks, true)
        .Bool("ShowBaseLine", &TScale::GetShowBaseLine, &TScale::SetShowBaseLine, true)
        .String("ScaleInscript", &TScale::GetScaleInscript, &TScale::SetScaleInscript, "")
        .Enum("ScaleType", &TScale::GetScaleType, &TScale::SetScaleType, SDL::ScaleTypeNames(), sctXB)
        .Bool("Transparent", &TScale::GetTransparent, &TScale::SetTransparent, false)
        .String("UserTickText", &TScale::GetUserTickText, &TScale::SetUserTickText, "")
        .Event("OnScaleTickDrawn", &TScale::OnScaleTickDrawn)
        .Event("OnBeforeScaleRendered", &TScale::OnBeforeScaleRendered)
        .Event("OnAfterScaleRendered", &TScale::OnAfterScaleRendered);
}

// suspendRendering_ starts true (header), so the Redraw inside SetBounds paints nothing while the
// scale is built. CalcScaling fits the 400 x 400 default size, and only then is rendering enabled.
// The reserve covers the MaxTicks ceiling of recorded tick values.
TScale::TScale(TComponent* owner) : TGraphicControl(owner), dateFormat_(std::make_unique<TDTLabel>()) {
    DefaultDateFormat(*dateFormat_);
    dateFormat_->OnChange = [this](TObject*) { Redraw(); };
    tickPos_.reserve(MaxTicks);
    SetBounds(0, 0, 400, 400);
    CalcScaling();
    suspendRendering_ = false;
}

// Clears the hook first, because the label is destroyed after this body runs and its OnChange
// captures this.
TScale::~TScale() {
    dateFormat_->OnChange = nullptr;
}

// A source that is not a TScale goes to the base class. Otherwise the copy also takes the source's
// scaling, recorded ticks, external canvas and suspend flag, so it draws where and how the source
// last drew. Of the events only OnScaleTickDrawn is copied. Ends with a single Redraw.
void TScale::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TScale*>(source);
    if (!s) {
        TGraphicControl::Assign(source);
        return;
    }
    frameStyle_ = s->frameStyle_;
    colorBackGnd_ = s->colorBackGnd_;
    colorScale_ = s->colorScale_;
    colorShadow_ = s->colorShadow_;
    colorHighlight_ = s->colorHighlight_;
    colorScheme_ = s->colorScheme_;
    OnScaleTickDrawn = s->OnScaleTickDrawn;
    logarithmic_ = s->logarithmic_;
    factor_ = s->factor_;
    offset_ = s->offset_;
    rangeLow_ = s->rangeLow_;
    rangeHigh_ = s->rangeHigh_;
    shortTicks_ = s->shortTicks_;
    tickPos_ = s->tickPos_;
    minTicks_ = s->minTicks_;
    decPlaces_ = s->decPlaces_;
    showBaseLine_ = s->showBaseLine_;
    transparent_ = s->transparent_;
    labelType_ = s->labelType_;
    // Detached so the seven setters in CopyDateFormat do not each repaint; the Redraw at the end
    // covers them all.
    dateFormat_->OnChange = nullptr;
    CopyDateFormat(*dateFormat_, *s->dateFormat_);
    dateFormat_->OnChange = [this](TObject*) { Redraw(); };
    marginTop_ = s->marginTop_;
    marginBottom_ = s->marginBottom_;
    marginLeft_ = s->marginLeft_;
    marginRight_ = s->marginRight_;
    captionPosX_ = s->captionPosX_;
    captionPosY_ = s->captionPosY_;
    captionAnchor_ = s->captionAnchor_;
    captionAlignment_ = s->captionAlignment_;
    userTickText_ = s->userTickText_;
    scaleInscript_ = s->scaleInscript_;
    caption_ = s->caption_;
    extCanvas_ = s->extCanvas_;
    extDx_ = s->extDx_;
    extDy_ = s->extDy_;
    scaleType_ = s->scaleType_;
    suspendRendering_ = s->suspendRendering_;
    Redraw();
}

// Lets a TScale destination pull the copy through its own Assign; other destinations go to the
// base class.
void TScale::AssignTo(TPersistent* destination) const {
    if (auto* d = dynamic_cast<TScale*>(destination))
        d->Assign(this);
    else
        TGraphicControl::AssignTo(destination);
}

// CalcScaling and Paint both return early while loading, so the scaling is worked out once here,
// after every streamed property is in.
void TScale::Loaded() {
    TGraphicControl::Loaded();
    CalcScaling();
    Redraw();
}

void TScale::SetBounds(int left, int top, int width, int height) {
    TGraphicControl::SetBounds(left, top, width, height);
    CalcScaling();
    Redraw();
}

// Setters pass true when what they change feeds the pixel mapping or tick layout: range, margins,
// orientation, logarithmic mode, label type, decimal places. Appearance-only setters pass false
// and just repaint.
void TScale::Changed(bool rescale) {
    if (rescale) CalcScaling();
    Redraw();
}

void TScale::SetScaleCaption(const AnsiString& v) {
    caption_ = v;
    Changed(false);
}
void TScale::SetCaptionPosX(int v) {
    captionPosX_ = v;
    Changed(false);
}
void TScale::SetCaptionPosY(int v) {
    captionPosY_ = v;
    Changed(false);
}
void TScale::SetCaptionAlignment(TAlignment v) {
    captionAlignment_ = v;
    Changed(false);
}
void TScale::SetCaptionAnchor(TScaleUnitAnchor v) {
    captionAnchor_ = v;
    Changed(false);
}
void TScale::SetColorBackGnd(TColor v) {
    if (v == colorBackGnd_) return;
    colorBackGnd_ = v;
    Changed(false);
}
void TScale::SetColorScale(TColor v) {
    if (v == colorScale_) return;
    colorScale_ = v;
    Changed(false);
}
// Frame colours follow the scheme. csBWG uses fixed gray and white; any other scheme uses the
// system button colours. Paint passes these to DrawFrame.
void TScale::SetColorScheme(TColorScheme v) {
    if (v == colorScheme_) return;
    colorScheme_ = v;
    colorShadow_ = v == csBWG ? clGray : clBtnShadow;
    colorHighlight_ = v == csBWG ? clWhite : clBtnHighlight;
    Changed(false);
}
// Null or the scale's own label is ignored; any other label has its settings copied, not its
// ownership.
void TScale::SetDateFormat(const TDTLabel* v) {
    if (v && v != dateFormat_.get()) CopyDateFormat(*dateFormat_, *v);
}
// Out-of-range values are pulled in rather than refused, e.g. 20 becomes 12 and -5 becomes -3.
void TScale::SetDecPlaces(int v) {
    decPlaces_ = std::clamp(v, -3, 12);
    Changed(true);
}
void TScale::SetFrameStyle(TFrameStyle v) {
    if (v == frameStyle_) return;
    frameStyle_ = v;
    Changed(false);
}
// Date-time labels force a linear axis, matching SetLogarithmic's refusal. Time labels set four
// decimal places directly.
void TScale::SetLabelType(TFigType v) {
    labelType_ = v;
    if (v == ftDateTime) logarithmic_ = false;
    if (v == ftTime) decPlaces_ = 4;
    Changed(true);
}
void TScale::SetLogarithmic(bool v) {
    // Turning logarithmic mode on is silently refused when a bound is below 1e-100 (zero or
    // negative) or the labels are date-time. While loading it is accepted, because Logarithmic
    // streams before RangeLow and RangeHigh. Turning it off is always allowed.
    if (v && !IsLoading() && (rangeLow_ < 1e-100 || rangeHigh_ < 1e-100 || labelType_ == ftDateTime)) return;
    logarithmic_ = v;
    Changed(true);
}
// Margins no wider than a screen: the axis and its ticks are drawn between them.
constexpr int MaxMargin = 65535;

// E.g. -5 becomes 0 and 70000 becomes 65535.
void TScale::SetMarginTop(int v) {
    marginTop_ = std::clamp(v, 0, MaxMargin);
    Changed(true);
}
void TScale::SetMarginBottom(int v) {
    marginBottom_ = std::clamp(v, 0, MaxMargin);
    Changed(true);
}
void TScale::SetMarginLeft(int v) {
    marginLeft_ = std::clamp(v, 0, MaxMargin);
    Changed(true);
}
void TScale::SetMarginRight(int v) {
    marginRight_ = std::clamp(v, 0, MaxMargin);
    Changed(true);
}
void TScale::SetMinTicks(int v) {
    // Kept between 2 and 10; a change repaints but does not rescale.
    minTicks_ = std::clamp(v, 2, 10);
    Changed(false);
}
// NaN and infinities are ignored. Equal bounds are never left in place: with RangeHigh 100,
// SetRangeLow(100) moves the high bound to 101. SetRangeHigh likewise moves the low bound to v +
// 1, above the new high.
void TScale::SetRangeLow(double v) {
    if (!std::isfinite(v)) return;
    rangeLow_ = v;
    if (v == rangeHigh_) rangeHigh_ = v + 1;
    Changed(true);
}
void TScale::SetRangeHigh(double v) {
    if (!std::isfinite(v)) return;
    rangeHigh_ = v;
    if (v == rangeLow_) rangeLow_ = v + 1;
    Changed(true);
}
void TScale::SetShortTicks(bool v) {
    if (v == shortTicks_) return;
    shortTicks_ = v;
    Changed(false);
}
void TScale::SetShowBaseLine(bool v) {
    showBaseLine_ = v;
    Changed(false);
}
void TScale::SetScaleInscript(const AnsiString& v) {
    scaleInscript_ = v;
    Changed(false);
}
void TScale::SetScaleType(TScaleType v) {
    if (v == scaleType_) return;
    scaleType_ = v;
    Changed(true);
}
void TScale::SetTransparent(bool v) {
    transparent_ = v;
    Changed(false);
}
void TScale::SetUserTickText(const AnsiString& v) {
    userTickText_ = v;
    Changed(false);
}

// Resuming paints once to catch up on changes made while suspended; suspending just makes Paint
// return early.
void TScale::SetSuspendRendering(bool v) {
    if (v == suspendRendering_) return;
    suspendRendering_ = v;
    if (!v) Redraw();
}

// Ownership decides whether a transparent scale is invalidated or painted at once, and whether
// Paint runs at design time while invisible.
void TScale::SetOwnedByChart(bool v) {
    if (v == ownedByChart_) return;
    ownedByChart_ = v;
    Redraw();
}

// Unlike Redraw this calls Paint without GuardedPaint, so exceptions reach the caller. The flag is
// cleared only for this call.
void TScale::RenderNow() {
    // Part of the chart's paint: what the events throw goes on to the chart's.
    // Its handlers may free the scale (with its chart): then the flag goes with it.
    TWatchedFlag rendering(this, suspendRendering_, false);
    if (transparent_ && !ownedByChart_)
        Invalidate();
    else
        Paint();
}

// Not owned: Paint keeps drawing onto this canvas until it is set back to null.
void TScale::SetExternalCanvas(TCanvas* canvas, int offsetX, int offsetY) {
    extCanvas_ = canvas;
    extDx_ = offsetX;
    extDy_ = offsetY;
}

// Reports values recorded by the last DrawAxis. With 5 ticks, TickPos(5) reads tickPos_[4] and
// TickPos(6) returns 0.
double TScale::TickPos(int index) const {
    if (index < 1 || index > GetNumTicks()) return 0.0;
    return tickPos_[static_cast<std::size_t>(index - 1)];
}

// Builds the linear map pixel = factor_ * value + offset_, on log values in log mode. Width 400
// with margins 20 gives span 359. Range 0..100 then gives factor 3.59 and offset 20, so 100 lands
// on pixel 379, the base line's far end. Vertical axes swap the bounds, so RangeHigh lands on
// marginTop_.
void TScale::CalcScaling() {
    if (IsLoading() || rangeLow_ == rangeHigh_) return;
    double span, low, high, start;
    if (Horizontal()) {
        span = width_ - marginLeft_ - marginRight_ - 1;
        low = rangeLow_;
        high = rangeHigh_;
        start = marginLeft_;
    } else {
        // High values at the top.
        span = height_ - marginTop_ - marginBottom_ - 1;
        low = rangeHigh_;
        high = rangeLow_;
        start = marginTop_;
    }
    if (logarithmic_) {
        // A non-positive bound leaves the previous factor and offset in place.
        if (rangeLow_ <= 0 || rangeHigh_ <= 0) return;
        low = std::log(low);
        high = std::log(high);
    }
    // No room between the margins: factor 0 sends every value to width_ / 2.
    if (span <= 0) {
        factor_ = 0;
        offset_ = width_ / 2.0;
        return;
    }
    factor_ = span / (high - low);
    offset_ = start - factor_ * low;
}

// Applies the map from CalcScaling. In log mode a value at or below 1e-100 goes to an edge: width_
// when the range is inverted, else 0. NaN gives 0. The clamp keeps the double-to-int conversion
// defined, and nearbyint rounds under the current rounding mode.
int TScale::ValueToPixel(double value) const {
    double p;
    if (logarithmic_) {
        if (value <= 1e-100) return rangeHigh_ < rangeLow_ ? width_ : 0;
        p = factor_ * std::log(value) + offset_;
    } else {
        p = factor_ * value + offset_;
    }
    if (std::isnan(p)) return 0;
    p = std::clamp(p, -2147483647.0, 2147483647.0);
    return static_cast<int>(std::nearbyint(p));
}

// A transparent scale no chart owns needs its parent's background beneath it, so it waits for the
// next paint. Otherwise it paints now through GuardedPaint.
void TScale::Redraw() {
    if (transparent_ && !ownedByChart_)
        Invalidate();
    else
        GuardedPaint([this] { Paint(); });
}

void TScale::Paint() {
    // Nothing is drawn while loading, while suspended, or while invisible. The one exception is
    // design time on a scale no chart owns.
    if ((!visible_ && (!IsDesigning() || ownedByChart_)) || IsLoading() || suspendRendering_) return;
    TCanvas* target = extCanvas_ ? extCanvas_ : GetCanvas();
    const int dx = extCanvas_ ? extDx_ : 0, dy = extCanvas_ ? extDy_ : 0;
    target->GetFont()->Assign(font_.get());
    // The handlers may free the scale; then its paint ends there.
    TDestroyWatch watch(this);
    if (OnBeforeScaleRendered) OnBeforeScaleRendered(this, target);
    if (watch.Destroyed()) return;
    // A transparent scale draws straight onto the target at the offsets, with no background fill
    // and no frame.
    if (transparent_) {
        target->GetPen()->SetColor(colorScale_);
        DrawAxis(target, dx, dy);
        if (!watch.Destroyed() && OnAfterScaleRendered) OnAfterScaleRendered(this, target);
        return;
    }
    // An opaque scale is composed off-screen at least 1 x 1 in size, with the axis at 0,0. The
    // whole bitmap is then copied to the target at dx, dy.
    const int w = std::max(1, width_), h = std::max(1, height_);
    TBitmap bmp;
    bmp.SetSize(w, h);
    TCanvas* c = bmp.GetCanvas();
    c->GetFont()->Assign(font_.get());
    c->GetPen()->SetColor(colorBackGnd_);
    c->GetBrush()->SetColor(colorBackGnd_);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(TRect(0, 0, w, h));
    c->GetPen()->SetColor(colorScale_);
    DrawAxis(c, 0, 0);
    if (watch.Destroyed()) return;
    if (OnAfterScaleRendered) OnAfterScaleRendered(this, c);
    if (watch.Destroyed()) return;
    // Drawn after the after-event, so the frame lies over anything the handler drew.
    DrawFrame(c, frameStyle_, 0, 0, w - 1, h - 1, colorHighlight_, clSilver, colorShadow_, clBlack, clBlack);
    target->Draw(dx, dy, &bmp);
}

void TScale::DrawAxis(TCanvas* canvas, int dx, int dy) {
    canvas->GetBrush()->SetStyle(transparent_ ? bsClear : bsSolid);
    canvas->GetFont()->SetColor(colorScale_);
    // The plan is computed first, with texts measured by this canvas's font. tickPos_ is replaced,
    // so TickPos reflects this drawing even if the loop below stops early.
    const TScalePlan plan = Plan([canvas](const AnsiString& s) { return canvas->TextExtent(s); }, dx, dy);
    tickPos_ = plan.Recorded;
    const bool horizontal = Horizontal();
    // Ticks point away from the data: up and left for sctXB and sctYR.
    const int dir = scaleType_ == sctXB || scaleType_ == sctYR ? -1 : 1;
    auto text = [canvas](const TScaleText& t) { canvas->TextOut(t.At.x, t.At.y, t.Text); };
    TDestroyWatch watch(this);
    for (const TScaleMark& m : plan.Marks) {
        canvas->MoveTo(m.X, m.Y);
        if (horizontal)
            canvas->LineTo(m.X, m.Y + dir * m.Length);
        else
            canvas->LineTo(m.X + dir * m.Length, m.Y);
        if (m.HasLabel && m.LabelFirst) text(m.Label);
        // The event takes the canvas pointer by reference. It gets a local copy, so a handler that
        // swaps the pointer cannot redirect the rest of this drawing.
        if (OnScaleTickDrawn) {
            TCanvas* c = canvas;
            OnScaleTickDrawn(this, c, scaleType_, m.Value, m.X, m.Y);
            // The scale is gone: remaining ticks, messages, caption and base line are skipped.
            if (watch.Destroyed()) return;
        }
        if (m.HasLabel && !m.LabelFirst) text(m.Label);
        if (m.HasDate) text(m.Date);
    }
    for (const TScaleText& t : plan.Message)
        text(t);
    if (plan.HasCaption) text(plan.Caption);
    // Runs between the same pixels as CalcScaling's span, e.g. 20 to 379 on a 400-wide scale. Its
    // across position comes from the plan.
    if (showBaseLine_) {
        if (horizontal) {
            canvas->MoveTo(marginLeft_, plan.AxisY);
            canvas->LineTo(width_ - marginRight_ - 1, plan.AxisY);
        } else {
            canvas->MoveTo(plan.AxisX, marginTop_);
            canvas->LineTo(plan.AxisX, height_ - marginBottom_ - 1);
        }
    }
}
