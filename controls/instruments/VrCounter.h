// The bitmap-digit counter: a non-negative integer shown as a row of cells cut from a digit strip.
#pragma once

#include "instruments/VrControls.h"

#include <cstdint>

// Shows Value as Digits cells (zero-filled) from a strip of ten digit cells ("BMCOUNTER" unless
// another Bitmap is assigned). A negative value shows a blank cell, then its digits.
class TVrCounter : public TVrGraphicImageControl {
    VCL_DECLARE_CLASS(TVrCounter, TVrGraphicImageControl)
public:
    explicit TVrCounter(TComponent* owner);
    ~TVrCounter() override;

    int GetValue() const { return value_; }
    void SetValue(int v);
    int GetDigits() const { return digits_; }
    void SetDigits(int v);
    // The digit strip (owned); assigning copies it, an empty one restores "BMCOUNTER".
    TBitmap* GetBitmap() const { return bitmap_.get(); }
    void SetBitmap(const TBitmap* bitmap);
    int GetSpacing() const { return spacing_; }
    void SetSpacing(int v);
    bool GetStretch() const { return stretch_; }
    void SetStretch(bool v);

    // The text shown: Value zero-filled to Digits digits.
    AnsiString DisplayText() const;
    int CellWidth() const;
    int CellHeight() const;
    // True while the strip is the built-in "BMCOUNTER" (then it is not stored in a form).
    bool HasDefaultBitmap() const { return defaultStrip_; }
    // The size of the digit row: Digits cells and the spacing between them.
    TSize RowSize() const;

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    bool CanAutoSize(int& newWidth, int& newHeight) override;
    void PaintImage() override;

private:
    // Rows of more pixels than this are not held whole.
    static constexpr std::int64_t RowLimit = std::int64_t(1) << 20;
    void LoadDefaultStrip();
    void DrawDesignFrame(TCanvas* canvas, int width, int height);
    void BitmapChanged();
    bool defaultStrip_ = true;
    bool changingStrip_ = false;
    int value_ = 0;
    int digits_ = 6;
    int spacing_ = 0;
    bool stretch_ = false;
    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TBitmap> row_;
};

// Formats a counter value as DisplayText does (a blank before the digits of a negative value).
AnsiString VrCounterText(int value, int digits);
