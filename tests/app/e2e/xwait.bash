# Waits on the state of the X display, for the driving scripts of the end-to-end checks: each wait
# polls until the state is reached or its deadline passes (WAIT_S seconds, default 30), so the checks
# hold on a loaded machine without waiting longer than they must.
# until_ok <command...>: true once the command succeeds, false when the deadline passes first.
until_ok() {
  local end=$((SECONDS + ${WAIT_S:-30}))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}
# A window's map state: IsViewable while shown, IsUnMapped while hidden or iconic.
map_state() { xwininfo -id "$1" 2>/dev/null | sed -n 's/.*Map State: //p'; }
in_state() { [ "$(map_state "$1")" = "$2" ]; }
# A window of the title (a regular expression) is shown, or none is.
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
not_shown() { ! shown "$1"; }
# The pointer is over another window than the one given (a menu or window opened under it).
pointer_off() { [ "$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')" != "$1" ]; }
# click_item <window> <x> <y>: clicks there once something (the menu just opened) covers the window.
click_item() {
  xdotool mousemove --window "$1" "$2" "$3"
  until_ok pointer_off "$1" || echo "NOTHING-OVER $2 $3"
  xdotool click 1
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# A crop of a window differs from a picture taken before by more than $4 pixels.
crop_changed() {
  local now
  now=$(mktemp --suffix=.png)
  import -window "$1" -crop "$2" "$now" 2>/dev/null
  local n
  n=$(compare -metric AE "$3" "$now" null: 2>&1 || true)
  rm -f "$now"
  [ "${n%% *}" -gt "$4" ] 2>/dev/null
}
# type_key <keyboard> <x> <y> <window> <crop>: clicks a key of the on-screen keyboard and waits for
# the crop of the window it types into to change (the keyboard takes one click at a time).
type_key() {
  local before
  before=$(mktemp --suffix=.png)
  import -window "$4" -crop "$5" "$before" 2>/dev/null
  xdotool mousemove --window "$1" "$2" "$3" click 1
  until_ok crop_changed "$4" "$5" "$before" 0 || echo "NOT-TYPED $2 $3"
  rm -f "$before"
}
