#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, and those given as
# arguments (for the tools that need more). Does nothing when every package is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libglew-dev libopenal-dev libvorbis-dev libstb-dev
  libpcre2-dev nlohmann-json3-dev
  xvfb xauth libgl1-mesa-dri mesa-utils libx11-dev libxtst-dev
  fonts-dejavu-core libfreetype-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
