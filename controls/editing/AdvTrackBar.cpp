// TAdvTrackBar: property tables, appearance objects, the layout and input logic, the position
// model, interaction and the hint window. Painting is in AdvTrackBarPaint.cpp.
//
// Sections: 1 property tables - 2 appearance objects - 3 layout and input logic - 4 hint window -
// 5 construction and properties - 6 position model - 7 messages and interaction.
#include "editing/AdvTrackBar.h"

#include "vcl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Advtrackbar;

// ---------------------------------------------------------------------------------------------
// 1. Property tables

namespace {
// One name list serves every Gradient and GradientMirror property registered below, so the thumb
// and the buttons publish the same names for TGDIPGradient values.
const std::initializer_list<const char*> kGradientNames = {"ggRadial", "ggVertical", "ggDiagonalForward",
                                                           "ggDiagonalBackward"};
// Shared by the slider's Direction and the bar's own Direction, so both publish one set of names
// for TGradientDirection.
const std::initializer_list<const char*> kDirectionNames = {"gdHorizontal", "gdVertical", "gdHorizontalInOut",
                                                            "gdVerticalInOut"};
} // namespace

// Each entry pairs a published name with its getter, its setter and the default that is streamed
// against. Size is the thumb's extent across the channel and Width its extent along it, which is
// how TrackBarThumbRect uses ThumbSize and ThumbWidth.
VCL_REGISTER_CLASS(TTrackBarThumb) {
    using T = TTrackBarThumb;
    // Colours come in groups for the normal, hot, down and disabled looks, each with a second
    // colour for a gradient and a mirror pair; the numbers are plain TColor values.
    b.Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, 10317632)
        .Color("BorderColorHot", &T::GetBorderColorHot, &T::SetBorderColorHot, 10079963)
        .Color("BorderColorDown", &T::GetBorderColorDown, &T::SetBorderColorDown, 4548219)
        .Color("BorderColorDisabled", &T::GetBorderColorDisabled, &T::SetBorderColorDisabled, clBlack)
        .Color("Color", &T::GetColor, &T::SetColor, 15653832)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo, 16178633)
        .Color("ColorDown", &T::GetColorDown, &T::SetColorDown, 7778289)
        .Color("ColorDownTo", &T::GetColorDownTo, &T::SetColorDownTo, 4296947)
        .Color("ColorHot", &T::GetColorHot, &T::SetColorHot, 15465983)
        .Color("ColorHotTo", &T::GetColorHotTo, &T::SetColorHotTo, 11332863)
        .Color("ColorDisabled", &T::GetColorDisabled, &T::SetColorDisabled, clBlack)
        .Color("ColorDisabledTo", &T::GetColorDisabledTo, &T::SetColorDisabledTo, clBlack)
        .Color("ColorMirror", &T::GetColorMirror, &T::SetColorMirror, 15586496)
        .Color("ColorMirrorTo", &T::GetColorMirrorTo, &T::SetColorMirrorTo, 16245200)
        .Color("ColorMirrorHot", &T::GetColorMirrorHot, &T::SetColorMirrorHot, 5888767)
        .Color("ColorMirrorHotTo", &T::GetColorMirrorHotTo, &T::SetColorMirrorHotTo, 10807807)
        .Color("ColorMirrorDown", &T::GetColorMirrorDown, &T::SetColorMirrorDown, 946929)
        .Color("ColorMirrorDownTo", &T::GetColorMirrorDownTo, &T::SetColorMirrorDownTo, 5021693)
        .Color("ColorMirrorDisabled", &T::GetColorMirrorDisabled, &T::SetColorMirrorDisabled, clBlack)
        .Color("ColorMirrorDisabledTo", &T::GetColorMirrorDisabledTo, &T::SetColorMirrorDisabledTo, clBlack)
        .Enum("Gradient", &T::GetGradient, &T::SetGradient, kGradientNames, ggVertical)
        .Enum("GradientMirror", &T::GetGradientMirror, &T::SetGradientMirror, kGradientNames, ggRadial)
        .Object("Picture", &T::GetPicture)
        .Object("PictureHot", &T::GetPictureHot)
        .Object("PictureDown", &T::GetPictureDown)
        .Object("PictureDisabled", &T::GetPictureDisabled)
        .Bool("ShowAtMinMax", &T::GetShowAtMinMax, &T::SetShowAtMinMax, true)
        .Int("Size", &T::GetSize, &T::SetSize, 15)
        .Int("Width", &T::GetWidth, &T::SetWidth, 10)
        .Enum("Shape", &T::GetShape, &T::SetShape,
              {"tsPointer", "tsRectangle", "tsRoundRect", "tsRound", "tsLine", "tsPointerLeftUp",
               "tsPointerRightUp", "tsTriangle", "tsTriangleLeft", "tsTriangleRight"},
              tsPointer);
}

// Size is the channel's thickness across the bar. Offset is how far TrackBarLayout pushes the
// content away from the near edge (top, or left on a vertical bar).
VCL_REGISTER_CLASS(TTrackBarSlider) {
    using T = TTrackBarSlider;
    // A picture assigned to the slider overrides Size and clears BorderColor through
    // TTrackBarSlider::PictureChanged, so these defaults only hold while Picture is empty.
    b.Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, 12752500)
        .Color("BorderColorDisabled", &T::GetBorderColorDisabled, &T::SetBorderColorDisabled, clBlack)
        .Color("Color", &T::GetColor, &T::SetColor, clWhite)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo, clBlack)
        .Color("ColorDisabled", &T::GetColorDisabled, &T::SetColorDisabled, clBlack)
        .Color("ColorDisabledTo", &T::GetColorDisabledTo, &T::SetColorDisabledTo, clBlack)
        .Color("ColorCompleted", &T::GetColorCompleted, &T::SetColorCompleted, clNone)
        .Color("ColorCompletedTo", &T::GetColorCompletedTo, &T::SetColorCompletedTo, clNone)
        .Color("ColorCompletedDisabled", &T::GetColorCompletedDisabled, &T::SetColorCompletedDisabled, clNone)
        .Color("ColorCompletedDisabledTo", &T::GetColorCompletedDisabledTo, &T::SetColorCompletedDisabledTo,
               clNone)
        .Enum("Direction", &T::GetDirection, &T::SetDirection, kDirectionNames, gdHorizontal)
        .Object("Picture", &T::GetPicture)
        .Object("PictureDisabled", &T::GetPictureDisabled)
        .Object("PictureCompleted", &T::GetPictureCompleted)
        .Object("PictureCompletedDisabled", &T::GetPictureCompletedDisabled)
        .Bool("PictureStretched", &T::GetPictureStretched, &T::SetPictureStretched, false)
        .Int("Size", &T::GetSize, &T::SetSize, 2)
        .Bool("Border3D", &T::GetBorder3D, &T::SetBorder3D, true)
        .Bool("Rounded", &T::GetRounded, &T::SetRounded, false)
        .Bool("Visible", &T::GetVisible, &T::SetVisible, true)
        .Int("Offset", &T::GetOffset, &T::SetOffset, 10);
}

// Size is the thickness of a tick strip, and Spacing is the gap that TrackBarLayout leaves between
// the strips and the slider. A ShowImageAtSteps of 1 lets every value through the step filter in
// TrackBarTicks.
VCL_REGISTER_CLASS(TTrackBarTick) {
    using T = TTrackBarTick;
    b.Color("Color", &T::GetColor, &T::SetColor, clBlack)
        .Color("ColorDisabled", &T::GetColorDisabled, &T::SetColorDisabled, clBlack)
        .Object("Font", &T::GetFont)
        .Bool("Line3D", &T::GetLine3D, &T::SetLine3D, false)
        .Object("Picture", &T::GetPicture)
        .Object("PictureDisabled", &T::GetPictureDisabled)
        .Enum("Position", &T::GetPosition, &T::SetPosition, {"tmBottomRight", "tmTopLeft", "tmBoth"},
              tmBottomRight)
        .Bool("RotateFontVert", &T::GetRotateFontVert, &T::SetRotateFontVert, true)
        .Enum("Style", &T::GetStyle, &T::SetStyle, {"tsNone", "tsAuto", "tsManual"}, tsAuto)
        .Bool("ShowText", &T::GetShowText, &T::SetShowText, false)
        .Bool("ShowImageAtThumbOnly", &T::GetShowImageAtThumbOnly, &T::SetShowImageAtThumbOnly, false)
        .Int("ShowImageAtSteps", &T::GetShowImageAtSteps, &T::SetShowImageAtSteps, 1)
        .Int("Spacing", &T::GetSpacing, &T::SetSpacing, 8)
        .Int("Size", &T::GetSize, &T::SetSize, 4);
}

// Buttons default to hidden. InitRepeatPause is the first timer delay in milliseconds and
// RepeatPause each later one. Step is how far StepUp and StepDown move, and Size is each button's
// length along the channel.
VCL_REGISTER_CLASS(TTrackBarButtons) {
    using T = TTrackBarButtons;
    b.Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, 9262895)
        .Color("BorderColorHot", &T::GetBorderColorHot, &T::SetBorderColorHot, 10079963)
        .Color("BorderColorDown", &T::GetBorderColorDown, &T::SetBorderColorDown, 4548219)
        .Color("Color", &T::GetColor, &T::SetColor, 15653832)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo, 16178633)
        .Color("ColorHot", &T::GetColorHot, &T::SetColorHot, 15465983)
        .Color("ColorHotTo", &T::GetColorHotTo, &T::SetColorHotTo, 11332863)
        .Color("ColorDown", &T::GetColorDown, &T::SetColorDown, 7778289)
        .Color("ColorDownTo", &T::GetColorDownTo, &T::SetColorDownTo, 4296947)
        .Color("ColorMirror", &T::GetColorMirror, &T::SetColorMirror, 15586496)
        .Color("ColorMirrorTo", &T::GetColorMirrorTo, &T::SetColorMirrorTo, 16245200)
        .Color("ColorMirrorHot", &T::GetColorMirrorHot, &T::SetColorMirrorHot, 5888767)
        .Color("ColorMirrorHotTo", &T::GetColorMirrorHotTo, &T::SetColorMirrorHotTo, 10807807)
        .Color("ColorMirrorDown", &T::GetColorMirrorDown, &T::SetColorMirrorDown, 946929)
        .Color("ColorMirrorDownTo", &T::GetColorMirrorDownTo, &T::SetColorMirrorDownTo, 5021693)
        .Enum("Gradient", &T::GetGradient, &T::SetGradient, kGradientNames, ggVertical)
        .Enum("GradientMirror", &T::GetGradientMirror, &T::SetGradientMirror, kGradientNames, ggVertical)
        .Object("MinPicture", &T::GetMinPicture)
        .Object("MinPictureHot", &T::GetMinPictureHot)
        .Object("MinPictureDown", &T::GetMinPictureDown)
        .Object("MaxPicture", &T::GetMaxPicture)
        .Object("MaxPictureHot", &T::GetMaxPictureHot)
        .Object("MaxPictureDown", &T::GetMaxPictureDown)
        .Int("InitRepeatPause", &T::GetInitRepeatPause, &T::SetInitRepeatPause, 400)
        .Int("RepeatPause", &T::GetRepeatPause, &T::SetRepeatPause, 100)
        .Bool("RepeatClick", &T::GetRepeatClick, &T::SetRepeatClick, true)
        .Bool("RotateText", &T::GetRotateText, &T::SetRotateText, true)
        .Bool("Visible", &T::GetVisible, &T::SetVisible, false)
        .Int("Size", &T::GetSize, &T::SetSize, 20)
        .Enum("Shape", &T::GetShape, &T::SetShape, {"bsRound", "bsRectangle"}, bsRound)
        .Int("Spacing", &T::GetSpacing, &T::SetSpacing, 2)
        .Int("Step", &T::GetStep, &T::SetStep, 1);
}

// Format goes through Format with the position as its one argument, so the default shows position
// 7 as "Pos: 7". Spacing is added to the text height to give the label band its thickness.
VCL_REGISTER_CLASS(TTrackBarLabel) {
    using T = TTrackBarLabel;
    b.Bool("Visible", &T::GetVisible, &T::SetVisible, false)
        .Enum("Position", &T::GetPosition, &T::SetPosition,
              {"lpTopCenter", "lpTopLeft", "lpTopRight", "lpBottomCenter", "lpBottomLeft", "lpBottomRight"},
              lpTopCenter)
        .Object("Font", &T::GetFont)
        .String("Format", &T::GetFormat, &T::SetFormat, "Pos: %d")
        .Int("Spacing", &T::GetSpacing, &T::SetSpacing, 4);
}

// Registered with no published properties of its own.
VCL_REGISTER_CLASS(TTrackHintWindow) {}

// The base bar publishes nothing itself; TAdvTrackBar publishes the properties.
VCL_REGISTER_CLASS(TCustomTrackBar) {}

VCL_REGISTER_CLASS(TAdvTrackBar) {
    using T = TAdvTrackBar;
    // The shared windowed-control properties are published first, and the bar's own properties
    // after them.
    Vcl::PublishWinControlProps(b);
    // Min 0 and Max 10 give eleven positions. Position is set through a lambda, and that lambda
    // still calls SetPosition, which clamps to Min..Max and fires OnChange.
    b.Int("Min", &T::GetMin, &T::SetMin, 0)
        .Int("Max", &T::GetMax, &T::SetMax, 10)
        .Int(
            "Position", &T::GetPosition, [](T* t, int v) { t->SetPosition(v); }, 0)
        .Int("PageSize", &T::GetPageSize, &T::SetPageSize, 1)
        .Enum("Orientation", &T::GetOrientation, &T::SetOrientation, {"trHorizontal", "trVertical"},
              trHorizontal)
        .Object("Slider", &T::GetSlider)
        .Object("Thumb", &T::GetThumb)
        .Object("TickMark", &T::GetTickMark)
        .Object("Buttons", &T::GetButtons)
        .Object("TrackLabel", &T::GetTrackLabel)
        .Object("BackGround", &T::GetBackGround)
        .Object("BackGroundDisabled", &T::GetBackGroundDisabled)
        .Bool("BackGroundStretched", &T::GetBackGroundStretched, &T::SetBackGroundStretched, false)
        .Object("RateActive", &T::GetRateActive)
        .Object("RateInActive", &T::GetRateInActive)
        .Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, clNone)
        .Color("BorderColorDisabled", &T::GetBorderColorDisabled, &T::SetBorderColorDisabled, clNone)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo, clNone)
        .Color("ColorDisabled", &T::GetColorDisabled, &T::SetColorDisabled, clNone)
        .Color("ColorDisabledTo", &T::GetColorDisabledTo, &T::SetColorDisabledTo, clNone)
        .Enum("Direction", &T::GetDirection, &T::SetDirection, kDirectionNames, gdHorizontal)
        .Bool("Transparent", &T::GetTransparent, &T::SetTransparent, true)
        .Bool("ShowFocus", &T::GetShowFocus, &T::SetShowFocus, false)
        .template Component<TCustomImageList>("TickImages", &T::GetTickImages, &T::SetTickImages)
        .Bool("TrackHint", &T::GetTrackHint, &T::SetTrackHint, false)
        .String("Version", &T::GetVersion, &T::SetVersion, "1.0.0.0")
        .Event("OnChange", &T::OnChange)
        .Event("OnDrawTick", &T::OnDrawTick)
        .Event("OnGetTrackHint", &T::OnGetTrackHint);
}

// ---------------------------------------------------------------------------------------------
// 2. Appearance objects

#define TB_SETTER(Class, Name, Type)                                                                         \
    void Class::Set##Name(Type value) {                                                                      \
        if (value == f##Name) return;                                                                        \
        f##Name = value;                                                                                     \
        Changed();                                                                                           \
    }
// Sizes and distances: kept within the coordinate range, so the layout's sums stay in int.
#define TB_SIZE_SETTER(Class, Name)                                                                          \
    void Class::Set##Name(int value) {                                                                       \
        value = std::clamp(value, -CoordinateLimit, CoordinateLimit);                                        \
        if (value == f##Name) return;                                                                        \
        f##Name = value;                                                                                     \
        Changed();                                                                                           \
    }
// Stored without notification: the next paint shows it.
#define TB_FIELD(Class, Name, Type)                                                                          \
    void Class::Set##Name(Type value) {                                                                      \
        f##Name = value;                                                                                     \
    }

namespace {
// Calls the handler only when one is assigned.
void Fire(const TNotifyEvent& e, TObject* sender) {
    if (e) e(sender);
}
// A picture's size, decoded when needed; (0, 0) when it is empty.
TSize PictureSize(TGDIPPicture* p) {
    // A null picture or an empty one has no size, so callers can pass any picture without checking
    // it first.
    if (!p || p->GetEmpty()) return TSize{0, 0};
    // Zero width and height are taken to mean the sizes were never computed, so GetImageSizes is
    // asked to fill them in before they are read.
    if (p->GetWidth() == 0 && p->GetHeight() == 0) p->GetImageSizes();
    // The sizes are bounded to 0..CoordinateLimit, which keeps the layout's int sums from
    // overflowing even for a huge or bad image.
    return TSize{std::clamp(p->GetWidth(), 0, CoordinateLimit),
                 std::clamp(p->GetHeight(), 0, CoordinateLimit)};
}
bool IsVertical(const TCustomTrackBar* bar) {
    // A null owner counts as horizontal.
    return bar && bar->GetOrientation() == trVertical;
}
} // namespace

// Thumb
TTrackBarThumb::TTrackBarThumb(TCustomTrackBar* owner)
    : owner_(owner), picture_(std::make_unique<TGDIPPicture>()),
      pictureHot_(std::make_unique<TGDIPPicture>()), pictureDown_(std::make_unique<TGDIPPicture>()),
      pictureDisabled_(std::make_unique<TGDIPPicture>()) {
    // All four pictures report to PictureChanged. Only the normal picture changes the thumb's
    // size, though; the hot, down and disabled ones just cause a repaint.
    for (TGDIPPicture* p : {picture_.get(), pictureHot_.get(), pictureDown_.get(), pictureDisabled_.get()})
        p->OnChange = [this](TObject*) { PictureChanged(); };
}
TTrackBarThumb::~TTrackBarThumb() = default;

// The bar sets OnChange to AppearanceChanged, so every notifying setter ends in an Invalidate of
// the bar.
void TTrackBarThumb::Changed() {
    Fire(OnChange, this);
}

void TTrackBarThumb::PictureChanged() {
    // With a normal picture the thumb takes the picture's size. On a horizontal bar a 12x20
    // picture gives Width 12 along the channel and Size 20 across it, and a vertical bar swaps the
    // two. The fields are written directly because SetSize and SetWidth refuse changes while a
    // picture is set.
    if (!picture_->GetEmpty() && owner_) {
        const TSize s = PictureSize(picture_.get());
        if (IsVertical(owner_)) {
            fWidth = s.cy;
            fSize = s.cx;
        } else {
            fSize = s.cy;
            fWidth = s.cx;
        }
    }
    // This is reached even when the picture was cleared. The size then keeps the picture's last
    // dimensions, but the bar still repaints.
    Changed();
}

void TTrackBarThumb::Assign(const TPersistent* source) {
    // A source of any other type goes to TPersistent::Assign.
    const auto* s = dynamic_cast<const TTrackBarThumb*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // ShowAtMinMax is kept from the receiving thumb: it is saved before the property copy and
    // written back after it.
    const bool keep = fShowAtMinMax;
    Vcl::AssignProperties(this, s);
    fShowAtMinMax = keep;
}

// Each generated setter notifies only when the value actually changes, so assigning the same
// colour again does not repaint.
TB_SETTER(TTrackBarThumb, BorderColor, TColor)
TB_SETTER(TTrackBarThumb, BorderColorHot, TColor)
TB_SETTER(TTrackBarThumb, BorderColorDown, TColor)
TB_SETTER(TTrackBarThumb, BorderColorDisabled, TColor)
TB_SETTER(TTrackBarThumb, Color, TColor)
TB_SETTER(TTrackBarThumb, ColorTo, TColor)
TB_SETTER(TTrackBarThumb, ColorDown, TColor)
TB_SETTER(TTrackBarThumb, ColorDownTo, TColor)
TB_SETTER(TTrackBarThumb, ColorHot, TColor)
TB_SETTER(TTrackBarThumb, ColorHotTo, TColor)
TB_SETTER(TTrackBarThumb, ColorDisabled, TColor)
TB_SETTER(TTrackBarThumb, ColorDisabledTo, TColor)
TB_SETTER(TTrackBarThumb, ColorMirror, TColor)
TB_SETTER(TTrackBarThumb, ColorMirrorTo, TColor)
TB_FIELD(TTrackBarThumb, ColorMirrorHot, TColor)
TB_FIELD(TTrackBarThumb, ColorMirrorHotTo, TColor)
TB_FIELD(TTrackBarThumb, ColorMirrorDown, TColor)
TB_FIELD(TTrackBarThumb, ColorMirrorDownTo, TColor)
TB_SETTER(TTrackBarThumb, ColorMirrorDisabled, TColor)
TB_SETTER(TTrackBarThumb, ColorMirrorDisabledTo, TColor)
TB_SETTER(TTrackBarThumb, Gradient, TGDIPGradient)
TB_SETTER(TTrackBarThumb, GradientMirror, TGDIPGradient)
TB_SETTER(TTrackBarThumb, ShowAtMinMax, bool)
TB_SETTER(TTrackBarThumb, Shape, TThumbShape)

void TTrackBarThumb::SetSize(int value) {
    // The value is clamped first, so the equality test compares against the value that would
    // actually be stored.
    value = std::clamp(value, -CoordinateLimit, CoordinateLimit);
    // While the normal picture is set, its dimensions decide the size and assignments are ignored.
    // This also keeps streamed values from overriding what PictureChanged derived.
    if (!picture_->GetEmpty() || value == fSize) return;
    fSize = value;
    Changed();
}

void TTrackBarThumb::SetWidth(int value) {
    value = std::clamp(value, -CoordinateLimit, CoordinateLimit);
    // Follows the same rule as SetSize: ignored while a picture is set, and clamped to the
    // coordinate range otherwise.
    if (!picture_->GetEmpty() || value == fWidth) return;
    fWidth = value;
    Changed();
}

// Slider
TTrackBarSlider::TTrackBarSlider(TCustomTrackBar* owner)
    : owner_(owner), picture_(std::make_unique<TGDIPPicture>()),
      pictureDisabled_(std::make_unique<TGDIPPicture>()), pictureCompleted_(std::make_unique<TGDIPPicture>()),
      pictureCompletedDisabled_(std::make_unique<TGDIPPicture>()) {
    // All four slider pictures report changes, but only the normal Picture resizes the slider.
    for (TGDIPPicture* p :
         {picture_.get(), pictureDisabled_.get(), pictureCompleted_.get(), pictureCompletedDisabled_.get()})
        p->OnChange = [this](TObject*) { PictureChanged(); };
}
TTrackBarSlider::~TTrackBarSlider() = default;

void TTrackBarSlider::Changed() {
    Fire(OnChange, this);
}

void TTrackBarSlider::PictureChanged() {
    // A slider picture sets the channel thickness to its height on a horizontal bar or its width
    // on a vertical one. It also sets BorderColor to clNone directly, without going through the
    // setter.
    if (!picture_->GetEmpty()) {
        const TSize s = PictureSize(picture_.get());
        // There is no owner check here: IsVertical treats a null owner as horizontal.
        fSize = IsVertical(owner_) ? s.cx : s.cy;
        fBorderColor = clNone;
    }
    Changed();
}

void TTrackBarSlider::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TTrackBarSlider*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // Direction is kept from the receiving slider and not taken from the source.
    const TGradientDirection keep = fDirection;
    Vcl::AssignProperties(this, s);
    fDirection = keep;
}

TB_SETTER(TTrackBarSlider, BorderColor, TColor)
TB_SETTER(TTrackBarSlider, BorderColorDisabled, TColor)
TB_SETTER(TTrackBarSlider, Color, TColor)
TB_SETTER(TTrackBarSlider, ColorTo, TColor)
TB_SETTER(TTrackBarSlider, ColorDisabled, TColor)
TB_SETTER(TTrackBarSlider, ColorDisabledTo, TColor)
TB_SETTER(TTrackBarSlider, ColorCompleted, TColor)
TB_SETTER(TTrackBarSlider, ColorCompletedTo, TColor)
TB_SETTER(TTrackBarSlider, ColorCompletedDisabled, TColor)
TB_SETTER(TTrackBarSlider, ColorCompletedDisabledTo, TColor)
TB_SETTER(TTrackBarSlider, Direction, TGradientDirection)
TB_SETTER(TTrackBarSlider, PictureStretched, bool)
TB_SIZE_SETTER(TTrackBarSlider, Size)
TB_SETTER(TTrackBarSlider, Border3D, bool)
TB_SETTER(TTrackBarSlider, Rounded, bool)
TB_SETTER(TTrackBarSlider, Visible, bool)
TB_SIZE_SETTER(TTrackBarSlider, Offset)

// Tick
TTrackBarTick::TTrackBarTick(TCustomTrackBar* owner)
    : owner_(owner), font_(std::make_unique<TFont>()), picture_(std::make_unique<TGDIPPicture>()),
      pictureDisabled_(std::make_unique<TGDIPPicture>()) {
    // Each tick object starts with the Tahoma face. Any font change is forwarded to the bar, whose
    // TickChanged re-measures the tick text height.
    font_->SetName("Tahoma");
    font_->OnChange = [this](TObject*) { Changed(); };
}
TTrackBarTick::~TTrackBarTick() = default;

void TTrackBarTick::Changed() {
    Fire(OnChange, this);
}

void TTrackBarTick::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TTrackBarTick*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // RotateFontVert is kept from the receiving object across the copy.
    const bool keep = fRotateFontVert;
    Vcl::AssignProperties(this, s);
    fRotateFontVert = keep;
}

TB_SETTER(TTrackBarTick, Color, TColor)
TB_SETTER(TTrackBarTick, ColorDisabled, TColor)
TB_SETTER(TTrackBarTick, Line3D, bool)
TB_SETTER(TTrackBarTick, Position, TTickMark)
TB_SETTER(TTrackBarTick, RotateFontVert, bool)
TB_SETTER(TTrackBarTick, Style, TTickStyle)
TB_SETTER(TTrackBarTick, ShowText, bool)
TB_SETTER(TTrackBarTick, ShowImageAtThumbOnly, bool)
TB_SETTER(TTrackBarTick, ShowImageAtSteps, int)
TB_SIZE_SETTER(TTrackBarTick, Spacing)
TB_SIZE_SETTER(TTrackBarTick, Size)

// Buttons
TTrackBarButtons::TTrackBarButtons(TCustomTrackBar* owner)
    : owner_(owner), minPicture_(std::make_unique<TGDIPPicture>()),
      minPictureHot_(std::make_unique<TGDIPPicture>()), minPictureDown_(std::make_unique<TGDIPPicture>()),
      maxPicture_(std::make_unique<TGDIPPicture>()), maxPictureHot_(std::make_unique<TGDIPPicture>()),
      maxPictureDown_(std::make_unique<TGDIPPicture>()) {
    // Only the normal min and max pictures are hooked. The hot and down pictures do not resize the
    // buttons.
    minPicture_->OnChange = [this](TObject*) { PictureChanged(); };
    maxPicture_->OnChange = [this](TObject*) { PictureChanged(); };
}
TTrackBarButtons::~TTrackBarButtons() = default;

void TTrackBarButtons::Changed() {
    Fire(OnChange, this);
}

void TTrackBarButtons::PictureChanged() {
    // The min picture wins when both are set. A button's length comes from the picture's width on
    // a horizontal bar and its height on a vertical one, matching how TrackBarLayout cuts buttons
    // along the channel.
    if ((!minPicture_->GetEmpty() || !maxPicture_->GetEmpty()) && owner_) {
        TGDIPPicture* p = !minPicture_->GetEmpty() ? minPicture_.get() : maxPicture_.get();
        const TSize s = PictureSize(p);
        fSize = IsVertical(owner_) ? s.cy : s.cx;
    }
    Changed();
}

void TTrackBarButtons::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TTrackBarButtons*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // Both gradients are kept from the receiving object while everything else is copied.
    const TGDIPGradient g = fGradient, gm = fGradientMirror;
    Vcl::AssignProperties(this, s);
    fGradient = g;
    fGradientMirror = gm;
}

TB_SETTER(TTrackBarButtons, BorderColor, TColor)
TB_SETTER(TTrackBarButtons, BorderColorHot, TColor)
TB_SETTER(TTrackBarButtons, BorderColorDown, TColor)
TB_SETTER(TTrackBarButtons, Color, TColor)
TB_SETTER(TTrackBarButtons, ColorTo, TColor)
TB_SETTER(TTrackBarButtons, ColorHot, TColor)
TB_SETTER(TTrackBarButtons, ColorHotTo, TColor)
TB_SETTER(TTrackBarButtons, ColorDown, TColor)
TB_SETTER(TTrackBarButtons, ColorDownTo, TColor)
TB_FIELD(TTrackBarButtons, ColorMirror, TColor)
TB_FIELD(TTrackBarButtons, ColorMirrorTo, TColor)
TB_FIELD(TTrackBarButtons, ColorMirrorHot, TColor)
TB_FIELD(TTrackBarButtons, ColorMirrorHotTo, TColor)
TB_FIELD(TTrackBarButtons, ColorMirrorDown, TColor)
TB_FIELD(TTrackBarButtons, ColorMirrorDownTo, TColor)
TB_SETTER(TTrackBarButtons, Gradient, TGDIPGradient)
TB_SETTER(TTrackBarButtons, GradientMirror, TGDIPGradient)
TB_FIELD(TTrackBarButtons, InitRepeatPause, int)
TB_FIELD(TTrackBarButtons, RepeatPause, int)
TB_FIELD(TTrackBarButtons, RepeatClick, bool)
TB_SETTER(TTrackBarButtons, RotateText, bool)
TB_SETTER(TTrackBarButtons, Visible, bool)
TB_SETTER(TTrackBarButtons, Shape, TTrackButtonShape)
TB_SIZE_SETTER(TTrackBarButtons, Spacing)
TB_FIELD(TTrackBarButtons, Step, int)

void TTrackBarButtons::SetSize(int value) {
    value = std::clamp(value, -CoordinateLimit, CoordinateLimit);
    // Ignored while either normal picture is set, since the picture decides the length.
    if (!minPicture_->GetEmpty() || !maxPicture_->GetEmpty() || value == fSize) return;
    fSize = value;
    Changed();
}

// Label
TTrackBarLabel::TTrackBarLabel(TCustomTrackBar* owner) : owner_(owner), font_(std::make_unique<TFont>()) {
    // Same font setup as the ticks. A font change repaints the bar, and the label is re-measured
    // whenever Geometry runs.
    font_->SetName("Tahoma");
    font_->OnChange = [this](TObject*) { Changed(); };
}
TTrackBarLabel::~TTrackBarLabel() = default;

void TTrackBarLabel::Changed() {
    Fire(OnChange, this);
}

void TTrackBarLabel::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TTrackBarLabel*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // Spacing is kept from the receiving label across the copy.
    const int keep = fSpacing;
    Vcl::AssignProperties(this, s);
    fSpacing = keep;
}

TB_SETTER(TTrackBarLabel, Visible, bool)
TB_SETTER(TTrackBarLabel, Position, TLabelPosition)
TB_SIZE_SETTER(TTrackBarLabel, Spacing)
TB_SETTER(TTrackBarLabel, Format, const AnsiString&)

#undef TB_SETTER
#undef TB_SIZE_SETTER
#undef TB_FIELD

// ---------------------------------------------------------------------------------------------
// 3. Layout and input logic

namespace {
// Nearest integer, ties to the even one.
std::int64_t Nearest(double v) {
    // For example, 2.5 becomes 2 and 3.5 becomes 4 under the default rounding mode.
    return static_cast<std::int64_t>(std::nearbyint(v));
}
// Max - Min for every division: at least 1.
std::int64_t Range(int min, int max) {
    // The subtraction is done in 64 bits because Min INT_MIN and Max INT_MAX give 4294967295,
    // which int cannot hold. Equal or reversed bounds give 1, so nothing divides by zero.
    return std::max<std::int64_t>(static_cast<std::int64_t>(max) - min, 1);
}
int Clamp(std::int64_t v, int min, int max) {
    if (v < min) return min;
    if (v > max) return max;
    return static_cast<int>(v);
}
bool TopLabel(TLabelPosition p) {
    return p == lpTopCenter || p == lpTopLeft || p == lpTopRight;
}
} // namespace

// Builds every rectangle from the geometry alone, in dependency order: inner area, buttons,
// content, top ticks, slider, bottom ticks, thumb, label. Each step reads rectangles the earlier
// steps produced. Parts that are absent stay NoRect.
TTrackBarLayout TrackBarLayout(const TTrackBarGeometry& g) {
    TTrackBarLayout l;
    // Border and margin are inset on all four sides. For example, border 0 and margin 2 on a
    // 150x26 client give Inner (2, 2, 148, 24).
    const int e = g.Border + g.Margin;
    const TRect in(e, e, g.Width - e, g.Height - e);
    l.Inner = in;
    const bool v = g.Vertical;
    // Buttons take the full inner thickness at the two ends. Min sits at the left, or the bottom
    // on a vertical bar, and Max at the right, or the top, so Min is always where low values are.
    if (g.ButtonsVisible) {
        const int s = g.ButtonSize;
        l.MinButton = v ? TRect(in.Left, in.Bottom - s, in.Right, in.Bottom)
                        : TRect(in.Left, in.Top, in.Left + s, in.Bottom);
        l.MaxButton = v ? TRect(in.Left, in.Top, in.Right, in.Top + s)
                        : TRect(in.Right - s, in.Top, in.Right, in.Bottom);
    }
    TRect c = in;
    // The content moves away from the near edge by SliderOffset, and then by the label height plus
    // 1 when a top label takes that room.
    if (v)
        c.Left += g.SliderOffset;
    else
        c.Top += g.SliderOffset;
    if (g.LabelVisible && TopLabel(g.LabelPosition)) {
        if (v)
            c.Left += g.LabelTextWidth + 1;
        else
            c.Top += g.LabelTextHeight + 1;
    }
    // Buttons shorten the content along the channel. For example, Inner.Left 2, ButtonSize 20 and
    // ButtonSpacing 2 put the min button at 2..22 and start the content at 24.
    if (g.ButtonsVisible) {
        if (v) {
            c.Top = l.MaxButton.Bottom + g.ButtonSpacing;
            c.Bottom = l.MinButton.Top - g.ButtonSpacing;
        } else {
            c.Left = l.MinButton.Right + g.ButtonSpacing;
            c.Right = l.MaxButton.Left - g.ButtonSpacing;
        }
    }
    l.Content = c;

    // Tick strips are inset by half a thumb at both ends, so the first tick lies under the thumb's
    // centre when it sits at Min.
    const int hw = g.ThumbWidth / 2;
    // When tick text is shown, the strip is thick enough for the marks and one line of text.
    const int t = g.TickSize + (g.TickShowText ? g.TickTextHeight : 0);
    const bool ticks = g.TickStyle != tsNone;
    // Across-the-channel helpers: a strip of thickness n starting at s, spanning along.
    auto tickStrip = [&](int s) {
        return v ? TRect(s, c.Top + hw, s + t, c.Bottom - hw) : TRect(c.Left + hw, s, c.Right - hw, s + t);
    };
    auto farEdge = [&](const TRect& r) { return v ? r.Right : r.Bottom; };
    auto nearEdge = [&](const TRect& r) { return v ? r.Left : r.Top; };
    // The top or left strip starts at the content's near edge.
    if (ticks && (g.TickPosition == tmTopLeft || g.TickPosition == tmBoth))
        l.TickTopLeft = tickStrip(nearEdge(c));
    const bool hasTopTicks = l.TickTopLeft != NoRect;
    // The slider appears only with a positive size while it is visible. It starts TickSpacing past
    // the top strip when there is one, and at the content's near edge otherwise.
    if (g.SliderSize >= 1 && g.SliderVisible) {
        const int s = hasTopTicks ? farEdge(l.TickTopLeft) + g.TickSpacing : nearEdge(c);
        l.Slider =
            v ? TRect(s, c.Top, s + g.SliderSize, c.Bottom) : TRect(c.Left, s, c.Right, s + g.SliderSize);
    }
    const bool hasSlider = l.Slider != NoRect;
    // The bottom strip follows the slider, less 1 for a 3D border, then TickSpacing. For example,
    // a slider ending at 26 with Border3D and spacing 8 starts it at 33. With no slider it goes
    // two spacings past the top strip, or else at the near edge.
    if (ticks && (g.TickPosition == tmBottomRight || g.TickPosition == tmBoth)) {
        int s = nearEdge(c);
        if (hasSlider)
            s = farEdge(l.Slider) - (g.SliderBorder3D ? 1 : 0) + g.TickSpacing;
        else if (hasTopTicks)
            s = farEdge(l.TickTopLeft) + 2 * g.TickSpacing;
        l.TickBottomRight = tickStrip(s);
    }
    // The thumb comes last among the channel parts because it is centred on the slider or aligned
    // to the strips just built.
    l.Thumb = TrackBarThumbRect(g, l, g.Position);

    if (g.LabelVisible) {
        const int h = g.LabelTextHeight, w = g.LabelTextWidth;
        int a;
        // A top label uses the band that the content was pushed away from. A bottom label goes
        // below the bottom ticks, else the slider, else at the content's near edge.
        if (TopLabel(g.LabelPosition))
            a = nearEdge(in) + g.SliderOffset;
        else if (l.TickBottomRight != NoRect)
            a = farEdge(l.TickBottomRight) + 1;
        else if (hasSlider)
            a = farEdge(l.Slider) + 1;
        else
            a = nearEdge(c);
        // The band runs the full inner length, with a thickness of the text height plus Spacing.
        TRect r = v ? TRect(a, in.Top, a + h + g.LabelSpacing, in.Bottom)
                    : TRect(in.Left, a, in.Right, a + h + g.LabelSpacing);
        l.Label = r;
        const bool left = g.LabelPosition == lpTopLeft || g.LabelPosition == lpBottomLeft;
        const bool right = g.LabelPosition == lpTopRight || g.LabelPosition == lpBottomRight;
        // LabelText narrows the band along the channel to the text plus 5 pixels. Centred, a
        // 146-wide band and 40-wide text give Left += 53 and Right = Left + 45.
        if (!v) {
            if (left)
                r.Right = r.Left + w + 5;
            else if (right)
                r.Left = r.Right - w - 5;
            else {
                r.Left += (r.Width() - w) / 2;
                r.Right = r.Left + w + 5;
            }
        } else {
            const int top = r.Top, bottom = r.Bottom;
            if (left) {
                r.Top = bottom;
                r.Bottom = bottom - w - 5;
            } else if (right) {
                r.Bottom = top;
                r.Top = top + w + 5;
            } else {
                r.Bottom = top + (bottom - top - w) / 2;
                r.Top = r.Bottom + w + 5;
            }
        }
        l.LabelText = r;
    }
    return l;
}

// Along the channel the thumb moves over span = content length minus thumb width, with offset span
// × (position − Min) / range computed in 64 bits. For example, width 100, thumb 10, range 10 and
// position 3 give offset 27. A vertical thumb is measured upward from the content's bottom.
TRect TrackBarThumbRect(const TTrackBarGeometry& g, const TTrackBarLayout& l, int position) {
    const TRect& c = l.Content;
    const bool v = g.Vertical;
    const std::int64_t span = (v ? c.Height() : c.Width()) - g.ThumbWidth;
    const std::int64_t off =
        g.Max > g.Min ? span * (static_cast<std::int64_t>(position) - g.Min) / Range(g.Min, g.Max) : 0;
    TRect r;
    if (v) {
        r.Bottom = static_cast<int>(c.Bottom - off);
        r.Top = r.Bottom - g.ThumbWidth;
    } else {
        r.Left = static_cast<int>(c.Left + off);
        r.Right = r.Left + g.ThumbWidth;
    }
    int s;
    auto start = [&](const TRect& x) { return v ? x.Left : x.Top; };
    // Across the channel the thumb is centred on the slider when there is one. For example, a
    // slider top of 10 with height 2 and a thumb size of 15 give 10 + 1 − 7 = 4. Without a slider
    // it aligns to the content, to the top strip offset by TickSpacing, or to the bottom strip.
    if (l.Slider != NoRect) {
        const int thick = v ? l.Slider.Width() : l.Slider.Height();
        s = start(l.Slider) + thick / 2 - g.ThumbSize / 2;
    } else if (g.TickStyle == tsNone) {
        s = start(c);
    } else if (l.TickTopLeft != NoRect) {
        s = g.TickSpacing + start(l.TickTopLeft) - g.ThumbSize / 2;
    } else {
        s = start(l.TickBottomRight);
    }
    int e = s + g.ThumbSize;
    // A line thumb with no picture spans the whole thickness, from the inner near edge to the
    // client size minus the border.
    if (g.ThumbLine) {
        s = start(l.Inner);
        e = (v ? g.Width : g.Height) - g.Border;
    }
    if (v) {
        r.Left = s;
        r.Right = e;
    } else {
        r.Top = s;
        r.Bottom = e;
    }
    return r;
}

// Returns each tick's value and pixel offset for the ticks inside the window [firstOffset,
// lastOffset], where an offset is round(span / range × (value − Min)). Only multiples of
// showImageAtSteps are placed. The walk's cost follows the window's pixels rather than the number
// of values, so Min 0 and Max 1e9 on 100 pixels stay cheap.
std::vector<TTickPlace> TrackBarTicks(int min, int max, int position, int contentLength, int thumbWidth,
                                      int showImageAtSteps, bool atThumbOnly, int firstOffset,
                                      int lastOffset) {
    std::vector<TTickPlace> out;
    // Reversed bounds or a reversed window yield no ticks.
    if (min > max || firstOffset > lastOffset) return out;
    const std::int64_t span = static_cast<std::int64_t>(contentLength) - thumbWidth;
    const double scale = static_cast<double>(span) / static_cast<double>(Range(min, max));
    auto offset = [&](std::int64_t v) { return Nearest(scale * static_cast<double>(v - min)); };
    auto add = [&](std::int64_t v) {
        out.push_back(TTickPlace{static_cast<int>(v), static_cast<int>(offset(v))});
    };
    // In thumb-only mode at most one tick is placed: the position itself, if it is in range,
    // passes the step filter and falls inside the window.
    if (atThumbOnly) {
        if (position >= min && position <= max &&
            (showImageAtSteps <= 1 || position % showImageAtSteps == 0)) {
            const std::int64_t o = offset(position);
            if (o >= firstOffset && o <= lastOffset) add(position);
        }
        return out;
    }
    // Only the multiples of the step pass the filter: visit those alone.
    const std::int64_t step = std::max(showImageAtSteps, 1);
    std::int64_t first = min;
    if (step > 1) {
        // Min is rounded up to a multiple of the step, and the double modulo keeps this right for
        // negative values. For example, Min −7 with step 5 gives remainder 3, so the first tick is
        // −5.
        const std::int64_t r = ((first % step) + step) % step;
        if (r) first += step - r;
    }
    if (first > max) return out;
    // The number of multiples from the first one to Max. For example, −5..10 with step 5 gives 4.
    const std::int64_t count = (static_cast<std::int64_t>(max) - first) / step + 1;
    // The offsets can take |span| + 1 distinct pixels, 0 through |span|.
    const std::int64_t pixels = std::abs(span) + 1;
    // A bar shorter than its thumb runs its offsets below 0: walk their distance from 0, and the
    // shown window in the same terms, within the pixels the ticks can take.
    const std::int64_t dir = span < 0 ? -1 : 1;
    const double ascale = std::fabs(scale);
    auto distance = [&](std::int64_t v) { return dir * offset(v); };
    // The window is clipped to 0..pixels − 1 in distance terms. With a negative span the bounds
    // are negated and swapped; for example, a window −2..0 becomes 0..2.
    const std::int64_t low = std::max<std::int64_t>(dir > 0 ? firstOffset : -std::int64_t(lastOffset), 0);
    const std::int64_t high =
        std::min<std::int64_t>(dir > 0 ? lastOffset : -std::int64_t(firstOffset), pixels - 1);
    if (low > high) return out;
    // The lowest multiple of the step whose tick may reach pixel px: an estimate that undershoots
    // by at most a few steps, never below `from`.
    auto lowestFor = [&](std::int64_t px, std::int64_t from) {
        std::int64_t v = from;
        if (ascale > 0) {
            const double guess = std::floor((static_cast<double>(px) - 0.5) / ascale) + min - 2.0 * step;
            if (guess > static_cast<double>(v)) {
                const std::int64_t g = std::min<std::int64_t>(static_cast<std::int64_t>(guess), max);
                v = first + (g - first) / step * step;
            }
        }
        return v;
    };
    // Offsets never decrease as the value grows, so the walk can stop at the first tick past the
    // window.
    if (count <= pixels) {
        // Every tick can have a pixel of its own: those in the window.
        for (std::int64_t v = lowestFor(low, first); v <= max; v += step) {
            const std::int64_t d = distance(v);
            if (d > high) break;
            if (d >= low) add(v);
        }
        return out;
    }
    // More ticks than pixels: the first tick that lands on each pixel stands for the others there,
    // which would draw the same line over it.
    std::int64_t next = first; // the lowest tick not yet placed
    // At most one tick is kept per pixel, and next guarantees no tick is visited twice. For
    // example, 1001 values over 101 pixels place one value per pixel, the lowest one landing
    // there.
    for (std::int64_t px = low; px <= high && next <= max; ++px) {
        std::int64_t v = lowestFor(px, next);
        while (v <= max && distance(v) < px)
            v += step;
        if (v > max) break;
        // A pixel that no tick lands on exactly is skipped, and the estimate is redone for the
        // next pixel.
        if (distance(v) != px) continue; // a pixel between two ticks
        add(v);
        next = v + step;
    }
    return out;
}

// Turns a drag point into a value. The travel is the content length minus half a thumb, and a
// horizontal point is measured from Left plus half a thumb. For example, Left 0, width 100, thumb
// 10 and range 10 give span 95, and x 52 gives 47/95 × 10 ≈ 4.95, which rounds to 5.
int TrackBarDragValue(bool vertical, const TRect& c, int thumbWidth, int min, int max, int position, int x,
                      int y) {
    const int hw = thumbWidth / 2;
    const double span = vertical ? (c.Bottom - c.Top) - hw : (c.Right - c.Left) - hw;
    // A content area no longer than half a thumb gives no travel, so the position stays as it is.
    if (span <= 0) return position;
    const double range = static_cast<double>(Range(min, max));
    // A vertical bar reads the fraction upward: the top edge gives 1, which maps to Max.
    const double q = vertical ? (span - (y - c.Top)) / span : (x - c.Left - hw) / span;
    return Clamp(Nearest(q * range + min), min, max);
}

namespace {
// The thumb's near edge along (left, or bottom on a vertical bar) for the paging rules.
struct TPageTrack {
    double Scale;
    std::int64_t T;
};
// For example, width 100, thumb 10 and range 10 give scale 9; position 3 moves the edge 27 pixels,
// so T is Left + 27.
TPageTrack PageTrack(bool vertical, const TRect& c, int thumbWidth, int min, int max, int position) {
    const double length = vertical ? c.Height() : c.Width();
    const double scale = (length - thumbWidth) / static_cast<double>(Range(min, max));
    const std::int64_t moved = Nearest((static_cast<double>(position) - min) * scale);
    return TPageTrack{scale, vertical ? c.Bottom - moved : c.Left + moved};
}
} // namespace

// Pages by pageSize toward a click, but only when the click is at least one value's pixels from
// the thumb edge. With T 27, scale 9 and half thumb 5, x 30 changes nothing while x 60 pages up.
// The result saturates to int and is not clamped to Min..Max; SetPosition clamps it.
int TrackBarPageValue(bool vertical, const TRect& c, int thumbWidth, int min, int max, int position,
                      int pageSize, int x, int y) {
    const int hw = thumbWidth / 2;
    const TPageTrack p = PageTrack(vertical, c, thumbWidth, min, max, position);
    const std::int64_t page = pageSize;
    std::int64_t result = position;
    if (!vertical) {
        const std::int64_t ref = x < p.T ? x - hw : x;
        if (std::llabs(ref - p.T) >= p.Scale) result = x < p.T ? position - page : position + page;
    } else {
        const std::int64_t ref = p.T <= y ? y + hw : y;
        if (std::llabs(ref - p.T) >= p.Scale) result = p.T <= y ? position - page : position + page;
    }
    return static_cast<int>(std::clamp<std::int64_t>(result, INT32_MIN, INT32_MAX));
}

// True once the thumb edge is within one value's pixels of the pointer in the paging direction.
// Continuing the example, paging toward x 60 stops when 60 − T < 9, that is once T passes 51.
bool TrackBarPageReached(bool vertical, const TRect& c, int thumbWidth, int min, int max, int position,
                         bool towardMax, int x, int y) {
    const int hw = thumbWidth / 2;
    const TPageTrack p = PageTrack(vertical, c, thumbWidth, min, max, position);
    if (!vertical) return towardMax ? (x - p.T) < p.Scale : (p.T - (x - hw)) < p.Scale;
    return towardMax ? (p.T - y) < p.Scale : ((y + hw) - p.T) < p.Scale;
}

int TrackBarKeyValue(WORD key, TShiftState shift, bool vertical, int min, int max, int position,
                     int pageSize) {
    // With Shift held, no key moves the bar.
    if (shift.Contains(ssShift)) return position;
    const auto sat = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    switch (key) {
    // Page Up adds pageSize and Page Down subtracts it. Both saturate to int and leave Min..Max
    // clamping to SetPosition.
    case VK_PRIOR:
        return sat(static_cast<std::int64_t>(position) + pageSize);
    case VK_NEXT:
        return sat(static_cast<std::int64_t>(position) - pageSize);
    // End and Home are swapped on a vertical bar, where the top holds Max. KeyDown handles both
    // keys before it calls this.
    case VK_END:
        return vertical ? min : max;
    case VK_HOME:
        return vertical ? max : min;
    // Arrow keys move one value and stop at the bounds. Left and Down lower the value on both
    // orientations.
    case VK_LEFT:
    case VK_DOWN:
        return position > min ? position - 1 : position;
    case VK_UP:
    case VK_RIGHT:
        return position < max ? position + 1 : position;
    default:
        return position;
    }
}

// A zero delta counts as up. A vertical bar rises on wheel-up; a horizontal bar rises on
// wheel-down.
int TrackBarWheelValue(int delta, bool vertical, int min, int max, int position) {
    const bool up = delta >= 0;
    if (vertical == up) return position < max ? position + 1 : position;
    return position > min ? position - 1 : position;
}

namespace {
// Items per row of the rating layout.
std::int64_t RatingPerRow(const TRect& c, int w) {
    // Every row holds at least one item, even when the item is wider than the content. A
    // non-positive width gives 0.
    return w > 0 ? std::max<std::int64_t>(1, c.Width() / w) : 0;
}
} // namespace

std::int64_t RatingItemCount(const TRect& c, int w, int h) {
    // Rows whose top is not below the content; items without area have no rectangle.
    if (w <= 0 || h <= 0 || c.Bottom < c.Top) return 0;
    // The number of rows counts every row whose top lies inside the content. For example, content
    // 100x30 with items 20x20 gives 5 per row × (30/20 + 1) = 10 items.
    return RatingPerRow(c, w) * ((static_cast<std::int64_t>(c.Bottom) - c.Top) / h + 1);
}

// Value v owns item index v − Min − 1, so Min itself, a rating of nothing, has no rectangle. For
// example, Min 0, v 7 and 5 per row give index 6, which is column 1 of row 1.
TRect RatingItemRect(const TRect& c, int min, int v, int w, int h) {
    if (v <= min) return NoRect;
    const std::int64_t k = static_cast<std::int64_t>(v) - min - 1;
    if (k >= RatingItemCount(c, w, h)) return NoRect;
    const std::int64_t n = RatingPerRow(c, w);
    const std::int64_t x = c.Left + (k % n) * w, y = c.Top + (k / n) * h;
    return TRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h));
}

int RatingHitTest(const TRect& c, int min, int max, int w, int h, int x, int y) {
    // Items do not overlap: the one under the point is found from its row and column.
    if (x < c.Left || y < c.Top || RatingItemCount(c, w, h) == 0) return -1;
    const std::int64_t n = RatingPerRow(c, w);
    const std::int64_t col = (static_cast<std::int64_t>(x) - c.Left) / w,
                       row = (static_cast<std::int64_t>(y) - c.Top) / h;
    // Points past the last column or beyond Max miss. The final Contains test checks the item's
    // own rectangle, which covers values that have no place in the content.
    if (col >= n) return -1;
    const std::int64_t v = static_cast<std::int64_t>(min) + 1 + row * n + col;
    if (v > max) return -1;
    const int value = static_cast<int>(v);
    return RatingItemRect(c, min, value, w, h).Contains(TPoint(x, y)) ? value : -1;
}

// Codes 0 normal, 1 hot, 2 down, 3 disabled. Disabled wins over down, and down over hot.
int TrackBarThumbState(bool enabled, bool hot, bool down) {
    if (!enabled) return 3;
    if (down) return 2;
    return hot ? 1 : 0;
}

TFaceFill TrackBarFaceFill(TColor color, TColor colorTo, TColor mirror, TColor mirrorTo) {
    // With no colour the face is not filled. With one colour of the pair missing it is flat. With
    // both colours and an incomplete mirror pair it is banded. All four give glow.
    if (color == clNone || colorTo == clNone) return color == clNone ? ffNone : ffFlat;
    if (mirror == clNone || mirrorTo == clNone) return ffBanded;
    return ffGlow;
}

TThumbPolygon TrackBarThumbPolygon(TThumbShape shape, bool vertical, TTickMark ticks) {
    // Side 0 is for ticks at the top or left, 1 for ticks at the bottom or right, and 2 for both.
    // The triangle shapes ignore it.
    const int side = ticks == tmTopLeft ? 0 : ticks == tmBottomRight ? 1 : 2;
    switch (shape) {
    case tsTriangleLeft:
        return vertical ? tpApexUp : tpApexRight;
    case tsTriangleRight:
        return vertical ? tpApexDown : tpApexLeft;
    case tsPointerRightUp: {
        static const TThumbPolygon h[3] = {tpP2, tpP3, tpP5}, vt[3] = {tpP0, tpP1, tpP4};
        return vertical ? vt[side] : h[side];
    }
    case tsPointerLeftUp: {
        static const TThumbPolygon h[3] = {tpQ2, tpQ3, tpQ5}, vt[3] = {tpP1, tpP0, tpP4};
        return vertical ? vt[side] : h[side];
    }
    // The remaining shapes point toward the ticks: a horizontal bar with top ticks gives apex up,
    // and ticks on both sides give a diamond.
    default: {
        static const TThumbPolygon h[3] = {tpApexUp, tpApexDown, tpDiamond},
                                   vt[3] = {tpApexRight, tpApexLeft, tpDiamond};
        return vertical ? vt[side] : h[side];
    }
    }
}

// The box sits 10 pixels right of the cursor and is the text plus 16 wide and plus 4 high. It is
// shifted left or up to stay 2 pixels inside the work area's right and bottom edges. For example,
// text 30 wide at cursor x 1900 with a right edge of 1920 moves the box from 1910..1956 to
// 1872..1918.
TRect TrackHintRect(int tw, int th, const TPoint& cursor, const TRect& work) {
    TRect r(cursor.x + 10, cursor.y, cursor.x + 10 + tw + 16, cursor.y + th + 4);
    if (r.Right > work.Right - 2) {
        const int d = r.Right - (work.Right - 2);
        r.Left -= d;
        r.Right -= d;
    }
    if (r.Bottom > work.Bottom - 2) {
        const int d = r.Bottom - (work.Bottom - 2);
        r.Top -= d;
        r.Bottom -= d;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// 4. Hint window

TTrackHintWindow::TTrackHintWindow(TComponent* owner) : THintWindow(owner) {
    CreateWnd(); // with this class's parameters
}

void TTrackHintWindow::CreateParams(TCreateParams& params) {
    THintWindow::CreateParams(params);
    // The frame is drawn by Paint, so the window's own border is removed.
    params.Style &= ~WS_BORDER;
    if (IsVistaOrLater()) params.WindowClass.style |= CS_DROPSHADOW; // NT 5.1 or later
}

// Measures the caption on a 1x1 scratch bitmap, which needs no window device context, and stores
// the size for ActivateHint.
void TTrackHintWindow::Measure() {
    TBitmap scratch;
    scratch.SetSize(1, 1);
    TCanvas* c = scratch.GetCanvas();
    c->GetFont()->Assign(GetFont());
    const TSize s = c->TextExtent(GetCaption());
    textWidth_ = s.cx;
    textHeight_ = s.cy;
}

// Returns only the text's extent at the origin; the width limit is ignored. ShowDragHint moves the
// result to the cursor.
TRect TTrackHintWindow::CalcHintRect(int, const AnsiString& hint, void*) {
    TBitmap scratch;
    scratch.SetSize(1, 1);
    TCanvas* c = scratch.GetCanvas();
    c->GetFont()->Assign(GetFont());
    const TSize s = c->TextExtent(hint);
    return TRect(0, 0, s.cx, s.cy);
}

void TTrackHintWindow::ActivateHint(const TRect& rect, const AnsiString& hint) {
    SetCaption(hint);
    Measure();
    const TRect work = Vcl::MonitorWorkAreaAt(rect.TopLeft());
    // ShowDragHint already added 10 to Left, and subtracting it here stops TrackHintRect from
    // adding it twice. The box ends up 10 pixels right of the cursor, inside the work area of the
    // monitor under the requested corner.
    const TRect r = TrackHintRect(textWidth_, textHeight_, TPoint(rect.Left - 10, rect.Top), work);
    SetBoundsRect(r);
    SetVisible(true);
    Invalidate();
}

void TTrackHintWindow::TextChanged() {
    THintWindow::TextChanged();
    Invalidate();
}

// Fills with the window colour, draws a light edge on the left and top and a dark edge on the
// right and bottom, then draws the caption centred on one line. DT_NOPREFIX shows an ampersand
// literally.
void TTrackHintWindow::Paint() {
    TCanvas* c = GetCanvas();
    const TRect r = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(ColorToRGB(GetColor()));
    c->FillRect(r);
    TPen* pen = c->GetPen();
    pen->SetWidth(1);
    pen->SetColor(ColorToRGB(cl3DLight));
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    pen->SetColor(ColorToRGB(cl3DDkShadow));
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left, r.Bottom - 1);
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->Assign(GetFont());
    RECT t = r;
    const AnsiString text = GetCaption();
    DrawTextA(c->GetHandle(), text.c_str(), static_cast<int>(text.size()), &t,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---------------------------------------------------------------------------------------------
// 5. Construction and properties

TCustomTrackBar::TCustomTrackBar(TComponent* owner) : TCustomControl(owner) {
    // The default size is 150x26, horizontal. SetOrientation swaps width and height.
    SetBounds(GetLeft(), GetTop(), 150, 26);
    SetTabStop(true);
    SetColor(clNone);
    background_ = std::make_unique<TGDIPPicture>();
    backgroundDisabled_ = std::make_unique<TGDIPPicture>();
    background_->OnChange = [this](TObject*) { AppearanceChanged(); };
    backgroundDisabled_->OnChange = [this](TObject*) { AppearanceChanged(); };
    // Every appearance object notifies the bar. The tick object goes to TickChanged instead,
    // because its font decides the tick text height that the layout uses.
    thumb_ = std::make_unique<TTrackBarThumb>(this);
    thumb_->OnChange = [this](TObject*) { AppearanceChanged(); };
    // The slider comes from CreateSlider, which returns a plain TTrackBarSlider here; the bar owns
    // the result through slider_.
    slider_.reset(CreateSlider());
    slider_->OnChange = [this](TObject*) { AppearanceChanged(); };
    tick_ = std::make_unique<TTrackBarTick>(this);
    tick_->OnChange = [this](TObject*) { TickChanged(); };
    rateInActive_ = std::make_unique<TGDIPPicture>();
    rateActive_ = std::make_unique<TGDIPPicture>();
    rateInActive_->OnChange = [this](TObject*) { AppearanceChanged(); };
    rateActive_->OnChange = [this](TObject*) { AppearanceChanged(); };
    buttons_ = std::make_unique<TTrackBarButtons>(this);
    buttons_->OnChange = [this](TObject*) { AppearanceChanged(); };
    label_ = std::make_unique<TTrackBarLabel>(this);
    label_->OnChange = [this](TObject*) { AppearanceChanged(); };
    SetBorderWidth(0);
    SetDoubleBuffered(true);
    // The drag hint starts enabled or not following ShowHint.
    trackHint_ = GetShowHint();
    // The tick text height is measured before any layout can use it.
    UpdateTickTextHeight();
    hintWindow_ = new TTrackHintWindow(this);
}

TCustomTrackBar::~TCustomTrackBar() {
    // The timer is stopped before it is deleted, so no tick can reach a bar that is being
    // destroyed.
    if (timer_) timer_->SetEnabled(false);
    delete timer_;
    timer_ = nullptr;
    delete hintWindow_;
    hintWindow_ = nullptr;
    // Detaching the free notification means the image list will not notify this object after it is
    // gone.
    if (tickImages_) tickImages_->RemoveFreeNotification(this);
}

// Only IComponentStyle is answered. For any other id the out pointer is cleared and
// ResultNoInterface is returned.
LONG TCustomTrackBar::QueryInterface(const TGUID& iid, void** object) {
    if (!object) return ResultNoInterface;
    if (iid == IComponentStyle::IID) {
        *object = static_cast<IComponentStyle*>(this);
        return ResultOk;
    }
    *object = nullptr;
    return ResultNoInterface;
}

void TCustomTrackBar::SetComponentStyle(BYTE style) {
    // Thumb face and border, thumb mirror, slider border, button face: the presets of the library.
    struct TPreset {
        TColor Face, FaceTo, Mirror, MirrorTo, Border, Slider;
    };
    static const TPreset presets[10] = {
        {15653832, 16178633, 15586496, 16245200, 10317632, 12752500}, // luna blue
        {13432063, 12047870, 12773630, 14482418, 8421504, 8421504},   // olive
        {15921906, 14540253, 14145495, 15592941, 9212532, 9212532},   // silver
        {16374962, 16242849, 16108427, 16374962, 10317632, 12752500}, // office 2003 blue
        {14412218, 13222325, 12760502, 14412218, 9738364, 9738364},   // office 2003 silver
        {12707310, 11450078, 10981330, 12707310, 7383962, 7383962},   // office 2003 olive
        {15132390, 13948116, 13421772, 15132390, 8421504, 8421504},   // classic
        {16770274, 16767935, 16762780, 16770274, 12087408, 12752500}, // office 2007 luna
        {0, 0, 0, 0, 0, 0},                                           // custom: colours kept
        {15329769, 14211288, 13750737, 15329769, 8553090, 8553090},   // office 2007 silver
    };
    // Indices 0–9 except 8 apply a preset to the thumb and the buttons; 8 and anything above 9
    // only repaint. The thumb's hot, down and disabled colours are not touched. The buttons'
    // mirror setters store without notifying, but the closing Invalidate covers them.
    if (style < 10 && style != 8) {
        const TPreset& p = presets[style];
        thumb_->SetColor(p.Face);
        thumb_->SetColorTo(p.FaceTo);
        thumb_->SetColorMirror(p.Mirror);
        thumb_->SetColorMirrorTo(p.MirrorTo);
        thumb_->SetBorderColor(p.Border);
        slider_->SetBorderColor(p.Slider);
        buttons_->SetColor(p.Face);
        buttons_->SetColorTo(p.FaceTo);
        buttons_->SetColorMirror(p.Mirror);
        buttons_->SetColorMirrorTo(p.MirrorTo);
        buttons_->SetBorderColor(p.Border);
    }
    Invalidate();
}

TTrackBarSlider* TCustomTrackBar::CreateSlider() {
    return new TTrackBarSlider(this);
}

DWORD TCustomTrackBar::GetVersionNr() const {
    // Major, minor, release and build are packed one byte each, from the top byte down.
    return 1u << 24;
}

AnsiString TCustomTrackBar::GetVersion() const {
    const DWORD v = GetVersionNr();
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (v >> 24) & 0xFFu, (v >> 16) & 0xFFu, (v >> 8) & 0xFFu,
                  v & 0xFFu);
    return text;
}

void TCustomTrackBar::AppearanceChanged() {
    Invalidate();
}

void TCustomTrackBar::UpdateTickTextHeight() {
    int h = 0, w = 0;
    TBitmap scratch;
    scratch.SetSize(1, 1);
    // "gh" is measured in the tick font so the height covers ascenders and descenders. A gap is
    // added above and below, and the width is discarded.
    TextSize(scratch.GetCanvas(), tick_->GetFont(), "gh", h, w);
    tickTextHeight_ = h + 2 * tickTextGap_;
}

void TCustomTrackBar::TickChanged() {
    UpdateTickTextHeight();
    Invalidate();
}

void TCustomTrackBar::Loaded() {
    TCustomControl::Loaded();
    UpdateTickTextHeight();
    // The picture sizes are re-applied once every property has its loaded value. This matters
    // because PictureChanged reads the bar's orientation to decide which picture side is which.
    buttons_->PictureChanged();
    thumb_->PictureChanged();
}

void TCustomTrackBar::Notification(TComponent* component, bool removing) {
    TCustomControl::Notification(component, removing);
    // When the assigned image list is freed, the bar drops its pointer and repaints without tick
    // images.
    if (removing && component == tickImages_) {
        tickImages_ = nullptr;
        Invalidate();
    }
}

void TCustomTrackBar::SetMin(int value) {
    if (value == min_) return;
    min_ = value;
    // SetPosition fires OnChange, and its handler may free the bar; the watch stops the Invalidate
    // from touching a freed object.
    TDestroyWatch watch(this);
    // A position below the new Min is pulled up. For example, position 2 with Min set to 5 calls
    // SetPosition(5). Max is not changed here.
    if (min_ > position_) SetPosition(min_);
    if (!watch.Destroyed()) Invalidate();
}

void TCustomTrackBar::SetMax(int value) {
    if (value == max_) return;
    max_ = value;
    TDestroyWatch watch(this);
    // A position above the new Max is pulled down, guarded the same way as in SetMin.
    if (max_ < position_) SetPosition(max_);
    if (!watch.Destroyed()) Invalidate();
}

void TCustomTrackBar::SetOrientation(TTrackBarOrientation value) {
    if (value == orientation_) return;
    orientation_ = value;
    // Outside loading, width and height are swapped so the bar turns in place. While loading, the
    // streamed bounds are kept as they are.
    if (!IsLoading()) SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    Invalidate();
}

// Generated bar setters repaint only on an actual change.
#define BAR_SETTER(Name, field, Type)                                                                        \
    void TCustomTrackBar::Set##Name(Type value) {                                                            \
        if (value == field) return;                                                                          \
        field = value;                                                                                       \
        Invalidate();                                                                                        \
    }
BAR_SETTER(BackGroundStretched, backgroundStretched_, bool)
BAR_SETTER(BorderColor, borderColor_, TColor)
BAR_SETTER(ColorTo, colorTo_, TColor)
BAR_SETTER(Direction, direction_, TGradientDirection)
BAR_SETTER(Transparent, transparent_, bool)
#undef BAR_SETTER

void TCustomTrackBar::SetTickImages(TCustomImageList* value) {
    if (value == tickImages_) return;
    // Notification is moved from the old list to the new one, so Notification can clear the
    // pointer whichever list is freed.
    if (tickImages_) tickImages_->RemoveFreeNotification(this);
    tickImages_ = value;
    if (tickImages_) tickImages_->FreeNotification(this);
    Invalidate();
}

AnsiString TCustomTrackBar::GetLabelText() {
    // The format receives the position as its only argument.
    return Format(label_->GetFormat(), {position_});
}

bool TCustomTrackBar::RatingMode() const {
    // Rating mode needs both pictures. In it, MouseDown and MouseMove ignore the thumb and MouseUp
    // picks an item instead.
    return !rateActive_->GetEmpty() && !rateInActive_->GetEmpty();
}

TSize TCustomTrackBar::RatingItemSize() const {
    // Each item cell is as large as the larger picture in each dimension, so both pictures fit the
    // same grid.
    const TSize a = PictureSize(rateActive_.get()), b = PictureSize(rateInActive_.get());
    return TSize{std::max(a.cx, b.cx), std::max(a.cy, b.cy)};
}

// Snapshots everything TrackBarLayout reads, so the layout itself stays a pure function.
// SetPosition copies a snapshot to compare the old layout with the new one.
TTrackBarGeometry TCustomTrackBar::Geometry() {
    TTrackBarGeometry g;
    g.Width = GetClientWidth();
    g.Height = GetClientHeight();
    g.Vertical = orientation_ == trVertical;
    g.Border = borderWidth_;
    g.Margin = innerMargin_;
    g.Min = min_;
    g.Max = max_;
    g.Position = position_;
    g.ButtonsVisible = buttons_->GetVisible();
    g.ButtonSize = buttons_->GetSize();
    g.ButtonSpacing = buttons_->GetSpacing();
    g.SliderVisible = slider_->GetVisible();
    g.SliderSize = slider_->GetSize();
    g.SliderOffset = slider_->GetOffset();
    g.SliderBorder3D = slider_->GetBorder3D();
    g.TickStyle = tick_->GetStyle();
    g.TickPosition = tick_->GetPosition();
    g.TickSize = tick_->GetSize();
    g.TickSpacing = tick_->GetSpacing();
    g.TickShowText = tick_->GetShowText();
    g.TickTextHeight = tickTextHeight_;
    g.ThumbWidth = thumb_->GetWidth();
    g.ThumbSize = thumb_->GetSize();
    // The line shape spans the whole thickness only while the thumb has no picture.
    g.ThumbLine = thumb_->GetShape() == tsLine && thumb_->GetPicture()->GetEmpty();
    g.LabelVisible = label_->GetVisible();
    g.LabelPosition = label_->GetPosition();
    g.LabelSpacing = label_->GetSpacing();
    // The label is measured only while it is visible; otherwise the text sizes keep
    // TTrackBarGeometry's own values.
    if (g.LabelVisible) {
        TBitmap scratch;
        scratch.SetSize(1, 1);
        TextSize(scratch.GetCanvas(), label_->GetFont(), GetLabelText(), g.LabelTextHeight, g.LabelTextWidth);
    }
    return g;
}

// ---------------------------------------------------------------------------------------------
// 6. Position model

namespace {
// Used for the one-pixel margin around thumbs and the 4-pixel paging zone around the content.
TRect Grow(const TRect& r, int n) {
    return TRect(r.Left - n, r.Top - n, r.Right + n, r.Bottom + n);
}
void AddRect(HRGN region, const TRect& r) {
    // Empty rectangles are skipped, and the temporary region is deleted after it is merged.
    if (r.IsEmpty()) return;
    HRGN part = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
}
// The label's narrowed rectangle as SetPosition invalidates it, normalised.
TRect LabelArea(const TRect& r, bool vertical) {
    // An absent label gives an empty rectangle.
    if (r == NoRect) return TRect();
    TRect a = r;
    // A horizontal label gains 5 pixels at each end. A vertical one is stored with Top below
    // Bottom, so moving each edge by 10 also widens it by 10 at each end once the swap below puts
    // it back in order.
    if (!vertical) {
        a.Left -= 5;
        a.Right += 5;
    } else {
        a.Top += 10;
        a.Bottom -= 10;
    }
    if (a.Left > a.Right) std::swap(a.Left, a.Right);
    if (a.Top > a.Bottom) std::swap(a.Top, a.Bottom);
    return a;
}
} // namespace

void TCustomTrackBar::SetPosition(int value) {
    // Two early returns mean a value that clamps to the current position fires no OnChange.
    if (value == position_) return;
    if (value < min_)
        value = min_;
    else if (value > max_)
        value = max_;
    if (value == position_) return;
    const int old = position_;
    // The old layout has to be taken before position_ changes, so the areas the thumb and the
    // label leave can be repainted.
    const TTrackBarGeometry before = Geometry();
    const TTrackBarLayout was = TrackBarLayout(before);
    position_ = value;
    if (RatingMode()) {
        // The items from the old to the new value that have a rectangle: values past the last
        // place in the content have none, so the walk ends there.
        const TSize item = RatingItemSize();
        // Only items up to Min plus the item count have rectangles. For example, Min 0, old 2, new
        // 6 and 10 items repaint the items of 2 through 6; the lower bound of Min + 1 skips Min,
        // which has no item.
        const std::int64_t last =
            std::min<std::int64_t>(std::max(old, value), static_cast<std::int64_t>(min_) +
                                                             RatingItemCount(was.Content, item.cx, item.cy));
        const std::int64_t from =
            std::max<std::int64_t>(std::min(old, value), static_cast<std::int64_t>(min_) + 1);
        if (from <= last) {
            const TRect a = RatingItemRect(was.Content, min_, static_cast<int>(from), item.cx, item.cy),
                        b = RatingItemRect(was.Content, min_, static_cast<int>(last), item.cx, item.cy);
            // When both items share a row, one strip from the first to the last is invalidated.
            // Otherwise whole rows are invalidated, from the first item's row to the last one's.
            if (a.Top == b.Top)
                InvalidateRect(TRect(a.Left, a.Top, b.Right, b.Bottom));
            else // whole rows from the first item's to the last one's
                InvalidateRect(
                    TRect(was.Content.Left, a.Top, std::max(was.Content.Right, a.Right), b.Bottom));
        }
    } else {
        TTrackBarGeometry after = before;
        after.Position = value;
        // The label is re-measured because its text depends on the new position.
        if (after.LabelVisible) {
            TBitmap scratch;
            scratch.SetSize(1, 1);
            TextSize(scratch.GetCanvas(), label_->GetFont(), GetLabelText(), after.LabelTextHeight,
                     after.LabelTextWidth);
        }
        const TTrackBarLayout now = TrackBarLayout(after);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // Both thumb rectangles are grown by a pixel so their edges repaint too.
        AddRect(region, Grow(was.Thumb, 1));
        AddRect(region, Grow(now.Thumb, 1));
        // With a completed colour or picture, the filled part of the slider follows the thumb, so
        // the whole old slider is repainted.
        if (slider_->GetColorCompleted() != clNone || !slider_->GetPictureCompleted()->GetEmpty())
            AddRect(region, was.Slider);
        // In thumb-only tick image mode, the tick strips are repainted under both the old and the
        // new thumb, so the image moves along with it.
        if (tick_->GetShowImageAtThumbOnly()) {
            for (const TRect* tick : {&was.TickTopLeft, &was.TickBottomRight}) {
                if (*tick == NoRect) continue;
                for (const TRect* th : {&was.Thumb, &now.Thumb}) {
                    if (before.Vertical)
                        AddRect(region, TRect(tick->Left, th->Top, tick->Right, th->Bottom));
                    else
                        AddRect(region, TRect(th->Left, tick->Top, th->Right, tick->Bottom));
                }
            }
        }
        InvalidateRgn(region);
        DeleteObject(region);
        if (before.LabelVisible) {
            // The old and the new text, so that a shorter text leaves nothing behind.
            const TRect a = LabelArea(was.LabelText, before.Vertical),
                        b = LabelArea(now.LabelText, before.Vertical);
            InvalidateRect(TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                                 std::max(a.Bottom, b.Bottom)));
        }
    }
    // OnChange fires after the repaint areas are queued, so a handler that frees the bar does so
    // last.
    Change();
}

void TCustomTrackBar::Change() {
    if (OnChange) OnChange(this);
}

// The sum is taken in 64 bits, so position INT_MAX stepped up by 1 clamps to Max instead of
// wrapping.
int TrackBarStepValue(int min, int max, int position, int step, bool up) {
    const std::int64_t v =
        static_cast<std::int64_t>(position) + (up ? step : -static_cast<std::int64_t>(step));
    if (v < min) return min;
    if (v > max) return max;
    return static_cast<int>(v);
}

void TCustomTrackBar::StepDown() {
    // Nothing is done at Min, so a held button at the end fires nothing.
    if (position_ > min_) SetPosition(TrackBarStepValue(min_, max_, position_, buttons_->GetStep(), false));
}

void TCustomTrackBar::StepUp() {
    if (position_ < max_) SetPosition(TrackBarStepValue(min_, max_, position_, buttons_->GetStep(), true));
}

void TCustomTrackBar::PositionFromMouse() {
    // Once paging has reached the pointer, the rest of the press is ignored, including timer
    // ticks.
    if (pagingStopped_) return;
    const TTrackBarLayout l = Layout();
    const bool vertical = orientation_ == trVertical;
    // Uses the pointer from the press, which MouseDown stores; the repeat timer does not update
    // it.
    const int next = TrackBarPageValue(vertical, l.Content, thumb_->GetWidth(), min_, max_, position_,
                                       pageSize_, mouseX_, mouseY_);
    if (next == position_) return;
    // The direction is recorded so TrackBarPageReached checks the side the thumb is moving toward.
    pageTowardMax_ = next > position_;
    TDestroyWatch watch(this);
    SetPosition(next);
    if (watch.Destroyed()) return;
    // Once the thumb has reached or passed the pointer the rest of the press pages no more.
    if (TrackBarPageReached(vertical, l.Content, thumb_->GetWidth(), min_, max_, position_, pageTowardMax_,
                            mouseX_, mouseY_))
        pagingStopped_ = true;
}

// ---------------------------------------------------------------------------------------------
// 7. Messages and interaction

void TCustomTrackBar::WndProc(TMessage& msg) {
    switch (msg.Msg) {
    case WM_GETDLGCODE:
        TCustomControl::WndProc(msg);
        // Whatever the base handler returned is replaced with DLGC_WANTARROWS, so a dialog hands
        // arrow keys to the bar.
        msg.Result = DLGC_WANTARROWS;
        return;
    case WM_ERASEBKGND:
        // A transparent bar reports the erase as done, and the message still passes to the base
        // handler afterward.
        if (transparent_) msg.Result = 1;
        break;
    case WM_LBUTTONDBLCLK:
        // No double clicks: a second press is a press.
        msg.Msg = WM_LBUTTONDOWN;
        break;
    case WM_MOUSEWHEEL: {
        TDestroyWatch watch(this);
        TCustomControl::WndProc(msg);
        // The signed high word is the wheel delta: for example 0xFF88 becomes −120, which counts
        // as a move down. The message is always marked handled.
        if (!watch.Destroyed()) Wheel(static_cast<std::int16_t>((msg.WParam >> 16) & 0xFFFF));
        msg.Result = 1;
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED: {
        // focused_ is set before the base handler runs, so handlers that run during it see the new
        // focus state. The repaint shows the focus or enabled change.
        if (msg.Msg != CM_ENABLEDCHANGED) focused_ = msg.Msg == WM_SETFOCUS;
        // The enter and exit handlers may free the bar.
        TDestroyWatch watch(this);
        TCustomControl::WndProc(msg);
        if (!watch.Destroyed()) Invalidate();
        return;
    }
    default:
        break;
    }
    TCustomControl::WndProc(msg);
}

void TCustomTrackBar::EnabledChanged() {
    TCustomControl::EnabledChanged();
    Invalidate();
}

void TCustomTrackBar::StartRepeat() {
    // The timer is created on first use. Its handler is set on every start, and its first interval
    // is InitRepeatPause, at least 1 ms; RepeatTimer switches to RepeatPause on the first tick.
    if (!timer_) {
        timer_ = new TTimer(this);
        timer_->SetEnabled(false);
    }
    timer_->OnTimer = [this](TObject* sender) { RepeatTimer(sender); };
    timer_->SetInterval(static_cast<unsigned>(std::max(1, buttons_->GetInitRepeatPause())));
    timer_->SetEnabled(true);
}

void TCustomTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The mouse, focus and change handlers may free the bar: then the press ends there.
    TDestroyWatch watch(this);
    TCustomControl::MouseDown(button, shift, x, y);
    if (watch.Destroyed()) return;
    // A press takes focus when the bar can accept it.
    if (!focused_ && !Focused() && CanFocus()) SetFocus();
    // Only the left button acts, and never in rating mode, where MouseUp picks items instead.
    if (watch.Destroyed() || button != mbLeft || RatingMode()) return;
    const TTrackBarLayout l = Layout();
    const TRect zone = Grow(l.Content, 4);
    const TPoint p(x, y);
    if (!l.Thumb.Contains(p)) {
        // A press within 4 pixels of the content but off the thumb pages once straight away and
        // then repeats, as long as CanPageByClick allows it.
        if (zone.Contains(p) && CanPageByClick()) {
            paging_ = true;
            pagingStopped_ = false;
            mouseX_ = x;
            mouseY_ = y;
            PositionFromMouse();
            if (!watch.Destroyed()) StartRepeat();
            return;
        }
        if (buttons_->GetVisible()) {
            // A button press only marks the button down. The step is taken on release over the
            // same button, or by RepeatTimer while it is held.
            if (l.MinButton.Contains(p) && !minDown_) {
                minDown_ = true;
                RepaintButton(false);
                if (buttons_->GetRepeatClick()) StartRepeat();
            }
            if (l.MaxButton.Contains(p) && !maxDown_) {
                maxDown_ = true;
                RepaintButton(true);
                if (buttons_->GetRepeatClick()) StartRepeat();
            }
        }
    } else if (CanDragThumb()) {
        // Dragging starts only on the thumb and only if CanDragThumb allows it.
        dragging_ = true;
        thumbDown_ = true;
        DrawThumb();
    }
}

void TCustomTrackBar::ShowDragHint(int value) {
    // Nothing is shown when hints are off or the value is the one already shown, which avoids
    // redrawing during small moves.
    if (!trackHint_ || value == lastHintPos_ || !hintWindow_) return;
    lastHintPos_ = value;
    AnsiString hint = IntToStr(value);
    TDestroyWatch watch(this);
    // The handler may rewrite the text or free the bar.
    if (OnGetTrackHint) OnGetTrackHint(this, value, hint);
    if (watch.Destroyed()) return;
    TRect r = hintWindow_->CalcHintRect(100, hint, nullptr);
    hintWindow_->SetCaption(hint);
    hintWindow_->SetColor(clInfoBk);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The text extent is placed at the cursor in screen coordinates plus 10 pixels; ActivateHint
    // takes those 10 back off before it positions the box.
    r = TRect(r.Left + cursor.x + 10, r.Top + cursor.y, r.Right + cursor.x + 10, r.Bottom + cursor.y);
    hintWindow_->ActivateHint(r, hint);
    hintShown_ = true;
}

void TCustomTrackBar::MouseMove(TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TCustomControl::MouseMove(shift, x, y);
    if (watch.Destroyed() || RatingMode()) return;
    const TTrackBarLayout l = Layout();
    const TPoint p(x, y);
    // Outside a drag, only the hover looks are updated. Leaving a button also clears its down
    // state, so a release outside it does not step.
    if (!dragging_) {
        if (buttons_->GetVisible()) {
            for (bool isMax : {false, true}) {
                bool& hot = isMax ? maxHot_ : minHot_;
                bool& down = isMax ? maxDown_ : minDown_;
                const bool inside = (isMax ? l.MaxButton : l.MinButton).Contains(p);
                if (inside && !hot) {
                    hot = true;
                    RepaintButton(isMax);
                } else if (!inside && hot) {
                    hot = false;
                    down = false;
                    RepaintButton(isMax);
                }
            }
        }
        // The thumb shows hot only when it could be dragged.
        if (l.Thumb.Contains(p) && CanDragThumb()) {
            if (!thumbHot_) {
                thumbHot_ = true;
                DrawThumb();
            }
        } else if (thumbHot_) {
            thumbHot_ = false;
            thumbDown_ = false;
            DrawThumb();
        }
        return;
    }
    int value = TrackBarDragValue(orientation_ == trVertical, l.Content, thumb_->GetWidth(), min_, max_,
                                  position_, x, y);
    // A value IsValidPosition rejects keeps the current position.
    if (!IsValidPosition(value)) value = position_;
    if (value != position_) ShowDragHint(value);
    if (watch.Destroyed()) return;
    // A drag ends any paging, so a timer tick cannot page while the thumb is being dragged.
    paging_ = false;
    SetPosition(value);
}

void TCustomTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Any release stops the repeat timer and paging, whichever button it is.
    if (timer_) timer_->SetEnabled(false);
    paging_ = false;
    // The change handler may free the bar: then the release ends there.
    TDestroyWatch watch(this);
    if (RatingMode()) {
        if (button == mbLeft) {
            const TTrackBarLayout l = Layout();
            const TSize item = RatingItemSize();
            const int v = RatingHitTest(l.Content, min_, max_, item.cx, item.cy, x, y);
            if (v >= 0) {
                SetPosition(v);
            } else {
                // A release within 4 pixels left of the first item and within its height sets Min,
                // which clears the rating. The INT_MAX check keeps Min + 1 from overflowing.
                const TRect first =
                    min_ < INT_MAX ? RatingItemRect(l.Content, min_, min_ + 1, item.cx, item.cy) : NoRect;
                if (first != NoRect && x >= first.Left - 4 && x < first.Left && y >= first.Top &&
                    y <= first.Bottom)
                    SetPosition(min_);
            }
        }
    } else if (button == mbLeft) {
        if (hintShown_) {
            // The hint window's handle is released, which takes the hint away.
            hintWindow_->ReleaseHandle();
            hintShown_ = false;
        }
        dragging_ = false;
        const TTrackBarLayout l = Layout();
        const TPoint p(x, y);
        if (thumbDown_) {
            thumbDown_ = false;
            // Hot is kept only while the pointer is still over the thumb.
            if (thumbHot_ && !l.Thumb.Contains(p)) thumbHot_ = false;
            DrawThumb();
        }
        if (buttons_->GetVisible()) {
            // A step happens only when the release is over the same button that was pressed.
            if (l.MinButton.Contains(p) && minDown_) {
                minDown_ = false;
                RepaintButton(false);
                StepDown();
                // StepDown may free the bar through OnChange, so the max button is not checked
                // after that.
                if (watch.Destroyed()) return;
            }
            if (l.MaxButton.Contains(p) && maxDown_) {
                maxDown_ = false;
                RepaintButton(true);
                StepUp();
            }
        }
    }
    // The base handler, and with it OnMouseUp, runs last, and only if the bar still exists.
    if (!watch.Destroyed()) TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomTrackBar::RepeatTimer(TObject*) {
    if (!timer_) return;
    // Every tick after the first uses RepeatPause, at least 1 ms.
    timer_->SetInterval(static_cast<unsigned>(std::max(1, buttons_->GetRepeatPause())));
    // Without mouse capture this tick does nothing, and the timer is left as it is.
    if (!GetMouseCapture()) return;
    // Paging is checked first, then the min button, then the max button. With none of them active
    // the timer stops.
    if (paging_)
        PositionFromMouse();
    else if (minDown_)
        StepDown();
    else if (maxDown_)
        StepUp();
    else
        timer_->SetEnabled(false);
}

void TCustomTrackBar::KeyDown(WORD& key, TShiftState shift) {
    TDestroyWatch watch(this);
    TCustomControl::KeyDown(key, shift);
    // With Shift held no key moves the bar, matching TrackBarKeyValue.
    if (watch.Destroyed() || shift.Contains(ssShift)) return;
    const bool vertical = orientation_ == trVertical;
    int target = position_;
    // End and Home go through GetMinValue and GetMaxValue here instead of min_ and max_. Every
    // other key goes through TrackBarKeyValue, and SetPosition clamps the result.
    if (key == VK_END)
        target = vertical ? GetMinValue() : GetMaxValue();
    else if (key == VK_HOME)
        target = vertical ? GetMaxValue() : GetMinValue();
    else
        target = TrackBarKeyValue(key, shift, vertical, min_, max_, position_, pageSize_);
    SetPosition(target);
}

void TCustomTrackBar::Wheel(int delta) {
    SetPosition(TrackBarWheelValue(delta, orientation_ == trVertical, min_, max_, position_));
}

void TCustomTrackBar::MouseLeave() {
    TDestroyWatch watch(this);
    TCustomControl::MouseLeave();
    if (watch.Destroyed()) return;
    // Leaving the bar clears the hot and down looks of both buttons, so a button pressed and
    // dragged away never steps.
    if (minHot_ || minDown_) {
        minHot_ = minDown_ = false;
        RepaintButton(false);
    }
    if (maxHot_ || maxDown_) {
        maxHot_ = maxDown_ = false;
        RepaintButton(true);
    }
    // During a drag the thumb keeps its pressed look even with the pointer outside the bar.
    if ((thumbHot_ || thumbDown_) && !dragging_) {
        thumbHot_ = thumbDown_ = false;
        DrawThumb();
    }
}
