// Office controls freed by their own handlers: buttons clicked, painted or typed at, and colour
// selectors choosing a colour, from the button or from the open drop-down; nothing touches them
// or their forms afterwards.
#include "office/AdvGlassButton.h"
#include "office/AdvGlowButton.h"
#include "office/AdvOfficeSelectors.h"

#include "common/FreedInHandler.h"

#include <gtest/gtest.h>

namespace {

// MAKELPARAM puts x in the low word and y in the high word, so At(50, 16) carries 50 and 16 as
// client coordinates for the message.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// Opens the drop-down as a press on the button does, then clicks the grid's item 14.
void ChooseFromDropDown(TAdvOfficeColorSelector* s, TFreeStage&) {
    s->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    s->Perform(WM_LBUTTONUP, 0, At(10, 10));
    TAdvSelectorPanel* p = s->GetItemPanel();
    // ASSERT_NE returns from this function when the panel is missing, so the item lookup below
    // never runs on a null panel.
    ASSERT_NE(p, nullptr);
    // The click point is the centre of item 14's rectangle in the panel's own coordinates, found
    // by integer division: a rectangle from (20, 10) to (40, 30) gives (30, 20).
    const TRect& r = p->GetItems()->GetItem(14)->ItemRect;
    const LPARAM at = At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // The move, press and release all go to the panel at one point, so the item is hovered before
    // it is pressed.
    p->Perform(WM_MOUSEMOVE, 0, at);
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    p->Perform(WM_LBUTTONUP, 0, at);
}

} // namespace

TEST(FreedInHandler, GlowAndGlassButtons) {
    // The three glow rows share this one maker value; the points (50, 16) used below are half of
    // the 100 and 32 passed to it.
    const auto glow = Made<TAdvGlowButton>(10, 10, 100, 32);
    RunFreedRows(std::vector<TFreedRow<TAdvGlowButton>>{
        {"TAdvGlowButton.OnMouseUp, a click", glow, Freeing<TAdvGlowButton>(&TAdvGlowButton::OnMouseUp),
         [](TAdvGlowButton* b, TFreeStage&) { ClickAt(b, 50, 16); }},
        {"TAdvGlowButton.OnDrawButton, a repaint", glow,
         Freeing<TAdvGlowButton>(&TAdvGlowButton::OnDrawButton),
         [](TAdvGlowButton* b, TFreeStage&) { b->Repaint(); }},
        {"TAdvGlowButton.OnKeyPress, a space typed", glow,
         Freeing<TAdvGlowButton>(&TAdvGlowButton::OnKeyPress),
         [](TAdvGlowButton* b, TFreeStage&) { b->Perform(WM_CHAR, ' ', 0); }},
    });
    RunFreedRows(std::vector<TFreedRow<TAdvGlassButton>>{
        {"TAdvGlassButton.OnMouseMove, a move", Made<TAdvGlassButton>(10, 10, 100, 32),
         Freeing<TAdvGlassButton>(&TAdvGlassButton::OnMouseMove),
         [](TAdvGlassButton* b, TFreeStage&) { b->Perform(WM_MOUSEMOVE, 0, At(50, 16)); }},
    });
}

TEST(FreedInHandler, ColourSelectors) {
    // The two drop-down rows share this plain selector, and both reach their handler through
    // ChooseFromDropDown.
    const auto selector = Made<TAdvOfficeColorSelector>(10, 10, 100, 24);
    // One freeing handler serves two rows: a click on the button's own part and a choice from the
    // drop-down.
    const auto onSelect = Freeing<TAdvOfficeColorSelector>(&TAdvOfficeColorSelector::OnSelect);
    RunFreedRows(std::vector<TFreedRow<TAdvOfficeColorSelector>>{
        {"TAdvOfficeColorSelector.OnSelect, the button's own part clicked",
         Made<TAdvOfficeColorSelector>(10, 10, 100, 24,
                                       [](TAdvOfficeColorSelector* s) {
                                           // With a split drop-down button, the click at (10, 12)
                                           // in that row lands on the button's own part rather
                                           // than opening the drop-down.
                                           s->SetDropDownButton(true);
                                           s->SetDropDownSplit(true);
                                       }),
         onSelect, [](TAdvOfficeColorSelector* s, TFreeStage&) { ClickAt(s, 10, 12); }},
        {"TAdvOfficeColorSelector.OnSelect, an item of the drop-down clicked", selector, onSelect,
         ChooseFromDropDown},
        {"TAdvOfficeColorSelector.OnSelectColor, an item of the drop-down clicked", selector,
         Freeing<TAdvOfficeColorSelector>(&TAdvOfficeColorSelector::OnSelectColor), ChooseFromDropDown},
    });
}
