// Test hooks of the menu bar: where the bar and its titles stand.
#pragma once

#include "vcl/Menus.h"

namespace MenuTesting {

// The bar of menu, in its form's window coordinates; empty while the bar is not on a form.
TRect BarRect(const TMainMenu* menu);
// The title of top-level item index in the bar, in the bar's coordinates; empty when the item is
// not shown in the bar (invisible, out of range, or only in the overflow's pop-up).
TRect ItemRect(const TMainMenu* menu, int index);

} // namespace MenuTesting
