#!/usr/bin/env bash
# A signal (SIGTERM, SIGINT) or the main window's close ends the program in order while one of its
# dialogs waits for the user: the font chooser (Time Stamp > Configure > Font) and the folder chooser
# (Capture > Capture Folder). The dialog closes without an answer and all settings are written.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/settings.bash"
unset SKARVEL_AUTO_ANSWER
# Clicks in the main window's client coordinates, each once the state it needs is there (the menu
# open under the item, the window of the button shown); then the dialog's title.
FONT=(--click 252,7 --await over=269,50 --click 269,50 --await "window=Time Stamp Settings" --click 324,318
  --await window=Font)
FOLDER=(--click 129,7 --await over=174,28 --click 174,28 --await "window=Select save directory")
for state in FONT FOLDER; do
  for end in "--signal TERM" "--signal INT" "--close"; do
    rm -rf "$SKARVEL_REGISTRY_DIR"
    seed_settings
    steps="$state[@]"
    # shellcheck disable=SC2086
    run_x --program "$BIN/skarvel" --window "Skarvel5T " "${!steps}" $end --timeout 40
    grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "$state, $end: the program did not end in order"
    # shellcheck disable=SC2046
    expect_settings "$state, $end" $(seeded_settings)
  done
done
echo PASS
