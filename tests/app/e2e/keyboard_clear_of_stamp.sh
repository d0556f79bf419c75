#!/usr/bin/env bash
# The on-screen keyboard stays off what it types into: on an 800 x 600 screen under openbox, Time
# Stamp > Configure, its keyboard button, then each numeric keypad of the main window in turn (the
# windows over a keypad make way); then, for each keypad, the two windows opened afresh and that
# keypad first. After every step the keyboard meets neither the prefix edit nor the keyboard button
# of the time-stamp window, and both windows lie on the screen.
source "$(dirname "$0")/common.bash"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 0; }
command -v openbox >/dev/null || { echo "SKIP: no openbox"; exit 0; }
command -v import >/dev/null || { echo "SKIP: no ImageMagick"; exit 0; }

export SKARVEL_SIM_SCENE=test

cat >"$WORK/drive.sh" <<'SH'
#!/usr/bin/env bash
# Runs inside the X display: $1 the program; output on stdout.
set -u
prog=$1
source "$XSESSION"
# The shown windows and, with SKARVEL_E2E_SHOTS set, a picture of the screen there: what a failed
# step saw.
describe() {
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "SHOWN $(where "$w") '$(xdotool getwindowname "$w" 2>/dev/null)'"
  done
  [ -z "${SKARVEL_E2E_SHOTS:-}" ] || import -window root "$SKARVEL_E2E_SHOTS/failed-$$.png"
}
# "x y width height" of a window on the screen.
where() {
  xwininfo -id "$1" 2>/dev/null |
    sed -n 's/.*Absolute upper-left [XY]: *//p;s/^ *Width: *//p;s/^ *Height: *//p' | tr '\n' ' '
}
# Both windows stay where they are for a few polls: the moves a keypad brought are done.
settled() {
  local a b
  a="$(where "$conf")/$(where "$kbd")"
  sleep 0.3
  b="$(where "$conf")/$(where "$kbd")"
  [ "$a" = "$b" ]
}
meets() { (($1 < $5 + $7 && $5 < $1 + $3 && $2 < $6 + $8 && $6 < $2 + $4)); }
on_screen() { (($1 >= 0 && $2 >= 0 && $1 + $3 <= 800 && $2 + $4 <= 600)); }
# The keyboard against the prefix edit and the keyboard button (their places in the window).
check() {
  local k c
  read -r -a k <<<"$(where "$kbd")"
  read -r -a c <<<"$(where "$conf")"
  echo "STEP $1 keyboard ${k[*]} time-stamp ${c[*]}"
  local bad=""
  meets "${k[@]}" $((c[0] + 120)) $((c[1] + 124)) 150 21 && bad+=" over the prefix edit;"
  meets "${k[@]}" $((c[0] + 280)) $((c[1] + 120)) 40 30 && bad+=" over the keyboard button;"
  on_screen "${k[@]}" || bad+=" the keyboard off the screen;"
  on_screen "${c[@]}" || bad+=" the time-stamp window off the screen;"
  [ -z "$bad" ] || { echo "FAULT $1:$bad"; describe; }
  [ -z "${SKARVEL_E2E_SHOTS:-}" ] || import -window root "$SKARVEL_E2E_SHOTS/$1.png"
}
# Time Stamp > Configure with the mouse, then its keyboard button.
open_windows() {
  xdotool mousemove --window "$main" 253 8 click 1; click_item "$main" 270 51
  conf=$(timeout 30 bash -c "$(declare -f win); win 'Time Stamp Settings'")
  [ -n "$conf" ] || { echo "NO-SETTINGS"; describe; finish; }
  until_ok in_state "$conf" IsViewable
  xdotool mousemove --window "$conf" 300 130 click 1
  kbd=$(timeout 30 bash -c "$(declare -f win); win 'Virtual Keyboard'")
  [ -n "$kbd" ] || { echo "NO-KEYBOARD"; describe; finish; }
  until_ok settled || echo "NOT-SETTLED $1"
  check "$1"
}
# OK on the time-stamp window: it goes, and the keyboard with it.
close_windows() {
  xdotool mousemove --window "$conf" 240 264 click 1
  until_ok not_shown 'Time Stamp Settings' || { echo "STILL-SHOWN time-stamp"; describe; finish; }
  until_ok not_shown 'Virtual Keyboard' || { echo "STILL-SHOWN keyboard"; describe; finish; }
}
# The keypads' buttons beside exposure, gain, frame count, delay and dark-frame count; each opens its
# keypad left of the control column (451..594 across) and closes the one open before; again, it
# closes its keypad.
declare -A opener=([exposure]=760,150 [gain]=760,196 [count]=760,393 [delay]=760,423 [dark]=760,453)
keypad() {
  local at=${opener[$1]} before
  before=$(mktemp --suffix=.png)
  import -window "$main" -crop 143x560+451+20 "$before" 2>/dev/null
  xdotool mousemove --window "$main" "${at%,*}" "${at#*,}" click 1
  until_ok crop_changed "$main" 143x560+451+20 "$before" 200 || { echo "NO-KEYPAD $1"; describe; }
  rm -f "$before"
  until_ok settled || echo "NOT-SETTLED $1"
}
# Every keypad in turn under the open windows.
open_windows keyboard
for pad in gain exposure count delay dark; do
  keypad $pad
  check "$pad"
done
keypad dark
close_windows
# Each other keypad as the first to open under the windows.
for pad in exposure count delay dark; do
  open_windows "keyboard-$pad"
  keypad $pad
  check "$pad-first"
  keypad $pad
  close_windows
done
echo "DONE"
finish
SH
chmod +x "$WORK/drive.sh"

XSESSION=$HERE/xsession.bash xvfb-run -a -s "-screen 0 800x600x24" "$WORK/drive.sh" "$BIN/skarvel" >"$WORK/out" 2>&1 ||
  true
cat "$WORK/out"
grep -q "^NO-SETTINGS" "$WORK/out" && fail "Time Stamp > Configure showed no window"
grep -q "^NO-KEYBOARD" "$WORK/out" && fail "the keyboard button showed no keyboard"
grep -q "^STILL-SHOWN" "$WORK/out" && fail "OK left a window open"
grep -q "^NO-KEYPAD" "$WORK/out" && fail "a keypad button showed no keypad: $(grep '^NO-KEYPAD' "$WORK/out" | tr '\n' ' ')"
grep -q "^NOT-SETTLED" "$WORK/out" && fail "the windows kept moving after a keypad opened"
grep -q "^DONE" "$WORK/out" || fail "the steps did not all run"
[ "$(grep -c '^STEP' "$WORK/out")" = 14 ] || fail "not every step was checked"
grep -q "^FAULT" "$WORK/out" && fail "$(grep '^FAULT' "$WORK/out" | tr '\n' ' ')"
echo PASS
