// The solar settings window TForm7: limit and shade of the saturation marking, on while it shows.
#pragma once

#include "ToolPlace.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TAdvTrackBar;
class TAdvGlassButton;

// Created hidden at program start (owner: the application); the main window's solar button shows
// it. While it is visible the capture thread sets every pixel above SaturationLimit to
// SaturationShade. User-interface thread only.
class TForm7 : public TForm {
    VCL_DECLARE_CLASS(TForm7, TForm)
public:
    explicit TForm7(TComponent* owner) : TForm(owner) {}
    ~TForm7() override;

    TAdvTrackBar* Limit = nullptr;
    TAdvTrackBar* Shade = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void LimitChange(TObject* Sender);
    void ShadeChange(TObject* Sender);
};

extern TForm7* Form7;
// The main window's solar button, released when the window hides (handed over by the main window,
// which exists before this window).
extern TAdvGlassButton* SolarModeButton;
