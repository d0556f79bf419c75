// The on-screen keyboard TForm4: panels that type into whichever control of this program has the
// keyboard focus, without ever taking the focus themselves; AZERTY or QWERTY layout.
#pragma once

#include "ToolPlace.h"
#include "kernel/WinTypes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Timer.h"

#include <cstdint>
#include <functional>

// What a click on a panel does.
enum TKeyKind {
    kkNone,   // not a key
    kkStroke, // a key stroke: Code, with Shift held around it when Shift is set
    kkShift,  // toggles the shift flag
    kkLayout  // switches between AZERTY and QWERTY
};
struct TKeyAction {
    TKeyKind Kind = kkNone;
    BYTE Code = 0;
    bool Shift = false;
};

// The action of the panel numbered panel (PanelN; 0 stands for KTYPE) with its caption, in the
// layout, with the keyboard's shift flag.
TKeyAction KeyOfPanel(int panel, const AnsiString& caption, bool qwerty, bool shift);
// The captions of the panels that differ between the layouts: panel number -> caption.
AnsiString LayoutCaption(int panel, bool qwerty);
// Virtual-key codes and Shift as key events to the focused control: Shift down, key down and up,
// Shift up.
void SendVirtualKey(BYTE code, bool shift, bool extended);

// Created hidden at program start (owner: the application). A click on it is swallowed and
// remembered; Timer1 turns the last remembered click into a key stroke. User-interface thread only.
class TForm4 : public TForm {
    VCL_DECLARE_CLASS(TForm4, TForm)
public:
    explicit TForm4(TComponent* owner);
    ~TForm4() override;

    TPanel* Panel42 = nullptr; // shift
    TImage* Image1 = nullptr;  // shift on
    TImage* Image2 = nullptr;  // shift off
    TPanel* Panel44 = nullptr; // backspace
    TPanel* Panel45 = nullptr; // return
    TPanel* KTYPE = nullptr;   // layout switch; names the other layout
    TTimer* Timer1 = nullptr;

    void FormCreate(TObject* Sender);
    void Timer1Timer(TObject* Sender);

    // A click at the client point: remembered until the next timer tick (a later click replaces it).
    void RememberClick(int x, int y);
    bool GetQwerty() const { return qwerty_; }
    // Applies a layout's captions; Store writes it to KEYBOARD.
    void ApplyLayout(bool qwerty, bool store);

    std::uint8_t ClickPending = 0;
    std::uint8_t ShiftFlag = 0;
    // Where the strokes go; SendVirtualKey unless a test replaces it.
    std::function<void(BYTE code, bool shift, bool extended)> KeySink = SendVirtualKey;
    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;

private:
    void WMMouseActivate(TMessage& msg);
    void WMEnable(TMessage& msg);
    bool qwerty_ = false;
};

extern TForm4* Form4;
extern TPoint KeyboardClickPoint;

// Places the keyboard centred under window (or at the nearest free place; where none leaves window's
// controls clear, window moves too), toggles its visibility and gives focus the keyboard focus (the
// overlay settings' and the file-name window's keyboard buttons). windowPlace: what the program knows
// of window's place.
void ToggleKeyboardBelow(TForm* window, TToolPlace& windowPlace, TWinControl* focus);
