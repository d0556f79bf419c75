#!/usr/bin/env bash
# A signal (SIGTERM, SIGINT) or the main window's close ends the program in order while the recorder's
# message box waits for the user (an output folder that is a file: the output cannot be opened) or
# the dark-frame prompt does (two dark frames set on their keypad, then the capture button), and a
# signal during the start-up pause ends it in order too. All settings are written each time.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/settings.bash"
unset SKARVEL_AUTO_ANSWER
# seed_box: the stored settings with an output folder that is a regular file.
seed_box() {
  seed_settings
  touch "$WORK/notafolder"
  sed -i "s|^\"CAPDIR\"=.*|\"CAPDIR\"=\"$WORK/notafolder\"|" "$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
}
for end in "--signal TERM" "--signal INT" "--close"; do
  rm -rf "$SKARVEL_REGISTRY_DIR"
  seed_box
  # shellcheck disable=SC2086
  run_x --program "$BIN/skarvel" --window "Skarvel5T " --click 645,355 --await window=Skarvel $end --timeout 40
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "message box, $end: the program did not end in order"
  # shellcheck disable=SC2046
  expect_settings "message box, $end" $(seeded_settings | sed "s|CAPDIR=[^ ]*|CAPDIR=$WORK/notafolder|")
done
for end in "--signal TERM" "--signal INT" "--close"; do
  rm -rf "$SKARVEL_REGISTRY_DIR"
  seed_settings
  # The keypad's opener, its key 2 once the pad shows over the live view, the capture button once the
  # counter shows the new count.
  # shellcheck disable=SC2086
  run_x --program "$BIN/skarvel" --window "Skarvel5T " --click 759,452 --await face=440,119,143,190 \
    --click 509,236 --await changed=700,444,50,20 --click 645,355 --await "window=Dark frame" $end --timeout 40
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "dark prompt, $end: the program did not end in order"
  # shellcheck disable=SC2046
  expect_settings "dark prompt, $end" $(seeded_settings)
done
for sig in TERM INT; do
  rm -rf "$SKARVEL_REGISTRY_DIR"
  seed_settings
  run_x --program "$BIN/skarvel" --signal "$sig" --signal-in-pause --timeout 40
  grep -q "STATUS signalled EXIT 0" "$WORK/out" || fail "start-up, SIG$sig: the program did not end in order"
  # shellcheck disable=SC2046
  expect_settings "start-up, SIG$sig" $(seeded_settings)
done
echo PASS
