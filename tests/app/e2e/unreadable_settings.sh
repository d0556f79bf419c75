#!/usr/bin/env bash
# A settings path that cannot be read (a folder, an oversized file) starts the program with the
# defaults and one message naming it; the old entry is kept as .damaged and the new file holds the
# settings of this run. A hand-edited key line reads as the program's key.
source "$(dirname "$0")/common.bash"
export SKARVEL_SIM_CAMERA=absent
REG=$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg

mkdir -p "$REG/inside"
run_x --program "$BIN/skarvel" --timeout 40
[ "$(grep -c "MessageBox: Skarvel: The settings file $REG could not be read" "$WORK/out")" = 1 ] ||
  fail "not exactly one message for a folder: $(cat "$WORK/out")"
[ -d "$REG.damaged/inside" ] || fail "the folder was not kept as .damaged"
grep -q '"LANGUAGE"="E"' "$REG" || fail "no new settings file"

rm -rf "$SKARVEL_REGISTRY_DIR" && mkdir -p "$SKARVEL_REGISTRY_DIR"
printf 'Skarvel registry 1\n[\\Software\\Skarvo]\n"LANGUAGE"="Y"\nend\n' >"$REG"
truncate -s 65M "$REG"
run_x --program "$BIN/skarvel" --timeout 40
[ "$(grep -c "could not be read (too large)" "$WORK/out")" = 1 ] || fail "no message for an oversized file"
[ "$(stat -c %s "$REG.damaged")" = $((65 << 20)) ] || fail "the oversized file was not kept whole"
grep -q '"LANGUAGE"="E"' "$REG" || fail "the oversized file was not read as defaults"

rm -rf "$SKARVEL_REGISTRY_DIR" && mkdir -p "$SKARVEL_REGISTRY_DIR"
printf 'Skarvel registry 1\n [Software\\Skarvo\\]\n"LANGUAGE"="Y"\nend\n' >"$REG"
run_x --program "$BIN/skarvel" --timeout 40
grep -q "settings file" "$WORK/out" && fail "a hand-edited key line was reported"
grep -q '"LANGUAGE"="Y"' "$REG" || fail "the hand-edited key line was not read"
[ -e "$REG.damaged" ] && fail "a hand-edited key line was taken as damage"
echo PASS
