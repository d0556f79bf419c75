// Helpers for feeding and aligning edit boxes: typed characters posted to a window, text alignment.
#pragma once

#include "vcl/StdCtrls.h"

namespace Vcl {
// Types a character into the window as the keyboard would: the window's control gets WM_KEYDOWN
// and WM_CHAR (its key filters run) and an edit box inserts what passes. Posted: it happens on the
// next pass of the message loop and is dropped when the window is gone by then. FALSE for an
// unknown handle.
BOOL PostCharMessage(HWND window, char ch);
// Aligns the text of an edit box inside its frame.
void SetEditAlignment(TCustomEdit* edit, TAlignment alignment);
} // namespace Vcl
