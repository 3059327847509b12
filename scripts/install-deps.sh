#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need, where missing.
# Runs apt-get as root, or through sudo. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config file
  # the core and the native programs
  libgl-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  libsdl2-dev libturbojpeg0-dev libpng-dev
  # tests and benchmarks
  libgtest-dev googletest libbenchmark-dev valgrind jq
  clang libclang-rt-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick sox libx11-dev openbox
  desktop-file-utils libglib2.0-bin
  # the Windows cross build and Wine
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64
  # packages
  zip dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
