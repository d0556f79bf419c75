#!/usr/bin/env bash
# The program starts with the simulated camera, shows its main window, ends on the close command and
# writes its settings.
source "$(dirname "$0")/common.bash"
run_x --program "$BIN/skarvel" --window "Skarvel5T " --close --timeout 40
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "main window not shown or not closed cleanly"
reg=$(cat "$SKARVEL_REGISTRY_DIR"/* 2>/dev/null || true)
for name in EXPOLENGTH EXPODELAY EXPOCOUNT CAPFILE CAPDIR COLORMODE REDBALANCE GREENBALANCE BLUEBALANCE GAIN; do
  grep -q "$name" <<<"$reg" || fail "setting $name not written"
done
echo PASS
