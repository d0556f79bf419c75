#!/usr/bin/python3
"""Opens the program's dialogs over a stay-on-top tool window and reports how they are stacked.
Under openbox (--wm openbox) or with no window manager (--wm none): the measurement window opens
from its button and is moved over the main window's middle; then the about box, the message box of a
recording that cannot open its file (the settings name a plain file as the capture folder) and the
folder chooser open one after another. For each one prints a line
  ROW <dialog> <when> <ABOVE|COVERED> <what>
once when it has opened ("shown") and once after the measurement window was raised while it is open
("raised"): ABOVE when for a second no window stacked above it overlapped it, else COVERED with the
windows that did (title and rectangle). The stacking is the window manager's list of its clients,
or without one the order of the root window's children. After each dialog is closed prints
  TOOL <dialog> <KEPT|MOVED|HIDDEN> <what>
(the measurement window in its place, shown, over the main window). WAIT-FAILED <what> and the
screen when a state it waited for never came. Used by the end-to-end checks under Xvfb."""
import argparse, os, subprocess, sys, time
from Xlib import X, Xatom, display, error

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdriver import WaitFailed, click, close, covered, describe_screen, shown, until  # noqa: E402

MAIN = "Skarvel5T "
TOOL = "Measurement"
# In the main window's client area: the measurement window's button, the About item of the menu bar,
# the capture button, the Capture menu and its Capture Location item.
MEASURE_BUTTON = (745, 499)
ABOUT_ITEM = (428, 8)
CAPTURE_BUTTON = (646, 357)
CAPTURE_MENU = (129, 7)
FOLDER_ITEM = (174, 28)
DIALOGS = {"about": "About", "box": "Skarvel", "folder": "Select save directory"}
STABLE_S = 1.0


def rect(d, w):
    """The window's client area in root coordinates: x, y, width, height."""
    g = w.get_geometry()
    at = w.translate_coords(d.screen().root, 0, 0)
    return -at.x, -at.y, g.width, g.height


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def stacking(d):
    """The shown top-level windows, bottom first: the window manager's clients, or without one the
    root window's children that are no menu or tip (override-redirect)."""
    root = d.screen().root
    listed = root.get_full_property(d.intern_atom("_NET_CLIENT_LIST_STACKING"), Xatom.WINDOW)
    if listed is not None:
        windows = [d.create_resource_object("window", i) for i in listed.value]
    else:
        windows = [w for w in root.query_tree().children if not w.get_attributes().override_redirect]
    return [w for w in windows if w.get_attributes().map_state == X.IsViewable]


def name(w):
    n = w.get_wm_name()
    return n if isinstance(n, str) else (n or b"").decode("utf-8", "replace")


def covering(d, dialog):
    """The windows stacked above the dialog that overlap it, as text; empty when none does; None
    while the dialog is not in the stacking yet."""
    order = stacking(d)
    ids = [w.id for w in order]
    if dialog.id not in ids:
        return None
    mine = rect(d, dialog)
    over = []
    for w in order[ids.index(dialog.id) + 1:]:
        r = rect(d, w)
        if overlap(mine, r):
            over.append(f"'{name(w)}'@{r[0]},{r[1]},{r[2]}x{r[3]}")
    return " ".join(over)


def report(d, proc, key, when):
    """Prints the row once no window has covered the dialog for STABLE_S, or what covered it last
    when that does not come within the timeout."""
    dialog = until(f"the {key} dialog shown", lambda: shown(d, DIALOGS[key]), 10, proc)
    end = time.time() + 5
    last, since = "", None
    while time.time() < end:
        try:
            over = covering(d, dialog)
        except error.XError:
            over = None
        if over == "":
            since = since or time.time()
            if time.time() - since >= STABLE_S:
                print(f"ROW {key} {when} ABOVE {name(dialog)!r}@{','.join(map(str, rect(d, dialog)))}", flush=True)
                return dialog
        else:
            since = None
            last = over if over is not None else "(not in the stacking)"
        time.sleep(0.05)
    print(f"ROW {key} {when} COVERED {last}", flush=True)
    return dialog


def open_dialog(d, main, proc, key, timeout):
    if key == "about":
        click(d, main, *ABOUT_ITEM)
    elif key == "box":
        click(d, main, *CAPTURE_BUTTON)
    else:
        click(d, main, *CAPTURE_MENU)
        until("the Capture menu", covered(d, main, *FOLDER_ITEM), timeout, proc)
        click(d, main, *FOLDER_ITEM)
    until(f"a window '{DIALOGS[key]}'", lambda: shown(d, DIALOGS[key]), timeout, proc)


def gone(w):
    """The window is hidden or destroyed."""
    try:
        return w.get_attributes().map_state != X.IsViewable
    except error.XError:
        return True


def tool_state(d, main, tool, place):
    if tool.get_attributes().map_state != X.IsViewable:
        return "HIDDEN"
    now = rect(d, tool)
    if now != place:
        return f"MOVED to {now} from {place}"
    order = [w.id for w in stacking(d)]
    if main.id in order and tool.id in order and order.index(tool.id) < order.index(main.id):
        return "MOVED under the main window"
    return f"KEPT {now}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--wm", choices=("openbox", "none"), required=True)
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--shots", help="a folder for a screenshot of each dialog")
    args = ap.parse_args()

    d = display.Display()
    wm = None
    if args.wm == "openbox":
        wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        until("the window manager", lambda: d.screen().root.get_full_property(check, Xatom.WINDOW), args.timeout)
    proc = subprocess.Popen([args.program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        main_window = until("the main window", lambda: shown(d, MAIN), 60, proc)
        click(d, main_window, *MEASURE_BUTTON)
        tool = until("the measurement window", lambda: shown(d, TOOL), args.timeout, proc)
        # Its middle over the main window's middle.
        mx, my, mw, mh = rect(d, main_window)
        tx, ty, tw, th = rect(d, tool)
        target = (mx + (mw - tw) // 2, my + (mh - th) // 2)
        subprocess.run(["xdotool", "windowmove", str(tool.id), str(target[0]), str(target[1])], check=False)
        until("the measurement window moved", lambda: abs(rect(d, tool)[0] - target[0]) <= 40
              and abs(rect(d, tool)[1] - target[1]) <= 40, args.timeout, proc)
        time.sleep(0.3)
        place = rect(d, tool)
        print(f"TOOL placed {place}", flush=True)
        for key in DIALOGS:
            open_dialog(d, main_window, proc, key, args.timeout)
            dialog = report(d, proc, key, "shown")
            if args.shots:
                subprocess.run(["import", "-window", "root", os.path.join(args.shots, f"{args.wm}-{key}.png")],
                               check=False)
            # Raised as a timer of the program or a click would: the dialog stays on top.
            tool.configure(stack_mode=X.Above)
            d.sync()
            report(d, proc, key, "raised")
            close(d, dialog)
            until(f"the {key} dialog closed", lambda: gone(dialog), args.timeout, proc)
            time.sleep(0.3)
            print(f"TOOL {key} {tool_state(d, main_window, tool, place)}", flush=True)
        close(d, main_window)
        proc.wait(timeout=args.timeout)
        print(f"STATUS exited EXIT {proc.returncode}", flush=True)
    except (WaitFailed, subprocess.TimeoutExpired) as e:
        print(f"WAIT-FAILED {e}", flush=True)
        describe_screen(d)
    finally:
        if proc.poll() is None:
            proc.kill()
        out, _ = proc.communicate()
        sys.stdout.write(out)
        if wm:
            wm.terminate()
            wm.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
