#!/usr/bin/env bash
# A recording to a disk slowed to 2 MB/s (a preloaded shim makes every write into the capture folder
# wait as a slow device would) ended by SIGTERM, SIGINT and the close command, each while a frame is
# being written: the program ends in order within 1 s, and the file is whole: its header counts
# exactly the frames on disk, with no part of a frame behind them. Of a file per frame (BMP), only
# whole frames stay: the one cut off by the end goes.
source "$(dirname "$0")/common.bash"
source "$HERE/slow_disk.bash"
slow_program 2000000

# end_while_writing <type> <end> <bytes of the file before the end>
end_while_writing() {
  fresh_capture_folder
  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$HERE/record_driver.py" --program "$WORK/slow" \
    --folder "$WORK/cap" --type "$1" --end "$2" --end-after "$3" --timeout 20 >"$WORK/out" 2>&1 || true
  cat "$WORK/out"
  waits_met
  local row="$1 $2" ms
  grep -q "^GROWN yes" "$WORK/out" || fail "$row: the file did not grow"
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "$row: the program did not end in order"
  ms=$(sed -n 's/^EXIT_MS //p' "$WORK/out")
  # Ends within 1 s on a quiet machine; the bound leaves room for a loaded one and still fails an
  # end that waits for whole frames to be written (1.5 s a frame at this speed; a signal waited two).
  [ "$ms" -lt 2000 ] || fail "$row: the program took $ms ms to end"
  grep -q '"CAPDIR"' "$SKARVEL_REGISTRY_DIR"/* || fail "$row: the settings were not written"
  only_whole_files "$row" "$1"
  [ "$1" = BMP ] || [ "$(find "$WORK/cap" -mindepth 1 | wc -l)" = 1 ] || fail "$row: not one file"
  echo "$row: $ms ms, $frames_on_disk frames on disk"
  [ "$frames_on_disk" -ge "$4" ] || fail "$row: $frames_on_disk frames on disk, at least $4 expected"
}

frame=$((2048 * 1536)) slice=$((256 * 1024))
# SIGTERM in the second frame, SIGINT and the close command in the first.
end_while_writing SER TERM $((178 + frame + slice)) 1
end_while_writing AVI INT $((224 + slice)) 0
end_while_writing SER close $((178 + slice)) 0
# SIGTERM in the first BMP frame (4.7 s to write whole at this speed).
end_while_writing BMP TERM $((54 + slice)) 0
echo PASS
