#!/usr/bin/env bash
# The running program shows the simulated sky live in its main window within a few seconds, and ends
# cleanly on the close command even while the camera's exposure never finishes.
source "$(dirname "$0")/common.bash"

# grey_levels <png>: how many mid grey levels (red = green = blue, 16..239) cover at least 200 pixels
# each. The live test scene is a ramp over all of them; the window's chrome, its anti-aliased text and
# the black scroll box make a handful.
grey_levels() {
  /usr/bin/convert "$1" -format %c histogram:info:- |
    sed -n 's/^ *\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3 \4/p' |
    awk '$2 == $3 && $3 == $4 && $2 >= 16 && $2 <= 239 && $1 >= 200 { n++ } END { print n + 0 }'
}

export SKARVEL_SIM_SCENE=test
run_x --program "$BIN/skarvel" --window "Skarvel5T " --await live --screenshot "$WORK/live.png" --close --timeout 40
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "main window not shown or not closed cleanly"
[ -s "$WORK/live.png" ] || fail "no screenshot taken"
levels=$(grey_levels "$WORK/live.png")
[ "$levels" -ge 100 ] || fail "no live picture: $levels grey levels on screen"

# The same with a camera whose exposures never finish: no picture by the time the frame-rate readout
# shows (2 s on, a picture comes within a fraction of a second), and the close still ends it.
export SKARVEL_SIM_CAMERA=stuck
run_x --program "$BIN/skarvel" --window "Skarvel5T " --await readout --screenshot "$WORK/stuck.png" --close \
  --timeout 40
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "program with a stuck camera did not end cleanly"
levels=$(grey_levels "$WORK/stuck.png")
[ "$levels" -lt 100 ] || fail "a stuck camera cannot show a live picture ($levels grey levels)"
echo PASS
