// The seven-segment display: a floating-point value drawn as a group of polygon digits.
#pragma once

#include "instruments/VrClasses.h"
#include "instruments/VrControls.h"

#include <array>
#include <cstdint>
#include <vector>

// Segment bits of one cell.
inline constexpr int VrSegTop = 1;
inline constexpr int VrSegMiddle = 2;
inline constexpr int VrSegBottom = 4;
inline constexpr int VrSegUpperLeft = 8;
inline constexpr int VrSegUpperRight = 16;
inline constexpr int VrSegLowerLeft = 32;
inline constexpr int VrSegLowerRight = 64;
inline constexpr int VrSegPoint = 128;

// Segment code of a digit 0..9.
int VrDigitSegments(int digit);

// One cell of the display: its left edge and lit segments (0 for a blank cell).
struct TVrDigitCell {
    int X = 0;
    int Segments = 0;
    bool Blank = false; // nothing drawn, not even unlit segments
    bool operator==(const TVrDigitCell&) const = default;
};

// Shows Value with Decimals decimals in Digits cells sharing the width; lit segments in
// Palette->High, unlit ones in Palette->Low (left out with ActiveOnly), outlined in OutlineColor.
class TVrDigitGroup : public TVrGraphicImageControl {
    VCL_DECLARE_CLASS(TVrDigitGroup, TVrGraphicImageControl)
public:
    explicit TVrDigitGroup(TComponent* owner);
    ~TVrDigitGroup() override;

    double GetValue() const { return value_; }
    void SetValue(double v);
    int GetDigits() const { return digits_; }
    void SetDigits(int v);
    int GetDecimals() const { return decimals_; }
    void SetDecimals(int v);
    TVrPalette* GetPalette() const { return palette_.get(); }
    void SetPalette(const TVrPalette* p);
    bool GetActiveOnly() const { return activeOnly_; }
    void SetActiveOnly(bool v);
    bool GetLeadingZero() const { return leadingZero_; }
    void SetLeadingZero(bool v);
    TColor GetOutlineColor() const { return outlineColor_; }
    void SetOutlineColor(TColor v);

    // The text laid out: Value with Decimals decimals, padded on the left.
    AnsiString DisplayText() const;
    // The cells the text fills, left to right, for a cell of cellWidth pixels.
    std::vector<TVrDigitCell> Cells(int cellWidth) const;

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void PaintImage() override;

private:
    // The pixels of each of the eight shapes (seven segments, then the point) in a cell of the
    // current size, found once by drawing the shape: its outline and its inside. Painting a digit
    // then only colours those pixels, in the same order the shapes would be drawn. Cells of more
    // than ShapeCacheLimit pixels are drawn as shapes instead, so the lists stay small.
    static constexpr std::int64_t ShapeCacheLimit = std::int64_t(1) << 16;
    struct TShapePixels {
        std::vector<TPoint> Outline, Inside;
    };
    void BuildShapes(int cellWidth, int cellHeight);
    static void DrawShape(TCanvas* canvas, int shape, int cellWidth, int cellHeight);
    std::array<TShapePixels, 8> shapes_;
    int shapeWidth_ = -1, shapeHeight_ = -1;
    double value_ = 0;
    int digits_ = 4;
    int decimals_ = 3;
    std::unique_ptr<TVrPalette> palette_;
    bool activeOnly_ = false;
    bool leadingZero_ = true;
    TColor outlineColor_ = clBlack;
};

// The padded text and cells of the display, as pure functions of the settings.
AnsiString VrDigitText(double value, int digits, int decimals, bool leadingZero);
std::vector<TVrDigitCell> VrDigitCells(const AnsiString& text, int cellWidth);
