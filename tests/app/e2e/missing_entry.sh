#!/usr/bin/env bash
# A camera library that lacks one of the bound names ends the program with the loading error.
source "$(dirname "$0")/common.bash"
mkdir -p "$WORK/prog"
cp -a "$BIN"/. "$WORK/prog/"
cp "$BIN/missing-entry/libqhy5tdll.so" "$WORK/prog/libqhy5tdll.so"
run_x --program "$WORK/prog/skarvel" --timeout 40
grep -q "STATUS exited" "$WORK/out" || fail "program did not end"
grep -q "Error loading qhy5tdll.DLL... Program Ending" "$WORK/out" || fail "loading error not shown"
echo PASS
