#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Skarvel need; skips what is present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build g++
  qt6-base-dev libgl-dev libxcb1-dev
  libjpeg62-turbo-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core fonts-liberation fonts-wqy-microhei
  xvfb xauth python3-xlib xdotool openbox x11-utils x11-xkb-utils xkb-data
  ffmpeg fitsverify python3-astropy python3-numpy imagemagick
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
