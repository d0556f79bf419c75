#!/usr/bin/env bash
# A full-frame SER recording of 300 frames from the window with the fast camera: the frames' memory
# budget holds the capture back and never ends the recording, so all 300 frames are written, the SER
# header counts exactly the frames on disk, the resident memory stays within the budget plus the
# program's own, and it comes back after the end. The budget is lowered through the program's test
# hook, so the check does not depend on the machine's free memory. Also: a file-size limit ends the
# recording with the write failure's message and leaves a whole file.
source "$(dirname "$0")/common.bash"

# record <budget MB> [wrapper]: one recording; the driver's report in $WORK/out, the SER file's
# header count and frames on disk in $WORK/ser.
record() {
  rm -rf "$WORK/cap" "$SKARVEL_REGISTRY_DIR" && mkdir -p "$WORK/cap" "$SKARVEL_REGISTRY_DIR"
  printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"EXPOCOUNT"="300"\n"CAPFILE"="rec"\n"CAPDIR"="%s"\nend\n' \
    "$WORK/cap" >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
  SKARVEL_FRAME_BUDGET_MB=$1 xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$HERE/record_driver.py" \
    --program "${2:-$BIN/skarvel}" --folder "$WORK/cap" --type SER --timeout 60 >"$WORK/out" 2>&1 || true
  cat "$WORK/out"
  waits_met
  /usr/bin/python3 - "$WORK/cap" >"$WORK/ser" <<'EOF'
import glob, os, struct, sys
files = glob.glob(os.path.join(sys.argv[1], "*.SER"))
if len(files) != 1:
    print("NOFILE"); sys.exit()
head = open(files[0], "rb").read(178)
w, h, depth, count = struct.unpack_from("<iiii", head, 26)
data = os.path.getsize(files[0]) - 178
print(count, data // (w * h), data % (w * h), w, h)
EOF
  cat "$WORK/ser"
}
value() { sed -n "s/^$1 //p" "$WORK/out" | head -1; }
low_memory_messages() { grep -c "Recording stopped: less than" "$WORK/out" || true; }

check_file() {
  read -r count frames rest w h <"$WORK/ser" || fail "$1: no SER file"
  [ "$count" != NOFILE ] || fail "$1: no SER file"
  [ "$w $h" = "2048 1536" ] || fail "$1: frame size $w x $h"
  [ "$rest" = 0 ] || fail "$1: a frame cut off on disk"
  [ "$count" = "$frames" ] || fail "$1: header counts $count frames, $frames on disk"
  echo "$count"
}

check_memory() {
  local budget_kb=$(($2 * 1024)) before peak after
  before=$(value BEFORE_KB) peak=$(value PEAK_KB) after=$(value AFTER_KB)
  [ -n "$before" ] && [ -n "$peak" ] && [ -n "$after" ] || fail "$1: no memory figures"
  # The program's own beyond the queue: its display bitmaps and the pool of reusable frames.
  [ "$peak" -le $((before + budget_kb + 200 * 1024)) ] || fail "$1: peak $peak kB over $before + budget"
  [ "$after" -le $((before + 100 * 1024)) ] || fail "$1: $after kB held after the end, $before before"
}

# expect_all_written <budget MB>: the recording ends in order with every one of the 300 frames on
# disk and no low-memory message, within the budget's memory.
expect_all_written() {
  record "$1"
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "$1 MB: the program did not end in order"
  [ "$(value ENDED)" = yes ] || fail "$1 MB: the recording did not end"
  count=$(check_file "$1 MB") || fail "$count"
  [ "$count" = 300 ] || fail "$1 MB: $count frames written, not 300"
  [ "$(low_memory_messages)" = 0 ] || fail "$1 MB: a low-memory message with memory to spare"
  check_memory "$1 MB" "$1"
}

# A budget of 64 MB, about 21 full frames: the capture waits for the writer, every frame is written.
expect_all_written 64
# A budget below one frame: the capture takes one frame at a time, and still every frame is written.
expect_all_written 2

# A file-size limit of 20 MB: the write fails, the recording ends with the write-error message, and
# the file keeps whole frames that its header counts.
printf '#!/bin/sh\nulimit -f 20000\nexec "%s"\n' "$BIN/skarvel" >"$WORK/limited" && chmod +x "$WORK/limited"
record 600 "$WORK/limited"
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "file-size limit: the program did not end in order"
count=$(check_file "file-size limit") || fail "$count"
[ "$count" -gt 0 ] && [ "$count" -lt 10 ] || fail "file-size limit: $count frames in a 20 MB file"
grep -q "Recording stopped: writing to the file failed. $count frames are on disk." "$WORK/out" ||
  fail "file-size limit: no write-failure message with the $count frames on disk"
! grep -q "The output file could not be opened" "$WORK/out" || fail "file-size limit: told the file could not be opened"

# SIGTERM while the message that the output cannot be opened waits for its OK (a capture folder that
# does not exist): the program ends in order without an answer and writes its settings.
rm -rf "$WORK/cap" "$SKARVEL_REGISTRY_DIR" && mkdir -p "$SKARVEL_REGISTRY_DIR"
printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"EXPOCOUNT"="300"\n"CAPFILE"="rec"\n"CAPDIR"="%s"\nend\n' \
  "$WORK/missing" >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
SKARVEL_AUTO_ANSWER= xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$HERE/record_driver.py" \
  --program "$BIN/skarvel" --folder "$WORK/missing" --type SER --signal-on-box TERM >"$WORK/out" 2>&1 || true
cat "$WORK/out"
waits_met
grep -q "^BOX shown" "$WORK/out" || fail "SIGTERM: the message box did not show"
grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "SIGTERM with a message box open: no orderly end"
for name in EXPOLENGTH EXPODELAY COLORMODE GAIN; do
  grep -q "\"$name\"" "$SKARVEL_REGISTRY_DIR"/* || fail "SIGTERM with a message box open: $name not written"
done
echo PASS
