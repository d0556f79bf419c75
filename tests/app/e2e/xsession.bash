# Shared by the driving scripts that run inside an X display under openbox: starts the window
# manager and the program ($prog), and finds windows and menus. Sets wm, pid and main.
win() { xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
menu() { xdotool windowactivate --sync "$main" 2>/dev/null; sleep 0.3; xdotool key --window "$main" alt; sleep 0.3; xdotool key "$@"; sleep 0.8; }
finish() {
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  kill $wm 2>/dev/null; wait $wm 2>/dev/null
  exit 0
}
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
"$prog" &
pid=$!
main=$(timeout 30 bash -c "$(declare -f win); win 'Skarvel5T '")
[ -n "$main" ] || { echo "NO-MAIN"; finish; }
sleep 1
