// The Roddier collimation aid: circle fit, reference circle and the window's handlers.
#include "Roddier.h"

#include "office/AdvGlassButton.h"
#include "office/AdvOfficeSelectors.h"
#include "editing/AdvTrackBar.h"

#include "vcl/SysUtils.h"

#include <cmath>

// Set once the aid's window exists; while it is null, UpdateRoddierCircle does nothing.
TRoddier* RoddierForm = nullptr;
TPoint RefCentre;
TPoint FitCentre;
int FitRadius = 0;
int RoddierPointCount = 0;
bool RefCircleDragging = false;
TShape* RoddierRefShape = nullptr;
TShape* RoddierFitShape = nullptr;
TControl* RoddierImage1 = nullptr;
TControl* RoddierImage2 = nullptr;
TMenuItem* RoddierItem = nullptr;

// Ties each name in the form description to a member pointer or a handler, so reading the form
// fills the control pointers and wires the events.
VCL_REGISTER_CLASS(TRoddier) {
    using T = TRoddier;
    b.Field("size", &T::size)
        .Field("Label9", &T::Label9)
        .Field("AdvOfficeColorSelector1", &T::AdvOfficeColorSelector1)
        .Field("SWidth", &T::SWidth)
        .Field("x1", &T::x1)
        .Field("y1", &T::y1)
        .Field("x2", &T::x2)
        .Field("y2", &T::y2)
        .Field("x3", &T::x3)
        .Field("y3", &T::y3)
        .Field("cc", &T::cc)
        .Field("rc", &T::rc)
        .Field("CheckBox1", &T::CheckBox1)
        .Field("AdvGlassButton1", &T::AdvGlassButton1)
        .Handler("FormShow", &T::FormShow)
        .Handler("FormHide", &T::FormHide)
        .Handler("sizeChange", &T::sizeChange)
        .Handler("SWidthChange", &T::SWidthChange)
        .Handler("AdvOfficeColorSelector1SelectColor", &T::AdvOfficeColorSelector1SelectColor)
        .Handler("CheckBox1Click", &T::CheckBox1Click)
        .Handler("AdvGlassButton1Click", &T::AdvGlassButton1Click);
}

// Only orders 2 and 3 are handled; order 2 is the base case, and order 3 is expanded into three
// 2×2 minors.
double Determinant(const double m[][3], int n) {
    if (n == 2) return m[0][0] * m[1][1] - m[1][0] * m[0][1];
    // Expansion along the first row; the minor of column j from rows 1..n-1 without column j.
    double det = 0;
    for (int j = 0; j < n; ++j) {
        double minor[3][3] = {};
        for (int r = 1; r < n; ++r)
            for (int c = 0, k = 0; c < n; ++c)
                if (c != j) minor[r - 1][k++] = m[r][c];
        // The cofactor signs alternate +, −, + across the first row.
        det += (j % 2 == 0 ? 1 : -1) * m[0][j] * Determinant(minor, n - 1);
    }
    return det;
}

// Cramer's rule on the circle x² + y² + Dx + Ey + F = 0. For example, the points (0,0), (2,0) and
// (0,2) give a = 4, bx = 8, by = −8 and c = 0. That yields a centre of (1,1) and R = √2.
TRoddierFit FitRoddierCircle(int x1, int y1, int x2, int y2, int x3, int y3) {
    const double xs[3] = {double(x1), double(x2), double(x3)}, ys[3] = {double(y1), double(y2), double(y3)};
    double ma[3][3], mbx[3][3], mby[3][3], mc[3][3];
    for (int i = 0; i < 3; ++i) {
        const double sq = xs[i] * xs[i] + ys[i] * ys[i];
        ma[i][0] = xs[i], ma[i][1] = ys[i], ma[i][2] = 1;
        mbx[i][0] = sq, mbx[i][1] = ys[i], mbx[i][2] = 1;
        mby[i][0] = sq, mby[i][1] = xs[i], mby[i][2] = 1;
        mc[i][0] = sq, mc[i][1] = xs[i], mc[i][2] = ys[i];
    }
    TRoddierFit fit;
    const double a = Determinant(ma, 3);
    // The determinant a is zero exactly when the points are collinear or coincide. The fit is then
    // returned with Valid still false.
    if (a == 0) return fit;
    const double bx = Determinant(mbx, 3), by = Determinant(mby, 3), c = Determinant(mc, 3);
    fit.Valid = true;
    fit.Cx = 0.5 * bx / a;
    fit.Cy = -0.5 * by / a;
    fit.R = std::sqrt(fit.Cx * fit.Cx + fit.Cy * fit.Cy + c / a);
    return fit;
}

namespace {
// A missing label, or a caption that is not an integer, counts as 0.
int LabelInt(TLabel* l) {
    return l ? StrToIntDef(l->GetCaption(), 0) : 0;
}
} // namespace

void UpdateRoddierCircle() {
    TRoddier* f = RoddierForm;
    if (!f) return;
    const TRoddierFit fit = FitRoddierCircle(LabelInt(f->x1), LabelInt(f->y1), LabelInt(f->x2),
                                             LabelInt(f->y2), LabelInt(f->x3), LabelInt(f->y3));
    // With no circle, the captions show dashes, the fitted shape is hidden and the reference
    // cannot be taken from it.
    if (!fit.Valid) {
        f->cc->SetCaption("c=---,---");
        f->rc->SetCaption("r=----");
        if (RoddierFitShape) RoddierFitShape->Hide();
        f->AdvGlassButton1->SetEnabled(false);
        return;
    }
    f->cc->SetCaption(Format("c=%3.0f,%3.0f", {fit.Cx, fit.Cy}));
    f->rc->SetCaption(Format("r=%3.0f", {fit.R}));
    if (RoddierFitShape) {
        // The fit is in Image1's coordinates, while the shape is placed in its parent's, so
        // Image1's left and top are added.
        const int left = RoddierImage1 ? RoddierImage1->GetLeft() : 0,
                  top = RoddierImage1 ? RoddierImage1->GetTop() : 0;
        RoddierFitShape->SetBounds(Round(fit.Cx - fit.R) + left, Round(fit.Cy - fit.R) + top,
                                   Round(2 * fit.R), Round(2 * fit.R));
        RoddierFitShape->Show();
    }
    // These are kept for AdvGlassButton1Click, which turns them into the reference circle.
    FitCentre = TPoint(Round(fit.Cx), Round(fit.Cy));
    FitRadius = Round(fit.R);
    // A valid fit below a radius of 30 leaves the button as it was; only an invalid fit disables
    // it.
    if (fit.R >= 30) f->AdvGlassButton1->SetEnabled(true);
}

void TRoddier::FormShow(TObject*) {
    if (RoddierRefShape) RoddierRefShape->Hide();
    if (RoddierFitShape) RoddierFitShape->Hide();
    RoddierPointCount = 0;
}

// Unchecks the menu item and runs its OnClick as a click would. The reference circle stays on the
// live image only if CheckBox1 is checked.
void TRoddier::FormHide(TObject*) {
    if (RoddierItem) {
        RoddierItem->SetChecked(false);
        if (RoddierItem->OnClick) RoddierItem->OnClick(RoddierItem);
    }
    if (RoddierRefShape) RoddierRefShape->SetVisible(CheckBox1->GetChecked());
    if (RoddierFitShape) RoddierFitShape->Hide();
}

void TRoddier::sizeChange(TObject*) {
    const int s = size->GetPosition();
    Label9->SetCaption(Format("%3d", {s}));
    // The position is the radius. With s = 40 and RefCentre at (100,80), the bounds become left
    // 60, top 40, width 80 and height 80.
    if (RoddierRefShape) RoddierRefShape->SetBounds(RefCentre.x - s, RefCentre.y - s, 2 * s, 2 * s);
}

void TRoddier::SWidthChange(TObject*) {
    if (RoddierRefShape) RoddierRefShape->GetPen()->SetWidth(SWidth->GetPosition());
}

void TRoddier::AdvOfficeColorSelector1SelectColor(TObject*, TColor AColor) {
    if (RoddierRefShape) RoddierRefShape->GetPen()->SetColor(AColor);
}

void TRoddier::CheckBox1Click(TObject*) {
    const bool on = CheckBox1->GetChecked();
    if (RoddierRefShape) RoddierRefShape->SetVisible(on);
    // The radius track bar is only usable while the reference circle is shown.
    size->SetEnabled(on);
}

void TRoddier::AdvGlassButton1Click(TObject*) {
    size->SetPosition(FitRadius);
    if (RoddierRefShape) RoddierRefShape->Show();
    // The fitted centre is in image coordinates; adding Image2's offset puts it in the shapes'
    // parent coordinates.
    RefCentre = TPoint(FitCentre.x + (RoddierImage2 ? RoddierImage2->GetLeft() : 0),
                       FitCentre.y + (RoddierImage2 ? RoddierImage2->GetTop() : 0));
    // RefCentre must be set before this call, because sizeChange places the shape around it with
    // the new radius.
    sizeChange(this);
}
