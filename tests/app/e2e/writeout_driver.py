#!/usr/bin/python3
"""Takes one action while a stopped SER recording is still being written, as a user does, and prints
what it saw, one "KEY value" line each. The recording runs until its file holds a frame, then the
capture button stops it; while its file stays open the status bar's first panel is watched. The
action is one of: click (the capture button again), colour (Camera > Color Camera), menu (AVI on the
capture button's menu), close (the close command), TERM (the signal). After the first three the
write-out runs its course; after colour and menu a new recording is made until its AVI file holds a
frame, then the window is closed. Prints CAPTION <AVI|SER|other> after the action, OPEN_AFTER yes|no
(the SER file was still being written once the action was taken), STATUS_LOOKS <n> (how many
different looks the panel had while the file was open, from the writing text on), STATUS_WIDER yes|no
(that text runs further than the frame-rate read-out), WRITTEN yes|no (the file was closed and the
recording ended), EXIT_MS and STATUS as record_driver.py prints them; WAIT-FAILED <what> when a state
it waited for never came. Used by the end-to-end checks under Xvfb."""
import argparse, os, signal, sys, threading, time
from Xlib import display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdriver import (IMAGE_AREA, READOUT_AREA, WaitFailed, click, close, covered, file_grown, live,  # noqa: E402
                     move, pixels, readout, recording_ended, until)
from record_driver import CAPTURE_BUTTON, choose_type, drive, end_and_report, fd_open  # noqa: E402

# The capture button's caption (right of its picture), and the Camera menu with its Color Camera
# item, in the main window's client area.
CAPTION_AREA = (648, 342, 36, 22)
# A second place on the capture button, far enough from the first that two clicks in a row, one at
# each, never make a double click (which a button takes as no second click).
CAPTURE_BUTTON_ASIDE = (CAPTURE_BUTTON[0] + 24, CAPTURE_BUTTON[1])
CAMERA_MENU = (68, 10)
COLOUR_ITEM = (100, 30)
SER_FRAME = 2048 * 1536
# The smaller of an AVI frame in colour (one row fewer) and in mono.
AVI_FRAME = 2048 * 1535 * 3


def caption(d, w):
    return pixels(d, w, *CAPTION_AREA)


def settled(d, w, look):
    """look(), once two readings 100 ms apart agree (the button's hover light has faded)."""
    def same():
        first = look()
        time.sleep(0.1)
        return first if look() == first else None
    return same


def panel(d, w):
    """The status bar's first panel: its pixels and how far its text runs (the last column that
    differs from the panel's own colour)."""
    x, y, width, height = READOUT_AREA
    shown = memoryview(pixels(d, w, x, w.get_geometry().height + y, width + 40, height)).cast("I")
    ground = max(set(shown), key=list(shown).count)
    extent = 0
    for i, p in enumerate(shown):
        if abs((p & 0xFF) - (ground & 0xFF)) + abs((p >> 8 & 0xFF) - (ground >> 8 & 0xFF)) > 60:
            extent = max(extent, i % (width + 40))
    return bytes(shown), extent


class PanelWatch(threading.Thread):
    """Reads the panel through a display connection of its own while the file is open, from the
    first look whose text runs further than the read-out's."""

    def __init__(self, window_id, pid, path, beyond):
        super().__init__(daemon=True)
        self.window_id, self.pid, self.path, self.beyond = window_id, pid, path, beyond
        self.looks, self.widest, self.stop = set(), 0, False

    def run(self):
        d = display.Display()
        w = d.create_resource_object("window", self.window_id)
        while not self.stop and fd_open(self.pid, self.path):
            try:
                look, extent = panel(d, w)
            except Exception:
                break
            # The file may have been closed (and the panel cleared) while it was read.
            if not fd_open(self.pid, self.path):
                break
            if self.looks or extent > self.beyond:
                self.looks.add(look)
                self.widest = max(self.widest, extent)
            time.sleep(0.03)


def away(d, w):
    """The pointer rests over the live image, off every control."""
    move(d, w, IMAGE_AREA[0] + 100, IMAGE_AREA[1] + 100)


def run(d, w, proc, reader, output, args):
    t = args.timeout
    until("the live picture", lambda: live(d, w), t, proc)
    until("the frame-rate read-out", lambda: readout(d, w), t, proc)
    away(d, w)
    avi = until("the caption AVI", settled(d, w, lambda: caption(d, w)), t, proc)
    _, rate_extent = panel(d, w)
    choose_type(d, w, proc, "SER", t)
    away(d, w)
    ser = until("the caption SER", settled(d, w, lambda: caption(d, w) if caption(d, w) != avi else None), t, proc)
    click(d, w, *CAPTURE_BUTTON)
    path = until("a frame in the SER file", lambda: file_grown(os.path.join(args.folder, "*.SER"), 178 + SER_FRAME), t, proc)
    watch = PanelWatch(w.id, proc.pid, path, rate_extent + 10)
    click(d, w, *CAPTURE_BUTTON_ASIDE)
    watch.start()
    away(d, w)

    if args.action in ("close", "TERM"):
        def end():
            if args.action == "close":
                close(d, w)
            else:
                proc.send_signal(signal.SIGTERM)
            return time.time()
        print(f"OPEN_AFTER {'yes' if fd_open(proc.pid, path) else 'no'}", flush=True)
        status = end_and_report(proc, reader, output, end)
        watch.stop = True
        return status

    expected = {"click": ser, "colour": avi, "menu": avi}[args.action]
    if args.action == "click":
        click(d, w, *CAPTURE_BUTTON)
    elif args.action == "colour":
        click(d, w, *CAMERA_MENU)
        until("the Camera menu", covered(d, w, *COLOUR_ITEM), t, proc)
        click(d, w, *COLOUR_ITEM)
    else:
        choose_type(d, w, proc, "AVI", t)
    away(d, w)
    try:
        now = until("the caption after the action", settled(d, w, lambda: caption(d, w) == expected), 3, proc)
    except WaitFailed:
        now = False
    print(f"OPEN_AFTER {'yes' if fd_open(proc.pid, path) else 'no'}", flush=True)
    shown = caption(d, w)
    print(f"CAPTION {'AVI' if shown == avi else 'SER' if shown == ser else 'other'}"
          f"{'' if now else ' (not as expected within 3 s)'}", flush=True)
    until("the end of the write-out", lambda: not fd_open(proc.pid, path) and recording_ended(d, w), 60, proc)
    watch.join(timeout=5)
    print("WRITTEN yes", flush=True)
    print(f"STATUS_LOOKS {len(watch.looks)}", flush=True)
    print(f"STATUS_WIDER {'yes' if watch.widest > rate_extent + 10 else 'no'}", flush=True)
    if args.action != "click":
        # A new recording, until its file holds a frame.
        click(d, w, *CAPTURE_BUTTON)
        until("a frame in an AVI file", lambda: file_grown(os.path.join(args.folder, "*.AVI"), 232 + AVI_FRAME), t, proc)
    return end_and_report(proc, reader, output, lambda: (close(d, w), time.time())[1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--folder", required=True, help="the capture folder")
    ap.add_argument("--action", required=True, choices=["click", "colour", "menu", "close", "TERM"])
    ap.add_argument("--timeout", type=float, default=30, help="seconds each wait for a state may take")
    args = ap.parse_args()
    return drive(args.program, lambda d, w, proc, reader, output: run(d, w, proc, reader, output, args))


if __name__ == "__main__":
    sys.exit(main())
