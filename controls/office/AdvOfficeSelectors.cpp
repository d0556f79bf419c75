// The selectors' painting routines, appearances, tool items and pure layout rules.
#include "office/AdvOfficeSelectors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Rounds with the current floating-point rounding mode, which by default sends ties to the even
// neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
int Round(double v) {
    return static_cast<int>(std::nearbyint(v));
}
// Narrows a coordinate to the REAL type that the GDI+ path and brush calls take.
REAL F(double v) {
    return static_cast<REAL>(v);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Painting routines

void DrawGradient(TCanvas* canvas, TColor from, TColor to, bool horizontal, const TRect& r, int steps) {
    // A zero or negative step count is treated as one band, so the division below never divides by
    // zero.
    if (steps <= 0) steps = 1;
    const TColor a = ColorToRGB(from), b = ColorToRGB(to);
    double step[3];
    // Per-channel increment, taken byte by byte after ColorToRGB has resolved system colours. For
    // example, from 0 to 255 over 4 steps gives 63.75. The last band is therefore from plus
    // (steps-1) steps, which is 191 in that example.
    for (int ch = 0; ch < 3; ++ch)
        step[ch] = (static_cast<int>((b >> (8 * ch)) & 0xFF) - static_cast<int>((a >> (8 * ch)) & 0xFF)) /
                   static_cast<double>(steps);
    // Band thickness may be fractional. For example, a 100-pixel width over 64 steps gives 1.5625
    // pixels per band.
    const double band = (horizontal ? r.Width() : r.Height()) / static_cast<double>(steps);
    for (int i = 0; i < steps; ++i) {
        TColor c = 0;
        for (int ch = 0; ch < 3; ++ch)
            c |= static_cast<TColor>(
                     std::clamp(static_cast<int>((a >> (8 * ch)) & 0xFF) + Round(i * step[ch]), 0, 255))
                 << (8 * ch);
        canvas->GetPen()->SetColor(c);
        canvas->GetPen()->SetStyle(psSolid);
        canvas->GetBrush()->SetColor(c);
        canvas->GetBrush()->SetStyle(bsSolid);
        const int offset = Round(i * band);
        if (horizontal)
            canvas->Rectangle(r.Left + offset, r.Top, r.Left + offset + Round(band) + 1, r.Bottom);
        else
            canvas->Rectangle(r.Left, r.Top + offset, r.Right, r.Top + offset + Round(band) + 1);
    }
}

void DrawCross(TCanvas* canvas, const TRect& r, TColor color, int s) {
    // Offsets centre an s-by-s cross in r, and dy lifts it one pixel above the true centre.
    const int dx = (r.Right - r.Left - s) / 2, dy = (r.Bottom - r.Top - s) / 2 - 1;
    const int L = r.Left, T = r.Top;
    canvas->GetPen()->SetColor(color);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetWidth(1);
    // Each diagonal is drawn twice, one pixel apart, to get a two-pixel stroke. The end points run
    // one pixel past s because LineTo leaves out its final pixel.
    canvas->MoveTo(L + dx, T + s + dy);
    canvas->LineTo(L + s + 1 + dx, T + dy);
    canvas->MoveTo(L + 1 + dx, T + s + dy);
    canvas->LineTo(L + s + dx, T + dy);
    canvas->MoveTo(L + dx, T + 1 + dy);
    canvas->LineTo(L + s + 1 + dx, T + 1 + s + dy);
    canvas->MoveTo(L + 1 + dx, T + 1 + dy);
    canvas->LineTo(L + s + dx, T + 1 + s + dy);
}

namespace {
// Traces a closed rectangle clockwise from the top edge, turning each corner with a quarter arc of
// diameter 2r.
void AddRoundedOutline(TGPGraphicsPath& p, double x, double y, double w, double h, double r) {
    const double d = 2 * r;
    p.AddLine(F(x + r), F(y), F(x + w - d), F(y));
    p.AddArc(F(x + w - d), F(y), F(d), F(d), 270, 90);
    p.AddLine(F(x + w), F(y + r), F(x + w), F(y + h - d));
    p.AddArc(F(x + w - d), F(y + h - d), F(d), F(d), 0, 90);
    p.AddLine(F(x + w - d), F(y + h), F(x + r), F(y + h));
    p.AddArc(F(x), F(y + h - d), F(d), F(d), 90, 90);
    p.AddLine(F(x), F(y + h - d), F(x), F(y + r));
    p.AddArc(F(x), F(y), F(d), F(d), 180, 90);
    p.CloseFigure();
}

// Maps only the vertical and forward-diagonal cases. Every other value becomes backward diagonal,
// so callers handle ggRadial before they reach this.
LinearGradientMode ModeOf(TGDIPGradient g) {
    return g == ggVertical          ? LinearGradientModeVertical
           : g == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                    : LinearGradientModeBackwardDiagonal;
}
} // namespace

void DrawVistaGradient(TCanvas* canvas, const TRect& rc, TColor color, TColor colorTo, TColor mirror,
                       TColor mirrorTo, TColor border, TGDIPGradient gradient, TGDIPGradient gradientMirror,
                       bool /*enabled*/, bool rounded) {
    const int L = rc.Left, T = rc.Top, R = rc.Right, B = rc.Bottom;
    // With an odd height the lower half gets the extra row. For example, H = 21 gives h2 = 10, so
    // the lower half covers rows 10 to 20 and the upper half covers rows 0 to 9.
    const int W = R - L, H = B - T, h2 = H / 2, w2 = W / 2;
    TGPGraphics g(canvas->GetHandle());
    // Lower half.
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(mirror);
    canvas->FillRect(TRect(L, T + h2, R, B));
    if (gradientMirror == ggRadial) {
        TGPGraphicsPath path;
        // The radial brush uses a full-height ellipse whose top sits at the middle line, with its
        // centre colour placed at the middle of the bottom edge.
        path.AddEllipse(F(L), F(T + h2), F(W), F(H));
        TGPPathGradientBrush brush(&path);
        brush.SetCenterPoint(MakePoint(L + w2, B));
        brush.SetCenterColor(ColorToARGB(mirrorTo));
        ARGB surround[1] = {ColorToARGB(mirror)};
        INT n = 1;
        brush.SetSurroundColors(surround, n);
        g.FillRectangle(&brush, F(L + 1), F(T + h2), F(W - 1), F(h2));
    } else {
        TGPLinearGradientBrush brush(MakeRect(F(L), F(T + h2), F(W), F(h2)), ColorToARGB(mirror),
                                     ColorToARGB(mirrorTo), ModeOf(gradientMirror));
        g.FillRectangle(&brush, F(L + 1), F(T + h2 + 1), F(W - 1), F(h2 - 1));
    }
    // Upper half.
    canvas->GetBrush()->SetColor(color);
    canvas->FillRect(TRect(L, T, R, T + h2));
    if (gradient == ggRadial) {
        TGPGraphicsPath path;
        // This mirrors the lower half: the ellipse is shifted up by h2 so that the centre colour
        // sits at the middle of the top edge.
        path.AddEllipse(F(L), F(T - h2), F(W), F(H));
        TGPPathGradientBrush brush(&path);
        brush.SetCenterPoint(MakePoint(L + w2, T));
        brush.SetCenterColor(ColorToARGB(colorTo));
        ARGB surround[1] = {ColorToARGB(color)};
        INT n = 1;
        brush.SetSurroundColors(surround, n);
        g.FillRectangle(&brush, F(L + 1), F(T + 1), F(W - 1), F(H - h2 - 1));
    } else {
        // A vertical gradient spans only the upper half (plus one row), while diagonal modes are
        // laid out over the whole control height.
        const TGPRectF over =
            gradient == ggVertical ? MakeRect(F(L), F(T), F(W), F(h2 + 1)) : MakeRect(F(L), F(T), F(W), F(H));
        TGPLinearGradientBrush brush(over, ColorToARGB(color), ColorToARGB(colorTo), ModeOf(gradient));
        g.FillRectangle(&brush, F(L + 1), F(T + 1), F(W - 1), F(h2));
    }
    // Anti-aliasing is switched on only after the fills, so it affects the border outline alone.
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    // With clNone no border is drawn at all.
    if (border != clNone) {
        TGPPen pen(ColorToARGB(border), 1);
        TGPGraphicsPath path;
        if (rounded) {
            AddRoundedOutline(path, L, T, W - 1, H - 1, 3);
        } else {
            // Three explicit edges are added, and CloseFigure supplies the left edge back to the
            // starting point.
            path.AddLine(F(L), F(T), F(L + W - 1), F(T));
            path.AddLine(F(L + W - 1), F(T), F(L + W - 1), F(T + H - 1));
            path.AddLine(F(L + W - 1), F(T + H - 1), F(L), F(T + H - 1));
            path.CloseFigure();
        }
        g.DrawPath(&pen, &path);
    }
}

// ---------------------------------------------------------------------------------------------
// Appearances

VCL_REGISTER_CLASS(TSelectionAppearance) {
    using T = TSelectionAppearance;
    // Registers the persisted text colours and the Rounded flag, each with its default value.
    b.Color("TextColor", &T::GetTextColor, &T::SetTextColor, clBlack)
        .Color("TextColorHot", &T::GetTextColorHot, &T::SetTextColorHot, clWhite)
        .Color("TextColorDown", &T::GetTextColorDown, &T::SetTextColorDown, clWhite)
        .Color("TextColorChecked", &T::GetTextColorChecked, &T::SetTextColorChecked, clBlack)
        .Color("TextColorDisabled", &T::GetTextColorDisabled, &T::SetTextColorDisabled, clGray)
        .Bool("Rounded", &T::GetRounded, &T::SetRounded, false);
}

void TSelectionAppearance::Assign(const TPersistent* source) {
    // The base appearance copies its own properties first. The text colours and Rounded are taken
    // only when the source is also a TSelectionAppearance.
    TGlowButtonAppearance::Assign(source);
    if (auto* s = dynamic_cast<const TSelectionAppearance*>(source)) {
        SetTextColor(s->TextColor_);
        SetTextColorHot(s->TextColorHot_);
        SetTextColorDown(s->TextColorDown_);
        SetTextColorChecked(s->TextColorChecked_);
        SetTextColorDisabled(s->TextColorDisabled_);
        SetRounded(s->Rounded_);
    }
}

namespace {
// The same name list serves both gradient enums of the Vista background classes.
const std::initializer_list<const char*> gradientNames = {"ggRadial", "ggVertical", "ggDiagonalForward",
                                                          "ggDiagonalBackward"};
}

VCL_REGISTER_CLASS(TVistaBackground) {
    using T = TVistaBackground;
    b.Int("Steps", &T::GetSteps, &T::SetSteps, 64)
        .Color("Color", &T::GetColor, &T::SetColor, clWhite)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo, clWhite)
        .Color("ColorMirror", &T::GetColorMirror, &T::SetColorMirror, clSilver)
        .Color("ColorMirrorTo", &T::GetColorMirrorTo, &T::SetColorMirrorTo, clWhite)
        .Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, clGray)
        .Enum("GradientMirror", &T::GetGradientMirror, &T::SetGradientMirror, gradientNames, ggVertical)
        .Enum("Gradient", &T::GetGradient, &T::SetGradient, gradientNames, ggVertical);
}

void TVistaBackground::Assign(const TPersistent* source) {
    // A source of any other class is passed up to TPersistent::Assign instead of being copied.
    auto* s = dynamic_cast<const TVistaBackground*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    Steps_ = s->Steps_;
    Color_ = s->Color_;
    ColorTo_ = s->ColorTo_;
    ColorMirror_ = s->ColorMirror_;
    ColorMirrorTo_ = s->ColorMirrorTo_;
    BorderColor_ = s->BorderColor_;
    // The two gradients are copied through their setters, while the other fields are written
    // directly.
    SetGradient(s->Gradient_);
    SetGradientMirror(s->GradientMirror_);
}

VCL_REGISTER_CLASS(TVistaBackgroundHot) {
    using T = TVistaBackgroundHot;
    // The hot fields are plain public members, so each is registered through a pointer-to-member
    // getter and setter pair.
    auto field = [&](const char* name, TColor T::*m, TColor def) {
        b.Color(
            name, [m](T* o) { return o->*m; }, [m](T* o, TColor v) { o->*m = v; }, def);
    };
    field("ColorHot", &T::ColorHot, 0xF5F0E1);
    field("ColorHotTo", &T::ColorHotTo, 0xF9D2B2);
    field("ColorMirrorHot", &T::ColorMirrorHot, 0xF5C8AD);
    field("ColorMirrorHotTo", &T::ColorMirrorHotTo, 0xFFF8F4);
    field("BorderColorHot", &T::BorderColorHot, 0xFF0000);
    b.Enum(
         "GradientHot", [](T* o) { return o->GradientHot; },
         [](T* o, TGDIPGradient v) { o->GradientHot = v; }, gradientNames, ggRadial)
        .Enum(
            "GradientMirrorHot", [](T* o) { return o->GradientMirrorHot; },
            [](T* o, TGDIPGradient v) { o->GradientMirrorHot = v; }, gradientNames, ggRadial);
}

void TVistaBackgroundHot::Assign(const TPersistent* source) {
    // The base part is copied first. A plain TVistaBackground source leaves all hot fields
    // unchanged.
    TVistaBackground::Assign(source);
    if (auto* s = dynamic_cast<const TVistaBackgroundHot*>(source)) {
        ColorHot = s->ColorHot;
        ColorHotTo = s->ColorHotTo;
        ColorMirrorHot = s->ColorMirrorHot;
        ColorMirrorHotTo = s->ColorMirrorHotTo;
        BorderColorHot = s->BorderColorHot;
        GradientHot = s->GradientHot;
        GradientMirrorHot = s->GradientMirrorHot;
    }
}

VCL_REGISTER_CLASS(TGradientBackground) {
    using T = TGradientBackground;
    b.Int("Steps", &T::GetSteps, &T::SetSteps, 64)
        .Color("Color", &T::GetColor, &T::SetColor, clWhite)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo, clBtnFace)
        .Enum("Direction", &T::GetDirection, &T::SetDirection, {"gdVertical", "gdHorizontal"}, gdHorizontal)
        .Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, clNone);
}

void TGradientBackground::Assign(const TPersistent* source) {
    auto* s = dynamic_cast<const TGradientBackground*>(source);
    // Unlike TVistaBackground, a source of another class is ignored silently and nothing is
    // changed.
    if (!s) return;
    Color_ = s->Color_;
    ColorTo_ = s->ColorTo_;
    Direction_ = s->Direction_;
    Steps_ = s->Steps_;
    BorderColor_ = s->BorderColor_;
}

VCL_REGISTER_CLASS(TGradientCaption) {
    using T = TGradientCaption;
    b.Color("TextColor", &T::GetTextColor, &T::SetTextColor, clWhite)
        .Color("TextColorDown", &T::GetTextColorDown, &T::SetTextColorDown, clBlack)
        .Color("TextColorHot", &T::GetTextColorHot, &T::SetTextColorHot, clBlack)
        .Object("ButtonAppearance", &T::GetButtonAppearance);
}

TGradientCaption::TGradientCaption() {
    // The caption replaces the background defaults with its own colour and no end colour.
    Color_ = 0xC9662A;
    ColorTo_ = clNone;
}

void TGradientCaption::Assign(const TPersistent* source) {
    TGradientBackground::Assign(source);
    if (auto* s = dynamic_cast<const TGradientCaption*>(source)) {
        textColor_ = s->textColor_;
        textColorDown_ = s->textColorDown_;
        textColorHot_ = s->textColorHot_;
        // The nested button appearance is copied into the caption's existing instance through its
        // own Assign, so each caption keeps its own object.
        buttonAppearance_->Assign(s->buttonAppearance_.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Items

VCL_REGISTER_CLASS(TAdvSelectorItem) {
    using T = TAdvSelectorItem;
    // ImageIndex defaults to -1, which the layout below treats as having no image.
    b.Color("BackGroundColor", &T::GetBackGroundColor, &T::SetBackGroundColor, clNone)
        .String("Caption", &T::GetCaption, &T::SetCaption, AnsiString())
        .Enum("CaptionAlignment", &T::GetCaptionAlignment, &T::SetCaptionAlignment,
              {"taLeftJustify", "taRightJustify", "taCenter"}, taCenter)
        .Int("ImageIndex", &T::GetImageIndex, &T::SetImageIndex, -1)
        .String("Hint", &T::GetHint, &T::SetHint, AnsiString())
        .String("Value", &T::GetValue, &T::SetValue, AnsiString())
        .Bool("Enable", &T::GetEnable, &T::SetEnable, true)
        .Enum("ItemType", &T::GetItemType, &T::SetItemType,
              {"itAutoSizeButton", "itFullWidthButton", "itCaption"}, itAutoSizeButton)
        .Int("Tag", &T::GetTag, &T::SetTag, 0);
}

void TAdvSelectorItem::Assign(const TPersistent* source) {
    // All nine persisted fields are copied. A source that is not a selector item goes to the
    // collection item base instead.
    auto* s = dynamic_cast<const TAdvSelectorItem*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    backGroundColor_ = s->backGroundColor_;
    caption_ = s->caption_;
    captionAlignment_ = s->captionAlignment_;
    imageIndex_ = s->imageIndex_;
    hint_ = s->hint_;
    value_ = s->value_;
    enable_ = s->enable_;
    itemType_ = s->itemType_;
    tag_ = s->tag_;
}

// ---------------------------------------------------------------------------------------------
// Pure layout rules

TDropDownPlace DropDownPlacement(const TPoint& p, int buttonWidth, int buttonHeight, int w, int h,
                                 const TRect& wa) {
    TDropDownPlace out;
    out.Left = p.x;
    // If the drop-down would cross the work area's right edge, its right edge is aligned with the
    // button's right edge instead.
    if (out.Left + w > wa.Right) {
        out.Left = p.x + buttonWidth - w;
        out.RightAligned = true;
    }
    // The drop-down opens upward when its bottom would come within two pixels of the work-area
    // bottom. For example, p = (900, 500), a 80 by 22 button, w = 200, h = 300 and a work area
    // ending at 1000 by 768 give Left 780 and Top 500 - 22 - 300 + 1 = 179.
    if (h + p.y + 2 >= wa.Bottom) {
        out.Top = p.y - buttonHeight - h + 1;
        out.Upward = true;
    } else {
        // A downward drop-down starts one pixel above p.y.
        out.Top = p.y - 1;
    }
    return out;
}

LRESULT DropDownHitTest(int x, int y, int width, int height) {
    // Returns 17 only inside the bottom-right corner, within ten pixels of both the right and
    // bottom edges, and 0 everywhere else.
    return x > width - 10 && y > height - 10 ? 17 : 0;
}

TRect PanelCaptionRect(int width, bool floating) {
    // A floating panel has a 17-pixel caption strip inset by two pixels. A docked panel gets the
    // (-1,-1,-1,-1) rectangle.
    return floating ? TRect(2, 2, width - 2, 19) : TRect(-1, -1, -1, -1);
}

TRect PanelCloseRect(const TRect& c) {
    // Builds a square at the caption's right end whose side is the caption height minus two. For
    // the caption (2,2,w-2,19) this gives (w-18, 3, w-3, 18).
    TRect r(c.Left, c.Top + 1, c.Right - 1, c.Bottom - 1);
    r.Left = r.Right - (r.Bottom - r.Top);
    return r;
}

TRect PanelGripRect(int width, int height, bool allowFloating, bool floating, TGripPosition position) {
    // An eight-pixel grip strip exists only when floating is allowed and the panel is docked.
    // Otherwise the result is an empty rectangle.
    if (!allowFloating || floating) return TRect(0, 0, 0, 0);
    return position == gpBottom ? TRect(0, height - 8, width, height) : TRect(0, 0, width, 8);
}

TGridLayout LayoutGrid(const TGridMetrics& m, const std::vector<const TAdvSelectorItem*>& items,
                       const std::function<int(const AnsiString&)>& textWidth, int th) {
    TGridLayout out;
    // First pass: all auto-size buttons share one cell size, grown from the minimums to fit the
    // widest caption and the tallest image or text.
    int W = m.MinButtonWidth, H = m.MinButtonHeight;
    int buttons = 0;
    for (const TAdvSelectorItem* it : items) {
        if (it->GetItemType() != itAutoSizeButton) continue;
        ++buttons;
        // An empty caption is measured as "x", so a button without text still gets text height and
        // some width.
        const int tw = textWidth(it->GetCaption().empty() ? AnsiString("x") : it->GetCaption());
        if (m.ImageWidth > 0 && it->GetImageIndex() >= 0) {
            W = std::max(W, tw + m.ImageWidth + 2 * m.ButtonMargin);
            H = std::max(H, std::max(m.ImageHeight, th) + m.ButtonMargin);
        } else {
            W = std::max(W, tw + 2 * m.ButtonMargin);
            H = std::max(H, th + m.ButtonMargin);
        }
        out.WidestCaption = std::max(out.WidestCaption, tw);
    }
    // Second pass: full-width buttons and caption items span the panel, so their widest content
    // decides the minimum panel width.
    int w = 2 * m.LeftMargin + m.MinButtonWidth;
    for (const TAdvSelectorItem* it : items) {
        if (it->GetItemType() == itAutoSizeButton) continue;
        const int image = m.ImageWidth > 0 && it->GetImageIndex() >= 0 ? m.ImageWidth : 0;
        w = std::max(w, textWidth(it->GetCaption()) + image + 2 * m.ButtonMargin + 2 * m.LeftMargin);
    }
    // The panel is wide enough for one full row of buttons. With fewer buttons than ButtonsPerRow,
    // only the buttons that exist count, and with no buttons n is zero.
    const int n = std::min(m.ButtonsPerRow, buttons);
    out.Width = std::max(w, W * n + 2 * m.LeftMargin);
    out.ButtonWidth = W;
    out.ButtonHeight = H;
    int y = m.TopMargin;
    // Content starts below the floating caption strip (20 pixels) or below a top grip (8 pixels).
    if (m.AllowFloating) y += m.Floating ? 20 : m.GripPosition == gpTop ? 8 : 0;
    int x = m.LeftMargin, column = 0;
    bool afterButtons = false;
    for (const TAdvSelectorItem* it : items) {
        TRect r;
        if (it->GetItemType() == itAutoSizeButton) {
            // Buttons flow left to right and wrap to a new row after ButtonsPerRow. For example,
            // with 2 per row, W = 30, H = 20, LeftMargin 4 and TopMargin 4, three buttons land at
            // (4,4), (34,4) and (4,24).
            if (++column > m.ButtonsPerRow) {
                y += H;
                column = 1;
                x = m.LeftMargin;
            }
            r = TRect(x, y, x + W, y + H);
            x += W;
            afterButtons = true;
        } else {
            // A non-button item after buttons drops past the last button row plus a two-pixel gap.
            // In the example above it starts at y = 46.
            if (afterButtons) y += H + 2;
            r = TRect(m.LeftMargin, y, out.Width - m.LeftMargin, y + m.CaptionItemHeight);
            y += m.CaptionItemHeight;
            // Resetting the column makes the next button start a new row directly beneath this
            // item.
            x = m.LeftMargin;
            column = 0;
            afterButtons = false;
        }
        out.Rects.push_back(r);
    }
    // With no items, Height keeps whatever TGridLayout starts with.
    if (!out.Rects.empty()) {
        out.Height = out.Rects.back().Bottom + m.TopMargin;
        if (m.AllowFloating && !m.Floating && m.GripPosition == gpBottom) out.Height += 8;
    }
    return out;
}

const std::vector<TCubeCell>& CubeCells() {
    // Built once on first use. Each cell takes the next colour entry in order, so a cell's index
    // in the vector equals its index in the table.
    static const std::vector<TCubeCell> cells = [] {
        static const TColor colours[127] = {
            0x663300, 0x996633, 0xCC6633, 0x993300, 0x990000, 0xCC0000, 0x660000, 0x666600, 0x996600,
            0xCC9900, 0xCC6600, 0xCC3300, 0xFF0000, 0xFF3333, 0x993333, 0x808000, 0x999900, 0xCCCC33,
            0xFFCC00, 0xFF9900, 0xFF6600, 0xFF6633, 0xCC3333, 0x996666, 0x669933, 0x99CC00, 0xCCFF00,
            0xFFFF00, 0xFFCC33, 0xFF9933, 0xFF9966, 0xFF6666, 0xFF0066, 0xCC0066, 0x339933, 0x66CC00,
            0x99FF00, 0xCCFF66, 0xFFFF66, 0xFFCC66, 0xFFCC99, 0xFF9999, 0xFF6699, 0xFF3399, 0xFF0099,
            0x006600, 0x00CC00, 0x00FF00, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFECCC, 0xFFCCCC, 0xFF99CC,
            0xFF66CC, 0xFF00CC, 0xCC0099, 0x003300, 0x008000, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC,
            0xFFFFFF, 0xFFCCFF, 0xFF99FF, 0xFF66FF, 0xFF00FF, 0xCC00CC, 0x660066, 0x006633, 0x009900,
            0x33FF66, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCCCFF, 0xCC99FF, 0xCC66FF, 0xCC33FF, 0x9900CC,
            0x800080, 0x003333, 0x009966, 0x33FF99, 0x66FFCC, 0x99FFFF, 0x99CCFF, 0x9999FF, 0x9966FF,
            0x9933FF, 0x9933CC, 0x990099, 0x336666, 0x00CC99, 0x33FFCC, 0x66FFFF, 0x66CCFF, 0x6699FF,
            0x807CFF, 0x6600FF, 0x9300D6, 0x663399, 0x008080, 0x00CCCC, 0x00FFFF, 0x00CCFF, 0x3399FF,
            0x0066FF, 0x5050FF, 0x6600CC, 0x330066, 0x336699, 0x0099CC, 0x0099FF, 0x0066CC, 0x0033FF,
            0x0000FF, 0x0000CC, 0x330099, 0x003366, 0x006699, 0x0033CC, 0x003399, 0x000099, 0x000080,
            0x2100A5};
        std::vector<TCubeCell> out;
        const int a = 6;
        for (int row = 1; row <= 13; ++row) {
            const int y = 20 + 10 * (row - 1);
            // Thirteen rows, 10 pixels apart, grow from 7 to 13 cells and shrink back to 7, for 70
            // + 57 = 127 cells, one per table entry.
            const int count = row <= 7 ? 6 + row : 13 - (row - 7);
            // Cells in a row are 12 pixels apart, and each row shifts by half that so rows
            // interleave. Row 1 runs from 55 to 127, row 7 from 19 to 163, and row 13 starts again
            // at 55.
            const int x0 = row <= 7 ? 55 - a * (row - 1) : 19 + a * (row - 7);
            for (int i = 0; i < count; ++i)
                out.push_back({x0 + 2 * a * i, y, colours[out.size()]});
        }
        return out;
    }();
    return cells;
}

int CubeCellAt(int x, int y) {
    const auto& cells = CubeCells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int dx = x - cells[i].X, dy = y - cells[i].Y;
        // A point hits a cell within radius 6. Diagonal neighbours are only about 11.7 pixels
        // apart, so their circles overlap slightly and the earlier cell wins. The result is a
        // 1-based index, or -1 when no cell is hit.
        if (dx * dx + dy * dy <= 36) return static_cast<int>(i) + 1;
    }
    return -1;
}

AnsiString CubeHint(TColor color) {
    char text[64];
    // The low byte is reported as red, the next byte as green and the third as blue, and the top
    // byte is ignored. The longest possible text fits well within the 64-byte buffer.
    std::snprintf(text, sizeof text, "Red: %u,  Green: %u,  Blue: %u", color & 0xFFu, (color >> 8) & 0xFFu,
                  (color >> 16) & 0xFFu);
    return text;
}
