// Where a tool window opens: beside the main window, never on top of another tool window.
#include "ToolPlace.h"

#include <algorithm>

namespace {

bool Overlaps(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TRect BoundsOf(const TControl* c) {
    return TRect(c->GetLeft(), c->GetTop(), c->GetLeft() + c->GetWidth(), c->GetTop() + c->GetHeight());
}

// Down one column from top: the first free place, or false.
bool FreeInColumn(int x, int top, const TSize& size, const TRect& work, const std::vector<TRect>& taken,
                  TPoint& at) {
    if (x < work.Left || x + size.cx > work.Right) return false;
    int y = std::max(top, static_cast<int>(work.Top));
    while (y + size.cy <= work.Bottom) {
        const TRect r(x, y, x + size.cx, y + size.cy);
        int below = -1;
        for (const TRect& t : taken)
            if (Overlaps(r, t)) below = std::max(below, static_cast<int>(t.Bottom));
        if (below < 0) {
            at = TPoint(x, y);
            return true;
        }
        y = below;
    }
    return false;
}

} // namespace

TPoint PlaceBeside(const TRect& mainWindow, const TRect& liveImage, const TSize& size, const TRect& workArea,
                   const std::vector<TRect>& taken) {
    TPoint at;
    if (FreeInColumn(mainWindow.Right, mainWindow.Top, size, workArea, taken, at)) return at;
    if (FreeInColumn(mainWindow.Left - size.cx, mainWindow.Top, size, workArea, taken, at)) return at;
    if (FreeInColumn(std::min(static_cast<int>(liveImage.Right), static_cast<int>(workArea.Right)) - size.cx,
                     liveImage.Top, size, workArea, taken, at))
        return at;
    // Nothing free: right of the main window, kept on the work area.
    const int x =
        std::clamp(static_cast<int>(mainWindow.Right), static_cast<int>(workArea.Left),
                   std::max(static_cast<int>(workArea.Left), static_cast<int>(workArea.Right) - size.cx));
    const int y =
        std::clamp(static_cast<int>(mainWindow.Top), static_cast<int>(workArea.Top),
                   std::max(static_cast<int>(workArea.Top), static_cast<int>(workArea.Bottom) - size.cy));
    return TPoint(x, y);
}

void PlaceToolWindow(TCustomForm* tool, TCustomForm* mainWindow, TControl* liveImage, bool& placed) {
    if (!tool || !mainWindow) return;
    std::vector<TRect> taken;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->GetForm(i);
        if (f != tool && f != mainWindow && f->GetVisible()) taken.push_back(BoundsOf(f));
    }
    if (placed &&
        std::none_of(taken.begin(), taken.end(), [&](const TRect& t) { return Overlaps(BoundsOf(tool), t); }))
        return;
    TRect image = BoundsOf(mainWindow);
    if (liveImage && liveImage->GetParent()) {
        const TPoint corner =
            liveImage->GetParent()->ClientToScreen(TPoint(liveImage->GetLeft(), liveImage->GetTop()));
        image =
            TRect(corner.x, corner.y, corner.x + liveImage->GetWidth(), corner.y + liveImage->GetHeight());
    }
    const TPoint at = PlaceBeside(BoundsOf(mainWindow), image, TSize(tool->GetWidth(), tool->GetHeight()),
                                  Screen->GetWorkAreaRect(), taken);
    tool->SetBounds(at.x, at.y, tool->GetWidth(), tool->GetHeight());
    placed = true;
}
