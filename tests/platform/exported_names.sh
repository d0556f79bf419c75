#!/usr/bin/env bash
# No shipped library exports a test-only name: every function the test hooks' libraries define, the
# names of their namespaces and probes, and names that say they are for tests.
# exported_names.sh <test hooks' archive>... -- <shipped library>...
set -euo pipefail
export LC_ALL=C # one byte order for sort and comm
hooks=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  hooks+=("$1")
  shift
done
[ $# -gt 0 ] && [ "${#hooks[@]}" -gt 0 ] || { echo "usage: $0 <archive>... -- <library>..."; exit 2; }
shift
fail=0
for f in "${hooks[@]}" "$@"; do
  [ -f "$f" ] || { echo "FAIL: $f is not built"; fail=1; }
done
[ "$fail" = 0 ] || exit 1

# Test-only by where they live: the functions the hooks' libraries define (weak inline copies of
# toolkit and standard functions excepted, which any library may carry).
own=$(for a in "${hooks[@]}"; do nm --defined-only -g "$a"; done | awk '$2 == "T" { print $3 }' | sort -u)
[ -n "$own" ] || { echo "FAIL: no functions read from ${hooks[*]}"; exit 1; }
# Test-only by name, in readable form: the hooks' namespaces and probes, and the hooks that lived in
# the shipped libraries before.
pattern='ForTesting|[A-Za-z]+Testing::|TestProbes::|SetInvalidateHook|ModifierQueryCount|SetMenuWindowHook|'
pattern+='SetDialogHook|SetMatrixAllocationHook|SetTextMeasurer|WaitWakeUpsOfThisThread|WaitsOnObject|'
pattern+='FrameAllocFaults|UnloadCameraDll|Vcl::MouseInput|TLineText::SetSpan'

for lib in "$@"; do
  exported=$(nm -D --defined-only "$lib" | awk 'NF >= 3 { print $3 }' | sort -u)
  [ -n "$exported" ] || { echo "FAIL: no exported names read from $lib"; fail=1; continue; }
  both=$(comm -12 <(echo "$own") <(echo "$exported"))
  named=$(echo "$exported" | c++filt | grep -E "$pattern" || true)
  for name in $both; do echo "FAIL: $(basename "$lib") exports $(echo "$name" | c++filt)"; done
  [ -z "$named" ] || echo "$named" | sed "s|^|FAIL: $(basename "$lib") exports |"
  [ -z "$both$named" ] || fail=1
done
[ "$fail" = 0 ] && echo "no test-only names in $# shipped libraries"
exit "$fail"
