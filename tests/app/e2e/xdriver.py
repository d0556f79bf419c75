#!/usr/bin/python3
"""Starts the program on an X display, waits for windows by title, sends the close command or a
signal, and reports how the program ended. Used by the end-to-end checks under Xvfb."""
import argparse, os, signal, subprocess, sys, time
from Xlib import X, display, protocol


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


def wait_for(d, title, timeout, proc):
    end = time.time() + timeout
    while time.time() < end:
        if proc.poll() is not None:
            return None
        for w, name, viewable in windows(d):
            if name == title and viewable:
                return w
        time.sleep(0.1)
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
    d.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--window", help="title of the window to wait for")
    ap.add_argument("--close", action="store_true", help="send the close command to that window")
    ap.add_argument("--signal", help="send this signal (TERM, INT, HUP) to the program instead")
    ap.add_argument("--signal-count", type=int, default=1, help="how many times to send it")
    ap.add_argument("--screenshot", help="save a PNG of the screen once the window is up")
    ap.add_argument("--settle", type=float, default=0.5, help="seconds to wait before the screenshot/close")
    ap.add_argument("--timeout", type=float, default=30)
    ap.add_argument("--wait-window", help="after the clicks, wait for a window of this title (a dialog) "
                                          "before the close or the signal")
    ap.add_argument("--key", help="before the close or the signal, hold this key (xdotool's key repeat over "
                                   "the window) and print the peak resident memory meanwhile")
    ap.add_argument("--key-repeat", type=int, default=400, help="how many strokes of --key, 5 ms apart")
    ap.add_argument("--signal-after", type=float,
                    help="send the signal this many seconds after the start, without waiting for a window")
    ap.add_argument("--geometry", action="store_true",
                    help="print the window's size, position and minimum size once it is up")
    ap.add_argument("--click", action="append", default=[],
                    help="x,y[,pause] in the window's client coordinates: a left click with xdotool, then "
                         "a pause in seconds (default 0.5); repeatable, in order")
    args = ap.parse_args()

    d = display.Display()
    proc = subprocess.Popen([args.program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    status = "exited"
    sent = None
    if args.signal_after is not None:
        time.sleep(args.signal_after)
        # Once the program catches the signal: before that the signal only kills it.
        while proc.poll() is None and not catches(proc.pid, getattr(signal, "SIG" + args.signal)):
            time.sleep(0.01)
        if proc.poll() is None:
            proc.send_signal(getattr(signal, "SIG" + args.signal))
            sent = time.time()
            status = "signalled"
    elif args.window:
        w = wait_for(d, args.window, args.timeout, proc)
        if w is None and proc.poll() is None:
            status = "window-missing"
        elif w is not None:
            status = "window-shown"
            time.sleep(args.settle)
            if args.geometry:
                g = w.get_geometry()
                at = w.translate_coords(d.screen().root, 0, 0)
                hints = w.get_wm_normal_hints()
                print(f"GEOMETRY {g.width} {g.height} AT {-at.x} {-at.y} "
                      f"MIN {hints.min_width if hints else 0} {hints.min_height if hints else 0}", flush=True)
            for click in args.click:
                parts = [float(v) for v in click.split(",")]
                at = w.translate_coords(d.screen().root, 0, 0)
                subprocess.run(["xdotool", "mousemove", str(int(-at.x + parts[0])), str(int(-at.y + parts[1])),
                                "click", "1"], check=False)
                time.sleep(parts[2] if len(parts) > 2 else 0.5)
            if args.key:
                at = w.translate_coords(d.screen().root, 0, 0)
                g = w.get_geometry()
                subprocess.run(["xdotool", "mousemove", str(-at.x + g.width // 3), str(-at.y + g.height // 2)],
                               check=False)
                keys = subprocess.Popen(["xdotool", "key", "--delay", "5", "--repeat", str(args.key_repeat), args.key])
                peak = 0
                while keys.poll() is None:
                    peak = max(peak, resident_kb(proc.pid))
                    time.sleep(0.02)
                print(f"PEAK_RSS_KB {peak}", flush=True)
            if args.wait_window:
                if wait_for(d, args.wait_window, args.timeout, proc) is None:
                    status = "dialog-missing"
                time.sleep(args.settle)
            if args.screenshot:
                subprocess.run(["import", "-window", "root", args.screenshot], check=False)
            sent = time.time()
            if args.close:
                close(d, w)
            if args.signal:
                for _ in range(args.signal_count):
                    proc.send_signal(getattr(signal, "SIG" + args.signal))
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
