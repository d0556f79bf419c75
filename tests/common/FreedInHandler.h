// Test helper: a shown form holding a control whose own handler frees it, in one of three ways:
// deleting the control, deleting its form, or closing the form with caFree (freed by the event
// loop afterwards). Rows of a table name the class, the event and how the control is driven.
#pragma once

#include "PumpUntil.h"
#include "testing/ControlsTesting.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TFreeWay { fwControl, fwForm, fwCloseFree };

inline const char* FreeWayName(TFreeWay way) {
    switch (way) {
    case fwControl:
        return "deletes the control";
    case fwForm:
        return "deletes the form";
    case fwCloseFree:
        return "closes the form with caFree";
    }
    return "";
}

// Owned by the component it watches: marks the flag when that component frees what it owns.
class TGoneMark : public TComponent {
public:
    TGoneMark(TComponent* owner, bool& gone) : TComponent(owner), gone_(gone) {}
    ~TGoneMark() override { gone_ = true; }

private:
    bool& gone_;
};

// The form and the control of one row. The control is owned by the form and lies on it; the form
// is shown at (40, 40) without a border.
class TFreeStage {
public:
    TFreeStage(int width, int height) : form_(new TForm(nullptr)) {
        form_->SetBorderStyle(bsNone);
        form_->SetBounds(40, 40, width, height);
        form_->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
        new TGoneMark(form_, formGone_);
    }
    ~TFreeStage() {
        if (!formGone_) delete form_;
    }
    TFreeStage(const TFreeStage&) = delete;
    TFreeStage& operator=(const TFreeStage&) = delete;

    TForm* Form() const { return form_; }

    // Puts a control made by make(form) on the form and shows the form.
    template <class C> C* Place(const std::function<C*(TForm*)>& make) {
        C* c = make(form_);
        if (c->GetParent() == nullptr) c->SetParent(form_);
        new TGoneMark(c, controlGone_);
        control_ = c;
        form_->Show();
        Application->ProcessMessages();
        return c;
    }

    // What a handler does to free the control; counts its calls.
    void Free(TFreeWay way) {
        ++frees_;
        switch (way) {
        case fwControl:
            if (!controlGone_) delete control_;
            break;
        case fwForm:
            if (!formGone_) delete form_;
            break;
        case fwCloseFree:
            if (!formGone_) form_->Close();
            break;
        }
    }

    int Frees() const { return frees_; }
    bool ControlGone() const { return controlGone_; }
    bool FormGone() const { return formGone_; }

    // Serves events until the control is freed (a closed form frees it from the event loop).
    bool WaitControlGone() {
        return PumpUntil([this] { return controlGone_; });
    }

private:
    TForm* form_;
    TControl* control_ = nullptr;
    bool formGone_ = false;
    bool controlGone_ = false;
    int frees_ = 0;
};

// Mouse input through the window system at a point of a control, far apart in time so that no
// two presses make a double-click.
inline int FreedInputTime() {
    static int t = 1000000;
    return t += 1000;
}
inline TPoint ScreenPoint(TControl* c, int x, int y) {
    return c->ClientToScreen(TPoint(x, y));
}
inline void PressAt(const TPoint& screen) {
    ControlsTesting::MouseInput(screen, mbLeft, true, FreedInputTime());
}
inline void ReleaseAt(const TPoint& screen) {
    ControlsTesting::MouseInput(screen, mbLeft, false, FreedInputTime());
}
inline void ClickAt(TControl* c, int x, int y) {
    const TPoint p = ScreenPoint(c, x, y);
    PressAt(p);
    ReleaseAt(p);
}

// A control of class C made on the form at these bounds; setUp, when given, prepares it further.
template <class C>
std::function<C*(TForm*)> Made(int left, int top, int width, int height,
                               std::function<void(C*)> setUp = nullptr) {
    return [=](TForm* form) {
        auto* c = new C(form);
        c->SetParent(form);
        c->SetBounds(left, top, width, height);
        if (setUp) setUp(c);
        return c;
    };
}

// Arms the event (a member of C or of a base): its handler, whatever it is passed, frees.
template <class C, class E, class B> std::function<void(C*, std::function<void()>)> Freeing(E B::*event) {
    return [event](C* c, std::function<void()> free) { c->*event = [free](auto&&...) { free(); }; };
}

// One row of a table: the class and event named, how to make the control, how to make its handler
// free it (on the handler's n-th call) and how to drive the control to fire the event.
template <class C> struct TFreedRow {
    const char* Name;
    std::function<C*(TForm*)> Make;
    // Arms the event: the handler calls free() when it runs.
    std::function<void(C*, std::function<void()> free)> Arm;
    // Input that makes the control fire the event; it returns at once or when the control is gone.
    std::function<void(C*, TFreeStage&)> Drive;
    int FreeOnCall = 1;
};

// Runs every row in every way: the control is freed, its form with it unless only the control was
// deleted, and nothing touches either afterwards (the address sanitizer build reports any use).
template <class C>
void RunFreedRows(const std::vector<TFreedRow<C>>& rows, int width = 400, int height = 300) {
    for (const TFreedRow<C>& row : rows) {
        for (TFreeWay way : {fwControl, fwForm, fwCloseFree}) {
            SCOPED_TRACE(std::string(row.Name) + ", the handler " + FreeWayName(way));
            TFreeStage stage(width, height);
            C* control = stage.Place<C>(row.Make);
            auto calls = std::make_shared<int>(0);
            const int on = row.FreeOnCall;
            row.Arm(control, [&stage, calls, on, way] {
                if (++*calls == on) stage.Free(way);
            });
            row.Drive(control, stage);
            EXPECT_TRUE(stage.WaitControlGone());
            EXPECT_EQ(stage.Frees(), 1);
            EXPECT_EQ(stage.FormGone(), way != fwControl);
            // What the event loop still holds for the freed control runs now.
            Application->ProcessMessages();
        }
    }
}
