#!/usr/bin/env bash
# Without a camera the program shows its no-camera message and ends.
source "$(dirname "$0")/common.bash"
export SKARVEL_SIM_CAMERA=absent
run_x --program "$BIN/skarvel" --timeout 40
grep -q "STATUS exited" "$WORK/out" || fail "program did not end"
grep -q "MessageBox: .*No camera" "$WORK/out" || fail "no-camera message not shown"
echo PASS
