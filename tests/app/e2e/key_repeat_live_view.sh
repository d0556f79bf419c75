#!/usr/bin/env bash
# A held key (Escape, a letter) in fast live view costs the frame path nothing it cannot keep up with:
# the frames go on being shown and freed, so resident memory stays far below the frame budget
# (a starved frame path queues frames up to the budget, about 1 GiB), and a signal right after ends
# the program in order with its settings written.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/settings.bash"
for key in Escape a; do
  rm -rf "$SKARVEL_REGISTRY_DIR"
  seed_settings
  run_x --program "$BIN/skarvel" --window "Skarvel5T " --await live --key "$key" --key-repeat 400 --signal TERM --timeout 40
  grep -q "STATUS window-shown EXIT 0" "$WORK/out" || fail "$key: the program did not end in order"
  peak=$(sed -n 's/^PEAK_RSS_KB //p' "$WORK/out")
  [ -n "$peak" ] && [ "$peak" -gt 0 ] || fail "$key: no resident memory sampled"
  [ "$peak" -lt $((600 * 1024)) ] || fail "$key: resident memory reached $((peak / 1024)) MB while the key repeated"
  # shellcheck disable=SC2046
  expect_settings "$key" $(seeded_settings)
done
echo PASS
