// TRChart's published face: the property table, the plain setters and the seven standard layouts.
#include "charts/SDL_rchart.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Standard layouts, kept as data

namespace {
// One axis's settings within a layout. Location holds either a horizontal or a vertical location
// value as a plain int, so the same struct serves both kinds of axis; ApplyAxis turns it back into
// the right enum.
struct TAxisPreset {
    bool Visible;
    int Location; // TScaleLocationHoriz or TScaleLocationVert
    int CaptionX, CaptionY;
    TAlignment Alignment;
    TScaleUnitAnchor Anchor;
    int Pos;
};

// A complete layout: chart margins, where the chart caption goes, and four X and four Y axis
// presets, which ApplyLayout gives to layers 1 to 4 in order.
struct TLayoutPreset {
    int Left, Right, Top, Bottom;
    int CaptionX, CaptionY;
    TAlignment Alignment;
    TCaptionAnchorHoriz AnchorH;
    TCaptionAnchorVert AnchorV;
    TAxisPreset X[4], Y[4];
};

// Hidden axes still carry caption offsets and a location, so applying a layout leaves every field
// of the unused layers set to a known value.
constexpr TAxisPreset HidX = {false, slBottom, 10, 100, taCenter, uaSclCenter, 0};
constexpr TAxisPreset HidY = {false, slLeft, 10, 100, taRightJustify, uaSclTopLft, 0};
// Hidden Y axis with the same caption offset as YL. The last layout uses it for layers 3 and 4.
constexpr TAxisPreset HidY23 = {false, slLeft, 0, -23, taRightJustify, uaSclTopLft, 0};
constexpr TAxisPreset X1 = {true, slBottom, 0, 22, taCenter, uaSclCenter, 0};
// Visible bottom X axis with its caption shifted left and right-justified. The two-bottom-axes
// layouts use positions 0 and 30 and raise the bottom margin from 40 to 70.
constexpr TAxisPreset XB2(int pos) {
    return {true, slBottom, -20, 7, taRightJustify, uaSclTopLft, pos};
}
// Visible left Y axis. The pos argument spaces stacked left axes 50 apart.
constexpr TAxisPreset YL(int pos) {
    return {true, slLeft, 0, -23, taRightJustify, uaSclTopLft, pos};
}

// Entries are indexed by TrcLayout, so their order must match the name list of the StandardLayout
// property. Each entry gives, in order: margins (left, right, top, bottom), chart caption X/Y,
// caption alignment, horizontal and vertical caption anchor, and then the X and Y axes of layers 1
// to 4. The left margin grows by 50 for each extra left axis (50, 100, 150, 200), which matches
// the YL positions 0, 50, 100 and 150.
const TLayoutPreset kLayouts[7] = {
    // rcl_X1Bottom_Y1Left
    {50,
     20,
     20,
     40,
     0,
     -16,
     taRightJustify,
     cahChartRight,
     cavChartTop,
     {X1, HidX, HidX, HidX},
     {{true, slLeft, 0, -16, taLeftJustify, uaSclTopLft, 0}, HidY, HidY, HidY}},
    // rcl_X1Bottom_Y2Left
    {100,
     20,
     24,
     40,
     0,
     -16,
     taRightJustify,
     cahChartRight,
     cavChartTop,
     {X1, HidX, HidX, HidX},
     {YL(0), YL(50), HidY, HidY}},
    // rcl_X1Bottom_Y3Left
    {150,
     20,
     24,
     40,
     0,
     -16,
     taRightJustify,
     cahChartRight,
     cavChartTop,
     {X1, HidX, HidX, HidX},
     {YL(0), YL(50), YL(100), HidY}},
    // rcl_X1Bottom_Y4Left
    {200,
     20,
     24,
     40,
     0,
     -16,
     taRightJustify,
     cahChartRight,
     cavChartTop,
     {X1, HidX, HidX, HidX},
     {YL(0), YL(50), YL(100), YL(150)}},
    // rcl_X1Bottom_Y2Both
    {50,
     50,
     24,
     40,
     0,
     -20,
     taCenter,
     cahChartCenter,
     cavChartTop,
     {X1, HidX, HidX, HidX},
     {YL(0), {true, slRight, 0, -23, taLeftJustify, uaSclTopLft, 0}, HidY, HidY}},
    // rcl_X2Bottom_Y2Left
    {100,
     20,
     24,
     70,
     0,
     -16,
     taRightJustify,
     cahChartRight,
     cavChartTop,
     {XB2(0), XB2(30), HidX, HidX},
     {YL(0), YL(50), HidY, HidY}},
    // rcl_X2Both_Y2Both
    {50,
     50,
     48,
     40,
     0,
     -46,
     taCenter,
     cahChartCenter,
     cavChartTop,
     {XB2(0), {true, slTop, -20, -24, taRightJustify, uaSclTopLft, 0}, HidX, HidX},
     {{true, slLeft, 0, -40, taRightJustify, uaSclTopLft, 0},
      {true, slRight, 0, -40, taLeftJustify, uaSclTopLft, 0},
      HidY23,
      HidY23}},
};

// The y flag must match the object: pass true only with a ScaleY object, because the static_cast
// trusts it. The location must be set before SetScalePos, because the position is written to the
// horizontal or vertical slot that the current location code selects. Each setter raises the
// axis's own change event unless its handler has been detached.
void ApplyAxis(TScaleProps* p, const TAxisPreset& a, bool y) {
    if (y)
        static_cast<TScalePropsVert*>(p)->SetScaleLocation(static_cast<TScaleLocationVert>(a.Location));
    else
        static_cast<TScalePropsHoriz*>(p)->SetScaleLocation(static_cast<TScaleLocationHoriz>(a.Location));
    p->SetCaptionPosX(a.CaptionX);
    p->SetCaptionPosY(a.CaptionY);
    p->SetCaptionAlignment(a.Alignment);
    p->SetCaptionAnchor(a.Anchor);
    p->SetScalePos(a.Pos);
    p->SetVisible(a.Visible);
}
} // namespace

void TCustomRChart::ApplyLayout(TrcLayout layout) {
    // The cast to int lets a value outside the seven known layouts fall on the nearest end: 9
    // picks entry 6 and -1 picks entry 0. The previous busy_ is kept so that a call made while the
    // chart is already busy leaves it busy.
    const TLayoutPreset& L = kLayouts[std::clamp(static_cast<int>(layout), 0, 6)];
    const bool wasBusy = busy_;
    busy_ = true;
    // The settings' own change events would resynchronise per property; once at the end is enough.
    std::vector<TNotifyEvent> held;
    // Handlers are detached for all layers in the order X1, Y1, X2, Y2 and so on. The restore loop
    // below walks the same order, so each held handler goes back to the object it came from.
    for (int n = 1; n <= Layers; ++n)
        for (TScaleProps* p : {ScaleX(n), ScaleY(n)}) {
            held.push_back(std::move(p->OnChange));
            p->OnChange = nullptr;
        }
    marginLeft_ = L.Left;
    marginRight_ = L.Right;
    marginTop_ = L.Top;
    marginBottom_ = L.Bottom;
    captionPosX_ = L.CaptionX;
    captionPosY_ = L.CaptionY;
    captionAlignment_ = L.Alignment;
    captionAnchorHoriz_ = L.AnchorH;
    captionAnchorVert_ = L.AnchorV;
    // Only layers 1 to 4 have presets. Any further layers are just hidden and keep their other
    // settings.
    for (int n = 1; n <= 4; ++n) {
        ApplyAxis(ScaleX(n), L.X[n - 1], false);
        ApplyAxis(ScaleY(n), L.Y[n - 1], true);
    }
    for (int n = 5; n <= Layers; ++n) {
        ScaleX(n)->SetVisible(false);
        ScaleY(n)->SetVisible(false);
    }
    // i walks held in the same order in which the detach loop filled it.
    std::size_t i = 0;
    for (int n = 1; n <= Layers; ++n)
        for (TScaleProps* p : {ScaleX(n), ScaleY(n)})
            p->OnChange = std::move(held[i++]);
    // These run once, after every margin and axis value is in place, instead of once per property
    // change through the detached handlers.
    ResizeDataImage();
    SyncScales();
    CalcScaling();
    // A repaint happens only when the caller was not already busy. Nested calls therefore leave
    // painting to the outermost one.
    busy_ = wasBusy;
    if (!busy_) RepaintIfAuto();
}

// All margins, the chart caption placement and the axes of layers 1 to 4 are overwritten, so any
// earlier individual settings of these are lost.
void TCustomRChart::SetStandardLayout(TrcLayout v) {
    ApplyLayout(v);
}

// ---------------------------------------------------------------------------------------------
// Plain setters: store, repaint

void TCustomRChart::SetGridStyle(GridStyleType v) {
    // The plain setters below store the value without checks and repaint only through
    // RepaintIfAuto. ApplyLayout writes several of the same fields directly, bypassing them.
    gridStyle_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetGridDx(double v) {
    // NaN fails the v >= -3.0 test, and infinities fail isfinite. Rejected values are dropped
    // silently and the old spacing stays: -4 is ignored, while -3 is accepted.
    if (!(v >= -3.0) || !std::isfinite(v)) return;
    gridDx_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetGridDy(double v) {
    // Same acceptance rule as SetGridDx: NaN, infinities and values below -3 leave the old value
    // in place.
    if (!(v >= -3.0) || !std::isfinite(v)) return;
    gridDy_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetChartFrameColor(TColor v) {
    chartFrameColor_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetChartColor(TColor v) {
    chartColor_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetWindColor(TColor v) {
    windColor_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetGridColor(TColor v) {
    gridColor_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetChartCaption(const AnsiString& v) {
    chartCaption_ = v;
    RepaintIfAuto();
}
// The caption offsets are relative to the anchors set by SetCaptionAnchorHoriz/Vert. The layouts
// use 0 and -16 or similar.
void TCustomRChart::SetCaptionPosX(int v) {
    captionPosX_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetCaptionPosY(int v) {
    captionPosY_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetCaptionAlignment(TAlignment v) {
    captionAlignment_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetCaptionAnchorHoriz(TCaptionAnchorHoriz v) {
    captionAnchorHoriz_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetCaptionAnchorVert(TCaptionAnchorVert v) {
    captionAnchorVert_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetShadowStyle(TShadowStyle v) {
    shadowStyle_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetShadowColor(TColor v) {
    shadowColor_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetShadowBakColor(TColor v) {
    shadowBakColor_ = v;
    RepaintIfAuto();
}
// The whole style set is stored at once. The property table converts it to and from plain bits.
void TCustomRChart::SetTextFontStyle(TFontStyles v) {
    textFontStyle_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetTextBkStyle(TTextBkg v) {
    textBkStyle_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetTextBkColor(TColor v) {
    textBkColor_ = v;
    RepaintIfAuto();
}
void TCustomRChart::SetTextAlignment(TAlignment v) {
    textAlignment_ = v;
    RepaintIfAuto();
}

// ---------------------------------------------------------------------------------------------
// The property tables

VCL_REGISTER_CLASS(TCustomRChart) {}

// The defaults of the margin and caption entries equal layout 0 (rcl_X1Bottom_Y1Left): margins 50,
// 20, 20, 40, caption 0, -16, taRightJustify, cahChartRight and cavChartTop.
VCL_REGISTER_CLASS(TRChart) {
    Vcl::PublishWinControlProps(b);
    // In each Enum entry, the name list must follow the enum's numeric order, because position is
    // what maps a name to a value. LRim, RRim, TRim and BRim reuse the margin getters and setters,
    // so either name changes the same field; they carry no default.
    b.Int("AllocSize", &TRChart::GetAllocSize, &TRChart::SetAllocSize, 1000)
        .Bool("AutoRedraw", &TRChart::GetAutoRedraw, &TRChart::SetAutoRedraw, true)
        .Int("MarginLeft", &TRChart::GetMarginLeft, &TRChart::SetMarginLeft, 50)
        .Int("MarginRight", &TRChart::GetMarginRight, &TRChart::SetMarginRight, 20)
        .Int("MarginTop", &TRChart::GetMarginTop, &TRChart::SetMarginTop, 20)
        .Int("MarginBottom", &TRChart::GetMarginBottom, &TRChart::SetMarginBottom, 40)
        .Int("LRim", &TRChart::GetMarginLeft, &TRChart::SetMarginLeft)
        .Int("RRim", &TRChart::GetMarginRight, &TRChart::SetMarginRight)
        .Int("TRim", &TRChart::GetMarginTop, &TRChart::SetMarginTop)
        .Int("BRim", &TRChart::GetMarginBottom, &TRChart::SetMarginBottom)
        .Object("BackGroundImg", &TRChart::GetBackGroundImg)
        .Int("ClassDefault", &TRChart::GetClassDefault, &TRChart::SetClassDefault, 0)
        .Enum("GridStyle", &TRChart::GetGridStyle, &TRChart::SetGridStyle,
              {"gsNone", "gsPoints", "gsVertLines", "gsHorizLines", "gsLines", "gsHorizDotLines",
               "gsVertDotLines", "gsDotLines"},
              gsNone)
        .Float("GridDx", &TRChart::GetGridDx, &TRChart::SetGridDx, 0.0)
        .Float("GridDy", &TRChart::GetGridDy, &TRChart::SetGridDy, 0.0)
        .Bool("Isometric", &TRChart::GetIsometric, &TRChart::SetIsometric, false)
        .Color("DataColor", &TRChart::GetDataColor, &TRChart::SetDataColor, 0u)
        .Enum("PenStyle", &TRChart::GetPenStyle, &TRChart::SetPenStyle,
              {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame",
               "psUserStyle", "psAlternate"},
              psSolid)
        .Color("ChartFrameColor", &TRChart::GetChartFrameColor, &TRChart::SetChartFrameColor, 0u)
        .Color("FillColor", &TRChart::GetFillColor, &TRChart::SetFillColor, 0xC0C0C0u)
        .Color("ChartColor", &TRChart::GetChartColor, &TRChart::SetChartColor, 0xFFFFFFu)
        .Color("WindColor", &TRChart::GetWindColor, &TRChart::SetWindColor,
               static_cast<std::uint32_t>(clBtnFace))
        .Color("GridColor", &TRChart::GetGridColor, &TRChart::SetGridColor, 0u)
        .Object("JointLayers", &TRChart::GetJointLayers)
        .Int("LineWidth", &TRChart::GetLineWidth, &TRChart::SetLineWidth, 1)
        .String("Caption", &TRChart::GetChartCaption, &TRChart::SetChartCaption, "")
        .Int("CaptionPosX", &TRChart::GetCaptionPosX, &TRChart::SetCaptionPosX, 0)
        .Int("CaptionPosY", &TRChart::GetCaptionPosY, &TRChart::SetCaptionPosY, -16)
        .Enum("CaptionAlignment", &TRChart::GetCaptionAlignment, &TRChart::SetCaptionAlignment,
              SDL::AlignmentNames(), taRightJustify)
        .Enum("CaptionAnchorHoriz", &TRChart::GetCaptionAnchorHoriz, &TRChart::SetCaptionAnchorHoriz,
              {"cahControlLeft", "cahChartLeft", "cahChartCenter", "cahChartRight", "cahControlRight"},
              cahChartRight)
        .Enum("CaptionAnchorVert", &TRChart::GetCaptionAnchorVert, &TRChart::SetCaptionAnchorVert,
              {"cavControlTop", "cavChartTop", "cavChartCenter", "cavChartBottom", "cavControlBottom"},
              cavChartTop)
        .Object("CrossHair1", [](TRChart* c) { return c->GetCrossHair(1); })
        .Object("CrossHair2", [](TRChart* c) { return c->GetCrossHair(2); })
        .Object("CrossHair3", [](TRChart* c) { return c->GetCrossHair(3); })
        .Object("CrossHair4", [](TRChart* c) { return c->GetCrossHair(4); })
        .Enum("MouseAction", &TRChart::GetMouseAction, &TRChart::SetMouseAction, SDL::MouseActModeNames(),
              maNone)
        .Bool("MouseCursorFixed", &TRChart::GetMouseCursorFixed, &TRChart::SetMouseCursorFixed, true)
        .Object("Scale1X", [](TRChart* c) { return c->GetScaleX(1); })
        .Object("Scale2X", [](TRChart* c) { return c->GetScaleX(2); })
        .Object("Scale3X", [](TRChart* c) { return c->GetScaleX(3); })
        .Object("Scale4X", [](TRChart* c) { return c->GetScaleX(4); })
        .Object("Scale1Y", [](TRChart* c) { return c->GetScaleY(1); })
        .Object("Scale2Y", [](TRChart* c) { return c->GetScaleY(2); })
        .Object("Scale3Y", [](TRChart* c) { return c->GetScaleY(3); })
        .Object("Scale4Y", [](TRChart* c) { return c->GetScaleY(4); })
        .Enum("StandardLayout", &TRChart::GetStandardLayout, &TRChart::SetStandardLayout,
              {"rcl_X1Bottom_Y1Left", "rcl_X1Bottom_Y2Left", "rcl_X1Bottom_Y3Left", "rcl_X1Bottom_Y4Left",
               "rcl_X1Bottom_Y2Both", "rcl_X2Bottom_Y2Left", "rcl_X2Both_Y2Both"},
              rcl_X1Bottom_Y1Left)
        .Int("ShadowWidth", &TRChart::GetShadowWidth, &TRChart::SetShadowWidth, 0)
        .Enum("ShadowStyle", &TRChart::GetShadowStyle, &TRChart::SetShadowStyle, {"ssFlying", "ssBox"},
              ssFlying)
        .Color("ShadowColor", &TRChart::GetShadowColor, &TRChart::SetShadowColor,
               static_cast<std::uint32_t>(clGrayText))
        .Color("ShadowBakColor", &TRChart::GetShadowBakColor, &TRChart::SetShadowBakColor,
               static_cast<std::uint32_t>(clBtnFace))
        .Set(
            "TextFontStyle", [](TRChart* c) { return c->GetTextFontStyle().Bits(); },
            [](TRChart* c, unsigned v) { c->SetTextFontStyle(TFontStyles::FromBits(v)); },
            {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, 0u)
        .Enum("TextBkStyle", &TRChart::GetTextBkStyle, &TRChart::SetTextBkStyle, {"tbClear", "tbSolid"},
              tbClear)
        .Color("TextBkColor", &TRChart::GetTextBkColor, &TRChart::SetTextBkColor, 0xFFFFFFu)
        .Enum("TextAlignment", &TRChart::GetTextAlignment, &TRChart::SetTextAlignment, SDL::AlignmentNames(),
              taCenter)
        .Event("OnScalesRendered", &TRChart::OnScalesRendered)
        .Event("OnBeforeRenderData", &TRChart::OnBeforeRenderData)
        .Event("OnDataRendered", &TRChart::OnDataRendered)
        .Event("OnScaleTickDrawn", &TRChart::OnScaleTickDrawn)
        .Event("OnMouseMoveInChart", &TRChart::OnMouseMoveInChart)
        .Event("OnZoomPan", &TRChart::OnZoomPan)
        .Event("OnCrossHairMove", &TRChart::OnCrossHairMove)
        .Event("OnTextLabelMove", &TRChart::OnTextLabelMove);
}

// The rims are other names of the margins: read, never written.
[[maybe_unused]] static const bool RimsNotStored = [] {
    // All four alias properties get an IsStored test that always answers false. A saved form then
    // holds only the Margin values, while reading a rim name still goes through the margin setter.
    for (TPropInfo& p : TRChart::StaticClass().Props)
        if (p.Name == "LRim" || p.Name == "RRim" || p.Name == "TRim" || p.Name == "BRim")
            p.IsStored = [](const TObject*) { return false; };
    // The value exists only so that the patch runs once during static initialisation.
    return true;
}();

TRChart::TRChart(TComponent* owner) : TCustomRChart(owner) {}

// busy_ is cleared only after the base window exists. From then on, ApplyLayout ends with a
// repaint.
void TRChart::CreateWnd() {
    TCustomRChart::CreateWnd();
    busy_ = false;
}
