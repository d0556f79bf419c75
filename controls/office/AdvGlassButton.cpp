// TAdvGlassButton: properties, press/check/group state machine, hot tracking, key tips, and the
// GDI+ painting of the glass body, glow, shine, symbols, caption and picture.
//
// Sections: 1 property table - 2 placement helpers - 3 construction and properties - 4 state
// machine and messages - 5 painting.
#include "office/AdvGlassButton.h"

#include "vcl/Forms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---------------------------------------------------------------------------------------------
// 1. Property table

namespace {
// Name-to-value table for the BackGroundSymbol enum property, built once on first call and shared
// by every registration. The default passed in the table below is bsNone cast to int, so that cast
// must equal the value paired with "bsNone" here (13).
const std::vector<std::pair<AnsiString, int>>& SymbolNames() {
    static const std::vector<std::pair<AnsiString, int>> names = {
        {"bsArrowLeft", 0},  {"bsArrowRight", 1}, {"bsArrowUp", 2},       {"bsArrowDown", 3},
        {"bsPlay", 4},       {"bsPause", 5},      {"bsStop", 6},          {"bsFastForward", 7},
        {"bsForward", 8},    {"bsBackward", 9},   {"bsFastBackward", 10}, {"bsSpeaker", 11},
        {"bsNoSpeaker", 12}, {"bsNone", 13},      {"bsRecord", 14}};
    return names;
}
} // namespace

// The custom base class is registered with no published properties; only the derived
// TAdvGlassButton publishes its properties.
VCL_REGISTER_CLASS(TAdvCustomGlassButton) {}

VCL_REGISTER_CLASS(TAdvGlassButton) {
    using T = TAdvGlassButton;
    // Window-control properties come first, then the button's own. Each entry pairs a stored name
    // with a getter, a setter and a default. Object entries have only a getter, so the owned
    // pictures and hint info are edited in place and never replaced.
    Vcl::PublishWinControlProps(b);
    b.String("Caption", &T::GetCaption, &T::SetCaption, AnsiString())
        .Bool("AllowAllUp", &T::GetAllowAllUp, &T::SetAllowAllUp, false)
        .Enum("AntiAlias", &T::GetAntiAlias, &T::SetAntiAlias, {"aaNone", "aaClearType", "aaAntiAlias"},
              aaClearType)
        .Color("BackColor", &T::GetBackColor, &T::SetBackColor, clBlack)
        .Enum("BackGroundSymbol", &T::GetBackGroundSymbol, &T::SetBackGroundSymbol, SymbolNames(),
              static_cast<int>(TBackGroundSymbol::bsNone))
        .Color("BackGroundSymbolColor", &T::GetBackGroundSymbolColor, &T::SetBackGroundSymbolColor, clWhite)
        .Enum("ButtonDirection", &T::GetButtonDirection, &T::SetButtonDirection, {"bdLeft", "bdRight"},
              bdRight)
        .Enum("ButtonShape", &T::GetButtonShape, &T::SetButtonShape, {"btsRectangle", "btsCurvedRectangle"},
              btsRectangle)
        .Int("CornerRadius", &T::GetCornerRadius, &T::SetCornerRadius, 4)
        .Bool("Down", &T::GetDown, &T::SetDown, false)
        .Bool("ForceTransparent", &T::GetForceTransparent, &T::SetForceTransparent, false)
        .Color("ForeColor", &T::GetForeColor, &T::SetForeColor, clWhite)
        .Color("GlowColor", &T::GetGlowColor, &T::SetGlowColor, 0xFFBD8D)
        .Int("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex, 0)
        .Color("InnerBorderColor", &T::GetInnerBorderColor, &T::SetInnerBorderColor, clBlack)
        .Enum("Layout", &T::GetLayout, &T::SetLayout,
              {"blGlyphLeft", "blGlyphTop", "blGlyphRight", "blGlyphBottom", "blGlyphLeftAdjusted",
               "blGlyphRightAdjusted", "blGlyphTopAdjusted", "blGlyphBottomAdjusted"},
              blGlyphLeft)
        .Object("OfficeHint", &T::GetOfficeHint)
        .Color("OuterBorderColor", &T::GetOuterBorderColor, &T::SetOuterBorderColor, clWhite)
        .Object("Picture", &T::GetPicture)
        .Object("PictureDown", &T::GetPictureDown)
        .Object("PictureDisabled", &T::GetPictureDisabled)
        .Color("ShineColor", &T::GetShineColor, &T::SetShineColor, clWhite)
        .String("ShortCutHint", &T::GetShortCutHint, &T::SetShortCutHint, AnsiString())
        .Enum("ShortCutHintPos", &T::GetShortCutHintPos, &T::SetShortCutHintPos, ShortCutHintPosNames(),
              shpTop)
        .Bool("ShowCaption", &T::GetShowCaption, &T::SetShowCaption, true)
        .Bool("ShowFocusRect", &T::GetShowFocusRect, &T::SetShowFocusRect, false)
        .Enum("Style", &T::GetStyle, &T::SetStyle, {"tasButton", "tasCheck"}, tasButton)
        .String("Version", &T::GetVersion, &T::SetVersion, "1.2.1.1");
}

// ---------------------------------------------------------------------------------------------
// 2. Placement helpers

namespace {
// Nearest integer, ties to the even one.
int Round(double v) {
    // std::nearbyint follows the current rounding mode; under the default mode ties go to the even
    // neighbour, so Round(2.5) is 2 and Round(3.5) is 4.
    return static_cast<int>(std::nearbyint(v));
}
} // namespace

// Feeds both the shine path height and its gradient rectangle in DrawButton; a zero result makes
// DrawButton skip the shine. Example: W 100, H 32 gives (29) / 2 + 1 = 15; H 3 gives 0.
int GlassButtonShineHeight(int W, int H) {
    // The shine box is (1, 1, W - 3, (H - 3) div 2 + 1); it needs a body at least a pixel high.
    return W - 3 > 0 && H - 3 > 0 ? (H - 3) / 2 + 1 : 0;
}

// Turns each two-character sequence of a backslash followed by n or N into a newline and copies
// every other byte unchanged. "A\nB" becomes A, newline, B; "a\x" and a trailing lone backslash
// stay as they are.
AnsiString GlassButtonCaptionText(const AnsiString& caption) {
    AnsiString out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // The i + 1 bound keeps a final backslash from reading past the end; it is then copied as
        // a plain character.
        if (caption[i] == '\\' && i + 1 < caption.size() &&
            (caption[i + 1] == 'n' || caption[i + 1] == 'N')) {
            out += '\n';
            // Skips the letter that was consumed together with the backslash.
            ++i;
        } else {
            out += caption[i];
        }
    }
    return out;
}

// Returns the caption layout rectangle and the picture's top-left corner. tw and th are the
// measured text width and height. bx is the measured text's left edge and is only used when
// gdiPlusText is true, because only the GDI+ measurement provides it. pw and ph are the picture
// size, or 0 for no picture.
TGlassButtonPlacement GlassButtonPlacement(TButtonLayout layout, bool curved, bool gdiPlusText, int W, int H,
                                           int pw, int ph, bool withCaption, double bx, double tw,
                                           double th) {
    TGlassButtonPlacement p;
    // Without a caption the whole client box is the caption rectangle and the picture is centred.
    // The clamp at 0 pins an oversized picture to the top-left. Example: W 100, pw 16 gives
    // PictureX 42.
    if (!withCaption) {
        p.Caption = MakeRect(0, 0, static_cast<REAL>(W), static_cast<REAL>(H));
        p.PictureX = std::max(0, (W - pw) / 2);
        p.PictureY = std::max(0, (H - ph) / 2);
        return p;
    }
    // The 2-pixel gap is added only when there is a picture, so pw 0 reserves no space. Example:
    // pw 16 gives 18.
    const int pw2 = pw >= 1 ? pw + 2 : pw; // the spacing between picture and caption
    // Inset used by the adjusted layouts on the curved shape, so the picture stays clear of the
    // curved end. Example: H 32 gives 8.
    const int k = curved ? H / 4 : 0;
    // Top offset that centres the picture-plus-text stack. The sum is rounded first and then
    // halved with integer division. Example: H 32, ph 16, th 10 gives 4 / 2 = 2; a taller text
    // clamps to 0.
    const int v = std::max(0, Round(H - 2 - ph - th) / 2);
    const int middleY = std::max(0, (H - ph) / 2);
    const int centreX = std::max(0, (W - pw2) / 2);
    auto rect = [](double x, double y, double w, double h) {
        return MakeRect(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w),
                        static_cast<REAL>(h));
    };
    switch (layout) {
    case blGlyphLeft:
        if (gdiPlusText) {
            p.Caption = rect(2 + pw2, 0, W - 2 - pw2, H);
            // bx comes from measuring the centred string across the full width, so the picture
            // sits just left of where the text starts. Example: bx 30 and pw2 18 give Round(30 -
            // 9) = 21. The result is never less than 2.
            p.PictureX = std::max(2, Round(bx - pw2 / 2));
        } else {
            // c is half the room left over by text plus picture; the picture starts at c and the
            // caption after it. Example: W 100, tw 40, pw2 18 give c 21, picture x 21, caption x
            // 39.
            const int c = static_cast<int>(W - tw - pw2) / 2;
            p.Caption = rect(pw2 + c, 0, W - 2 - pw2, H);
            p.PictureX = std::max(2, c);
        }
        p.PictureY = middleY;
        break;
    case blGlyphLeftAdjusted:
        p.Caption = rect(2 + pw2 + k, 0, W - 2 - pw2, H);
        p.PictureX = 2 + k;
        p.PictureY = middleY;
        break;
    case blGlyphRight:
        p.Caption = rect(2, 0, W - 4 - pw2, H);
        // Places the picture right of the centred text: the text width, plus half the spare room,
        // plus 4. Example: W 100, pw2 18, tw 40 give 40 + 19 + 4 = 63.
        p.PictureX = Round(tw) + std::max(0, Round(W - 4 - pw2 - tw) / 2) + 4;
        // A picture that would run past the right edge is pulled back so it ends 2 pixels before W
        // - pw2.
        if (p.PictureX > W - pw2) p.PictureX = W - pw2 - 2;
        p.PictureY = middleY;
        break;
    case blGlyphRightAdjusted:
        p.Caption = rect(2, 0, W - 4 - pw2 - k, H);
        p.PictureX = W - pw2 - 2 - k;
        p.PictureY = middleY;
        break;
    case blGlyphTop:
        p.Caption = rect(0, ph, W, H - 2 - ph);
        p.PictureX = centreX;
        // For GDI text the picture is raised a further 4 pixels, but never above y 2.
        p.PictureY = std::max(2, gdiPlusText ? v : v - 4);
        break;
    case blGlyphTopAdjusted:
        p.Caption = rect(0, ph, W, H - 2 - ph);
        p.PictureX = centreX;
        p.PictureY = 2;
        break;
    case blGlyphBottom:
        p.Caption = rect(0, 2, W, H - 2 - ph);
        p.PictureX = centreX;
        // Puts the picture under the text block. Example: v 2, th 14 with GDI+ gives 2 + 16 = 18.
        // A result below H - ph is clamped to H - ph - 2.
        p.PictureY = v + (gdiPlusText ? Round(th + 2) : Round(th + 5));
        if (p.PictureY > H - ph) p.PictureY = H - ph - 2;
        break;
    case blGlyphBottomAdjusted:
        p.Caption = rect(0, 2, W, gdiPlusText ? H - 2 - ph : H - 4 - ph);
        p.PictureX = centreX;
        if (gdiPlusText) {
            // The picture starts just below the middle, one text height plus 2 further down, with
            // the same bottom clamp as blGlyphBottom.
            p.PictureY = H / 2 + Round(th + 2);
            if (p.PictureY > H - ph) p.PictureY = H - ph - 2;
        } else {
            p.PictureY = H - ph - 2;
        }
        break;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// 3. Construction and properties

TAdvCustomGlassButton::TAdvCustomGlassButton(TComponent* owner)
    : TCustomControl(owner), picture_(std::make_unique<TGDIPPicture>()),
      pictureDown_(std::make_unique<TGDIPPicture>()), pictureDisabled_(std::make_unique<TGDIPPicture>()),
      officeHint_(std::make_unique<TAdvHintInfo>()) {
    // Keeps the current position and sets the default size of 100 by 32.
    SetBounds(GetLeft(), GetTop(), 100, 32);
    GetFont()->SetName("Tahoma");
    SetParentFont(false);
    SetShowHint(false);
    SetTabStop(false);
    // Changes to the normal and disabled pictures repaint the button through Changed.
    picture_->OnChange = [this](TObject*) { Changed(); };
    pictureDisabled_->OnChange = [this](TObject*) { Changed(); };
    // The timer is owned by the button. WndProc starts it on CM_MOUSEENTER and stops it on
    // CM_MOUSELEAVE. While it runs, each tick (interval 1 ms) calls LeavePoll, which clears the
    // hot state once the cursor is outside the client area.
    leaveTimer_ = new TTimer(this);
    leaveTimer_->SetEnabled(false);
    leaveTimer_->SetInterval(1);
    leaveTimer_->OnTimer = [this](TObject*) { LeavePoll(); };
}

TAdvCustomGlassButton::~TAdvCustomGlassButton() {
    // Stopping the timer first means no LeavePoll tick arrives while the button is being
    // destroyed.
    if (leaveTimer_) leaveTimer_->SetEnabled(false);
    delete hintWindow_; // leaves the owner's component list itself
    hintWindow_ = nullptr;
}

// Every property setter ends here. Invalidate queues one repaint instead of drawing at once, so
// several changes in a row cost a single paint.
void TAdvCustomGlassButton::Changed() {
    Invalidate();
}

// Generates setters that ignore an unchanged value, so no repaint happens, and otherwise store the
// value and call Changed.
#define GLASS_SETTER(Name, field, Type)                                                                      \
    void TAdvCustomGlassButton::Set##Name(Type value) {                                                      \
        if (value == field) return;                                                                          \
        field = value;                                                                                       \
        Changed();                                                                                           \
    }
GLASS_SETTER(AntiAlias, antiAlias_, TAntiAlias)
GLASS_SETTER(BackColor, backColor_, TColor)
GLASS_SETTER(BackGroundSymbol, symbol_, TBackGroundSymbol)
GLASS_SETTER(BackGroundSymbolColor, symbolColor_, TColor)
GLASS_SETTER(ButtonDirection, direction_, TButtonDirection)
GLASS_SETTER(ButtonShape, shape_, TButtonShape)
GLASS_SETTER(ForceTransparent, forceTransparent_, bool)
GLASS_SETTER(ForeColor, foreColor_, TColor)
GLASS_SETTER(GlowColor, glowColor_, TColor)
GLASS_SETTER(InnerBorderColor, innerBorderColor_, TColor)
GLASS_SETTER(Layout, layout_, TButtonLayout)
GLASS_SETTER(OuterBorderColor, outerBorderColor_, TColor)
GLASS_SETTER(ShineColor, shineColor_, TColor)
GLASS_SETTER(ShowCaption, showCaption_, bool)
GLASS_SETTER(ShowFocusRect, showFocusRect_, bool)
#undef GLASS_SETTER

void TAdvCustomGlassButton::SetCornerRadius(int value) {
    // Negative radii are ignored. The radius is capped at half the current height so the corner
    // arcs, of diameter 2r, fit the box. Example: height 32 and value 20 store 16.
    if (value < 0) return;
    value = std::min(value, GetHeight() / 2);
    if (value == cornerRadius_) return;
    cornerRadius_ = value;
    Changed();
}

// The new index is announced to the group but does not repaint; group members react in
// ButtonPressed.
void TAdvCustomGlassButton::SetGroupIndex(int value) {
    if (value == groupIndex_) return;
    groupIndex_ = value;
    AnnounceToGroup();
}

// Announcing lets the other members copy the setting, because ButtonPressed assigns the sender's
// allowAllUp_ to each receiver.
void TAdvCustomGlassButton::SetAllowAllUp(bool value) {
    if (value == allowAllUp_) return;
    allowAllUp_ = value;
    AnnounceToGroup();
}

void TAdvCustomGlassButton::SetDown(bool value) {
    // While loading, the streamed value is only remembered here; Loaded applies it again once all
    // properties are set.
    if (IsLoading()) downLoaded_ = value;
    // A plain button outside a group can never stay down, so any request becomes a release.
    if (groupIndex_ == 0 && style_ == tasButton) value = false;
    // Check-style buttons toggle freely, draw state 2 (pressed look) when down and 0 when up, and
    // repaint immediately. This path does not announce to the group.
    if (style_ == tasCheck) {
        down_ = value;
        drawState_ = down_ ? 2 : 0;
        Repaint();
        return;
    }
    if (value == down_) return;
    // Only a release reaches this test. A down member of a group that does not allow all up
    // ignores the request, so one member stays down.
    if (down_ && !allowAllUp_) return; // a down group member stays down
    down_ = value;
    if (down_) {
        // drawState_ 4 marks a down group member. Invalidate is needed only when coming from the
        // normal look; a press (state 2) is repainted by MouseUp.
        if (drawState_ == 0) Invalidate();
        drawState_ = 4;
        // Announcing after down_ is set lets the other down members of the group see this sender
        // as down and release themselves.
        AnnounceToGroup();
    } else {
        drawState_ = 0;
        Repaint();
    }
}

AnsiString TAdvCustomGlassButton::GetVersion() const {
    return VersionText(GetVersionNr());
}

DWORD TAdvCustomGlassButton::GetVersionNr() const {
    // Each of the four version parts fills one byte, highest part first, giving 0x01020101.
    return (1u << 24) | (2u << 16) | (1u << 8) | 1u;
}

// The disabled picture wins while disabled. The down picture is used only while the left button is
// held and the cursor is over the button. An empty alternative falls back to the normal picture.
TGDIPPicture* TAdvCustomGlassButton::CurrentPicture() const {
    if (!GetEnabled() && !pictureDisabled_->GetEmpty()) return pictureDisabled_.get();
    if (held_ && hot_ && !pictureDown_->GetEmpty()) return pictureDown_.get();
    return picture_.get();
}

void TAdvCustomGlassButton::Loaded() {
    TCustomControl::Loaded();
    // Applying the streamed Down here, after every property is set, lets SetDown see the final
    // GroupIndex and Style.
    if (downLoaded_ != down_) SetDown(downLoaded_);
}

// ---------------------------------------------------------------------------------------------
// 4. State machine and messages

bool TAdvCustomGlassButton::Inside(int x, int y) const {
    // Client-area hit test for the coordinates that the mouse handlers receive.
    return x >= 0 && x < GetClientWidth() && y >= 0 && y <= GetClientHeight();
}

void TAdvCustomGlassButton::AnnounceToGroup() {
    AnnounceButtonToGroup(this, groupIndex_);
}

void TAdvCustomGlassButton::ButtonPressed(TMessage& msg) {
    // Announcements for other group indexes are ignored.
    if (static_cast<int>(msg.WParam) != groupIndex_) return;
    // Only glass buttons are understood as senders; any other control's announcement is ignored.
    auto* sender = dynamic_cast<TAdvCustomGlassButton*>(reinterpret_cast<TControl*>(msg.LParam));
    if (!sender || sender == this) return;
    // When another member went down while this one is down, this one is released. Its linked
    // action is unchecked and a repaint is queued.
    if (sender->down_ && down_) {
        down_ = false;
        drawState_ = 0;
        if (TControlActionLink* link = GetActionLink())
            if (TCustomAction* action = link->GetCustomAction()) action->SetChecked(false);
        Invalidate();
    }
    // The group's AllowAllUp is copied from every announcing member, whether or not this button
    // changed state.
    allowAllUp_ = sender->allowAllUp_;
}

// Disabled buttons never become hot. The cursor is tested against the client area, and the result
// is sent to the button itself as CM_MOUSEENTER or CM_MOUSELEAVE, which WndProc turns into the hot
// flag and the leave timer.
void TAdvCustomGlassButton::HotTest() {
    if (!GetEnabled()) return;
    POINT screen{};
    GetCursorPos(&screen);
    const TPoint p = ScreenToClient(TPoint(screen));
    const bool over = Showing() && p.x >= 0 && p.y >= 0 && p.x < GetClientWidth() && p.y < GetClientHeight();
    Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

// Runs on each timer tick and does nothing while the cursor is still over the client area. Once
// the cursor has left, it stops the timer, clears hot and repaints if enabled.
void TAdvCustomGlassButton::LeavePoll() {
    POINT screen{};
    GetCursorPos(&screen);
    const TPoint p = ScreenToClient(TPoint(screen));
    if (p.x >= 0 && p.y >= 0 && p.x < GetClientWidth() && p.y < GetClientHeight()) return;
    leaveTimer_->SetEnabled(false);
    hot_ = false;
    if (GetEnabled()) Invalidate();
}

void TAdvCustomGlassButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Only a left press on an enabled button starts a press. held_ selects the down picture and
    // the glow, and drawState_ 2 gives the pressed look unless the button is already down.
    if (button == mbLeft && GetEnabled()) {
        held_ = true;
        if (!down_) {
            drawState_ = 2;
            Invalidate();
        }
        // The paint and focus handlers may free the button: then the press ends.
        TDestroyWatch watch(this);
        if (style_ == tasCheck) {
            drawState_ = 2;
            // Check-style buttons paint the pressed look synchronously instead of waiting for the
            // queued paint.
            Repaint();
            if (watch.Destroyed()) return;
        }
        if (GetTabStop() && CanFocus()) SetFocus();
        if (watch.Destroyed()) return;
        // Tracking is switched on only after focusing succeeded without freeing the button;
        // MouseMove and MouseUp act on it.
        tracking_ = true;
    }
    // The base handler, with its mouse-down event, runs for every button and for disabled buttons
    // too.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TAdvCustomGlassButton::MouseMove(TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    // The base handler, which may fire the user's mouse-move event, runs before any state is
    // touched.
    TCustomControl::MouseMove(shift, x, y);
    if (watch.Destroyed()) return;
    if (tracking_) {
        // While tracking: inside and up gives 2, down gives 4, outside and up gives 0, and a down
        // check button always shows 2. Example: dragging a pressed plain button out of the box
        // changes 2 to 0 and repaints once.
        int state = down_ ? 4 : 0;
        if (Inside(x, y)) state = down_ ? 4 : 2;
        if (style_ == tasCheck && down_) state = 2;
        if (state != drawState_) {
            drawState_ = state;
            Invalidate();
        }
    } else if (!hot_) {
        // When not tracking, a move over a button that is not hot tests the cursor so hover
        // starts.
        HotTest();
    }
}

void TAdvCustomGlassButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The enter and leave handlers may free the button: then the release ends.
    TDestroyWatch watch(this);
    if (button == mbLeft) {
        // Releasing the left button always ends the held state, which removes the down picture and
        // any glow that depended on it.
        held_ = false;
        Invalidate();
        if (tracking_) {
            tracking_ = false;
            const bool inside = Inside(x, y);
            // Without a group the button returns to normal and drops hot. A check button toggles
            // Down, which repaints through SetDown, and is then set back to state 0 for the next
            // paint.
            if (groupIndex_ == 0) {
                drawState_ = 0;
                hot_ = false;
                if (style_ == tasCheck) {
                    SetDown(!down_);
                    drawState_ = 0;
                }
                if (inside) Invalidate();
            } else if (inside) {
                // Inside a group, releasing inside toggles Down. SetDown may refuse the release of
                // a down member, so down_ is read again afterwards.
                SetDown(!down_);
                if (down_) Repaint();
            } else {
                // Releasing outside keeps the down look for a down member and otherwise repaints
                // the normal state.
                if (down_) drawState_ = 4;
                Repaint();
            }
            // Re-tests the cursor, so a release over the button makes it hot again after hot_ was
            // cleared above.
            HotTest();
            if (watch.Destroyed()) return;
        }
    }
    TCustomControl::MouseUp(button, shift, x, y);
    // A final repaint is queued unless a handler freed the button.
    if (!watch.Destroyed()) Invalidate();
}

void TAdvCustomGlassButton::KeyDown(WORD& key, TShiftState shift) {
    // Enter with no modifiers clicks a focused button. Setting key to 0 consumes it, so the base
    // handler never sees it.
    if (key == VK_RETURN && shift.Empty() && focused_ && CanFocus()) {
        key = 0;
        Click();
        return;
    }
    TCustomControl::KeyDown(key, shift);
}

void TAdvCustomGlassButton::KeyPress(char& key) {
    TDestroyWatch watch(this);
    TCustomControl::KeyPress(key);
    // Space clicks after the base handler has run. The key is tested afterwards because a
    // key-press handler may change it.
    if (!watch.Destroyed() && key == ' ') Click();
}

void TAdvCustomGlassButton::EnabledChanged() {
    TCustomControl::EnabledChanged();
    Invalidate();
}

void TAdvCustomGlassButton::FontChanged() {
    TCustomControl::FontChanged();
    Invalidate();
}

void TAdvCustomGlassButton::TextChanged() {
    TCustomControl::TextChanged();
    Invalidate();
}

bool TAdvCustomGlassButton::DialogChar(WORD charCode) {
    // When the character is the caption's accelerator and the button can take focus, it clicks and
    // reports the character as handled, which WndProc turns into Result 1.
    if (!IsAccel(charCode, GetCaption()) || !CanFocus()) return false;
    Click();
    return true;
}

void TAdvCustomGlassButton::ActionChange(TBasicAction* sender, bool checkDefaults) {
    TCustomControl::ActionChange(sender, checkDefaults);
    auto* action = dynamic_cast<TCustomAction*>(sender);
    // The action's group index is taken unless defaults are being checked and the button already
    // has a nonzero index.
    if (action && (!checkDefaults || groupIndex_ == 0)) SetGroupIndex(action->GetGroupIndex());
}

TControlActionLink* TAdvCustomGlassButton::CreateActionLink() {
    return new TAdvGlassButtonActionLink(this);
}

TAdvGlassButtonActionLink::TAdvGlassButtonActionLink(TAdvCustomGlassButton* client)
    : TControlActionLink(client), button_(client) {}

bool TAdvGlassButtonActionLink::IsCheckedLinked() const {
    const TCustomAction* action = GetCustomAction();
    // Checked state counts as linked only when the base link agrees and the action's Checked
    // already equals the button's Down.
    return TControlActionLink::IsCheckedLinked() && action && action->GetChecked() == button_->GetDown();
}

bool TAdvGlassButtonActionLink::IsGroupIndexLinked() const {
    const TCustomAction* action = GetCustomAction();
    // Group index counts as linked only while the action and the button hold the same index.
    return action && action->GetGroupIndex() == button_->GetGroupIndex();
}

void TAdvGlassButtonActionLink::SetChecked(bool value) {
    // Pushes the action's checked state into Down only while the two are linked, as tested above.
    if (IsCheckedLinked()) button_->SetDown(value);
}

void TAdvGlassButtonActionLink::SetGroupIndex(int value) {
    if (IsGroupIndexLinked()) button_->SetGroupIndex(value);
}

void TAdvCustomGlassButton::WndProc(TMessage& msg) {
    switch (msg.Msg) {
    case CM_MOUSEENTER:
        // Entering sets hot and starts the leave poll; both enter and leave still fall through to
        // the base window procedure.
        hot_ = true;
        leaveTimer_->SetEnabled(true);
        break;
    case CM_MOUSELEAVE:
        leaveTimer_->SetEnabled(false);
        hot_ = false;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // focused_ is set before the base handler runs, so a paint it triggers already sees the
        // new focus state.
        focused_ = msg.Msg == WM_SETFOCUS;
        // The enter and exit handlers may free the button.
        TDestroyWatch watch(this);
        TCustomControl::WndProc(msg);
        if (!watch.Destroyed()) Invalidate();
        return;
    }
    case CM_BUTTONPRESSED:
        // Group announcements are handled only here and are not passed to the base procedure.
        ButtonPressed(msg);
        return;
    case CM_DIALOGCHAR:
        if (DialogChar(static_cast<WORD>(msg.WParam))) {
            msg.Result = 1;
            return;
        }
        break;
    case CM_HINTSHOW:
        // With WParam 1, LParam 1 shows the shortcut key tip beside the button and LParam 0 hides
        // it. Result 1 is set and the message still reaches the base procedure.
        if (msg.WParam == 1) {
            if (msg.LParam == 1)
                TShortCutHintWindow::ShowBeside(hintWindow_, this, shortCutHint_, shortCutHintPos_);
            else if (msg.LParam == 0)
                TShortCutHintWindow::HideTip(hintWindow_);
            msg.Result = 1;
        }
        break;
    default:
        break;
    }
    TCustomControl::WndProc(msg);
}

// ---------------------------------------------------------------------------------------------
// 5. Painting
namespace {

// Colours taken as plain red, green, blue bytes of the value (system colours are not resolved).
ARGB PlainColor(TColor color, BYTE alpha) {
    // Takes the low three bytes as red, green and blue. Example: 0x00FF8000 gives red 0x00, green
    // 0x80, blue 0xFF, with the given alpha.
    const auto c = static_cast<DWORD>(color);
    return MakeColor(alpha, static_cast<BYTE>(c & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF),
                     static_cast<BYTE>((c >> 16) & 0xFF));
}

REAL F(double v) {
    return static_cast<REAL>(v);
}

// Rounded box: arcs of diameter 2r at the corners joined by straight edges, closed.
void AddRoundedBox(TGPGraphicsPath& path, int x, int y, int width, int height, int r) {
    // A radius of zero or less gives a plain four-corner polygon.
    if (r <= 0) {
        const TGPPoint pts[4] = {MakePoint(x, y), MakePoint(x + width, y), MakePoint(x + width, y + height),
                                 MakePoint(x, y + height)};
        path.AddPolygon(pts, 4);
        return;
    }
    // The four corner arcs run clockwise from the top-left. GDI+ joins consecutive figure parts
    // with straight lines, so the edges need no explicit AddLine. Example: width 99, r 4 gives d 8
    // and right-hand arcs at x 91.
    const int d = 2 * r;
    path.AddArc(F(x), F(y), F(d), F(d), 180, 90);
    path.AddArc(F(x + width - d), F(y), F(d), F(d), 270, 90);
    path.AddArc(F(x + width - d), F(y + height - d), F(d), F(d), 0, 90);
    path.AddArc(F(x), F(y + height - d), F(d), F(d), 90, 90);
    path.CloseFigure();
}

// Tab with one round end: a curved edge at the other end.
void AddCurvedBox(TGPGraphicsPath& path, int x, int y, int width, int height, TButtonDirection direction) {
    // For bdRight the left edge is a cardinal curve that dips inward by about height / 4.85 at
    // mid-height. Example: height 31 gives points (0,0) (5,7) (6,15) (5,23) (0,31). Then come the
    // bottom edge and a half circle at the right end, swept from the bottom through the right side
    // to the top.
    if (direction == bdRight) {
        const TGPPoint pts[5] = {MakePoint(x, y), MakePoint(x + height / 6, y + height / 4),
                                 MakePoint(Round(x + height / 4.85), y + height / 2),
                                 MakePoint(x + height / 6, y + 3 * height / 4), MakePoint(x, y + height)};
        path.AddCurve(pts, 5);
        path.AddLine(F(x), F(y + height), F(x + width - height), F(y + height));
        path.AddArc(F(x + width - height), F(y), F(height), F(height), 90, -180);
        path.AddLine(F(x + width - height / 2.0), F(y), F(x), F(y));
    } else {
        // For bdLeft the half circle sweeps from the bottom through the left side to the top. The
        // top edge follows, then a curve down the right edge that mirrors the other direction.
        path.AddArc(F(x), F(y), F(height), F(height), 90, 180);
        path.AddLine(F(x + height / 2.0), F(y), F(x + width), F(y));
        const TGPPoint pts[5] = {MakePoint(x + width, y), MakePoint(x + width - height / 6, y + height / 4),
                                 MakePoint(Round(x + width - height / 4.7), y + height / 2),
                                 MakePoint(x + width - height / 6, y + 3 * height / 4),
                                 MakePoint(x + width, y + height)};
        path.AddCurve(pts, 5);
    }
    path.CloseFigure();
}

void AddBody(TGPGraphicsPath& path, TButtonShape shape, TButtonDirection direction, int x, int y, int width,
             int height, int r) {
    // The rectangle shape uses the corner radius; the curved shape ignores it and takes the
    // direction instead.
    if (shape == btsRectangle)
        AddRoundedBox(path, x, y, width, height, r);
    else
        AddCurvedBox(path, x, y, width, height, direction);
}

// The shine over the upper half: rounded only at the top (rectangle) or with the curved end.
void AddShine(TGPGraphicsPath& path, TButtonShape shape, TButtonDirection direction, int x, int y, int width,
              int s, int r) {
    // The rectangle shine rounds only its top corners. The right edge runs from the end of the
    // top-right arc down to y + s, the bottom edge runs back, and closing the figure draws the
    // left edge.
    if (shape == btsRectangle) {
        if (r <= 0) {
            const TGPPoint pts[4] = {MakePoint(x, y), MakePoint(x + width, y), MakePoint(x + width, y + s),
                                     MakePoint(x, y + s)};
            path.AddPolygon(pts, 4);
            return;
        }
        const int d = 2 * r;
        path.AddArc(F(x), F(y), F(d), F(d), 180, 90);
        path.AddArc(F(x + width - d), F(y), F(d), F(d), 270, 90);
        path.AddLine(F(x + width), F(y + r), F(x + width), F(y + s));
        path.AddLine(F(x + width), F(y + s), F(x), F(y + s));
        path.CloseFigure();
    } else if (direction == bdRight) {
        // For bdRight the shine's left edge follows the body's inward curve at shine scale. It
        // ends in a quarter circle of radius s at the top-right, and closing draws the top edge
        // back to the start.
        const TGPPoint pts[3] = {MakePoint(x, y), MakePoint(x + s / 3, y + s / 2),
                                 MakePoint(Round(x + s / 2.35), y + s)};
        path.AddCurve(pts, 3);
        path.AddLine(F(Round(x + s / 2.35)), F(y + s), F(x + width - s), F(y + s));
        path.AddArc(F(x + width - 2 * s), F(y), F(2 * s), F(2 * s), 0, -90);
        path.CloseFigure();
    } else {
        // For bdLeft a quarter circle of radius s rounds the top-left, the top runs right, and the
        // curve descends the right edge.
        path.AddArc(F(x), F(y), F(2 * s), F(2 * s), 180, 90);
        path.AddLine(F(x + s), F(y), F(x + width), F(y));
        const TGPPoint pts[3] = {MakePoint(x + width, y), MakePoint(x + width - s / 3, y + s / 2),
                                 MakePoint(Round(x + width - s / 2.35), y + s)};
        path.AddCurve(pts, 3);
        path.CloseFigure();
    }
}

// Both helpers build a temporary path, because the graphics wrapper offers only path and rectangle
// drawing.
void FillPolygon(TGPGraphics& g, TGPBrush& brush, std::initializer_list<TGPPoint> points) {
    TGPGraphicsPath path;
    path.AddPolygon(points.begin(), static_cast<INT>(points.size()));
    g.FillPath(&brush, &path);
}

void DrawLine(TGPGraphics& g, TGPPen& pen, double x1, double y1, double x2, double y2) {
    TGPGraphicsPath path;
    path.AddLine(F(x1), F(y1), F(x2), F(y2));
    g.DrawPath(&pen, &path);
}

// The background symbol on the full box (w, h); "div" steps are integer, the rest float.
void DrawSymbol(TGPGraphics& g, TBackGroundSymbol symbol, ARGB color, int w, int h) {
    // All coordinates scale with w and h. Integer ones use truncating division, and fw and fh keep
    // fractions. Example: w 99 gives a pause bar width of (49.5 - 9.9) / 2 = 19.8.
    const double fw = w, fh = h;
    TGPSolidBrush brush(color);
    switch (symbol) {
    case TBackGroundSymbol::bsArrowLeft:
    case TBackGroundSymbol::bsArrowRight:
    case TBackGroundSymbol::bsArrowUp:
    case TBackGroundSymbol::bsArrowDown: {
        // The arrows are one thick stroke, a quarter of the height wide, with an arrow-anchor cap
        // at the end point. Example: w 99, h 31 draws the left arrow from x 79.2 to x 12.375 at y
        // 15.5.
        TGPPen pen(color, F(fh / 4));
        pen.SetEndCap(LineCapArrowAnchor);
        if (symbol == TBackGroundSymbol::bsArrowLeft)
            DrawLine(g, pen, fw - fw / 5, fh / 2, fw / 8, fh / 2);
        else if (symbol == TBackGroundSymbol::bsArrowRight)
            DrawLine(g, pen, fw / 6, fh / 2, fw - fw / 8, fh / 2);
        else if (symbol == TBackGroundSymbol::bsArrowUp)
            DrawLine(g, pen, fw / 2, fh - fh / 5, fw / 2, fh / 8);
        else
            DrawLine(g, pen, fw / 2, fh / 5, fw / 2, fh - fh / 8);
        break;
    }
    case TBackGroundSymbol::bsPlay:
        // The play triangle is shifted right by w / 20, so for w 99 its corners start at x 4 + 24.
        FillPolygon(g, brush,
                    {MakePoint(w / 20 + w / 4, h / 4), MakePoint(w / 20 + w - w / 4, h / 2),
                     MakePoint(w / 20 + w / 4, h - h / 4)});
        break;
    case TBackGroundSymbol::bsPause: {
        const double bw = (fw / 2 - fw / 10) / 2;
        g.FillRectangle(&brush, F(fw / 4), F(fh / 4), F(bw), F(fh / 2));
        g.FillRectangle(&brush, F(fw / 2 + fw / 20), F(fh / 4), F(bw), F(fh / 2));
        break;
    }
    case TBackGroundSymbol::bsStop:
        g.FillRectangle(&brush, F(fw / 4 + fw / 20), F(fh / 4 + fh / 20), F(fw / 2 - fw / 10),
                        F(fh / 2 - fw / 10));
        break;
    case TBackGroundSymbol::bsFastForward:
    case TBackGroundSymbol::bsForward: {
        // Forward shifts both triangles right by w / 12 (8 for w 99). FastForward keeps them
        // unshifted and adds a bar at three quarters of the width.
        const int k = symbol == TBackGroundSymbol::bsForward ? w / 12 : 0;
        FillPolygon(
            g, brush,
            {MakePoint(w / 4 + k, h / 4), MakePoint(w / 2 + k, h / 2), MakePoint(w / 4 + k, h - h / 4)});
        FillPolygon(
            g, brush,
            {MakePoint(w / 2 + k, h / 4), MakePoint(3 * w / 4 + k, h / 2), MakePoint(w / 2 + k, h - h / 4)});
        if (symbol == TBackGroundSymbol::bsFastForward)
            g.FillRectangle(&brush, F(3 * fw / 4), F(fh / 4), F(fw / 12), F(fh / 2));
        break;
    }
    case TBackGroundSymbol::bsBackward:
    case TBackGroundSymbol::bsFastBackward: {
        // Mirrors the forward symbols: the triangles point left, and FastBackward adds a bar just
        // before w / 4.
        const int k = symbol == TBackGroundSymbol::bsBackward ? w / 12 : 0;
        FillPolygon(
            g, brush,
            {MakePoint(w / 4 - k, h / 2), MakePoint(w / 2 - k, h / 4), MakePoint(w / 2 - k, h - h / 4)});
        FillPolygon(g, brush,
                    {MakePoint(w / 2 - k, h / 2), MakePoint(3 * w / 4 - k, h / 4),
                     MakePoint(3 * w / 4 - k, h - h / 4)});
        if (symbol == TBackGroundSymbol::bsFastBackward)
            g.FillRectangle(&brush, F(fw / 4 - fw / 12), F(fh / 4), F(fw / 12), F(fh / 2));
        break;
    }
    case TBackGroundSymbol::bsSpeaker:
    case TBackGroundSymbol::bsNoSpeaker: {
        TGPPen pen(color, F(fw / 20));
        TGPGraphicsPath path;
        // Six-point outline of the speaker body and horn, drawn with a pen one twentieth of the
        // width wide.
        const TGPPoint pts[6] = {MakePoint(w / 2 - w / 6 - w / 15, h / 10 + h / 4),
                                 MakePoint(w / 2 - w / 15, h / 10 + h / 4),
                                 MakePoint(w / 5 + w / 2 - w / 15, h / 4),
                                 MakePoint(w / 5 + w / 2 - w / 15, 3 * h / 4),
                                 MakePoint(w / 2 - w / 15, 3 * h / 4 - h / 10),
                                 MakePoint(w / 2 - w / 6 - w / 15, 3 * h / 4 - h / 10)};
        path.AddPolygon(pts, 6);
        g.DrawPath(&pen, &path);
        const double lx = fw / 2 - fw / 15, ly = fh / 4 + fh / 10 + fw / 40;
        // A vertical line separates the body from the horn. NoSpeaker adds a diagonal stroke
        // across the symbol.
        DrawLine(g, pen, lx, ly, lx, fh - ly);
        if (symbol == TBackGroundSymbol::bsNoSpeaker)
            DrawLine(g, pen, Round(fw / 2 - fw / 3.5 - fw / 15), 3 * fh / 4 - fh / 10,
                     fw / 2 + fw / 3 - fw / 15, fh / 4 + fh / 12 + fw / 40);
        break;
    }
    case TBackGroundSymbol::bsRecord: {
        // A centred circle half the size of the shorter side. Example: 99 by 31 gives diameter
        // 15.5 at (41.75, 7.75).
        const double d = std::min(fw, fh) / 2;
        TGPGraphicsPath path;
        path.AddEllipse(F((fw - d) / 2), F((fh - d) / 2), F(d), F(d));
        g.FillPath(&brush, &path);
        break;
    }
    case TBackGroundSymbol::bsNone:
        break;
    }
}

// Whether GDI+ draws the caption: an outline font the screen's font list holds (a face name
// counts by the installed family the font table maps it to).
bool UseGdiPlusText(TCanvas* canvas, TFont* font, TAntiAlias antiAlias) {
    // Plain GDI draws the caption when anti-aliasing is off.
    if (antiAlias == aaNone) return false;
    canvas->GetFont()->Assign(font);
    TEXTMETRICA tm;
    canvas->TextExtent("O"); // selects the font into the device context
    // TextExtent makes the canvas select its font, so the metrics read here belong to the button's
    // font.
    GetTextMetricsA(canvas->GetHandle(), &tm);
    const BYTE vectorBit = 0x02, deviceBit = 0x08;
    // In the text metrics, bit 0x02 marks a vector (outline) font and bit 0x08 a device font.
    // Raster and device fonts fall back to GDI.
    if ((tm.tmPitchAndFamily & vectorBit) == 0 || (tm.tmPitchAndFamily & deviceBit) != 0) return false;
    TStrings* fonts = Screen->GetFonts();
    if (fonts->IndexOf(font->GetName()) >= 0) return true;
    // A face name missing from the screen's font list still qualifies when its mapped family is
    // installed.
    const char* family = SubstituteFontFamily(font->GetName().c_str(), DEFAULT_PITCH);
    return family && fonts->IndexOf(family) >= 0;
}

} // namespace

void TAdvCustomGlassButton::Paint() {
    // Disabled buttons paint state 1 and stop tracking. On re-enabling, state 1 becomes 4 for a
    // down group member and 0 otherwise, and a down check button always shows 2.
    if (!GetEnabled()) {
        drawState_ = 1;
        tracking_ = false;
    } else if (drawState_ == 1) {
        drawState_ = down_ && groupIndex_ != 0 ? 4 : 0;
    }
    if (style_ == tasCheck && down_) drawState_ = 2;
    TCanvas* canvas = GetCanvas();
    // The parent's background is painted first, because the body is drawn half transparent over
    // it.
    PaintParentBackground(canvas);
    if (forceTransparent_) PaintOverlappingButtons(canvas);
    DrawButton(canvas);
}

// For each sibling glass button that overlaps this one, the shared area of this canvas is copied
// into a scratch bitmap at the sibling's coordinates. The sibling draws itself over it, and only
// the shared area is copied back, so the rest of the scratch bitmap does not matter. Example: this
// (10,10,110,42) and sibling (90,20,190,52) share 20 by 22 pixels, read from (80,10) here and
// (0,0) there.
void TAdvCustomGlassButton::PaintOverlappingButtons(TCanvas* canvas) {
    TWinControl* parent = GetParent();
    if (!parent) return;
    const TRect mine = GetBoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TAdvCustomGlassButton*>(parent->GetControl(i));
        if (!other || other == this) continue;
        const TRect theirs = other->GetBoundsRect();
        const int l = std::max(mine.Left, theirs.Left), t = std::max(mine.Top, theirs.Top);
        const int r = std::min(mine.Right, theirs.Right), b = std::min(mine.Bottom, theirs.Bottom);
        if (l >= r || t >= b) continue;
        TBitmap scratch;
        scratch.SetPixelFormat(pf24bit);
        scratch.SetSize(other->GetWidth(), other->GetHeight());
        HDC dc = scratch.GetCanvas()->GetHandle();
        BitBlt(dc, l - theirs.Left, t - theirs.Top, r - l, b - t, canvas->GetHandle(), l - mine.Left,
               t - mine.Top, SRCCOPY);
        other->DrawButton(scratch.GetCanvas());
        BitBlt(canvas->GetHandle(), l - mine.Left, t - mine.Top, r - l, b - t, dc, l - theirs.Left,
               t - theirs.Top, SRCCOPY);
    }
}

// Layers are painted back to front: outer border, body, glow, shine, symbol, inner border, then
// caption and picture. Each layer covers the earlier ones. w and h are one less than the client
// size, so a 1-pixel stroke on the full box stays inside the control.
void TAdvCustomGlassButton::DrawButton(TCanvas* canvas) {
    TGDIPPicture* picture = CurrentPicture();
    const int W = GetClientWidth(), H = GetClientHeight();
    const int w = W - 1, h = H - 1;
    const int r = cornerRadius_;
    TGPGraphics g(canvas->GetHandle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);

    // Outer border on the full box.
    {
        // The borders resolve system colours through ColorToARGB, while the fills use PlainColor
        // and take the raw bytes.
        TGPPen pen(ColorToARGB(outerBorderColor_), 1);
        TGPGraphicsPath path;
        AddBody(path, shape_, direction_, 0, 0, w, h, r);
        g.DrawPath(&pen, &path);
    }
    // Body, half transparent.
    {
        // The body is inset by one pixel inside the outer border and filled at alpha 127, so the
        // background shows through.
        TGPSolidBrush brush(PlainColor(backColor_, 127));
        TGPGraphicsPath path;
        AddBody(path, shape_, direction_, 1, 1, W - 3, H - 3, r);
        g.FillPath(&brush, &path);
    }
    // Glow from below while pressed or down.
    if (held_ || down_ || drawState_ == 2 || drawState_ == 4) {
        // The glow is clipped to the body. It is a radial fade from alpha 173 at the centre to 0
        // at the rim of an ellipse much larger than the button. Example: W 100, H 32 gives an
        // ellipse from (-32.6, -3.2) of size 163.2 by 64.4, centred near (49, 29), which lights
        // the button from the lower middle.
        TGPGraphicsPath clipPath;
        AddBody(clipPath, shape_, direction_, 1, 1, W - 3, H - 3, r);
        TGPRegion region(&clipPath);
        g.SetClip(&region);
        TGPGraphicsPath glow;
        glow.AddEllipse(F(1 - 0.35 * (W - 4)), F(1 - 0.15 * (H - 4)), F(1.7 * (W - 4)), F(2.3 * (H - 4)));
        TGPPathGradientBrush brush(&glow);
        brush.SetCenterColor(PlainColor(glowColor_, 173));
        ARGB surround[1] = {PlainColor(glowColor_, 0)};
        // One surround colour is passed. count is taken by reference and is not read after the
        // call.
        INT count = 1;
        brush.SetSurroundColors(surround, count);
        g.FillPath(&brush, &glow);
        // The clip is removed so the shine, the symbol, the borders and the text are not limited
        // to the body.
        g.ResetClip();
    }
    // Shine over the upper half.
    if (const int s = GlassButtonShineHeight(W, H); s > 0) {
        TGPGraphicsPath path;
        AddShine(path, shape_, direction_, 1, 1, W - 3, s, r);
        // The gradient runs over the shine's own height, from alpha 153 at the top to 51 at the
        // bottom.
        TGPLinearGradientBrush brush(MakeRect(1, 1, F(W - 4), F(s)), PlainColor(shineColor_, 153),
                                     PlainColor(shineColor_, 51), LinearGradientModeVertical);
        g.FillPath(&brush, &path);
    }
    // No symbol is drawn when its colour is clNone; otherwise it covers the full box at alpha 160.
    if (symbolColor_ != clNone && symbol_ != TBackGroundSymbol::bsNone)
        DrawSymbol(g, symbol_, PlainColor(symbolColor_, 160), w, h);
    // Inner border.
    {
        TGPPen pen(ColorToARGB(innerBorderColor_), 1);
        TGPGraphicsPath path;
        AddBody(path, shape_, direction_, 1, 1, W - 3, H - 3, r);
        g.DrawPath(&pen, &path);
    }
    DrawCaptionAndPicture(canvas, &g, picture);
}

void TAdvCustomGlassButton::DrawCaptionAndPicture(TCanvas* canvas, TGPGraphics* g, TGDIPPicture* picture) {
    const int W = GetClientWidth(), H = GetClientHeight();
    const bool curved = shape_ == btsCurvedRectangle;
    // The focus rectangle is grey and inset from the body. Its radius is two less than the body's,
    // and a result of 0 or less gives square corners.
    if (focused_ && showFocusRect_) {
        TGPPen pen(MakeColor(255, 128, 128, 128), 1);
        TGPGraphicsPath path;
        if (curved)
            AddCurvedBox(path, 6, 5, W - 12, H - 10, direction_);
        else
            AddRoundedBox(path, 4, 4, W - 8, H - 8, cornerRadius_ - 2);
        g->DrawPath(&pen, &path);
    }
    int pw = 0, ph = 0;
    // The picture's size is used only when it holds an image and reports its sizes; otherwise
    // layout reserves no room for it.
    if (picture && !picture->GetEmpty() && picture->GetImageSizes()) {
        pw = picture->GetWidth();
        ph = picture->GetHeight();
    }
    // With ShowCaption off or an empty caption, layout takes the no-caption branch, which centres
    // the picture.
    const AnsiString text = showCaption_ ? GlassButtonCaptionText(GetCaption()) : AnsiString();
    const bool withCaption = !text.empty();
    TGlassButtonPlacement place;
    if (!withCaption) {
        place = GlassButtonPlacement(layout_, curved, true, W, H, pw, ph, false, 0, 0, 0);
    } else if (UseGdiPlusText(canvas, GetFont(), antiAlias_)) {
        TFont* font = GetFont();
        const WideString family = ToWideString(font->GetName());
        TGPFontFamily fontFamily(family.c_str());
        const TFontStyles st = font->GetStyle();
        // Strikeout is not carried over to the GDI+ font. The size is taken in points, matching
        // the font's size.
        const INT style = (st.Contains(fsBold) ? FontStyleBold : 0) |
                          (st.Contains(fsItalic) ? FontStyleItalic : 0) |
                          (st.Contains(fsUnderline) ? FontStyleUnderline : 0);
        TGPFont gpFont(&fontFamily, F(font->GetSize()), style, UnitPoint);
        TGPStringFormat format(0, LANG_NEUTRAL);
        // Adjusted layouts push the text to the side or edge facing away from the picture; all
        // other layouts centre it.
        format.SetAlignment(layout_ == blGlyphLeftAdjusted    ? StringAlignmentNear
                            : layout_ == blGlyphRightAdjusted ? StringAlignmentFar
                                                              : StringAlignmentCenter);
        format.SetLineAlignment(layout_ == blGlyphTopAdjusted      ? StringAlignmentNear
                                : layout_ == blGlyphBottomAdjusted ? StringAlignmentFar
                                                                   : StringAlignmentCenter);
        // An ampersand in the caption underlines the next character instead of being drawn.
        format.SetHotkeyPrefix(HotkeyPrefixShow);
        format.SetTrimming(StringTrimmingNone);
        g->SetTextRenderingHint(antiAlias_ == aaClearType ? TextRenderingHintClearTypeGridFit
                                                          : TextRenderingHintAntiAlias);
        // A disabled button draws its text in fixed grey instead of the font colour.
        TGPSolidBrush brush(GetEnabled() ? ColorToARGB(font->GetColor()) : MakeColor(255, 128, 128, 128));
        const WideString wide = ToWideString(text);
        TGPRectF box{};
        // The text is measured across the whole client box with the same format, so box.X is the
        // left edge of the centred text, which the blGlyphLeft placement uses.
        g->MeasureString(wide.c_str(), static_cast<INT>(wide.size()), &gpFont, MakeRect(0, 0, F(W), F(H)),
                         &format, box);
        place = GlassButtonPlacement(layout_, curved, true, W, H, pw, ph, true, box.X, box.Width, box.Height);
        g->DrawStringW(wide.c_str(), static_cast<INT>(wide.size()), &gpFont, place.Caption, &format, &brush);
    } else {
        canvas->GetFont()->Assign(GetFont());
        canvas->TextExtent("O"); // selects the font into the device context
        HDC dc = canvas->GetHandle();
        RECT one{0, 0, W, H};
        // This first measurement treats the caption as one line and gives the width and height
        // used for placement.
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &one, DT_CALCRECT | DT_SINGLELINE);
        const int tw = one.right - one.left, th = one.bottom - one.top;
        place = GlassButtonPlacement(layout_, curved, false, W, H, pw, ph, true, 0, tw, th);
        UINT flags = 0;
        RECT rc;
        rc.left = Round(place.Caption.X);
        rc.top = Round(place.Caption.Y);
        rc.right = rc.left + Round(place.Caption.Width);
        rc.bottom = rc.top + Round(place.Caption.Height);
        // The horizontal alignment follows the layout. Vertical placement is computed by hand
        // below, because the second measurement drops single-line mode.
        switch (layout_) {
        case blGlyphLeft:
            flags = DT_LEFT | DT_VCENTER;
            break;
        case blGlyphLeftAdjusted:
            flags = DT_LEFT | DT_VCENTER;
            rc.left += 2;
            break;
        case blGlyphTop:
        case blGlyphRight:
        case blGlyphBottom:
            flags = DT_CENTER | DT_VCENTER;
            break;
        case blGlyphRightAdjusted:
            flags = DT_RIGHT | DT_VCENTER;
            break;
        case blGlyphTopAdjusted:
            flags = DT_CENTER;
            break;
        case blGlyphBottomAdjusted:
            flags = DT_CENTER | DT_BOTTOM;
            break;
        }
        RECT measure = rc;
        // With DT_CALCRECT, DrawTextA only measures and returns the text height, including every
        // line of a caption that contains newlines.
        const int textHeight =
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measure, flags | DT_CALCRECT);
        // For blGlyphTop the text is centred in the space below the picture. blGlyphBottomAdjusted
        // sits the text on the bottom edge. Other layouts except blGlyphTopAdjusted centre it by
        // the rectangle's height. Example: top 0, bottom 32, height 13 gives top 9.
        if (layout_ == blGlyphTop) {
            rc.top = place.PictureY + ph;
            rc.top += (rc.bottom - rc.top - textHeight) / 2;
        } else if (layout_ == blGlyphBottomAdjusted) {
            rc.top = rc.bottom - textHeight;
        } else if (layout_ != blGlyphTopAdjusted) {
            rc.top = (rc.bottom - rc.top - textHeight) / 2;
        }
        // A clear brush and a transparent background mode keep the glass layers visible behind the
        // text.
        canvas->GetBrush()->SetStyle(bsClear);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(GetFont()->GetColor())));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
    }
    // The picture is drawn last, over the caption, and only when it has a nonzero size.
    if (picture && pw > 0 && ph > 0)
        picture->Draw(canvas,
                      TRect(place.PictureX, place.PictureY, place.PictureX + pw, place.PictureY + ph));
}
