#!/usr/bin/env bash
# A tool window minimised by the window manager can be shown again: under openbox the histogram
# opens from the View menu, the window manager is asked to iconify it, and View > Histogram hides it
# and shows it again; the same with the measurement window and its button. Each ends viewable. Both
# windows ask for no minimise or maximise button, and openbox offers neither; nor does the modal
# message box of a recording that cannot open its file (the output folder is a file).
source "$(dirname "$0")/common.bash"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 0; }
command -v openbox >/dev/null || { echo "SKIP: no openbox"; exit 0; }

export SKARVEL_SIM_SCENE=test
unset SKARVEL_AUTO_ANSWER
mkdir -p "$SKARVEL_REGISTRY_DIR" && touch "$WORK/notafolder"
printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"CAPFILE"="rec"\n"CAPDIR"="%s"\nend\n' "$WORK/notafolder" \
  >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"

cat >"$WORK/drive.sh" <<'SH'
#!/usr/bin/env bash
# Runs inside the X display: $1 the program; output on stdout.
set -u
prog=$1
source "$XSESSION"
iconify() {
  xdotool windowminimize "$1" 2>/dev/null
  # A window manager that offers no minimise for the window refuses; one that offers it unmaps it.
  if xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q _NET_WM_ACTION_MINIMIZE; then
    until_ok in_state "$1" IsUnMapped
  fi
  echo "ICONIFY $2 $(map_state "$1")"
}
# What the window asks of the window manager and what the manager offers for it.
hints() {
  echo "MOTIF $2 $(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= //p')"
  echo "ACTIONS $2 $(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed -n 's/.*= //p')"
}
# View > Histogram.
menu Right Right Right Right Right Down Return
hist=$(timeout 60 bash -c "$(declare -f win); win '^Histogram$'")
[ -n "$hist" ] || { echo "NO-HISTOGRAM"; finish; }
hints "$hist" histogram
iconify "$hist" histogram
# View > Histogram off, then on.
menu Right Right Right Right Right Down Return
until_ok in_state "$hist" IsUnMapped || echo "HISTOGRAM-NOT-HIDDEN"
menu Right Right Right Right Right Down Return
if until_ok in_state "$hist" IsViewable; then echo "HISTOGRAM-VIEWABLE"; else echo "HISTOGRAM-LOST $(map_state "$hist")"; fi
# The measurement window through the main window's Measure button (737..777 across, 480 down the
# client area, below the 19-pixel menu bar). Clicks one after another fall 24 pixels apart, so that
# none makes a double click with the one before.
xdotool mousemove --window "$main" 745 499 click 1
meas=$(timeout 30 bash -c "$(declare -f win); win '^Measurement'")
[ -n "$meas" ] || { echo "NO-MEASUREMENT"; finish; }
hints "$meas" measurement
iconify "$meas" measurement
xdotool mousemove --window "$main" 769 499 click 1
until_ok in_state "$meas" IsUnMapped || echo "MEASUREMENT-NOT-HIDDEN"
xdotool mousemove --window "$main" 745 499 click 1
if until_ok in_state "$meas" IsViewable; then echo "MEASUREMENT-VIEWABLE"; else echo "MEASUREMENT-LOST $(map_state "$meas")"; fi
# The capture button: the recording cannot open its file and says so in a modal box.
xdotool mousemove --window "$main" 646 357 click 1
box=$(timeout 30 bash -c "$(declare -f win); win '^Skarvel$'")
[ -n "$box" ] || { echo "NO-BOX"; finish; }
hints "$box" box
finish
SH
chmod +x "$WORK/drive.sh"

XSESSION=$HERE/xsession.bash xvfb-run -a -s "-screen 0 1280x1024x24" "$WORK/drive.sh" "$BIN/skarvel" >"$WORK/out" 2>&1 || true
cat "$WORK/out"
grep -q "^HISTOGRAM-VIEWABLE" "$WORK/out" || fail "the histogram stayed iconic after View > Histogram"
grep -q "^MEASUREMENT-VIEWABLE" "$WORK/out" || fail "the measurement window stayed iconic after its button"
grep -q "NOT-HIDDEN" "$WORK/out" && fail "a tool window did not hide through its own control"
grep -q "^NO-BOX" "$WORK/out" && fail "no message box after a recording that could not open its file"
# Neither window asks for a minimise or maximise button or function (Motif hints: functions bits 8
# and 16, decorations bits 32 and 64), and the window manager offers neither.
for w in histogram measurement box; do
  motif=$(sed -n "s/^MOTIF $w //p" "$WORK/out")
  IFS=', ' read -r flags functions decorations _ <<<"$motif"
  [ -n "$decorations" ] || fail "$w: no Motif hints"
  (( (flags & 1) && (functions & 1) == 0 && (functions & 0x18) == 0 )) || fail "$w: Motif functions $functions"
  (( (flags & 2) && (decorations & 1) == 0 && (decorations & 0x60) == 0 )) || fail "$w: Motif decorations $decorations"
  actions=$(sed -n "s/^ACTIONS $w //p" "$WORK/out")
  grep -Eq "MINIMIZE|MAXIMIZE" <<<"$actions" && fail "$w: the window manager offers $actions"
done
echo PASS
