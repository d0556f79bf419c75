// Chart base types: the chart libraries' exception, the frame painter, shared enumerations and
// the settings objects of date/time labels, cross-hairs and text labels.
//
// The settings objects only hold values and report changes through OnChange; the chart that owns
// them positions and draws them. Everything here belongs to the user-interface thread.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <memory>

// Base of the exceptions the chart and plot controls raise.
class ESDLError : public Exception {
public:
    using Exception::Exception;
};

// Border of a control; DrawFrame paints it (and reads only the low seven bits of the value).
enum TFrameStyle : int { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };
// Colours of a scale's frame: gray and white, or the system's button shadow and highlight.
enum TColorScheme { csBWG, csSystem };
// What a mouse drag over a chart or a 3-D plot does.
enum TMouseActMode {
    maNone,
    maPan,
    maPanHoriz,
    maPanVert,
    maRubberBand,
    maZoom,
    maZoomWind,
    maZoomWindPos,
    maZoomDrag,
    maDragCrossH,
    maDragLabel,
    maRotate,
    maRotAndZoom,
    maRotXOnly,
    maRotZOnly
};

enum TTimeFormat { tfHHMMSS, tfHHhMM, tfAMPM };
enum TYearLength { ylNone, ylYY, ylYYYY };
enum TDateOrder { doMMDDYY, doDDMMYY, doYYMMDD };
enum TDateForTime { dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks };
enum TCrossHMode { chOff, chHoriz, chVert, chBoth };
enum TTxtLblAttachMode { tlamNone, tlamXOnly, tlamYOnly, tlamBoth };
enum TVerticalAlignment { vaTop, vaCenter, vaBottom };
enum TTxtLblMode { tlOff, tlsimple, tlBox, tlUnderline, tlShadow };

// Identifier tables of the enumerations, for the property tables of the chart controls.
namespace SDL {
const std::vector<std::pair<AnsiString, int>>& FrameStyleNames();
const std::vector<std::pair<AnsiString, int>>& ColorSchemeNames();
const std::vector<std::pair<AnsiString, int>>& MouseActModeNames();
} // namespace SDL

// Paints the border of a control inside (Left, Top)-(Right, Bottom), both corners included:
// fsSimple an outline in FrameColor, the other styles a bevel of two rings in the four colours.
void DrawFrame(TCanvas* Canvas, TFrameStyle Style, int Left, int Top, int Right, int Bottom, TColor Highlight,
               TColor Silver, TColor Shadow, TColor Dark, TColor FrameColor);

// Date/time label format of an axis; its owner sets the defaults.
class TDTLabel : public TPersistent {
    VCL_DECLARE_CLASS(TDTLabel, TPersistent)
public:
    TTimeFormat GetTimeFormat() const { return timeFormat_; }
    void SetTimeFormat(TTimeFormat v);
    char GetDateSeparator() const { return dateSeparator_; }
    void SetDateSeparator(char v);
    char GetTimeSeparator() const { return timeSeparator_; }
    void SetTimeSeparator(char v);
    TYearLength GetYearLength() const { return yearLength_; }
    void SetYearLength(TYearLength v);
    bool GetMonthName() const { return monthName_; }
    void SetMonthName(bool v);
    TDateOrder GetDateOrder() const { return dateOrder_; }
    void SetDateOrder(TDateOrder v);
    TDateForTime GetDateForTime() const { return dateForTime_; }
    void SetDateForTime(TDateForTime v);

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    TTimeFormat timeFormat_ = tfHHMMSS;
    char dateSeparator_ = '/';
    char timeSeparator_ = ':';
    TYearLength yearLength_ = ylYYYY;
    bool monthName_ = false;
    TDateOrder dateOrder_ = doDDMMYY;
    TDateForTime dateForTime_ = dtNone;
};

// A chart cross-hair: position in data units, layer, colour, direction and line.
class TCrossHair : public TPersistent {
    VCL_DECLARE_CLASS(TCrossHair, TPersistent)
public:
    double GetPosX() const { return posX_; }
    void SetPosX(double v);
    double GetPosY() const { return posY_; }
    void SetPosY(double v);
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    int GetLayer() const { return layer_; }
    void SetLayer(int v); // clamped to 1..16
    TCrossHMode GetMode() const { return mode_; }
    void SetMode(TCrossHMode v);
    TPenStyle GetLineType() const { return lineType_; }
    void SetLineType(TPenStyle v);
    int GetLineWid() const { return lineWid_; }
    void SetLineWid(int v);

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    double posX_ = 0;
    double posY_ = 0;
    TColor color_ = clBlack;
    int layer_ = 1;
    TCrossHMode mode_ = chOff;
    TPenStyle lineType_ = psSolid;
    int lineWid_ = 1;
};

// A chart text label: caption, position, layer, look and font (owned).
class TCustomTextLabel : public TPersistent {
    VCL_DECLARE_CLASS(TCustomTextLabel, TPersistent)
public:
    TCustomTextLabel();
    ~TCustomTextLabel() override;
    TCustomTextLabel(const TCustomTextLabel&) = delete;
    TCustomTextLabel& operator=(const TCustomTextLabel&) = delete;

    double GetPosX() const { return posX_; }
    void SetPosX(double v);
    double GetPosY() const { return posY_; }
    void SetPosY(double v);
    int GetLayer() const { return layer_; }
    void SetLayer(int v); // values outside 1..16 are ignored
    TTxtLblAttachMode GetAttachToData() const { return attachToData_; }
    void SetAttachToData(TTxtLblAttachMode v);
    TColor GetColorBkg() const { return colorBkg_; }
    void SetColorBkg(TColor v);
    TColor GetColorBorder() const { return colorBorder_; }
    void SetColorBorder(TColor v);
    TColor GetColorShadow() const { return colorShadow_; }
    void SetColorShadow(TColor v);
    int GetShadowDx() const { return shadowDx_; }
    void SetShadowDx(int v);
    int GetShadowDy() const { return shadowDy_; }
    void SetShadowDy(int v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TVerticalAlignment GetVerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(TVerticalAlignment v);
    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* v); // copies the font's settings
    TTxtLblMode GetMode() const { return mode_; }
    void SetMode(TTxtLblMode v);
    const AnsiString& GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    double posX_ = 100;
    double posY_ = 10;
    int layer_ = 1;
    TTxtLblAttachMode attachToData_ = tlamNone;
    TColor colorBkg_ = clSilver;
    TColor colorBorder_ = clBlack;
    TColor colorShadow_ = clGray;
    int shadowDx_ = 0;
    int shadowDy_ = 0;
    bool transparent_ = false;
    TAlignment alignment_ = taCenter;
    TVerticalAlignment verticalAlignment_ = vaBottom;
    std::unique_ptr<TFont> font_;
    TTxtLblMode mode_ = tlsimple;
    AnsiString caption_;
    bool visible_ = true;
};

// The text label as the chart publishes it.
class TTextLabel : public TCustomTextLabel {
    VCL_DECLARE_CLASS(TTextLabel, TCustomTextLabel)
};
