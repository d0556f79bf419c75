// The layered 2-D chart TRChart: axis settings per layer, joined layers, background, the item list
// of pen moves and lines, data sharing between charts, rendering, mouse pan and zoom, and the
// standard layouts.
//
// Sections: 1 enumerations and events - 2 TScaleProps and its two kinds - 3 TJointLayers,
// TBakGndImg - 4 TCustomRChart - 5 TRChart.
#pragma once

#include "charts/SDL_Scale.h"
#include "charts/SDL_sdlbase.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// 1. Enumerations and events

class ESDLRChartError : public ESDLError {
public:
    using ESDLError::ESDLError;
};

enum GridStyleType {
    gsNone,
    gsPoints,
    gsVertLines,
    gsHorizLines,
    gsLines,
    gsHorizDotLines,
    gsVertDotLines,
    gsDotLines
};
enum TShadowStyle { ssFlying, ssBox };
enum TCaptionAnchorHoriz { cahControlLeft, cahChartLeft, cahChartCenter, cahChartRight, cahControlRight };
enum TCaptionAnchorVert { cavControlTop, cavChartTop, cavChartCenter, cavChartBottom, cavControlBottom };
enum TTextBkg { tbClear, tbSolid };
enum TrcLayout {
    rcl_X1Bottom_Y1Left,
    rcl_X1Bottom_Y2Left,
    rcl_X1Bottom_Y3Left,
    rcl_X1Bottom_Y4Left,
    rcl_X1Bottom_Y2Both,
    rcl_X2Bottom_Y2Left,
    rcl_X2Both_Y2Both
};
enum TScaleLocationHoriz { slTop, slBottom };
enum TScaleLocationVert { slLeft, slRight };
enum TBkgFill { bfSimple, bfStretch, bfTile };
enum TBGAreaMode { bamNone, bamLeft, bamRight, bamTop, bamBottom, bamVStripe, bamHStripe, bamRect };

class TCustomRChart;

// The chart's drawing events; the 3-D plot has its own kind under the same name in its unit.
namespace SDL_rchart {
using TRenderEvent = std::function<void(TObject* Sender, TCanvas*& Canvas, int Top, int Left)>;
} // namespace SDL_rchart
using TMouseMoveInChartEvent = std::function<void(TObject* Sender, bool InChart, TShiftState Shift,
                                                  double rMousePosX, double rMousePosY)>;
using TZoomPanEvent = std::function<void(TObject* Sender)>;
using TCrossHairMoveEvent = std::function<void(TObject* Sender, TCrossHair* WhichCrossHair)>;
using TTextLabelMoveEvent = std::function<void(TObject* Sender, TTextLabel* WhichTextLabel)>;

// ---------------------------------------------------------------------------------------------
// 2. Axis settings of one layer

// What the form description stores of one axis. Owned by the chart (two per layer); every change
// fires OnChange, which the chart turns into a resynchronisation of its scales and a repaint.
class TScaleProps : public TPersistent {
    VCL_DECLARE_CLASS(TScaleProps, TPersistent)
public:
    TScaleProps();
    ~TScaleProps() override;
    TScaleProps(const TScaleProps&) = delete;
    TScaleProps& operator=(const TScaleProps&) = delete;

    // Member-wise copy from another settings object: ranges before Logarithmic, one OnChange.
    void Assign(const TPersistent* source) override;

    const AnsiString& GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& v);
    int GetCaptionPosX() const { return captionPosX_; }
    void SetCaptionPosX(int v);
    int GetCaptionPosY() const { return captionPosY_; }
    void SetCaptionPosY(int v);
    TAlignment GetCaptionAlignment() const { return captionAlignment_; }
    void SetCaptionAlignment(TAlignment v);
    TScaleUnitAnchor GetCaptionAnchor() const { return captionAnchor_; }
    void SetCaptionAnchor(TScaleUnitAnchor v);
    TColor GetColorScale() const { return colorScale_; }
    void SetColorScale(TColor v);
    TDTLabel* GetDateFormat() const { return dateFormat_.get(); }
    int GetDecPlaces() const { return decPlaces_; }
    void SetDecPlaces(int v);
    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* v);
    bool GetLogarithmic() const { return logarithmic_; }
    void SetLogarithmic(bool v);
    TFigType GetLabelType() const { return labelType_; }
    void SetLabelType(TFigType v);
    int GetMinTicks() const { return minTicks_; }
    void SetMinTicks(int v);
    double GetMinRange() const { return minRange_; }
    void SetMinRange(double v);
    double GetRangeLow() const { return rangeLow_; }
    void SetRangeLow(double v);
    double GetRangeHigh() const { return rangeHigh_; }
    void SetRangeHigh(double v);
    bool GetShortTicks() const { return shortTicks_; }
    void SetShortTicks(bool v);
    const AnsiString& GetScaleInscript() const { return scaleInscript_; }
    void SetScaleInscript(const AnsiString& v);
    int GetScalePos() const;
    void SetScalePos(int v);
    const AnsiString& GetUserTickText() const { return userTickText_; }
    void SetUserTickText(const AnsiString& v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);

    // 0 top, 1 bottom, 2 right, 3 left.
    int LocationCode() const { return location_; }
    // True while the owning chart is read from a form description.
    bool Loading() const { return loading_ && loading_(); }
    void SetLoadingSource(std::function<bool()> source) { loading_ = std::move(source); }

    TNotifyEvent OnChange;

protected:
    void Changed();
    void SetLocationCode(int code);

private:
    AnsiString caption_;
    int captionPosX_ = 0, captionPosY_ = 0;
    TAlignment captionAlignment_ = taCenter;
    TScaleUnitAnchor captionAnchor_ = uaSclTopLft;
    TColor colorScale_ = 0;
    std::unique_ptr<TDTLabel> dateFormat_;
    int decPlaces_ = -2;
    std::unique_ptr<TFont> font_;
    bool logarithmic_ = false;
    TFigType labelType_ = ftNum;
    int minTicks_ = 3;
    double minRange_ = 1e-10;
    double rangeLow_ = 0.0, rangeHigh_ = 1.0;
    bool shortTicks_ = true;
    AnsiString scaleInscript_;
    int location_ = 1;
    int posHoriz_ = 0, posVert_ = 0;
    AnsiString userTickText_;
    bool visible_ = false;
    std::function<bool()> loading_;
    int holdChange_ = 0;
};

class TScalePropsHoriz : public TScaleProps {
    VCL_DECLARE_CLASS(TScalePropsHoriz, TScaleProps)
public:
    TScalePropsHoriz() { SetLocationCode(1); }
    TScaleLocationHoriz GetScaleLocation() const { return LocationCode() == 0 ? slTop : slBottom; }
    void SetScaleLocation(TScaleLocationHoriz v);
};

class TScalePropsVert : public TScaleProps {
    VCL_DECLARE_CLASS(TScalePropsVert, TScaleProps)
public:
    TScalePropsVert() { SetLocationCode(3); }
    TScaleLocationVert GetScaleLocation() const { return LocationCode() == 2 ? slRight : slLeft; }
    void SetScaleLocation(TScaleLocationVert v);
};

// ---------------------------------------------------------------------------------------------
// 3. Joined layers and the background

// Which layer's range each layer's X and Y axes follow (its own number: none). Owned by a chart.
class TJointLayers : public TPersistent {
    VCL_DECLARE_CLASS(TJointLayers, TPersistent)
public:
    explicit TJointLayers(TCustomRChart* chart = nullptr);
    // The layer (1..16) whose X (or Y) range layer follows.
    int GetControlledBy(int layer, bool y) const;
    // Joins layer to destination; raises ESDLRChartError for the refusals.
    void SetControlledBy(int layer, bool y, int destination);
    void Assign(const TPersistent* source) override;

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* destination) const override;

private:
    TCustomRChart* chart_;
    std::array<int, 16> x_{}, y_{};
};

// A picture or a coloured band behind the data area.
class TBakGndImg : public TPersistent {
    VCL_DECLARE_CLASS(TBakGndImg, TPersistent)
public:
    void Assign(const TPersistent* source) override;
    const AnsiString& GetName() const { return name_; }
    void SetName(const AnsiString& v);
    bool GetIncludePath() const { return includePath_; }
    void SetIncludePath(bool v);
    TBkgFill GetFillMode() const { return fillMode_; }
    void SetFillMode(TBkgFill v);
    TBGAreaMode GetAreaMode() const { return areaMode_; }
    void SetAreaMode(TBGAreaMode v);
    TColor GetAreaColor() const { return areaColor_; }
    void SetAreaColor(TColor v);
    double GetAreaLeft() const { return areaLeft_; }
    void SetAreaLeft(double v);
    double GetAreaRight() const { return areaRight_; }
    void SetAreaRight(double v);
    double GetAreaTop() const { return areaTop_; }
    void SetAreaTop(double v);
    double GetAreaBottom() const { return areaBottom_; }
    void SetAreaBottom(double v);

    TNotifyEvent OnChange;

private:
    void Changed();
    AnsiString name_;
    bool includePath_ = false;
    TBkgFill fillMode_ = bfStretch;
    TBGAreaMode areaMode_ = bamNone;
    TColor areaColor_ = 0xDDDDDD;
    double areaLeft_ = -1.0, areaRight_ = 1.0, areaTop_ = 1.0, areaBottom_ = -1.0;
};

// ---------------------------------------------------------------------------------------------
// 4. The chart

// One entry of the item list.
struct TRChartItem {
    double X = 0, Y = 0;
    TColor Color = 0;
    TColor FillColor = 0;
    std::uint8_t PenStyle = 0;
    std::uint32_t LineWidth = 1;
    std::uint8_t Class = 0;
    std::uint8_t Kind = 0; // 3 line to the point, 8 move the pen there
    std::int32_t Layer = 1;
};
inline constexpr std::uint8_t tkLineTo = 3;
inline constexpr std::uint8_t tkMoveTo = 8;

// One polyline of the item rendering, in data-area pixels, with the attributes it is drawn in.
struct TRChartPolyline {
    std::vector<TPoint> Points;
    TColor Color = 0, FillColor = 0;
    TPenStyle Style = psSolid;
    int Width = 1;
};

// The layered chart. Sixteen layers, each with its own X and Y axis (scale objects it owns and
// draws onto its image) and settings; items appended in world coordinates stay until cleared.
// Several charts may show one item list (data sharing, up to four users of one owner).
// User-interface thread only.
class TCustomRChart : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomRChart, TCustomControl)
public:
    static constexpr int Layers = 16;
    static constexpr int MaxShares = 4;
    static constexpr int PolylineMax = 200;

    explicit TCustomRChart(TComponent* owner);
    ~TCustomRChart() override;

    void SetBounds(int left, int top, int width, int height) override;

    // Holds every repaint back until the matching EndUpdate, which repaints once if any was asked
    // for: several properties, ranges and items set in one step cost one paint. Calls nest.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

    // Items
    void ClearItems();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void ShowItems();
    int ItemCount() const { return count_; }
    int Capacity() const { return capacity_; }
    const TRChartItem& Item(int index) const { return (*items_)[static_cast<std::size_t>(index)]; }
    void SetRange(int layer, long double xLow, long double yLow, long double xHigh, long double yHigh);
    // Polylines of the items as rendering draws them (data-area pixels).
    std::vector<TRChartPolyline> TraceItems() const;
    // The values the grid draws lines at along X (or Y), in the scales of layer 1.
    std::vector<double> GridValues(bool y) const;

    int GetAllocSize() const { return allocSize_; }
    void SetAllocSize(int v);
    TColor GetDataColor() const { return dataColor_; }
    void SetDataColor(TColor v) { dataColor_ = v; }
    TColor GetFillColor() const { return fillColor_; }
    void SetFillColor(TColor v) { fillColor_ = v; }
    TPenStyle GetPenStyle() const { return penStyle_; }
    void SetPenStyle(TPenStyle v) { penStyle_ = v; }
    int GetLineWidth() const { return lineWidth_; }
    void SetLineWidth(int v) { lineWidth_ = static_cast<std::uint8_t>(v); }
    int GetClassDefault() const { return classDefault_; }
    void SetClassDefault(int v);

    // Sharing
    TCustomRChart* GetUseDataOf() const { return useDataOf_; }
    void SetUseDataOf(TCustomRChart* v);
    int UserCount() const { return static_cast<int>(users_.size()); }
    TCustomRChart* User(int i) const { return users_[static_cast<std::size_t>(i)]; }

    // Layers and mapping
    TScaleProps* ScaleX(int layer) const;
    TScaleProps* ScaleY(int layer) const;
    TScalePropsHoriz* GetScaleX(int layer) const;
    TScalePropsVert* GetScaleY(int layer) const;
    TScale* AxisScale(int layer, bool y) const;
    virtual void CalcScaling();
    // World to control pixels in a layer's scale (not clamped); and back.
    double WorldToPixelX(int layer, double x) const;
    double WorldToPixelY(int layer, double y) const;
    double PixelToWorldX(int layer, double px) const;
    double PixelToWorldY(int layer, double py) const;
    int DataWidth() const;
    int DataHeight() const;
    bool InDataArea(int x, int y) const;
    bool IsBusy() const { return busy_; }
    double AspectRatio() const { return aspectY_ / aspectX_; }

    // Properties (published by TRChart)
    bool GetAutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool v) { autoRedraw_ = v; }
    // Margins stay within 0 .. 65535: the chart is at least its margins wide.
    int GetMarginLeft() const { return marginLeft_; }
    void SetMarginLeft(int v);
    int GetMarginRight() const { return marginRight_; }
    void SetMarginRight(int v);
    int GetMarginTop() const { return marginTop_; }
    void SetMarginTop(int v);
    int GetMarginBottom() const { return marginBottom_; }
    void SetMarginBottom(int v);
    TBakGndImg* GetBackGroundImg() const { return backGroundImg_.get(); }
    void SetBackGroundImg(const TBakGndImg* v);
    GridStyleType GetGridStyle() const { return gridStyle_; }
    void SetGridStyle(GridStyleType v);
    double GetGridDx() const { return gridDx_; }
    void SetGridDx(double v);
    double GetGridDy() const { return gridDy_; }
    void SetGridDy(double v);
    bool GetIsometric() const { return isometric_; }
    void SetIsometric(bool v);
    TColor GetChartFrameColor() const { return chartFrameColor_; }
    void SetChartFrameColor(TColor v);
    TColor GetChartColor() const { return chartColor_; }
    void SetChartColor(TColor v);
    TColor GetWindColor() const { return windColor_; }
    void SetWindColor(TColor v);
    TColor GetGridColor() const { return gridColor_; }
    void SetGridColor(TColor v);
    TJointLayers* GetJointLayers() const { return jointLayers_.get(); }
    void SetJointLayers(const TJointLayers* v);
    // The chart caption is the control's Caption (and Text).
    const AnsiString& GetChartCaption() const { return chartCaption_; }
    void SetChartCaption(const AnsiString& v);
    AnsiString GetText() const override { return chartCaption_; }
    void SetText(const AnsiString& v) override { SetChartCaption(v); }
    int GetCaptionPosX() const { return captionPosX_; }
    void SetCaptionPosX(int v);
    int GetCaptionPosY() const { return captionPosY_; }
    void SetCaptionPosY(int v);
    TAlignment GetCaptionAlignment() const { return captionAlignment_; }
    void SetCaptionAlignment(TAlignment v);
    TCaptionAnchorHoriz GetCaptionAnchorHoriz() const { return captionAnchorHoriz_; }
    void SetCaptionAnchorHoriz(TCaptionAnchorHoriz v);
    TCaptionAnchorVert GetCaptionAnchorVert() const { return captionAnchorVert_; }
    void SetCaptionAnchorVert(TCaptionAnchorVert v);
    TCrossHair* GetCrossHair(int i) const { return crossHairs_[static_cast<std::size_t>(i - 1)].get(); }
    // Copies the given cross-hair's settings into cross-hair i (1..4).
    void SetCrossHair(int i, const TCrossHair* v);
    TTextLabel* GetTextLabel(int i) const { return textLabels_[static_cast<std::size_t>(i - 1)].get(); }
    TMouseActMode GetMouseAction() const { return mouseAction_; }
    void SetMouseAction(TMouseActMode v) { mouseAction_ = v; }
    bool GetMouseCursorFixed() const { return mouseCursorFixed_; }
    void SetMouseCursorFixed(bool v) { mouseCursorFixed_ = v; }
    // Copies the given settings into layer n's own (1..16).
    void SetScaleProps(int layer, bool y, const TScaleProps* v);
    TrcLayout GetStandardLayout() const { return rcl_X1Bottom_Y1Left; }
    void SetStandardLayout(TrcLayout v);
    int GetShadowWidth() const { return shadowWidth_; }
    void SetShadowWidth(int v);
    TShadowStyle GetShadowStyle() const { return shadowStyle_; }
    void SetShadowStyle(TShadowStyle v);
    TColor GetShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor v);
    TColor GetShadowBakColor() const { return shadowBakColor_; }
    void SetShadowBakColor(TColor v);
    TFontStyles GetTextFontStyle() const { return textFontStyle_; }
    void SetTextFontStyle(TFontStyles v);
    TTextBkg GetTextBkStyle() const { return textBkStyle_; }
    void SetTextBkStyle(TTextBkg v);
    TColor GetTextBkColor() const { return textBkColor_; }
    void SetTextBkColor(TColor v);
    TAlignment GetTextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment v);

    // Events
    SDL_rchart::TRenderEvent OnScalesRendered;
    SDL_rchart::TRenderEvent OnBeforeRenderData;
    SDL_rchart::TRenderEvent OnDataRendered;
    TScaleTickDrawnEvent OnScaleTickDrawn;
    TMouseMoveInChartEvent OnMouseMoveInChart;
    TZoomPanEvent OnZoomPan;
    TCrossHairMoveEvent OnCrossHairMove;
    TTextLabelMoveEvent OnTextLabelMove;

    // The off-screen images (whole control and data area), for tests and benchmarks. Each covers
    // only the part of its area that can show; its canvas takes control (or data area) coordinates,
    // and the origin is the position of its top-left pixel in them.
    TBitmap* ControlImage() const { return wholeImg_.get(); }
    TBitmap* DataImage() const { return dataImg_.get(); }
    TPoint ControlImageOrigin() const { return wholeOrigin_; }
    TPoint DataImageOrigin() const { return dataOrigin_; }
    // Whether the zoom window is open, and its corners in control pixels.
    bool ZoomWindowOpen() const { return zoomOpen_; }

    // Mouse handling as the messages deliver it (public so tests can drive it without a window).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The screen cursor the mouse action asks for at a pointer position (SDL::crKeepCursor: none).
    TCursor CursorFor(int x, int y) const;

protected:
    friend class TJointLayers;
    void Loaded() override;
    void Paint() override;
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    void DefaultHandler(TMessage& msg) override;
    // The window exists: painting may start.
    virtual void CreateWnd();
    virtual void DrawBackground(TCanvas* canvas, int x, int y);
    void MouseEnter() override;
    void MouseLeave() override;

    // Repaints when AutoRedraw is set.
    void RepaintIfAuto();
    void SettingsChanged();
    void SyncScales();
    void SyncScale(int layer, bool y);
    // SetRange steps 4 to 6 (no widening, no isometric rule).
    void ApplyRanges(int layer, double xLow, double yLow, double xHigh, double yHigh);
    void StoreRanges(int layer, double xLow, double yLow, double xHigh, double yHigh);
    double IsometricHigh(int layer, double yLow, double xLow, double xHigh) const;
    void ResizeDataImage();
    void ResizeControlImage();
    void SetBusy(bool v);
    void MarginsChanged();
    void ApplyLayout(TrcLayout layout);

    // Rendering
    void RenderFrame(TCanvas* c);
    void RenderData(TCanvas* c, int dx, int dy);
    void RenderGrid(TCanvas* c, int dx, int dy);
    void ShowCrossHairs(TBitmap* image, int x, int y);
    void DrawPolyline(TCanvas* c, const TRChartPolyline& p, int dx, int dy) const;

    // Sharing
    void UpdateSharingPartners();
    void TakeItemsFrom(const TCustomRChart* other);
    void LeaveOwner();
    void OwnItems();
    void RepaintPartners();

    struct TLayer {
        TScale* ScaleX = nullptr;
        TScale* ScaleY = nullptr;
        std::unique_ptr<TScalePropsHoriz> PropsX;
        std::unique_ptr<TScalePropsVert> PropsY;
        long double FactorX = 1, OffsetX = 0, FactorY = 1, OffsetY = 0;
        bool MouseEnabled = false;
        // Drag start
        double XLow0 = 0, XHigh0 = 1, YLow0 = 0, YHigh0 = 1;
    };
    std::array<TLayer, Layers> layers_;

    std::shared_ptr<std::vector<TRChartItem>> items_;
    int count_ = 0, capacity_ = 0;
    int allocSize_ = 1000;
    TColor dataColor_ = 0;
    TColor fillColor_ = 0xC0C0C0;
    TPenStyle penStyle_ = psSolid;
    std::uint8_t lineWidth_ = 1;
    int classDefault_ = 0;
    int currentLayer_ = 1;

    TCustomRChart* useDataOf_ = nullptr;
    std::vector<TCustomRChart*> users_;

    bool autoRedraw_ = true;
    int marginLeft_ = 50, marginRight_ = 20, marginTop_ = 20, marginBottom_ = 40;
    std::unique_ptr<TBakGndImg> backGroundImg_;
    GridStyleType gridStyle_ = gsNone;
    double gridDx_ = 0, gridDy_ = 0;
    bool isometric_ = false;
    TColor chartFrameColor_ = 0;
    TColor chartColor_ = clWhite;
    TColor windColor_ = clBtnFace;
    TColor gridColor_ = 0;
    std::unique_ptr<TJointLayers> jointLayers_;
    AnsiString chartCaption_;
    int captionPosX_ = 0, captionPosY_ = -16;
    TAlignment captionAlignment_ = taRightJustify;
    TCaptionAnchorHoriz captionAnchorHoriz_ = cahChartRight;
    TCaptionAnchorVert captionAnchorVert_ = cavChartTop;
    std::array<std::unique_ptr<TCrossHair>, 4> crossHairs_;
    std::array<std::unique_ptr<TTextLabel>, 30> textLabels_;
    TMouseActMode mouseAction_ = maNone;
    bool mouseCursorFixed_ = true;
    int shadowWidth_ = 0;
    TShadowStyle shadowStyle_ = ssFlying;
    TColor shadowColor_ = clGrayText;
    TColor shadowBakColor_ = clBtnFace;
    TFontStyles textFontStyle_;
    TTextBkg textBkStyle_ = tbClear;
    TColor textBkColor_ = clWhite;
    TAlignment textAlignment_ = taCenter;

    std::unique_ptr<TBitmap> wholeImg_, dataImg_, scratchImg_;
    TPoint wholeOrigin_, dataOrigin_;
    std::unique_ptr<TPicture> picture_;
    AnsiString loadedPicture_; // the background picture file the scratch image holds
    double aspectX_ = 1, aspectY_ = 1;
    bool busy_ = true;
    bool windowCreated_ = false;
    int updateCount_ = 0;
    bool repaintHeld_ = false; // a repaint was asked for during BeginUpdate..EndUpdate

    // Mouse state. Each kind of drag has its own started flag; every press and release of the
    // left button ends them all, so a new press never continues an old drag.
    bool panStarted_ = false;       // pan and zoom drag: start position and ranges recorded
    bool crossHairStarted_ = false; // cross-hair drag: one selected
    bool labelStarted_ = false;     // text-label drag: one selected
    int dragX0_ = 0, dragY0_ = 0;
    bool zoomOpen_ = false;
    TPoint zoomStart_, zoomEnd_;
    int selectedCrossHair_ = 1;
    int selectedLabel_ = 0;
    void DrawZoomWindow();
    void PanOrZoom(int x, int y);
    void DragCrossHair(TShiftState shift, int x, int y);
    void DragLabel(TShiftState shift, int x, int y);
    void CloseZoomWindow(bool apply);
    void EndDrags();
};

// ---------------------------------------------------------------------------------------------
// 5. TRChart

// The chart as forms place it: publishes the properties and clears the busy flag once its window
// exists.
class TRChart : public TCustomRChart {
    VCL_DECLARE_CLASS(TRChart, TCustomRChart)
public:
    explicit TRChart(TComponent* owner);

protected:
    void CreateWnd() override;
};

// Holds a chart's update for its own lifetime: BeginUpdate when made, EndUpdate when it goes, so
// an exception in between never leaves the chart holding back every later paint.
class TChartUpdate {
public:
    explicit TChartUpdate(TCustomRChart* chart) : chart_(chart) { chart_->BeginUpdate(); }
    ~TChartUpdate() { chart_->EndUpdate(); }
    TChartUpdate(const TChartUpdate&) = delete;
    TChartUpdate& operator=(const TChartUpdate&) = delete;

private:
    TCustomRChart* chart_;
};

namespace SDL {
// Cursor numbers of the chart's screen cursors: hand, zoom window, zoom drag, zoom window with
// kept directions.
inline constexpr TCursor crChartHand = 1;
inline constexpr TCursor crChartZoomWind = 2;
inline constexpr TCursor crChartZoomDrag = 3;
inline constexpr TCursor crChartZoomWindPos = 4;
// CursorFor's answer for actions that leave the screen cursor as it is.
inline constexpr TCursor crKeepCursor = -1000;
} // namespace SDL
