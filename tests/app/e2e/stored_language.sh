#!/usr/bin/env bash
# The stored language letter picks the language file at start-up: with "Y" the no-camera message is
# the Swedish one and the letter stays stored; an unknown letter falls back to English.
source "$(dirname "$0")/common.bash"
export SKARVEL_SIM_CAMERA=absent
store() {
  mkdir -p "$SKARVEL_REGISTRY_DIR"
  printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"LANGUAGE"="%s"\nend\n' "$1" >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
}
expected() { sed -n 's/^NO_CAMERA_ERROR *= *//p' "$BIN/$1"; }

store Y
run_x --program "$BIN/skarvel" --timeout 40
grep -qF "MessageBox: Skarvel: $(expected SWEDISH.LNG)" "$WORK/out" || fail "no-camera message not in Swedish"
grep -q "Key not found" "$WORK/out" && fail "a key is missing from SWEDISH.LNG"
grep -q '"LANGUAGE"="Y"' "$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg" || fail "language letter not kept"

store Q
run_x --program "$BIN/skarvel" --timeout 40
grep -qF "MessageBox: Skarvel: $(expected ENGLISH.LNG)" "$WORK/out" || fail "unknown letter did not give English"
grep -q '"LANGUAGE"="E"' "$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg" || fail "English letter not stored"
echo PASS
