// Where a tool window opens: at its own place when free, else the nearest free place; never over
// an open keypad or a title bar; and where the user put it.
#include "ToolPlace.h"

#include "instruments/VrKeyPad.h"
#include "user/User.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

bool Overlaps(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::int64_t Covered(const TRect& r, const std::vector<TRect>& rects) {
    std::int64_t area = 0;
    for (const TRect& t : rects) {
        const std::int64_t w = std::min(r.Right, t.Right) - std::max(r.Left, t.Left);
        const std::int64_t h = std::min(r.Bottom, t.Bottom) - std::max(r.Top, t.Top);
        if (w > 0 && h > 0) area += w * h;
    }
    return area;
}

TRect BoundsOf(const TControl* c) {
    return TRect(c->GetLeft(), c->GetTop(), c->GetLeft() + c->GetWidth(), c->GetTop() + c->GetHeight());
}

TRect Union(const TRect& a, const TRect& b) {
    return TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom));
}

TPoint KeptOnWorkArea(const TPoint& p, const TSize& size, const TRect& work) {
    return TPoint(std::clamp(static_cast<int>(p.x), static_cast<int>(work.Left),
                             std::max(static_cast<int>(work.Left), static_cast<int>(work.Right) - size.cx)),
                  std::clamp(static_cast<int>(p.y), static_cast<int>(work.Top),
                             std::max(static_cast<int>(work.Top), static_cast<int>(work.Bottom) - size.cy)));
}

// The places whose left and top edges meet an edge of the work area, of wanted or of a rectangle.
void Candidates(const TPoint& wanted, const TSize& size, const TRect& work, const std::vector<TRect>& rects,
                std::vector<int>& xs, std::vector<int>& ys) {
    xs = {wanted.x, work.Left, work.Right - size.cx};
    ys = {wanted.y, work.Top, work.Bottom - size.cy};
    for (const TRect& t : rects) {
        xs.push_back(t.Right);
        xs.push_back(t.Left - size.cx);
        xs.push_back(t.Left);
        ys.push_back(t.Bottom);
        ys.push_back(t.Top - size.cy);
        ys.push_back(t.Top);
    }
    for (std::vector<int>* v : {&xs, &ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

// The height of a tool window's title bar: from its frame's top to its client area, at least what
// its border style reserves.
int TitleHeight(const TCustomForm* f, const TRect& frame) {
    const int shown = f->ClientToScreen(TPoint(0, 0)).y - frame.Top;
    const int reserved = f->GetHeight() - f->GetClientHeight() - (f->GetWidth() - f->GetClientWidth()) / 2;
    return std::max({0, shown, reserved});
}

bool IsKeypad(const TControl* c) {
    return dynamic_cast<const TVrKeyPad*>(c) != nullptr;
}

// The live image on the screen without the scroll bars it shows.
TRect ImageArea(const TControl* liveImage) {
    const TPoint corner =
        liveImage->GetParent()->ClientToScreen(TPoint(liveImage->GetLeft(), liveImage->GetTop()));
    const auto* box = dynamic_cast<const TScrollBox*>(liveImage);
    const int border = box && box->GetBorderStyle() == bsSingle ? 2 : 0;
    TRect r(corner.x, corner.y, corner.x + liveImage->GetWidth(), corner.y + liveImage->GetHeight());
    // Scroll bars take what the client area leaves inside the border.
    if (liveImage->GetWidth() - 2 * border > liveImage->GetClientWidth())
        r.Right = corner.x + border + liveImage->GetClientWidth();
    if (liveImage->GetHeight() - 2 * border > liveImage->GetClientHeight())
        r.Bottom = corner.y + border + liveImage->GetClientHeight();
    return r;
}

TCustomForm* HostWindow = nullptr;
TControl* HostImage = nullptr;

} // namespace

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
    std::vector<int> xs, ys;
    Candidates(wanted, size, workArea, taken, xs, ys);
    bool found = false, foundOff = false;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    TPoint at = wanted;
    for (int x : xs)
        for (int y : ys) {
            const TPoint p(x, y);
            const bool off = !Overlaps(TRect(x, y, x + size.cx, y + size.cy), mainWindow);
            if (foundOff && !off) continue;
            const std::int64_t dx = x - wanted.x, dy = y - wanted.y, d = dx * dx + dy * dy;
            if (found && off == foundOff && d >= best) continue;
            if (!PlaceIsFree(p, size, workArea, taken)) continue;
            found = true;
            foundOff = off;
            best = d;
            at = p;
        }
    if (found) return at;
    return KeptOnWorkArea(wanted, size, workArea);
}

TPoint ChoosePlace(const TPoint& wanted, const TSize& size, const TPlaceScene& scene, int title) {
    std::vector<TRect> taken = scene.Controls;
    for (const std::vector<TRect>* v : {&scene.Keypads, &scene.Windows, &scene.TitleBars})
        taken.insert(taken.end(), v->begin(), v->end());
    const TPoint free = NearestFreePlace(wanted, size, scene.Main, scene.Work, taken);
    if (PlaceIsFree(free, size, scene.Work, taken)) return free;
    // No free place: the one that covers least, in order of what matters most to the user.
    std::vector<TRect> never = scene.Keypads;
    never.insert(never.end(), scene.TitleBars.begin(), scene.TitleBars.end());
    std::vector<int> xs, ys;
    Candidates(wanted, size, scene.Work, taken, xs, ys);
    struct TCost {
        std::int64_t Never, Controls, OwnTitle, Windows, Distance;
        bool operator<(const TCost& o) const {
            if (Never != o.Never) return Never < o.Never;
            if (Controls != o.Controls) return Controls < o.Controls;
            if (OwnTitle != o.OwnTitle) return OwnTitle < o.OwnTitle;
            if (Windows != o.Windows) return Windows < o.Windows;
            return Distance < o.Distance;
        }
    };
    bool found = false;
    TCost best{};
    TPoint at = KeptOnWorkArea(wanted, size, scene.Work);
    for (int x : xs)
        for (int y : ys) {
            const TRect r(x, y, x + size.cx, y + size.cy);
            if (!PlaceIsFree(TPoint(x, y), size, scene.Work, {})) continue;
            const std::int64_t dx = x - wanted.x, dy = y - wanted.y;
            const TRect ownTitle(r.Left, r.Top, r.Right, r.Top + title);
            const TCost cost{Covered(r, never) + Covered(ownTitle, scene.Above), Covered(r, scene.Controls),
                             Covered(ownTitle, scene.Windows), Covered(r, scene.Windows), dx * dx + dy * dy};
            if (found && !(cost < best)) continue;
            found = true;
            best = cost;
            at = TPoint(x, y);
        }
    return at;
}

TPoint BesideMainWindow(const TPlaceScene& scene) {
    return TPoint(scene.Main.Right, scene.Main.Top);
}

TRect FrameOf(const TCustomForm* form) {
    const TRect bounds = BoundsOf(form);
    RECT shown{};
    if (!form->GetHandle() || !GetWindowRect(form->GetHandle(), &shown)) return bounds;
    return Union(bounds, TRect(shown.left, shown.top, shown.right, shown.bottom));
}

std::vector<TRect> MainWindowControls(TCustomForm* mainWindow, TControl* liveImage) {
    std::vector<TRect> parts;
    if (!mainWindow) return parts;
    const TRect main = FrameOf(mainWindow);
    if (!liveImage || !liveImage->GetParent() || !liveImage->GetVisible()) {
        parts.push_back(main);
        return parts;
    }
    const TRect image = ImageArea(liveImage);
    const TPoint origin = mainWindow->ClientToScreen(TPoint(0, 0));
    const TRect client(origin.x, origin.y, origin.x + mainWindow->GetClientWidth(),
                       origin.y + mainWindow->GetClientHeight());
    // The title and menu bars above the image, and the client area around it (the window's side
    // and bottom borders may be covered).
    const TRect bands[] = {TRect(main.Left, main.Top, main.Right, image.Top),
                           TRect(client.Left, image.Bottom, client.Right, client.Bottom),
                           TRect(client.Left, image.Top, image.Left, image.Bottom),
                           TRect(image.Right, image.Top, client.Right, image.Bottom)};
    for (const TRect& b : bands)
        if (b.Width() > 0 && b.Height() > 0) parts.push_back(b);
    for (int i = 0; i < mainWindow->ControlCount(); ++i) {
        TControl* c = mainWindow->GetControl(i);
        if (c == liveImage || !c->GetVisible() || c->GetWidth() <= 0 || c->GetHeight() <= 0) continue;
        const TPoint p = mainWindow->ClientToScreen(TPoint(c->GetLeft(), c->GetTop()));
        const TRect r(p.x, p.y, p.x + c->GetWidth(), p.y + c->GetHeight());
        if (Overlaps(r, image)) parts.push_back(r);
    }
    return parts;
}

TPlaceScene SceneFor(const TCustomForm* tool, TCustomForm* mainWindow, TControl* liveImage) {
    TPlaceScene scene;
    scene.Work = Screen->GetWorkAreaRect();
    scene.Main = FrameOf(mainWindow);
    if (mainWindow->GetVisible()) {
        scene.Controls = MainWindowControls(mainWindow, liveImage);
        // The main window's title and menu bars: down to its client area.
        scene.TitleBars.emplace_back(scene.Main.Left, scene.Main.Top, scene.Main.Right,
                                     mainWindow->ClientToScreen(TPoint(0, 0)).y);
        for (int i = 0; i < mainWindow->ControlCount(); ++i) {
            TControl* c = mainWindow->GetControl(i);
            if (!IsKeypad(c) || !c->GetVisible()) continue;
            const TPoint p = mainWindow->ClientToScreen(TPoint(c->GetLeft(), c->GetTop()));
            scene.Keypads.emplace_back(p.x, p.y, p.x + c->GetWidth(), p.y + c->GetHeight());
        }
    }
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->GetForm(i);
        if (f == tool || f == mainWindow || !f->GetVisible()) continue;
        const TRect frame = FrameOf(f);
        scene.Windows.push_back(frame);
        const int title = TitleHeight(f, frame);
        if (title > 0) scene.TitleBars.emplace_back(frame.Left, frame.Top, frame.Right, frame.Top + title);
    }
    return scene;
}

namespace {

// Moves a window to the place ChoosePlace gives from wanted (a form position). A window that opens
// comes up above the others; one that stays open keeps its level, under those that came up later.
void MoveTo(TCustomForm* tool, const TPoint& wanted, TCustomForm* mainWindow, TControl* liveImage,
            TToolPlace& place, bool keepsLevel = false) {
    TPlaceScene scene = SceneFor(tool, mainWindow, liveImage);
    for (int i = 0; keepsLevel && i < Screen->FormCount(); ++i) {
        const TCustomForm* f = Screen->GetForm(i);
        if (f != tool && f != mainWindow && f->GetVisible() && f->GetStackLevel() > tool->GetStackLevel())
            scene.Above.push_back(FrameOf(f));
    }
    const TRect frame = FrameOf(tool);
    // The frame may start left of or above the form's position.
    const TPoint shift(frame.Left - tool->GetLeft(), frame.Top - tool->GetTop());
    const TPoint at = ChoosePlace(TPoint(wanted.x + shift.x, wanted.y + shift.y),
                                  TSize(frame.Width(), frame.Height()), scene, TitleHeight(tool, frame));
    tool->SetBounds(at.x - shift.x, at.y - shift.y, tool->GetWidth(), tool->GetHeight());
    place.Placed = true;
    place.At = TPoint(tool->GetLeft(), tool->GetTop());
}

} // namespace

void PlaceToolWindow(TCustomForm* tool, const TPoint* wanted, TCustomForm* mainWindow, TControl* liveImage,
                     TToolPlace& place) {
    if (!tool || !mainWindow) return;
    const TPoint now(tool->GetLeft(), tool->GetTop());
    // Moved by the user since the program placed it: the user's place stands from now on.
    if (place.Placed && (now.x != place.At.x || now.y != place.At.y)) {
        place.ByUser = true;
        place.At = now;
    }
    if (place.ByUser) return;
    TPoint from;
    if (wanted)
        from = *wanted;
    else {
        const TRect frame = FrameOf(tool);
        const TPoint beside = BesideMainWindow(SceneFor(tool, mainWindow, liveImage));
        from = TPoint(beside.x - (frame.Left - tool->GetLeft()), beside.y - (frame.Top - tool->GetTop()));
    }
    MoveTo(tool, from, mainWindow, liveImage, place);
}

void SetToolPlaceHost(TCustomForm* mainWindow, TControl* liveImage) {
    HostWindow = mainWindow;
    HostImage = liveImage;
}

void ClearToolPlaceHost(const TCustomForm* mainWindow) {
    if (HostWindow != mainWindow) return;
    HostWindow = nullptr;
    HostImage = nullptr;
}

void PlaceToolWindow(TCustomForm* tool, const TPoint& wanted, TToolPlace& place) {
    if (!tool) return;
    if (HostWindow) {
        PlaceToolWindow(tool, &wanted, HostWindow, HostImage, place);
        return;
    }
    tool->SetBounds(wanted.x, wanted.y, tool->GetWidth(), tool->GetHeight());
}

void ClearKeypad(const TControl* keypad, TCustomForm* mainWindow, TControl* liveImage,
                 const std::vector<TPlacedWindow>& windows) {
    if (!keypad || !keypad->GetVisible() || !mainWindow) return;
    const TPoint p = mainWindow->ClientToScreen(TPoint(keypad->GetLeft(), keypad->GetTop()));
    const TRect pad(p.x, p.y, p.x + keypad->GetWidth(), p.y + keypad->GetHeight());
    // From the lowest up, so that each keeps off the title bars of those moved before it.
    std::vector<TPlacedWindow> bottomUp(windows);
    std::stable_sort(bottomUp.begin(), bottomUp.end(), [](const TPlacedWindow& a, const TPlacedWindow& b) {
        return (a.Form ? a.Form->GetStackLevel() : 0) < (b.Form ? b.Form->GetStackLevel() : 0);
    });
    for (const TPlacedWindow& w : bottomUp) {
        if (!w.Form || !w.Place || !w.Form->GetVisible() || !Overlaps(FrameOf(w.Form), pad)) continue;
        // Whether the user had moved it or not, it stays at its new place from now on.
        const bool byUser =
            w.Place->ByUser ||
            (w.Place->Placed && (w.Form->GetLeft() != w.Place->At.x || w.Form->GetTop() != w.Place->At.y));
        MoveTo(w.Form, TPoint(w.Form->GetLeft(), w.Form->GetTop()), mainWindow, liveImage, *w.Place, true);
        w.Place->ByUser = byUser;
    }
}
