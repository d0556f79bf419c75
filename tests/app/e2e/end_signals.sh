#!/usr/bin/env bash
# Log-out (SIGTERM), Ctrl+C (SIGINT) and a closed terminal (SIGHUP) end the program in order: the exit
# routine runs once and writes all ten settings with the values in use; a second signal while it
# ends changes nothing.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/settings.bash"
for row in "TERM 1" "INT 1" "HUP 1" "TERM 2"; do
  set -- $row
  rm -rf "$SKARVEL_REGISTRY_DIR"
  seed_settings
  run_x --program "$BIN/skarvel" --window "Skarvel5T " --signal "$1" --signal-count "$2" --timeout 40
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "SIG$1 x$2: the program did not end in order"
  # shellcheck disable=SC2046
  expect_settings "SIG$1 x$2" $(seeded_settings)
done
echo PASS
