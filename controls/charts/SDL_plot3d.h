// 3-D surface plot: TPlot3D draws the values of a TMatrix as a colour-coded surface over a square
// grid inside a rotatable bounding box with three labelled axes; the mouse rotates, pans and zooms
// it. The geometry (rotation, depth order, box faces and edges, axis edges, cell order, colour
// scale and the cell under the pointer) is in pure functions of namespace P3D, for tests.
//
// User-interface thread only. The plot owns its off-screen bitmap (of the part that can show),
// GridMatrix and the three stores of projected node positions and painting order; every setter
// paints at once.
#pragma once

#include "charts/SDL_matrix.h"
#include "charts/SDL_sdlbase.h"

#include <array>
#include <functional>
#include <memory>

enum TBoundingBox { bbNone, bbFrame, bbFaces };
enum TColorCodingMode { ccmTwoColors, ccmThreeColors };
enum TMeshKind { mkMesh, mkWaterfallHorz, mkWaterfallVert, mkWaterfallDiag, mkGrid };
// The axis a scale label belongs to.
enum TP3ScaleKind { skXAxis, skYAxis, skZAxis };

// The projected corners of one cell: nodes (c, r), (c + 1, r), (c + 1, r + 1), (c, r + 1).
using TQuad = std::array<TPoint, 4>;

// The plot's drawing event; the chart has its own kind under the same name in its unit.
namespace SDL_plot3d {
using TRenderEvent = std::function<void(TObject* Sender, TCanvas*& Canvas)>;
} // namespace SDL_plot3d
using TMouseActionEvent = std::function<void(TObject* Sender, int& CenterX, int& CenterY, double& RotXAngle,
                                             double& RotZAngle, double& Magnification, TShiftState Shift)>;
using TBeforeRenderPolygonEvent = std::function<void(TObject* Sender, TCanvas*& Canvas, bool& Handled,
                                                     int CellX, int CellY, TQuad quad, TColor& color)>;
using Tp3BeforeDrawScaleLabelEvent =
    std::function<void(TObject* Sender, TCanvas*& Canvas, TP3ScaleKind ScaleType,
                       AnsiString& CurrentTickLabel, int ChartX, int ChartY)>;
using TMouseMoveOverPlotEvent =
    std::function<void(TObject* Sender, bool OverPlot, TShiftState Shift, int MouseCellX, int MouseCellY)>;

namespace P3D {

// Rows: screen x, screen y, depth; angles in degrees. Elements of magnitude <= 1e-6 are 0.
struct TRotation {
    double M[3][3] = {};
};
TRotation RotationMatrix(double viewAngleX, double viewAngleZ);

// Corner k of the bounding cube: x = -150 for k < 4 else +150, y = +150 when bit 1 is set,
// z = +150 when bit 0 is set.
struct TVec {
    double x, y, z;
};
TVec CubeCorner(int k);
// Depth of corner k: +-M31 +-M32 +-M33 with the signs of its coordinates (larger is nearer).
double CornerDepth(const TRotation& m, int k);
// The corner of least depth (the first in corner order on a tie); the front corner is 7 minus it.
int BackCorner(const TRotation& m);
// The three neighbours of corner k in ascending order.
std::array<int, 3> Neighbours(int k);

// A face of the box: its four corners in drawing order.
struct TFace {
    const char* name;
    std::array<int, 4> corners;
};
// The three faces that meet at corner k, in drawing order.
std::vector<TFace> FacesAt(int k);
// Shade number of a face: Round(50 x the sum of its corners' depths) (200 = turned fully towards
// the viewer), and the colour it gives between the two face colours.
int FaceShade(const TRotation& m, const TFace& face);
TColor FaceColor(TColor low, TColor high, int shade);

// The axis edges, from the corner at the low end of the range to the one at the high end.
struct TEdge {
    int from, to;
    bool operator==(const TEdge&) const = default;
};
TEdge XAxisEdge(int frontCorner);
TEdge YAxisEdge(int frontCorner);
TEdge ZAxisEdge(const TRotation& m);

// Loop directions of the cells, back to front.
struct TCellOrder {
    bool rowsDown, columnsDown;
    bool operator==(const TCellOrder&) const = default;
};
TCellOrder CellOrder(double viewAngleX, double viewAngleZ);

// Colour of a value on the scale low..high (clamped); channels rounded.
TColor ScaleColor(TColorCodingMode mode, TColor colorLow, TColor colorMid, TColor colorHigh, double scaleLow,
                  double scaleHigh, double value);

// Cube coordinate of grid node n (1-based) of a dimension of count nodes (-150..+150).
double NodeCoordinate(int n, int count);

// Whether a projected quad contains a point: all four edge cross products of one sign (zero
// counted positive); a quad of zero area contains nothing.
bool QuadContains(const TQuad& quad, TPoint p);
// The cell under a point, from the stores of projected node x and y and painting order: of the
// cells containing it, the one painted last. False (and cell 0, 0) when none.
bool HitCell(const TIntMatrix& xs, const TIntMatrix& ys, const TIntMatrix& order, TPoint p, int& cellX,
             int& cellY);

// Draws quads and lines straight into a 24-bit picture (the plot's own painter).
class TPixelPainter;

// An angle wrapped into 0..360: a value >= 360 keeps its remainder, a negative one gets 360 added
// to its remainder.
double WrapAngle(double degrees);
// Wrapped once: one turn added or taken away when outside 0..360.
double WrapOnce(double degrees);

} // namespace P3D

class TPlot3D : public TCustomControl {
    VCL_DECLARE_CLASS(TPlot3D, TCustomControl)
public:
    explicit TPlot3D(TComponent* owner);
    ~TPlot3D() override;

    // The data; every resize or stored element re-runs the grid update.
    TMatrix* GetGridMatrix() const { return grid_; }
    // The off-screen picture of the last paint: the part of the plot that can show, from
    // GetImageOrigin() on (its canvas takes control coordinates).
    TBitmap* GetImage() const { return image_.get(); }
    TPoint GetImageOrigin() const { return imageOrigin_; }
    // Projected node positions and painting order of the last paint, per grid node.
    const TIntMatrix* GetStoreX() const { return storeX_; }
    const TIntMatrix* GetStoreY() const { return storeY_; }
    const TIntMatrix* GetStoreOrder() const { return storeOrder_; }
    const P3D::TRotation& GetRotation() const { return rotation_; }
    // Screen position of a point in cube coordinates.
    TPoint Project(double x, double y, double z) const;
    // Cube z of a value through the Z mapping.
    double MapZ(double value) const { return zFactor_ * value + zOffset_; }

    TBoundingBox GetBoundBoxStyle() const { return boundBoxStyle_; }
    void SetBoundBoxStyle(TBoundingBox v);
    int GetCentX() const { return centX_; }
    void SetCentX(int v);
    int GetCentY() const { return centY_; }
    void SetCentY(int v);
    TColor GetColorBakGnd() const { return colorBakGnd_; }
    void SetColorBakGnd(TColor v);
    bool GetColorCodeAvg() const { return colorCodeAvg_; }
    void SetColorCodeAvg(bool v);
    TColorCodingMode GetColorCodingMode() const { return colorCodingMode_; }
    void SetColorCodingMode(TColorCodingMode v);
    TColor GetColorCubeFrame() const { return colorCubeFrame_; }
    void SetColorCubeFrame(TColor v);
    TColor GetColorCubeHidLin() const { return colorCubeHidLin_; }
    void SetColorCubeHidLin(TColor v);
    TColor GetColorCubeFaceLow() const { return colorCubeFaceLow_; }
    void SetColorCubeFaceLow(TColor v);
    TColor GetColorCubeFaceHigh() const { return colorCubeFaceHigh_; }
    void SetColorCubeFaceHigh(TColor v);
    TColor GetColorFrame() const { return colorFrame_; }
    void SetColorFrame(TColor v);
    TColor GetColorHigh() const { return colorHigh_; }
    void SetColorHigh(TColor v);
    TColor GetColorMid() const { return colorMid_; }
    void SetColorMid(TColor v);
    TColor GetColorLow() const { return colorLow_; }
    void SetColorLow(TColor v);
    TColor GetColorMesh() const { return colorMesh_; }
    void SetColorMesh(TColor v);
    double GetColorScaleLow() const { return colorScaleLow_; }
    void SetColorScaleLow(double v); // taken only below ColorScaleHigh
    double GetColorScaleHigh() const { return colorScaleHigh_; }
    void SetColorScaleHigh(double v); // taken only above ColorScaleLow
    TColorScheme GetColorScheme() const { return colorScheme_; }
    void SetColorScheme(TColorScheme v);
    TColor GetColorXCoords() const { return colorXCoords_; }
    void SetColorXCoords(TColor v);
    TColor GetColorYCoords() const { return colorYCoords_; }
    void SetColorYCoords(TColor v);
    TColor GetColorZCoords() const { return colorZCoords_; }
    void SetColorZCoords(TColor v);
    int GetDecPlaceX() const { return decPlaceX_; }
    void SetDecPlaceX(int v); // clamped to -2..12; -2 automatic
    int GetDecPlaceY() const { return decPlaceY_; }
    void SetDecPlaceY(int v);
    int GetDecPlaceZ() const { return decPlaceZ_; }
    void SetDecPlaceZ(int v);
    TFrameStyle GetFrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TFrameStyle v);
    double GetMagnification() const { return magnification_; }
    void SetMagnification(double v); // clamped to 0.001..100
    TMeshKind GetMeshKind() const { return meshKind_; }
    void SetMeshKind(TMeshKind v);
    bool GetMeshVisible() const { return meshVisible_; }
    void SetMeshVisible(bool v);
    int GetMinTickX() const { return minTickX_; }
    void SetMinTickX(int v); // clamped to 2..20
    int GetMinTickY() const { return minTickY_; }
    void SetMinTickY(int v);
    int GetMinTickZ() const { return minTickZ_; }
    void SetMinTickZ(int v);
    TMouseActMode GetMouseAction() const { return mouseAction_; }
    void SetMouseAction(TMouseActMode v) { mouseAction_ = v; }
    // A low end set equal to its high end is lowered by 1, a high end equal to its low end raised.
    double GetRangeXLow() const { return rangeXLow_; }
    void SetRangeXLow(double v);
    double GetRangeXHigh() const { return rangeXHigh_; }
    void SetRangeXHigh(double v);
    double GetRangeYLow() const { return rangeYLow_; }
    void SetRangeYLow(double v);
    double GetRangeYHigh() const { return rangeYHigh_; }
    void SetRangeYHigh(double v);
    double GetRangeZLow() const { return rangeZLow_; }
    void SetRangeZLow(double v);
    double GetRangeZHigh() const { return rangeZHigh_; }
    void SetRangeZHigh(double v);
    double GetScaleFactX() const { return scaleFactX_; }
    void SetScaleFactX(double v);
    double GetScaleFactY() const { return scaleFactY_; }
    void SetScaleFactY(double v);
    double GetScaleFactZ() const { return scaleFactZ_; }
    void SetScaleFactZ(double v);
    double GetViewAngleX() const { return viewAngleX_; }
    void SetViewAngleX(double v);
    double GetViewAngleZ() const { return viewAngleZ_; }
    void SetViewAngleZ(double v);
    bool GetVisibleXCoords() const { return visibleXCoords_; }
    void SetVisibleXCoords(bool v);
    bool GetVisibleYCoords() const { return visibleYCoords_; }
    void SetVisibleYCoords(bool v);
    bool GetVisibleZCoords() const { return visibleZCoords_; }
    void SetVisibleZCoords(bool v);

    SDL_plot3d::TRenderEvent OnDataRendered;
    TMouseActionEvent OnMouseAction;
    TBeforeRenderPolygonEvent OnBeforeRenderPolygon;
    Tp3BeforeDrawScaleLabelEvent OnBeforeDrawScaleLabel;
    TMouseMoveOverPlotEvent OnMouseMoveOverPlot;

    // Draws the plot into the off-screen bitmap and copies it to the control.
    void Paint() override;

protected:
    void MouseMove(TShiftState shift, int x, int y) override;
    void Loaded() override;

private:
    // Paints unless the form description is still being read (Loaded paints then).
    void Changed();
    void GridChanged();
    void Render(TCanvas* c);
    void DrawCells(P3D::TPixelPainter& pixels);
    void DrawAxis(TCanvas* c, TP3ScaleKind kind, const P3D::TEdge& edge);
    void CalcZMapping();
    void SetRangeEnd(double& end, double other, double v, double step);
    // The rotation, pan and zoom of a drag; paints once when it acted.
    void MouseDrag(TShiftState shift, int x, int y);

    std::unique_ptr<TBitmap> image_;
    TPoint imageOrigin_;
    TMatrix* grid_ = nullptr;          // owned as component
    TIntMatrix* storeX_ = nullptr;     // owned as component
    TIntMatrix* storeY_ = nullptr;     // owned as component
    TIntMatrix* storeOrder_ = nullptr; // owned as component
    bool constructed_ = false;
    P3D::TRotation rotation_;
    double zFactor_ = 150, zOffset_ = 0;

    TBoundingBox boundBoxStyle_ = bbFaces;
    int centX_ = 0, centY_ = 0;
    TColor colorBakGnd_ = clWhite;
    bool colorCodeAvg_ = false;
    TColorCodingMode colorCodingMode_ = ccmTwoColors;
    TColor colorCubeFrame_ = 0x404040, colorCubeHidLin_ = 0xB0B0B0;
    TColor colorCubeFaceLow_ = 0xC0C0C0, colorCubeFaceHigh_ = 0xFEEEEE;
    TColor colorFrame_ = clBlack;
    TColor colorHigh_ = 0x00FFFF, colorMid_ = 0xFF0000, colorLow_ = clBlack;
    TColor colorMesh_ = clBlack;
    double colorScaleLow_ = 0, colorScaleHigh_ = 100;
    TColorScheme colorScheme_ = csSystem;
    TColor colorXCoords_ = 0x0000FF, colorYCoords_ = 0xFF0000, colorZCoords_ = clBlack;
    int decPlaceX_ = 1, decPlaceY_ = 1, decPlaceZ_ = 2;
    TFrameStyle frameStyle_ = fsLowered;
    double magnification_ = 1.0;
    TMeshKind meshKind_ = mkMesh;
    bool meshVisible_ = true;
    int minTickX_ = 3, minTickY_ = 3, minTickZ_ = 3;
    TMouseActMode mouseAction_ = maRotate;
    double rangeXLow_ = -1, rangeXHigh_ = 1, rangeYLow_ = -1, rangeYHigh_ = 1, rangeZLow_ = -1,
           rangeZHigh_ = 1;
    double scaleFactX_ = 1, scaleFactY_ = 1, scaleFactZ_ = 1;
    double viewAngleX_ = 60, viewAngleZ_ = 15;
    bool visibleXCoords_ = true, visibleYCoords_ = true, visibleZCoords_ = true;

    // The drag start: pointer, centre, magnification and angles.
    struct TDragStart {
        int x = 0, y = 0, centX = 0, centY = 0;
        double magnification = 1, angleX = 60, angleZ = 15;
    } drag_;
    static constexpr double AngleLow = 0, AngleHigh = 360;
};
