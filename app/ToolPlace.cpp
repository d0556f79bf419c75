// Where a tool window opens: at its own place when free, else the nearest free place; never over
// an open keypad, a title bar or a borderless window's controls; and where the user put it.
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

namespace {

// What a place covers, in order of what matters most to the user.
struct TCost {
    std::int64_t Never, Borderless, Controls, OwnTitle, Windows, Distance;
    bool operator<(const TCost& o) const {
        if (Never != o.Never) return Never < o.Never;
        if (Borderless != o.Borderless) return Borderless < o.Borderless;
        if (Controls != o.Controls) return Controls < o.Controls;
        if (OwnTitle != o.OwnTitle) return OwnTitle < o.OwnTitle;
        if (Windows != o.Windows) return Windows < o.Windows;
        return Distance < o.Distance;
    }
};

// Never covered where that can be helped: keypads and title bars, its own title bar by the windows
// above; then the controls of borderless windows.
TCost CostOf(const TPoint& p, const TSize& size, const TPoint& wanted, int title, const TPlaceScene& scene) {
    const TRect r(p.x, p.y, p.x + size.cx, p.y + size.cy);
    const TRect ownTitle(r.Left, r.Top, r.Right, r.Top + title);
    const std::int64_t dx = p.x - wanted.x, dy = p.y - wanted.y;
    return TCost{Covered(r, scene.Keypads) + Covered(r, scene.TitleBars) + Covered(ownTitle, scene.Above),
                 Covered(r, scene.Borderless),
                 Covered(r, scene.Controls),
                 Covered(ownTitle, scene.Windows),
                 Covered(r, scene.Windows),
                 dx * dx + dy * dy};
}

std::vector<TRect> TakenIn(const TPlaceScene& scene) {
    std::vector<TRect> taken = scene.Controls;
    for (const std::vector<TRect>* v : {&scene.Keypads, &scene.Windows, &scene.TitleBars, &scene.Borderless})
        taken.insert(taken.end(), v->begin(), v->end());
    return taken;
}

} // namespace

TPoint ChoosePlace(const TPoint& wanted, const TSize& size, const TPlaceScene& scene, int title) {
    const std::vector<TRect> taken = TakenIn(scene);
    const TPoint free = NearestFreePlace(wanted, size, scene.Main, scene.Work, taken);
    if (PlaceIsFree(free, size, scene.Work, taken)) return free;
    // No free place: the one that covers least.
    std::vector<int> xs, ys;
    Candidates(wanted, size, scene.Work, taken, xs, ys);
    bool found = false;
    TCost best{};
    TPoint at = KeptOnWorkArea(wanted, size, scene.Work);
    for (int x : xs)
        for (int y : ys) {
            if (!PlaceIsFree(TPoint(x, y), size, scene.Work, {})) continue;
            const TCost cost = CostOf(TPoint(x, y), size, wanted, title, scene);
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

namespace {

// A window as the others see it: its frame's size, its title bar and, without a border, its
// controls (from the frame's corner).
struct TShape {
    TSize Size;
    int Title = 0;
    std::vector<TRect> Controls;
};

TShape ShapeOf(const TCustomForm* f) {
    const TRect frame = FrameOf(f);
    TShape shape{TSize(frame.Width(), frame.Height()), TitleHeight(f, frame), {}};
    if (f->GetBorderStyle() != bsNone) return shape;
    // Its client area is its bounds.
    const int dx = f->GetLeft() - frame.Left, dy = f->GetTop() - frame.Top;
    for (int j = 0; j < f->ControlCount(); ++j) {
        const TControl* c = f->GetControl(j);
        if (!c->GetVisible() || c->GetWidth() <= 0 || c->GetHeight() <= 0) continue;
        const TRect r = BoundsOf(c);
        shape.Controls.emplace_back(dx + r.Left, dy + r.Top, dx + r.Right, dy + r.Bottom);
    }
    return shape;
}

// Adds a window with its frame's corner at `at` to a scene.
void AddWindow(TPlaceScene& scene, const TShape& shape, const TPoint& at) {
    scene.Windows.emplace_back(at.x, at.y, at.x + shape.Size.cx, at.y + shape.Size.cy);
    if (shape.Title > 0) scene.TitleBars.emplace_back(at.x, at.y, at.x + shape.Size.cx, at.y + shape.Title);
    for (const TRect& c : shape.Controls)
        scene.Borderless.emplace_back(at.x + c.Left, at.y + c.Top, at.x + c.Right, at.y + c.Bottom);
}

bool IsAmong(const TCustomForm* f, const std::vector<const TCustomForm*>& forms) {
    return std::find(forms.begin(), forms.end(), f) != forms.end();
}

// The scene without the given windows.
TPlaceScene SceneWithout(const std::vector<const TCustomForm*>& without, TCustomForm* mainWindow,
                         TControl* liveImage) {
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
        if (f == mainWindow || !f->GetVisible() || IsAmong(f, without)) continue;
        const TRect frame = FrameOf(f);
        AddWindow(scene, ShapeOf(f), TPoint(frame.Left, frame.Top));
    }
    return scene;
}

} // namespace

TPlaceScene SceneFor(const TCustomForm* tool, TCustomForm* mainWindow, TControl* liveImage) {
    return SceneWithout({tool}, mainWindow, liveImage);
}

namespace {

// Where a form's frame starts from its position: it may start left of or above it.
TPoint FrameShift(const TCustomForm* form) {
    const TRect frame = FrameOf(form);
    return TPoint(frame.Left - form->GetLeft(), frame.Top - form->GetTop());
}

// The window was placed by the program and has been moved since, or the user's place stands.
bool MovedByUser(const TCustomForm* form, const TToolPlace& place) {
    return place.ByUser || (place.Placed && (form->GetLeft() != place.At.x || form->GetTop() != place.At.y));
}

// Moves a window that opens (above the others) to the place ChoosePlace gives from wanted (a form
// position).
void MoveTo(TCustomForm* tool, const TPoint& wanted, TCustomForm* mainWindow, TControl* liveImage,
            TToolPlace& place) {
    const TPlaceScene scene = SceneFor(tool, mainWindow, liveImage);
    const TRect frame = FrameOf(tool);
    const TPoint shift = FrameShift(tool);
    const TPoint at = ChoosePlace(TPoint(wanted.x + shift.x, wanted.y + shift.y),
                                  TSize(frame.Width(), frame.Height()), scene, TitleHeight(tool, frame));
    tool->SetBounds(at.x - shift.x, at.y - shift.y, tool->GetWidth(), tool->GetHeight());
    place.Placed = true;
    place.At = TPoint(tool->GetLeft(), tool->GetTop());
}

// A window placed together with others: its shape, where its frame is (or wants to open), its level,
// and where it goes.
struct TMover {
    TCustomForm* Form;
    TToolPlace* Place;
    TShape Shape;
    TPoint From;
    unsigned long long Level;
    TPoint At;
    bool Placed = false; // At holds its new place
};

// A window that stays where its frame is unless placed.
TMover MoverOf(TCustomForm* form, TToolPlace* place) {
    const TRect frame = FrameOf(form);
    const TPoint corner(frame.Left, frame.Top);
    return TMover{form, place, ShapeOf(form), corner, form->GetStackLevel(), corner};
}

// The windows that stay, each with its level.
struct TStay {
    TPlaceScene Scene;
    std::vector<std::pair<TRect, unsigned long long>> Levels;
};

TStay StayingWhile(const std::vector<TMover>& movers, TCustomForm* mainWindow, TControl* liveImage) {
    std::vector<const TCustomForm*> moving;
    for (const TMover& m : movers)
        moving.push_back(m.Form);
    TStay stay{SceneWithout(moving, mainWindow, liveImage), {}};
    for (int i = 0; i < Screen->FormCount(); ++i) {
        const TCustomForm* f = Screen->GetForm(i);
        if (f != mainWindow && f->GetVisible() && !IsAmong(f, moving))
            stay.Levels.emplace_back(FrameOf(f), f->GetStackLevel());
    }
    return stay;
}

bool ByLevel(const TMover& a, const TMover& b) {
    return a.Level < b.Level;
}

// What a mover covers of what is never to be covered: keypads and title bars first, then the
// controls of borderless windows.
struct TCover {
    std::int64_t Never = 0, Borderless = 0;
    bool Any() const { return Never > 0 || Borderless > 0; }
    bool operator<(const TCover& o) const {
        return Never != o.Never ? Never < o.Never : Borderless < o.Borderless;
    }
};

// Places mover k by ChoosePlace from wanted: the other movers where they go when placed, else where
// they are (with onlyPlaced, only those placed); the windows above it off its title bar. Returns
// what it covers.
TCost PlaceMover(std::vector<TMover>& movers, std::size_t k, const TPoint& wanted, const TStay& stay,
                 bool onlyPlaced = false) {
    TMover& m = movers[k];
    TPlaceScene scene = stay.Scene;
    for (const auto& [frame, level] : stay.Levels)
        if (level > m.Level) scene.Above.push_back(frame);
    for (std::size_t j = 0; j < movers.size(); ++j) {
        if (j == k || (onlyPlaced && !movers[j].Placed)) continue;
        AddWindow(scene, movers[j].Shape, movers[j].Placed ? movers[j].At : movers[j].From);
        if (movers[j].Level > m.Level) scene.Above.push_back(scene.Windows.back());
    }
    m.At = ChoosePlace(wanted, m.Shape.Size, scene, m.Shape.Title);
    m.Placed = true;
    return CostOf(m.At, m.Shape.Size, wanted, m.Shape.Title, scene);
}

// Places every mover in turn, the lowest first, by PlaceMover from where it is. Returns what they
// cover.
TCover PlaceInTurn(std::vector<TMover>& movers, const TStay& stay, bool onlyPlaced) {
    TCover cover;
    for (std::size_t k = 0; k < movers.size(); ++k) {
        const TCost c = PlaceMover(movers, k, movers[k].From, stay, onlyPlaced);
        cover.Never += c.Never;
        cover.Borderless += c.Borderless;
    }
    return cover;
}

// The borderless movers make room for one another: the lowest of them tries its places that cover
// nothing never to be covered, nearest first; the others go, from the lowest up, where ChoosePlace
// puts them from where they are (following the lowest when follow is set); the other movers stay
// where they go. Of the tries where none of them covers anything never to be covered, the first that
// covers the least of the main window's controls is kept. Returns whether there was one.
bool MakeRoom(std::vector<TMover>& movers, const TStay& stay, bool follow) {
    std::vector<std::size_t> bare;
    for (std::size_t k = 0; k < movers.size(); ++k)
        if (movers[k].Form->GetBorderStyle() == bsNone) bare.push_back(k);
    if (bare.size() < 2) return false;
    const TMover lowest = movers[bare.front()];
    TPlaceScene scene = stay.Scene;
    for (const auto& [frame, level] : stay.Levels)
        if (level > lowest.Level) scene.Above.push_back(frame);
    for (std::size_t j = 0; j < movers.size(); ++j) {
        if (std::find(bare.begin(), bare.end(), j) != bare.end()) continue;
        AddWindow(scene, movers[j].Shape, movers[j].At);
        if (movers[j].Level > lowest.Level) scene.Above.push_back(scene.Windows.back());
    }
    std::vector<int> xs, ys;
    Candidates(lowest.From, lowest.Shape.Size, scene.Work, TakenIn(scene), xs, ys);
    std::vector<std::pair<TCost, TPoint>> places;
    for (int x : xs)
        for (int y : ys) {
            const TPoint p(x, y);
            if (!PlaceIsFree(p, lowest.Shape.Size, scene.Work, {})) continue;
            const TCost cost = CostOf(p, lowest.Shape.Size, lowest.From, lowest.Shape.Title, scene);
            if (cost.Never == 0 && cost.Borderless == 0) places.emplace_back(cost, p);
        }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Enough for every place near the window; the rest would be far from where the user looks.
    constexpr std::size_t Tries = 300;
    if (places.size() > Tries) places.resize(Tries);
    bool found = false;
    std::int64_t least = 0;
    std::vector<TMover> best;
    for (const auto& [cost, place] : places) {
        std::vector<TMover> trial = movers;
        for (std::size_t k : bare)
            trial[k].Placed = false;
        trial[bare.front()].At = place;
        trial[bare.front()].Placed = true;
        const TPoint moved(place.x - lowest.From.x, place.y - lowest.From.y);
        std::int64_t controls = cost.Controls;
        bool clear = true;
        for (std::size_t i = 1; clear && i < bare.size(); ++i) {
            const TMover& m = trial[bare[i]];
            const TPoint wanted = follow ? TPoint(m.From.x + moved.x, m.From.y + moved.y) : m.From;
            const TCost c = PlaceMover(trial, bare[i], wanted, stay);
            clear = c.Never == 0 && c.Borderless == 0;
            controls += c.Controls;
        }
        if (!clear || (found && controls >= least)) continue;
        found = true;
        least = controls;
        best = std::move(trial);
        if (least == 0) break;
    }
    if (found) movers = std::move(best);
    return found;
}

// Moves the movers' forms to where they go; the program placed them there.
void MoveForms(const std::vector<TMover>& movers) {
    for (const TMover& m : movers) {
        if (!m.Placed) continue;
        TCustomForm* form = m.Form;
        TToolPlace& place = *m.Place;
        // Whether the user had moved it or not, it stays at its new place from now on.
        const bool byUser = MovedByUser(form, place);
        const TPoint shift = FrameShift(form);
        form->SetBounds(m.At.x - shift.x, m.At.y - shift.y, form->GetWidth(), form->GetHeight());
        place.Placed = true;
        place.At = TPoint(form->GetLeft(), form->GetTop());
        place.ByUser = byUser;
    }
}

} // namespace

void PlaceToolWindow(TCustomForm* tool, const TPoint* wanted, TCustomForm* mainWindow, TControl* liveImage,
                     TToolPlace& place) {
    if (!tool || !mainWindow) return;
    // Moved by the user since the program placed it: the user's place stands from now on.
    if (MovedByUser(tool, place)) {
        place.ByUser = true;
        place.At = TPoint(tool->GetLeft(), tool->GetTop());
        return;
    }
    TPoint from;
    if (wanted)
        from = *wanted;
    else {
        const TPoint shift = FrameShift(tool);
        const TPoint beside = BesideMainWindow(SceneFor(tool, mainWindow, liveImage));
        from = TPoint(beside.x - shift.x, beside.y - shift.y);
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
    std::vector<TMover> movers;
    for (const TPlacedWindow& w : windows) {
        if (!w.Form || !w.Place || !w.Form->GetVisible()) continue;
        if (Overlaps(FrameOf(w.Form), pad)) movers.push_back(MoverOf(w.Form, w.Place));
    }
    if (movers.empty()) return;
    // From the lowest up, so that each keeps off the title bars of those moved before it.
    std::stable_sort(movers.begin(), movers.end(), ByLevel);
    TStay stay = StayingWhile(movers, mainWindow, liveImage);
    TCover cover = PlaceInTurn(movers, stay, false);
    if (cover.Any()) {
        // Each clear of those below it only, those above making way for it in turn.
        std::vector<TMover> apart = movers;
        for (TMover& m : apart)
            m.Placed = false;
        const TCover c = PlaceInTurn(apart, stay, true);
        if (c < cover) {
            movers = apart;
            cover = c;
        }
    }
    if (cover.Any()) {
        // The borderless windows, over the keypad or not, make room for one another.
        for (const TPlacedWindow& w : windows) {
            if (!w.Form || !w.Place || !w.Form->GetVisible() || w.Form->GetBorderStyle() != bsNone) continue;
            if (std::any_of(movers.begin(), movers.end(), [&](const TMover& m) { return m.Form == w.Form; }))
                continue;
            movers.push_back(MoverOf(w.Form, w.Place));
        }
        std::stable_sort(movers.begin(), movers.end(), ByLevel);
        stay = StayingWhile(movers, mainWindow, liveImage);
        MakeRoom(movers, stay, false);
    }
    MoveForms(movers);
}

void PlaceToolWindow(TCustomForm* tool, const TPoint& wanted, TToolPlace& place,
                     const TPlacedWindow& opener) {
    if (!tool) return;
    if (!HostWindow) {
        tool->SetBounds(wanted.x, wanted.y, tool->GetWidth(), tool->GetHeight());
        return;
    }
    const bool userPlace = MovedByUser(tool, place);
    PlaceToolWindow(tool, &wanted, HostWindow, HostImage, place);
    if (userPlace || !opener.Form || !opener.Place || !opener.Form->GetVisible()) return;
    // Where it went covers what is never to be covered: the window it opens from may make room.
    const TRect frame = FrameOf(tool);
    const TPoint shift = FrameShift(tool);
    unsigned long long top = 0;
    for (int i = 0; i < Screen->FormCount(); ++i)
        top = std::max(top, Screen->GetForm(i)->GetStackLevel());
    std::vector<TMover> movers{
        MoverOf(opener.Form, opener.Place),
        TMover{tool, &place, ShapeOf(tool), TPoint(wanted.x + shift.x, wanted.y + shift.y), top + 1,
               TPoint(frame.Left, frame.Top), true}};
    const TStay stay = StayingWhile(movers, HostWindow, HostImage);
    const TCost cost = PlaceMover(movers, 1, movers[1].From, stay);
    if (cost.Never == 0 && cost.Borderless == 0) return;
    if (MakeRoom(movers, stay, true)) MoveForms(movers);
}
