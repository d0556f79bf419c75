// TCustomImageList and TImageList: a list of equal-sized pictures drawn by index, enabled or greyed.
#pragma once

#include "vcl/Graphics.h"

#include <memory>
#include <vector>

// Pictures of Width x Height pixels, each with a transparent key colour (the bottom-left pixel
// of the added bitmap, or the colour given to AddMasked). Owned by its form; user-interface
// thread only.
class TCustomImageList : public TComponent {
    VCL_DECLARE_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* owner);
    ~TCustomImageList() override;

    int GetWidth() const { return width_; }
    // Changing the size empties the list.
    void SetWidth(int value);
    int GetHeight() const { return height_; }
    void SetHeight(int value);
    int GetCount() const { return static_cast<int>(images_.size()); }
    // Adds a copy of the picture (cut or padded to the list's size); returns its index.
    int Add(TBitmap* image, TBitmap* mask = nullptr);
    int AddMasked(TBitmap* image, TColor maskColor);
    void Clear();
    // Draws picture `index` with its top-left corner at (x, y); greyed and lightened when not
    // enabled. An index outside the list draws nothing.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);

    TNotifyEvent OnChange;

private:
    struct TImage {
        std::unique_ptr<TBitmap> Picture;
        TColor Key;
    };
    void Changed();
    int width_ = 16, height_ = 16;
    std::vector<TImage> images_;
};

class TImageList : public TCustomImageList {
    VCL_DECLARE_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};
