// Where a tool window opens: at its own place when that is free, else at the nearest free place,
// beside the main window first; never over an open keypad, a title bar or the controls of a window
// without a border; and, once the user has moved it, where the user put it.
#pragma once

#include "vcl/Forms.h"

#include <vector>

// What a tool window must leave uncovered, in screen coordinates (window frames with their
// decoration where the window system reports it).
struct TPlaceScene {
    TRect Work;                    // the work area
    TRect Main;                    // the main window's frame
    std::vector<TRect> Controls;   // the main window but its live image, and its controls over the image
    std::vector<TRect> Keypads;    // the main window's open keypads
    std::vector<TRect> Windows;    // the other visible windows of the program
    std::vector<TRect> TitleBars;  // their title bars, and the main window's title and menu bars
    std::vector<TRect> Borderless; // the controls of those without a border: nothing drags them clear
    std::vector<TRect> Above;      // windows that may stack above the placed one: off its title bar
};

// True when a window of the given size at p lies on the work area and covers none of taken.
bool PlaceIsFree(const TPoint& p, const TSize& size, const TRect& workArea, const std::vector<TRect>& taken);

// The free place nearest to wanted: wanted itself when it is free; otherwise, of the places whose
// left and top edges meet an edge of the work area or of a taken rectangle (or wanted's own), the
// free ones off the main window first, then the free ones over it, each time the nearest. When
// nothing is free, wanted kept on the work area.
TPoint NearestFreePlace(const TPoint& wanted, const TSize& size, const TRect& mainWindow,
                        const TRect& workArea, const std::vector<TRect>& taken);

// The place for a window of the given frame size and title-bar height: wanted when it is free, else
// the nearest free place (off the main window first). Where nothing is free, the place on the work
// area that covers the least: no keypad and no title bar, and its own title bar under none of Above,
// if it can; then as little of the controls of borderless windows, then of the main window's
// controls, then its own title bar over as little of the other windows, then as little of the other
// windows as it can, then the nearest.
TPoint ChoosePlace(const TPoint& wanted, const TSize& size, const TPlaceScene& scene, int title = 0);

// Where a window with no place of its own wants to be: right of the main window, level with its top.
TPoint BesideMainWindow(const TPlaceScene& scene);

// The screen rectangle of a window's frame: its bounds, widened to the frame the window system
// reports for it (which it keeps while the window is hidden, once it has been shown).
TRect FrameOf(const TCustomForm* form);

// The parts of the main window that a tool window leaves uncovered, in screen coordinates: its
// title and menu bars and its client area but the live image (controls, the image's scroll bars,
// the status bar), and every visible control over the image.
std::vector<TRect> MainWindowControls(TCustomForm* mainWindow, TControl* liveImage);

// The scene a window opens into: everything on the screen but the window itself.
TPlaceScene SceneFor(const TCustomForm* tool, TCustomForm* mainWindow, TControl* liveImage);

// What the program knows of a tool window's place: where it last put it or the user left it, and
// whether that place is the user's choice.
struct TToolPlace {
    bool Placed = false;
    bool ByUser = false;
    TPoint At;
};

// Places a tool window as it opens. A window the user has moved since the program placed it comes
// back where the user put it, every time, whatever it covers. Otherwise it goes to wanted (its own
// place; with none, beside the main window) by ChoosePlace.
void PlaceToolWindow(TCustomForm* tool, const TPoint* wanted, TCustomForm* mainWindow, TControl* liveImage,
                     TToolPlace& place);

// A tool window and what the program knows of its place.
struct TPlacedWindow {
    TCustomForm* Form;
    TToolPlace* Place;
};

// The main window and its live image, for windows that open from other windows (the virtual
// keyboard); the main window registers itself and unregisters as it goes.
void SetToolPlaceHost(TCustomForm* mainWindow, TControl* liveImage);
void ClearToolPlaceHost(const TCustomForm* mainWindow);
// PlaceToolWindow against the registered main window; with none, the window goes to wanted.
void PlaceToolWindow(TCustomForm* tool, const TPoint& wanted, TToolPlace& place);
// The same for a borderless window that opens from another borderless one (the virtual keyboard from
// the window it types into): where its place would cover a keypad, a title bar or a borderless
// window's control, the window it opens from moves too: to the nearest place that leaves room for
// both (over as little of the main window's controls as it can), the opening one following it.
void PlaceToolWindow(TCustomForm* tool, const TPoint& wanted, TToolPlace& place, const TPlacedWindow& opener);

// A keypad has opened: every visible one of windows over it moves to the nearest free place, and
// comes back there when it opens again. A moved window keeps its level: the lowest moves first, and
// where no place is free its title bar keeps clear of the windows that came up after it. Where that
// leaves a keypad, a title bar or a borderless window's control covered, the borderless ones of
// windows, over the keypad or not, move to make room for one another where they can.
void ClearKeypad(const TControl* keypad, TCustomForm* mainWindow, TControl* liveImage,
                 const std::vector<TPlacedWindow>& windows);
