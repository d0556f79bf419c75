// TCustomImageList and TImageList: equal-sized small pictures kept by index and drawn enabled or
// greyed. Owned by a form; user-interface thread only.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <memory>
#include <vector>

class TCustomImageList : public TComponent {
    VCL_DECLARE_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* owner);
    ~TCustomImageList() override;

    // Changing the size empties the list.
    int GetWidth() const { return width_; }
    void SetWidth(int v);
    int GetHeight() const { return height_; }
    void SetHeight(int v);
    int GetCount() const { return static_cast<int>(images_.size()); }

    // Adds a copy of the picture (cut or padded to the list's size); pixels where the mask is
    // white are left out when drawn. Returns the new index.
    int Add(const TBitmap* image, const TBitmap* mask);
    // Pixels of the mask colour are left out when drawn.
    int AddMasked(const TBitmap* image, TColor maskColor);
    void Delete(int index);
    void Clear();
    // Draws the picture with its top-left corner at (x, y); a disabled one in light greys.
    // Nothing for an index outside the list.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);

    TNotifyEvent OnChange;

private:
    struct TImage {
        std::unique_ptr<TBitmap> Picture; // 32-bit, alpha 0 where left out
    };
    void Changed();
    int width_ = 16;
    int height_ = 16;
    std::vector<TImage> images_;
};

class TImageList : public TCustomImageList {
    VCL_DECLARE_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};
