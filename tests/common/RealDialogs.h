// Test helper: real dialogs for a scope, not the dialog hook's answers nor the automatic ones; the
// hook and SKARVEL_AUTO_ANSWER come back afterwards.
#pragma once

#include "testing/UserTesting.h"

#include "EnvScope.h"

class TRealDialogs {
public:
    TRealDialogs() : previous_(UserTesting::SetDialogHook(UserTesting::TDialogHook{})) {}
    ~TRealDialogs() { UserTesting::SetDialogHook(previous_); }
    TRealDialogs(const TRealDialogs&) = delete;
    TRealDialogs& operator=(const TRealDialogs&) = delete;

private:
    UserTesting::TDialogHook previous_;
    TEnvironmentScope noAutoAnswer_{"SKARVEL_AUTO_ANSWER"};
};
