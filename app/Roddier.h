// The Roddier collimation aid TRoddier: fits the circle through three clicked points of a
// defocused star's rim, and turns it into a reference circle kept on the live image.
#pragma once

#include "ToolPlace.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TAdvTrackBar;
class TAdvGlassButton;
class TAdvOfficeColorSelector;

// The determinant of a square matrix of order n (2 or 3) stored in rows of three.
double Determinant(const double m[][3], int n);

// The circle through three points: Valid is false for collinear points.
struct TRoddierFit {
    bool Valid = false;
    double Cx = 0, Cy = 0, R = 0;
};
TRoddierFit FitRoddierCircle(int x1, int y1, int x2, int y2, int x3, int y3);

// The aid's window, created hidden at start-up (owner: the main window). It draws nothing itself:
// it steers the main window's two circle shapes. User-interface thread only.
class TRoddier : public TForm {
    VCL_DECLARE_CLASS(TRoddier, TForm)
public:
    explicit TRoddier(TComponent* owner) : TForm(owner) {}

    TAdvTrackBar* size = nullptr;
    TLabel* Label9 = nullptr;
    TAdvOfficeColorSelector* AdvOfficeColorSelector1 = nullptr;
    TAdvTrackBar* SWidth = nullptr;
    TLabel* x1 = nullptr;
    TLabel* y1 = nullptr;
    TLabel* x2 = nullptr;
    TLabel* y2 = nullptr;
    TLabel* x3 = nullptr;
    TLabel* y3 = nullptr;
    TLabel* cc = nullptr;
    TLabel* rc = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TAdvGlassButton* AdvGlassButton1 = nullptr;
    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;

    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void sizeChange(TObject* Sender);
    void SWidthChange(TObject* Sender);
    void AdvOfficeColorSelector1SelectColor(TObject* Sender, TColor AColor);
    void CheckBox1Click(TObject* Sender);
    void AdvGlassButton1Click(TObject* Sender);
};

extern TRoddier* RoddierForm;

// The aid's globals: the reference and fitted centres, the fitted radius, the points taken.
extern TPoint RefCentre;
extern TPoint FitCentre;
extern int FitRadius;
extern int RoddierPointCount;
// A drag of the reference circle is in progress.
extern bool RefCircleDragging;
// The main window's objects, handed over at start-up (Image2 and the item may be absent).
extern TShape* RoddierRefShape;
extern TShape* RoddierFitShape;
extern TControl* RoddierImage1;
extern TControl* RoddierImage2;
extern TMenuItem* RoddierItem;

// Fits the circle through the three points of the labels and shows it (the third point's click).
void UpdateRoddierCircle();
