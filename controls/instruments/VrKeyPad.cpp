// The on-screen key pad: key painting, the look and extra keys, layout and presses.
#include "instruments/VrKeyPad.h"

#include "vcl/EditTools.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// TVrKeyPadButton

VCL_REGISTER_CLASS(TVrKeyPadButton) {}

// The key pad creates each key with itself as owner and parent, so keys are never made
// free-standing.
TVrKeyPadButton::TVrKeyPadButton(TComponent* owner) : TSpeedButton(owner) {
    // Keys take their font from the pad's Look, never from the pad itself.
    SetParentFont(false);
}

// Paints the key itself. Unless flat, it fills the key and draws the edges. It then draws the
// glyph centred and the caption centred. A pressed key shifts the glyph 1 pixel and the caption 2
// pixels right and down.
void TVrKeyPadButton::Paint() {
    TCanvas* c = GetCanvas();
    const int w = width_, h = height_;
    // The exclusive (stay-down) state draws exactly like a key being pressed.
    const bool down = GetState() == bsDown || GetState() == bsExclusive;
    // A flat key gets neither fill nor edges, so glyph and caption go over whatever the canvas
    // already holds.
    if (!GetFlat()) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(color_);
        c->FillRect(TRect(0, 0, w, h));
        // The edges as the four one-pixel lines (0, h-1)-(0, 0)-(w-1, 0)-(w-1, h-1)-(0, h-1) draw them,
        // each without its end point; as rectangles, a key of any size costs the same.
        const TColor grey = 0x808080;
        // Skips rectangles with no area, which occur for keys 1 pixel wide or tall (w - 1 == 0
        // leaves the top edge empty), so FillRect never gets an inverted rectangle.
        auto edge = [&](TColor colour, const TRect& r) {
            if (r.Right <= r.Left || r.Bottom <= r.Top) return;
            c->GetBrush()->SetColor(colour);
            c->FillRect(r);
        };
        // A raised key is light on the left and top and dark on the right and bottom; pressing
        // swaps the colours. For a 32 x 32 key: left column 0, rows 1..31; top row 0, columns
        // 0..30; right column 31, rows 0..30; bottom row 31, columns 1..31.
        edge(down ? grey : clWhite, TRect(0, 1, 1, h));
        edge(down ? grey : clWhite, TRect(0, 0, w - 1, 1));
        edge(down ? clWhite : grey, TRect(w - 1, 0, w, h - 1));
        edge(down ? clWhite : grey, TRect(1, h - 1, w, h));
    }
    TBitmap* glyph = GetGlyph();
    if (!glyph->GetEmpty()) {
        glyph->SetTransparent(true);
        // A glyph larger than the key starts at the corner rather than at a negative offset. For
        // example, a 20-pixel glyph on a 32-pixel key sits at (32 - 20) / 2 = 6.
        const int gx = glyph->GetWidth() < w ? (w - glyph->GetWidth()) / 2 : 0;
        const int gy = glyph->GetHeight() < h ? (h - glyph->GetHeight()) / 2 : 0;
        c->Draw(gx + (down ? 1 : 0), gy + (down ? 1 : 0), glyph);
    }
    const AnsiString caption = GetCaption();
    if (!caption.empty()) {
        // The canvas takes the key's font, which LayoutButtons sets from the look on every layout.
        c->GetFont()->Assign(GetFont());
        // A clear brush keeps the fill, edges and glyph visible behind the text.
        c->GetBrush()->SetStyle(bsClear);
        const TSize size = c->TextExtent(caption);
        const int shift = down ? 2 : 0;
        // Centred by the measured extent. For example, text 8 x 13 on a 32 x 32 key lands at (12,
        // 9), or (14, 11) when pressed. A caption wider than the key gets a negative offset and is
        // cut off on both sides.
        c->TextOut(shift + (w - size.cx) / 2, shift + (h - size.cy) / 2, caption);
    }
}

// ---------------------------------------------------------------------------------------------
// TVrKeyPadLook

VCL_REGISTER_CLASS(TVrKeyPadLook) {
    // The stored defaults given here equal the field initialisers in the class. Font and ButtonBkg
    // are streamed as objects through their getters.
    b.Int("ButtonWidth", &TVrKeyPadLook::GetButtonWidth, &TVrKeyPadLook::SetButtonWidth, 32)
        .Int("ButtonHeight", &TVrKeyPadLook::GetButtonHeight, &TVrKeyPadLook::SetButtonHeight, 32)
        .Object("Font", &TVrKeyPadLook::GetFont)
        .Object("ButtonBkg", &TVrKeyPadLook::GetButtonBkg)
        .Bool("Flat", &TVrKeyPadLook::GetFlat, &TVrKeyPadLook::SetFlat, false)
        .Enum("Style", &TVrKeyPadLook::GetStyle, &TVrKeyPadLook::SetStyle, {"vsCellPhone", "vsBankCode"},
              vsCellPhone)
        .Color("Color", &TVrKeyPadLook::GetColor, &TVrKeyPadLook::SetColor,
               static_cast<std::uint32_t>(clBtnFace));
}

// The font and background are created here and owned, so GetFont and GetButtonBkg never return
// null.
TVrKeyPadLook::TVrKeyPadLook() : font_(std::make_unique<TFont>()), buttonBkg_(std::make_unique<TBitmap>()) {
    // Edits made in place through GetFont or GetButtonBkg reach the pad through Changed, just as
    // the setters do.
    font_->OnChange = [this](TObject*) { Changed(); };
    buttonBkg_->OnChange = [this](TObject*) { Changed(); };
}

TVrKeyPadLook::~TVrKeyPadLook() = default;

// Key sizes below zero draw nothing and are held at zero; at most the coordinate range, so the
// layout stays in int.
void TVrKeyPadLook::SetButtonWidth(int v) {
    // For example, -5 becomes 0. An unchanged value fires no Changed, so setting the same size
    // again costs no relayout.
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == buttonWidth_) return;
    buttonWidth_ = v;
    Changed();
}

void TVrKeyPadLook::SetButtonHeight(int v) {
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == buttonHeight_) return;
    buttonHeight_ = v;
    Changed();
}

// Copies the bitmap rather than keeping the pointer. Null empties it to 0 x 0, which LayoutButtons
// treats as no glyph. Changed fires here even when nothing differs.
void TVrKeyPadLook::SetButtonBkg(const TBitmap* v) {
    if (v)
        buttonBkg_->Assign(v);
    else
        buttonBkg_->SetSize(0, 0);
    Changed();
}

void TVrKeyPadLook::SetFlat(bool v) {
    if (v == flat_) return;
    flat_ = v;
    Changed();
}

void TVrKeyPadLook::SetStyle(TVrKeyPadStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

void TVrKeyPadLook::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

// Any source that is not a look goes to the base Assign. Values are copied through the setters, so
// the size clamps apply again and each setter's Changed falls between BeginUpdate and EndUpdate.
void TVrKeyPadLook::Assign(const TPersistent* source) {
    const auto* other = dynamic_cast<const TVrKeyPadLook*>(source);
    if (!other) {
        TVrPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    SetButtonWidth(other->buttonWidth_);
    SetButtonHeight(other->buttonHeight_);
    // The font has no setter call here; its own OnChange hook reports the change.
    font_->Assign(other->font_.get());
    SetButtonBkg(other->buttonBkg_.get());
    SetFlat(other->flat_);
    SetStyle(other->style_);
    SetColor(other->color_);
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TVrKeyPadExtraKey

VCL_REGISTER_CLASS(TVrKeyPadExtraKey) {
    // These defaults equal the field initialisers in the class.
    b.String("Caption", &TVrKeyPadExtraKey::GetCaption, &TVrKeyPadExtraKey::SetCaption, "")
        .Color("Color", &TVrKeyPadExtraKey::GetColor, &TVrKeyPadExtraKey::SetColor,
               static_cast<std::uint32_t>(clBtnFace))
        .Bool("Visible", &TVrKeyPadExtraKey::GetVisible, &TVrKeyPadExtraKey::SetVisible, true)
        .Int("Width", &TVrKeyPadExtraKey::GetWidth, &TVrKeyPadExtraKey::SetWidth, 32)
        .Object("ButtonBkg", &TVrKeyPadExtraKey::GetButtonBkg);
}

// Bitmap edits made through GetButtonBkg fire Changed, which the pad turns into a relayout.
TVrKeyPadExtraKey::TVrKeyPadExtraKey() : buttonBkg_(std::make_unique<TBitmap>()) {
    buttonBkg_->OnChange = [this](TObject*) { Changed(); };
}

TVrKeyPadExtraKey::~TVrKeyPadExtraKey() = default;

void TVrKeyPadExtraKey::SetCaption(const AnsiString& v) {
    if (v == caption_) return;
    caption_ = v;
    Changed();
}

void TVrKeyPadExtraKey::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

void TVrKeyPadExtraKey::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Changed();
}

// Only the width belongs to the extra key; its height comes from the look's ButtonHeight in
// LayoutButtons.
void TVrKeyPadExtraKey::SetWidth(int v) {
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == width_) return;
    width_ = v;
    Changed();
}

void TVrKeyPadExtraKey::SetButtonBkg(const TBitmap* v) {
    if (v)
        buttonBkg_->Assign(v);
    else
        buttonBkg_->SetSize(0, 0);
    Changed();
}

// Same pattern as the look's Assign. Another extra key is copied through the setters, and any
// other source goes to the base Assign.
void TVrKeyPadExtraKey::Assign(const TPersistent* source) {
    const auto* other = dynamic_cast<const TVrKeyPadExtraKey*>(source);
    if (!other) {
        TVrPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    SetCaption(other->caption_);
    SetColor(other->color_);
    SetVisible(other->visible_);
    SetWidth(other->width_);
    SetButtonBkg(other->buttonBkg_.get());
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TVrKeyPad

VCL_REGISTER_CLASS(TVrKeyPad) {
    // Besides the usual windowed-control properties, the pad publishes its target, four extra
    // keys, its look and seven click events.
    Vcl::PublishWinControlProps(b);
    b.Component<TWinControl>("TargetControl", &TVrKeyPad::GetTargetControl, &TVrKeyPad::SetTargetControl)
        .Object("ExtraKey1", &TVrKeyPad::GetExtraKey1)
        .Object("ExtraKey2", &TVrKeyPad::GetExtraKey2)
        .Object("ExtraKey3", &TVrKeyPad::GetExtraKey3)
        .Object("ExtraKey4", &TVrKeyPad::GetExtraKey4)
        .Object("Look", &TVrKeyPad::GetLook)
        .Event("OnNumericKeyClick", &TVrKeyPad::OnNumericKeyClick)
        .Event("OnStarClick", &TVrKeyPad::OnStarClick)
        .Event("OnSharpClick", &TVrKeyPad::OnSharpClick)
        .Event("OnExtra1Click", &TVrKeyPad::OnExtra1Click)
        .Event("OnExtra2Click", &TVrKeyPad::OnExtra2Click)
        .Event("OnExtra3Click", &TVrKeyPad::OnExtra3Click)
        .Event("OnExtra4Click", &TVrKeyPad::OnExtra4Click);
}

// The extra keys and the look are made before any button exists and before created_ is set. Any
// change they report in the meantime reaches LayoutButtons, which returns at once.
TVrKeyPad::TVrKeyPad(TComponent* owner) : TVrCustomControl(owner) {
    for (auto& k : extraKeys_) {
        k = std::make_unique<TVrKeyPadExtraKey>();
        // A change to any one extra key lays out all sixteen keys again.
        k->OnChange = [this](TObject*) { Relayout(); };
    }
    look_ = std::make_unique<TVrKeyPadLook>();
    look_->OnChange = [this](TObject*) { Relayout(); };
    // The default 136 x 136 fits four columns of 32-pixel keys: the last column starts at 3 * (32
    // + 2) + 2 = 104, and 104 + 32 = 136.
    SetBounds(left_, top_, 136, 136);
    for (int i = 0; i < KeyCount; ++i) {
        // Each key is owned by the pad as a component, so the raw pointers in buttons_ are not
        // freed by the pad's own destructor.
        auto* b = new TVrKeyPadButton(this);
        b->SetTag(i);
        b->SetParent(this);
        b->SetVisible(true);
        // Each key's click goes to KeyPressed, with its index captured by value.
        b->OnClick = [this, i](TObject*) { KeyPressed(i); };
        buttons_[static_cast<std::size_t>(i)] = b;
    }
    // From here on LayoutButtons may touch buttons_; before this, every slot is null.
    created_ = true;
    LayoutButtons();
}

TVrKeyPad::~TVrKeyPad() {
    // Drops the free notification so the target no longer refers to this pad.
    if (target_) target_->RemoveFreeNotification(this);
}

// Moves the free notification from the old target to the new one, so Notification can clear
// target_ when that control is freed.
void TVrKeyPad::SetTargetControl(TWinControl* v) {
    if (v == target_) return;
    if (target_) target_->RemoveFreeNotification(this);
    target_ = v;
    if (target_) target_->FreeNotification(this);
}

void TVrKeyPad::Notification(TComponent* component, bool removing) {
    TVrCustomControl::Notification(component, removing);
    // Forgetting the freed target stops KeyPressed from posting to a control that is gone.
    if (removing && component == target_) target_ = nullptr;
}

void TVrKeyPad::Loaded() {
    TVrCustomControl::Loaded();
    // Relayout is skipped while properties stream in, so one full layout runs once loading ends.
    LayoutButtons();
}

void TVrKeyPad::Relayout() {
    // Changes to the look or the extra keys made during loading wait for Loaded.
    if (!IsLoading()) LayoutButtons();
}

char TVrKeyPad::KeyChar(int index) {
    // For example, 7 gives '7', 10 gives '*' and 11 gives '#'. Indexes 12..15 and any other value
    // give 0.
    if (index >= 0 && index <= 9) return static_cast<char>('0' + index);
    if (index == 10) return '*';
    if (index == 11) return '#';
    return 0;
}

void TVrKeyPad::LayoutButtons() {
    if (!created_) return;
    const int w = look_->GetButtonWidth(), h = look_->GetButtonHeight();
    const bool cellPhone = look_->GetStyle() == vsCellPhone;
    // Column and row of each key: 7 8 9 / 4 5 6 / 1 2 3 / * 0 #, the extra keys on the right.
    static constexpr int Column[KeyCount] = {1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 2, 3, 3, 3, 3};
    // For example, key 5 is column 1, row 1. Key 0 is column 1, row 3, between '*' at (0, 3) and
    // '#' at (2, 3). Extras 12..15 fill column 3, rows 0..3.
    static constexpr int Row[KeyCount] = {3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 3, 3, 0, 1, 2, 3};
    // Key sizes are held within the coordinate range, so three of them side by side fit in int.
    static_assert(3 * (std::int64_t(CoordinateLimit) + 2) + 2 <= INT_MAX);
    // Each cell is the key size plus a 2-pixel gap, after a 2-pixel margin. With w = 32 the
    // columns start at 2, 36, 70 and 104; the rows use h the same way.
    const int left[4] = {2, w + 4, 2 * (w + 2) + 2, 3 * (w + 2) + 2};
    const int top[4] = {2, h + 4, 2 * (h + 2) + 2, 3 * (h + 2) + 2};
    for (int i = 0; i < KeyCount; ++i) {
        TVrKeyPadButton* b = buttons_[static_cast<std::size_t>(i)];
        const TVrKeyPadExtraKey* extra =
            i >= 12 ? extraKeys_[static_cast<std::size_t>(i - 12)].get() : nullptr;
        // Every key has its font, glyph, flatness, caption and colour reset on each layout, so a
        // change to the look reaches all of them.
        b->SetFont(look_->GetFont());
        if (!look_->GetButtonBkg()->GetEmpty())
            b->SetGlyph(look_->GetButtonBkg());
        else
            b->SetGlyph(nullptr);
        bool visible = true;
        // In the vsBankCode style '0', '*' and '#' are hidden; the extra keys follow only their
        // own Visible.
        if (i == 0 || i == 10 || i == 11) visible = cellPhone;
        if (extra) visible = extra->GetVisible();
        b->SetVisible(visible);
        // An extra key's own non-empty background replaces the look's glyph; an empty one keeps
        // the look's glyph.
        if (extra && !extra->GetButtonBkg()->GetEmpty()) b->SetGlyph(extra->GetButtonBkg());
        // Extra keys take their own width but the look's height.
        b->SetBounds(left[Column[i]], top[Row[i]], extra ? extra->GetWidth() : w, h);
        b->SetFlat(look_->GetFlat());
        b->SetCaption(extra ? extra->GetCaption() : AnsiString(1, KeyChar(i)));
        b->SetColor(extra ? extra->GetColor() : look_->GetColor());
        // A hidden '0' is also moved left of the pad, for example to -36 with 32-pixel keys.
        if (i == 0 && !visible) b->SetLeft(-(w + 4));
    }
    // Hidden '*', '#' and extra keys move to -3 * w, for example -96 with 32-pixel keys. This runs
    // after the first loop, so the visibility it reads is the one just set.
    for (int i = 10; i < KeyCount; ++i) {
        TVrKeyPadButton* b = buttons_[static_cast<std::size_t>(i)];
        if (!b->GetVisible()) b->SetLeft(-3 * w);
    }
}

void TVrKeyPad::KeyPressed(int index) {
    // The handler may free the pad (closing its form, say): then no key goes to the target.
    TDestroyWatch watch(this);
    // Digits call OnNumericKeyClick with the digit itself; the other keys index the event table
    // from 10.
    if (index >= 0 && index <= 9) {
        if (OnNumericKeyClick) OnNumericKeyClick(this, index);
    } else {
        // The table follows the key index: 10 is '*', 11 is '#', and 12..15 are extra keys 1..4.
        // For example, index 13 fires OnExtra2Click.
        const TNotifyEvent* events[] = {&OnStarClick,   &OnSharpClick,  &OnExtra1Click,
                                        &OnExtra2Click, &OnExtra3Click, &OnExtra4Click};
        // Indexes outside 0..15 fire nothing, and an unset handler is skipped.
        if (index >= 10 && index < KeyCount && *events[index - 10]) (*events[index - 10])(this);
    }
    if (watch.Destroyed()) return;
    // Extra keys give 0 and so type nothing into the target.
    const char ch = KeyChar(index);
    // The character is posted rather than sent, and only when the target already has a window
    // handle; a target without one gets nothing.
    if (target_ && ch != 0 && target_->HandleAllocated()) Vcl::PostCharMessage(target_->GetHandle(), ch);
}
