#!/usr/bin/env bash
# The program's dialogs stack above its stay-on-top tool windows: under openbox and with no window
# manager, with the measurement window moved over the main window's middle, the about box, the
# message box of a recording that cannot open its file (the capture folder is a plain file) and the
# folder chooser each open with no window stacked above them overlapping them, and stay so when the
# measurement window is raised while they are open. Once each closes, the measurement window is
# shown at its place, over the main window.
source "$(dirname "$0")/common.bash"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 0; }
command -v openbox >/dev/null || { echo "SKIP: no openbox"; exit 0; }

export SKARVEL_SIM_SCENE=test
unset SKARVEL_AUTO_ANSWER
touch "$WORK/notafolder"
shots=${SKARVEL_E2E_SHOTS:-}
for wm in openbox none; do
  rm -rf "$SKARVEL_REGISTRY_DIR" && mkdir -p "$SKARVEL_REGISTRY_DIR"
  printf 'Skarvel registry 1\n\n[\\Software\\Skarvo]\n"CAPFILE"="rec"\n"CAPDIR"="%s"\nend\n' "$WORK/notafolder" \
    >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg"
  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$HERE/dialogs_driver.py" --program "$BIN/skarvel" \
    --wm "$wm" ${shots:+--shots "$shots"} >"$WORK/out-$wm" 2>&1 || true
  echo "== $wm"
  cat "$WORK/out-$wm"
done
failed=()
for wm in openbox none; do
  for dialog in about box folder; do
    for when in shown raised; do
      grep -q "^ROW $dialog $when ABOVE" "$WORK/out-$wm" ||
        failed+=("$wm/$dialog/$when: $(sed -n "s/^ROW $dialog $when //p" "$WORK/out-$wm" | head -1)")
    done
    grep -q "^TOOL $dialog KEPT" "$WORK/out-$wm" ||
      failed+=("$wm/$dialog/closed: the measurement window $(sed -n "s/^TOOL $dialog //p" "$WORK/out-$wm" | head -1)")
  done
done
[ ${#failed[@]} -eq 0 ] || { printf '%s\n' "${failed[@]}"; fail "${#failed[@]} of 18 checks: a dialog under a tool window, or the tool window lost"; }
echo PASS
