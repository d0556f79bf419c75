#!/usr/bin/env bash
# A settings file of any size the program accepts is read once at the start and written once at the
# end: with files of 0, 3 and 58 MB the program starts, ends on SIGTERM in order and writes the
# values in use. The 58 MB file is more than a settings file may hold: it is kept aside and the
# defaults are used. The time from the signal to the end is printed for each size.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/settings.bash"
REG=$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg

# grow_settings <MB>: the seeded file with filler values under another key, to about that size.
grow_settings() {
  seed_settings
  [ "$1" = 0 ] && return
  sed -i '$d' "$REG"
  printf '[\\Software\\Filler]\n' >>"$REG"
  awk -v n=$(($1 * 1024 * 1024 / 64)) 'BEGIN {
    for (i = 0; i < n; i++) printf "\"FILLER%08d\"=\"%040d\"\n", i, i }' >>"$REG"
  echo end >>"$REG"
}

for mb in 0 3 58; do
  rm -rf "$SKARVEL_REGISTRY_DIR"
  grow_settings "$mb"
  run_x --program "$BIN/skarvel" --window "Skarvel5T " --signal TERM --timeout 40
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "$mb MB: the program did not end in order"
  echo "$mb MB: $(grep -o 'ENDED [0-9]* ms' "$WORK/out")"
  if [ "$mb" = 58 ]; then
    [ "$(grep -c "could not be read (too large)" "$WORK/out")" = 1 ] || fail "58 MB: no message for the file"
    [ -s "$REG.damaged" ] || fail "58 MB: the file was not kept aside"
    # shellcheck disable=SC2046
    expect_settings "$mb MB" "${DEFAULT_SETTINGS[@]}"
  else
    grep -q "settings file" "$WORK/out" && fail "$mb MB: the file was reported"
    # shellcheck disable=SC2046
    expect_settings "$mb MB" $(seeded_settings)
    [ "$mb" = 0 ] || grep -q '^"FILLER00000000"=' "$REG" || fail "$mb MB: the other values were lost"
  fi
done
echo PASS
