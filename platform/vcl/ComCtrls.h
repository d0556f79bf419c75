// Common controls: the status bar with its panels, the track bar and the progress bar.
// Used on the user-interface thread only.
#pragma once

#include "vcl/Controls.h"

class QSlider;
class TStatusBar;

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

// One panel of a status bar; a change repaints the bar.
class TStatusPanel : public TCollectionItem {
    VCL_DECLARE_CLASS(TStatusPanel, TCollectionItem)
public:
    explicit TStatusPanel(TCollection* collection);
    AnsiString GetText() const { return text_; }
    void SetText(const AnsiString& s);
    int GetWidth() const { return width_; }
    void SetWidth(int v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TStatusPanelStyle GetStyle() const { return style_; }
    void SetStyle(TStatusPanelStyle s);
    TStatusPanelBevel GetBevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel b);

private:
    AnsiString text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelStyle style_ = psText;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusPanels : public TCollectionOf<TStatusPanel> {
public:
    explicit TStatusPanels(TStatusBar* bar);

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* bar_;
};

// The status bar at the bottom of a form: panels left to right, the last one taking the rest;
// with SimplePanel one text across the whole bar.
class TStatusBar : public TWinControl {
    VCL_DECLARE_CLASS(TStatusBar, TWinControl)
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    TStatusPanels* GetPanels() const { return panels_.get(); }
    bool GetSimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v);
    AnsiString GetSimpleText() const { return simpleText_; }
    void SetSimpleText(const AnsiString& s);
    bool GetSizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v);
    bool GetUseSystemFont() const { return useSystemFont_; }
    void SetUseSystemFont(bool v) { useSystemFont_ = v; }
    // Screen rectangle of panel i inside the bar (client coordinates).
    TRect PanelRect(int index) const;

    std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)> OnDrawPanel;

protected:
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;

private:
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    AnsiString simpleText_;
    bool sizeGrip_ = true;
    bool useSystemFont_ = true;
};

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

// A slider between Min and Max; setting Position (clamped) fires OnChange when it changes. Min,
// Max and Position stay within the coordinate bound and the steps within 1 .. that bound, so the
// slider's arithmetic and its ticks stay bounded.
class TTrackBar : public TWinControl {
    VCL_DECLARE_CLASS(TTrackBar, TWinControl)
public:
    explicit TTrackBar(TComponent* owner);
    ~TTrackBar() override;
    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const { return position_; }
    void SetPosition(int v);
    int GetFrequency() const { return frequency_; }
    void SetFrequency(int v);
    int GetLineSize() const { return lineSize_; }
    void SetLineSize(int v);
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(int v);
    TTrackBarOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation v);
    TTickMark GetTickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark v);
    TTickStyle GetTickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle v);
    int GetThumbLength() const { return thumbLength_; }
    void SetThumbLength(int v) { thumbLength_ = v; }
    bool GetSliderVisible() const { return true; }
    void SetSliderVisible(bool) {}

    TNotifyEvent OnChange;

protected:
    void UpdateWidgetGeometry() override;
    void EnabledChanged() override;
    void Loaded() override;
    void ApplyToSlider();

private:
    QSlider* slider_ = nullptr;
    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, lineSize_ = 1, pageSize_ = 2;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tickMarks_ = tmBottomRight;
    TTickStyle tickStyle_ = tsAuto;
    int thumbLength_ = 20;
    bool applying_ = false;
};

// A bar that fills from Min to Position.
class TProgressBar : public TWinControl {
    VCL_DECLARE_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* owner);
    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const { return position_; }
    void SetPosition(int v);
    bool GetSmooth() const { return smooth_; }
    void SetSmooth(bool v);

protected:
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;

private:
    int min_ = 0, max_ = 100, position_ = 0;
    bool smooth_ = false;
};
