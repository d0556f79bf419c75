// The axis scale TScale: one axis with linear, logarithmic, time, date-time or user-text ticks and
// labels, drawn on its own or onto a chart's image; and the tick plan that its drawing carries out.
#pragma once

#include "charts/SDL_sdlbase.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

// Orientation: the axis line lies at the bottom (sctXB), top (sctXT), left (sctYL) or right (sctYR)
// margin of the scale, and ticks and labels point away from the data it measures.
enum TScaleType { sctXB, sctXT, sctYL, sctYR };
enum TFigType { ftNoFigs, ftNum, ftTime, ftDateTime, ftUserText };
enum TScaleUnitAnchor { uaSclTopLft, uaSclCenter, uaSclBotRgt };

using TScaleTickDrawnEvent = std::function<void(TObject* Sender, TCanvas*& Canvas, TScaleType ScaleType,
                                                double CurrentTickPos, int ChartX, int ChartY)>;
using TScaleRenderedEvent = std::function<void(TObject* Sender, TCanvas* Canvas)>;

namespace SDL {
const std::vector<std::pair<AnsiString, int>>& ScaleTypeNames();
const std::vector<std::pair<AnsiString, int>>& FigTypeNames();
const std::vector<std::pair<AnsiString, int>>& ScaleUnitAnchorNames();
const std::vector<std::pair<AnsiString, int>>& AlignmentNames();
} // namespace SDL

// One text of a tick plan, its top-left corner in target pixels.
struct TScaleText {
    AnsiString Text;
    TPoint At;
};

// One tick in drawing order: the tick line from the axis, then (by LabelFirst) the label and the
// tick event, then the date line.
struct TScaleMark {
    double Value = 0;
    int X = 0, Y = 0; // where the tick meets the axis
    int Length = 0;   // pixels, away from the data
    bool Major = false;
    bool HasLabel = false;
    TScaleText Label;
    bool LabelFirst = false; // time and date-time axes label before the tick event
    bool HasDate = false;
    TScaleText Date;
};

// What one drawing of an axis does, worked out before any pixel is set.
struct TScalePlan {
    int AxisX = 0, AxisY = 0; // the across coordinate of the axis line
    std::vector<TScaleMark> Marks;
    std::vector<double> Recorded;    // the tick values TickPos reports, at most 250
    std::vector<TScaleText> Message; // replaces the ticks of a date-time axis that cannot be drawn
    bool HasCaption = false;
    TScaleText Caption;
};

// Text size as the target canvas measures it.
using TScaleMeasure = std::function<TSize(const AnsiString&)>;

// One axis. Stands on a form by itself, or is owned by a chart that suspends its own painting,
// points it at the chart's image (SetExternalCanvas) and draws it with RenderNow. User-interface
// thread only. Owns its DateFormat.
class TScale : public TGraphicControl {
    VCL_DECLARE_CLASS(TScale, TGraphicControl)
public:
    static constexpr int MaxTicks = 250;

    explicit TScale(TComponent* owner);
    ~TScale() override;

    void Assign(const TPersistent* source) override;
    void SetBounds(int left, int top, int width, int height) override;

    // The axis caption is the control's Caption (and Text).
    const AnsiString& GetScaleCaption() const { return caption_; }
    void SetScaleCaption(const AnsiString& v);
    AnsiString GetText() const override { return caption_; }
    void SetText(const AnsiString& v) override { SetScaleCaption(v); }
    int GetCaptionPosX() const { return captionPosX_; }
    void SetCaptionPosX(int v);
    int GetCaptionPosY() const { return captionPosY_; }
    void SetCaptionPosY(int v);
    TAlignment GetCaptionAlignment() const { return captionAlignment_; }
    void SetCaptionAlignment(TAlignment v);
    TScaleUnitAnchor GetCaptionAnchor() const { return captionAnchor_; }
    void SetCaptionAnchor(TScaleUnitAnchor v);
    TColor GetColorBackGnd() const { return colorBackGnd_; }
    void SetColorBackGnd(TColor v);
    TColor GetColorScale() const { return colorScale_; }
    void SetColorScale(TColor v);
    TColorScheme GetColorScheme() const { return colorScheme_; }
    void SetColorScheme(TColorScheme v);
    TDTLabel* GetDateFormat() const { return dateFormat_.get(); }
    void SetDateFormat(const TDTLabel* v); // copies the settings
    int GetDecPlaces() const { return decPlaces_; }
    void SetDecPlaces(int v);
    TFrameStyle GetFrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TFrameStyle v);
    TFigType GetLabelType() const { return labelType_; }
    void SetLabelType(TFigType v);
    bool GetLogarithmic() const { return logarithmic_; }
    void SetLogarithmic(bool v);
    int GetMarginTop() const { return marginTop_; }
    void SetMarginTop(int v);
    int GetMarginBottom() const { return marginBottom_; }
    void SetMarginBottom(int v);
    int GetMarginLeft() const { return marginLeft_; }
    void SetMarginLeft(int v);
    int GetMarginRight() const { return marginRight_; }
    void SetMarginRight(int v);
    int GetMinTicks() const { return minTicks_; }
    void SetMinTicks(int v);
    int GetNumTicks() const { return static_cast<int>(tickPos_.size()); }
    double GetRangeLow() const { return rangeLow_; }
    void SetRangeLow(double v);
    double GetRangeHigh() const { return rangeHigh_; }
    void SetRangeHigh(double v);
    bool GetShortTicks() const { return shortTicks_; }
    void SetShortTicks(bool v);
    bool GetShowBaseLine() const { return showBaseLine_; }
    void SetShowBaseLine(bool v);
    const AnsiString& GetScaleInscript() const { return scaleInscript_; }
    void SetScaleInscript(const AnsiString& v);
    TScaleType GetScaleType() const { return scaleType_; }
    void SetScaleType(TScaleType v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    const AnsiString& GetUserTickText() const { return userTickText_; }
    void SetUserTickText(const AnsiString& v);

    bool GetSuspendRendering() const { return suspendRendering_; }
    void SetSuspendRendering(bool v);
    bool GetOwnedByChart() const { return ownedByChart_; }
    void SetOwnedByChart(bool v);
    // Draws once even while suspended; an exception from its events goes on to the caller (the
    // chart's paint).
    void RenderNow();
    // Draws onto this canvas (null: the own one); the offsets shift the axis across its direction.
    void SetExternalCanvas(TCanvas* canvas, int offsetX, int offsetY);
    // The Index-th tick value (1-based) of the last drawing; 0 outside 1..NumTicks.
    double TickPos(int index) const;
    void CalcScaling();
    int ValueToPixel(double value) const;
    // Invalidates a transparent scale that no chart owns; otherwise paints at once. An exception
    // from its events goes to the application's exception handling, not to the caller.
    void Redraw();
    // The plan of one drawing of the axis: ticks, labels, caption; texts measured by measure.
    TScalePlan Plan(const TScaleMeasure& measure, int dx = 0, int dy = 0) const;

    double ScaleFactor() const { return factor_; }
    double ScaleOffset() const { return offset_; }

    TScaleTickDrawnEvent OnScaleTickDrawn;
    TScaleRenderedEvent OnBeforeScaleRendered;
    TScaleRenderedEvent OnAfterScaleRendered;

protected:
    void AssignTo(TPersistent* destination) const override;
    void Loaded() override;
    void Paint() override;

private:
    friend class TScalePlanner;
    bool Horizontal() const { return scaleType_ == sctXB || scaleType_ == sctXT; }
    // Draws the axis and base line on a canvas with the axis at the across offsets.
    void DrawAxis(TCanvas* canvas, int dx, int dy);
    void Changed(bool rescale);

    AnsiString caption_;
    int captionPosX_ = 4, captionPosY_ = 4;
    TAlignment captionAlignment_ = taCenter;
    TScaleUnitAnchor captionAnchor_ = uaSclTopLft;
    TColor colorBackGnd_ = clBtnFace;
    TColor colorScale_ = clBlack;
    TColorScheme colorScheme_ = csBWG;
    TColor colorShadow_ = clGray;
    TColor colorHighlight_ = clWhite;
    std::unique_ptr<TDTLabel> dateFormat_;
    int decPlaces_ = -2;
    TFrameStyle frameStyle_ = fsLowered;
    TFigType labelType_ = ftNum;
    bool logarithmic_ = false;
    int marginTop_ = 20, marginBottom_ = 20, marginLeft_ = 20, marginRight_ = 20;
    int minTicks_ = 3;
    double rangeLow_ = 0, rangeHigh_ = 100;
    bool shortTicks_ = true;
    bool showBaseLine_ = true;
    AnsiString scaleInscript_;
    TScaleType scaleType_ = sctXB;
    bool transparent_ = false;
    AnsiString userTickText_;

    double factor_ = 1.0, offset_ = 0.0;
    std::vector<double> tickPos_;
    bool suspendRendering_ = true;
    bool ownedByChart_ = false;
    TCanvas* extCanvas_ = nullptr;
    int extDx_ = 0, extDy_ = 0;
};
