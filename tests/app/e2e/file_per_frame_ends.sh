#!/usr/bin/env bash
# FITS (colour, 9 MB a frame) and BMP recordings to a disk slowed to 2 MB/s, a frame taking 4.7 s to
# write, ended by the close command and by File > Exit while the second frame is written: a click on
# the File menu meanwhile is answered within 0.5 s on a quiet machine, the program ends in order
# within 1 s, and only whole files are left (the frame cut off by the end goes with its file).
source "$(dirname "$0")/common.bash"
source "$HERE/slow_disk.bash"
slow_program 2000000

# end_in_frame <type> <end> <bytes of a whole frame's file>
end_in_frame() {
  local row="$1 $2" ms click
  if [ "$1" = FIT ]; then fresh_capture_folder colour; else fresh_capture_folder; fi
  # The end comes once the second frame's file has 300 KB: its write has more than 4 s to go.
  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$HERE/record_driver.py" --program "$WORK/slow" \
    --folder "$WORK/cap" --type "$1" --end "$2" --end-after $(($3 + 300000)) --probe-clicks 1 \
    --timeout 30 >"$WORK/out" 2>&1 || true
  cat "$WORK/out"
  waits_met
  grep -q "^GROWN yes" "$WORK/out" || fail "$row: the files did not grow"
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "$row: the program did not end in order"
  # The bounds leave room for a loaded machine and still fail a window that waits for the frame.
  click=$(sed -n 's/^CLICK_MS //p' "$WORK/out")
  [ -n "$click" ] && [ "$click" -lt 1500 ] || fail "$row: the File menu took ${click:-?} ms to open"
  ms=$(sed -n 's/^EXIT_MS //p' "$WORK/out")
  [ "$ms" -lt 2000 ] || fail "$row: the program took $ms ms to end"
  only_whole_files "$row" "$1"
  [ "$(find "$WORK/cap" -mindepth 1 | wc -l)" = "$frames_on_disk" ] || fail "$row: a file that is not a whole frame"
  [ "$frames_on_disk" -ge 1 ] || fail "$row: the first frame's file is missing"
  echo "$row: File menu after $click ms, ended after $ms ms, $frames_on_disk frames on disk"
}

fits=$((2880 + (2048 * 1535 * 3 + 2879) / 2880 * 2880)) bmp=$((54 + 2048 * 1536 * 3))
for row in "FIT close $fits" "FIT exit $fits" "BMP close $bmp" "BMP exit $bmp"; do
  # shellcheck disable=SC2086
  end_in_frame $row
done
echo PASS
