// Where a tool window opens: beside the main window, never on top of another tool window.
#pragma once

#include "vcl/Forms.h"

#include <vector>

// The place for a window of the given size: right of the main window from its top down, then left
// of it, then inside the live image from its top-right corner down, each time below the windows in
// the way; every candidate lies on the work area. When nothing is free, the first candidate.
TPoint PlaceBeside(const TRect& mainWindow, const TRect& liveImage, const TSize& size, const TRect& workArea,
                   const std::vector<TRect>& taken);

// Places a tool window when it opens: it keeps its place when it has one that covers no other
// visible window of the program; otherwise PlaceBeside with the main window and its live image.
void PlaceToolWindow(TCustomForm* tool, TCustomForm* mainWindow, TControl* liveImage, bool& placed);
