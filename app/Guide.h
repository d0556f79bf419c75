// The scope hand pad TScopeCtrl: moves the mount through the camera's guide port while a direction
// button is held down.
#pragma once

#include "ToolPlace.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <functional>

class TAdvGlassButton;

enum TGuideButton { gbDecPlus, gbDecMinus, gbRaPlus, gbRaMinus };

// The guide-port code of a direction; inverted swaps the two directions of its axis.
int GuideCode(TGuideButton button, bool inverted);
// The duration told to the camera library for a held button; a release stops it earlier.
inline constexpr int GuidePulseMs = 60000;

// Where guide commands go: the camera library's GuideCommand unless a test replaces it.
extern std::function<void(int code, int durationMs)> GuideCommandSink;

// Created hidden at program start (owner: the application); the main window's Scope button shows it.
// User-interface thread only.
class TScopeCtrl : public TForm {
    VCL_DECLARE_CLASS(TScopeCtrl, TForm)
public:
    explicit TScopeCtrl(TComponent* owner) : TForm(owner) {}
    ~TScopeCtrl() override;

    TAdvGlassButton* AdvGlassButton1 = nullptr; // DEC+
    TAdvGlassButton* AdvGlassButton2 = nullptr; // RA+
    TAdvGlassButton* AdvGlassButton3 = nullptr; // RA-
    TAdvGlassButton* AdvGlassButton4 = nullptr; // DEC-
    TCheckBox* CheckBox2 = nullptr;             // Inv RA
    TCheckBox* CheckBox3 = nullptr;             // Inv DEC

    void FormCreate(TObject* Sender);
    void AdvGlassButton1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AdvGlassButton2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AdvGlassButton3MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AdvGlassButton4MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Release of any of the four: stop.
    void AdvGlassButton3MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Hiding always stops the mount.
    void FormHide(TObject* Sender);

    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;
};

extern TScopeCtrl* ScopeCtrl;
