#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the game need (xdg-utils
# opens the game's pages in the browser), when any is missing;
# `deps.sh lint` also those of the code checks (scripts/lint.sh).
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
      libpng-dev libcurl4-openssl-dev libpugixml-dev nlohmann-json3-dev libgtest-dev
      libmp3lame-dev fonts-wqy-microhei fonts-dejavu-core fonts-dejavu-extra
      xdg-utils)
if [ "${1:-}" = lint ]; then
  PKGS+=(git clang-format clang-tidy)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
