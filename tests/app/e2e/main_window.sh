#!/usr/bin/env bash
# The full main window: borderless and filling an 800 x 600 screen, 800 x 570 and no smaller on a
# larger one, and a recording started and stopped by two clicks on the capture button.
source "$(dirname "$0")/common.bash"

# geometry: "width height x y minwidth minheight" of the main window from the driver's output.
geometry() { sed -n 's/^GEOMETRY \([0-9]*\) \([0-9]*\) AT \(-*[0-9]*\) \(-*[0-9]*\) MIN \([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4 \5 \6/p' "$WORK/out"; }

XVFB_SCREEN=800x600x24 run_x --program "$BIN/skarvel" --window "Skarvel5T " --await live --geometry --close \
  --timeout 40
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "main window not shown on 800 x 600"
read -r w h x y _ _ <<<"$(geometry)"
[ "$w" = 800 ] && [ "$h" = 600 ] && [ "$x" = 0 ] && [ "$y" = 0 ] || fail "on 800 x 600 the window is $w x $h at $x,$y"

# With a folder and base name stored, two clicks on the capture button record an AVI: the first starts
# a recording until stopped (200 ms between frames), the second, once a frame is on disk, stops it
# (24 pixels aside, so that it makes no double click with the first).
mkdir -p "$WORK/captures" "$SKARVEL_REGISTRY_DIR"
printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"CAPDIR"="%s"\n"CAPFILE"="e2e"\n"EXPOCOUNT"="0"\n"EXPODELAY"="200"\nend\n' \
  "$WORK/captures" >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
XVFB_SCREEN=1024x768x24 run_x --program "$BIN/skarvel" --window "Skarvel5T " --await live --geometry \
  --click 647,357 --await "file=$WORK/captures/e2e_*.AVI:$((2048 * 1536 * 3))" --click 671,357 --await ended \
  --screenshot "$WORK/main.png" --close --timeout 60
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "main window not shown or not closed on 1024 x 768"
read -r w h x y mw mh <<<"$(geometry)"
[ "$mw" -gt 0 ] && [ "$mh" -gt 0 ] && [ "$w" -eq "$mw" ] && [ "$h" -eq "$mh" ] ||
  fail "on 1024 x 768 the window is $w x $h with minimum $mw x $mh"
[ -n "${SKARVEL_KEEP_SCREENSHOT:-}" ] && cp "$WORK/main.png" "$SKARVEL_KEEP_SCREENSHOT"
avi=$(ls "$WORK"/captures/e2e_*.AVI 2>/dev/null | head -1)
[ -n "$avi" ] || fail "no AVI recorded by the two clicks"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$avi")
[ "${frames:-0}" -gt 0 ] || fail "ffprobe finds no frames in $avi"
echo PASS
