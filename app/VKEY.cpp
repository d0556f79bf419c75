// The on-screen keyboard: panel-to-key table, swallowed clicks, the 100 ms key poll and the layout.
#include "VKEY.h"

#include "Settings.h"
#include "user/User.h"
#include "vcl/Registry.h"

#include <cstring>
#include <string>

// The one keyboard form; the destructor resets this only when it points at the instance being
// destroyed, so callers that test it never reach a destroyed form.
TForm4* Form4 = nullptr;
// Client coordinates of the last swallowed click; RememberClick writes it and Timer1Timer reads it
// once per tick.
TPoint KeyboardClickPoint{0, 0};

namespace {

constexpr BYTE VkDecimal = 110;
constexpr BYTE VkSubtract = 109;
constexpr BYTE VkUnderscore = 189; // with Shift

// Number pad codes of the digit captions.
BYTE DigitCode(char digit) {
    // Only meaningful for '0' to '9', which the caller checks first; for example '7' gives 96 + 7
    // = 103.
    return static_cast<BYTE>(96 + (digit - '0'));
}

bool IsLetterPanel(int panel) {
    // Panel 20 is left out because its role changes with the layout, and 21 is not a key panel at
    // all.
    return (panel >= 1 && panel <= 19) || (panel >= 22 && panel <= 27);
}

// The panels that make up the keyboard: PanelN for these N, and KTYPE as 0.
constexpr int KeyPanels[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                             16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                             32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 0};

AnsiString PanelName(int panel) {
    // FindComponent locates each key by this name, for example 42 gives "Panel42" and 0 gives
    // "KTYPE".
    return panel == 0 ? AnsiString("KTYPE") : "Panel" + std::to_string(panel);
}

// The paintings of the shift key: an outlined arrow (off) and a filled one (on).
void PaintShiftArrow(TImage* image, bool filled) {
    if (!image) return;
    auto* bitmap = new TBitmap();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(image->GetWidth(), image->GetHeight());
    TCanvas* c = bitmap->GetCanvas();
    c->GetBrush()->SetColor(static_cast<TColor>(0x00202020));
    c->FillRect(TRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    // Seven vertices: the tip at top centre, the two shoulders at half height and the stem between
    // a third and two thirds of the width; both paintings share the outline colour and differ only
    // in the fill.
    const TPoint arrow[] = {{w / 2, 2},     {w - 3, h / 2}, {w * 2 / 3, h / 2}, {w * 2 / 3, h - 3},
                            {w / 3, h - 3}, {w / 3, h / 2}, {2, h / 2}};
    c->GetPen()->SetColor(static_cast<TColor>(0x004048B0));
    c->GetBrush()->SetColor(filled ? static_cast<TColor>(0x004048B0) : static_cast<TColor>(0x00202020));
    c->Polygon(arrow, 7);
    image->GetPicture()->SetGraphic(bitmap);
    delete bitmap;
}

} // namespace

TKeyAction KeyOfPanel(int panel, const AnsiString& caption, bool qwerty, bool shift) {
    const auto letter = [&] {
        // The caption's first character is sent as the key code, with Shift held when the
        // keyboard's shift flag is on; an empty caption gives code 0.
        return TKeyAction{kkStroke, static_cast<BYTE>(caption.empty() ? 0 : caption[0]), shift};
    };
    // Letter panels are answered before the switch, so none of them reaches the cases below.
    if (IsLetterPanel(panel)) return letter();
    switch (panel) {
    case 0:
        return {kkLayout, 0, false};
    case 42:
        return {kkShift, 0, false};
    case 20:
        // Panels 20 and 39 trade roles: in QWERTY, 20 is the decimal point and 39 a letter, and in
        // AZERTY the reverse, matching the captions LayoutCaption gives them.
        return qwerty ? TKeyAction{kkStroke, VkDecimal, false} : letter();
    case 39:
        return qwerty ? letter() : TKeyAction{kkStroke, VkDecimal, false};
    case 45:
        return {kkStroke, 13, false};
    case 44:
        return {kkStroke, 8, false};
    case 43:
        return {kkStroke, 32, false};
    case 38:
        return {kkStroke, VkDecimal, false};
    case 40:
        // Underscore forces Shift on, whatever the keyboard's shift flag is.
        return {kkStroke, VkUnderscore, true};
    case 41:
        return {kkStroke, VkSubtract, false};
    default:
        break;
    }
    // A digit panel types only when its caption starts with a digit, for example "5" gives code
    // 101; any other caption or panel falls through to kkNone, which Timer1Timer ignores.
    if (panel >= 28 && panel <= 37 && !caption.empty() && caption[0] >= '0' && caption[0] <= '9')
        return {kkStroke, DigitCode(caption[0]), false};
    return {};
}

AnsiString LayoutCaption(int panel, bool qwerty) {
    // Only the seven panels whose caption differs between the layouts get text; every other panel
    // gets an empty caption, and ApplyLayout asks only for these seven.
    switch (panel) {
    case 1:
        return qwerty ? "Q" : "A";
    case 2:
        return qwerty ? "W" : "Z";
    case 11:
        return qwerty ? "A" : "Q";
    case 22:
        return qwerty ? "Z" : "W";
    case 39:
        return qwerty ? "M" : ".";
    case 20:
        return qwerty ? "." : "M";
    case 0:
        // The switch names the layout that a click would change to.
        return qwerty ? "AZERTY" : "QWERTY";
    default:
        return {};
    }
}

void SendVirtualKey(BYTE code, bool shift, bool extended) {
    const BYTE scan = static_cast<BYTE>(MapVirtualKeyA(code, MAPVK_VK_TO_VSC));
    const DWORD ext = extended ? KEYEVENTF_EXTENDEDKEY : 0;
    // Shift goes down before the key and up after it, so the stroke arrives shifted.
    if (shift) keybd_event(VK_SHIFT, static_cast<BYTE>(MapVirtualKeyA(VK_SHIFT, MAPVK_VK_TO_VSC)), 0, 0);
    keybd_event(code, scan, ext, 0);
    keybd_event(code, scan, ext | KEYEVENTF_KEYUP, 0);
    if (shift)
        keybd_event(VK_SHIFT, static_cast<BYTE>(MapVirtualKeyA(VK_SHIFT, MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP,
                    0);
}

VCL_REGISTER_CLASS(TForm4) {
    b.Field("Panel42", &TForm4::Panel42)
        .Field("Image1", &TForm4::Image1)
        .Field("Image2", &TForm4::Image2)
        .Field("Panel44", &TForm4::Panel44)
        .Field("Panel45", &TForm4::Panel45)
        .Field("KTYPE", &TForm4::KTYPE)
        .Field("Timer1", &TForm4::Timer1)
        .Handler("FormCreate", &TForm4::FormCreate)
        .Handler("Timer1Timer", &TForm4::Timer1Timer);
}

TForm4::TForm4(TComponent* owner) : TForm(owner) {
    // Clicks must never activate the keyboard, and it must not stay disabled, so these two
    // messages go to their own handlers.
    OnMessage(WM_MOUSEACTIVATE, [this](TMessage& msg) { WMMouseActivate(msg); });
    OnMessage(WM_ENABLE, [this](TMessage& msg) { WMEnable(msg); });
}

TForm4::~TForm4() {
    if (Form4 == this) Form4 = nullptr;
}

void TForm4::FormCreate(TObject*) {
    Hide();
    SetNoActivate(true);
    ShiftFlag = 0;
    // Image2 (off) is shown over the on arrow, so hiding Image2 is how the on state appears.
    PaintShiftArrow(Image1, true);
    PaintShiftArrow(Image2, false);
    Image2->SetVisible(true);
    // The symbol font's left arrow and return arrow.
    Panel44->SetCaption("\xE2\x86\x90");
    Panel45->SetCaption("\xE2\x86\xB5");
    Timer1->SetEnabled(true);
    TRegistry registry;
    // Any stored value other than "AZERTY" selects QWERTY; with no value, the default keeps
    // AZERTY. The value is not written back here.
    ApplyLayout(ReadRegString(&registry, "KEYBOARD", "AZERTY") != "AZERTY", false);
}

void TForm4::ApplyLayout(bool qwerty, bool store) {
    qwerty_ = qwerty;
    // A panel that is missing or is not a control is skipped.
    for (int panel : {1, 2, 11, 22, 39, 20, 0})
        if (auto* control = dynamic_cast<TControl*>(FindComponent(PanelName(panel))))
            control->SetCaption(LayoutCaption(panel, qwerty));
    if (store) {
        TRegistry registry;
        WriteRegString(&registry, "KEYBOARD", qwerty ? "QWERTY" : "AZERTY");
    }
}

void TForm4::RememberClick(int x, int y) {
    // A second click before the next tick replaces this one, so only the last click is typed.
    ClickPending = 1;
    KeyboardClickPoint = TPoint{x, y};
}

void TForm4::WMMouseActivate(TMessage& msg) {
    // The click is discarded and the focus stays in the target control; which key was hit is
    // worked out from the cursor position instead.
    msg.Result = MA_NOACTIVATEANDEAT;
    POINT p{0, 0};
    GetCursorPos(&p);
    const TPoint client = ScreenToClient(TPoint{p.x, p.y});
    RememberClick(client.x, client.y);
}

void TForm4::WMEnable(TMessage& msg) {
    if (msg.WParam == 0) SetEnabled(true);
}

void TForm4::Timer1Timer(TObject*) {
    // While the keyboard is hidden, a pending click stays pending until the keyboard is shown.
    if (!GetVisible() || !ClickPending) return;
    // The flag is cleared before dispatching, so one click gives at most one action.
    ClickPending = 0;
    const TPoint p = KeyboardClickPoint;
    for (int panel : KeyPanels) {
        auto* key = dynamic_cast<TControl*>(FindComponent(PanelName(panel)));
        if (!key) continue;
        const int left = key->GetLeft(), top = key->GetTop();
        // The comparisons are strict, so a click exactly on a panel's edge hits nothing; for
        // example, a panel at left 10 with width 30 takes x from 11 to 39.
        if (!(left < p.x && p.x < left + key->GetWidth() && top < p.y && p.y < top + key->GetHeight()))
            continue;
        const TKeyAction action = KeyOfPanel(panel, key->GetCaption(), qwerty_, ShiftFlag != 0);
        switch (action.Kind) {
        case kkStroke:
            if (KeySink) KeySink(action.Code, action.Shift, false);
            break;
        case kkShift:
            // Visibility follows the old flag: turning Shift on (flag 0) hides Image2, and turning
            // it off shows Image2 again.
            Image2->SetVisible(ShiftFlag != 0);
            ShiftFlag = ShiftFlag ? 0 : 1;
            break;
        case kkLayout:
            ApplyLayout(!qwerty_, true);
            break;
        case kkNone:
            break;
        }
        // Only the first panel hit, in KeyPanels order, acts.
        return;
    }
}

void ToggleKeyboardBelow(TForm* window, TToolPlace& windowPlace, TWinControl* focus) {
    if (!Form4 || !window) return;
    // The keyboard is placed only when it is about to show. For example, a window at left 100 with
    // width 200 and a keyboard 400 wide give x = 100 - 100 = 0, 20 pixels below the window's
    // bottom.
    if (!Form4->GetVisible())
        PlaceToolWindow(Form4,
                        TPoint(window->GetLeft() - (Form4->GetWidth() - window->GetWidth()) / 2,
                               window->GetTop() + window->GetHeight() + 20),
                        Form4->Place, TPlacedWindow{window, &windowPlace});
    Form4->SetVisible(!Form4->GetVisible());
    // The focus goes back to the control that should receive the strokes.
    if (focus && focus->CanFocus()) focus->SetFocus();
}
