// TAdvTrackBar: the owner-drawn track bar with its appearance objects, drawing routines, layout,
// interaction tables, rating mode and position hint window.
//
// Sections: 1 enumerations - 2 appearance objects - 3 drawing routines - 4 layout and input
// logic (pure functions) - 5 hint window - 6 the track bar.
#pragma once

#include "office/AdvGDIP.h"
#include "office/AdvStyleIF.h"
#include "office/GDIPicture.h"

#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/HintWindow.h"
#include "vcl/ImgList.h"
#include "vcl/Timer.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// 1. Enumerations. Orientation, tick side and tick style are the class library's track bar ones;
// the rest live in the unit's namespace, since other units use the same names for other values.

namespace Advtrackbar {
enum TGradientDirection { gdHorizontal, gdVertical, gdHorizontalInOut, gdVerticalInOut };
enum TGDIPGradient { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };
enum TThumbShape {
    tsPointer,
    tsRectangle,
    tsRoundRect,
    tsRound,
    tsLine,
    tsPointerLeftUp,
    tsPointerRightUp,
    tsTriangle,
    tsTriangleLeft,
    tsTriangleRight
};
enum TTrackButtonShape { bsRound, bsRectangle };
enum TLabelPosition { lpTopCenter, lpTopLeft, lpTopRight, lpBottomCenter, lpBottomLeft, lpBottomRight };
} // namespace Advtrackbar

class TCustomTrackBar;

// ---------------------------------------------------------------------------------------------
// 2. Appearance objects: owned by their track bar (back reference set by its constructor); a
// setter stores a changed value and fires OnChange, "field" setters store only. Pictures are
// owned; writing one assigns into the owned picture. User-interface thread only.

class TTrackBarThumb : public TPersistent {
    VCL_DECLARE_CLASS(TTrackBarThumb, TPersistent)
public:
    explicit TTrackBarThumb(TCustomTrackBar* owner = nullptr);
    ~TTrackBarThumb() override;
    // Copies everything but ShowAtMinMax from another thumb.
    void Assign(const TPersistent* source) override;

#define TB_PROP(Type, Name)                                                                                  \
    Type Get##Name() const {                                                                                 \
        return f##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(Type value);
    TB_PROP(TColor, BorderColor)
    TB_PROP(TColor, BorderColorHot)
    TB_PROP(TColor, BorderColorDown)
    TB_PROP(TColor, BorderColorDisabled)
    TB_PROP(TColor, Color)
    TB_PROP(TColor, ColorTo)
    TB_PROP(TColor, ColorDown)
    TB_PROP(TColor, ColorDownTo)
    TB_PROP(TColor, ColorHot)
    TB_PROP(TColor, ColorHotTo)
    TB_PROP(TColor, ColorDisabled)
    TB_PROP(TColor, ColorDisabledTo)
    TB_PROP(TColor, ColorMirror)
    TB_PROP(TColor, ColorMirrorTo)
    TB_PROP(TColor, ColorMirrorHot)
    TB_PROP(TColor, ColorMirrorHotTo)
    TB_PROP(TColor, ColorMirrorDown)
    TB_PROP(TColor, ColorMirrorDownTo)
    TB_PROP(TColor, ColorMirrorDisabled)
    TB_PROP(TColor, ColorMirrorDisabledTo)
    TB_PROP(Advtrackbar::TGDIPGradient, Gradient)
    TB_PROP(Advtrackbar::TGDIPGradient, GradientMirror)
    TB_PROP(bool, ShowAtMinMax)
    TB_PROP(int, Size)
    TB_PROP(int, Width)
    TB_PROP(Advtrackbar::TThumbShape, Shape)
    TGDIPPicture* GetPicture() const {
        return picture_.get();
    }
    void SetPicture(const TGDIPPicture* p) {
        picture_->Assign(p);
    }
    TGDIPPicture* GetPictureHot() const {
        return pictureHot_.get();
    }
    void SetPictureHot(const TGDIPPicture* p) {
        pictureHot_->Assign(p);
    }
    TGDIPPicture* GetPictureDown() const {
        return pictureDown_.get();
    }
    void SetPictureDown(const TGDIPPicture* p) {
        pictureDown_->Assign(p);
    }
    TGDIPPicture* GetPictureDisabled() const {
        return pictureDisabled_.get();
    }
    void SetPictureDisabled(const TGDIPPicture* p) {
        pictureDisabled_->Assign(p);
    }
    // Internal gradient step count of the flat fills.
    int GetSteps() const {
        return 64;
    }
    // The picture handler: sizes from Picture when it holds an image, then OnChange.
    void PictureChanged();
    TCustomTrackBar* GetTrackBar() const {
        return owner_;
    }

    TNotifyEvent OnChange;

private:
    void Changed();
    TCustomTrackBar* owner_;
    TColor fBorderColor = 10317632, fBorderColorHot = 10079963, fBorderColorDown = 4548219,
           fBorderColorDisabled = clBlack;
    TColor fColor = 15653832, fColorTo = 16178633, fColorDown = 7778289, fColorDownTo = 4296947,
           fColorHot = 15465983, fColorHotTo = 11332863, fColorDisabled = clBlack, fColorDisabledTo = clBlack;
    TColor fColorMirror = 15586496, fColorMirrorTo = 16245200, fColorMirrorHot = 5888767,
           fColorMirrorHotTo = 10807807, fColorMirrorDown = 946929, fColorMirrorDownTo = 5021693,
           fColorMirrorDisabled = clBlack, fColorMirrorDisabledTo = clBlack;
    Advtrackbar::TGDIPGradient fGradient = Advtrackbar::ggVertical, fGradientMirror = Advtrackbar::ggRadial;
    bool fShowAtMinMax = true;
    int fSize = 15, fWidth = 10;
    Advtrackbar::TThumbShape fShape = Advtrackbar::tsPointer;
    std::unique_ptr<TGDIPPicture> picture_, pictureHot_, pictureDown_, pictureDisabled_;
};

class TTrackBarSlider : public TPersistent {
    VCL_DECLARE_CLASS(TTrackBarSlider, TPersistent)
public:
    explicit TTrackBarSlider(TCustomTrackBar* owner = nullptr);
    ~TTrackBarSlider() override;
    // Copies everything but Direction from another slider.
    void Assign(const TPersistent* source) override;

    TB_PROP(TColor, BorderColor)
    TB_PROP(TColor, BorderColorDisabled)
    TB_PROP(TColor, Color)
    TB_PROP(TColor, ColorTo)
    TB_PROP(TColor, ColorDisabled)
    TB_PROP(TColor, ColorDisabledTo)
    TB_PROP(TColor, ColorCompleted)
    TB_PROP(TColor, ColorCompletedTo)
    TB_PROP(TColor, ColorCompletedDisabled)
    TB_PROP(TColor, ColorCompletedDisabledTo)
    TB_PROP(Advtrackbar::TGradientDirection, Direction)
    TB_PROP(bool, PictureStretched)
    TB_PROP(int, Size)
    TB_PROP(bool, Border3D)
    TB_PROP(bool, Rounded)
    TB_PROP(bool, Visible)
    TB_PROP(int, Offset)
    TGDIPPicture* GetPicture() const { return picture_.get(); }
    void SetPicture(const TGDIPPicture* p) { picture_->Assign(p); }
    TGDIPPicture* GetPictureDisabled() const { return pictureDisabled_.get(); }
    void SetPictureDisabled(const TGDIPPicture* p) { pictureDisabled_->Assign(p); }
    TGDIPPicture* GetPictureCompleted() const { return pictureCompleted_.get(); }
    void SetPictureCompleted(const TGDIPPicture* p) { pictureCompleted_->Assign(p); }
    TGDIPPicture* GetPictureCompletedDisabled() const { return pictureCompletedDisabled_.get(); }
    void SetPictureCompletedDisabled(const TGDIPPicture* p) { pictureCompletedDisabled_->Assign(p); }
    int GetSteps() const { return 20; }
    // The picture handler: a picture sets Size from its thickness and clears BorderColor.
    void PictureChanged();

    TNotifyEvent OnChange;

private:
    void Changed();
    TCustomTrackBar* owner_;
    TColor fBorderColor = 12752500, fBorderColorDisabled = clBlack, fColor = clWhite, fColorTo = clBlack,
           fColorDisabled = clBlack, fColorDisabledTo = clBlack, fColorCompleted = clNone,
           fColorCompletedTo = clNone, fColorCompletedDisabled = clNone, fColorCompletedDisabledTo = clNone;
    Advtrackbar::TGradientDirection fDirection = Advtrackbar::gdHorizontal;
    bool fPictureStretched = false;
    int fSize = 2;
    bool fBorder3D = true, fRounded = false, fVisible = true;
    int fOffset = 10;
    std::unique_ptr<TGDIPPicture> picture_, pictureDisabled_, pictureCompleted_, pictureCompletedDisabled_;
};

class TTrackBarTick : public TPersistent {
    VCL_DECLARE_CLASS(TTrackBarTick, TPersistent)
public:
    explicit TTrackBarTick(TCustomTrackBar* owner = nullptr);
    ~TTrackBarTick() override;
    // Copies everything but RotateFontVert from another tick object.
    void Assign(const TPersistent* source) override;

    TB_PROP(TColor, Color)
    TB_PROP(TColor, ColorDisabled)
    TB_PROP(bool, Line3D)
    TB_PROP(TTickMark, Position)
    TB_PROP(bool, RotateFontVert)
    TB_PROP(TTickStyle, Style)
    TB_PROP(bool, ShowText)
    TB_PROP(bool, ShowImageAtThumbOnly)
    TB_PROP(int, ShowImageAtSteps)
    TB_PROP(int, Spacing)
    TB_PROP(int, Size)
    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* f) { font_->Assign(f); }
    TGDIPPicture* GetPicture() const { return picture_.get(); }
    void SetPicture(const TGDIPPicture* p) { picture_->Assign(p); }
    TGDIPPicture* GetPictureDisabled() const { return pictureDisabled_.get(); }
    void SetPictureDisabled(const TGDIPPicture* p) { pictureDisabled_->Assign(p); }

    TNotifyEvent OnChange;

private:
    void Changed();
    TCustomTrackBar* owner_;
    TColor fColor = clBlack, fColorDisabled = clBlack;
    bool fLine3D = false;
    TTickMark fPosition = tmBottomRight;
    bool fRotateFontVert = true;
    TTickStyle fStyle = tsAuto;
    bool fShowText = false, fShowImageAtThumbOnly = false;
    int fShowImageAtSteps = 1, fSpacing = 8, fSize = 4;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TGDIPPicture> picture_, pictureDisabled_;
};

class TTrackBarButtons : public TPersistent {
    VCL_DECLARE_CLASS(TTrackBarButtons, TPersistent)
public:
    explicit TTrackBarButtons(TCustomTrackBar* owner = nullptr);
    ~TTrackBarButtons() override;
    // Copies everything but Gradient and GradientMirror from other buttons.
    void Assign(const TPersistent* source) override;

    TB_PROP(TColor, BorderColor)
    TB_PROP(TColor, BorderColorHot)
    TB_PROP(TColor, BorderColorDown)
    TB_PROP(TColor, Color)
    TB_PROP(TColor, ColorTo)
    TB_PROP(TColor, ColorHot)
    TB_PROP(TColor, ColorHotTo)
    TB_PROP(TColor, ColorDown)
    TB_PROP(TColor, ColorDownTo)
    TB_PROP(TColor, ColorMirror)
    TB_PROP(TColor, ColorMirrorTo)
    TB_PROP(TColor, ColorMirrorHot)
    TB_PROP(TColor, ColorMirrorHotTo)
    TB_PROP(TColor, ColorMirrorDown)
    TB_PROP(TColor, ColorMirrorDownTo)
    TB_PROP(Advtrackbar::TGDIPGradient, Gradient)
    TB_PROP(Advtrackbar::TGDIPGradient, GradientMirror)
    TB_PROP(int, InitRepeatPause)
    TB_PROP(int, RepeatPause)
    TB_PROP(bool, RepeatClick)
    TB_PROP(bool, RotateText)
    TB_PROP(bool, Visible)
    TB_PROP(int, Size)
    TB_PROP(Advtrackbar::TTrackButtonShape, Shape)
    TB_PROP(int, Spacing)
    TB_PROP(int, Step)
    TGDIPPicture* GetMinPicture() const { return minPicture_.get(); }
    void SetMinPicture(const TGDIPPicture* p) { minPicture_->Assign(p); }
    TGDIPPicture* GetMinPictureHot() const { return minPictureHot_.get(); }
    void SetMinPictureHot(const TGDIPPicture* p) { minPictureHot_->Assign(p); }
    TGDIPPicture* GetMinPictureDown() const { return minPictureDown_.get(); }
    void SetMinPictureDown(const TGDIPPicture* p) { minPictureDown_->Assign(p); }
    TGDIPPicture* GetMaxPicture() const { return maxPicture_.get(); }
    void SetMaxPicture(const TGDIPPicture* p) { maxPicture_->Assign(p); }
    TGDIPPicture* GetMaxPictureHot() const { return maxPictureHot_.get(); }
    void SetMaxPictureHot(const TGDIPPicture* p) { maxPictureHot_->Assign(p); }
    TGDIPPicture* GetMaxPictureDown() const { return maxPictureDown_.get(); }
    void SetMaxPictureDown(const TGDIPPicture* p) { maxPictureDown_->Assign(p); }
    // The picture handler: Size from MinPicture, else MaxPicture, then OnChange.
    void PictureChanged();

    TNotifyEvent OnChange;

private:
    void Changed();
    TCustomTrackBar* owner_;
    TColor fBorderColor = 9262895, fBorderColorHot = 10079963, fBorderColorDown = 4548219;
    TColor fColor = 15653832, fColorTo = 16178633, fColorHot = 15465983, fColorHotTo = 11332863,
           fColorDown = 7778289, fColorDownTo = 4296947;
    TColor fColorMirror = 15586496, fColorMirrorTo = 16245200, fColorMirrorHot = 5888767,
           fColorMirrorHotTo = 10807807, fColorMirrorDown = 946929, fColorMirrorDownTo = 5021693;
    Advtrackbar::TGDIPGradient fGradient = Advtrackbar::ggVertical, fGradientMirror = Advtrackbar::ggVertical;
    int fInitRepeatPause = 400, fRepeatPause = 100;
    bool fRepeatClick = true, fRotateText = true, fVisible = false;
    int fSize = 20;
    Advtrackbar::TTrackButtonShape fShape = Advtrackbar::bsRound;
    int fSpacing = 2, fStep = 1;
    std::unique_ptr<TGDIPPicture> minPicture_, minPictureHot_, minPictureDown_, maxPicture_, maxPictureHot_,
        maxPictureDown_;
};

class TTrackBarLabel : public TPersistent {
    VCL_DECLARE_CLASS(TTrackBarLabel, TPersistent)
public:
    explicit TTrackBarLabel(TCustomTrackBar* owner = nullptr);
    ~TTrackBarLabel() override;
    // Copies everything but Spacing from another label.
    void Assign(const TPersistent* source) override;

    TB_PROP(bool, Visible)
    TB_PROP(Advtrackbar::TLabelPosition, Position)
    TB_PROP(int, Spacing)
    const AnsiString& GetFormat() const { return fFormat; }
    void SetFormat(const AnsiString& value);
    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* f) { font_->Assign(f); }
#undef TB_PROP

    TNotifyEvent OnChange;

private:
    void Changed();
    TCustomTrackBar* owner_;
    bool fVisible = false;
    Advtrackbar::TLabelPosition fPosition = Advtrackbar::lpTopCenter;
    int fSpacing = 4;
    AnsiString fFormat = "Pos: %d";
    std::unique_ptr<TFont> font_;
};

// ---------------------------------------------------------------------------------------------
// 3. Drawing routines shared by the track bar's painting (unit-level routines)

namespace Advtrackbar {
// Banded gradient over rect: steps bands (at least 1) from `from` to `to`.
void DrawGradient(TCanvas* canvas, TColor from, TColor to, bool horizontal, const TRect& rect, int steps);
// One band of DrawGradient: start offset along, length and colour; the routine fills these.
struct TGradientBand {
    int Start;
    int Length;
    TColor Color;
};
std::vector<TGradientBand> GradientBands(TColor from, TColor to, int extent, int steps);
void GradientFill(TCanvas* canvas, TColor c1, TColor c2, TGradientDirection direction, const TRect& rect,
                  int steps);
TColor BlendColor(TColor a, TColor b, int percent);
void Draw3DFrame(TCanvas* canvas, const TRect& rect, bool raised, TColor light, TColor dark);
void TextSize(TCanvas* canvas, TFont* font, const AnsiString& text, int& height, int& width);
void DrawFocusLines(TCanvas* canvas, const TRect& rect, TColor colour);
ARGB ColorToGDIP(TColor c);
// A path the caller frees: four arcs of diameter 2r joined by lines.
TGPGraphicsPath* RoundRectPath(int x, int y, int w, int h, int r);
void DrawRoundRectBorder(TGPGraphics* graphics, int x, int y, int w, int h, int r, TColor colour);
void FillGlowHalf(TGPGraphics* graphics, const TRect& rect, TColor c1, bool upper, TGDIPGradient gradient,
                  TColor c2);
// The glossy two-half face; shape 0 rectangle, 1 round (outline kind). With graphics null one is
// made on the canvas.
void DrawGlowFace(TGPGraphics* graphics, TCanvas* canvas, const TRect& rect, bool vertical,
                  TGDIPGradient gradient, TGDIPGradient gradientMirror, TColor mirrorTo, TColor mirror,
                  TColor colorTo, TColor color, TColor border, TColor innerBorder, int shape);
} // namespace Advtrackbar

// ---------------------------------------------------------------------------------------------
// 4. Layout and input logic, computed from settings without a window

// Everything the layout reads.
struct TTrackBarGeometry {
    int Width = 150, Height = 26;
    bool Vertical = false;
    int Border = 1, Margin = 2;
    int Min = 0, Max = 10, Position = 0;
    bool ButtonsVisible = false;
    int ButtonSize = 20, ButtonSpacing = 2;
    bool SliderVisible = true;
    int SliderSize = 2, SliderOffset = 10;
    bool SliderBorder3D = true;
    TTickStyle TickStyle = tsAuto;
    TTickMark TickPosition = tmBottomRight;
    int TickSize = 4, TickSpacing = 8;
    bool TickShowText = false;
    int TickTextHeight = 0;
    int ThumbWidth = 10, ThumbSize = 15;
    bool ThumbLine = false; // a tsLine thumb without a picture
    bool LabelVisible = false;
    Advtrackbar::TLabelPosition LabelPosition = Advtrackbar::lpTopCenter;
    int LabelTextWidth = 0, LabelTextHeight = 0, LabelSpacing = 4;
};

inline constexpr TRect NoRect{-1, -1, -1, -1};

struct TTrackBarLayout {
    TRect Inner = NoRect, MinButton = NoRect, MaxButton = NoRect, Content = NoRect;
    TRect TickTopLeft = NoRect, Slider = NoRect, TickBottomRight = NoRect, Thumb = NoRect;
    TRect Label = NoRect;     // the whole label strip
    TRect LabelText = NoRect; // narrowed to the text (vertical: Top is the text origin)
};

TTrackBarLayout TrackBarLayout(const TTrackBarGeometry& g);
// The thumb rectangle at a position (the layout's Thumb for g.Position).
TRect TrackBarThumbRect(const TTrackBarGeometry& g, const TTrackBarLayout& layout, int position);

// One tick to draw: value, offset from the content start along (from the bottom when vertical).
struct TTickPlace {
    int Value;
    int Offset;
};
// Values from Min to Max that pass the step and thumb-only filters, with their offsets; only those
// whose offset lies in firstOffset .. lastOffset (the part of the bar that is shown).
std::vector<TTickPlace> TrackBarTicks(int min, int max, int position, int contentLength, int thumbWidth,
                                      int showImageAtSteps, bool atThumbOnly, int firstOffset = INT_MIN,
                                      int lastOffset = INT_MAX);

// The drag formula: the value under (x, y) while the thumb is held, clamped to Min..Max; with a
// span of 0 or less (a bar too short for its thumb) the current position.
int TrackBarDragValue(bool vertical, const TRect& content, int thumbWidth, int min, int max, int position,
                      int x, int y);
// One page toward the stored point: the new position, or the current one when the thumb has
// reached the point.
int TrackBarPageValue(bool vertical, const TRect& content, int thumbWidth, int min, int max, int position,
                      int pageSize, int x, int y);
// Whether the thumb at `position` has reached or passed the stored point of a page press that
// started with the thumb before (or after) it.
bool TrackBarPageReached(bool vertical, const TRect& content, int thumbWidth, int min, int max, int position,
                         bool towardMax, int x, int y);

// Keys: the new position for a key without Shift, or the current position when nothing happens.
int TrackBarKeyValue(WORD key, TShiftState shift, bool vertical, int min, int max, int position,
                     int pageSize);
// A step button: Position moved by Step toward Max (up) or Min, clamped to Min..Max.
int TrackBarStepValue(int min, int max, int position, int step, bool up);
// Wheel: one unit per notch.
int TrackBarWheelValue(int delta, bool vertical, int min, int max, int position);

// Rating items: how many values from Min + 1 on have a rectangle inside content.
std::int64_t RatingItemCount(const TRect& content, int itemWidth, int itemHeight);
// Rating items: the rectangle of value v inside content, or NoRect.
TRect RatingItemRect(const TRect& content, int min, int v, int itemWidth, int itemHeight);
// The last value Min + 1 .. Max whose item contains (x, y); -1 when none does.
int RatingHitTest(const TRect& content, int min, int max, int itemWidth, int itemHeight, int x, int y);

// The state set of the thumb and the buttons: 0 normal, 1 hot, 2 down, 3 disabled.
int TrackBarThumbState(bool enabled, bool hot, bool down);
// How a face is filled: none, flat, banded or glow.
enum TFaceFill { ffNone, ffFlat, ffBanded, ffGlow };
TFaceFill TrackBarFaceFill(TColor color, TColor colorTo, TColor mirror, TColor mirrorTo);
// The polygon of a polygon thumb shape.
enum TThumbPolygon {
    tpApexUp,
    tpApexDown,
    tpApexLeft,
    tpApexRight,
    tpDiamond,
    tpP0,
    tpP1,
    tpP2,
    tpP3,
    tpP4,
    tpP5,
    tpQ2,
    tpQ3,
    tpQ5
};
TThumbPolygon TrackBarThumbPolygon(Advtrackbar::TThumbShape shape, bool vertical, TTickMark ticks);

// Where the position hint goes: r measured as (0, 0, w, h) moved to the cursor + (10, 0), grown
// by 16 and 4, kept 2 pixels inside the work area.
TRect TrackHintRect(int textWidth, int textHeight, const TPoint& cursor, const TRect& workArea);

// ---------------------------------------------------------------------------------------------
// 5. The position hint window: borderless, drop shadow, shown topmost without activation.

class TTrackHintWindow : public THintWindow {
    VCL_DECLARE_CLASS(TTrackHintWindow, THintWindow)
public:
    explicit TTrackHintWindow(TComponent* owner);
    TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data) override;
    void ActivateHint(const TRect& rect, const AnsiString& hint) override;
    int GetTextWidth() const { return textWidth_; }
    int GetTextHeight() const { return textHeight_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void TextChanged() override;

private:
    void Measure();
    int textWidth_ = 0, textHeight_ = 0;
};

// ---------------------------------------------------------------------------------------------
// 6. The track bar

using TDrawTickEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TPoint& Location,
                                          int Position, TTickMark TickPos, int& Length, TColor& Color,
                                          TColor& TextColor, AnsiString& Text, bool& DefaultDraw)>;
using TGetTrackHintEvent = std::function<void(TObject* Sender, int Position, AnsiString& HintStr)>;

// The owner-drawn track bar: Position between Min and Max shown as a thumb on a slider channel,
// with ticks, step buttons, a position label, a hint while dragging, and a rating mode when both
// rating pictures are set. Owns its appearance objects, pictures, repeat timer and hint window.
// User-interface thread only.
class TCustomTrackBar : public TCustomControl, public IComponentStyle {
    VCL_DECLARE_CLASS(TCustomTrackBar, TCustomControl)
public:
    explicit TCustomTrackBar(TComponent* owner);
    ~TCustomTrackBar() override;

    // IInterface / IComponentStyle
    LONG QueryInterface(const TGUID& iid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void SetComponentStyle(BYTE style) override;

    // The 18 virtual operations after Loaded, Notification, Create and Paint.
    virtual void SetPosition(int value);
    virtual void RepeatTimer(TObject* sender);
    virtual bool CanPageByClick() { return true; }
    virtual AnsiString GetLabelText();
    virtual TTrackBarSlider* CreateSlider();
    virtual bool CanDragThumb() { return true; }
    virtual bool IsValidPosition(int value) { return value >= min_ && value <= max_; }
    virtual int GetMinValue() { return min_; }
    virtual int GetMaxValue() { return max_; }
    virtual void StepDown();
    virtual void StepUp();
    virtual void PositionFromMouse();
    virtual void DrawSlider();
    virtual void DrawThumb();
    virtual DWORD GetVersionNr() const;

    int GetMin() const { return min_; }
    void SetMin(int value);
    int GetMax() const { return max_; }
    void SetMax(int value);
    int GetPosition() const { return position_; }
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(int value) { pageSize_ = value; }
    TTrackBarOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation value);
    TTrackBarSlider* GetSlider() const { return slider_.get(); }
    void SetSlider(const TTrackBarSlider* v) { slider_->Assign(v); }
    TTrackBarThumb* GetThumb() const { return thumb_.get(); }
    void SetThumb(const TTrackBarThumb* v) { thumb_->Assign(v); }
    TTrackBarTick* GetTickMark() const { return tick_.get(); }
    void SetTickMark(const TTrackBarTick* v) { tick_->Assign(v); }
    TTrackBarButtons* GetButtons() const { return buttons_.get(); }
    void SetButtons(const TTrackBarButtons* v) { buttons_->Assign(v); }
    TTrackBarLabel* GetTrackLabel() const { return label_.get(); }
    void SetTrackLabel(const TTrackBarLabel* v) { label_->Assign(v); }
    TGDIPPicture* GetBackGround() const { return background_.get(); }
    void SetBackGround(const TGDIPPicture* p) { background_->Assign(p); }
    TGDIPPicture* GetBackGroundDisabled() const { return backgroundDisabled_.get(); }
    void SetBackGroundDisabled(const TGDIPPicture* p) { backgroundDisabled_->Assign(p); }
    bool GetBackGroundStretched() const { return backgroundStretched_; }
    void SetBackGroundStretched(bool value);
    TGDIPPicture* GetRateActive() const { return rateActive_.get(); }
    void SetRateActive(const TGDIPPicture* p) { rateActive_->Assign(p); }
    TGDIPPicture* GetRateInActive() const { return rateInActive_.get(); }
    void SetRateInActive(const TGDIPPicture* p) { rateInActive_->Assign(p); }
    TColor GetBorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    TColor GetBorderColorDisabled() const { return borderColorDisabled_; }
    void SetBorderColorDisabled(TColor value) { borderColorDisabled_ = value; }
    TColor GetColorTo() const { return colorTo_; }
    void SetColorTo(TColor value);
    TColor GetColorDisabled() const { return colorDisabled_; }
    void SetColorDisabled(TColor value) { colorDisabled_ = value; }
    TColor GetColorDisabledTo() const { return colorDisabledTo_; }
    void SetColorDisabledTo(TColor value) { colorDisabledTo_ = value; }
    Advtrackbar::TGradientDirection GetDirection() const { return direction_; }
    void SetDirection(Advtrackbar::TGradientDirection value);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool GetShowFocus() const { return showFocus_; }
    void SetShowFocus(bool value) { showFocus_ = value; }
    TCustomImageList* GetTickImages() const { return tickImages_; }
    void SetTickImages(TCustomImageList* value);
    bool GetTrackHint() const { return trackHint_; }
    void SetTrackHint(bool value) { trackHint_ = value; }
    // The four bytes of GetVersionNr joined by points; writes are ignored.
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}

    TNotifyEvent OnChange;
    TDrawTickEvent OnDrawTick;
    TGetTrackHintEvent OnGetTrackHint;

    // Layout of the current state, and what it is computed from.
    TTrackBarGeometry Geometry();
    TTrackBarLayout Layout() { return TrackBarLayout(Geometry()); }
    // Rating mode: both rating pictures hold an image.
    bool RatingMode() const;
    // The rating item size (the larger of the two pictures' sizes).
    TSize RatingItemSize() const;
    // Paints the whole control onto a canvas of its client size.
    void DrawTo(TCanvas* canvas);

    // Run-time state, for tests and descendants.
    bool GetDragging() const { return dragging_; }
    bool GetPaging() const { return paging_; }
    bool GetThumbHot() const { return thumbHot_; }
    bool GetThumbDown() const { return thumbDown_; }
    bool GetMinButtonHot() const { return minHot_; }
    bool GetMinButtonDown() const { return minDown_; }
    bool GetMaxButtonHot() const { return maxHot_; }
    bool GetMaxButtonDown() const { return maxDown_; }
    TTimer* GetRepeatTimerObject() const { return timer_; }
    TTrackHintWindow* GetHintWindow() const { return hintWindow_; }
    bool GetHintShown() const { return hintShown_; }
    int GetTickTextHeight() const { return tickTextHeight_; }

    void WndProc(TMessage& msg) override;

protected:
    void Loaded() override;
    void Notification(TComponent* component, bool removing) override;
    void Paint() override;
    virtual void Change();
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void Wheel(int delta);
    void EnabledChanged() override;

private:
    friend class TTrackBarThumb;
    friend class TTrackBarSlider;
    friend class TTrackBarTick;
    friend class TTrackBarButtons;
    friend class TTrackBarLabel;
    void AppearanceChanged();
    void TickChanged();
    void UpdateTickTextHeight();
    TCanvas* PaintCanvas();
    void PaintBackground(TCanvas* c);
    void PaintParent(TCanvas* c);
    void PaintLabel(TCanvas* c, const TTrackBarLayout& l);
    void PaintTicks(TCanvas* c, const TTrackBarLayout& l);
    void PaintThumb(TCanvas* c, const TTrackBarLayout& l);
    void PaintButton(TCanvas* c, const TTrackBarLayout& l, bool maxButton);
    void PaintRating(TCanvas* c);
    void PaintRatingItem(TCanvas* c, int v, const TRect& content);
    void RepaintButton(bool maxButton);
    void StartRepeat();
    void ShowDragHint(int value);
    bool pagingStopped_ = false;
    bool pageTowardMax_ = false;
    TCanvas* paintCanvas_ = nullptr;

    int min_ = 0, max_ = 10, position_ = 0, pageSize_ = 1;
    TTrackBarOrientation orientation_ = trHorizontal;
    std::unique_ptr<TTrackBarThumb> thumb_;
    std::unique_ptr<TTrackBarSlider> slider_;
    std::unique_ptr<TTrackBarTick> tick_;
    std::unique_ptr<TTrackBarButtons> buttons_;
    std::unique_ptr<TTrackBarLabel> label_;
    std::unique_ptr<TGDIPPicture> background_, backgroundDisabled_, rateActive_, rateInActive_;
    bool backgroundStretched_ = false;
    TColor borderColor_ = clNone, borderColorDisabled_ = clNone, colorTo_ = clNone, colorDisabled_ = clNone,
           colorDisabledTo_ = clNone;
    Advtrackbar::TGradientDirection direction_ = Advtrackbar::gdHorizontal;
    bool transparent_ = true, showFocus_ = false, trackHint_ = false;
    TCustomImageList* tickImages_ = nullptr;

    bool dragging_ = false, paging_ = false;
    int mouseX_ = 0, mouseY_ = 0;
    bool thumbHot_ = false, thumbDown_ = false, minHot_ = false, minDown_ = false, maxHot_ = false,
         maxDown_ = false;
    int borderWidth_ = 1, innerMargin_ = 2, tickTextGap_ = 2, tickTextHeight_ = 0;
    TTimer* timer_ = nullptr;                // owned as a component, made on first need
    TTrackHintWindow* hintWindow_ = nullptr; // owned as a component
    bool hintShown_ = false;
    int lastHintPos_ = -1;
    bool focused_ = false;
};

// The track bar as forms place it: publishes TCustomTrackBar.
class TAdvTrackBar : public TCustomTrackBar {
    VCL_DECLARE_CLASS(TAdvTrackBar, TCustomTrackBar)
public:
    explicit TAdvTrackBar(TComponent* owner) : TCustomTrackBar(owner) {}
};
