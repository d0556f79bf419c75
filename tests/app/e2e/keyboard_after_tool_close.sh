#!/usr/bin/env bash
# The on-screen keyboard keeps typing after a tool window was closed through the window manager:
# under a window manager, the histogram opens from the View menu and is closed by the window
# manager (Alt+F4, whose Alt release goes to no window of the program); then the keyboard types "aze" into the time-stamp settings' prefix and
# "m31" into the file-name window (OK on the keyboard stores it).
source "$(dirname "$0")/common.bash"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 0; }
command -v openbox >/dev/null || { echo "SKIP: no openbox"; exit 0; }
command -v import >/dev/null || { echo "SKIP: no ImageMagick"; exit 0; }

export SKARVEL_SIM_SCENE=test
mkdir -p "$WORK/capture" "$SKARVEL_REGISTRY_DIR"
printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"CAPDIR"="%s/"\nend\n' "$WORK/capture" \
  >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"

cat >"$WORK/drive.sh" <<'SH'
#!/usr/bin/env bash
# Runs inside the X display: $1 the program, $2 a folder for pictures; output on stdout.
set -u
prog=$1; pics=$2
# Clicks reach the program in order: a click waits only for the window it needs to be shown.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# The close command as the window manager sends it for the title bar's close button.
wm_close() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from Xlib import X, display, protocol
d = display.Display(); w = d.create_resource_object("window", int(sys.argv[1]))
ev = protocol.event.ClientMessage(window=w, client_type=d.intern_atom("WM_PROTOCOLS"),
    data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
# sync, not flush: the request is done before this client goes (a flush and exit can lose it).
w.send_event(ev, event_mask=X.NoEventMask); d.sync()
PY
  until_ok not_shown "$2" || echo "STILL-SHOWN $2"
}
source "$XSESSION"
# View > Histogram, then the window manager's close.
menu Right Right Right Right Right Down Return
hist=$(timeout 30 bash -c "$(declare -f win); win '^Histogram$'")
[ -n "$hist" ] || { echo "NO-HISTOGRAM"; finish; }
echo "HISTOGRAM"
# Alt+F4: the window manager's close of the focused window (Alt's release never reaches it).
xdotool windowactivate --sync "$hist" 2>/dev/null
until_ok has_focus "$hist"
xdotool key alt+F4
until_ok not_shown '^Histogram$' || echo "STILL-SHOWN Histogram"
echo "HISTOGRAM-CLOSED"
# From here on menus open with the mouse, as a user would: a key event would let the program see
# Alt again. Time Stamp > Configure, its keyboard button, then A, Z, E on the keyboard (AZERTY, first
# row).
click "$main" 253 8; click_item "$main" 270 51
conf=$(timeout 30 bash -c "$(declare -f win); win 'Time Stamp Settings'")
[ -n "$conf" ] || { echo "NO-SETTINGS"; finish; }
click "$conf" 300 130
kbd=$(timeout 30 bash -c "$(declare -f win); win 'Virtual Keyboard'")
[ -n "$kbd" ] || { echo "NO-KEYBOARD"; finish; }
echo "KEYBOARD"
import -window "$conf" -crop 170x24+118+122 "$pics/prefix-before.png"
type_key "$kbd" 18 20 "$conf" 170x24+118+122
type_key "$kbd" 52 20 "$conf" 170x24+118+122
type_key "$kbd" 86 20 "$conf" 170x24+118+122
import -window "$conf" -crop 170x24+118+122 "$pics/prefix-after.png"
echo "PREFIX-TYPED"
click "$conf" 300 130   # the keyboard goes away
until_ok not_shown 'Virtual Keyboard'
click "$conf" 230 262   # OK
until_ok not_shown 'Time Stamp Settings'
# Capture > base name, its keyboard button, then M, 3, 1 and return (OK).
click "$main" 130 8; click_item "$main" 160 51
names=$(timeout 30 bash -c "$(declare -f win); win 'Output File Names'")
[ -n "$names" ] || { echo "NO-FILENAME-WINDOW"; finish; }
click "$names" 270 19
kbd=$(timeout 30 bash -c "$(declare -f win); win 'Virtual Keyboard'")
[ -n "$kbd" ] || { echo "NO-KEYBOARD-2"; finish; }
type_key "$kbd" 326 54 "$names" 100%x100%+0+0  # M
type_key "$kbd" 438 88 "$names" 100%x100%+0+0  # 3
type_key "$kbd" 370 88 "$names" 100%x100%+0+0  # 1
click "$kbd" 309 122  # return: OK
until_ok not_shown 'Output File Names' || echo "NAMES-STILL-OPEN"
# An orderly end, so that the settings are written.
wm_close "$main" 'Skarvel5T '
until_ok eval '! kill -0 $pid 2>/dev/null'
if kill -0 $pid 2>/dev/null; then echo "STILL-RUNNING"; else wait $pid; echo "EXIT $?"; fi
finish
SH
chmod +x "$WORK/drive.sh"

XSESSION=$HERE/xsession.bash xvfb-run -a -s "-screen 0 1280x1024x24" "$WORK/drive.sh" "$BIN/skarvel" "$WORK" >"$WORK/out" 2>&1 || true
cat "$WORK/out"
grep -q "^HISTOGRAM-CLOSED" "$WORK/out" || fail "histogram not opened and closed"
grep -q "^STILL-SHOWN" "$WORK/out" && fail "a window ignored the close command"
grep -q "^PREFIX-TYPED" "$WORK/out" || fail "keyboard not shown from the time-stamp settings"
changed=$(compare -metric AE "$WORK/prefix-before.png" "$WORK/prefix-after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 60 ] 2>/dev/null || fail "the keyboard typed nothing into the prefix ($changed pixels changed)"
echo "prefix pixels changed: $changed"
grep -q "^NAMES-STILL-OPEN" "$WORK/out" && fail "return on the keyboard did not act as OK"
grep -q "^EXIT 0" "$WORK/out" || fail "program did not end cleanly"
reg=$(cat "$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg")
grep -q '"CAPFILE"="m31"' <<<"$reg" || fail "base name m31 not typed after the tool window closed: $reg"
echo PASS
