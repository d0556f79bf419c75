# Shared set-up of the end-to-end checks: a private settings folder, runtime folder and X display.
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SKARVEL_REGISTRY_DIR=$WORK/registry
export XDG_RUNTIME_DIR=$WORK/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export SKARVEL_SIM_SPEED=fast
export SKARVEL_AUTO_ANSWER=1
unset QT_QPA_PLATFORM
# The drivers import each other: no compiled files in the source tree.
export PYTHONDONTWRITEBYTECODE=1
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
# waits_met: fails the check with the driver's message when a state it waited for never came.
waits_met() {
  if grep -q "^WAIT-FAILED" "$WORK/out"; then fail "waited for $(sed -n 's/^WAIT-FAILED //p' "$WORK/out" | head -1)"; fi
}
# run_x <driver arguments...>: runs the driver on a fresh Xvfb display (XVFB_SCREEN, default
# 1280x1024x24); output in $WORK/out.
run_x() {
  xvfb-run -a -s "-screen 0 ${XVFB_SCREEN:-1280x1024x24}" /usr/bin/python3 "$HERE/xdriver.py" "$@" >"$WORK/out" 2>&1 || true
  cat "$WORK/out"
  waits_met
}
