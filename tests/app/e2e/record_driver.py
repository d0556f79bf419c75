#!/usr/bin/python3
"""Records from the main window as a user does: picks the output type on the capture button's menu,
clicks the capture button, waits for the recording to end, then closes the window. Watches the
program's resident memory all along and prints what it saw, one "KEY value" line each (with --end,
the recording is ended by the program's end instead, once its file has grown to --end-after bytes):
BEFORE_KB (resident memory before the click), PEAK_KB (highest resident memory from the click on),
AFTER_KB (resident memory 2 s after the end), ENDED yes|no, FILE <path>, EXIT_MS (close to end),
STATUS and EXIT as xdriver.py prints them. Used by the end-to-end checks under Xvfb."""
import argparse, glob, os, signal, struct, subprocess, sys, threading, time
from Xlib import X, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdriver import wait_for, close, resident_kb  # noqa: E402

# The capture button's centre in the main window's client area, and the offset of each item of its
# menu from the point where the menu was opened.
CAPTURE_BUTTON = (646, 357)
MENU_ITEMS = {"AVI": (40, 10), "SER": (40, 30), "FIT": (40, 50), "BMP": (40, 70)}
# The File menu on the menu bar and its Exit item, in the main window's client area.
FILE_MENU = (16, 10)
EXIT_ITEM = (30, 32)


def end_program(d, w, proc, how):
    """Ends the program as a user or the system does: a signal, the close command or File > Exit."""
    if how == "close":
        close(d, w)
    elif how == "exit":
        click(d, w, *FILE_MENU, 1)
        time.sleep(0.3)
        click(d, w, *EXIT_ITEM, 1)
    else:
        proc.send_signal(getattr(signal, "SIG" + how))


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


def probe_clicks(d, w, count):
    """Opens the File menu count times and prints the time from the click to the menu on screen."""
    for _ in range(count):
        before = top_windows(d)
        start = time.time()
        click(d, w, *FILE_MENU, 1)
        while time.time() - start < 10 and not top_windows(d) - before:
            time.sleep(0.01)
        print(f"CLICK_MS {int((time.time() - start) * 1000)}", flush=True)
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        time.sleep(0.3)


def click(d, w, x, y, button):
    at = w.translate_coords(d.screen().root, 0, 0)
    subprocess.run(["xdotool", "mousemove", str(-at.x + x), str(-at.y + y), "click", str(button)], check=False)


def header_count(path):
    """The frame count in a SER file's header, or None while it cannot be read."""
    try:
        with open(path, "rb") as f:
            head = f.read(178)
        return struct.unpack_from("<i", head, 38)[0] if len(head) == 178 else None
    except OSError:
        return None


def end_and_report(proc, reader, output, end):
    """Ends the program with end(), waits for it (killing it after 30 s) and prints EXIT_MS, the
    program's messages and STATUS as the checks read them."""
    status = "window-shown"
    start = time.time()
    end()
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
    ap.add_argument("--timeout", type=float, default=60, help="seconds the recording may take")
    ap.add_argument("--signal-on-box", help="once a message box of the program shows after the click, send "
                                            "this signal (TERM, INT, HUP) instead of waiting for the recording")
    ap.add_argument("--end", choices=["TERM", "INT", "HUP", "close", "exit"],
                    help="end the program this way while it records, once the file has --end-after bytes")
    ap.add_argument("--end-after", type=int, default=1, help="bytes of the file before the end")
    ap.add_argument("--probe-clicks", type=int, default=0,
                    help="while it records, open the File menu this many times and print each CLICK_MS")
    args = ap.parse_args()

    d = display.Display()
    proc = subprocess.Popen([args.program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # The program's messages (answered automatically) are read as they come, so the pipe never fills.
    output = []
    reader = threading.Thread(target=lambda: output.extend(proc.stderr), daemon=True)
    reader.start()
    status = "exited"
    w = wait_for(d, "Skarvel5T ", 40, proc)
    if w is None:
        status = "window-missing" if proc.poll() is None else "exited"
    else:
        status = "window-shown"
        time.sleep(1.5)  # live view settles
        before = 0
        for _ in range(5):
            before = max(before, resident_kb(proc.pid))
            time.sleep(0.1)
        print(f"BEFORE_KB {before}", flush=True)
        click(d, w, *CAPTURE_BUTTON, 3)
        time.sleep(1.0)
        at = w.translate_coords(d.screen().root, 0, 0)
        item = MENU_ITEMS[args.type]
        subprocess.run(["xdotool", "mousemove", str(-at.x + CAPTURE_BUTTON[0] + item[0]),
                        str(-at.y + CAPTURE_BUTTON[1] + item[1]), "click", "1"], check=False)
        time.sleep(0.5)
        click(d, w, *CAPTURE_BUTTON, 1)
        if args.end:
            grown, path = None, None
            end = time.time() + args.timeout
            while time.time() < end and proc.poll() is None and grown is None:
                for f in glob.glob(os.path.join(args.folder, "*." + args.type)):
                    path = f
                    if os.path.getsize(f) >= args.end_after:
                        grown = f
                time.sleep(0.01)
            print(f"GROWN {'yes' if grown else 'no'}", flush=True)
            if path:
                print(f"FILE {path}", flush=True)
            if args.probe_clicks:
                probe_clicks(d, w, args.probe_clicks)
            return end_and_report(proc, reader, output, lambda: end_program(d, w, proc, args.end))
        if args.signal_on_box:
            box = wait_for(d, "Skarvel", 20, proc)
            print(f"BOX {'shown' if box is not None else 'missing'}", flush=True)
            return end_and_report(proc, reader, output,
                                  lambda: proc.send_signal(getattr(signal, "SIG" + args.signal_on_box)))
        peak, ended, path = 0, False, None
        end = time.time() + args.timeout
        while time.time() < end and proc.poll() is None:
            peak = max(peak, resident_kb(proc.pid))
            files = glob.glob(os.path.join(args.folder, "*." + args.type))
            if files:
                path = files[0]
                if args.type == "SER" and header_count(path):
                    ended = True
            # A message of the recorder (low memory, a failed write) ends the recording too.
            if any(line.startswith("MessageBox:") for line in output):
                ended = True
            if ended:
                break
            time.sleep(0.02)
        # The header is written at the close: wait for its last bytes to settle, still sampling.
        settle = time.time() + 2.0
        while time.time() < settle and proc.poll() is None:
            peak = max(peak, resident_kb(proc.pid))
            time.sleep(0.02)
        print(f"PEAK_KB {peak}", flush=True)
        print(f"AFTER_KB {resident_kb(proc.pid)}", flush=True)
        print(f"ENDED {'yes' if ended else 'no'}", flush=True)
        if path:
            print(f"FILE {path}", flush=True)
        start = time.time()
        close(d, w)
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        status = "hung"
    if w is not None:
        print(f"EXIT_MS {int((time.time() - start) * 1000)}", flush=True)
    reader.join(timeout=5)
    sys.stdout.write("".join(output))
    print(f"STATUS {status} EXIT {proc.returncode}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
