// The bitmap-skinned instrument track bar TVrTrackBar: gutter, tick marks and a thumb image.
#pragma once

#include "instruments/VrClasses.h"
#include "instruments/VrControls.h"
#include "instruments/VrSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

// Scoped: the class library's and the editing controls' track bars use the same identifiers.
enum class TVrTrackBarOption { toActiveClick, toMouseClip, toHandPoint, toFixedPoints, toThumbOpaque };
// A set of TVrTrackBarOption: bit (1 << option).
using TVrTrackBarOptions = unsigned;
constexpr TVrTrackBarOptions VrTrackBarOption(TVrTrackBarOption o) {
    return 1u << static_cast<unsigned>(o);
}

// One tick mark: its value, its place along the track (the thumb centre's pixel) and its length.
struct TVrTrackTick {
    int Value = 0;
    int Pixel = 0;
    int Length = 0;
    bool operator==(const TVrTrackTick&) const = default;
};

// A slider skinned with bitmaps: background and thumb images come from a TVrBitmapList (or the
// built-in thumbs "VRTB_HORI" and "VRTB_VERT"). Position stays within MinValue..MaxValue; every
// change of it fires OnChange once, a click fires OnClick. The bitmap list is not owned; the bar
// forgets it when it is freed. User-interface thread only.
//
// An empty range (MaxValue <= MinValue) or a Frequency below 1 is accepted: the thumb then stands
// where the minimum would, only the end tick is drawn and the arrow keys do nothing.
class TVrTrackBar : public TVrCustomImageControl {
    VCL_DECLARE_CLASS(TVrTrackBar, TVrCustomImageControl)
public:
    explicit TVrTrackBar(TComponent* owner);
    ~TVrTrackBar() override;

    int GetMinValue() const { return minValue_; }
    void SetMinValue(int v);
    int GetMaxValue() const { return maxValue_; }
    void SetMaxValue(int v);
    int GetPosition() const { return position_; }
    void SetPosition(int v);
    TVrOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TVrOrientation v);
    TVrProgressStyle GetStyle() const { return style_; }
    void SetStyle(TVrProgressStyle v);
    TVrTrackBarOptions GetOptions() const { return options_; }
    void SetOptions(TVrTrackBarOptions v);
    bool HasOption(TVrTrackBarOption o) const { return (options_ & VrTrackBarOption(o)) != 0; }
    int GetFrequency() const { return frequency_; }
    void SetFrequency(int v);
    int GetBorderWidth() const { return trackBorder_; }
    void SetBorderWidth(int v);
    int GetGutterWidth() const { return gutterWidth_; }
    void SetGutterWidth(int v);
    TColor GetGutterColor() const { return gutterColor_; }
    void SetGutterColor(TColor v);
    // With Transparent, the bar starts from what its parent shows beneath it (a gradient behind a
    // colour slider) instead of Color.
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    TVrBevel* GetGutterBevel() const { return gutterBevel_.get(); }
    void SetGutterBevel(const TVrBevel* v) { gutterBevel_->Assign(v); }
    TVrTickMarks GetTickMarks() const { return tickMarks_; }
    void SetTickMarks(TVrTickMarks v);
    TColor GetTickColor() const { return tickColor_; }
    void SetTickColor(TColor v);
    int GetScaleOffset() const { return scaleOffset_; }
    void SetScaleOffset(int v);
    TColor GetFocusColor() const { return focusColor_; }
    void SetFocusColor(TColor v);
    int GetFocusOffset() const { return focusOffset_; }
    void SetFocusOffset(int v);
    TVrBitmapList* GetBitmapList() const { return bitmapList_; }
    void SetBitmapList(TVrBitmapList* v);
    int GetBackImageIndex() const { return backImageIndex_; }
    void SetBackImageIndex(int v);
    int GetThumbImageIndex() const { return thumbImageIndex_; }
    void SetThumbImageIndex(int v);
    int GetThumbStates() const { return thumbStates_; }
    void SetThumbStates(int v); // a byte: values outside 0..255 are ignored

    TNotifyEvent OnChange;

    // Geometry and input rules, usable without a window.
    // The client rectangle shrunk by BorderWidth.
    TRect TrackRect() const;
    // Free length of the track (track size less the thumb's, at least 0) and its origin.
    int TrackLength() const;
    int TrackOrigin() const;
    // Size of one thumb cell.
    int ThumbWidth() const;
    int ThumbHeight() const;
    // The thumb's leading pixel (left or top) for a value, mirrors included.
    int ValueToPixel(int value) const;
    // The value of a thumb pixel, counted from the bottom on a vertical bar, snapped with
    // toFixedPoints and held within the range (psTopRight not mirrored).
    int PixelToValue(int pixel) const;
    // Moves the thumb's leading pixel to p, as a drag does: Position follows.
    void MoveThumbTo(int pixel);
    // The thumb rectangle at the current Position.
    TRect ThumbRect() const;
    // The tick marks of one side, in drawing order.
    std::vector<TVrTrackTick> Ticks() const;
    // Those of them whose pixel lies in fromPixel..toPixel: the work follows the pixels asked for.
    std::vector<TVrTrackTick> Ticks(int fromPixel, int toPixel) const;
    // The gutter rectangle before its bevel.
    TRect GutterRect() const;
    // The Position a key asks for; false when the key (with these shift keys) means nothing.
    bool KeyPosition(WORD key, TShiftState shift, int& position) const;
    // The thumb cell drawn now: 0 normal, 1 disabled, 2 pressed, 3 hot (0 when the image lacks it).
    int ThumbState() const;
    bool Dragging() const { return dragging_; }

protected:
    virtual void Change();
    void ClearBitmapCanvas() override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;
    void EnabledChanged() override;
    void Resize() override;
    void Loaded() override;
    void DefaultHandler(TMessage& msg) override;
    void Notification(TComponent* component, bool removing) override;

private:
    void LoadThumb();
    void BitmapListChanged();
    void DrawTicks(TCanvas* c, const TRect& g, bool nearSide);
    // The number of steps between the end ticks and the values one step spans.
    void TickSteps(std::int64_t& count, std::int64_t& stride) const;
    TVrTrackTick TickAt(std::int64_t i, std::int64_t count, std::int64_t stride) const;
    void SetHot(bool hot);
    void EndDrag();
    bool RangeEmpty() const { return maxValue_ <= minValue_; }
    bool Horizontal() const { return orientation_ == voHorizontal; }

    int minValue_ = 0;
    int maxValue_ = 100;
    int position_ = 0;
    TVrOrientation orientation_ = voHorizontal;
    TVrProgressStyle style_ = psBottomLeft;
    TVrTrackBarOptions options_;
    int frequency_ = 10;
    int trackBorder_ = 10;
    int gutterWidth_ = 9;
    TColor gutterColor_ = clBlack;
    bool transparent_ = false;
    std::unique_ptr<TVrBevel> gutterBevel_;
    TVrTickMarks tickMarks_ = TVrTickMarks::tmBoth;
    TColor tickColor_ = clBlack;
    int scaleOffset_ = 5;
    TColor focusColor_ = clBlack;
    int focusOffset_ = 0;
    TVrBitmapList* bitmapList_ = nullptr;
    std::unique_ptr<TVrChangeLink> listLink_;
    int backImageIndex_ = -1;
    int thumbImageIndex_ = -1;
    int thumbStates_ = 1;
    std::unique_ptr<TBitmap> thumb_;
    bool dragging_ = false;
    bool clipped_ = false;
    bool hot_ = false;
    bool handShown_ = false;
    int grip_ = 0;
};
