// Points where the test hooks observe the shipped libraries. The libraries only declare them: each
// is a weak reference, null in the program, defined by the test hooks' libraries (platform/testing,
// platform/testing/base) when a test program links the hook that uses it. A caller tests the
// pointer before the call.
#pragma once

#include "kernel/WinTypes.h"

#include <cstddef>

class TControl;
struct TDialogRequest;

namespace TestProbes {
// ---- Kernel and GDI (platform_kernel)
// A wait has woken to re-check its objects (the waiting thread).
[[gnu::weak]] void WaitWokeUp();
// Counts the waits running on the object of a handle, 0 for an invalid handle (any thread).
using TWaitsOnObject = std::size_t (*)(HANDLE handle);
// The kernel library has been loaded and hands over its count of waits (once, before main).
[[gnu::weak]] void KernelLoaded(TWaitsOnObject waitsOnObject);
// A picture has passed every check and gone to a decoder (any thread).
[[gnu::weak]] void PictureDecoded();

// ---- Window layer (platform_user)
// The window layer asked the window system for the modifier keys (any thread).
[[gnu::weak]] void ModifierQueried();
// A message box or dialog is asked for (the asking thread): true when the test hooks answered it,
// with the answer (an ID* value, or the modal result of a modal wait) in answer.
[[gnu::weak]] bool DialogRequested(TDialogRequest& request, int& answer);

// ---- Class library (platform_vcl)
// A settings file has been parsed (any thread, under the settings lock).
[[gnu::weak]] void RegistryParsed();
// A custom control has been invalidated: area in client coordinates, valid during the call; the
// whole client area for Invalidate (user-interface thread).
[[gnu::weak]] void ControlInvalidated(TControl* control, HRGN area);
// A menu window of an owner-drawn popup menu has been shown and painted (user-interface thread).
[[gnu::weak]] void MenuWindowShown(HWND window);

// ---- Chart controls (charts)
// A matrix is about to allocate bytes: false refuses them as if memory had run out (the matrix's
// thread).
[[gnu::weak]] bool MatrixAllocationAllowed(std::size_t bytes);

// ---- Capture engine (app)
// A frame record is about to be allocated: true fails the allocation as if memory had run out (any
// thread).
[[gnu::weak]] bool FrameAllocationRefused();
} // namespace TestProbes
