// Image lists: a strip of equally sized pictures drawn by index, enabled or greyed, and the
// routine that draws a 32-bit bitmap through its alpha channel.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <memory>
#include <vector>

// Draws a 32-bit bitmap at (x, y) leaving out the pixels whose alpha byte is 0 (the pixels that
// nothing was drawn on after the bitmap was cleared to zero). Other bitmaps are copied whole.
void DrawAlphaBitmap(TCanvas* canvas, int x, int y, TBitmap* bitmap);

// Equally sized pictures kept with a transparency each, drawn by index. A component, so controls
// reference it by name from a form description and forget it when it is freed (Notification).
// User-interface thread only.
class TCustomImageList : public TComponent {
    VCL_DECLARE_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* owner);
    ~TCustomImageList() override;

    int GetWidth() const { return width_; }
    // Changing the size empties the list.
    void SetWidth(int v);
    int GetHeight() const { return height_; }
    void SetHeight(int v);
    int Count() const { return static_cast<int>(images_.size()); }

    // Adds the picture cut into images of the list's width (a narrower picture gives one image);
    // where the mask is non-black the picture is transparent. Returns the first new index.
    int Add(TBitmap* image, TBitmap* mask);
    // As Add, with the pixels of one colour transparent.
    int AddMasked(TBitmap* image, TColor maskColor);
    void Clear();
    // Draws image `index` at (x, y); disabled images are greyed. Indexes out of range draw nothing.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    // The image as a 32-bit bitmap with alpha (0 where transparent); false out of range.
    bool GetBitmap(int index, TBitmap* destination) const;

    TNotifyEvent OnChange;

private:
    void Changed();
    int width_ = 16;
    int height_ = 16;
    std::vector<std::unique_ptr<TBitmap>> images_; // 32-bit, alpha 0 where transparent
};

class TImageList : public TCustomImageList {
    VCL_DECLARE_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};
