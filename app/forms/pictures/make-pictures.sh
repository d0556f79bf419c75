#!/usr/bin/env bash
# Redraws the splash and about pictures (a star field with a banded planet), using ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
draw_sky() { # width height seed output
  python3 - "$@" > /tmp/skarvel-sky.mvg <<'PY'
import random, sys
w, h, seed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
random.seed(seed)
for _ in range(140):
    x, y = random.randrange(w), random.randrange(h)
    r = 1.6 if random.random() < 0.2 else 0.8
    g = random.randrange(150, 256)
    print(f"fill rgb({g},{g},{min(255, g + 40)}) circle {x},{y} {x + r},{y}")
cx, cy, r = w * 3 // 4, h // 3, h // 7
print(f"fill #d9a066 circle {cx},{cy} {cx + r},{cy}")
for dy in (-r // 3, r // 4):
    print(f"fill #b07840 rectangle {cx - r + 3},{cy + dy - 2} {cx + r - 3},{cy + dy + 1}")
PY
  convert -size "$1x$2" gradient:"#0b1030"-"#000000" -draw "$(cat /tmp/skarvel-sky.mvg)" -quality 90 "$4"
}
draw_sky 400 250 7 splash.jpg
draw_sky 120 160 11 about.jpg
