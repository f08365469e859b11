#!/usr/bin/env bash
# Installs the Debian packages the program needs (only those missing), then configures
# and builds it. Sourced by run.sh and test.sh; usable alone: tools/setup.sh [preset] [target]
# Without a target everything is built (the program, the tests and the benchmarks); with
# one, only that target and what it needs (run.sh builds only the program, zemo).
set -euo pipefail

ZEMO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZEMO_PRESET="${1:-${ZEMO_PRESET:-default}}"
ZEMO_TARGET="${2:-}"

ZEMO_PACKAGES=(
  cmake g++ ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-charts-dev qt6-serialport-dev qt6-datavisualization-dev qt6-declarative-dev
  qt6-speech-dev
  libftdi1-dev libzip-dev libgsl-dev libfontconfig-dev
  qt6-translations-l10n
  zip xvfb xauth libgl1-mesa-dri
)

zemo_install_packages() {
  local missing=()
  local pkg
  for pkg in "${ZEMO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

zemo_build() {
  cd "$ZEMO_ROOT"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  # Let clones in other folders share the cache.
  export CCACHE_BASEDIR="$ZEMO_ROOT" CCACHE_NOHASHDIR=true
  cmake --preset "$ZEMO_PRESET" >/dev/null
  local target=()
  if [ -n "$ZEMO_TARGET" ]; then
    target=(--target "$ZEMO_TARGET")
  fi
  cmake --build --preset "$ZEMO_PRESET" --parallel "$(nproc)" "${target[@]}"
}

zemo_install_packages
zemo_build
