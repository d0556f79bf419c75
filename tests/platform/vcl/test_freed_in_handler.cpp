// A component freed inside its own handler: the destruction watch, and the class library's own
// controls and forms freed by their handlers while the window system drives them.
#include "testing/EditTesting.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include "common/FreedInHandler.h"

#include <gtest/gtest.h>

#include <memory>

// Checks that TDestroyWatch reports whether its component has been freed, then that library
// controls and forms survive being freed by their own handlers. Each watch case gets a fresh owner
// holding one component, and the answers its watches give are compared with the expected list. The
// control rows pair a control from Made, the event passed to Freeing and an action that makes the
// window system fire that event: a typed key, a centre click, a repaint or a colour change. The
// form cases close a shown form whose OnCloseQuery or OnClose handler deletes it, then check
// through a TGoneMark flag that it is gone.
TEST(DestroyWatch, TellsWhetherTheComponentWasFreed) {
    struct TCase {
        const char* Name;
        // Runs with a fresh owner holding one component; returns what the watches say.
        std::function<std::vector<bool>(TComponent* owner, TComponent* c)> Run;
        // Expected answers, one for each watch the case returns, in the same order.
        std::vector<bool> Destroyed;
    };
    const TCase cases[] = {
        {"freed while watched",
         [](TComponent*, TComponent* c) {
             TDestroyWatch w(c);
             delete c;
             return std::vector<bool>{w.Destroyed()};
         },
         {true}},
        {"still there",
         [](TComponent*, TComponent* c) {
             TDestroyWatch w(c);
             return std::vector<bool>{w.Destroyed()};
         },
         {false}},
        {"two watches, freed",
         [](TComponent*, TComponent* c) {
             // Two watches on one component must both see the free, so one watch does not displace
             // another.
             TDestroyWatch a(c), b(c);
             delete c;
             return std::vector<bool>{a.Destroyed(), b.Destroyed()};
         },
         {true, true}},
        {"an inner watch ended before the free",
         [](TComponent*, TComponent* c) {
             // The inner watch ends before the delete; the outer one must still report it.
             TDestroyWatch outer(c);
             { TDestroyWatch inner(c); }
             delete c;
             return std::vector<bool>{outer.Destroyed()};
         },
         {true}},
        {"watches ended out of order, then freed",
         [](TComponent*, TComponent* c) {
             // The watches end in an order other than the one they were made in (second, then
             // first), and the third must still see the free.
             auto first = std::make_unique<TDestroyWatch>(c);
             auto second = std::make_unique<TDestroyWatch>(c);
             auto third = std::make_unique<TDestroyWatch>(c);
             second.reset();
             first.reset();
             delete c;
             return std::vector<bool>{third->Destroyed()};
         },
         {true}},
        {"freed with its owner",
         [](TComponent* owner, TComponent* c) {
             // Both answers being true shows that deleting the owner also frees the component it
             // owns.
             TDestroyWatch w(c), o(owner);
             delete owner;
             return std::vector<bool>{w.Destroyed(), o.Destroyed()};
         },
         {true, true}},
        {"its owner's other component freed",
         [](TComponent* owner, TComponent* c) {
             // The extra component belongs to the same owner, so it is freed with the owner at the
             // end of the loop if a case leaves it. Here its deletion must not mark c.
             auto* other = new TComponent(owner);
             TDestroyWatch w(c), v(other);
             delete other;
             return std::vector<bool>{w.Destroyed(), v.Destroyed()};
         },
         {false, true}},
        {"nothing watched",
         [](TComponent*, TComponent*) {
             // A watch on null answers true, as if its component were already gone.
             TDestroyWatch w(nullptr);
             return std::vector<bool>{w.Destroyed()};
         },
         {true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* owner = new TComponent(nullptr);
        TDestroyWatch ownerGone(owner);
        auto* component = new TComponent(owner);
        EXPECT_EQ(c.Run(owner, component), c.Destroyed);
        if (!ownerGone.Destroyed()) delete owner;
    }
}

namespace {
// Types a single "1" into the control's window; the stage is not needed here.
template <class C> void TypeOne(C* c, TFreeStage&) {
    EditTesting::SendTypedText(c->GetHandle(), "1");
}
// Clicks the centre of the control using integer halves, e.g. an 80x24 button is clicked at (40,
// 12).
template <class C> void ClickMiddle(C* c, TFreeStage&) {
    ClickAt(c, c->GetWidth() / 2, c->GetHeight() / 2);
}
} // namespace

TEST(FreedInHandler, LibraryControls) {
    // The same made edit serves both edit rows, as the button below serves both button rows.
    const auto edit = Made<TEdit>(10, 10, 120, 21);
    RunFreedRows(std::vector<TFreedRow<TEdit>>{
        {"TEdit.OnChange, a key typed", edit, Freeing<TEdit>(&TEdit::OnChange), TypeOne<TEdit>},
        {"TEdit.OnKeyPress, a key typed", edit, Freeing<TEdit>(&TEdit::OnKeyPress), TypeOne<TEdit>},
    });
    const auto button = Made<TButton>(10, 10, 80, 24);
    RunFreedRows(std::vector<TFreedRow<TButton>>{
        {"TButton.OnClick, a click", button, Freeing<TButton>(&TButton::OnClick), ClickMiddle<TButton>},
        {"TButton.OnMouseUp, a click", button, Freeing<TButton>(&TButton::OnMouseUp), ClickMiddle<TButton>},
    });
    RunFreedRows(std::vector<TFreedRow<TCheckBox>>{
        {"TCheckBox.OnClick, a click", Made<TCheckBox>(10, 10, 80, 17),
         Freeing<TCheckBox>(&TCheckBox::OnClick), ClickMiddle<TCheckBox>},
    });
    RunFreedRows(std::vector<TFreedRow<TPaintBox>>{
        {"TPaintBox.OnPaint, a paint event", Made<TPaintBox>(10, 10, 80, 80),
         Freeing<TPaintBox>(&TPaintBox::OnPaint),
         [](TPaintBox* p, TFreeStage& stage) {
             // Invalidate only marks the area for repainting, so OnPaint fires later from the
             // message loop; the row then calls WaitControlGone on the stage.
             p->Invalidate();
             stage.WaitControlGone();
         }},
    });
    RunFreedRows(std::vector<TFreedRow<TColorBox>>{
        {"TColorBox.OnSelect, a colour chosen", Made<TColorBox>(10, 10, 120, 22),
         Freeing<TColorBox>(&TColorBox::OnSelect),
         [](TColorBox* b, TFreeStage&) { b->SetSelected(b->GetSelected() == clRed ? clBlue : clRed); }},
    });
}

// A form whose closing handlers free it: nothing of it is touched after they return.
TEST(FreedInHandler, FormsFreedWhileClosing) {
    struct TCase {
        const char* Name;
        // Installs on the form a closing handler that deletes that same form.
        std::function<void(TForm* f)> Arm;
    };
    const TCase cases[] = {
        {"OnCloseQuery", [](TForm* f) { f->OnCloseQuery = [f](TObject*, bool&) { delete f; }; }},
        {"OnClose", [](TForm* f) { f->OnClose = [f](TObject*, TCloseAction&) { delete f; }; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* form = new TForm(nullptr);
        bool gone = false;
        new TGoneMark(form, gone);
        form->SetBorderStyle(bsNone);
        form->Show();
        c.Arm(form);
        // Close runs OnCloseQuery and then OnClose, and either armed handler deletes the form, so
        // form is not touched after this line.
        form->Close();
        EXPECT_TRUE(gone);
        // Handles any messages still pending from the shown and freed form before the next case
        // starts.
        Application->ProcessMessages();
    }
}
