#!/usr/bin/env bash
# The base name typed on the on-screen keyboard: from the main window's menu the file-name window
# opens, its button shows the keyboard, clicks on "M", "3", "1" and return type "m31" into the edit,
# which keeps the keyboard focus throughout; OK stores the name. Closing the main window while the
# file-name window is open ends the program.
source "$(dirname "$0")/common.bash"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 0; }

export SKARVEL_SIM_SCENE=test
export SKARVEL_REGISTRY_DIR=$WORK/registry
mkdir -p "$WORK/capture"

cat >"$WORK/drive.sh" <<'SH'
#!/usr/bin/env bash
# Runs inside the X display: $1 the program, $2 the mode (type or close), output on stdout.
set -u
prog=$1; mode=$2
"$prog" &
pid=$!
source "$XWAIT"
win() { xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
# Clicks reach the program in order: a click waits only for the window it needs to be shown.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
focusname() { xdotool getwindowfocus getwindowname 2>/dev/null; }
# The close command to the main window, then how the program ended.
close_and_wait() {
  /usr/bin/python3 - "$main" <<'PY'
import sys
from Xlib import X, display, protocol
d = display.Display(); w = d.create_resource_object("window", int(sys.argv[1]))
ev = protocol.event.ClientMessage(window=w, client_type=d.intern_atom("WM_PROTOCOLS"),
    data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
# sync, not flush: the request is done before this client goes (a flush and exit can lose it).
w.send_event(ev, event_mask=X.NoEventMask); d.sync()
PY
  until_ok eval '! kill -0 $pid 2>/dev/null'
  if kill -0 $pid 2>/dev/null; then echo "STILL-RUNNING"; kill -9 $pid; else wait $pid; echo "EXIT $?"; fi
}
main=$(timeout 60 bash -c "$(declare -f win); win 'Skarvel5T '")
[ -n "$main" ] || { echo "NO-MAIN"; kill $pid; exit 0; }
# Capture menu, second item, through the keyboard navigation of the menu bar once the main window
# has the focus (the keys reach the program in order).
xdotool windowfocus --sync "$main" 2>/dev/null
until_ok has_focus "$main" || echo "NO-FOCUS"
xdotool key --window "$main" alt
xdotool key Right Right Down Down Return
names=$(timeout 30 bash -c "$(declare -f win); win 'Output File Names'")
[ -n "$names" ] || { echo "NO-FILENAME-WINDOW"; kill $pid; exit 0; }
echo "FILENAME-WINDOW"
if [ "$mode" = close ]; then
  close_and_wait
  exit 0
fi
# The keyboard button of the file-name window, then the keys.
until_ok has_focus "$names"
click "$names" 270 19
kbd=$(timeout 30 bash -c "$(declare -f win); win 'Virtual Keyboard'")
[ -n "$kbd" ] || { echo "NO-KEYBOARD"; kill $pid; exit 0; }
echo "KEYBOARD"
echo "FOCUS-BEFORE $(focusname)"
type_key "$kbd" 326 54 "$names" 100%x100%+0+0  # M (Panel20)
type_key "$kbd" 438 88 "$names" 100%x100%+0+0  # 3
type_key "$kbd" 370 88 "$names" 100%x100%+0+0  # 1
echo "FOCUS-AFTER $(focusname)"
click "$kbd" 309 122  # return: OK
until_ok not_shown 'Output File Names' || echo "STILL-OPEN"
close_and_wait
SH
chmod +x "$WORK/drive.sh"

# The folder is stored; the base name is not.
mkdir -p "$SKARVEL_REGISTRY_DIR"
run_drive() { XWAIT=$HERE/xwait.bash xvfb-run -a -s "-screen 0 1280x1024x24" "$WORK/drive.sh" "$BIN/skarvel" "$1" >"$WORK/out" 2>&1 || true; cat "$WORK/out"; }
store_folder() {
  rm -rf "$SKARVEL_REGISTRY_DIR"
  mkdir -p "$SKARVEL_REGISTRY_DIR"
  printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"CAPDIR"="%s/"\nend\n' "$WORK/capture" \
    >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
}

store_folder
run_drive type
grep -q "^KEYBOARD" "$WORK/out" || fail "keyboard not shown from the file-name window"
grep -q "^FOCUS-BEFORE Output File Names" "$WORK/out" || fail "the file-name window lost the focus to the keyboard"
grep -q "^FOCUS-AFTER Output File Names" "$WORK/out" || fail "the keyboard took the focus"
grep -q "^STILL-OPEN" "$WORK/out" && fail "return on the keyboard did not act as OK"
grep -q "^EXIT 0" "$WORK/out" || fail "program did not end cleanly"
reg=$(cat "$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg")
grep -q '"CAPFILE"="m31"' <<<"$reg" || fail "base name m31 not taken: $reg"

store_folder
run_drive close
grep -q "^FILENAME-WINDOW" "$WORK/out" || fail "file-name window not opened"
grep -q "^EXIT 0" "$WORK/out" || fail "closing the main window with the file-name window open did not end the program"
echo PASS
