// Run-time binding of the theme library: a flag, the library handle and one pointer per function,
// bound at module start and freed at module exit. Callers test the flag and the pointer first.
#pragma once

#include "kernel/Kernel.h"

#include <array>

namespace ThemeApi {
inline constexpr int FunctionCount = 45;
// The names in binding order.
extern const std::array<const char*, FunctionCount> FunctionNames;
// Set while the library is loaded.
extern bool ThemeLibLoaded;
extern HMODULE ThemeLib;
// The bound functions in the order of FunctionNames; null when missing.
extern std::array<FARPROC, FunctionCount> Functions;
// The pointer of one function by name (null when unknown or missing).
FARPROC Function(const char* name);

// Loads "UXTHEME.DLL" when not loaded yet (a handle below 32 fails) and looks every name up.
void BindThemeApi();
// Frees the library when loaded and clears the flag and the pointers.
void UnbindThemeApi();
} // namespace ThemeApi
