// Exceptions that escape a paint, a mouse handler, a timer or a window procedure: the application's
// exception handling shows them (a paint's once the paint has returned) and the program goes on;
// the next paint runs.
#include "common/PumpUntil.h"
#include "testing/ControlsTesting.h"
#include "user/User.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Timer.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Collects the message boxes shown while alive.
class TShownBoxes {
public:
    TShownBoxes() {
        previous_ = UserTesting::SetDialogHook([this](TDialogRequest& r) {
            if (r.Kind == TDialogRequest::dkMessageBox) Texts.push_back(r.Text);
            return IDOK;
        });
    }
    ~TShownBoxes() { UserTesting::SetDialogHook(previous_); }
    std::vector<AnsiString> Texts;

private:
    UserTesting::TDialogHook previous_;
};

// A windowed control whose first paints throw (with a message each) until told otherwise.
class TThrowingControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Throws = 0;
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        GetCanvas()->GetBrush()->SetColor(clRed);
        GetCanvas()->FillRect(TRect(0, 0, 10, 10));
        if (Throws > 0) {
            --Throws;
            throw Exception("Paint failed here");
        }
        GetCanvas()->GetBrush()->SetColor(clLime);
        GetCanvas()->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    }
};

class TThrowingGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Throws = 0;
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        if (Throws > 0) {
            --Throws;
            throw std::runtime_error("Graphic paint failed");
        }
    }
};

std::unique_ptr<TForm> ShownForm() {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(60, 50, 200, 150);
    form->Show();
    Application->ProcessMessages();
    return form;
}

bool Contains(const std::vector<AnsiString>& texts, const std::string& part) {
    for (const AnsiString& t : texts)
        if (t.find(part) != AnsiString::npos) return true;
    return false;
}

TEST(EscapedExceptions, ThrowingPaintIsShownAndTheNextPaintRuns) {
    TShownBoxes boxes;
    auto form = ShownForm();
    auto* control = new TThrowingControl(form.get());
    control->SetBounds(10, 10, 60, 40);
    control->Throws = 1;
    control->SetParent(form.get());
    // The paint event throws: the text is shown and the program goes on.
    for (int i = 0; i < 200 && boxes.Texts.empty(); ++i)
        Application->ProcessMessages();
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("Paint failed here"), AnsiString::npos);
    const int paintsAfterFailure = control->Paints;
    // The next invalidation paints again, whole.
    control->Invalidate();
    for (int i = 0; i < 200 && control->Paints == paintsAfterFailure; ++i)
        Application->ProcessMessages();
    EXPECT_GT(control->Paints, paintsAfterFailure);
    std::unique_ptr<TBitmap> image(control->GrabImage());
    EXPECT_EQ(image->GetCanvas()->GetPixel(30, 20), clLime);
    EXPECT_EQ(boxes.Texts.size(), 1u);
}

TEST(EscapedExceptions, ThrowingGraphicPaintGoesToOnException) {
    TShownBoxes boxes;
    std::vector<std::string> seen;
    TObject* sender = nullptr;
    Application->OnException = [&](TObject* s, const std::exception& e) {
        sender = s;
        seen.push_back(e.what());
    };
    auto form = ShownForm();
    auto* graphic = new TThrowingGraphic(form.get());
    graphic->SetBounds(10, 10, 60, 40);
    graphic->Throws = 1;
    graphic->SetParent(form.get());
    for (int i = 0; i < 200 && seen.empty(); ++i)
        Application->ProcessMessages();
    Application->OnException = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Graphic paint failed");
    EXPECT_EQ(sender, graphic);
    EXPECT_TRUE(boxes.Texts.empty()); // the handler took it
    // The canvas is usable again: the next paint runs through.
    const int before = graphic->Paints;
    graphic->Invalidate();
    for (int i = 0; i < 200 && graphic->Paints == before; ++i)
        Application->ProcessMessages();
    EXPECT_GT(graphic->Paints, before);
    EXPECT_FALSE(graphic->GetCanvas() == nullptr);
}

// The box of a failed paint opens once the paint has returned: no painter is active on the
// control's widget while it is up.
TEST(EscapedExceptions, PaintFailureBoxOpensAfterThePaint) {
    auto form = ShownForm();
    auto* control = new TThrowingControl(form.get());
    control->SetBounds(10, 10, 60, 40);
    control->SetParent(form.get());
    ASSERT_TRUE(PumpUntil([&] { return control->Paints > 0; }));
    std::vector<bool> painting;
    UserTesting::TDialogHook previous = UserTesting::SetDialogHook([&](TDialogRequest& r) {
        if (r.Kind == TDialogRequest::dkMessageBox)
            painting.push_back(ControlsTesting::PaintingActive(control));
        return IDOK;
    });
    control->Throws = 1;
    control->Invalidate();
    const bool shown = PumpUntil([&] { return !painting.empty(); });
    UserTesting::SetDialogHook(previous);
    ASSERT_TRUE(shown);
    EXPECT_EQ(painting, std::vector<bool>{false});
}

// A synchronous repaint whose Paint throws returns normally; the failure reaches the
// application's exception handling from the event loop, with the control as sender, or the
// application when the control is gone by then.
TEST(EscapedExceptions, SynchronousRepaintReportsTheFailureAfterwards) {
    std::vector<TObject*> senders;
    Application->OnException = [&](TObject* s, const std::exception& e) {
        EXPECT_STREQ(e.what(), "Paint failed here");
        senders.push_back(s);
    };
    auto form = ShownForm();
    auto* control = new TThrowingControl(form.get());
    control->SetBounds(10, 10, 60, 40);
    control->SetParent(form.get());
    ASSERT_TRUE(PumpUntil([&] { return control->Paints > 0; }));
    for (bool deleteFirst : {false, true}) {
        senders.clear();
        control->Throws = 1;
        const int before = control->Paints;
        EXPECT_NO_THROW(control->Repaint()) << deleteFirst;
        EXPECT_EQ(control->Paints, before + 1) << deleteFirst;
        EXPECT_TRUE(senders.empty()) << "reported inside the caller";
        if (deleteFirst) {
            delete control;
            control = nullptr;
        }
        EXPECT_TRUE(PumpUntil([&] { return !senders.empty(); }));
        ASSERT_EQ(senders.size(), 1u);
        EXPECT_EQ(senders[0], deleteFirst ? static_cast<TObject*>(Application) : control);
        if (control) {
            // The failed Paint left no state behind: the next repaint paints whole.
            control->Repaint();
            std::unique_ptr<TBitmap> image(control->GrabImage());
            EXPECT_EQ(image->GetCanvas()->GetPixel(30, 20), clLime);
        }
    }
    Application->OnException = nullptr;
}

// A paint that always throws, its window exposed again after every box: one box, and the paints
// (and the program) go on. After a paint that runs through, the next failure is shown again.
TEST(EscapedExceptions, PaintThatAlwaysThrowsShowsOneBox) {
    auto form = ShownForm();
    std::vector<TThrowingControl*> controls;
    int boxes = 0;
    UserTesting::TDialogHook previous = UserTesting::SetDialogHook([&](TDialogRequest& r) {
        if (r.Kind != TDialogRequest::dkMessageBox) return IDOK;
        ++boxes;
        for (TThrowingControl* c : controls)
            c->Invalidate();
        return IDOK;
    });
    auto* control = new TThrowingControl(form.get());
    controls.push_back(control);
    control->SetBounds(10, 10, 60, 40);
    control->Throws = INT_MAX;
    control->SetParent(form.get());
    for (int round = 0; round < 20; ++round) {
        const int before = control->Paints;
        if (round % 2) {
            control->Repaint();
        } else {
            control->Invalidate();
        }
        ASSERT_TRUE(PumpUntil([&] { return control->Paints > before; })) << round;
    }
    Application->ProcessMessages();
    EXPECT_EQ(boxes, 1);
    control->Throws = 0;
    control->Repaint();
    control->Throws = 1;
    control->Repaint();
    EXPECT_TRUE(PumpUntil([&] { return boxes == 2; }));
    UserTesting::SetDialogHook(previous);
}

TEST(EscapedExceptions, ThrowingClickHandlerIsShown) {
    TShownBoxes boxes;
    auto form = ShownForm();
    auto* panel = new TPanel(form.get());
    panel->SetBounds(10, 10, 80, 60);
    int clicks = 0;
    panel->OnClick = [&clicks](TObject*) {
        ++clicks;
        throw Exception("Click handler failed");
    };
    panel->SetParent(form.get());
    Application->ProcessMessages();
    const TPoint p = panel->ClientToScreen(TPoint(20, 20));
    for (int round = 0; round < 2; ++round) {
        ControlsTesting::MouseInput(p, mbLeft, true, 50000 + round * 5000);
        ControlsTesting::MouseInput(p, mbLeft, false, 50010 + round * 5000);
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.Texts.size(), 2u);
    EXPECT_TRUE(Contains(boxes.Texts, "Click handler failed"));
}

TEST(EscapedExceptions, ThrowingTimerAndMessageHandlerAreShown) {
    TShownBoxes boxes;
    auto form = ShownForm();
    constexpr UINT kMsg = WM_USER + 77;
    form->OnMessage(kMsg, [](TMessage&) { throw Exception("Message handler failed"); });
    PostMessage(form->GetHandle(), kMsg, 0, 0);
    auto timer = std::make_unique<TTimer>(nullptr);
    int ticks = 0;
    timer->SetInterval(1);
    timer->OnTimer = [&ticks](TObject*) {
        ++ticks;
        throw std::runtime_error("Timer handler failed");
    };
    timer->SetEnabled(true);
    for (int i = 0; i < 2000 && (ticks < 2 || !Contains(boxes.Texts, "Message handler failed")); ++i)
        Application->HandleMessage();
    timer->SetEnabled(false);
    EXPECT_GE(ticks, 2); // the timer goes on after a failed tick
    EXPECT_TRUE(Contains(boxes.Texts, "Message handler failed"));
    EXPECT_TRUE(Contains(boxes.Texts, "Timer handler failed"));
}

} // namespace
