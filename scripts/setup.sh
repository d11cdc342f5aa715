#!/usr/bin/env bash
# Installs the Debian 12 packages Triglance needs to build, run and test, when
# any is missing. Safe to run again: it does nothing when all are present.
#   scripts/setup.sh           packages for building, running and testing
#   scripts/setup.sh --bench   also the peer tools the benchmarks compare with
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libwxgtk3.2-dev libgtk-3-dev libgl-dev libglu1-mesa-dev libosmesa6-dev libpng-dev libx11-dev libxext-dev
  gettext wx3.2-i18n locales  # the catalogues, the toolkit's own, a Japanese locale for tests
  libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth openbox xdotool imagemagick xclip fonts-noto-cjk ghostscript
  desktop-file-utils shared-mime-info libglib2.0-bin
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(admesh assimp-utils f3d fstl hyperfine time)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup: these packages are missing and I am neither root nor able to use sudo:" >&2
  echo "  ${missing[*]}" >&2
  echo "setup: install them as root (apt-get install ...) and run me again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
