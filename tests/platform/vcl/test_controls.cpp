// Tests of the control base classes: bounds, alignment, anchors, constraints, parent colour and
// font, mouse messages, the custom control's canvas, labels and the scroll box.
#include "common/BareForm.h"
#include "user/User.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Layout order is top, bottom, left, then client filling what remains. In 300 × 200, top takes
// rows 0 to 40 and bottom rows 180 to 200. Left takes x 0 to 50 between them, and client takes x
// 50 to 300 over rows 40 to 180.
TEST(Controls, AlignTopBottomClientShareTheClientArea) {
    auto form = MakeForm(300, 200);
    auto* top = new TPanel(form.get());
    top->SetHeight(40);
    top->SetAlign(alTop);
    top->SetParent(form.get());
    auto* bottom = new TPanel(form.get());
    bottom->SetHeight(20);
    bottom->SetAlign(alBottom);
    bottom->SetParent(form.get());
    auto* left = new TPanel(form.get());
    left->SetWidth(50);
    left->SetAlign(alLeft);
    left->SetParent(form.get());
    auto* client = new TPanel(form.get());
    client->SetAlign(alClient);
    client->SetParent(form.get());

    EXPECT_EQ(top->GetBoundsRect(), TRect(0, 0, 300, 40));
    EXPECT_EQ(bottom->GetBoundsRect(), TRect(0, 180, 300, 200));
    EXPECT_EQ(left->GetBoundsRect(), TRect(0, 40, 50, 180));
    EXPECT_EQ(client->GetBoundsRect(), TRect(50, 40, 300, 180));

    // Bottom moves down to rows 280 to 300, so client grows to (50, 40, 400, 280).
    form->SetClientWidth(400);
    form->SetClientHeight(300);
    EXPECT_EQ(client->GetBoundsRect(), TRect(50, 40, 400, 280));
    // Hiding an aligned control gives its room to the others.
    top->SetVisible(false);
    EXPECT_EQ(client->GetBoundsRect(), TRect(50, 0, 400, 280));
}

// A parent freed: its children of its own or of an owner freeing them go with it; the others
// stay, without parent, and their windows with them.
TEST(Controls, FreedParentTakesItsOwnAndItsOwnersChildren) {
    // The three flags give, for each child, whether it is expected to be freed.
    struct TCase {
        const char* Name;
        bool FreeForm; // else only the panel
        bool PanelsGone, FormsGone, OutsidersGone;
    };
    const TCase cases[] = {
        {"the form freed", true, true, true, false},
        {"the panel freed", false, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = MakeForm(300, 200);
        TComponent outside(nullptr);
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        // All three children are parented on panel, but each has a different owner: the panel, the
        // form, or a component outside the form.
        TControl* kids[3] = {new TPanel(panel), new TButton(form.get()), new TEdit(&outside)};
        bool gone[3] = {false, false, false};
        // Each watch records whether its child was destroyed, since a freed child cannot be
        // queried.
        std::vector<std::unique_ptr<TDestroyWatch>> watches;
        for (int i = 0; i < 3; ++i) {
            kids[i]->SetParent(panel);
            watches.push_back(std::make_unique<TDestroyWatch>(kids[i]));
        }
        form->Show();
        // Freeing the form frees panel, which it owns, and so the first two children. Freeing only
        // the panel takes just the child it owns.
        if (c.FreeForm)
            form.reset();
        else
            delete panel;
        for (int i = 0; i < 3; ++i)
            gone[i] = watches[static_cast<std::size_t>(i)]->Destroyed();
        EXPECT_EQ(gone[0], c.PanelsGone);
        EXPECT_EQ(gone[1], c.FormsGone);
        EXPECT_EQ(gone[2], c.OutsidersGone);
        for (int i = 0; i < 3; ++i) {
            if (gone[i]) continue;
            EXPECT_EQ(kids[i]->GetParent(), nullptr);
            // The surviving children are a TButton and a TEdit, both windowed, so the cast is
            // valid.
            EXPECT_TRUE(static_cast<TWinControl*>(kids[i])->HandleAllocated());
        }
    }
}

TEST(Controls, AnchorsFollowTheParentsEdges) {
    auto form = MakeForm(200, 100);
    auto* stretch = new TPanel(form.get());
    stretch->SetParent(form.get());
    stretch->SetBounds(10, 10, 100, 20);
    // Anchors are a bit set with one bit per anchor value.
    stretch->SetAnchors((1u << akLeft) | (1u << akTop) | (1u << akRight));
    auto* corner = new TPanel(form.get());
    corner->SetParent(form.get());
    corner->SetBounds(150, 70, 40, 20);
    corner->SetAnchors((1u << akRight) | (1u << akBottom));

    form->SetClientWidth(250);
    form->SetClientHeight(130);
    // The right margin stays at 200 - 110 = 90, so stretch widens to 250 - 90 = 160. Corner keeps
    // 10-pixel right and bottom margins, so it moves to (200, 100, 240, 120).
    EXPECT_EQ(stretch->GetBoundsRect(), TRect(10, 10, 160, 30));
    EXPECT_EQ(corner->GetBoundsRect(), TRect(200, 100, 240, 120));
}

TEST(Controls, ConstraintsLimitTheSize) {
    auto form = MakeForm(200, 100);
    auto* p = new TPanel(form.get());
    p->GetConstraints()->SetMinWidth(30);
    p->GetConstraints()->SetMaxHeight(50);
    // The constraints apply when the bounds are set: width 10 is raised to 30 and height 80
    // lowered to 50, without a parent.
    p->SetBounds(0, 0, 10, 80);
    EXPECT_EQ(p->GetWidth(), 30);
    EXPECT_EQ(p->GetHeight(), 50);
}

TEST(Controls, ParentColorAndFontFollowTheParent) {
    auto form = MakeForm(200, 100);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    auto* label = new TLabel(form.get());
    // Set before parenting, so the colour comes from the panel both now and when the panel's
    // colour later changes.
    label->SetParentColor(true);
    label->SetParent(panel);
    panel->SetColor(clYellow);
    EXPECT_EQ(label->GetColor(), clYellow);
    panel->GetFont()->SetSize(14);
    EXPECT_EQ(label->GetFont()->GetSize(), 14);
    // Inheriting the parent's font leaves ParentFont set.
    EXPECT_TRUE(label->GetParentFont());
    // A font of its own breaks the link.
    label->GetFont()->SetSize(9);
    EXPECT_FALSE(label->GetParentFont());
    // Once the link is broken, later changes to the parent's font do not reach the label.
    panel->GetFont()->SetSize(16);
    EXPECT_EQ(label->GetFont()->GetSize(), 9);
}

TEST(Controls, MouseMessagesReachTheEvents) {
    auto form = MakeForm(200, 100);
    auto* shape = new TShape(form.get());
    shape->SetParent(form.get());
    std::vector<int> log;
    // Each event appends a code (1 down, 2 move, 3 up), then its fields, so the flat log also
    // checks the order of events.
    shape->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        log.insert(log.end(), {1, static_cast<int>(b), s.Contains(ssShift) ? 1 : 0, x, y});
    };
    shape->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { log.insert(log.end(), {2, x, y}); };
    shape->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        log.insert(log.end(), {3, static_cast<int>(b), x, y});
    };
    shape->Perform(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(4, 6));
    // MAKELPARAM keeps only 16 bits of -3; the logged -3 shows the coordinate is read back as
    // signed.
    shape->Perform(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(-3, 7));
    shape->Perform(WM_RBUTTONUP, 0, MAKELPARAM(5, 8));
    std::vector<int> expected = {1, mbRight, 1, 4, 6, 2, -3, 7, 3, mbRight, 5, 8};
    EXPECT_EQ(log, expected);
}

TEST(Controls, MouseEnterAndLeaveArriveAsMessages) {
    auto form = MakeForm(200, 100);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    int enters = 0, leaves = 0;
    panel->OnMouseEnter = [&](TObject*) { ++enters; };
    panel->OnMouseLeave = [&](TObject*) { ++leaves; };
    panel->Perform(CM_MOUSEENTER);
    panel->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

TEST(Controls, KeyPreviewLetsTheFormSeeKeysFirst) {
    auto form = MakeForm(200, 100);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    std::vector<AnsiString> log;
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        log.push_back("form");
        if (key == VK_ESCAPE) key = 0;
    };
    edit->OnKeyDown = [&](TObject*, WORD&, TShiftState) { log.push_back("edit"); };
    // Without key preview only the edit sees the key.
    edit->Perform(WM_KEYDOWN, VK_RETURN);
    form->SetKeyPreview(true);
    // With key preview the form sees each key before the edit. For Escape the form sets the key to
    // zero, so the edit logs nothing and the log ends with "form".
    edit->Perform(WM_KEYDOWN, VK_RETURN);
    edit->Perform(WM_KEYDOWN, VK_ESCAPE);
    std::vector<AnsiString> expected = {"edit", "form", "edit", "form"};
    EXPECT_EQ(log, expected);
}

TEST(Controls, TabOrderReordersTheWindowedChildren) {
    auto form = MakeForm(200, 100);
    std::vector<TEdit*> edits;
    for (int i = 0; i < 3; ++i) {
        edits.push_back(new TEdit(form.get()));
        edits.back()->SetParent(form.get());
    }
    auto* label = new TLabel(form.get()); // not windowed: no tab order
    label->SetParent(form.get());
    EXPECT_EQ(edits[2]->GetTabOrder(), 2);
    // Moving the third edit to the front pushes the other two back one place each.
    edits[2]->SetTabOrder(0);
    EXPECT_EQ(edits[2]->GetTabOrder(), 0);
    EXPECT_EQ(edits[0]->GetTabOrder(), 1);
    EXPECT_EQ(edits[1]->GetTabOrder(), 2);
    // Removing a control renumbers the remaining siblings; a control without a parent reports -1.
    edits[0]->SetParent(nullptr);
    EXPECT_EQ(edits[1]->GetTabOrder(), 1);
    EXPECT_EQ(edits[0]->GetTabOrder(), -1);
    edits[0]->SetParent(form.get());
}

// A custom control that paints a white background and a black frame.
class TFramedControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Counts calls to Paint, so the test can tell whether the control was repainted.
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        GetCanvas()->GetBrush()->SetColor(clWhite);
        GetCanvas()->GetPen()->SetColor(clBlack);
        // A white interior inside a one-pixel black frame, which the checks below read at (5, 5)
        // and (0, 0).
        GetCanvas()->Rectangle(0, 0, GetWidth(), GetHeight());
    }
};

TEST(Controls, CanvasDrawingOutsidePaintReachesTheScreen) {
    auto form = MakeForm(200, 100);
    auto* control = new TFramedControl(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 60, 40);
    form->Show();
    // Forces a paint so the frame is on screen before anything is drawn over it.
    control->Repaint();
    EXPECT_GE(control->Paints, 1);

    // Drawn from outside Paint, as charts and track bars do.
    control->GetCanvas()->GetBrush()->SetColor(clRed);
    control->GetCanvas()->FillRect(TRect(20, 10, 40, 30));
    int paintsBefore = control->Paints;
    // The image must show the red fill drawn from outside Paint, not the result of a fresh paint.
    std::unique_ptr<TBitmap> shot(control->GrabImage());
    TCanvas* c = shot->GetCanvas();
    EXPECT_EQ(ColorToRGB(c->GetPixel(30, 20)), clRed);
    EXPECT_EQ(ColorToRGB(c->GetPixel(5, 5)), clWhite);
    EXPECT_EQ(ColorToRGB(c->GetPixel(0, 0)), clBlack);
    // Showing the drawing did not repaint over it.
    EXPECT_EQ(control->Paints, paintsBefore);

    // An invalidation repaints from state.
    control->Invalidate();
    std::unique_ptr<TBitmap> again(control->GrabImage());
    // After invalidation Paint runs again and covers the red fill with white.
    EXPECT_EQ(ColorToRGB(again->GetCanvas()->GetPixel(30, 20)), clWhite);
}

TEST(Controls, LabelAutoSizeFollowsTheCaption) {
    auto form = MakeForm(300, 100);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    // AutoSize is on by default, so the width is recomputed from each caption.
    label->SetCaption("Hi");
    int shortWidth = label->GetWidth();
    label->SetCaption("A much longer caption");
    int longWidth = label->GetWidth();
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth * 3);
    EXPECT_GT(label->GetHeight(), 8);
    label->SetAutoSize(false);
    label->SetCaption("x");
    // With AutoSize off, the width stays where the long caption left it.
    EXPECT_EQ(label->GetWidth(), longWidth);
}

TEST(Controls, TransparentLabelLetsTheParentShow) {
    auto form = MakeForm(200, 60);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    // With no bevel, the pixel sampled below shows the panel's colour.
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(0, 0, 200, 60);
    panel->SetColor(clLime);
    auto* label = new TLabel(form.get());
    label->SetParent(panel);
    label->SetColor(clRed);
    label->SetBounds(10, 10, 100, 20);
    label->SetAutoSize(false);
    // The label covers x 10 to 110 and y 10 to 30. A blank caption leaves the sampled pixel (50,
    // 20) showing only the label's background.
    label->SetCaption(" ");
    form->Show();
    std::unique_ptr<TBitmap> shot(panel->GrabImage());
    EXPECT_EQ(ColorToRGB(shot->GetCanvas()->GetPixel(50, 20)), clRed);
    label->SetTransparent(true);
    std::unique_ptr<TBitmap> shot2(panel->GrabImage());
    EXPECT_EQ(ColorToRGB(shot2->GetCanvas()->GetPixel(50, 20)), clLime);
}

TEST(Controls, ImageShowsItsBitmapUprightAndStretched) {
    auto form = MakeForm(200, 100);
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(0, 0, 40, 40);
    TBitmap bmp;
    bmp.SetSize(20, 20);
    bmp.GetCanvas()->GetBrush()->SetColor(clRed);
    // Top half red, bottom half lime.
    bmp.GetCanvas()->FillRect(TRect(0, 0, 20, 10));
    bmp.GetCanvas()->GetBrush()->SetColor(clLime);
    bmp.GetCanvas()->FillRect(TRect(0, 10, 20, 20));
    image->GetPicture()->SetBitmap(&bmp);
    form->Show();
    std::unique_ptr<TBitmap> shot(image->GrabImage());
    // Unstretched, the 20 × 20 bitmap sits at the image's top-left: (5, 2) is red and (5, 17)
    // lime.
    EXPECT_EQ(ColorToRGB(shot->GetCanvas()->GetPixel(5, 2)), clRed);
    EXPECT_EQ(ColorToRGB(shot->GetCanvas()->GetPixel(5, 17)), clLime);
    image->SetStretch(true);
    std::unique_ptr<TBitmap> stretched(image->GrabImage());
    // Doubled to 40 × 40, (35, 17) maps back to about (17, 8), which is red, and (35, 25) to about
    // (17, 12), which is lime.
    EXPECT_EQ(ColorToRGB(stretched->GetCanvas()->GetPixel(35, 17)), clRed);
    EXPECT_EQ(ColorToRGB(stretched->GetCanvas()->GetPixel(35, 25)), clLime);
}

TEST(Controls, ScrollBoxScrollsItsChildren) {
    auto form = MakeForm(300, 200);
    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 204, 154);
    auto* image = new TImage(form.get());
    image->SetParent(box);
    image->SetBounds(0, 0, 2048, 1536);
    TControlScrollBar* h = box->GetHorzScrollBar();
    TControlScrollBar* v = box->GetVertScrollBar();
    EXPECT_TRUE(h->IsScrollBarVisible());
    EXPECT_TRUE(v->IsScrollBarVisible());
    h->SetPosition(100);
    v->SetPosition(40);
    EXPECT_EQ(h->GetPosition(), 100);
    // The child's offset is minus the position: position 100 puts it at left -100.
    EXPECT_EQ(image->GetLeft(), -100);
    EXPECT_EQ(image->GetTop(), -40);
    // Beyond the end the position stops where the image's far edge meets the client edge.
    h->SetPosition(100000);
    EXPECT_EQ(h->GetPosition(), 2048 - box->GetClientWidth());
    EXPECT_EQ(image->GetLeft() + image->GetWidth(), box->GetClientWidth());
    h->SetPosition(0);
    v->SetPosition(0);
    // One notch of the wheel towards the user scrolls down three increments.
    box->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(v->GetPosition(), 3 * v->GetIncrement());
    v->SetPosition(0);
    EXPECT_EQ(image->GetLeft(), 0);
    EXPECT_EQ(image->GetTop(), 0);
    // A small child needs no bars.
    image->SetBounds(0, 0, 50, 50);
    EXPECT_FALSE(h->IsScrollBarVisible());
    // Without bars the client width is 200 for the 204-wide box.
    EXPECT_EQ(box->GetClientWidth(), 200);
}

TEST(Controls, PopupMenuOpensOnRightClick) {
    auto form = MakeForm(200, 100);
    auto* menu = new TPopupMenu(form.get());
    auto* item = new TMenuItem(form.get());
    item->SetCaption("One");
    menu->GetItems()->Add(item);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetPopupMenu(menu);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    form->Show();
    // The menu opens on the button-up after a right button-down.
    panel->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    panel->Perform(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(popups, 1);
    // The menu records the control it was opened from.
    EXPECT_EQ(menu->GetPopupComponent(), panel);
    menu->CloseMenu();
    // A freed menu is forgotten.
    delete menu;
    // Deleting the menu clears the panel's reference to it, so the panel is not left holding a
    // freed pointer.
    EXPECT_EQ(panel->GetPopupMenu(), nullptr);
}

} // namespace
