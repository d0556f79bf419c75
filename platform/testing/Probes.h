// Points where the test hooks observe the platform layer. The shipped libraries only declare them:
// each is a weak reference, null in the program, defined by the test library (platform/testing)
// when a test program links the hook that uses it. A caller tests the pointer before the call.
#pragma once

#include "kernel/WinTypes.h"

class TControl;

namespace TestProbes {
// A settings file has been parsed (any thread, under the settings lock).
[[gnu::weak]] void RegistryParsed();
// A picture has passed every check and gone to a decoder (any thread).
[[gnu::weak]] void PictureDecoded();
// The window layer asked the window system for the modifier keys (any thread).
[[gnu::weak]] void ModifierQueried();
// A custom control has been invalidated: area in client coordinates, valid during the call; the
// whole client area for Invalidate (user-interface thread).
[[gnu::weak]] void ControlInvalidated(TControl* control, HRGN area);
} // namespace TestProbes
