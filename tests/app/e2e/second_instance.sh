#!/usr/bin/env bash
# A second copy shows its notice and ends, leaving the first copy's settings alone; after the first
# copy is killed with SIGKILL a new copy starts normally.
source "$(dirname "$0")/common.bash"
cat >"$WORK/driver.py" <<'PY'
import os, signal, subprocess, sys, time
sys.path.insert(0, os.environ["HERE"])
from xdriver import close, wait_for
from Xlib import display

d = display.Display()
program, title = sys.argv[1], "Skarvel5T "

def start():
    return subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

first = start()
print("FIRST", "shown" if wait_for(d, title, 40, first) else "missing", flush=True)
def settings():
    folder = os.environ["SKARVEL_REGISTRY_DIR"]
    if not os.path.isdir(folder):
        return {}
    return {n: open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder))}

before = settings()
second = start()
try:
    out, err = second.communicate(timeout=40)
    print("SECOND EXIT", second.returncode)
    sys.stdout.write(err)
except subprocess.TimeoutExpired:
    second.kill()
    print("SECOND hung")
print("SETTINGS", "same" if settings() == before else "changed", flush=True)

first.send_signal(signal.SIGKILL)
first.wait(timeout=20)
print("FIRST KILLED", first.returncode, flush=True)

third = start()
w = wait_for(d, title, 40, third)
print("THIRD", "shown" if w else "missing", flush=True)
if w:
    close(d, w)
try:
    out, err = third.communicate(timeout=40)
    print("THIRD EXIT", third.returncode)
    sys.stdout.write(err)
except subprocess.TimeoutExpired:
    third.kill()
    print("THIRD hung")
PY
export HERE
xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$WORK/driver.py" "$BIN/skarvel" >"$WORK/out" 2>&1 || true
cat "$WORK/out"
grep -q "FIRST shown" "$WORK/out" || fail "first copy did not show its window"
grep -q "SECOND EXIT 0" "$WORK/out" || fail "second copy did not end by itself"
grep -q "SKARVEL - Error" "$WORK/out" || fail "second copy showed no notice"
grep -q "SETTINGS same" "$WORK/out" || fail "second copy wrote settings"
grep -q "FIRST KILLED -9" "$WORK/out" || fail "first copy was not killed"
grep -q "THIRD shown" "$WORK/out" || fail "a new copy did not start after the kill"
grep -q "THIRD EXIT 0" "$WORK/out" || fail "the new copy did not end cleanly"
echo PASS
