// Where a tool window opens: at its own place or beside the main window, never on top of another
// tool window or of the main window's controls.
#include "ToolPlace.h"

#include "vcl/ComCtrls.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

std::vector<TRect> MainWindowControls(TCustomForm* mainWindow, TControl* liveImage) {
    std::vector<TRect> parts;
    if (!mainWindow) return parts;
    const TPoint client = mainWindow->ClientToScreen(TPoint(0, 0));
    if (client.y > mainWindow->GetTop())
        parts.emplace_back(mainWindow->GetLeft(), mainWindow->GetTop(),
                           mainWindow->GetLeft() + mainWindow->GetWidth(), client.y);
    for (int i = 0; i < mainWindow->ControlCount(); ++i) {
        TControl* c = mainWindow->GetControl(i);
        if (c == liveImage || !c->GetVisible() || dynamic_cast<TStatusBar*>(c)) continue;
        if (c->GetWidth() <= 0 || c->GetHeight() <= 0) continue;
        const TPoint p = mainWindow->ClientToScreen(TPoint(c->GetLeft(), c->GetTop()));
        parts.emplace_back(p.x, p.y, p.x + c->GetWidth(), p.y + c->GetHeight());
    }
    return parts;
}

bool PlaceIsFree(const TPoint& p, const TSize& size, const TRect& workArea, const std::vector<TRect>& taken) {
    const TRect r(p.x, p.y, p.x + size.cx, p.y + size.cy);
    if (r.Left < workArea.Left || r.Top < workArea.Top || r.Right > workArea.Right ||
        r.Bottom > workArea.Bottom)
        return false;
    return std::none_of(taken.begin(), taken.end(), [&](const TRect& t) { return Overlaps(r, t); });
}

TPoint NearestFreePlace(const TPoint& wanted, const TSize& size, const TRect& mainWindow,
                        const TRect& workArea, const std::vector<TRect>& taken) {
    if (PlaceIsFree(wanted, size, workArea, taken)) return wanted;
    std::vector<int> xs{wanted.x, workArea.Left, workArea.Right - size.cx};
    std::vector<int> ys{wanted.y, workArea.Top, workArea.Bottom - size.cy};
    for (const TRect& t : taken) {
        xs.push_back(t.Right);
        xs.push_back(t.Left - size.cx);
        ys.push_back(t.Bottom);
        ys.push_back(t.Top - size.cy);
    }
    bool found = false, foundOff = false;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    TPoint at = wanted;
    for (int x : xs)
        for (int y : ys) {
            const TPoint p(x, y);
            if (!PlaceIsFree(p, size, workArea, taken)) continue;
            const bool off = !Overlaps(TRect(x, y, x + size.cx, y + size.cy), mainWindow);
            if (foundOff && !off) continue;
            const std::int64_t dx = x - wanted.x, dy = y - wanted.y, d = dx * dx + dy * dy;
            if (found && off == foundOff && d >= best) continue;
            found = true;
            foundOff = off;
            best = d;
            at = p;
        }
    if (found) return at;
    return TPoint(
        std::clamp(static_cast<int>(wanted.x), static_cast<int>(workArea.Left),
                   std::max(static_cast<int>(workArea.Left), static_cast<int>(workArea.Right) - size.cx)),
        std::clamp(static_cast<int>(wanted.y), static_cast<int>(workArea.Top),
                   std::max(static_cast<int>(workArea.Top), static_cast<int>(workArea.Bottom) - size.cy)));
}

void PlaceToolWindow(TCustomForm* tool, const TPoint* wanted, TCustomForm* mainWindow, TControl* liveImage,
                     TToolPlace& place) {
    if (!tool || !mainWindow) return;
    const TPoint now(tool->GetLeft(), tool->GetTop());
    // Moved by the user since the program placed it: the user's place stands.
    if (place.Placed && (now.x != place.At.x || now.y != place.At.y)) {
        place.At = now;
        return;
    }
    const TRect main = BoundsOf(mainWindow);
    TRect image = main;
    if (liveImage && liveImage->GetParent()) {
        const TPoint corner =
            liveImage->GetParent()->ClientToScreen(TPoint(liveImage->GetLeft(), liveImage->GetTop()));
        image =
            TRect(corner.x, corner.y, corner.x + liveImage->GetWidth(), corner.y + liveImage->GetHeight());
    }
    std::vector<TRect> taken;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->GetForm(i);
        if (f != tool && f != mainWindow && f->GetVisible()) taken.push_back(BoundsOf(f));
    }
    if (mainWindow->GetVisible()) {
        const std::vector<TRect> controls = MainWindowControls(mainWindow, liveImage);
        taken.insert(taken.end(), controls.begin(), controls.end());
    }
    const TSize size(tool->GetWidth(), tool->GetHeight());
    const TRect work = Screen->GetWorkAreaRect();
    TPoint at;
    if (place.Placed || wanted) {
        at = NearestFreePlace(place.Placed ? place.At : *wanted, size, main, work, taken);
    } else {
        at = PlaceBeside(main, image, size, work, taken);
        // Nothing free beside the main window or at the image's top-right corner.
        if (!PlaceIsFree(at, size, work, taken))
            at = NearestFreePlace(TPoint(image.Right - size.cx, image.Top), size, main, work, taken);
    }
    tool->SetBounds(at.x, at.y, size.cx, size.cy);
    place.Placed = true;
    place.At = TPoint(tool->GetLeft(), tool->GetTop());
}
