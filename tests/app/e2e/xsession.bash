# Shared by the driving scripts that run inside an X display under openbox: starts the window
# manager and the program ($prog), and finds windows and menus. Sets wm, pid and main.
source "$(dirname "${BASH_SOURCE[0]}")/xwait.bash"
win() { xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
# menu <keys>: the main window's menu bar through Alt and the keys, once the main window has the
# focus (the keys reach the program in order, the menus open in the program at once); the caller
# waits for the state the item brings.
menu() {
  xdotool windowactivate --sync "$main" 2>/dev/null
  until_ok has_focus "$main" || echo "NO-FOCUS"
  xdotool key --window "$main" alt
  xdotool key "$@"
}
finish() {
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  kill $wm 2>/dev/null; wait $wm 2>/dev/null
  exit 0
}
openbox >/dev/null 2>&1 &
wm=$!
until_ok eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window'
"$prog" &
pid=$!
main=$(timeout 60 bash -c "$(declare -f win); win 'Skarvel5T '")
[ -n "$main" ] || { echo "NO-MAIN"; finish; }
until_ok in_state "$main" IsViewable
