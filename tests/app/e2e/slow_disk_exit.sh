#!/usr/bin/env bash
# A recording to a disk slowed to 2 MB/s (a preloaded shim makes every write into the capture folder
# wait as a slow device would) ended by SIGTERM, SIGINT and the close command, each while a frame is
# being written: the program ends in order within 1 s, and the file is whole: its header counts
# exactly the frames on disk, with no part of a frame behind them. Of a file per frame (BMP), only
# whole frames stay: the one cut off by the end goes.
source "$(dirname "$0")/common.bash"
cc -shared -fPIC -O2 -o "$WORK/slow_write.so" "$HERE/slow_write.c" -ldl || fail "the slow-disk shim did not build"
printf '#!/bin/sh\nexport LD_PRELOAD="%s" SLOW_WRITE_DIR="%s" SLOW_WRITE_BPS=2000000\nexec "%s"\n' \
  "$WORK/slow_write.so" "$WORK/cap" "$BIN/skarvel" >"$WORK/slow" && chmod +x "$WORK/slow"

# whole <file>: "frames counted, frames on disk, bytes left over" as read back from the file.
whole() {
  /usr/bin/python3 - "$1" <<'PY'
import os, struct, sys
path = sys.argv[1]
b = open(path, "rb").read()
if path.endswith(".BMP"):
    size, offset = struct.unpack_from("<I", b, 2)[0], struct.unpack_from("<I", b, 10)[0]
    w, h = struct.unpack_from("<ii", b, 18)
    data = (w * 3 + 3) // 4 * 4 * h
    print(1, 1 if b[:2] == b"BM" and size == offset + data else 0, len(b) - offset - data)
elif path.endswith(".SER"):
    w, h, depth, count = struct.unpack_from("<iiii", b, 26)
    data = len(b) - 178
    print(count, data // (w * h), data % (w * h))
else:
    riff = struct.unpack_from("<I", b, 4)[0]
    count = struct.unpack_from("<I", b, 48)[0]
    movi = struct.unpack_from("<I", b, 216)[0]
    at, end, chunks = 224, 220 + movi, 0
    while at + 8 <= end:
        size = struct.unpack_from("<I", b, at + 4)[0]
        chunks += b[at:at + 4] == b"00db" and at + 8 + size <= end
        at += 8 + size
    index = struct.unpack_from("<I", b, end + 4)[0] if b[end:end + 4] == b"idx1" else -1
    # Bytes beyond what the sizes describe, or a chunk running past them, count as left over.
    print(count, chunks if index == 16 * chunks else -1, (len(b) - 8 - riff) + (at - end))
PY
}

# end_while_writing <type> <end> <bytes of the file before the end>
end_while_writing() {
  rm -rf "$WORK/cap" "$SKARVEL_REGISTRY_DIR" && mkdir -p "$WORK/cap" "$SKARVEL_REGISTRY_DIR"
  printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"EXPOCOUNT"="0"\n"CAPFILE"="rec"\n"CAPDIR"="%s"\nend\n' \
    "$WORK/cap" >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$HERE/record_driver.py" --program "$WORK/slow" \
    --folder "$WORK/cap" --type "$1" --end "$2" --end-after "$3" --timeout 20 >"$WORK/out" 2>&1 || true
  cat "$WORK/out"
  waits_met
  local row="$1 $2" ms file count frames rest
  grep -q "^GROWN yes" "$WORK/out" || fail "$row: the file did not grow"
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "$row: the program did not end in order"
  ms=$(sed -n 's/^EXIT_MS //p' "$WORK/out")
  # Ends within 1 s on a quiet machine; the bound leaves room for a loaded one and still fails an
  # end that waits for whole frames to be written (1.5 s a frame at this speed; a signal waited two).
  [ "$ms" -lt 2000 ] || fail "$row: the program took $ms ms to end"
  grep -q '"CAPDIR"' "$SKARVEL_REGISTRY_DIR"/* || fail "$row: the settings were not written"
  local total=0
  for file in "$WORK"/cap/*."$1"; do
    [ -e "$file" ] || continue
    read -r count frames rest < <(whole "$file")
    echo "$row: $file: $count counted, $frames on disk, $rest bytes over"
    [ "$count" = "$frames" ] && [ "$rest" = 0 ] || fail "$row: header $count, $frames frames on disk, $rest bytes over"
    total=$((total + count))
  done
  [ "$1" = BMP ] || [ "$(find "$WORK/cap" -mindepth 1 | wc -l)" = 1 ] || fail "$row: not one file"
  echo "$row: $ms ms, $total frames on disk"
  [ "$total" -ge "$4" ] || fail "$row: $total frames on disk, at least $4 expected"
}

frame=$((2048 * 1536)) slice=$((256 * 1024))
# SIGTERM in the second frame, SIGINT and the close command in the first.
end_while_writing SER TERM $((178 + frame + slice)) 1
end_while_writing AVI INT $((224 + slice)) 0
end_while_writing SER close $((178 + slice)) 0
# SIGTERM in the first BMP frame (4.7 s to write whole at this speed).
end_while_writing BMP TERM $((54 + slice)) 0
echo PASS
