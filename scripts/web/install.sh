#!/usr/bin/env bash
# Installs what the browser build needs beyond the desktop's packages: Debian's emscripten, the
# tools to unpack Debian source packages, and the archive's source entries (deb-src) that
# scripts/web/deps.sh builds the C libraries from. With --test also Chromium and Node.js for the
# browser test. Safe to run again.
set -euo pipefail

PACKAGES=(emscripten dpkg-dev python3)
if [ "${1:-}" = "--test" ]; then
  PACKAGES+=(chromium)
  command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "web install: need root or sudo" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

updated=0
# Source entries for the archive the machine already uses.
if [ -z "$(apt-cache showsrc libsdl2 2>/dev/null | head -1)" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/blendora-deb-src.sources >/dev/null
  elif grep -qs '^deb ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/blendora-deb-src.list >/dev/null
  else
    echo "web install: no Debian archive entries found to add deb-src for" >&2
    exit 1
  fi
  $SUDO apt-get update -qq
  updated=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ $updated -eq 1 ] || $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
