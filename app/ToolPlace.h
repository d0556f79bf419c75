// Where a tool window opens: at its own place or beside the main window, never on top of another
// tool window or of the main window's controls, and never away from where the user put it.
#pragma once

#include "vcl/Forms.h"

#include <vector>

// The place for a window of the given size: right of the main window from its top down, then left
// of it, then inside the live image from its top-right corner down, each time below the windows in
// the way; every candidate lies on the work area. When nothing is free, the first candidate.
TPoint PlaceBeside(const TRect& mainWindow, const TRect& liveImage, const TSize& size, const TRect& workArea,
                   const std::vector<TRect>& taken);

// The parts of the main window that a tool window leaves uncovered, in screen coordinates: the
// band above its client area (title and menu bars) and every visible control on it but the live
// image and the status bar (a read-out band that a tool window may cover).
std::vector<TRect> MainWindowControls(TCustomForm* mainWindow, TControl* liveImage);

// True when a window of the given size at p lies on the work area and covers none of taken.
bool PlaceIsFree(const TPoint& p, const TSize& size, const TRect& workArea, const std::vector<TRect>& taken);

// The free place nearest to wanted: wanted itself when it is free; otherwise, of the places whose
// left and top edges meet an edge of the work area or of a taken rectangle (or wanted's own), the
// free ones off the main window first, then the free ones over it, each time the nearest. When
// nothing is free, wanted kept on the work area.
TPoint NearestFreePlace(const TPoint& wanted, const TSize& size, const TRect& mainWindow,
                        const TRect& workArea, const std::vector<TRect>& taken);

// What the program knows of a tool window's place: whether it has placed it, and where.
struct TToolPlace {
    bool Placed = false;
    TPoint At;
};

// Places a tool window as it opens. A window the user has moved since the program placed it stays
// where the user put it. Otherwise it goes to its place (where the program put it before, else
// wanted, the place its form gives; with no wanted place, beside the main window) when that covers
// no other visible window of the program and none of the main window's controls, else to the
// nearest free place.
void PlaceToolWindow(TCustomForm* tool, const TPoint* wanted, TCustomForm* mainWindow, TControl* liveImage,
                     TToolPlace& place);
