// Base classes of the instrument controls: version-stamped components, graphic and windowed
// controls with an off-screen image.
#include "instruments/VrControls.h"

#include "user/User.h"
#include "vcl/Forms.h"

#include <algorithm>

// Registers the hand cursor at most once per process. A call made while Screen is still null
// returns before setting done, so a later control's constructor can still do the registration.
void VrRegisterHandCursor() {
    static bool done = false;
    if (done || !Screen) return;
    done = true;
    // The drawn cursor when the platform can load it by name, else the system's hand.
    HCURSOR cursor = LoadCursorA(nullptr, "VRCURSORHANDPOINT");
    if (!cursor) cursor = LoadCursorA(nullptr, IDC_HAND);
    // When neither cursor loads, cursor 99 is not registered, and because done is already set, no
    // later call tries again.
    if (cursor) Screen->SetCursors(crVrHandPoint, cursor);
}

// ---------------------------------------------------------------------------------------------
// TVrComponent

VCL_REGISTER_CLASS(TVrComponent) {
    // Version is published with VrVersionString as its default. SetVersion ignores every write, so
    // a form that stores another string still shows this one.
    b.String("Version", &TVrComponent::GetVersion, &TVrComponent::SetVersion, VrVersionString);
}

TVrComponent::TVrComponent(TComponent* owner) : TComponent(owner), version_(VrVersionString) {}

// ---------------------------------------------------------------------------------------------
// TVrGraphicControl

VCL_REGISTER_CLASS(TVrGraphicControl) {
    b.String("Version", &TVrGraphicControl::GetVersion, &TVrGraphicControl::SetVersion, VrVersionString);
}

TVrGraphicControl::TVrGraphicControl(TComponent* owner) : TGraphicControl(owner), version_(VrVersionString) {
    VrRegisterHandCursor();
}

// Only a real change acts. AdjustControlSize then applies the natural size when AutoSize turns on,
// or just repaints when it turns off.
void TVrGraphicControl::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustControlSize();
}

void TVrGraphicControl::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes negative.
    // Only the call that brings it back to zero redraws.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) Redraw();
}

void TVrGraphicControl::SetBounds(int left, int top, int width, int height) {
    // While loading, the stored bounds apply unchanged, and Loaded applies the natural size
    // afterwards. CanAutoSize works on copies, so a false return keeps the requested width and
    // height.
    if (autoSize_ && !IsLoading()) {
        int w = width, h = height;
        if (CanAutoSize(w, h)) {
            width = w;
            height = h;
        }
    }
    TGraphicControl::SetBounds(left, top, width, height);
}

void TVrGraphicControl::Redraw() {
    // Nothing is lost by skipping here: the last EndUpdate and Loaded each call Redraw again.
    if (IsLoading() || updateCount_ > 0) return;
    Invalidate();
}

void TVrGraphicControl::AdjustControlSize() {
    // A client-aligned control has its size set by its parent, so applying the bounds again would
    // change nothing. It falls through to a plain repaint.
    if (autoSize_ && align_ != alClient) {
        AdjustBounds();
        return;
    }
    Redraw();
}

void TVrGraphicControl::AdjustBounds() {
    if (IsLoading()) return;
    const TRect before = GetBoundsRect();
    // Applies the current bounds again through SetBounds, which with AutoSize swaps in the size
    // from CanAutoSize.
    SetBounds(left_, top_, width_, height_);
    // A real change of the bounds repaints by itself.
    if (GetBoundsRect() == before) Redraw();
}

bool TVrGraphicControl::CanAutoSize(int&, int&) {
    // No natural size at this level: returning false keeps the requested bounds, so AutoSize
    // changes nothing unless a descendant overrides this.
    return false;
}

void TVrGraphicControl::DoMouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TVrGraphicControl::DoMouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TVrGraphicControl::DoFontChanged() {
    if (OnFontChanged) OnFontChanged(this);
}

void TVrGraphicControl::DoTextChanged() {
    if (OnTextChanged) OnTextChanged(this);
}

// The class library's own handling of enter and leave is the event itself, which the firer does.
void TVrGraphicControl::MouseEnter() {
    DoMouseEnter();
}

void TVrGraphicControl::MouseLeave() {
    DoMouseLeave();
}

void TVrGraphicControl::FontChanged() {
    TGraphicControl::FontChanged();
    DoFontChanged();
}

void TVrGraphicControl::TextChanged() {
    TGraphicControl::TextChanged();
    DoTextChanged();
}

// Bounds and repaints that were skipped during loading are applied here, once the base class's
// Loaded has run.
void TVrGraphicControl::Loaded() {
    TGraphicControl::Loaded();
    if (autoSize_) AdjustBounds();
    Redraw();
}

// ---------------------------------------------------------------------------------------------
// TVrGraphicImageControl

VCL_REGISTER_CLASS(TVrGraphicImageControl) {}

TVrGraphicImageControl::TVrGraphicImageControl(TComponent* owner)
    : TVrGraphicControl(owner), image_(std::make_unique<TBitmap>()),
      background_(std::make_unique<TBitmap>()) {
    image_->SetPixelFormat(pf24bit);
    background_->SetPixelFormat(pf24bit);
}

TVrGraphicImageControl::~TVrGraphicImageControl() = default;

void TVrGraphicImageControl::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Redraw();
}

void TVrGraphicImageControl::Redraw() {
    // Both images are marked stale before the base Redraw. So even when the base skips the repaint
    // (loading or locked), the next GetImage rebuilds them.
    imageStale_ = true;
    backgroundStale_ = true;
    TVrGraphicControl::Redraw();
}

void TVrGraphicImageControl::PrepareImage() {
    // The part of the control its parents let show: a control millions of pixels across keeps a
    // picture of its window's size.
    const TRect area = VisibleClientArea();
    // A fresh picture holds none of the old pixels.
    if (FitShownPicture(image_, area)) imageStale_ = true;
    // The image's pixels are tied to client coordinates through origin_, so a shift of the shown
    // part invalidates both the image and the background copy.
    if (origin_ != TPoint(area.Left, area.Top)) {
        origin_ = TPoint(area.Left, area.Top);
        imageStale_ = true;
        backgroundStale_ = true;
    }
}

TBitmap* TVrGraphicImageControl::GetImage() {
    PrepareImage();
    if (imageStale_) {
        // The flag is cleared before PaintImage, so a Redraw made during painting leaves the image
        // stale for the next call.
        imageStale_ = false;
        PaintImage();
    }
    return image_.get();
}

TRect TVrGraphicImageControl::ImageArea() const {
    // The shown rectangle in client coordinates, built from origin_ and the image size. For
    // example, origin (100, 0) with a 300 × 25 image gives (100, 0, 400, 25).
    return TRect(origin_.x, origin_.y, origin_.x + image_->GetWidth(), origin_.y + image_->GetHeight());
}

void TVrGraphicImageControl::FillBackground() {
    TCanvas* c = image_->GetCanvas();
    const TRect area = ImageArea();
    if (!transparent_) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(color_);
        c->FillRect(area);
        return;
    }
    // The parent's picture is taken again only when the background bitmap was refitted or marked
    // stale by Redraw, Resize or a move of origin_. Otherwise the cached copy is reused.
    if (FitShownPicture(background_, area) || backgroundStale_) {
        PaintParentBackground(background_->GetCanvas());
        backgroundStale_ = false;
    }
    // Sets the background canvas's viewport origin to minus origin_, so area, given in client
    // coordinates, can serve as the source rectangle.
    SetViewportOrgEx(background_->GetCanvas()->GetHandle(), -origin_.x, -origin_.y, nullptr);
    c->CopyRect(area, background_->GetCanvas(), area);
}

void TVrGraphicImageControl::Paint() {
    TBitmap* image = GetImage();
    // Both canvases take client coordinates.
    const TRect area = ImageArea();
    // The same rectangle on both sides: the image's pixels land at the client positions they were
    // painted for.
    GetCanvas()->CopyRect(area, image->GetCanvas(), area);
}

void TVrGraphicImageControl::Resize() {
    // Both images are marked stale without calling Redraw, so the next Paint rebuilds them at the
    // new size.
    imageStale_ = true;
    backgroundStale_ = true;
    TVrGraphicControl::Resize();
}

void TVrGraphicImageControl::ColorChanged() {
    TVrGraphicControl::ColorChanged();
    // Redraw marks the image stale, so the next paint fills it with the new Color.
    Redraw();
}

// ---------------------------------------------------------------------------------------------
// TVrCustomControl

VCL_REGISTER_CLASS(TVrCustomControl) {
    b.String("Version", &TVrCustomControl::GetVersion, &TVrCustomControl::SetVersion, VrVersionString);
}

TVrCustomControl::TVrCustomControl(TComponent* owner) : TCustomControl(owner), version_(VrVersionString) {
    VrRegisterHandCursor();
}

void TVrCustomControl::EndUpdate() {
    // Same rule as the graphic control: ignored at zero, and only the call that reaches zero
    // redraws.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) Redraw();
}

void TVrCustomControl::Redraw() {
    if (IsLoading() || updateCount_ > 0) return;
    Invalidate();
}

void TVrCustomControl::DoMouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TVrCustomControl::DoMouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TVrCustomControl::DoFontChanged() {
    if (OnFontChanged) OnFontChanged(this);
}

void TVrCustomControl::DoTextChanged() {
    if (OnTextChanged) OnTextChanged(this);
}

void TVrCustomControl::MouseEnter() {
    DoMouseEnter();
}

void TVrCustomControl::MouseLeave() {
    DoMouseLeave();
}

void TVrCustomControl::FontChanged() {
    TCustomControl::FontChanged();
    DoFontChanged();
}

void TVrCustomControl::TextChanged() {
    TCustomControl::TextChanged();
    DoTextChanged();
}

// ---------------------------------------------------------------------------------------------
// TVrCustomImageControl

VCL_REGISTER_CLASS(TVrCustomImageControl) {}

TVrCustomImageControl::TVrCustomImageControl(TComponent* owner)
    : TVrCustomControl(owner), image_(std::make_unique<TBitmap>()) {
    image_->SetPixelFormat(pf24bit);
}

TVrCustomImageControl::~TVrCustomImageControl() = default;

// No staleness is tracked here. Each call fits the picture to BackingArea and records its origin,
// so a descendant draws the whole picture on every Paint.
TBitmap* TVrCustomImageControl::BitmapImage() {
    // What the parents let through, as the platform's own picture of the control: a control
    // millions of pixels long keeps a picture of the window's size.
    const TRect area = BackingArea();
    FitShownPicture(image_, area);
    origin_ = TPoint(area.Left, area.Top);
    return image_.get();
}

void TVrCustomImageControl::ClearBitmapCanvas() {
    TBitmap* image = BitmapImage();
    TCanvas* c = image->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(color_);
    // Fills exactly the client rectangle the image covers, worked out from origin_ and the image
    // size.
    c->FillRect(TRect(origin_.x, origin_.y, origin_.x + image->GetWidth(), origin_.y + image->GetHeight()));
}

void TVrCustomImageControl::Paint() {
    TBitmap* image = BitmapImage();
    // Both canvases take client coordinates.
    const TRect area(origin_.x, origin_.y, origin_.x + image->GetWidth(), origin_.y + image->GetHeight());
    // Copies the image to the control's canvas at the client rectangle it covers, using the origin
    // just recorded by BitmapImage.
    GetCanvas()->CopyRect(area, image->GetCanvas(), area);
}
