#!/usr/bin/env bash
# A tool window minimised by the window manager can be shown again: under openbox the histogram
# opens from the View menu, the window manager is asked to iconify it, and View > Histogram hides it
# and shows it again; the same with the measurement window and its button. Each ends viewable.
source "$(dirname "$0")/common.bash"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 0; }
command -v openbox >/dev/null || { echo "SKIP: no openbox"; exit 0; }

export SKARVEL_SIM_SCENE=test

cat >"$WORK/drive.sh" <<'SH'
#!/usr/bin/env bash
# Runs inside the X display: $1 the program; output on stdout.
set -u
prog=$1
# The window's map state (IsViewable while shown, IsUnMapped while iconic or hidden).
state() { xwininfo -id "$1" 2>/dev/null | sed -n 's/.*Map State: //p'; }
# Waits up to 5 s for the window to reach the map state.
wait_state() {
  for _ in $(seq 50); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
iconify() {
  xdotool windowminimize "$1" 2>/dev/null
  # Either the window manager iconifies it (unmapped) or the program refuses (stays viewable).
  for _ in $(seq 20); do [ "$(state "$1")" = IsUnMapped ] && break; sleep 0.1; done
  echo "ICONIFY $2 $(state "$1")"
}
source "$XSESSION"
# View > Histogram.
menu Right Right Right Right Right Down Return
hist=$(timeout 10 bash -c "$(declare -f win); win '^Histogram$'")
[ -n "$hist" ] || { echo "NO-HISTOGRAM"; finish; }
iconify "$hist" histogram
# View > Histogram off, then on.
menu Right Right Right Right Right Down Return
wait_state "$hist" IsUnMapped || echo "HISTOGRAM-NOT-HIDDEN"
menu Right Right Right Right Right Down Return
if wait_state "$hist" IsViewable; then echo "HISTOGRAM-VIEWABLE"; else echo "HISTOGRAM-LOST $(state "$hist")"; fi
# The measurement window through the main window's Measure button (its centre: 757, 480 in the
# client area, below the 19-pixel menu bar).
xdotool mousemove --window "$main" 757 499 click 1; sleep 0.8
meas=$(timeout 10 bash -c "$(declare -f win); win '^Measurement'")
[ -n "$meas" ] || { echo "NO-MEASUREMENT"; finish; }
iconify "$meas" measurement
xdotool mousemove --window "$main" 757 499 click 1; sleep 0.5
wait_state "$meas" IsUnMapped || echo "MEASUREMENT-NOT-HIDDEN"
xdotool mousemove --window "$main" 757 499 click 1; sleep 0.5
if wait_state "$meas" IsViewable; then echo "MEASUREMENT-VIEWABLE"; else echo "MEASUREMENT-LOST $(state "$meas")"; fi
finish
SH
chmod +x "$WORK/drive.sh"

XSESSION=$HERE/xsession.bash xvfb-run -a -s "-screen 0 1280x1024x24" "$WORK/drive.sh" "$BIN/skarvel" >"$WORK/out" 2>&1 || true
cat "$WORK/out"
grep -q "^HISTOGRAM-VIEWABLE" "$WORK/out" || fail "the histogram stayed iconic after View > Histogram"
grep -q "^MEASUREMENT-VIEWABLE" "$WORK/out" || fail "the measurement window stayed iconic after its button"
grep -q "NOT-HIDDEN" "$WORK/out" && fail "a tool window did not hide through its own control"
echo PASS
