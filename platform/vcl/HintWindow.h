// THintWindow: the small top-level window that shows a hint beside the pointer, with its creation
// parameters, the hint font and the work area of the monitor at a point.
#pragma once

#include "vcl/Controls.h"

// Window and class styles a window asks for in CreateParams.
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr UINT CS_DROPSHADOW = 0x00020000;

// What a window is created with; a descendant changes it in CreateParams.
struct TCreateParams {
    DWORD Style = 0;
    DWORD ExStyle = 0;
    struct {
        UINT style = 0;
    } WindowClass;
};

namespace Vcl {
// The font hints are shown in ("Tahoma", 8 points through the font table's substitution).
TFont* HintFont();
// The work area of the monitor that holds a screen point (the nearest one when none does).
TRect MonitorWorkAreaAt(const TPoint& screenPoint);
} // namespace Vcl

// A top-level window without caption that shows without activating and never takes the focus
// (hints and popup lists; its children are ordinary controls). It paints its colour, a frame
// while WS_BORDER is asked for, and its caption. Bounds are in screen coordinates. ActivateHint
// places and shows it topmost; ReleaseHandle hides it. Owned by the control that shows it;
// user-interface thread only.
class THintWindow : public TCustomControl {
    VCL_DECLARE_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* owner);
    ~THintWindow() override;

    // The rectangle the hint text needs, from (0, 0).
    virtual TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data);
    // Sets the caption, takes the rectangle as its bounds and shows the window topmost.
    virtual void ActivateHint(const TRect& rect, const AnsiString& hint);
    // Hides the window.
    void ReleaseHandle();
    void SetVisible(bool v) override;
    bool Showing() const override;
    // The parameters CreateParams gave at construction.
    const TCreateParams& GetCreateParams() const { return params_; }

protected:
    // WS_POPUP | WS_BORDER by default. Called once, when the window is made.
    virtual void CreateParams(TCreateParams& params);
    // Makes the window from the parameters; a descendant's constructor calls it once its own
    // CreateParams can run.
    void CreateWnd();
    void UpdateWidgetGeometry() override;
    void Paint() override;

private:
    TCreateParams params_;
};
