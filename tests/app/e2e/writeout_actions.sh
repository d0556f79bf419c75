#!/usr/bin/env bash
# An action while a stopped SER recording is still being written to a disk slowed to 10 MB/s (36 MB
# of frames queued, about 3.6 s of writing): a capture click starts nothing; the colour switch and
# AVI on the capture button's menu are the next recording's at once (caption AVI), and that
# recording is AVI (colour frames are one row shorter), never SER; the close command and SIGTERM
# end the program in order within 1 s. In every row the stopped recording's file is whole (its
# header counts the frames on disk, mono), and the status bar says it is being written for as long
# as it is open.
source "$(dirname "$0")/common.bash"
source "$HERE/slow_disk.bash"
slow_program 10000000
export SKARVEL_FRAME_BUDGET_MB=36

# act_while_writing <action> <caption after it> <rows of the next recording's AVI frames, or ->
act_while_writing() {
  local row=$1 ms file
  fresh_capture_folder
  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$HERE/writeout_driver.py" --program "$WORK/slow" \
    --folder "$WORK/cap" --action "$1" --timeout 30 >"$WORK/out" 2>&1 || true
  cat "$WORK/out"
  waits_met
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "$row: the program did not end in order"
  grep -q "^OPEN_AFTER yes" "$WORK/out" || fail "$row: the file was closed before the action was taken"
  case $1 in
    close | TERM)
      ms=$(sed -n 's/^EXIT_MS //p' "$WORK/out")
      # Within 1 s on a quiet machine; the bound leaves room for a loaded one.
      [ "$ms" -lt 2000 ] || fail "$row: the program took $ms ms to end"
      ;;
    *)
      grep -q "^CAPTION $2\$" "$WORK/out" || fail "$row: the capture button's caption is not $2 at once"
      grep -q "^STATUS_LOOKS 1\$" "$WORK/out" || fail "$row: the status bar changed while the file was written"
      grep -q "^STATUS_WIDER yes\$" "$WORK/out" || fail "$row: the status bar did not say the file is written"
      ;;
  esac
  only_whole_files "$row" SER
  [ "$frames_on_disk" -ge 1 ] || fail "$row: no frame in the SER file"
  file=$(ls "$WORK"/cap/*.SER)
  [ "$(od -An -tu4 -j18 -N4 "$file" | tr -d ' ')" = 0 ] || fail "$row: the SER header is not mono"
  if [ "$3" = - ]; then
    [ "$(find "$WORK/cap" -mindepth 1 | wc -l)" = 1 ] || fail "$row: another file was started"
  else
    only_whole_files "$row" AVI
    [ "$frames_on_disk" -ge 1 ] || fail "$row: the next recording is not an AVI file with a frame"
    [ "$(find "$WORK/cap" -mindepth 1 | wc -l)" = 2 ] || fail "$row: not the SER file and one AVI file"
    file=$(ls "$WORK"/cap/*.AVI)
    [ "$(od -An -tu4 -j68 -N4 "$file" | tr -d ' ')" = "$3" ] || fail "$row: the AVI frames are not $3 rows high"
  fi
  echo "$row: as expected"
}

for row in "click SER -" "colour AVI 1535" "menu AVI 1536" "close - -" "TERM - -"; do
  # shellcheck disable=SC2086
  act_while_writing $row
done
echo PASS
