#!/usr/bin/env bash
# Without the camera library the system loader refuses to start the program.
source "$(dirname "$0")/common.bash"
mkdir -p "$WORK/prog"
cp -a "$BIN"/. "$WORK/prog/"
rm "$WORK/prog/libqhy5tdll.so"
set +e
"$WORK/prog/skarvel" >"$WORK/out" 2>&1
code=$?
set -e
cat "$WORK/out"
[ "$code" -ne 0 ] || fail "program started without its camera library"
grep -q "libqhy5tdll.so" "$WORK/out" || fail "loader error does not name the library"
echo PASS
