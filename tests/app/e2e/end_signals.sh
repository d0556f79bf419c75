#!/usr/bin/env bash
# Log-out (SIGTERM), Ctrl+C (SIGINT) and a closed terminal (SIGHUP) end the program in order: the exit
# routine runs once and writes all ten settings; a second signal while it ends changes nothing.
source "$(dirname "$0")/common.bash"
for row in "TERM 1" "INT 1" "HUP 1" "TERM 2"; do
  set -- $row
  rm -rf "$SKARVEL_REGISTRY_DIR"
  run_x --program "$BIN/skarvel" --window "Skarvel5T " --signal "$1" --signal-count "$2" --timeout 40
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "SIG$1 x$2: the program did not end in order"
  reg=$(cat "$SKARVEL_REGISTRY_DIR"/* 2>/dev/null || true)
  for name in EXPOLENGTH EXPODELAY EXPOCOUNT CAPFILE CAPDIR COLORMODE REDBALANCE GREENBALANCE BLUEBALANCE GAIN; do
    grep -q "$name" <<<"$reg" || fail "SIG$1 x$2: setting $name not written"
  done
done
echo PASS
