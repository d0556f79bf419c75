// The bitmap-skinned instrument track bar: geometry, painting, mouse and keys.
#include "instruments/VrTrackBar.h"

#include "user/User.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
// The defaults: a click off the thumb moves it, the pointer is confined while dragging, the hand
// cursor shows over the thumb, and the thumb is copied without a key colour.
const TVrTrackBarOptions DefaultOptions =
    VrTrackBarOption(TVrTrackBarOption::toActiveClick) | VrTrackBarOption(TVrTrackBarOption::toMouseClip) |
    VrTrackBarOption(TVrTrackBarOption::toHandPoint) | VrTrackBarOption(TVrTrackBarOption::toThumbOpaque);

// Nearest integer of a / b (b > 0), a half going to the even neighbour.
std::int64_t NearestRatio(std::int64_t a, std::int64_t b) {
    // Under the default rounding mode, 5 / 2 gives 2, 7 / 2 gives 4 and -5 / 2 gives -2.
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(a) / static_cast<double>(b)));
}

int BytesPerPixel(const TBitmap* b) {
    return b->GetPixelFormat() == pf32bit ? 4 : 3;
}

// Copies a w x h cell of src at (sx, sy) to dst at (dx, dy). With keyed, pixels of the key colour
// are left out so the destination shows through; otherwise the cell is copied unchanged.
void CopyCell(TBitmap* dst, int dx, int dy, const TBitmap* src, int sx, int sy, int w, int h, bool keyed,
              TColor key) {
    // Source and destination may differ in format. Only the three colour bytes are copied; a
    // 32-bit destination keeps its fourth byte.
    const int sbpp = BytesPerPixel(src), dbpp = BytesPerPixel(dst);
    const TColor rgb = ColorToRGB(key);
    // Red is the low byte of the RGB value, while pixel bytes are compared as p[0] blue and p[2]
    // red.
    const std::uint8_t kr = rgb & 0xFF, kg = (rgb >> 8) & 0xFF, kb = (rgb >> 16) & 0xFF;
    for (int y = 0; y < h; ++y) {
        const int ty = dy + y, fy = sy + y;
        // Rows and columns outside either bitmap are skipped, so a thumb lying partly off the
        // image is cut off rather than read or written out of range.
        if (ty < 0 || ty >= dst->GetHeight() || fy < 0 || fy >= src->GetHeight()) continue;
        auto* d = static_cast<std::uint8_t*>(dst->ScanLine(ty));
        const auto* s = static_cast<const std::uint8_t*>(src->ScanLine(fy));
        for (int x = 0; x < w; ++x) {
            const int tx = dx + x, fx = sx + x;
            if (tx < 0 || tx >= dst->GetWidth() || fx < 0 || fx >= src->GetWidth()) continue;
            const std::uint8_t* p = s + fx * sbpp;
            if (keyed && p[0] == kb && p[1] == kg && p[2] == kr) continue;
            std::uint8_t* q = d + tx * dbpp;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
}
} // namespace

VCL_REGISTER_CLASS(TVrTrackBar) {
    Vcl::PublishWinControlProps(b);
    // The image indexes default to -1, for which GetBitmap gives null, so the built-in thumb and
    // no back image are used.
    b.Int("MinValue", &TVrTrackBar::GetMinValue, &TVrTrackBar::SetMinValue, 0)
        .Int("MaxValue", &TVrTrackBar::GetMaxValue, &TVrTrackBar::SetMaxValue, 100)
        .Int("Position", &TVrTrackBar::GetPosition, &TVrTrackBar::SetPosition, 0)
        .Enum("Orientation", &TVrTrackBar::GetOrientation, &TVrTrackBar::SetOrientation,
              {"voVertical", "voHorizontal"}, voHorizontal)
        .Enum("Style", &TVrTrackBar::GetStyle, &TVrTrackBar::SetStyle, {"psBottomLeft", "psTopRight"},
              psBottomLeft)
        .Set("Options", &TVrTrackBar::GetOptions, &TVrTrackBar::SetOptions,
             {"toActiveClick", "toMouseClip", "toHandPoint", "toFixedPoints", "toThumbOpaque"},
             DefaultOptions)
        .Int("Frequency", &TVrTrackBar::GetFrequency, &TVrTrackBar::SetFrequency, 10)
        .Int("BorderWidth", &TVrTrackBar::GetBorderWidth, &TVrTrackBar::SetBorderWidth, 10)
        .Int("GutterWidth", &TVrTrackBar::GetGutterWidth, &TVrTrackBar::SetGutterWidth, 9)
        .Color("GutterColor", &TVrTrackBar::GetGutterColor, &TVrTrackBar::SetGutterColor, clBlack)
        .Bool("Transparent", &TVrTrackBar::GetTransparent, &TVrTrackBar::SetTransparent, false)
        .Object("GutterBevel", &TVrTrackBar::GetGutterBevel)
        .Enum("TickMarks", &TVrTrackBar::GetTickMarks, &TVrTrackBar::SetTickMarks,
              {"tmNone", "tmBoth", "tmBottomRight", "tmTopLeft"}, static_cast<int>(TVrTickMarks::tmBoth))
        .Color("TickColor", &TVrTrackBar::GetTickColor, &TVrTrackBar::SetTickColor, clBlack)
        .Int("ScaleOffset", &TVrTrackBar::GetScaleOffset, &TVrTrackBar::SetScaleOffset, 5)
        .Color("FocusColor", &TVrTrackBar::GetFocusColor, &TVrTrackBar::SetFocusColor, clBlack)
        .Int("FocusOffset", &TVrTrackBar::GetFocusOffset, &TVrTrackBar::SetFocusOffset, 0)
        .Component<TVrBitmapList>("BitmapList", &TVrTrackBar::GetBitmapList, &TVrTrackBar::SetBitmapList)
        .Int("BackImageIndex", &TVrTrackBar::GetBackImageIndex, &TVrTrackBar::SetBackImageIndex, -1)
        .Int("ThumbImageIndex", &TVrTrackBar::GetThumbImageIndex, &TVrTrackBar::SetThumbImageIndex, -1)
        .Int("ThumbStates", &TVrTrackBar::GetThumbStates, &TVrTrackBar::SetThumbStates, 1)
        .Event("OnChange", &TVrTrackBar::OnChange);
}

TVrTrackBar::TVrTrackBar(TComponent* owner)
    : TVrCustomImageControl(owner), options_(DefaultOptions), gutterBevel_(std::make_unique<TVrBevel>()),
      listLink_(std::make_unique<TVrChangeLink>()), thumb_(std::make_unique<TBitmap>()) {
    // The gutter bevel becomes a plain lowered outer edge with no outlines or spacing. Its
    // OnChange is hooked only after these six settings.
    gutterBevel_->BeginUpdate();
    gutterBevel_->SetOuterStyle(TVrBevelStyle::bsLowered);
    gutterBevel_->SetInnerStyle(TVrBevelStyle::bsNone);
    gutterBevel_->SetOuterOutline(osNone);
    gutterBevel_->SetInnerOutline(osNone);
    gutterBevel_->SetOuterSpace(0);
    gutterBevel_->SetInnerSpace(0);
    gutterBevel_->EndUpdate();
    gutterBevel_->OnChange = [this](TObject*) { Redraw(); };
    listLink_->OnChange = [this](TObject*) { BitmapListChanged(); };
    SetTabStop(false);
    // Starts at 175 x 45, then loads the thumb picture for the starting orientation.
    SetBounds(left_, top_, 175, 45);
    LoadThumb();
}

TVrTrackBar::~TVrTrackBar() {
    // Releases the pointer confinement if the bar is destroyed during a drag.
    if (clipped_) ClipCursor(nullptr);
    // Unlinks from the list so it stops notifying this bar.
    if (bitmapList_) bitmapList_->RemoveLink(listLink_.get());
}

// ---------------------------------------------------------------------------------------------
// Properties

void TVrTrackBar::SetMinValue(int v) {
    if (v == minValue_) return;
    minValue_ = v;
    // A new minimum above the position carries the position along through SetPosition, which
    // redraws and fires OnChange; otherwise the bar only redraws.
    if (position_ < minValue_)
        SetPosition(minValue_);
    else
        Redraw();
}

void TVrTrackBar::SetMaxValue(int v) {
    if (v == maxValue_) return;
    maxValue_ = v;
    if (position_ > maxValue_)
        SetPosition(maxValue_);
    else
        Redraw();
}

void TVrTrackBar::SetPosition(int v) {
    // For example, with 0..100, 150 becomes 100 and -3 becomes 0. The maximum is applied last, so
    // it wins when the minimum exceeds it. OnChange fires only when the stored value changes.
    if (v < minValue_) v = minValue_;
    if (v > maxValue_) v = maxValue_;
    if (v == position_) return;
    position_ = v;
    Redraw();
    Change();
}

void TVrTrackBar::SetOrientation(TVrOrientation v) {
    if (v == orientation_) return;
    orientation_ = v;
    // Changing orientation swaps the width and height of the bounds and reloads the built-in thumb
    // for the new direction. While loading, the streamed bounds stand and Loaded reloads the
    // thumb.
    if (!IsLoading()) {
        SetBounds(left_, top_, height_, width_);
        LoadThumb();
    }
    Redraw();
}

void TVrTrackBar::SetStyle(TVrProgressStyle v) {
    if (v == style_) return;
    style_ = v;
    Redraw();
}

void TVrTrackBar::SetOptions(TVrTrackBarOptions v) {
    if (v == options_) return;
    options_ = v;
    Redraw();
}

void TVrTrackBar::SetFrequency(int v) {
    if (v == frequency_) return;
    frequency_ = v;
    Redraw();
}

void TVrTrackBar::SetBorderWidth(int v) {
    v = std::clamp(v, -CoordinateLimit, CoordinateLimit); // keeps the track arithmetic in int
    if (v == trackBorder_) return;
    trackBorder_ = v;
    Redraw();
}

void TVrTrackBar::SetGutterWidth(int v) {
    v = std::clamp(v, -CoordinateLimit, CoordinateLimit); // keeps the track arithmetic in int
    if (v == gutterWidth_) return;
    gutterWidth_ = v;
    Redraw();
}

void TVrTrackBar::SetGutterColor(TColor v) {
    if (v == gutterColor_) return;
    gutterColor_ = v;
    Redraw();
}

void TVrTrackBar::SetTickMarks(TVrTickMarks v) {
    if (v == tickMarks_) return;
    tickMarks_ = v;
    Redraw();
}

void TVrTrackBar::SetTickColor(TColor v) {
    if (v == tickColor_) return;
    tickColor_ = v;
    Redraw();
}

void TVrTrackBar::SetScaleOffset(int v) {
    v = std::clamp(v, -CoordinateLimit, CoordinateLimit); // keeps the track arithmetic in int
    if (v == scaleOffset_) return;
    scaleOffset_ = v;
    Redraw();
}

void TVrTrackBar::SetFocusColor(TColor v) {
    if (v == focusColor_) return;
    focusColor_ = v;
    Redraw();
}

void TVrTrackBar::SetFocusOffset(int v) {
    v = std::clamp(v, -CoordinateLimit, CoordinateLimit); // keeps the track arithmetic in int
    if (v == focusOffset_) return;
    focusOffset_ = v;
    Redraw();
}

// Moves the change link and the free notification from the old list to the new one, then reloads
// the thumb. Null falls back to the built-in thumb picture.
void TVrTrackBar::SetBitmapList(TVrBitmapList* v) {
    if (v == bitmapList_) return;
    if (bitmapList_) {
        bitmapList_->RemoveLink(listLink_.get());
        bitmapList_->RemoveFreeNotification(this);
    }
    bitmapList_ = v;
    if (bitmapList_) {
        bitmapList_->InsertLink(listLink_.get());
        bitmapList_->FreeNotification(this);
    }
    BitmapListChanged();
}

void TVrTrackBar::SetBackImageIndex(int v) {
    if (v == backImageIndex_) return;
    backImageIndex_ = v;
    Redraw();
}

void TVrTrackBar::SetThumbImageIndex(int v) {
    if (v == thumbImageIndex_) return;
    thumbImageIndex_ = v;
    LoadThumb();
    Redraw();
}

void TVrTrackBar::SetThumbStates(int v) {
    // Values outside 0..255 are ignored, not clamped. A value of 0 is accepted, and ThumbWidth
    // treats it as 1.
    if (v < 0 || v > 255 || v == thumbStates_) return;
    thumbStates_ = v;
    Redraw();
}

void TVrTrackBar::Notification(TComponent* component, bool removing) {
    TVrCustomImageControl::Notification(component, removing);
    // A freed list is forgotten, and the thumb falls back to the built-in picture.
    if (removing && component == bitmapList_) {
        bitmapList_ = nullptr;
        BitmapListChanged();
    }
}

void TVrTrackBar::BitmapListChanged() {
    LoadThumb();
    Redraw();
}

void TVrTrackBar::LoadThumb() {
    TBitmap* item = bitmapList_ ? bitmapList_->GetBitmap(thumbImageIndex_) : nullptr;
    // A non-empty list bitmap at ThumbImageIndex is copied. Otherwise the resource thumb for the
    // current orientation is loaded.
    if (item && !item->GetEmpty()) {
        thumb_->Assign(item);
        return;
    }
    thumb_->LoadFromResourceName(nullptr, Horizontal() ? "VRTB_HORI" : "VRTB_VERT");
}

void TVrTrackBar::Change() {
    if (OnChange) OnChange(this);
}

void TVrTrackBar::Loaded() {
    TVrCustomImageControl::Loaded();
    LoadThumb();
    Redraw();
}

// ---------------------------------------------------------------------------------------------
// Geometry

int TVrTrackBar::ThumbWidth() const {
    // The thumb picture holds thumbStates_ cells side by side. For example, a 60-pixel strip with
    // 3 states gives 20-pixel cells.
    return thumb_->GetWidth() / std::max(1, thumbStates_);
}

int TVrTrackBar::ThumbHeight() const {
    return thumb_->GetHeight();
}

TRect TVrTrackBar::TrackRect() const {
    const TRect c = GetClientRect();
    // The client rect shrunk by BorderWidth on every side; a negative border widens it instead.
    return TRect(c.Left + trackBorder_, c.Top + trackBorder_, c.Right - trackBorder_,
                 c.Bottom - trackBorder_);
}

int TVrTrackBar::TrackLength() const {
    const TRect t = TrackRect();
    // The travel of the thumb's leading edge. For example, a 175-pixel client with border 10 and a
    // 20-pixel thumb gives 155 - 20 = 135. The result is never below 0.
    const int l = Horizontal() ? t.Width() - ThumbWidth() : t.Height() - ThumbHeight();
    return std::max(0, l);
}

int TVrTrackBar::TrackOrigin() const {
    const TRect t = TrackRect();
    // A negative origin is held at 0.
    return std::max(0, Horizontal() ? t.Left : t.Top);
}

int TVrTrackBar::ValueToPixel(int value) const {
    const int o = TrackOrigin();
    std::int64_t p = o;
    // For example, with range 0..100, length 135 and origin 10, value 50 gives round(6750 / 100) =
    // 68, plus 10 = 78. An empty range puts every value at the origin.
    if (!RangeEmpty()) {
        p = NearestRatio(static_cast<std::int64_t>(TrackLength()) *
                             (static_cast<std::int64_t>(value) - minValue_),
                         static_cast<std::int64_t>(maxValue_) - minValue_) +
            o;
    }
    const TRect t = TrackRect();
    // Vertical bottom-left and horizontal top-right styles mirror the pixel inside the track. For
    // example, a vertical track 10..35 with a 10-pixel thumb maps 10 to 10 + 35 - 10 - 10 = 25.
    if (!Horizontal() && style_ == psBottomLeft) p = t.Top + t.Bottom - p - ThumbHeight();
    if (Horizontal() && style_ == psTopRight) p = t.Left + t.Right - p - ThumbWidth();
    return static_cast<int>(p);
}

int TVrTrackBar::PixelToValue(int pixel) const {
    // A vertical pixel is always flipped against the client height here. MoveThumbTo then reverses
    // the value for psTopRight.
    if (!Horizontal()) pixel = GetClientHeight() - pixel - ThumbHeight();
    const int l = TrackLength();
    std::int64_t v = 0;
    if (l > 0 && !RangeEmpty())
        v = NearestRatio((static_cast<std::int64_t>(pixel) - TrackOrigin()) *
                             (static_cast<std::int64_t>(maxValue_) - minValue_),
                         l);
    // With toFixedPoints the offset snaps to a multiple of Frequency. For example, 67 with
    // frequency 10 becomes 70.
    if (HasOption(TVrTrackBarOption::toFixedPoints) && frequency_ >= 1)
        v = NearestRatio(v, frequency_) * frequency_;
    // Offsets before the track start clamp to the minimum, and those past the end clamp to the
    // maximum.
    v = std::max<std::int64_t>(v, 0) + minValue_;
    return static_cast<int>(std::min<std::int64_t>(v, maxValue_));
}

void TVrTrackBar::MoveThumbTo(int pixel) {
    const int o = TrackOrigin();
    // The pixel is held on the track first, so dragging past either end pins the value at that
    // end.
    pixel = std::clamp(pixel, o, o + TrackLength());
    int v = PixelToValue(pixel);
    // psTopRight reverses the value; in 0..100, 30 becomes 70.
    if (style_ == psTopRight) v = maxValue_ - v + minValue_;
    SetPosition(v);
}

TRect TVrTrackBar::ThumbRect() const {
    const int tw = ThumbWidth(), th = ThumbHeight();
    const int p = ValueToPixel(position_);
    if (Horizontal()) {
        // The thumb is centred across the client, not across the track rectangle.
        const int top = (GetClientHeight() - th) / 2;
        return TRect(p, top, p + tw, top + th);
    }
    const int left = (GetClientWidth() - tw) / 2;
    return TRect(left, p, left + tw, p + th);
}

TRect TVrTrackBar::GutterRect() const {
    const int cw = GetClientWidth(), ch = GetClientHeight();
    if (Horizontal()) {
        // The gutter is GutterWidth thick, centred across the client and inset by BorderWidth
        // along it.
        const int top = (ch - gutterWidth_) / 2;
        return TRect(trackBorder_, top, cw - trackBorder_, top + gutterWidth_);
    }
    const int left = (cw - gutterWidth_) / 2;
    return TRect(left, trackBorder_, left + gutterWidth_, ch - trackBorder_);
}

void TVrTrackBar::TickSteps(std::int64_t& count, std::int64_t& stride) const {
    const std::int64_t range = static_cast<std::int64_t>(maxValue_) - minValue_;
    const int l = TrackLength();
    // An empty range or a step below 1 leaves only the end tick.
    count = 0;
    stride = 1;
    if (range > 0 && frequency_ >= 1) {
        // The first k whose ticks stand at least 4 pixels apart (or fill the track). Every k whose
        // tick count rounds above the wanted limit fails, so the search starts past them.
        const std::int64_t limit = l >= 4 ? l / 4 : 1;
        // For example, with range 100, frequency 1 and track 135: limit is 33 and k starts at
        // max(1, 100 / 33.5) = 2. That gives count 50, and 135 / 50 = 2 fails. At k = 3 the count
        // is 33 and 135 / 33 = 4, so stride becomes 3.
        std::int64_t k = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(static_cast<double>(range) / (static_cast<double>(frequency_) *
                                                                       (static_cast<double>(limit) + 0.5))));
        for (;; ++k) {
            count = NearestRatio(range, k * frequency_);
            const std::int64_t w = count >= 1 ? l / count : l;
            // A count of 0 or 1 gives w = l and stops the search, which covers tracks too short
            // for 4-pixel spacing.
            if (w >= 4 || w >= l) break;
        }
        stride = k * frequency_;
    }
}

TVrTrackTick TVrTrackBar::TickAt(std::int64_t i, std::int64_t count, std::int64_t stride) const {
    // The tick at index count is the maximum itself, even when the stride does not divide the
    // range. For example, 0..100 with stride 3 gives ticks at 0, 3, .., 96, then 100.
    const std::int64_t value = i == count ? maxValue_ : minValue_ + i * stride;
    TVrTrackTick t;
    t.Value = static_cast<int>(value);
    // The tick pixel is the thumb's centre at that value, not its leading edge.
    t.Pixel = ValueToPixel(t.Value) + (Horizontal() ? ThumbWidth() / 2 : ThumbHeight() / 2);
    // End ticks are 4 pixels long; the others are 3.
    t.Length = (t.Value == minValue_ || t.Value == maxValue_) ? 4 : 3;
    return t;
}

std::vector<TVrTrackTick> TVrTrackBar::Ticks() const {
    return Ticks(INT_MIN, INT_MAX);
}

std::vector<TVrTrackTick> TVrTrackBar::Ticks(int fromPixel, int toPixel) const {
    std::vector<TVrTrackTick> ticks;
    std::int64_t count = 0, stride = 1;
    TickSteps(count, stride);
    // Ticks 0..count, the last at the maximum; their pixels run one way along the track (the
    // mirrored styles backwards), so the shown ones are found by halving.
    auto pixel = [&](std::int64_t i) { return TickAt(i, count, stride).Pixel; };
    // The direction is read from the two end ticks, so mirrored styles are searched the same way,
    // backwards.
    const bool ascending = pixel(count) >= pixel(0);
    // before(i) holds for ticks lying ahead of the shown span. These ticks form a prefix, so the
    // halving finds the first tick inside the span or past it.
    auto before = [&](std::int64_t i) { return ascending ? pixel(i) < fromPixel : pixel(i) > toPixel; };
    std::int64_t lo = 0, hi = count + 1;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    // Walks on from there until a tick leaves the span, so the work follows the ticks shown rather
    // than count.
    for (std::int64_t i = lo; i <= count; ++i) {
        const TVrTrackTick t = TickAt(i, count, stride);
        if (t.Pixel < fromPixel || t.Pixel > toPixel) break;
        ticks.push_back(t);
    }
    return ticks;
}

bool TVrTrackBar::KeyPosition(WORD key, TShiftState shift, int& position) const {
    // Any modifier leaves the key unhandled. Home goes to the maximum and End to the minimum.
    if (shift.Contains(ssShift) || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
    if (key == VK_HOME) {
        position = maxValue_;
        return true;
    }
    if (key == VK_END) {
        position = minValue_;
        return true;
    }
    int sign = 0;
    if (Horizontal()) {
        if (key == VK_RIGHT) sign = 1;
        if (key == VK_LEFT) sign = -1;
    } else {
        if (key == VK_UP) sign = 1;
        if (key == VK_DOWN) sign = -1;
    }
    // Other keys, an empty range or a Frequency below 1 leave the key unhandled, so KeyDown does
    // not consume it.
    if (sign == 0 || RangeEmpty() || frequency_ < 1) return false;
    // In psTopRight the arrows move the value the other way, matching the reversed direction on
    // screen.
    if (style_ == psTopRight) sign = -sign;
    // The sum is taken in int64 and clamped, so a large frequency cannot overflow. For example, 95
    // + 10 in 0..100 gives 100.
    const std::int64_t p =
        static_cast<std::int64_t>(position_) + sign * static_cast<std::int64_t>(frequency_);
    position = static_cast<int>(std::clamp<std::int64_t>(p, minValue_, maxValue_));
    return true;
}

int TVrTrackBar::ThumbState() const {
    int state = 0;
    // The cell index is 3 when hot, 2 while dragging, 1 when disabled and 0 otherwise; dragging
    // takes precedence over hot. A state with no cell falls back to 0, so with ThumbStates 2 a hot
    // thumb uses cell 0.
    if (hot_ && !dragging_)
        state = 3;
    else if (dragging_)
        state = 2;
    else if (!enabled_)
        state = 1;
    return state > thumbStates_ - 1 ? 0 : state;
}

// ---------------------------------------------------------------------------------------------
// Painting

void TVrTrackBar::DrawTicks(TCanvas* c, const TRect& g, bool nearSide) {
    // The ticks of the shown part only.
    const TRect shown = c->GetClipRect();
    // Only ticks inside the clip rectangle's span along the track are drawn. Its right or bottom
    // edge is exclusive, hence to - 1.
    const int from = Horizontal() ? shown.Left : shown.Top, to = Horizontal() ? shown.Right : shown.Bottom;
    for (const TVrTrackTick& t : Ticks(from, to - 1)) {
        if (Horizontal()) {
            // Near-side ticks end ScaleOffset pixels before the gutter; far-side ticks start that
            // far after it.
            const int y0 = nearSide ? g.Top - scaleOffset_ - t.Length : g.Bottom + scaleOffset_;
            c->MoveTo(t.Pixel, y0);
            c->LineTo(t.Pixel, y0 + t.Length);
        } else {
            const int x0 = nearSide ? g.Left - scaleOffset_ - t.Length : g.Right + scaleOffset_;
            c->MoveTo(x0, t.Pixel);
            c->LineTo(x0 + t.Length, t.Pixel);
        }
    }
}

void TVrTrackBar::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Redraw();
}

void TVrTrackBar::ClearBitmapCanvas() {
    TVrCustomImageControl::ClearBitmapCanvas();
    // A transparent bar first paints its parent's background into the image, so later drawing
    // lands on it.
    if (transparent_) PaintParentBackground(BitmapCanvas());
}

// Builds the picture in the offscreen image in order: background, stretched back image, ticks,
// gutter bevel and fill, focus frame, then the thumb. The base Paint runs last.
void TVrTrackBar::Paint() {
    TBitmap* image = BitmapImage();
    TCanvas* c = image->GetCanvas();
    const TRect client = GetClientRect();
    ClearBitmapCanvas();

    TBitmap* back = bitmapList_ ? bitmapList_->GetBitmap(backImageIndex_) : nullptr;
    // The back image is stretched over the whole client.
    if (back && !back->GetEmpty()) c->StretchDraw(client, back);

    c->GetPen()->SetColor(tickColor_);
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetStyle(psSolid);
    TRect g = GutterRect();
    if (tickMarks_ == TVrTickMarks::tmBoth || tickMarks_ == TVrTickMarks::tmTopLeft) DrawTicks(c, g, true);
    if (tickMarks_ == TVrTickMarks::tmBoth || tickMarks_ == TVrTickMarks::tmBottomRight)
        DrawTicks(c, g, false);

    // With the bevel hidden, the gutter is not drawn at all, fill included.
    if (gutterBevel_->GetVisible()) {
        gutterBevel_->Paint(c, g);
        // A bevel as wide as the gutter leaves nothing inside it to fill.
        if (g.Right > g.Left && g.Bottom > g.Top) {
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(gutterColor_);
            c->FillRect(g);
        }
    }

    // A negative FocusOffset turns the focus frame off.
    if (focusOffset_ >= 0 && Focused()) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(focusColor_);
        c->FrameRect(TRect(client.Left + focusOffset_, client.Top + focusOffset_, client.Right - focusOffset_,
                           client.Bottom - focusOffset_));
    }

    if (!thumb_->GetEmpty()) {
        const TRect t = ThumbRect();
        const int tw = ThumbWidth();
        const bool opaque = HasOption(TVrTrackBarOption::toThumbOpaque);
        const TPoint o = ImageOrigin();
        // Copies cell ThumbState() of the strip to the thumb rect, shifted into image coordinates.
        // Without toThumbOpaque, pixels in the thumb's transparent colour are left out.
        CopyCell(image, t.Left - o.x, t.Top - o.y, thumb_.get(), ThumbState() * tw, 0, tw, ThumbHeight(),
                 !opaque, thumb_->GetTransparentColor());
    }
    TVrCustomImageControl::Paint();
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void TVrTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The focus and change handlers may free the bar: then the press ends there.
    TDestroyWatch watch(this);
    if (button == mbLeft) {
        // SetFocus runs focus handlers that may free the bar, hence the check just after it.
        if (tabStop_ && CanFocus()) SetFocus();
        if (watch.Destroyed()) return;
        const TRect t = ThumbRect();
        if (t.Contains(TPoint(x, y))) {
            dragging_ = true;
            // grip_ keeps the press offset inside the thumb, so a drag moves the thumb without
            // jumping its edge to the pointer.
            grip_ = Horizontal() ? x - t.Left : y - t.Top;
            if (HasOption(TVrTrackBarOption::toMouseClip) && HandleAllocated()) {
                const TPoint a = ClientToScreen(TPoint(0, 0));
                // Confines the pointer to the client area in screen coordinates. clipped_ records
                // this so EndDrag and the destructor can release it.
                const RECT r{a.x, a.y, a.x + GetClientWidth(), a.y + GetClientHeight()};
                ClipCursor(&r);
                clipped_ = true;
            }
            Redraw();
        } else if (HasOption(TVrTrackBarOption::toActiveClick)) {
            // With toActiveClick, a click off the thumb centres the thumb on the click.
            MoveThumbTo(Horizontal() ? x - ThumbWidth() / 2 : y - ThumbHeight() / 2);
            if (watch.Destroyed()) return;
        }
    }
    TVrCustomImageControl::MouseDown(button, shift, x, y);
}

void TVrTrackBar::MouseMove(TShiftState shift, int x, int y) {
    if (dragging_) {
        // Where the window system does not confine the pointer, the position is held inside here.
        x = std::clamp(x, 0, std::max(0, GetClientWidth() - 1));
        y = std::clamp(y, 0, std::max(0, GetClientHeight() - 1));
        TDestroyWatch watch(this);
        // For example, with grip 5 and the pointer at 80, the leading edge moves to 75.
        MoveThumbTo((Horizontal() ? x : y) - grip_);
        if (watch.Destroyed()) return;
    }
    // The hot state follows the pointer over the thumb even during a drag, though ThumbState then
    // shows the drag cell.
    SetHot(ThumbRect().Contains(TPoint(x, y)));
    TVrCustomImageControl::MouseMove(shift, x, y);
}

void TVrTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && dragging_) {
        EndDrag();
        Redraw();
    }
    TVrCustomImageControl::MouseUp(button, shift, x, y);
}

void TVrTrackBar::MouseLeave() {
    SetHot(false);
    TVrCustomImageControl::MouseLeave();
}

// Ends a drag and lifts any pointer confinement. It runs on mouse up and when the bar is disabled
// mid-drag.
void TVrTrackBar::EndDrag() {
    dragging_ = false;
    if (clipped_) {
        ClipCursor(nullptr);
        clipped_ = false;
    }
}

void TVrTrackBar::SetHot(bool hot) {
    const bool hand = hot && HasOption(TVrTrackBarOption::toHandPoint);
    if (hand != handShown_) {
        handShown_ = hand;
        // The hand shows over the thumb only; the published Cursor stays as it is.
        const TCursor own = cursor_;
        // cursor_ is swapped only for ApplyCursor and then restored, so the hand shows without
        // changing the stored Cursor.
        if (hand) cursor_ = crVrHandPoint;
        ApplyCursor();
        cursor_ = own;
    }
    // Redraws only when the hot state changes, since it picks the thumb cell.
    if (hot == hot_) return;
    hot_ = hot;
    Redraw();
}

void TVrTrackBar::KeyDown(WORD& key, TShiftState shift) {
    TDestroyWatch watch(this);
    // The base runs first, so its handlers may change the key or clear it to 0, which is then left
    // alone.
    TVrCustomImageControl::KeyDown(key, shift);
    if (watch.Destroyed()) return;
    int p = position_;
    if (key != 0 && KeyPosition(key, shift, p)) {
        SetPosition(p);
        // Zeroing the key marks it as handled.
        key = 0;
    }
}

void TVrTrackBar::DefaultHandler(TMessage& msg) {
    if (msg.Msg == WM_GETDLGCODE) {
        // Asks the dialog manager for the arrow keys, so they reach KeyDown instead of moving
        // focus between controls.
        msg.Result = DLGC_WANTARROWS;
        return;
    }
    TVrCustomImageControl::DefaultHandler(msg);
}

void TVrTrackBar::DoEnter() {
    TDestroyWatch watch(this);
    TVrCustomImageControl::DoEnter();
    // Redraws so the focus frame appears, unless the enter handler freed the bar.
    if (!watch.Destroyed()) Redraw();
}

void TVrTrackBar::DoExit() {
    TDestroyWatch watch(this);
    TVrCustomImageControl::DoExit();
    if (!watch.Destroyed()) Redraw();
}

void TVrTrackBar::EnabledChanged() {
    // A drag in progress ends when the bar is disabled, releasing the pointer.
    if (!enabled_ && dragging_) EndDrag();
    TVrCustomImageControl::EnabledChanged();
    Redraw();
}

void TVrTrackBar::Resize() {
    TDestroyWatch watch(this);
    TVrCustomImageControl::Resize();
    // A resize changes the client rect and so every geometry value; the bar redraws unless the
    // resize handler freed it.
    if (!watch.Destroyed()) Redraw();
}
