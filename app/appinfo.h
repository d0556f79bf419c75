// Product information shown by the splash, the about box and the main window's caption.
#pragma once

inline constexpr const char* ProductName = "Skarvel5T ";
inline constexpr const char* SplashVersion = "1.0.1";
inline constexpr const char* AboutVersion = "1.0.1";
