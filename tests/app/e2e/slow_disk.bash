# Slow-disk helpers of the end-to-end checks (sourced after common.bash): the program behind a
# preloaded shim that makes every write into the capture folder wait as a disk of the given speed
# would, and the recorded files read back.

# slow_program <bytes a second>: builds the shim once and writes $WORK/slow, which starts the program
# behind it.
slow_program() {
  [ -e "$WORK/slow_write.so" ] ||
    cc -shared -fPIC -O2 -o "$WORK/slow_write.so" "$HERE/slow_write.c" -ldl || fail "the slow-disk shim did not build"
  printf '#!/bin/sh\nexport LD_PRELOAD="%s" SLOW_WRITE_DIR="%s" SLOW_WRITE_BPS=%s\nexec "%s"\n' \
    "$WORK/slow_write.so" "$WORK/cap" "$1" "$BIN/skarvel" >"$WORK/slow" && chmod +x "$WORK/slow"
}

# fresh_capture_folder [colour]: an empty capture folder and settings that record into it until
# stopped, in colour when asked (the simulated sensor follows).
fresh_capture_folder() {
  local mode=F
  if [ "${1:-}" = colour ]; then mode=T; export SKARVEL_SIM_SENSOR=colour; else unset SKARVEL_SIM_SENSOR; fi
  rm -rf "$WORK/cap" "$SKARVEL_REGISTRY_DIR" && mkdir -p "$WORK/cap" "$SKARVEL_REGISTRY_DIR"
  printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"EXPOCOUNT"="0"\n"CAPFILE"="rec"\n"CAPDIR"="%s"\n"COLORMODE"="%s"\nend\n' \
    "$WORK/cap" "$mode" >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
}

# whole <file>: "frames counted, frames on disk, bytes left over" as read back from the file; a FITS
# or BMP file counts one frame, on disk when the file is exactly as long as its header says.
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
elif path.endswith(".FIT"):
    cards = {}
    for at in range(0, min(len(b), 2880), 80):
        card = b[at:at + 80].decode("ascii", "replace")
        if card.startswith("END"):
            break
        if card[8:10] == "= ":
            cards[card[:8].strip()] = card[10:30].strip()
    data = int(cards.get("NAXIS1", 0)) * int(cards.get("NAXIS2", 0)) * int(cards.get("NAXIS3", 1))
    size = 2880 + (data + 2879) // 2880 * 2880
    print(1, 1 if cards.get("SIMPLE") == "T" and data > 0 and len(b) >= size else 0, len(b) - size)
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

# only_whole_files <row> <type>: every file of the type in the capture folder holds exactly the frames
# its header counts, nothing over; sets frames_on_disk to their sum.
only_whole_files() {
  local file count frames rest
  frames_on_disk=0
  for file in "$WORK"/cap/*."$2"; do
    [ -e "$file" ] || continue
    read -r count frames rest < <(whole "$file")
    echo "$1: $file: $count counted, $frames on disk, $rest bytes over"
    [ "$count" = "$frames" ] && [ "$rest" = 0 ] || fail "$1: header $count, $frames frames on disk, $rest bytes over"
    frames_on_disk=$((frames_on_disk + count))
  done
}
