// A form without border or description, of the given client size, for building controls in code.
#pragma once

#include "vcl/Forms.h"

#include <memory>

inline std::unique_ptr<TForm> MakeForm(int clientWidth, int clientHeight) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(clientHeight);
    return form;
}
