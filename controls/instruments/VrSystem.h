// The bitmap list component that lends images to instrument controls, and the palette
// recolouring of a bitmap.
#pragma once

#include "instruments/VrClasses.h"

// A component that owns a TVrBitmaps and notifies its linked controls (and OnChange) whenever
// the list changes. Lives on the form that owns it; controls refer to it by name.
class TVrBitmapList : public TVrSharedComponent {
    VCL_DECLARE_CLASS(TVrBitmapList, TVrSharedComponent)
public:
    explicit TVrBitmapList(TComponent* owner);
    ~TVrBitmapList() override;

    TVrBitmaps* GetBitmaps() const { return bitmaps_.get(); }
    // Copies the other list's bitmaps.
    void SetBitmaps(const TVrBitmaps* bitmaps);
    // The bitmap at index, or null outside 0..count-1.
    TBitmap* GetBitmap(int index) const;
    int Count() const { return bitmaps_->Count(); }

    TNotifyEvent OnChange;

protected:
    // Fires OnChange and notifies every linked control.
    virtual void Change();

private:
    std::unique_ptr<TVrBitmaps> bitmaps_;
};

// In bitmap, every pixel of colorLow becomes palette->GetLow() and every pixel of colorHigh
// becomes palette->GetHigh(); other pixels stay. Both masks are taken before either colour is
// written, so a pixel recoloured once is never recoloured again.
void ChangePaletteColors(TBitmap* bitmap, const TVrPalette* palette, TColor colorLow, TColor colorHigh);
