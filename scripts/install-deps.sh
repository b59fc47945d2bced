#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need. Safe to run again.
set -euo pipefail

PACKAGES=(
  g++ cmake make pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core
  libbox2d-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libswscale-dev
  libcli11-dev libstb-dev zlib1g-dev libpng-dev libboost-stacktrace-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang xvfb xauth xdotool libx11-dev libxtst-dev
  gnuplot-nox ccache
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
