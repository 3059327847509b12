#!/usr/bin/env bash
# Builds the .deb from the build tree and unpacks it into a scratch root, as `dpkg -x` would
# put it on a machine (without running any maintainer script).
# Usage: build_deb.sh BUILD-DIR SCRATCH
set -euo pipefail
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
# A package folder of its own keeps this from disturbing a `--target package` in the tree.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/kestrune_*.deb)
dpkg -x "$deb" "$scratch/root"
echo "built $(basename "$deb"): $(stat -c %s "$deb") bytes"
