// Base classes of the instrument controls: version-stamped components, graphic and windowed
// controls with an off-screen image, and the enumerations the family shares.
//
// Every class runs on the user-interface thread. Controls repaint through Redraw, which does
// nothing while the control is loading or between BeginUpdate and EndUpdate.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <memory>

// The version string every instrument class publishes.
inline constexpr const char* VrVersionString = "1.4.5";
// The application cursor number of the instrument hand cursor.
inline constexpr TCursor crVrHandPoint = 99;
// Registers the hand cursor as cursor 99 of the screen (done once; every instrument control's
// constructor calls it).
void VrRegisterHandCursor();

enum TVrOrientation { voVertical, voHorizontal };
// Scoped: the class library's track bar uses the same identifiers.
enum class TVrTickMarks { tmNone, tmBoth, tmBottomRight, tmTopLeft };
enum TVrProgressStyle { psBottomLeft, psTopRight };

// A non-visual component of the family.
class TVrComponent : public TComponent {
    VCL_DECLARE_CLASS(TVrComponent, TComponent)
public:
    explicit TVrComponent(TComponent* owner);
    AnsiString GetVersion() const { return version_; }
    void SetVersion(const AnsiString&) {} // read-only: writes are ignored

private:
    AnsiString version_;
};

// A graphic control of the family: Version, locked redraws, automatic size and the protected
// notification events.
class TVrGraphicControl : public TGraphicControl {
    VCL_DECLARE_CLASS(TVrGraphicControl, TGraphicControl)
public:
    explicit TVrGraphicControl(TComponent* owner);
    AnsiString GetVersion() const { return version_; }
    void SetVersion(const AnsiString&) {}

    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    // Holds redraws back; the last EndUpdate redraws once.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    bool UpdatesLocked() const { return updateCount_ > 0; }

    // With AutoSize, bounds are replaced by the natural size (CanAutoSize) before they apply.
    void SetBounds(int left, int top, int width, int height) override;

    // Repaints unless the control is loading or its updates are locked.
    virtual void Redraw();

protected:
    // After a change of the natural size: with AutoSize (and not aligned to the client area) the
    // bounds are applied again so the size is recomputed, redrawing only when nothing moved;
    // otherwise a plain redraw.
    virtual void AdjustControlSize();
    // The same without the AutoSize condition; skipped while loading.
    virtual void AdjustBounds();
    // The natural size: the new width and height a descendant wants; false keeps them.
    virtual bool CanAutoSize(int& newWidth, int& newHeight);

    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void DoFontChanged();
    virtual void DoTextChanged();

    void MouseEnter() override;
    void MouseLeave() override;
    void FontChanged() override;
    void TextChanged() override;
    void Loaded() override;

    TNotifyEvent OnFontChanged;
    TNotifyEvent OnTextChanged;

private:
    AnsiString version_;
    bool autoSize_ = false;
    int updateCount_ = 0;
};

// A graphic control that draws into an off-screen image of the part of its client area that can
// show, and copies it to the screen. The image is rebuilt (PaintImage) only after Redraw marked it
// stale or the shown part moved. With Transparent, the image starts from what the parent shows
// beneath the control instead of Color.
class TVrGraphicImageControl : public TVrGraphicControl {
    VCL_DECLARE_CLASS(TVrGraphicImageControl, TVrGraphicControl)
public:
    explicit TVrGraphicImageControl(TComponent* owner);
    ~TVrGraphicImageControl() override;

    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);

    void Redraw() override;
    // The off-screen image of the client area's shown part, rebuilt first when stale; its canvas
    // takes client coordinates (pixel (0, 0) of the image is ImageArea().TopLeft()).
    TBitmap* GetImage();
    bool ImageStale() const { return imageStale_; }
    // The client rectangle the image holds (as of the last GetImage()).
    TRect ImageArea() const;

protected:
    // Draws the control's picture into BitmapImage() in client coordinates; only ImageArea()
    // is kept.
    virtual void PaintImage() {}
    // Fills the image with Color or, when Transparent, with the parent's picture beneath the
    // control (taken again after each Redraw).
    virtual void FillBackground();
    void Paint() override;
    void Resize() override;
    void ColorChanged() override;
    TBitmap* BitmapImage() const { return image_.get(); }
    TCanvas* BitmapCanvas() const { return image_->GetCanvas(); }

private:
    void PrepareImage();
    std::unique_ptr<TBitmap> image_;
    std::unique_ptr<TBitmap> background_;
    TPoint origin_;
    bool imageStale_ = true;
    bool backgroundStale_ = true;
    bool transparent_ = false;
};

// A windowed custom control of the family.
class TVrCustomControl : public TCustomControl {
    VCL_DECLARE_CLASS(TVrCustomControl, TCustomControl)
public:
    explicit TVrCustomControl(TComponent* owner);
    AnsiString GetVersion() const { return version_; }
    void SetVersion(const AnsiString&) {}

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    bool UpdatesLocked() const { return updateCount_ > 0; }

    // Repaints unless the control is loading or its updates are locked.
    virtual void Redraw();

protected:
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void DoFontChanged();
    virtual void DoTextChanged();

    void MouseEnter() override;
    void MouseLeave() override;
    void FontChanged() override;
    void TextChanged() override;

    TNotifyEvent OnFontChanged;
    TNotifyEvent OnTextChanged;

private:
    AnsiString version_;
    int updateCount_ = 0;
};

// A windowed control with one off-screen image of the part of its client area that can show: a
// descendant's Paint draws into BitmapCanvas() in client coordinates (ClearBitmapCanvas first fills
// it with Color) and ends with this class's Paint, which copies the image to Canvas.
class TVrCustomImageControl : public TVrCustomControl {
    VCL_DECLARE_CLASS(TVrCustomImageControl, TVrCustomControl)
public:
    explicit TVrCustomImageControl(TComponent* owner);
    ~TVrCustomImageControl() override;

    // The off-screen image of the client area's shown part; its canvas takes client coordinates.
    TBitmap* BitmapImage();
    TCanvas* BitmapCanvas() { return BitmapImage()->GetCanvas(); }
    // The client position of the image's top-left pixel (as of the last BitmapImage()).
    TPoint ImageOrigin() const { return origin_; }

protected:
    // Solid brush of Color over the client rectangle of the image.
    virtual void ClearBitmapCanvas();
    void Paint() override;

private:
    std::unique_ptr<TBitmap> image_;
    TPoint origin_;
};
