// The glow button: colour routines, appearance, the pure face rules, properties, fades, repeat,
// drop-down part, keys and groups, and the GDI+ face renderer.
//
// Sections: 1 colours and appearance - 2 pure face rules - 3 construction and properties - 4
// behaviour - 5 painting.
#include "office/AdvGlassButton.h"
#include "office/AdvGlowButton.h"

#include "vcl/Forms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
int Round(double v) {
    return static_cast<int>(std::nearbyint(v));
}
// Narrows a double to the GDI+ REAL type that the path and rectangle calls take.
REAL F(double v) {
    return static_cast<REAL>(v);
}
// Extracts one byte of a colour. A shift of 0 gives red, 8 gives green and 16 gives blue, in the
// layout that Rgb below builds.
int Channel(TColor c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}
TColor Rgb(int r, int g, int b) {
    return static_cast<TColor>(std::clamp(r, 0, 255) | (std::clamp(g, 0, 255) << 8) |
                               (std::clamp(b, 0, 255) << 16));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// 1. Colours and appearance

TColor ChangeColorBrightness(TColor color, int redChange, int greenChange, int blueChange) {
    // ColorToRGB resolves system colours to real RGB first, so the channel maths always works on
    // actual bytes.
    const TColor c = ColorToRGB(color);
    // A zero channel is raised by a positive change and otherwise stays 0. Any other channel is
    // only ever scaled down, because 100 + change is capped at 100. For example, channel 200 with
    // change -10 gives 0.9 * 200 = 180, and channel 200 with change +20 stays 200.
    auto step = [](int channel, int change) {
        if (channel == 0) return change > 0 ? change : 0;
        return Round(std::min(100 + change, 100) / 100.0 * channel);
    };
    return Rgb(step(Channel(c, 0), redChange), step(Channel(c, 8), greenChange),
               step(Channel(c, 16), blueChange));
}

// Weights color1 by percent and color2 by the rest. Percent 100 or above returns color1 unchanged,
// and below 1 returns color2, so fade levels at the ends of their range need no arithmetic.
TColor BlendColor(TColor color1, TColor color2, int percent) {
    if (percent >= 100) return color1;
    if (percent < 1) return color2;
    const TColor a = ColorToRGB(color1), b = ColorToRGB(color2);
    const double p = percent / 100.0;
    // With percent 30, a red of 200 in color1 and 100 in color2 gives 0.3 * 200 + 0.7 * 100 = 130.
    auto mix = [&](int shift) { return Round(p * Channel(a, shift) + (1 - p) * Channel(b, shift)); };
    return Rgb(mix(0), mix(8), mix(16));
}

// Publishes the appearance's properties for streaming, so an appearance nested in a button can be
// stored and loaded.
VCL_REGISTER_CLASS(TGlowButtonAppearance) {
    PublishGlowAppearance(b);
}

// The down and checked colours are derived from whatever the hot fields hold at this point, by
// lowering red and green by 10 percent while blue stays. Later changes to the hot colours do not
// carry over to them.
TGlowButtonAppearance::TGlowButtonAppearance() {
    auto darker = [](TColor c) { return ChangeColorBrightness(c, -10, -10, 0); };
    ColorDown_ = ColorChecked_ = darker(ColorHot_);
    ColorDownTo_ = ColorCheckedTo_ = darker(ColorHotTo_);
    ColorMirrorDown_ = ColorMirrorChecked_ = darker(ColorMirrorHot_);
    ColorMirrorDownTo_ = ColorMirrorCheckedTo_ = darker(ColorMirrorHotTo_);
    auto dim = [](TColor c) { return ChangeColorBrightness(c, -5, -5, -5); };
    // The disabled faces are white and silver, each dimmed evenly by 5 percent.
    ColorDisabled_ = ColorDisabledTo_ = dim(clWhite);
    ColorMirrorDisabled_ = dim(clSilver);
    ColorMirrorDisabledTo_ = dim(clWhite);
}

// The owning button hooks OnChange, so every appearance setter that calls this repaints the
// button.
void TGlowButtonAppearance::Changed() {
    if (OnChange) OnChange(this);
}

// Any other source type falls back to the base class. A glow appearance source is copied field by
// field.
void TGlowButtonAppearance::Assign(const TPersistent* source) {
    auto* a = dynamic_cast<const TGlowButtonAppearance*>(source);
    if (!a) {
        TPersistent::Assign(source);
        return;
    }
// Each field goes through its setter, so each copied value may raise its own change notification
// and repaint the owning button.
#define COPY(Name) Set##Name(a->Get##Name());
    COPY(BorderColor)
    COPY(BorderColorHot)
    COPY(BorderColorDown) COPY(BorderColorChecked) COPY(BorderColorDisabled) COPY(Color) COPY(ColorTo)
        COPY(ColorHot) COPY(ColorHotTo) COPY(ColorMirror) COPY(ColorMirrorTo) COPY(ColorMirrorHot)
            COPY(ColorMirrorHotTo) COPY(ColorDown) COPY(ColorDownTo) COPY(ColorMirrorDown)
                COPY(ColorMirrorDownTo) COPY(ColorChecked) COPY(ColorCheckedTo) COPY(ColorMirrorChecked)
                    COPY(ColorMirrorCheckedTo) COPY(ColorDisabled) COPY(ColorDisabledTo)
                        COPY(ColorMirrorDisabled) COPY(ColorMirrorDisabledTo) COPY(Gradient)
                            COPY(GradientMirror) COPY(GradientHot) COPY(GradientMirrorHot) COPY(GradientDown)
                                COPY(GradientMirrorDown) COPY(GradientChecked) COPY(GradientMirrorChecked)
                                    COPY(GradientDisabled) COPY(GradientMirrorDisabled) COPY(SystemFont)
#undef COPY
}

// ---------------------------------------------------------------------------------------------
// 2. Pure face rules

TGlowColorSet GlowColorSetOf(const TGlowButtonAppearance& a, TGlowSetKind kind) {
    // Picks the five colours and two gradient kinds of one visual state. PressedLook is always
    // false here, and GlowPaintColors sets it where a pressed or hot face is wanted.
    TGlowColorSet s;
    switch (kind) {
    case gskNormal:
        s = {a.GetColor(),       a.GetColorTo(),  a.GetColorMirror(),    a.GetColorMirrorTo(),
             a.GetBorderColor(), a.GetGradient(), a.GetGradientMirror(), false};
        break;
    case gskHot:
        s = {a.GetColorHot(),       a.GetColorHotTo(),  a.GetColorMirrorHot(),    a.GetColorMirrorHotTo(),
             a.GetBorderColorHot(), a.GetGradientHot(), a.GetGradientMirrorHot(), false};
        break;
    case gskDown:
        s = {a.GetColorDown(),       a.GetColorDownTo(),  a.GetColorMirrorDown(),    a.GetColorMirrorDownTo(),
             a.GetBorderColorDown(), a.GetGradientDown(), a.GetGradientMirrorDown(), false};
        break;
    case gskChecked:
        s = {a.GetColorChecked(),          a.GetColorCheckedTo(),
             a.GetColorMirrorChecked(),    a.GetColorMirrorCheckedTo(),
             a.GetBorderColorChecked(),    a.GetGradientChecked(),
             a.GetGradientMirrorChecked(), false};
        break;
    case gskDisabled:
        s = {a.GetColorDisabled(),          a.GetColorDisabledTo(),
             a.GetColorMirrorDisabled(),    a.GetColorMirrorDisabledTo(),
             a.GetBorderColorDisabled(),    a.GetGradientDisabled(),
             a.GetGradientMirrorDisabled(), false};
        break;
    }
    return s;
}

namespace {
// Blends the four face and mirror colours (and the border with `border`) of two sets.
void BlendInto(TGlowColorSet& out, const TGlowColorSet& c1, const TGlowColorSet& c2, int level, bool border) {
    // The face and mirror colours of the two sets are always blended by the same level. A level of
    // 100 keeps c1's value and a level below 1 takes c2's.
    out.Color = BlendColor(c1.Color, c2.Color, level);
    out.ColorTo = BlendColor(c1.ColorTo, c2.ColorTo, level);
    out.ColorMirror = BlendColor(c1.ColorMirror, c2.ColorMirror, level);
    out.ColorMirrorTo = BlendColor(c1.ColorMirrorTo, c2.ColorMirrorTo, level);
    if (border) out.BorderColor = BlendColor(c1.BorderColor, c2.BorderColor, level);
}
} // namespace

// Resolves the colours to paint from the appearance and a snapshot of the button state. One base
// set is chosen by priority (disabled, pressed, checked or down group member, hot, normal). A
// running fade then blends between neighbouring sets, and the later overrides for border, disabled
// and focus win over everything before them.
TGlowColorSet GlowPaintColors(const TGlowButtonAppearance& a, const TGlowPaintState& s) {
    // DrawState 1 is the value Paint gives a disabled button. The Enabled flag is checked as well,
    // in case the state has not been updated yet.
    const bool disabled = s.DrawState == 1 || !s.Enabled;
    // A check-style button shows its down state as DrawState 2, so for it that value means checked
    // rather than pressed.
    const bool checkDown = s.CheckStyle && s.DrawState == 2;
    TGlowColorSet set;
    // Disabled only wins when ShowDisabled is set; otherwise a disabled button falls through to
    // the other states.
    if (disabled && s.ShowDisabled) {
        set = GlowColorSetOf(a, gskDisabled);
    } else if (s.DrawState == 2 && !s.CheckStyle) {
        set = GlowColorSetOf(a, gskDown);
        set.PressedLook = true;
    } else if (s.DrawState == 4 || checkDown) {
        set = GlowColorSetOf(a, gskChecked);
        // While a fade runs, the checked face is mixed with the down face by DownLevel when the
        // mouse is over the button, or when it is a push button that is ungrouped or being
        // pressed. Only the face colours are mixed and the border stays checked.
        if (s.FadeRunning && (s.MouseIn || (!s.CheckStyle && (s.GroupIndex == 0 || s.DrawState == 2))))
            BlendInto(set, set, GlowColorSetOf(a, gskDown), s.DownLevel, false);
    } else if (s.HotDrawing) {
        set = GlowColorSetOf(a, gskHot);
        set.PressedLook = true;
    } else {
        set = GlowColorSetOf(a, gskNormal);
    }
    // The three fade blends are tried in order and only the first that matches applies. The hot
    // fade blends hot over normal by HotLevel, and the press fades blend down over hot or checked
    // by DownLevel. Each replaces the base set's face colours chosen above.
    if (s.FadeRunning) {
        // Transparent buttons, checked states and pressed buttons skip the hot fade, so leaving a
        // transparent button does not paint an opaque face mid-fade.
        if (!s.Pressed && !s.Transparent && s.DrawState != 4 && !checkDown)
            BlendInto(set, GlowColorSetOf(a, gskHot), GlowColorSetOf(a, gskNormal), s.HotLevel, true);
        else if (!s.CheckStyle && s.Pressed && s.DrawState != 4)
            BlendInto(set, GlowColorSetOf(a, gskDown), GlowColorSetOf(a, gskHot), s.DownLevel, true);
        else if (s.CheckStyle && s.Pressed)
            BlendInto(set, GlowColorSetOf(a, gskDown), GlowColorSetOf(a, gskChecked), s.DownLevel, false);
    }
    // A grouped button (left, middle or right) keeps the normal border while a press is under way,
    // so adjacent segments keep a matching frame.
    if (!s.Standalone && s.PressStarted) set.BorderColor = a.GetBorderColor();
    // Applied again after the fade blends, so a disabled button never shows fade colours.
    if (disabled && s.ShowDisabled) set = GlowColorSetOf(a, gskDisabled);
    // Hot-style focus forces the hot set unless the button is pressed. This runs last and can
    // override even the disabled set.
    if (s.Focused && (s.FocusType == ftHot || s.FocusType == ftHotBorder) && !s.Pressed) {
        set = GlowColorSetOf(a, gskHot);
        set.PressedLook = true;
    }
    return set;
}

// With position dpRight the part is the rightmost `size` columns, otherwise the bottom `size`
// rows. For W = 100 and size 13, x from 87 upwards counts as inside.
bool GlowInDropDownArea(int x, int y, int W, int H, TDropDownPosition position, int size) {
    return position == dpRight ? x >= W - size : y >= H - size;
}

// Adds the spacing, margins and a 13-pixel drop-down part to a measured content size. With cw =
// 50, ch = 16, spacing 2 and margins 1, this gives w = 6 + 50 + 2 + 2 = 60 and h = 4 + 16 + 2 =
// 22. A right-hand drop-down part makes w 73.
TSize GlowAutoSize(int cw, int ch, int spacing, int marginHorz, int marginVert, bool dropDownButton,
                   TDropDownPosition position) {
    // The sums are done in 64 bits, so values already clamped to CoordinateLimit cannot overflow
    // before the final clamp.
    std::int64_t w = 3LL * spacing + cw + 2 + 2LL * marginHorz, h = 2LL * spacing + ch + 2LL * marginVert;
    if (dropDownButton) {
        if (position == dpBottom)
            h += 13;
        else
            w += 13;
    }
    // A size the platform can take: none below 0, none beyond the coordinate range.
    return TSize{static_cast<int>(std::clamp<std::int64_t>(w, 0, CoordinateLimit)),
                 static_cast<int>(std::clamp<std::int64_t>(h, 0, CoordinateLimit))};
}

// Centres a picture when there is no caption, leaving out 8 pixels for the drop-down part. With W2
// = 87, pw = 16 and a right part, W3 = 79 and x = (79 - 16) / 2 = 31.
TPoint GlowCentredPicture(int W2, int H2, int pw, int ph, bool dropDownButton, TDropDownPosition position) {
    int W3 = W2, H3 = H2;
    if (dropDownButton) {
        if (position == dpRight)
            W3 = W2 - 8;
        else
            H3 = H2 - 8;
    }
    // Never negative, so a picture larger than the area starts at the top-left corner instead of
    // being cut off on both sides.
    return TPoint(std::max(0, (W3 - pw) / 2), std::max(0, (H3 - ph) / 2));
}

// ---------------------------------------------------------------------------------------------
// 3. Construction and properties

namespace {
// The streamed names of the eight TButtonLayout values, in a function-local static so the vector
// is built once on first use.
const std::vector<std::pair<AnsiString, int>>& LayoutNames() {
    static const std::vector<std::pair<AnsiString, int>> names = {
        {"blGlyphLeft", 0},        {"blGlyphTop", 1},           {"blGlyphRight", 2},
        {"blGlyphBottom", 3},      {"blGlyphLeftAdjusted", 4},  {"blGlyphRightAdjusted", 5},
        {"blGlyphTopAdjusted", 6}, {"blGlyphBottomAdjusted", 7}};
    return names;
}
} // namespace

VCL_REGISTER_CLASS(TAdvCustomGlowButton) {}

// The published set of a glow button; the selectors publish their own subset.
VCL_REGISTER_CLASS(TAdvGlowButton) {
    using T = TAdvGlowButton;
    Vcl::PublishWinControlProps(b);
    // Each entry binds a streamed name to its getter, setter and default. The values stored for
    // enum properties are positions in their name lists, so list order must match the enum values.
    b.String("Caption", &T::GetCaption, &T::SetCaption, AnsiString())
        .Enum("AntiAlias", &T::GetAntiAlias, &T::SetAntiAlias, {"aaNone", "aaClearType", "aaAntiAlias"},
              aaClearType)
        .Object("Appearance", &T::GetAppearance)
        .Bool("AutoSize", &T::GetAutoSize, &T::SetAutoSize, false)
        .Enum("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle, {"bsNone", "bsSingle"}, bsSingle)
        .Bool("Cancel", &T::GetCancel, &T::SetCancel, false)
        .Bool("Default", &T::GetDefault, &T::SetDefault, false)
        .Int("ImageIndex", &T::GetImageIndex, &T::SetImageIndex, -1)
        .template Component<TCustomImageList>("Images", &T::GetImages, &T::SetImages)
        .template Component<TCustomImageList>("DisabledImages", &T::GetDisabledImages, &T::SetDisabledImages)
        .template Component<TCustomImageList>("HotImages", &T::GetHotImages, &T::SetHotImages)
        .Object("Picture", &T::GetPicture)
        .Object("DisabledPicture", &T::GetDisabledPicture)
        .Object("HotPicture", &T::GetHotPicture)
        .Enum("FocusType", &T::GetFocusType, &T::SetFocusType, {"ftBorder", "ftHot", "ftHotBorder", "ftNone"},
              ftBorder)
        .Enum("Layout", &T::GetLayout, &T::SetLayout, LayoutNames(), blGlyphLeft)
        .Int("MarginVert", &T::GetMarginVert, &T::SetMarginVert, 1)
        .Int("MarginHorz", &T::GetMarginHorz, &T::SetMarginHorz, 1)
        .Enum("ModalResult", &T::GetModalResult, &T::SetModalResult, ModalResultNames(), 0)
        .Strings("Notes", &T::GetNotes)
        .Object("NotesFont", &T::GetNotesFont)
        .Object("OfficeHint", &T::GetOfficeHint)
        .Enum("Position", &T::GetPosition, &T::SetPosition, {"bpStandalone", "bpLeft", "bpMiddle", "bpRight"},
              bpStandalone)
        .Int("InitRepeatPause", &T::GetInitRepeatPause, &T::SetInitRepeatPause, 400)
        .Int("RepeatPause", &T::GetRepeatPause, &T::SetRepeatPause, 100)
        .Bool("RepeatClick", &T::GetRepeatClick, &T::SetRepeatClick, false)
        .Bool("Rounded", &T::GetRounded, &T::SetRounded, true)
        .String("ShortCutHint", &T::GetShortCutHint, &T::SetShortCutHint, AnsiString())
        .Enum("ShortCutHintPos", &T::GetShortCutHintPos, &T::SetShortCutHintPos, ShortCutHintPosNames(),
              shpTop)
        .Bool("ShowCaption", &T::GetShowCaption, &T::SetShowCaption, true)
        .Bool("ShowDisabled", &T::GetShowDisabled, &T::SetShowDisabled, true)
        .Int("Spacing", &T::GetSpacing, &T::SetSpacing, 2)
        .Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false)
        .Enum("Trimming", &T::GetTrimming, &T::SetTrimming,
              {"StringTrimmingNone", "StringTrimmingCharacter", "StringTrimmingWord",
               "StringTrimmingEllipsisCharacter", "StringTrimmingEllipsisWord", "StringTrimmingEllipsisPath"},
              StringTrimmingNone)
        .String("Version", &T::GetVersion, &T::SetVersion, "1.8.3.0")
        .Bool("WordWrap", &T::GetWordWrap, &T::SetWordWrap, true)
        .Bool("DropDownButton", &T::GetDropDownButton, &T::SetDropDownButton, false)
        .Bool("DropDownSplit", &T::GetDropDownSplit, &T::SetDropDownSplit, true)
        .Bool("Down", &T::GetDown, &T::SetDown, false)
        .Int("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex, 0)
        .Bool("AllowAllUp", &T::GetAllowAllUp, &T::SetAllowAllUp, false)
        .Enum("Style", &T::GetStyle, &T::SetStyle, {"tasButton", "tasCheck"}, tasButton)
        .template Component<TPopupMenu>("DropDownMenu", &T::GetDropDownMenu, &T::SetDropDownMenu)
        .Enum("DropDownDirection", &T::GetDropDownDirection, &T::SetDropDownDirection, {"ddDown", "ddRight"},
              ddDown)
        .Enum("DropDownPosition", &T::GetDropDownPosition, &T::SetDropDownPosition, {"dpRight", "dpBottom"},
              dpRight)
        .Event("OnDropDown", &T::OnDropDown);
}

// Owns its pictures, hint info, notes, notes font and appearance through unique_ptr. The timers
// and hint window are raw pointers that the destructor and Notification manage.
TAdvCustomGlowButton::TAdvCustomGlowButton(TComponent* owner)
    : TCustomControl(owner), picture_(std::make_unique<TGDIPPicture>()),
      disabledPicture_(std::make_unique<TGDIPPicture>()), hotPicture_(std::make_unique<TGDIPPicture>()),
      officeHint_(std::make_unique<TAdvHintInfo>()), notes_(std::make_unique<TStringList>()),
      notesFont_(std::make_unique<TFont>()), appearance_(std::make_unique<TGlowButtonAppearance>()) {
    // The initial size is 100 by 41 at the current position.
    SetBounds(GetLeft(), GetTop(), 100, 41);
    // Double buffering keeps the layered GDI+ fills from flickering while the fade timer repaints
    // every 30 ms.
    SetDoubleBuffered(true);
    SetParentFont(true);
    notesFont_->SetName("Tahoma");
    notesFont_->SetSize(8);
    // A new normal or disabled picture can change the content size, so these mark the auto size as
    // pending.
    picture_->OnChange = [this](TObject*) { AutoSizeChanged(); };
    disabledPicture_->OnChange = [this](TObject*) { AutoSizeChanged(); };
    // An appearance change restyles an existing hint window (white to the face colour) before
    // repainting.
    appearance_->OnChange = [this](TObject*) {
        if (hintWindow_) {
            hintWindow_->SetColor1(clWhite);
            hintWindow_->SetColor2(appearance_->GetColor());
        }
        Changed();
    };
    // Routes the group, focus and dialog messages to handlers. The dialog handlers set Result to 1
    // to report that the button consumed the key or accelerator.
    OnMessage(CM_BUTTONPRESSED, [this](TMessage& m) { ButtonPressed(m); });
    OnMessage(CM_FOCUSCHANGED, [this](TMessage& m) { FocusChanged(m); });
    // LParam carries the shift state as bits, which FromBits turns back into a set.
    OnMessage(CM_DIALOGKEY, [this](TMessage& m) {
        if (DialogKey(static_cast<WORD>(m.WParam), TShiftState::FromBits(static_cast<unsigned>(m.LParam))))
            m.Result = 1;
    });
    OnMessage(CM_DIALOGCHAR, [this](TMessage& m) {
        if (DialogChar(static_cast<WORD>(m.WParam))) m.Result = 1;
    });
}

// The timers and hint window are plain pointers owned here. Notification clears them if something
// else frees them first, so these deletes never see a stale pointer.
TAdvCustomGlowButton::~TAdvCustomGlowButton() {
    delete fadeTimer_;
    fadeTimer_ = nullptr;
    delete repeatTimer_;
    repeatTimer_ = nullptr;
    delete hintWindow_;
    hintWindow_ = nullptr;
}

// Only IComponentStyle is served. Any other interface sets the out pointer to null and reports no
// interface.
LONG TAdvCustomGlowButton::QueryInterface(const TGUID& iid, void** object) {
    if (!object) return ResultNoInterface;
    if (iid == IComponentStyle::IID) {
        *object = static_cast<IComponentStyle*>(this);
        return ResultOk;
    }
    *object = nullptr;
    return ResultNoInterface;
}

namespace {
// Appearance presets by style index: face, face-to, mirror, mirror-to, border; hot and down
// follow from the face with the brightness routine.
struct TGlowPreset {
    TColor Color, ColorTo, Mirror, MirrorTo, Border;
};
// Presets are indexed by the style byte that SetComponentStyle receives. Entry 8 is a placeholder
// that is never read.
const TGlowPreset glowPresets[10] = {
    {0xFCE1CB, 0xF0C8A5, 0xF0C8A5, 0xF5DCC4, 0xD2A37B}, // 0 blue
    {0xF2F2F2, 0xE0E0E0, 0xDADADA, 0xEDEDED, 0x9C9C9C}, // 1 silver
    {0xDBEEEA, 0xC6E0D8, 0xC2DDD5, 0xD6EAE3, 0x8FB6A8}, // 2 olive
    {0xE8E8E8, 0xC8C8C8, 0xB0B0B0, 0xD0D0D0, 0x707070}, // 3 graphite
    {0xFFFFFF, 0xF3F3F3, 0xEBEBEB, 0xF8F8F8, 0xA0A0A0}, // 4 plain white
    {0xFDEADA, 0xF7D8B9, 0xF2CBA3, 0xFAE2C8, 0xC59A6F}, // 5 light blue
    {0x4A4A4A, 0x303030, 0x202020, 0x383838, 0x101010}, // 6 black
    {0xF7F7F7, 0xEDEDED, 0xE3E3E3, 0xF2F2F2, 0x8C8C8C}, // 7 windows
    {0, 0, 0, 0, 0},                                    // 8 custom: colours kept
    {0xF9E7D9, 0xF1D3BC, 0xE9C3A5, 0xF4DCC9, 0xB48C6E}, // 9 terminal
};
} // namespace

// Style 8 and values above 9 leave the colours as they are, but the button is still repainted.
void TAdvCustomGlowButton::SetComponentStyle(BYTE style) {
    if (style <= 9 && style != 8) {
        const TGlowPreset& p = glowPresets[style];
        TGlowButtonAppearance* a = appearance_.get();
        a->SetColor(p.Color);
        a->SetColorTo(p.ColorTo);
        a->SetColorMirror(p.Mirror);
        a->SetColorMirrorTo(p.MirrorTo);
        a->SetBorderColor(p.Border);
        // From each preset colour, hot lowers red and green by 5 percent, down lowers red and
        // green by 15 and blue by 5, and checked lowers red and green by 10 and blue by 5.
        a->SetColorHot(ChangeColorBrightness(p.Color, -5, -5, 0));
        a->SetColorHotTo(ChangeColorBrightness(p.ColorTo, -5, -5, 0));
        a->SetColorMirrorHot(ChangeColorBrightness(p.Mirror, -5, -5, 0));
        a->SetColorMirrorHotTo(ChangeColorBrightness(p.MirrorTo, -5, -5, 0));
        a->SetColorDown(ChangeColorBrightness(p.Color, -15, -15, -5));
        a->SetColorDownTo(ChangeColorBrightness(p.ColorTo, -15, -15, -5));
        a->SetColorMirrorDown(ChangeColorBrightness(p.Mirror, -15, -15, -5));
        a->SetColorMirrorDownTo(ChangeColorBrightness(p.MirrorTo, -15, -15, -5));
        a->SetColorChecked(ChangeColorBrightness(p.Color, -10, -10, -5));
        a->SetColorCheckedTo(ChangeColorBrightness(p.ColorTo, -10, -10, -5));
        a->SetColorMirrorChecked(ChangeColorBrightness(p.Mirror, -10, -10, -5));
        a->SetColorMirrorCheckedTo(ChangeColorBrightness(p.MirrorTo, -10, -10, -5));
    }
    Changed();
}

// Copies through the setters, so each changed value repaints or re-sizes the button and references
// gain free notifications. A non-glow source goes to the base class.
void TAdvCustomGlowButton::Assign(const TPersistent* source) {
    auto* g = dynamic_cast<const TAdvCustomGlowButton*>(source);
    if (!g) {
        TCustomControl::Assign(source);
        return;
    }
    SetAntiAlias(g->antiAlias_);
    SetAutoSize(g->autoSize_);
    SetBorderStyle(g->borderStyle_);
    SetCancel(g->cancel_);
    SetDefault(g->default_);
    SetImageIndex(g->imageIndex_);
    SetImages(g->images_);
    SetDisabledImages(g->disabledImages_);
    SetHotImages(g->hotImages_);
    SetPicture(g->picture_.get());
    SetDisabledPicture(g->disabledPicture_.get());
    SetHotPicture(g->hotPicture_.get());
    SetFocusType(g->focusType_);
    SetMarginVert(g->marginVert_);
    SetMarginHorz(g->marginHorz_);
    SetModalResult(g->modalResult_);
    SetNotes(g->notes_.get());
    SetNotesFont(g->notesFont_.get());
    SetOfficeHint(g->officeHint_.get());
    SetPosition(g->position_);
    SetInitRepeatPause(g->initRepeatPause_);
    SetRepeatPause(g->repeatPause_);
    SetRepeatClick(g->repeatClick_);
    SetRounded(g->rounded_);
    SetShortCutHint(g->shortCutHint_);
    SetShortCutHintPos(g->shortCutHintPos_);
    SetShowCaption(g->showCaption_);
    SetShowDisabled(g->showDisabled_);
    SetSpacing(g->spacing_);
    SetTransparent(g->transparent_);
    SetTrimming(g->trimming_);
    SetWordWrap(g->wordWrap_);
    // The appearance is copied late, after the properties that trigger re-sizing, and the caption
    // last of all.
    SetAppearance(g->appearance_.get());
    SetLayout(g->layout_);
    SetCaption(g->GetCaption());
}

// Only invalidates, so several property changes made in a row collapse into one paint.
void TAdvCustomGlowButton::Changed() {
    Invalidate();
}

// autoSizePending_ is what Paint checks before re-measuring the content. With AutoSize on, the
// paint is forced right away so the new size is applied immediately.
void TAdvCustomGlowButton::AutoSizeChanged() {
    autoSizePending_ = true;
    if (autoSize_)
        Repaint();
    else
        Invalidate();
}

// Generated setters return early on an equal value, so assigning the current value never repaints
// or re-measures.
#define GLOW_SETTER(Name, field, Type, after)                                                                \
    void TAdvCustomGlowButton::Set##Name(Type value) {                                                       \
        if (value == field) return;                                                                          \
        field = value;                                                                                       \
        after();                                                                                             \
    }
GLOW_SETTER(AntiAlias, antiAlias_, TAntiAlias, Changed)
GLOW_SETTER(AutoSize, autoSize_, bool, AutoSizeChanged)
GLOW_SETTER(BorderStyle, borderStyle_, TBorderStyle, Changed)
GLOW_SETTER(ImageIndex, imageIndex_, int, AutoSizeChanged)
// Values that enter the button's size: clamped to the coordinate range, so the size sums stay in int.
#define GLOW_SIZE_SETTER(Name, field, after)                                                                 \
    void TAdvCustomGlowButton::Set##Name(int value) {                                                        \
        value = std::clamp(value, -CoordinateLimit, CoordinateLimit);                                        \
        if (value == field) return;                                                                          \
        field = value;                                                                                       \
        after();                                                                                             \
    }
GLOW_SIZE_SETTER(MarginVert, marginVert_, AutoSizeChanged)
GLOW_SIZE_SETTER(MarginHorz, marginHorz_, AutoSizeChanged)
GLOW_SIZE_SETTER(Spacing, spacing_, Changed)
#undef GLOW_SIZE_SETTER
GLOW_SETTER(Position, position_, TButtonPosition, Changed)
GLOW_SETTER(Rounded, rounded_, bool, Changed)
GLOW_SETTER(ShowCaption, showCaption_, bool, AutoSizeChanged)
GLOW_SETTER(ShowDisabled, showDisabled_, bool, Changed)
GLOW_SETTER(Transparent, transparent_, bool, Changed)
GLOW_SETTER(Trimming, trimming_, StringTrimming, Changed)
GLOW_SETTER(WordWrap, wordWrap_, bool, Changed)
GLOW_SETTER(Layout, layout_, TButtonLayout, Changed)
GLOW_SETTER(DropDownButton, dropDownButton_, bool, Changed)
GLOW_SETTER(DropDownSplit, dropDownSplit_, bool, Changed)
GLOW_SETTER(DropDownPosition, dropDownPosition_, TDropDownPosition, Changed)
#undef GLOW_SETTER

void TAdvCustomGlowButton::SetDefault(bool value) {
    // activeDefault_ starts out following Default. FocusChanged later moves it when another glow
    // button takes the focus.
    if (value == default_) return;
    default_ = value;
    activeDefault_ = value;
    Changed();
}

namespace {
// Stores a referenced component, keeping the free notification that clears it.
template <class C> void SetReference(TComponent* self, C*& field, C* value) {
    // Moves the free notification from the old component to the new one. When the referenced
    // component is destroyed, Notification then clears the field before it can dangle.
    if (value == field) return;
    if (field) field->RemoveFreeNotification(self);
    field = value;
    if (field) field->FreeNotification(self);
}
} // namespace

void TAdvCustomGlowButton::SetImages(TCustomImageList* v) {
    SetReference(this, images_, v);
    Changed();
}
void TAdvCustomGlowButton::SetDisabledImages(TCustomImageList* v) {
    SetReference(this, disabledImages_, v);
    Changed();
}
void TAdvCustomGlowButton::SetHotImages(TCustomImageList* v) {
    SetReference(this, hotImages_, v);
}
void TAdvCustomGlowButton::SetDropDownMenu(TPopupMenu* v) {
    SetReference(this, dropDownMenu_, v);
}

// The timers and hint window are cleared as well, because they are components owned by this button
// and may be freed before the destructor runs.
void TAdvCustomGlowButton::Notification(TComponent* component, bool removing) {
    TCustomControl::Notification(component, removing);
    if (!removing) return;
    if (component == images_) images_ = nullptr;
    if (component == disabledImages_) disabledImages_ = nullptr;
    if (component == hotImages_) hotImages_ = nullptr;
    if (component == dropDownMenu_) dropDownMenu_ = nullptr;
    if (component == hintWindow_) hintWindow_ = nullptr;
    if (component == fadeTimer_) fadeTimer_ = nullptr;
    if (component == repeatTimer_) repeatTimer_ = nullptr;
}

AnsiString TAdvCustomGlowButton::GetVersion() const {
    return VersionText(GetVersionNr());
}

DWORD TAdvCustomGlowButton::GetVersionNr() const {
    // Packs the four version parts into one DWORD, one byte each, with the major part in the top
    // byte.
    return (1u << 24) | (8u << 16) | (3u << 8) | 0u;
}

// A dotted focus frame is drawn only for the ftBorder and ftHotBorder focus types.
bool TAdvCustomGlowButton::ShowFocusBorder() const {
    return focused_ && (focusType_ == ftBorder || focusType_ == ftHotBorder);
}

void TAdvCustomGlowButton::Loaded() {
    TCustomControl::Loaded();
    // SetDown records the value in downLoaded_ during loading, and the group or style it depends
    // on may be read after it. The value is therefore applied once everything has loaded.
    if (downLoaded_ != down_) SetDown(downLoaded_);
}

// Copies the fields that GlowPaintColors needs, so the colour rules can be tested without a live
// control.
TGlowPaintState TAdvCustomGlowButton::PaintState() const {
    TGlowPaintState s;
    s.Enabled = GetEnabled();
    s.ShowDisabled = showDisabled_;
    s.DrawState = drawState_;
    s.CheckStyle = style_ == tasCheck;
    s.GroupIndex = groupIndex_;
    s.HotDrawing = hotDrawing_;
    s.MouseIn = mouseIn_;
    // A fade counts as running exactly while the fade timer exists, because FadeTick frees the
    // timer when the fade ends.
    s.FadeRunning = fadeTimer_ != nullptr;
    s.HotLevel = hotLevel_;
    s.DownLevel = downLevel_;
    s.Pressed = pressed_;
    s.Transparent = transparent_;
    s.Standalone = position_ == bpStandalone;
    s.PressStarted = pressStarted_;
    s.Focused = focused_;
    s.FocusType = focusType_;
    return s;
}

// Colours for the current moment of any running fade. They are recomputed on each paint.
TGlowColorSet TAdvCustomGlowButton::CurrentColors() const {
    return GlowPaintColors(*appearance_, PaintState());
}

// ---------------------------------------------------------------------------------------------
// 4. Behaviour

TAdvGlowButtonActionLink::TAdvGlowButtonActionLink(TAdvCustomGlowButton* client)
    : TControlActionLink(client), button_(client) {}

// Linked only when the action's checked state already equals the button's Down state.
bool TAdvGlowButtonActionLink::IsCheckedLinked() const {
    TCustomAction* a = GetCustomAction();
    return a && a->GetChecked() == button_->GetDown();
}

bool TAdvGlowButtonActionLink::IsGroupIndexLinked() const {
    TCustomAction* a = GetCustomAction();
    return a && a->GetGroupIndex() == button_->GetGroupIndex();
}

// Applies the value whenever an action is attached.
void TAdvGlowButtonActionLink::SetChecked(bool value) {
    if (IsCheckedLinked() || GetCustomAction()) button_->SetDown(value);
}

void TAdvGlowButtonActionLink::SetGroupIndex(int value) {
    if (GetCustomAction()) button_->SetGroupIndex(value);
}

TControlActionLink* TAdvCustomGlowButton::CreateActionLink() {
    return new TAdvGlowButtonActionLink(this);
}

void TAdvCustomGlowButton::ActionChange(TBasicAction* sender, bool checkDefaults) {
    TCustomControl::ActionChange(sender, checkDefaults);
    // The action's group index is taken over when defaults are being checked, or while the button
    // has no group of its own.
    if (auto* a = dynamic_cast<TCustomAction*>(sender))
        if (checkDefaults || groupIndex_ == 0) SetGroupIndex(a->GetGroupIndex());
}

namespace {
// True when an action is attached and either its checked state or its group index already matches
// the button.
bool LinkHoldsCheckOrGroup(TControlActionLink* link) {
    return link && link->GetCustomAction() && (link->IsCheckedLinked() || link->IsGroupIndexLinked());
}
} // namespace

// drawState_ values used here: 0 normal, 2 pressed (also a down check button), 4 a down group
// member.
void TAdvCustomGlowButton::SetDown(bool value) {
    if (IsLoading()) downLoaded_ = value;
    // A push button outside any group cannot stay down, so setting Down to true has no effect on
    // it.
    if (groupIndex_ == 0 && style_ == tasButton) value = false;
    // A check button toggles freely, regardless of AllowAllUp or group.
    if (style_ == tasCheck) {
        down_ = value;
        drawState_ = down_ ? 2 : 0;
        Repaint();
        return;
    }
    if (value == down_) return;
    // Without AllowAllUp a down member ignores a request to go up. It is released only when
    // another member announces itself through ButtonPressed.
    if (down_ && !allowAllUp_) return; // a down group member stays down
    down_ = value;
    if (down_) {
        Invalidate();
        drawState_ = 4;
        TControlActionLink* link = GetActionLink();
        // Other group members are told to release, unless a linked action manages the checked
        // state.
        if (!(link && link->GetCustomAction() && link->IsCheckedLinked())) AnnounceToGroup();
    } else {
        drawState_ = 0;
        Repaint();
    }
}

// Changing the group announces the button at once, so a down member in the new group releases any
// other down member there.
void TAdvCustomGlowButton::SetGroupIndex(int value) {
    if (value == groupIndex_) return;
    groupIndex_ = value;
    AnnounceToGroup();
}

void TAdvCustomGlowButton::AnnounceToGroup() {
    AnnounceButtonToGroup(this, groupIndex_);
}

// WParam carries the group index and LParam the announcing control.
void TAdvCustomGlowButton::ButtonPressed(TMessage& msg) {
    if (static_cast<int>(msg.WParam) != groupIndex_) return;
    auto* sender = dynamic_cast<TAdvCustomGlowButton*>(reinterpret_cast<TControl*>(msg.LParam));
    // Only a down member releases, and only in answer to another down member. Announcements from
    // itself or from non-glow controls are ignored.
    if (!sender || sender == this || !sender->down_ || !down_) return;
    down_ = false;
    drawState_ = 0;
    Invalidate();
}

// When another glow button takes the focus, this one stops acting as default. When the focus goes
// to any other control, activeDefault_ returns to the Default property.
void TAdvCustomGlowButton::FocusChanged(TMessage& msg) {
    auto* focusedGlow = dynamic_cast<TAdvCustomGlowButton*>(reinterpret_cast<TControl*>(msg.LParam));
    const bool active = focusedGlow ? focusedGlow == this : default_;
    if (active == activeDefault_) return;
    activeDefault_ = active;
    Invalidate();
}

// The test runs from 0 up to the client height inclusive, so a release on the bottom row still
// counts as inside.
bool TAdvCustomGlowButton::Inside(int x, int y) const {
    return x >= 0 && x < GetClientWidth() && y >= 0 && y <= GetClientHeight();
}

// Reuses a running fade timer, so a new fade just changes the step and phase of the current one.
void TAdvCustomGlowButton::StartFadeTimer() {
    if (fadeTimer_) return;
    fadeTimer_ = new TTimer(this);
    // At 30 ms per tick and a step of 20, a full fade takes five ticks, about 150 ms.
    fadeTimer_->SetInterval(30);
    fadeTimer_->OnTimer = [this](TObject*) { FadeTick(); };
    fadeTimer_->SetEnabled(true);
}

// fadePhase_ 0 fades hotLevel_, 1 fades downLevel_, and 2 only ends the fade on the next tick.
void TAdvCustomGlowButton::FadeTick() {
    int* level = fadePhase_ == 0 ? &hotLevel_ : fadePhase_ == 1 ? &downLevel_ : nullptr;
    if (level) {
        *level += fadeStep_;
        // Each tick moves the level by fadeStep_ and repaints while it stays in 0..100. For
        // example, 100 with step -20 runs 80, 60, 40, 20, 0, and the next tick overshoots and ends
        // the fade.
        if (*level >= 0 && *level <= 100) {
            Invalidate();
            return;
        }
        *level = *level > 100 ? 100 : 0;
        // The end of a down fade-out is when a press is considered fully over.
        if (fadePhase_ == 1 && fadeStep_ < 0) pressed_ = pressStarted_ = false;
        fadePhase_ = 2;
    }
    // The pointer is cleared before the timer is deleted, so the final repaint sees no running
    // fade and paints the plain state colours.
    TTimer* timer = fadeTimer_;
    fadeTimer_ = nullptr;
    delete timer;
    Invalidate();
}

// The first tick comes after initRepeatPause_. From then on the interval is repeatPause_, and 1 ms
// is the minimum.
void TAdvCustomGlowButton::RepeatTimerTick() {
    if (repeatTimer_) repeatTimer_->SetInterval(static_cast<unsigned>(std::max(1, repeatPause_)));
    // Clicks repeat only while the left button is still held and the mouse is still captured.
    if (pressed_ && captured_) Click();
}

void TAdvCustomGlowButton::MouseEnter() {
    TDestroyWatch watch(this);
    TCustomControl::MouseEnter();
    // The watch returns if a handler freed the button. The hot_ flag makes repeated enter messages
    // harmless.
    if (watch.Destroyed() || hot_) return;
    hotDrawing_ = true;
    // Returning over the button during a press that left it resumes the pressed look.
    if (leftWhilePressed_) pressed_ = true;
    const bool downFade = fadeTimer_ && fadePhase_ == 1;
    StartFadeTimer();
    // The hot fade-in starts only when no press is shown and no down fade is running, so it never
    // cuts a down fade short.
    if (!pressed_ && !downFade) {
        fadeStep_ = 20;
        fadePhase_ = 0;
    }
    Invalidate();
    hot_ = mouseIn_ = true;
}

// On leave, both paths reverse the hot fade. When a press began here and is still held,
// leftWhilePressed_ is set so MouseEnter can resume it.
void TAdvCustomGlowButton::MouseLeave() {
    TDestroyWatch watch(this);
    TCustomControl::MouseLeave();
    if (watch.Destroyed() || !hot_) return;
    hot_ = mouseIn_ = hotDrawing_ = inDropDownArea_ = false;
    if (pressed_ && pressStarted_) {
        pressed_ = false;
        fadeStep_ = -20;
        fadePhase_ = 0;
        leftWhilePressed_ = true;
    } else {
        pressed_ = false;
        // Starting from 100, the hot colour fades out fully, even if the fade-in had not finished.
        hotLevel_ = 100;
        fadeStep_ = -20;
        fadePhase_ = 0;
    }
    Invalidate();
    StartFadeTimer();
}

// True when the press belongs to the drop-down rather than the click. That is the case for any
// drop-down without a split button, for a press in the 13-pixel part of a split button, and for a
// whole non-split push button outside a group.
bool TAdvCustomGlowButton::PressGoesToDropDown(int x, int y) const {
    const bool inArea = GlowInDropDownArea(x, y, GetClientWidth(), GetClientHeight(), dropDownPosition_, 13);
    return (!dropDownButton_ && HasDropDown()) || (dropDownButton_ && dropDownSplit_ && inArea) ||
           (dropDownButton_ && !dropDownSplit_ && style_ == tasButton && groupIndex_ < 1);
}

// Pops the menu below the button, or beside it for ddRight. The point is converted from parent
// coordinates to screen coordinates.
void TAdvCustomGlowButton::PopupDropDownMenu() {
    if (!dropDownMenu_) return;
    TPoint at = dropDownDirection_ == ddRight ? TPoint(GetLeft() + GetWidth(), GetTop())
                                              : TPoint(GetLeft(), GetTop() + GetHeight());
    if (TWinControl* parent = GetParent()) at = parent->ClientToScreen(at);
    dropDownMenu_->Popup(at.x, at.y);
}

// Sets up the press: starts repeat clicking, takes the focus, starts the down fade, then either
// runs the drop-down or presses the face.
void TAdvCustomGlowButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && GetEnabled()) {
        // The repeat timer is created once and kept. Each press restarts it with the initial
        // pause.
        if (repeatClick_) {
            if (!repeatTimer_) {
                repeatTimer_ = new TTimer(this);
                repeatTimer_->OnTimer = [this](TObject*) { RepeatTimerTick(); };
            }
            repeatTimer_->SetInterval(static_cast<unsigned>(std::max(1, initRepeatPause_)));
            repeatTimer_->SetEnabled(true);
        }
        // These flags are set before any handler runs, so a handler that inspects the button
        // already sees it pressed.
        pressed_ = pressStarted_ = captured_ = true;
        // The focus, drop-down, menu and paint handlers may free the button: then the press ends.
        TDestroyWatch watch(this);
        if (GetTabStop() && CanFocus()) SetFocus();
        if (watch.Destroyed()) return;
        StartFadeTimer();
        fadeStep_ = 20;
        fadePhase_ = 1;
        // For the drop-down path, the button is shown hot without the pressed face while the menu
        // is open. Popup blocks until the menu closes, after which the hot state is checked again
        // against the cursor.
        if (PressGoesToDropDown(x, y)) {
            hotDrawing_ = false;
            if (OnDropDown) OnDropDown(this);
            if (watch.Destroyed()) return;
            if (dropDownMenu_) {
                pressed_ = false;
                dropDownShowing_ = true;
                hot_ = true;
                Repaint();
                if (watch.Destroyed()) return;
                PopupDropDownMenu();
                if (watch.Destroyed()) return;
                dropDownShowing_ = false;
                HotRecheck();
                if (watch.Destroyed()) return;
                Repaint();
                if (watch.Destroyed()) return;
            }
            Invalidate();
        } else {
            // A check button toggles on the press itself rather than on release.
            if (style_ == tasCheck) SetDown(!down_);
            if (watch.Destroyed()) return;
            // A button that is not down is drawn pressed. For a check button this follows the
            // toggle above.
            if (!down_) {
                drawState_ = 2;
                Invalidate();
            }
            if (style_ == tasCheck) Repaint();
            if (watch.Destroyed()) return;
            // With tracking on, MouseMove and MouseUp follow the cursor until release.
            tracking_ = true;
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TAdvCustomGlowButton::MouseMove(TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TCustomControl::MouseMove(shift, x, y);
    if (watch.Destroyed()) return;
    if (dropDownButton_) {
        // The hover test uses 12 pixels while the press test uses 13, so the highlighted part is
        // one pixel narrower than the area that opens the menu.
        const bool in = GlowInDropDownArea(x, y, GetClientWidth(), GetClientHeight(), dropDownPosition_, 12);
        if (in != inDropDownArea_) {
            inDropDownArea_ = in;
            Invalidate();
        }
    }
    // While tracking, the face shows pressed only while the cursor is inside. A down check button
    // always stays at 2.
    if (tracking_) {
        int state = down_ ? 4 : 0;
        if (Inside(x, y)) state = down_ ? 4 : 2;
        if (style_ == tasCheck && down_) state = 2;
        if (state != drawState_) {
            drawState_ = state;
            Invalidate();
        }
    } else if (!mouseIn_) {
        // When no enter message has arrived, the cursor position is checked directly.
        HotRecheck();
    }
}

// Finds out whether this button is really under the cursor and sends itself the matching enter or
// leave message. Nothing is done while it is disabled.
void TAdvCustomGlowButton::HotRecheck() {
    if (!GetEnabled()) return;
    POINT p{};
    GetCursorPos(&p);
    const bool over = Vcl::FindControlAtPos(TPoint(p), true) == this;
    if (over == mouseIn_) return;
    mouseIn_ = over;
    Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

void TAdvCustomGlowButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The paint, enter and mouse handlers may free the button: then the release ends.
    TDestroyWatch watch(this);
    // The release starts the down fade-out right away. pressed_ is cleared later by FadeTick when
    // that fade ends.
    if (button == mbLeft) {
        captured_ = false;
        StartFadeTimer();
        fadeStep_ = -20;
        fadePhase_ = 1;
        pressStarted_ = leftWhilePressed_ = false;
        if (tracking_) {
            tracking_ = false;
            const bool inside = Inside(x, y);
            TControlActionLink* link = GetActionLink();
            // A grouped button changes its Down state on release only when no action owns the
            // checked state or group. A release outside restores the look of a down member.
            if (groupIndex_ != 0) {
                if (!LinkHoldsCheckOrGroup(link)) {
                    if (inside) {
                        SetDown(!down_);
                        if (down_) Repaint();
                    } else if (down_) {
                        drawState_ = 4;
                        Repaint();
                    }
                }
            } else {
                // For an ungrouped button the pressed face ends here. A check button released
                // outside undoes the toggle it made on the press.
                drawState_ = 0;
                if (style_ == tasCheck && !inside && down_) SetDown(!down_);
                if (watch.Destroyed()) return;
                Repaint();
                if (watch.Destroyed()) return;
                if (inside) Invalidate();
            }
            if (watch.Destroyed()) return;
            // After the release the cursor may already be elsewhere, so the hot state is checked
            // again.
            HotRecheck();
            if (watch.Destroyed()) return;
        }
    }
    TCustomControl::MouseUp(button, shift, x, y);
    if (watch.Destroyed()) return;
    // Repeat clicking stops when the left button is released.
    if (button == mbLeft && repeatTimer_) repeatTimer_->SetEnabled(false);
    Invalidate();
}

// A nonzero ModalResult is passed to the parent form before the click event.
void TAdvCustomGlowButton::Click() {
    if (modalResult_ != 0)
        if (TCustomForm* form = GetParentForm()) form->SetModalResult(modalResult_);
    TCustomControl::Click();
}

// Drops the menu with the face shown pressed. Without a menu and with no drop-down handler the
// call does nothing. Without a menu but with a drop-down handler it only repaints.
void TAdvCustomGlowButton::DoDropDown() {
    if (!HasDropDown() && !dropDownMenu_) return;
    if (dropDownMenu_) {
        drawState_ = 2;
        TDestroyWatch watch(this);
        if (OnDropDown) OnDropDown(this);
        if (watch.Destroyed()) return;
        Invalidate();
        PopupDropDownMenu();
        if (watch.Destroyed()) return;
        drawState_ = 0;
        Repaint();
        if (watch.Destroyed()) return;
    }
    Invalidate();
}

void TAdvCustomGlowButton::KeyboardPress() {
    // The keyboard version of PressGoesToDropDown without the area test, so a split button always
    // clicks from the keyboard.
    const bool toDropDown = (!dropDownButton_ && HasDropDown()) ||
                            (dropDownButton_ && !dropDownSplit_ && style_ == tasButton && groupIndex_ < 1);
    if (!toDropDown) {
        TDestroyWatch watch(this);
        if (style_ == tasCheck) SetDown(!down_);
        if (watch.Destroyed()) return;
        if (!down_) {
            drawState_ = 2;
            Invalidate();
        }
        if (style_ == tasCheck) Repaint();
        if (!watch.Destroyed()) Click();
    } else if (dropDownMenu_) {
        DoDropDown();
    } else {
        Click();
    }
}

// Handles Enter for the active default button and Escape for the cancel button, and only with no
// Shift, Ctrl or Alt held.
bool TAdvCustomGlowButton::DialogKey(WORD key, TShiftState shift) {
    const bool noShift = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    if (!noShift || !CanFocus()) return false;
    if (!((key == VK_RETURN && activeDefault_) || (key == VK_ESCAPE && cancel_))) return false;
    TDestroyWatch watch(this);
    KeyboardPress();
    if (watch.Destroyed()) return true;
    // The pressed face shown by KeyboardPress is cleared at once, because there is no key-up for a
    // dialog key.
    drawState_ = 0;
    Invalidate();
    return true;
}

// Returns true when the character is an accelerator of the caption, so the dialog stops looking
// for another control.
bool TAdvCustomGlowButton::DialogChar(WORD charCode) {
    if (!IsAccel(charCode, GetCaption()) || !CanFocus()) return false;
    if (HasDropDown() || dropDownMenu_)
        DoDropDown();
    else
        Click();
    return true;
}

void TAdvCustomGlowButton::KeyDown(WORD& key, TShiftState shift) {
    TDestroyWatch watch(this);
    TCustomControl::KeyDown(key, shift);
    if (watch.Destroyed()) return;
    // Enter and Space show the pressed face until KeyUp. F4 opens the drop-down.
    if (key == VK_RETURN || key == VK_SPACE) {
        pressed_ = true;
        drawState_ = 2;
        Repaint();
    } else if (key == VK_F4) {
        DoDropDown();
    }
}

// Any key release clears the pressed face.
void TAdvCustomGlowButton::KeyUp(WORD& key, TShiftState shift) {
    TDestroyWatch watch(this);
    TCustomControl::KeyUp(key, shift);
    if (watch.Destroyed()) return;
    pressed_ = false;
    drawState_ = 0;
    Repaint();
}

// The click for Space and Enter comes from KeyPress, separately from the visual press in KeyDown
// and KeyUp.
void TAdvCustomGlowButton::KeyPress(char& key) {
    TDestroyWatch watch(this);
    TCustomControl::KeyPress(key);
    if (!watch.Destroyed() && (key == ' ' || key == '\r')) Click();
}

void TAdvCustomGlowButton::DoEnter() {
    TDestroyWatch watch(this);
    TCustomControl::DoEnter();
    if (watch.Destroyed()) return;
    focused_ = true;
    Invalidate();
}

void TAdvCustomGlowButton::DoExit() {
    TDestroyWatch watch(this);
    TCustomControl::DoExit();
    if (watch.Destroyed()) return;
    focused_ = pressed_ = false;
    drawState_ = 0;
    Invalidate();
}

void TAdvCustomGlowButton::EnabledChanged() {
    TCustomControl::EnabledChanged();
    Invalidate();
}

void TAdvCustomGlowButton::TextChanged() {
    TCustomControl::TextChanged();
    AutoSizeChanged();
}

void TAdvCustomGlowButton::WndProc(TMessage& msg) {
    TDestroyWatch watch(this);
    TCustomControl::WndProc(msg);
    // A WM_COMMAND whose high word of WParam is 0 is treated as a click.
    if (!watch.Destroyed() && msg.Msg == WM_COMMAND && HIWORD(msg.WParam) == 0) Click();
}

// ---------------------------------------------------------------------------------------------
// 5. Painting

namespace {
// One half of the face: solid fill, then the gradient of its kind (face: upper, mirror: lower).
void FillHalf(TGPGraphics& g, int l, int t, int r, int b, TGDIPGradient kind, TColor color, TColor colorTo,
              bool face) {
    // The box's right and bottom serve as width and height of the fills.
    const TGPRectF fill = MakeRect(F(l), F(t), F(r), F(b));
    {
        TGPSolidBrush solid(ColorToARGB(color));
        g.FillRectangleF(&solid, fill);
    }
    // c1 runs at the top, c2 at the bottom: the face from Color to ColorTo, the mirror from
    // ColorMirrorTo to ColorMirror.
    const ARGB c1 = ColorToARGB(face ? color : colorTo), c2 = ColorToARGB(face ? colorTo : color);
    // The radial fill puts ColorTo at the centre and Color around it. The face's ellipse starts
    // above the box, centred at its top edge. The mirror's ellipse is centred at its bottom edge.
    if (kind == ggRadial) {
        TGPGraphicsPath path;
        const int y = face ? t - (b - t) / 2 + 2 : t;
        path.AddEllipse(F(l), F(y), F(r), F(b));
        TGPPathGradientBrush brush(&path);
        brush.SetCenterPoint(MakePoint(l + (r - l) / 2, face ? t : b));
        brush.SetCenterColor(ColorToARGB(colorTo));
        ARGB surround[1] = {ColorToARGB(color)};
        INT count = 1;
        brush.SetSurroundColors(surround, count);
        g.FillRectangleF(&brush, fill);
        return;
    }
    // The linear fill is vertical, forward diagonal or backward diagonal. Any other non-radial
    // kind falls to backward diagonal.
    const LinearGradientMode mode = kind == ggVertical          ? LinearGradientModeVertical
                                    : kind == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                : LinearGradientModeBackwardDiagonal;
    TGPLinearGradientBrush brush(MakeRect(F(l), F(t), F(r - l), F(b - t)), c1, c2, mode);
    g.FillRectangleF(&brush, fill);
}

// The unselected half of a split button is 10 percent darker on every channel. The border and
// gradients stay.
TGlowColorSet Darker(TGlowColorSet s) {
    s.Color = ChangeColorBrightness(s.Color, -10, -10, -10);
    s.ColorTo = ChangeColorBrightness(s.ColorTo, -10, -10, -10);
    s.ColorMirror = ChangeColorBrightness(s.ColorMirror, -10, -10, -10);
    s.ColorMirrorTo = ChangeColorBrightness(s.ColorMirrorTo, -10, -10, -10);
    return s;
}

// Draws a line through a path instead of directly.
void DrawLine(TGPGraphics& g, TGPPen& pen, double x1, double y1, double x2, double y2) {
    TGPGraphicsPath path;
    path.AddLine(F(x1), F(y1), F(x2), F(y2));
    g.DrawPath(&pen, &path);
}

// A rectangle (x, y, w, h) whose corners are arcs of diameter 2r; a plain rectangle for r = 0.
void AddRoundRect(TGPGraphicsPath& p, double x, double y, double w, double h, int r) {
    // With r = 0 only three sides are added, and CloseFigure draws the fourth.
    if (r <= 0) {
        p.AddLine(F(x), F(y), F(x + w), F(y));
        p.AddLine(F(x + w), F(y), F(x + w), F(y + h));
        p.AddLine(F(x + w), F(y + h), F(x), F(y + h));
        p.CloseFigure();
        return;
    }
    const double d = 2.0 * r;
    // Arcs run clockwise from the top-left corner. With r = 3 each corner is a 6 by 6 quarter
    // ellipse.
    p.AddArc(F(x), F(y), F(d), F(d), 180, 90);
    p.AddArc(F(x + w - d), F(y), F(d), F(d), 270, 90);
    p.AddArc(F(x + w - d), F(y + h - d), F(d), F(d), 0, 90);
    p.AddArc(F(x), F(y + h - d), F(d), F(d), 90, 90);
    p.CloseFigure();
}

// Draws the border for the button's place in a group. A standalone button gets a closed frame.
// Left, middle and right segments leave open the edges shared with a neighbour and draw a slightly
// darker dividing line there.
void DrawFrame(TGPGraphics& g, TColor color, TButtonPosition position, int W, int H, int r, bool hotOrDown) {
    TGPPen pen(ColorToARGB(color), 1);
    const TColor darkColor = ChangeColorBrightness(color, -5, -5, -5);
    TGPPen dark(ColorToARGB(darkColor), 1);
    // Width and height are reduced by one, so the 1-pixel pen stays inside the client area.
    const double w = W - 1, h = H - 1, d = 2.0 * r;
    // The left edge of middle and right segments is a full dark line while hot or down. Otherwise
    // it is a short light line that stops 2 pixels from top and bottom.
    auto leftSide = [&] {
        if (hotOrDown) {
            DrawLine(g, dark, 0, 0, 0, h);
        } else {
            TGPPen light(ColorToARGB(0xE6E6E6), 1);
            DrawLine(g, light, 0, 2, 0, H - 3);
        }
    };
    switch (position) {
    case bpStandalone: {
        TGPGraphicsPath path;
        AddRoundRect(path, 0, 0, w, h, r);
        g.DrawPath(&pen, &path);
        break;
    }
    case bpLeft: {
        TGPGraphicsPath path;
        path.AddLine(F(w), F(0), F(r), F(0));
        // The negative sweep runs the arcs counter-clockwise, following the path from the right
        // edge round the left corners.
        if (r > 0) path.AddArc(0, 0, F(d), F(d), 270, -90);
        path.AddLine(0, F(r), 0, F(h - r));
        if (r > 0) path.AddArc(0, F(h - d), F(d), F(d), 180, -90);
        path.AddLine(F(r), F(h), F(w), F(h));
        g.DrawPath(&pen, &path);
        DrawLine(g, dark, w, 0, w, h);
        break;
    }
    case bpMiddle:
        // The top and bottom lines start at -1, so they meet the previous segment with no gap.
        DrawLine(g, pen, -1, 0, w, 0);
        DrawLine(g, pen, -1, h, w, h);
        DrawLine(g, dark, w, 0, w, h);
        leftSide();
        break;
    case bpRight: {
        TGPGraphicsPath path;
        path.AddLine(0, 0, F(w - r), 0);
        if (r > 0) path.AddArc(F(w - d), 0, F(d), F(d), 270, 90);
        path.AddLine(F(w), F(r), F(w), F(h - r));
        if (r > 0) path.AddArc(F(w - d), F(h - d), F(d), F(d), 0, 90);
        path.AddLine(F(w - r), F(h), 0, F(h));
        g.DrawPath(&pen, &path);
        leftSide();
        break;
    }
    }
}

// Layouts that put the picture beside the caption rather than above or below it.
bool HorizontalLayout(TButtonLayout l) {
    return l == blGlyphLeft || l == blGlyphRight || l == blGlyphLeftAdjusted || l == blGlyphRightAdjusted;
}

// The caption's GDI+ font: the family, or "Arial" when GDI+ does not know it.
struct TGlowFont {
    std::unique_ptr<TGPFontFamily> Family;
    std::unique_ptr<TGPFont> Font;
    // Maps bold, italic and underline to the GDI+ style. Strike-out is not carried over.
    explicit TGlowFont(TFont* font) {
        const TFontStyles st = font->GetStyle();
        const INT style = (st.Contains(fsBold) ? FontStyleBold : 0) |
                          (st.Contains(fsItalic) ? FontStyleItalic : 0) |
                          (st.Contains(fsUnderline) ? FontStyleUnderline : 0);
        Family = std::make_unique<TGPFontFamily>(ToWideString(font->GetName()).c_str());
        Font = std::make_unique<TGPFont>(Family.get(), F(font->GetSize()), style, UnitPoint);
        const Status st1 = Font->GetLastStatus();
        // When GDI+ reports the family or style as unavailable, the font is rebuilt in the
        // fallback family with the same size and style.
        if (st1 == FontFamilyNotFound || st1 == FontStyleNotFound) {
            Family = std::make_unique<TGPFontFamily>(ToWideString("Arial").c_str());
            Font = std::make_unique<TGPFont>(Family.get(), F(font->GetSize()), style, UnitPoint);
        }
    }
};

// Returns an empty rectangle for empty text, so callers can use zero width and height without a
// special case.
TGPRectF MeasureText(TGPGraphics& g, const AnsiString& text, TFont* font, const TGPRectF& layout,
                     TGPStringFormat* format) {
    if (text.empty()) return TGPRectF{};
    TGlowFont f(font);
    const WideString wide = ToWideString(text);
    TGPRectF box{};
    g.MeasureString(wide.c_str(), static_cast<INT>(wide.size()), f.Font.get(), layout, format, box);
    return box;
}

void DrawText(TGPGraphics& g, const AnsiString& text, TFont* font, const TGPRectF& rect,
              TGPStringFormat* format, ARGB color) {
    if (text.empty()) return;
    TGlowFont f(font);
    TGPSolidBrush brush(color);
    const WideString wide = ToWideString(text);
    g.DrawStringW(wide.c_str(), static_cast<INT>(wide.size()), f.Font.get(), rect, format, &brush);
}

// The small drop-down arrow pointing down or right, with its white shadow pixels.
void DrawArrow(TCanvas* c, int x, int y, bool down, TColor color) {
    // The arrow is drawn with the GDI canvas, where LineTo stops short of its end point. The down
    // arrow is therefore rows of 5, 3 and 1 pixels.
    c->GetPen()->SetColor(color);
    c->GetPen()->SetWidth(1);
    if (down) {
        c->MoveTo(x, y);
        c->LineTo(x + 5, y);
        c->MoveTo(x + 1, y + 1);
        c->LineTo(x + 4, y + 1);
        c->SetPixel(x + 2, y + 2, color);
        // White pixels next to the arrow form its shadow.
        for (const TPoint& p : {TPoint(x, y + 1), TPoint(x + 4, y + 1), TPoint(x + 1, y + 2),
                                TPoint(x + 3, y + 2), TPoint(x + 2, y + 3)})
            c->SetPixel(p.x, p.y, clWhite);
    } else {
        c->MoveTo(x, y);
        c->LineTo(x, y + 5);
        c->MoveTo(x + 1, y + 1);
        c->LineTo(x + 1, y + 4);
        c->SetPixel(x + 2, y + 2, color);
        for (const TPoint& p : {TPoint(x + 2, y + 1), TPoint(x + 1, y + 4), TPoint(x + 3, y + 2)})
            c->SetPixel(p.x, p.y, clWhite);
    }
}
} // namespace

// Fixes up the draw state, measures the content when an auto size is pending, draws the face, and
// only then changes the bounds. The new bounds bring about a second paint at the new size.
void TAdvCustomGlowButton::Paint() {
    // The flag stops a nested paint, for example one caused by Repaint in a handler, from drawing
    // over a paint already in progress.
    if (painting_) return;
    // The paint handler may free the button: then the flag goes with it.
    TWatchedFlag painting(this, painting_, true);
    TCanvas* canvas = GetCanvas();
    // A transparent button shows the parent's background unless it is hot.
    if (transparent_ && !hot_) PaintParentBackground(canvas);
    if (!GetEnabled()) {
        drawState_ = 1;
        tracking_ = false;
    } else if (drawState_ == 1) {
        // When the button is enabled again, the disabled state becomes 4 for a down group member
        // and 0 otherwise.
        drawState_ = down_ && groupIndex_ != 0 ? 4 : 0;
    }
    // A down check button always paints as state 2, whatever the mouse handlers left.
    if (style_ == tasCheck && down_) drawState_ = 2;
    TSize wanted{GetWidth(), GetHeight()};
    // The measuring pass draws nothing and only fills content with the picture and text size.
    if (autoSize_ && autoSizePending_) {
        autoSizePending_ = false;
        TSize content{};
        DrawGlow(canvas, true, &content);
        wanted = GlowAutoSize(content.cx, content.cy, spacing_, marginHorz_, marginVert_, dropDownButton_,
                              dropDownPosition_);
    }
    DrawGlow(canvas, false, nullptr);
    AfterPaint();
    if (OnDrawButton) {
        OnDrawButton(this, canvas, GetClientRect(), drawState_ == 2 ? gsDown : hot_ ? gsHot : gsNormal);
        if (painting.Destroyed()) return;
    }
    // Bounds change only after drawing and only when the size differs, so a stable size does not
    // loop.
    if (wanted.cx != GetWidth() || wanted.cy != GetHeight()) {
        SetBounds(GetLeft(), GetTop(), wanted.cx, wanted.cy);
        Invalidate();
    }
}

// Paints the face halves and border, the focus frame, the caption and notes, the picture, and the
// drop-down part. When measuring is true, nothing is drawn: the caption and picture size go into
// content, and the function returns.
void TAdvCustomGlowButton::DrawGlow(TCanvas* canvas, bool measuring, TSize* content) {
    const int W = GetClientWidth(), H = GetClientHeight(), h2 = H / 2;
    int W2 = W, H2 = H;
    // W2 and H2 are the area left for caption and picture after the 13-pixel drop-down part.
    if (dropDownButton_) (dropDownPosition_ == dpRight ? W2 : H2) -= 13;
    const TGlowColorSet set = CurrentColors();
    // A transparent button paints its face only while hot, hot-focused or pressed.
    const bool halves = !transparent_ || hot_ ||
                        (focused_ && (focusType_ == ftHot || focusType_ == ftHotBorder)) || drawState_ == 2;
    // The halves split only for a split drop-down button with a pressed or hot look.
    const bool split = dropDownButton_ && dropDownSplit_ && set.PressedLook;
    // Rounded corners use a radius of 3, so arcs of diameter 6.
    const int r = rounded_ ? 3 : 0;
    TGPGraphics g(canvas->GetHandle());

    if (halves && !measuring) {
        auto mirror = [&](const TGlowColorSet& s, int l, int t, int rr, int b) {
            FillHalf(g, l, t, rr, b, s.GradientMirror, s.ColorMirror, s.ColorMirrorTo, false);
        };
        auto face = [&](const TGlowColorSet& s, int l, int t, int rr, int b, TGDIPGradient kind) {
            FillHalf(g, l, t, rr, b, kind, s.Color, s.ColorTo, true);
        };
        if (!split) {
            // The mirror is filled first from one pixel above the middle, and the upper face is
            // painted over it. For H = 41, h2 = 20: the mirror covers 19..41 and the face 0..21.
            mirror(set, 0, h2 - 1, W, H);
            face(set, 0, 0, W, H - h2, set.Gradient);
        } else {
            // The half under the cursor keeps the full colours and the other half is darkened.
            // Over the part, it gets the face gradient. Otherwise it is filled radially.
            const bool overPart = inDropDownArea_ && (mouseIn_ || pressStarted_);
            const TGlowColorSet dark = Darker(set);
            const TGlowColorSet& main = overPart ? set : dark;
            const TGlowColorSet& part = overPart ? dark : set;
            const TGDIPGradient partKind = overPart ? part.Gradient : ggRadial;
            if (dropDownPosition_ == dpRight) {
                mirror(main, 0, h2 - 1, W - 12, H);
                face(main, 0, 0, W - 12, H - h2, main.Gradient);
                face(part, W - 12, 0, W, H - h2, partKind);
                mirror(part, W - 12, h2 - 1, W, H);
            } else {
                // For a bottom part the main halves are centred on the area above the 12-pixel
                // part, and the part itself gets only a face fill.
                const int gap = (H - 12) / 2;
                mirror(main, 0, gap - 1, W, H - 12);
                face(main, 0, 0, W, H - 12 - gap, main.Gradient);
                face(part, 0, H - 12, W, H, partKind);
            }
        }
        if (HasBorder()) {
            g.SetSmoothingMode(SmoothingModeAntiAlias);
            // The frame is drawn after the fills so the halves do not cover it, with the darker
            // edges when hot or down.
            DrawFrame(g, set.BorderColor, position_, W, H, r, hot_ || down_);
        }
    }
    // A solid inner frame is drawn one pixel in, then a dotted frame two pixels in. Both are drawn
    // even on a transparent, unhot button.
    if (ShowFocusBorder() && !measuring) {
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        {
            TGPPen pen(ColorToARGB(0xE4AD89), 1);
            TGPGraphicsPath path;
            AddRoundRect(path, 1, 1, W - 3, H - 3, r);
            g.DrawPath(&pen, &path);
        }
        TGPPen dots(ColorToARGB(clGray), 1);
        dots.SetDashStyle(DashStyleDot);
        TGPGraphicsPath path;
        AddRoundRect(path, 2, 2, W - 5, H - 5, r);
        g.DrawPath(&dots, &path);
    }

    // The picture: the descendant's glyph, the picture of the state, or the image-list image.
    TBitmap glyph;
    // The glyph starts as a single transparent pixel. A glyph counts only when DrawGlyph makes it
    // larger than 1 pixel in both width and height.
    glyph.SetPixelFormat(pf32bit);
    glyph.SetSize(1, 1);
    std::memset(glyph.ScanLine(0), 0, 4);
    DrawGlyph(&glyph);
    const bool hasGlyph = glyph.GetWidth() > 1 && glyph.GetHeight() > 1;
    // Picture priority: the disabled picture when disabled, then the hot picture when hot, then
    // the normal one. Image lists are chosen in the same order, each only if assigned.
    TGDIPPicture* picture = !GetEnabled() && !disabledPicture_->GetEmpty() ? disabledPicture_.get()
                            : hot_ && !hotPicture_->GetEmpty()             ? hotPicture_.get()
                                                                           : picture_.get();
    TCustomImageList* list = !GetEnabled() && disabledImages_ ? disabledImages_
                             : hot_ && hotImages_             ? hotImages_
                                                              : images_;
    int pw = 0, ph = 0;
    // Source priority: glyph, then picture, then image list, and a list only with a non-negative
    // ImageIndex.
    enum { pkNone, pkGlyph, pkPicture, pkList } kind = pkNone;
    if (hasGlyph) {
        pw = glyph.GetWidth();
        ph = glyph.GetHeight();
        kind = pkGlyph;
    } else if (!picture->GetEmpty() && picture->GetImageSizes()) {
        pw = picture->GetWidth();
        ph = picture->GetHeight();
        kind = pkPicture;
    } else if (list && imageIndex_ >= 0) {
        pw = list->GetWidth();
        ph = list->GetHeight();
        kind = pkList;
    }
    const AnsiString caption = showCaption_ ? GlassButtonCaptionText(GetCaption()) : AnsiString();
    const bool withCaption = !caption.empty();
    const AnsiString notes = notes_->Count() > 0 ? notes_->GetText() : AnsiString();
    const bool withNotes = !notes.empty() && notes.find_first_not_of("\r\n") != AnsiString::npos;
    // Notes that hold more than line breaks force the left-adjusted layout, with the notes below
    // the caption.
    const TButtonLayout layout = withNotes ? blGlyphLeftAdjusted : layout_;
    const bool horizontal = HorizontalLayout(layout);
    // The spacing joins the picture size only when a caption sits beside or below it. For a
    // 16-pixel picture with spacing 2, pw2 is 18.
    const int pw2 = withCaption && horizontal && pw >= 1 ? pw + spacing_ : pw;
    const int ph2 =
        withCaption && (layout == blGlyphTop || layout == blGlyphTopAdjusted) && ph >= 1 ? ph + spacing_ : ph;

    // The caption font: the button's, with the system face when it does not follow its parent.
    TFont font;
    font.Assign(GetFont());
    // The system font applies only when the button does not use its parent's font.
    if (!GetParentFont() && appearance_->GetSystemFont())
        font.SetName(IsVistaOrLater() ? "Segoe UI" : "Tahoma");
    // Wrapping is turned off unless WordWrap is set. The adjusted layouts align the text to the
    // near or far edge.
    TGPStringFormat format(wordWrap_ ? 0 : StringFormatFlagsNoWrap, LANG_NEUTRAL);
    format.SetAlignment(layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                        : layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                         : StringAlignmentCenter);
    format.SetLineAlignment(layout == blGlyphTopAdjusted      ? StringAlignmentNear
                            : layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                              : StringAlignmentCenter);
    format.SetHotkeyPrefix(HotkeyPrefixShow);
    format.SetTrimming(trimming_);
    g.SetTextRenderingHint(antiAlias_ == aaClearType ? TextRenderingHintClearTypeGridFit
                                                     : TextRenderingHintAntiAlias);
    // When measuring, the text gets a large area so its natural size is found. When painting, it
    // is fitted to the face less the drop-down part.
    const TGPRectF area = measuring ? MakeRect(0, 0, 4096, 4096) : MakeRect(0, 0, F(W2), F(H2));
    const TGPRectF box = withCaption ? MeasureText(g, caption, &font, area, &format) : TGPRectF{};
    const TGPRectF notesBox = withNotes ? MeasureText(g, notes, notesFont_.get(), area, &format) : TGPRectF{};
    const double tw = box.Width, th = box.Height, nw = notesBox.Width, nh = notesBox.Height;

    if (measuring) {
        if (!content) return;
        // Content for a horizontal layout is text width plus pw2 plus spacing, and the taller of
        // picture and caption plus notes. For example, a 40 by 16 caption and an 18 by 16 picture
        // give 60 by 18.
        if (!withCaption)
            *content = TSize{pw2, ph2};
        else if (horizontal)
            *content = TSize{std::max(Round(tw), Round(nw)) + pw2 + spacing_,
                             std::max(ph2 + spacing_, Round(th) + Round(nh) + spacing_)};
        else
            *content = TSize{std::max(Round(tw), pw2) + spacing_, Round(th) + ph2 + spacing_};
        return;
    }

    // Placement as the glass button's, with this button's spacing inside pw' and ph'.
    const int pwArg = pw2 >= 3 ? pw2 - 2 : pw2;
    TGlassButtonPlacement place =
        GlassButtonPlacement(layout, false, true, W2, H2, pwArg, ph2, withCaption, box.X, tw, th);
    // For the left-adjusted layout the picture is moved left of the text by half of pw2, and is
    // never closer than 2 pixels to the edge.
    if (layout == blGlyphLeftAdjusted && withCaption) place.PictureX = std::max(2, Round(box.X - pw2 / 2));
    if (withCaption) {
        // Text is gray when disabled and the font colour otherwise. The notes always use their own
        // font colour.
        const ARGB textColor = GetEnabled() ? ColorToARGB(font.GetColor()) : ColorToARGB(clGray);
        TGPRectF rect = place.Caption;
        if (withNotes) {
            format.SetLineAlignment(StringAlignmentNear);
            // Caption and notes together are centred vertically in the caption rectangle. For
            // example, height 41, th 16 and nh 14 start the caption 5.5 pixels down.
            rect.Y += F((rect.Height - Round(th) - Round(nh)) / 2);
        }
        DrawText(g, caption, &font, rect, &format, textColor);
        if (withNotes) {
            rect.Y += F(Round(th));
            DrawText(g, notes, notesFont_.get(), rect, &format, ColorToARGB(notesFont_->GetColor()));
        }
    }
    TPoint at(place.PictureX, place.PictureY);
    // Without a caption the picture is centred on its own, ignoring the placement.
    if (!withCaption) at = GlowCentredPicture(W2, H2, pw, ph, dropDownButton_, dropDownPosition_);
    switch (kind) {
    case pkGlyph:
        DrawAlphaBitmap(canvas, at.x, at.y, &glyph);
        break;
    case pkPicture:
        picture->Draw(canvas, TRect(at.x, at.y, at.x + pw, at.y + ph));
        break;
    case pkList:
        // A list item is drawn enabled when the button is, or when it comes from the disabled
        // list.
        list->Draw(canvas, at.x, at.y, imageIndex_, GetEnabled() || list == disabledImages_);
        break;
    case pkNone:
        break;
    }
    canvas->GetBrush()->SetStyle(bsClear);

    if (dropDownButton_) {
        const bool right = dropDownPosition_ == dpRight;
        // A split drop-down button gets a divider in the border colour at the edge of its 13-pixel
        // part.
        if (split) {
            canvas->GetPen()->SetColor(set.BorderColor);
            if (right) {
                canvas->MoveTo(W - 13, 0);
                canvas->LineTo(W - 13, H);
            } else {
                canvas->MoveTo(0, H - 13);
                canvas->LineTo(W, H - 13);
            }
        }
        const int ax = right ? W - 13 : 0, ay = right ? 0 : H - 13;
        const int partW = right ? 13 : W, partH = right ? H : 13;
        // The 5-pixel arrow is centred in the part. For a right part with H = 41, x = W - 9 and y
        // = 19 + 1 = 20.
        const int x = ax + (partW - 5) / 2;
        int y = ay + (partH - 3) / 2 + 1;
        // With a caption beside a right part, the arrow lines up with the caption's vertical
        // centre.
        if (right && withCaption) y = Round(place.Caption.Y + (place.Caption.Height + th) / 2) - 8;
        DrawArrow(canvas, x, y, dropDownDirection_ == ddDown, GetEnabled() ? clBlack : clGray);
    }
}
