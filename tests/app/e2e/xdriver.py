#!/usr/bin/python3
"""Starts the program on an X display, waits for windows by title, takes the steps given (clicks and
the state each next step needs), sends the close command or a signal, and reports how the program
ended. A state that does not come within the timeout ends the run with "WAIT-FAILED <what>" and
STATUS wait-failed. Used by the end-to-end checks under Xvfb."""
import argparse, glob, os, signal, subprocess, sys, time
from Xlib import X, display, error, protocol

# Areas of the main window's client area: inside the live view's image, the status bar's first panel
# (the frame-rate readout; its top counted from the bottom) and the capture button's picture.
IMAGE_AREA = (10, 30, 500, 400)
READOUT_AREA = (4, -14, 200, 11)
CAPTURE_ICON = (622, 347, 24, 22)
BUTTON_FACE = 0xD4D0C8
POLL_S = 0.02


class WaitFailed(Exception):
    pass


def until(what, check, timeout, proc=None):
    """Polls check() until it returns a true value and returns that value. Raises WaitFailed naming
    what was awaited once the timeout passes, or at once when the program has ended. A window that
    goes while it is looked at counts as the state not there yet."""
    end = time.time() + timeout
    while True:
        try:
            value = check()
        except error.XError:
            value = None
        if value:
            return value
        if proc is not None and proc.poll() is not None:
            raise WaitFailed(f"{what}: the program ended first")
        if time.time() >= end:
            raise WaitFailed(f"{what}: not within {timeout:g} s")
        time.sleep(POLL_S)


def windows(d):
    out, stack = [], [d.screen().root]
    while stack:
        w = stack.pop()
        try:
            name = w.get_wm_name()
            attrs = w.get_attributes()
            if name:
                out.append((w, name if isinstance(name, str) else name.decode("utf-8", "replace"),
                            attrs.map_state == X.IsViewable))
            stack.extend(w.query_tree().children)
        except Exception:
            pass
    return out


def shown(d, title):
    for w, name, viewable in windows(d):
        if name == title and viewable:
            return w
    return None


def wait_for(d, title, timeout, proc):
    try:
        return until(f"a window '{title}'", lambda: shown(d, title), timeout, proc)
    except WaitFailed:
        return None


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def catches(pid, signum):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return (int(line.split()[1], 16) >> (signum - 1)) & 1 == 1
    except OSError:
        pass
    return False


def close(d, w):
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    ev = protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    w.send_event(ev, event_mask=X.NoEventMask)
    # Done by the server on return, even if this client goes at once (a flush alone can be lost).
    d.sync()


def screen_point(d, w, x, y):
    at = w.translate_coords(d.screen().root, 0, 0)
    return -at.x + x, -at.y + y


def pixels(d, w, x, y, width, height):
    """The pixels of an area of the window's client area as the screen shows them: 0xRRGGBB in the
    low three bytes of each item (the top byte is padding), as bytes to compare with ==."""
    sx, sy = screen_point(d, w, x, y)
    return bytes(d.screen().root.get_image(sx, sy, width, height, X.ZPixmap, 0xFFFFFFFF).data)


def colours(shown):
    return {p & 0xFFFFFF for p in set(memoryview(shown).cast("I"))}


def live(d, w):
    """The live view shows a picture: the image area holds many colours, not the empty black."""
    return len(colours(pixels(d, w, *IMAGE_AREA))) >= 64


def readout(d, w):
    """The frame-rate readout is shown: its panel holds text, not the bare panel colour."""
    x, y, width, height = READOUT_AREA
    return len(colours(pixels(d, w, x, w.get_geometry().height + y, width, height))) >= 3


def recording_ended(d, w):
    """The capture button shows the grey picture a recording leaves behind (red before and while)."""
    return not any((p >> 16 & 0xFF) > 150 and (p >> 8 & 0xFF) < 90 and (p & 0xFF) < 90
                   for p in colours(pixels(d, w, *CAPTURE_ICON)))


def face(d, w, area):
    """A control's face shows over the live view: a tenth of the area has the button-face colour."""
    shown = memoryview(pixels(d, w, *area)).cast("I")
    return sum(1 for p in shown if p & 0xFFFFFF == BUTTON_FACE) * 10 >= len(shown)


def toplevel(d, w):
    root = d.screen().root
    while True:
        parent = w.query_tree().parent
        if parent.id == root.id:
            return w
        w = parent


def move(d, w, x, y):
    sx, sy = screen_point(d, w, x, y)
    subprocess.run(["xdotool", "mousemove", str(sx), str(sy)], check=False)


def covered(d, w, x, y):
    """Moves the pointer to (x, y) of the window; true while another window (a menu just opened, a
    dialog) is there over it. Menus are found this way: the pointer names the window it is over."""
    move(d, w, x, y)
    own = toplevel(d, w).id
    return lambda: d.screen().root.query_pointer().child.id not in (X.NONE, own)


def click(d, w, x, y, button=1):
    sx, sy = screen_point(d, w, x, y)
    subprocess.run(["xdotool", "mousemove", str(sx), str(sy), "click", str(button)], check=False)


def file_grown(pattern, size):
    """The first file of the pattern with at least size bytes; None when there is none."""
    for f in glob.glob(pattern):
        try:
            if os.path.getsize(f) >= size:
                return f
        except OSError:
            pass
    return None


def area_of(text):
    return tuple(int(v) for v in text.split(","))


def await_state(d, w, proc, state, before, timeout):
    """Waits for one state of --await; before holds the look of a changed= area before the last click."""
    kind, _, value = state.partition("=")
    if kind == "window":
        until(f"a window '{value}'", lambda: shown(d, value), timeout, proc)
    elif kind == "over":
        x, y = area_of(value)
        until(f"a menu or window over {x},{y}", covered(d, w, x, y), timeout, proc)
    elif kind == "changed":
        until(f"a change of the area {value}", lambda: pixels(d, w, *area_of(value)) != before, timeout, proc)
    elif kind == "face":
        until(f"a control over the live view at {value}", lambda: face(d, w, area_of(value)), timeout, proc)
    elif kind == "file":
        pattern, _, size = value.rpartition(":")
        until(f"a file {pattern} of {size} bytes", lambda: file_grown(pattern, int(size)), timeout, proc)
    elif kind == "live":
        until("the live picture", lambda: live(d, w), timeout, proc)
    elif kind == "readout":
        until("the frame-rate readout", lambda: readout(d, w), timeout, proc)
    elif kind == "ended":
        until("the end of the recording", lambda: recording_ended(d, w), timeout, proc)


def splash_connected(d):
    """The splash (a window without a title yet) shows the camera connected in its green status line:
    the start-up pause."""
    for w in d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            g = w.get_geometry()
            if g.width < 100 or g.height < 100:
                continue
            line = memoryview(pixels(d, w, 0, g.height - 30, g.width, 30)).cast("I")
        except Exception:
            continue
        if sum(1 for p in line if (p >> 8 & 0xFF) >= 64 and (p >> 16 & 0xFF) < 40 and (p & 0xFF) < 40) >= 20:
            return True
    return False


def describe_screen(d):
    """Prints the shown top-level windows, top first, and the pointer's place: what a failed wait saw.
    With SKARVEL_E2E_SHOTS set, also saves a screenshot there."""
    root = d.screen().root
    for w in reversed(root.query_tree().children):
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            g = w.get_geometry()
            print(f"SHOWN {g.x},{g.y} {g.width}x{g.height} {w.get_wm_name()!r} {w.get_wm_class()}", flush=True)
        except error.XError:
            pass
    p = root.query_pointer()
    print(f"POINTER {p.root_x},{p.root_y} over {p.child.id if p.child else 0}", flush=True)
    shots = os.environ.get("SKARVEL_E2E_SHOTS")
    if shots:
        subprocess.run(["import", "-window", "root", os.path.join(shots, f"failed-{os.getpid()}.png")], check=False)


STATES = ("window", "over", "changed", "face", "file", "live", "readout", "ended")


class Step(argparse.Action):
    """Keeps --click, --await, --geometry and --screenshot in the order given."""

    def __call__(self, parser, namespace, values, option_string=None):
        if self.dest == "await" and values.partition("=")[0] not in STATES:
            parser.error(f"unknown state {values}")
        if getattr(namespace, "steps", None) is None:
            namespace.steps = []
        namespace.steps.append((self.dest, values))


def take_steps(d, w, proc, steps, timeout):
    before = None
    for i, (kind, value) in enumerate(steps):
        if kind == "click":
            x, y = area_of(value)
            after = steps[i + 1] if i + 1 < len(steps) else ("", "")
            if after[0] == "await" and after[1].startswith("changed="):
                before = pixels(d, w, *area_of(after[1].partition("=")[2]))
            click(d, w, x, y)
        elif kind == "await":
            await_state(d, w, proc, value, before, timeout)
        elif kind == "geometry":
            g = w.get_geometry()
            at = w.translate_coords(d.screen().root, 0, 0)
            hints = w.get_wm_normal_hints()
            print(f"GEOMETRY {g.width} {g.height} AT {-at.x} {-at.y} "
                  f"MIN {hints.min_width if hints else 0} {hints.min_height if hints else 0}", flush=True)
        elif kind == "screenshot":
            subprocess.run(["import", "-window", "root", value], check=False)


def send_signal(proc, name, count, timeout):
    signum = getattr(signal, "SIG" + name)
    # Before the program catches the signal, the signal only kills it.
    until(f"the program catching SIG{name}", lambda: catches(proc.pid, signum), timeout, proc)
    for _ in range(count):
        proc.send_signal(signum)
    return time.time()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--window", help="title of the window to wait for")
    ap.add_argument("--close", action="store_true", help="send the close command to that window")
    ap.add_argument("--signal", help="send this signal (TERM, INT, HUP) to the program instead")
    ap.add_argument("--signal-count", type=int, default=1, help="how many times to send it")
    ap.add_argument("--timeout", type=float, default=30, help="seconds for each wait and for the end")
    ap.add_argument("--click", action=Step, help="x,y in the window's client coordinates: a left click; "
                                                  "repeatable, in order with the steps below")
    ap.add_argument("--await", action=Step,
                    help="wait for a state before the next step: window=<title>, over=x,y (the pointer "
                         "there is over another window: a menu opened), changed=x,y,w,h (the area "
                         "differs from before the click just before), face=x,y,w,h (a control shows "
                         "there over the live view), file=<glob>:<bytes>, live (the live picture), "
                         "readout (the frame-rate readout), ended (a recording ended)")
    ap.add_argument("--geometry", action=Step, nargs=0,
                    help="print the window's size, position and minimum size")
    ap.add_argument("--screenshot", action=Step, help="save a PNG of the screen")
    ap.add_argument("--key", help="after the steps, hold this key (xdotool's key repeat over the window) "
                                   "and print the peak resident memory meanwhile")
    ap.add_argument("--key-repeat", type=int, default=400, help="how many strokes of --key, 5 ms apart")
    ap.add_argument("--signal-in-pause", action="store_true",
                    help="send the signal during the start-up pause (the splash shows the camera "
                         "connected), without waiting for a window")
    args = ap.parse_args()
    steps = getattr(args, "steps", None) or []

    d = display.Display()
    proc = subprocess.Popen([args.program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    status = "exited"
    sent = None
    try:
        if args.signal_in_pause:
            until("the splash in the start-up pause", lambda: splash_connected(d), args.timeout, proc)
            sent = send_signal(proc, args.signal, args.signal_count, args.timeout)
            status = "signalled"
        elif args.window:
            w = wait_for(d, args.window, args.timeout, proc)
            if w is None and proc.poll() is None:
                status = "window-missing"
            elif w is not None:
                status = "window-shown"
                take_steps(d, w, proc, steps, args.timeout)
                if args.key:
                    g = w.get_geometry()
                    move(d, w, g.width // 3, g.height // 2)
                    keys = subprocess.Popen(["xdotool", "key", "--delay", "5", "--repeat", str(args.key_repeat),
                                             args.key])
                    peak = 0
                    while keys.poll() is None:
                        peak = max(peak, resident_kb(proc.pid))
                        time.sleep(POLL_S)
                    print(f"PEAK_RSS_KB {peak}", flush=True)
                if args.close:
                    sent = time.time()
                    close(d, w)
                if args.signal:
                    sent = send_signal(proc, args.signal, args.signal_count, args.timeout)
    except WaitFailed as e:
        print(f"WAIT-FAILED {e}", flush=True)
        describe_screen(d)
        status = "wait-failed"
        sent = None
        proc.kill()
    try:
        out, err = proc.communicate(timeout=args.timeout)
        if sent is not None:
            print(f"ENDED {int((time.time() - sent) * 1000)} ms after the end was sent", flush=True)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        status = "hung"
    sys.stdout.write(out)
    sys.stderr.write(err)
    print(f"STATUS {status} EXIT {proc.returncode}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
