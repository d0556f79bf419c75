// Test helpers for shown popup menu windows: a picture of one window with its layout, and saving it
// to $SKARVEL_MENU_PICTURES to look at.
#pragma once

#include "editing/AdvMenus.h"

#include <cstdlib>
#include <memory>

// What one shown menu window looked like.
struct TShot {
    std::unique_ptr<TBitmap> Picture = std::make_unique<TBitmap>();
    TMenuWindowInfo Info;
    RECT Window{};
};

inline TShot Grab(HWND w) {
    TShot shot;
    GetMenuWindowInfo(w, shot.Info);
    GetWindowRect(w, &shot.Window);
    const int width = shot.Window.right - shot.Window.left, height = shot.Window.bottom - shot.Window.top;
    shot.Picture->SetSize(width, height);
    HDC dc = GetWindowDC(w);
    BitBlt(shot.Picture->GetCanvas()->GetHandle(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ReleaseDC(w, dc);
    return shot;
}

// Saves the picture as <name>.bmp into $SKARVEL_MENU_PICTURES when that is set.
inline void SavePicture(const TShot& shot, const char* name) {
    const char* folder = std::getenv("SKARVEL_MENU_PICTURES");
    if (!folder || !*folder) return;
    shot.Picture->SaveToFile(AnsiString(folder) + "/" + name + ".bmp");
}
