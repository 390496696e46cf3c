#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing (apt-get, through sudo when not root).
#   tools/install-deps.sh [--fuzz]
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libglm-dev libstb-dev
  libcurl4-openssl-dev libzip-dev libsodium-dev
  libgles-dev libegl-dev libgl1-mesa-dri xvfb xauth
)

# `--fuzz` (make fuzz) adds clang and its libFuzzer runtime; the normal build never needs them.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "These packages are missing and there is no sudo to install them: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
