// Test helper: steps run from posted messages in whichever loop serves them (a menu's, a dialog's),
// and a dialog request with every field a kind reads.
#pragma once

#include "kernel/Kernel.h"
#include "user/User.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A step waits until it is ready, then acts; an act may open a modal loop, inside which the next
// steps run. A step not ready in time ends every loop (a quit) and marks the run failed.
class TPostedSteps {
public:
    struct TStep {
        const char* Name;
        std::function<bool()> Ready;
        std::function<void()> Act;
    };

    TPostedSteps() {
        window_ = AllocateHWnd([this](UINT msg, WPARAM, LPARAM) {
            if (msg == WM_USER) Run();
            return LRESULT{0};
        });
    }
    ~TPostedSteps() { DeallocateHWnd(window_); }

    void Add(const char* name, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back(TStep{name, std::move(ready), std::move(act)});
    }
    void Start() {
        deadline_ = GetTickCount64() + 10000;
        PostMessageA(window_, WM_USER, 0, 0);
    }
    bool Finished() const { return next_ == steps_.size() && failed_.empty(); }
    // The step that was not ready in time; empty when none.
    const std::string& Failed() const { return failed_; }

private:
    void Run() {
        if (next_ >= steps_.size() || !failed_.empty()) return;
        TStep& step = steps_[next_];
        if (!step.Ready()) {
            if (GetTickCount64() > deadline_) {
                failed_ = step.Name;
                PostQuitMessage(0);
                return;
            }
            PostMessageA(window_, WM_USER, 0, 0);
            return;
        }
        ++next_;
        PostMessageA(window_, WM_USER, 0, 0);
        step.Act();
    }

    HWND window_ = nullptr;
    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    std::string failed_;
    std::uint64_t deadline_ = 0;
};

// A request of the kind with its flags (of a message box) and text, and sample values for the
// choosers: font, colour, folder.
inline TDialogRequest SampleDialogRequest(TDialogRequest::TKind kind, UINT flags, const char* text) {
    TDialogRequest r;
    r.Kind = kind;
    r.Caption = "Skarvel";
    r.Text = text;
    r.Flags = flags;
    r.FontName = "DejaVu Sans";
    r.FontSize = 12;
    r.Color = RGB(10, 200, 30);
    r.Folder = "/tmp";
    return r;
}
