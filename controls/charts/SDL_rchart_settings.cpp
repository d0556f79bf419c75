// Settings objects of the chart: the axis settings of a layer, joined layers and the background.
#include "charts/SDL_rchart.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// TScaleProps

VCL_REGISTER_CLASS(TScaleProps) {
    // MinRange is registered before RangeLow and RangeHigh, so the range setters check spans
    // against the minimum that was just read. The DecPlaces default of -2 lies inside the -3..12
    // range that SetDecPlaces clamps to.
    b.String("Caption", &TScaleProps::GetCaption, &TScaleProps::SetCaption, "")
        .Int("CaptionPosX", &TScaleProps::GetCaptionPosX, &TScaleProps::SetCaptionPosX, 0)
        .Int("CaptionPosY", &TScaleProps::GetCaptionPosY, &TScaleProps::SetCaptionPosY, 0)
        .Enum("CaptionAlignment", &TScaleProps::GetCaptionAlignment, &TScaleProps::SetCaptionAlignment,
              SDL::AlignmentNames(), taCenter)
        .Enum("CaptionAnchor", &TScaleProps::GetCaptionAnchor, &TScaleProps::SetCaptionAnchor,
              SDL::ScaleUnitAnchorNames(), uaSclTopLft)
        .Color("ColorScale", &TScaleProps::GetColorScale, &TScaleProps::SetColorScale)
        .Object("DateFormat", &TScaleProps::GetDateFormat)
        .Int("DecPlaces", &TScaleProps::GetDecPlaces, &TScaleProps::SetDecPlaces, -2)
        .Object("Font", &TScaleProps::GetFont)
        // The ranges come before Logarithmic, so a logarithmic axis finds its ends in place.
        .Float("MinRange", &TScaleProps::GetMinRange, &TScaleProps::SetMinRange, 1e-10)
        .Float("RangeLow", &TScaleProps::GetRangeLow, &TScaleProps::SetRangeLow, 0.0)
        .Float("RangeHigh", &TScaleProps::GetRangeHigh, &TScaleProps::SetRangeHigh, 1.0)
        .Enum("LabelType", &TScaleProps::GetLabelType, &TScaleProps::SetLabelType, SDL::FigTypeNames(), ftNum)
        .Bool("Logarithmic", &TScaleProps::GetLogarithmic, &TScaleProps::SetLogarithmic, false)
        .Int("MinTicks", &TScaleProps::GetMinTicks, &TScaleProps::SetMinTicks, 3)
        .Bool("ShortTicks", &TScaleProps::GetShortTicks, &TScaleProps::SetShortTicks, true)
        .String("ScaleInscript", &TScaleProps::GetScaleInscript, &TScaleProps::SetScaleInscript, "")
        .Int("ScalePos", &TScaleProps::GetScalePos, &TScaleProps::SetScalePos, 0)
        .String("UserTickText", &TScaleProps::GetUserTickText, &TScaleProps::SetUserTickText, "")
        .Bool("Visible", &TScaleProps::GetVisible, &TScaleProps::SetVisible, false);
}

// Horizontal axes accept only top or bottom. SetScaleLocation maps these to the location codes 0
// and 1.
VCL_REGISTER_CLASS(TScalePropsHoriz) {
    b.Enum("ScaleLocation", &TScalePropsHoriz::GetScaleLocation, &TScalePropsHoriz::SetScaleLocation,
           {"slTop", "slBottom"});
}

// Vertical axes accept only left or right. SetScaleLocation maps these to codes 3 and 2.
VCL_REGISTER_CLASS(TScalePropsVert) {
    b.Enum("ScaleLocation", &TScalePropsVert::GetScaleLocation, &TScalePropsVert::SetScaleLocation,
           {"slLeft", "slRight"});
}

// The date format starts with explicit defaults, so every axis begins with the same time,
// separator, year, month-name and order settings.
TScaleProps::TScaleProps() : dateFormat_(std::make_unique<TDTLabel>()), font_(std::make_unique<TFont>()) {
    dateFormat_->SetTimeFormat(tfHHMMSS);
    dateFormat_->SetDateSeparator('-');
    dateFormat_->SetTimeSeparator(':');
    dateFormat_->SetYearLength(ylYYYY);
    dateFormat_->SetMonthName(true);
    dateFormat_->SetDateForTime(dtOnePerDay);
    dateFormat_->SetDateOrder(doDDMMYY);
    // The form reader fills the date format and the font in place: their changes are the axis's.
    dateFormat_->OnChange = [this](TObject*) { Changed(); };
    font_->OnChange = [this](TObject*) { Changed(); };
}

// The handlers capture this. Detaching them first means no change raised while the owned objects
// are destroyed can call back into an axis that is being torn down.
TScaleProps::~TScaleProps() {
    dateFormat_->OnChange = nullptr;
    font_->OnChange = nullptr;
}

// holdChange_ is a counter rather than a flag, so nested holds stay suppressed until the outermost
// one ends.
void TScaleProps::Changed() {
    if (holdChange_ == 0 && OnChange) OnChange(this);
}

// Any source that is not TScaleProps goes to the base class. Self-assignment returns before
// anything changes and raises no event. The events fired by the date-format setters and by
// font_->Assign are swallowed by holdChange_, so the copy raises exactly one change, at the end.
void TScaleProps::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TScaleProps*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    if (s == this) return;
    ++holdChange_;
    caption_ = s->caption_;
    captionPosX_ = s->captionPosX_;
    captionPosY_ = s->captionPosY_;
    captionAlignment_ = s->captionAlignment_;
    captionAnchor_ = s->captionAnchor_;
    colorScale_ = s->colorScale_;
    dateFormat_->SetTimeFormat(s->dateFormat_->GetTimeFormat());
    dateFormat_->SetDateSeparator(s->dateFormat_->GetDateSeparator());
    dateFormat_->SetTimeSeparator(s->dateFormat_->GetTimeSeparator());
    dateFormat_->SetYearLength(s->dateFormat_->GetYearLength());
    dateFormat_->SetMonthName(s->dateFormat_->GetMonthName());
    dateFormat_->SetDateForTime(s->dateFormat_->GetDateForTime());
    dateFormat_->SetDateOrder(s->dateFormat_->GetDateOrder());
    decPlaces_ = s->decPlaces_;
    font_->Assign(s->font_.get());
    labelType_ = s->labelType_;
    minTicks_ = s->minTicks_;
    minRange_ = s->minRange_;
    // The ranges first: Logarithmic is then judged against the ends it will have.
    rangeLow_ = s->rangeLow_;
    rangeHigh_ = s->rangeHigh_;
    // logarithmic_ is reset first so that SetLogarithmic judges the source's flag against the
    // copied ranges and label type. For example, a source flagged logarithmic with ends -1..10
    // arrives as linear unless the axis is loading.
    logarithmic_ = false;
    SetLogarithmic(s->logarithmic_);
    shortTicks_ = s->shortTicks_;
    scaleInscript_ = s->scaleInscript_;
    // The location code is copied only between axes of the same orientation, so a horizontal axis
    // never takes a vertical code (2 or 3) and a vertical axis never takes 0 or 1. Both position
    // slots are copied in every case.
    if (dynamic_cast<TScalePropsHoriz*>(this) && dynamic_cast<const TScalePropsHoriz*>(s))
        location_ = s->location_;
    if (dynamic_cast<TScalePropsVert*>(this) && dynamic_cast<const TScalePropsVert*>(s))
        location_ = s->location_;
    posHoriz_ = s->posHoriz_;
    posVert_ = s->posVert_;
    userTickText_ = s->userTickText_;
    visible_ = s->visible_;
    --holdChange_;
    Changed();
}

void TScaleProps::SetCaption(const AnsiString& v) {
    caption_ = v;
    Changed();
}
void TScaleProps::SetCaptionPosX(int v) {
    captionPosX_ = v;
    Changed();
}
void TScaleProps::SetCaptionPosY(int v) {
    captionPosY_ = v;
    Changed();
}
void TScaleProps::SetCaptionAlignment(TAlignment v) {
    captionAlignment_ = v;
    Changed();
}
void TScaleProps::SetCaptionAnchor(TScaleUnitAnchor v) {
    captionAnchor_ = v;
    Changed();
}
void TScaleProps::SetColorScale(TColor v) {
    colorScale_ = v;
    Changed();
}
void TScaleProps::SetDecPlaces(int v) {
    // Out-of-range values are pulled to the nearest end: 20 becomes 12 and -5 becomes -3.
    decPlaces_ = std::clamp(v, -3, 12);
    Changed();
}
// A null font is ignored. Any change notice comes only through font_'s own OnChange during Assign.
void TScaleProps::SetFont(const TFont* v) {
    if (v) font_->Assign(v);
}
// Switching off is always accepted. Switching on needs both ends at or above 1e-100 and a label
// type other than date-time, except while loading, when the flag is taken as given. A refused
// request still raises a change.
void TScaleProps::SetLogarithmic(bool v) {
    if (!v || Loading() || (rangeLow_ >= 1e-100 && rangeHigh_ >= 1e-100 && labelType_ != ftDateTime))
        logarithmic_ = v;
    Changed();
}
// Date-time labels force the axis linear, bypassing the SetLogarithmic check. Time labels reset
// the decimal places to 4 directly.
void TScaleProps::SetLabelType(TFigType v) {
    labelType_ = v;
    if (v == ftDateTime) logarithmic_ = false;
    if (v == ftTime) decPlaces_ = 4;
    Changed();
}
void TScaleProps::SetMinTicks(int v) {
    minTicks_ = v;
    Changed();
}
// Values at or below 1e-100, NaN and infinities are refused. If the current span is narrower than
// the new minimum, it is widened symmetrically around its midpoint; taking halves first keeps low
// + high from overflowing. Example: range 2..3 with v = 4 gives midpoint 2.5 and a new range of
// 0.5..4.5. If the widened ends would overflow, the whole call is ignored, and a change is raised
// only when the range actually moved.
void TScaleProps::SetMinRange(double v) {
    if (!(v > 1e-100) || !std::isfinite(v)) return;
    const bool widen = std::fabs(rangeHigh_ - rangeLow_) < v;
    const double m = rangeLow_ / 2 + rangeHigh_ / 2;
    if (widen && (!std::isfinite(m - v / 2) || !std::isfinite(m + v / 2))) return;
    minRange_ = v;
    if (widen) {
        rangeLow_ = m - v / 2;
        rangeHigh_ = m + v / 2;
        Changed();
    }
}
// With a wide enough span, the new low is taken, except that a logarithmic axis ignores a low
// below 1e-100 while still raising a change. A span narrower than minRange_ pushes the high end up
// instead. Example: high 1, minRange 1e-10 and v = 1 give 1..1+1e-10.
void TScaleProps::SetRangeLow(double v) {
    // An end that is not a number, or a span beyond the largest double, is no range.
    if (!std::isfinite(v) || !std::isfinite(rangeHigh_ - v)) return;
    if (std::fabs(rangeHigh_ - v) >= minRange_) {
        if (!(logarithmic_ && v < 1e-100)) rangeLow_ = v;
    } else {
        if (!std::isfinite(v + minRange_)) return;
        rangeLow_ = v;
        rangeHigh_ = v + minRange_;
    }
    Changed();
}
// This mirrors SetRangeLow: a span that is too narrow pushes the low end down to v - minRange_.
void TScaleProps::SetRangeHigh(double v) {
    if (!std::isfinite(v) || !std::isfinite(v - rangeLow_)) return;
    if (std::fabs(v - rangeLow_) >= minRange_) {
        if (!(logarithmic_ && v < 1e-100)) rangeHigh_ = v;
    } else {
        if (!std::isfinite(v - minRange_)) return;
        rangeHigh_ = v;
        rangeLow_ = v - minRange_;
    }
    Changed();
}
void TScaleProps::SetShortTicks(bool v) {
    shortTicks_ = v;
    Changed();
}
void TScaleProps::SetScaleInscript(const AnsiString& v) {
    scaleInscript_ = v;
    Changed();
}
// Location codes 0 and 1 (top, bottom) read the horizontal slot; 2 and 3 (right, left) read the
// vertical one.
int TScaleProps::GetScalePos() const {
    return location_ <= 1 ? posHoriz_ : posVert_;
}
void TScaleProps::SetScalePos(int v) {
    // The chart adds it to its size and margins when it places the scale.
    (location_ <= 1 ? posHoriz_ : posVert_) = std::clamp(v, -CoordinateLimit, CoordinateLimit);
    Changed();
}
void TScaleProps::SetUserTickText(const AnsiString& v) {
    userTickText_ = v;
    Changed();
}
void TScaleProps::SetVisible(bool v) {
    visible_ = v;
    Changed();
}
// No change is raised here; both SetScaleLocation overrides raise it themselves.
void TScaleProps::SetLocationCode(int code) {
    location_ = code;
}

void TScalePropsHoriz::SetScaleLocation(TScaleLocationHoriz v) {
    // Only slTop gives 0; any other value gives 1.
    SetLocationCode(v == slTop ? 0 : 1);
    Changed();
}

void TScalePropsVert::SetScaleLocation(TScaleLocationVert v) {
    // Only slLeft gives 3; any other value gives 2.
    SetLocationCode(v == slLeft ? 3 : 2);
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TJointLayers

namespace {
// The 32 names are built once, in pairs per layer. Index 2*(layer-1)+y places layer 3's y entry at
// 5, "L03yControlledBy". layer must be 1 to 16. The strings live in a function-local static, so
// the returned pointers stay valid for the whole program.
const char* JointName(int layer, bool y) {
    static const auto names = [] {
        std::array<AnsiString, 32> n;
        for (int i = 0; i < 16; ++i) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "L%02dxControlledBy", i + 1);
            n[static_cast<std::size_t>(2 * i)] = buffer;
            std::snprintf(buffer, sizeof buffer, "L%02dyControlledBy", i + 1);
            n[static_cast<std::size_t>(2 * i + 1)] = buffer;
        }
        return n;
    }();
    return names[static_cast<std::size_t>(2 * (layer - 1) + (y ? 1 : 0))].c_str();
}
} // namespace

// The table registers 32 int properties, one per layer and axis. Each defaults to its own layer
// number, which means not joined.
VCL_REGISTER_CLASS(TJointLayers) {
    for (int layer = 1; layer <= 16; ++layer)
        for (bool y : {false, true})
            b.Int(
                JointName(layer, y), [layer, y](TJointLayers* o) { return o->GetControlledBy(layer, y); },
                [layer, y](TJointLayers* o, int v) { o->SetControlledBy(layer, y, v); }, layer);
}

// Every layer starts by controlling itself, on both axes.
TJointLayers::TJointLayers(TCustomRChart* chart) : chart_(chart) {
    for (int i = 0; i < 16; ++i)
        x_[static_cast<std::size_t>(i)] = y_[static_cast<std::size_t>(i)] = i + 1;
}

// A layer outside 1..16 reads as 1.
int TJointLayers::GetControlledBy(int layer, bool y) const {
    if (layer < 1 || layer > 16) return 1;
    return (y ? y_ : x_)[static_cast<std::size_t>(layer - 1)];
}

// The rules keep joins one level deep: a destination must not itself follow another layer, and a
// layer that others follow cannot be joined. Example on x: after 2→1, setting 3→2 throws "already
// joined" because entry 2 holds 1. Setting 1→3 throws "Layer 1 is joined by other layers (2)". A
// bad layer number is ignored silently, but a bad destination throws. Unjoining returns early,
// without StoreRanges or OnChange.
void TJointLayers::SetControlledBy(int layer, bool y, int destination) {
    if (layer < 1 || layer > 16) return;
    std::array<int, 16>& table = y ? y_ : x_;
    if (destination < 1 || destination > 16)
        throw ESDLRChartError("Destination layer " + IntToStr(destination) + " is out of range");
    if (destination == layer) {
        table[static_cast<std::size_t>(layer - 1)] = layer;
        return;
    }
    if (table[static_cast<std::size_t>(destination - 1)] != destination)
        throw ESDLRChartError("Destination layer " + IntToStr(destination) + " is already joined");
    AnsiString followers;
    for (int i = 1; i <= 16; ++i)
        if (i != layer && table[static_cast<std::size_t>(i - 1)] == layer)
            followers += (followers.empty() ? "" : ", ") + IntToStr(i);
    if (!followers.empty())
        throw ESDLRChartError("Layer " + IntToStr(layer) + " is joined by other layers (" + followers + ")");
    table[static_cast<std::size_t>(layer - 1)] = destination;
    // The chart receives the destination's range for the joined axis and the layer's own range for
    // the other axis. The arguments go as low x, low y, high x, high y.
    if (chart_) {
        const TScaleProps* xs = chart_->ScaleX(layer);
        const TScaleProps* ys = chart_->ScaleY(layer);
        const TScaleProps* ds = y ? chart_->ScaleY(destination) : chart_->ScaleX(destination);
        if (y)
            chart_->StoreRanges(layer, xs->GetRangeLow(), ds->GetRangeLow(), xs->GetRangeHigh(),
                                ds->GetRangeHigh());
        else
            chart_->StoreRanges(layer, ds->GetRangeLow(), ys->GetRangeLow(), ds->GetRangeHigh(),
                                ys->GetRangeHigh());
    }
    if (OnChange) OnChange(this);
}

// A joint-layers source copies itself through AssignTo, so the copying and the events live in one
// place.
void TJointLayers::Assign(const TPersistent* source) {
    if (const auto* s = dynamic_cast<const TJointLayers*>(source)) {
        s->AssignTo(this);
        return;
    }
    TPersistent::Assign(source);
}

void TJointLayers::AssignTo(TPersistent* destination) const {
    auto* d = dynamic_cast<TJointLayers*>(destination);
    if (!d) {
        TPersistent::AssignTo(destination);
        return;
    }
    // The tables are copied wholesale, without the join checks and without StoreRanges. The
    // source's handler fires, then the destination's; the second is skipped when both are the same
    // object, so nothing fires twice.
    d->x_ = x_;
    d->y_ = y_;
    if (OnChange) OnChange(const_cast<TJointLayers*>(this));
    if (d != this && d->OnChange) d->OnChange(d);
}

// ---------------------------------------------------------------------------------------------
// TBakGndImg

VCL_REGISTER_CLASS(TBakGndImg) {
    // Like the ranges of the axis table, IncludePath comes before Name, so SetName strips a stored
    // path according to the flag that was just read.
    b.Bool("IncludePath", &TBakGndImg::GetIncludePath, &TBakGndImg::SetIncludePath, false)
        .String("Name", &TBakGndImg::GetName, &TBakGndImg::SetName, "")
        .Enum("FillMode", &TBakGndImg::GetFillMode, &TBakGndImg::SetFillMode,
              {"bfSimple", "bfStretch", "bfTile"}, bfStretch)
        .Enum(
            "AreaMode", &TBakGndImg::GetAreaMode, &TBakGndImg::SetAreaMode,
            {"bamNone", "bamLeft", "bamRight", "bamTop", "bamBottom", "bamVStripe", "bamHStripe", "bamRect"},
            bamNone)
        .Color("AreaColor", &TBakGndImg::GetAreaColor, &TBakGndImg::SetAreaColor, 0xDDDDDDu)
        .Float("AreaLeft", &TBakGndImg::GetAreaLeft, &TBakGndImg::SetAreaLeft, -1.0)
        .Float("AreaRight", &TBakGndImg::GetAreaRight, &TBakGndImg::SetAreaRight, 1.0)
        .Float("AreaTop", &TBakGndImg::GetAreaTop, &TBakGndImg::SetAreaTop, 1.0)
        .Float("AreaBottom", &TBakGndImg::GetAreaBottom, &TBakGndImg::SetAreaBottom, -1.0);
}

// There is no hold counter, so Assign raises exactly one change because it writes the fields
// directly.
void TBakGndImg::Changed() {
    if (OnChange) OnChange(this);
}

void TBakGndImg::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TBakGndImg*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // name_ is copied as it stands, together with the source's includePath_, so no path stripping
    // happens here.
    includePath_ = s->includePath_;
    name_ = s->name_;
    fillMode_ = s->fillMode_;
    areaMode_ = s->areaMode_;
    areaColor_ = s->areaColor_;
    areaLeft_ = s->areaLeft_;
    areaRight_ = s->areaRight_;
    areaTop_ = s->areaTop_;
    areaBottom_ = s->areaBottom_;
    Changed();
}

void TBakGndImg::SetName(const AnsiString& v) {
    // Without IncludePath, only the file name part is kept and the directory part is dropped.
    name_ = includePath_ ? v : ExtractFileName(v);
    Changed();
}
void TBakGndImg::SetIncludePath(bool v) {
    includePath_ = v;
    // Turning IncludePath off strips the current path for good; turning it back on cannot restore
    // it.
    if (!v) name_ = ExtractFileName(name_);
    Changed();
}
void TBakGndImg::SetFillMode(TBkgFill v) {
    fillMode_ = v;
    Changed();
}
void TBakGndImg::SetAreaMode(TBGAreaMode v) {
    areaMode_ = v;
    Changed();
}
void TBakGndImg::SetAreaColor(TColor v) {
    areaColor_ = v;
    Changed();
}
void TBakGndImg::SetAreaLeft(double v) {
    // The area setters refuse only NaN and infinities. Nothing keeps left below right or bottom
    // below top.
    if (!std::isfinite(v)) return;
    areaLeft_ = v;
    Changed();
}
void TBakGndImg::SetAreaRight(double v) {
    if (!std::isfinite(v)) return;
    areaRight_ = v;
    Changed();
}
void TBakGndImg::SetAreaTop(double v) {
    if (!std::isfinite(v)) return;
    areaTop_ = v;
    Changed();
}
void TBakGndImg::SetAreaBottom(double v) {
    if (!std::isfinite(v)) return;
    areaBottom_ = v;
    Changed();
}
