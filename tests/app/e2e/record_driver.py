#!/usr/bin/python3
"""Records from the main window as a user does: picks the output type on the capture button's menu,
clicks the capture button, waits for the recording to end, then closes the window. Watches the
program's resident memory all along and prints what it saw, one "KEY value" line each (with --end,
the recording is ended by the program's end instead, once its files have grown to --end-after bytes):
BEFORE_KB (resident memory in live view before the click), PEAK_KB (highest resident memory from the
click on), AFTER_KB (resident memory once the recording has ended), ENDED yes|no, FILE <path>,
EXIT_MS (close to end), STATUS and EXIT as xdriver.py prints them; WAIT-FAILED <what> when a state it
waited for never came. Each step waits for the state it needs. Used by the end-to-end checks under
Xvfb."""
import argparse, glob, os, signal, subprocess, sys, threading, time
from Xlib import X, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdriver import (IMAGE_AREA, WaitFailed, click, close, covered, live, pixels, recording_ended,  # noqa: E402
                     resident_kb, until, wait_for)

# The capture button's centre in the main window's client area, and the offset of each item of its
# menu from the point where the menu was opened.
CAPTURE_BUTTON = (646, 357)
MENU_ITEMS = {"AVI": (40, 10), "SER": (40, 30), "FIT": (40, 50), "BMP": (40, 70)}
# The File menu on the menu bar and its Exit item, in the main window's client area.
FILE_MENU = (16, 10)
EXIT_ITEM = (30, 32)


def end_program(d, w, proc, how, timeout):
    """Ends the program as a user or the system does: a signal, the close command or File > Exit.
    Returns when the end was sent."""
    if how == "close":
        close(d, w)
    elif how == "exit":
        click(d, w, *FILE_MENU)
        until("the File menu", covered(d, w, *EXIT_ITEM), timeout, proc)
        click(d, w, *EXIT_ITEM)
    else:
        proc.send_signal(getattr(signal, "SIG" + how))
    return time.time()


def top_windows(d):
    """The ids of the viewable top-level windows, named or not (a menu has no name)."""
    ids = set()
    for w in d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state == X.IsViewable:
                ids.add(w.id)
        except Exception:
            pass
    return ids


def probe_clicks(d, w, proc, count, timeout):
    """Opens the File menu count times and prints the time from the click to the menu on screen."""
    for _ in range(count):
        before = top_windows(d)
        start = time.time()
        click(d, w, *FILE_MENU)
        until("the File menu", lambda: top_windows(d) - before, timeout, proc)
        print(f"CLICK_MS {int((time.time() - start) * 1000)}", flush=True)
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        until("the File menu closed", lambda: not top_windows(d) - before, timeout, proc)


def choose_type(d, w, proc, kind, timeout):
    """Picks the output type on the capture button's menu; returns once the menu has closed."""
    click(d, w, *CAPTURE_BUTTON, 3)
    item = (CAPTURE_BUTTON[0] + MENU_ITEMS[kind][0], CAPTURE_BUTTON[1] + MENU_ITEMS[kind][1])
    until("the capture button's menu", covered(d, w, *item), timeout, proc)
    click(d, w, *item)
    # The menu opened at the button's centre: the button is clear again once it has closed.
    over_menu = covered(d, w, *CAPTURE_BUTTON)
    until("the capture button's menu closed", lambda: not over_menu(), timeout, proc)


def fd_open(pid, path):
    """The program holds the file open."""
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            if os.path.samefile(os.readlink(f"/proc/{pid}/fd/{fd}"), path):
                return True
        except OSError:
            pass
    return False


def end_and_report(proc, reader, output, end):
    """Ends the program with end() (which returns when the end was sent), waits for it (killing it
    after 30 s) and prints EXIT_MS, the program's messages and STATUS as the checks read them."""
    status = "window-shown"
    start = end()
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        status = "hung"
    print(f"EXIT_MS {int((time.time() - start) * 1000)}", flush=True)
    reader.join(timeout=5)
    sys.stdout.write("".join(output))
    print(f"STATUS {status} EXIT {proc.returncode}")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--folder", required=True, help="the capture folder")
    ap.add_argument("--type", default="SER", choices=sorted(MENU_ITEMS))
    ap.add_argument("--timeout", type=float, default=60,
                    help="seconds the recording may take, and each wait for a state")
    ap.add_argument("--signal-on-box", help="once a message box of the program shows after the click, send "
                                            "this signal (TERM, INT, HUP) instead of waiting for the recording")
    ap.add_argument("--end", choices=["TERM", "INT", "HUP", "close", "exit"],
                    help="end the program this way while it records, once its files have --end-after bytes")
    ap.add_argument("--end-after", type=int, default=1,
                    help="bytes of the recording's files (of a file per frame, all of them) before the end")
    ap.add_argument("--probe-clicks", type=int, default=0,
                    help="while it records, open the File menu this many times and print each CLICK_MS")
    args = ap.parse_args()
    return drive(args.program, lambda d, w, proc, reader, output: record(d, w, proc, reader, output, args))


def drive(program, steps):
    """Starts the program, waits for its main window and takes steps(d, w, proc, reader, output); a
    state that never comes ends the run with WAIT-FAILED and the program's report."""
    d = display.Display()
    proc = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # The program's messages (answered automatically) are read as they come, so the pipe never fills.
    output = []
    reader = threading.Thread(target=lambda: output.extend(proc.stderr), daemon=True)
    reader.start()
    w = wait_for(d, "Skarvel5T ", 40, proc)
    if w is None:
        return stop_and_report(proc, reader, output, "window-missing" if proc.poll() is None else "exited")
    try:
        return steps(d, w, proc, reader, output)
    except WaitFailed as e:
        print(f"WAIT-FAILED {e}", flush=True)
        return stop_and_report(proc, reader, output, "wait-failed")


def stop_and_report(proc, reader, output, status):
    """Kills the program if it still runs and prints its messages and STATUS."""
    if proc.poll() is None:
        proc.kill()
    proc.wait()
    reader.join(timeout=5)
    sys.stdout.write("".join(output))
    print(f"STATUS {status} EXIT {proc.returncode}")
    return 0


def record(d, w, proc, reader, output, args):
    # Live view under way: the picture is shown and the next frame has replaced it.
    until("the live picture", lambda: live(d, w), args.timeout, proc)
    first = pixels(d, w, *IMAGE_AREA)
    until("the next live frame", lambda: pixels(d, w, *IMAGE_AREA) != first, args.timeout, proc)
    # Sampled over half a second of live view.
    before = 0
    for _ in range(5):
        before = max(before, resident_kb(proc.pid))
        time.sleep(0.1)
    print(f"BEFORE_KB {before}", flush=True)
    choose_type(d, w, proc, args.type, args.timeout)
    click(d, w, *CAPTURE_BUTTON)
    pattern = os.path.join(args.folder, "*." + args.type)
    if args.end:
        grown, path = None, None
        end = time.time() + args.timeout
        while time.time() < end and proc.poll() is None and grown is None:
            total = 0
            for f in sorted(glob.glob(pattern)):
                path = f
                try:
                    total += os.path.getsize(f)
                except OSError:
                    pass
            if total >= args.end_after:
                grown = path
            time.sleep(0.01)
        print(f"GROWN {'yes' if grown else 'no'}", flush=True)
        if path:
            print(f"FILE {path}", flush=True)
        if args.probe_clicks:
            probe_clicks(d, w, proc, args.probe_clicks, args.timeout)
        return end_and_report(proc, reader, output, lambda: end_program(d, w, proc, args.end, args.timeout))
    if args.signal_on_box:
        box = wait_for(d, "Skarvel", 20, proc)
        print(f"BOX {'shown' if box is not None else 'missing'}", flush=True)
        return end_and_report(proc, reader, output,
                              lambda: end_program(d, w, proc, args.signal_on_box, args.timeout))
    # The recorder ends the recording (its count written, or a message such as a failed write): the
    # file is closed and the capture button shows its grey picture, once the frames' memory is back.
    peak, ended, path = 0, False, None
    end = time.time() + args.timeout
    while time.time() < end and proc.poll() is None:
        peak = max(peak, resident_kb(proc.pid))
        files = glob.glob(pattern)
        if files:
            path = files[0]
        if recording_ended(d, w) and not (path and fd_open(proc.pid, path)):
            ended = True
            break
        time.sleep(0.02)
    print(f"PEAK_KB {peak}", flush=True)
    print(f"AFTER_KB {resident_kb(proc.pid)}", flush=True)
    print(f"ENDED {'yes' if ended else 'no'}", flush=True)
    if path:
        print(f"FILE {path}", flush=True)
    return end_and_report(proc, reader, output, lambda: end_program(d, w, proc, "close", args.timeout))


if __name__ == "__main__":
    sys.exit(main())
