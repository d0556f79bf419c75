#!/usr/bin/env bash
# The program starts with the simulated camera, shows its main window, ends on the close command and
# writes its settings: the defaults on a first start, the stored values unchanged on the next.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/settings.bash"
run_x --program "$BIN/skarvel" --window "Skarvel5T " --close --timeout 40
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "main window not shown or not closed cleanly"
expect_settings "first start" "${DEFAULT_SETTINGS[@]}"
rm -rf "$SKARVEL_REGISTRY_DIR"
seed_settings
run_x --program "$BIN/skarvel" --window "Skarvel5T " --close --timeout 40
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "stored settings: main window not shown or not closed cleanly"
# shellcheck disable=SC2046
expect_settings "stored settings" $(seeded_settings)
echo PASS
