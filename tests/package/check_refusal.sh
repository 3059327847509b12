#!/usr/bin/env bash
# A build that left the capture tool out makes no package: configured (tests and benchmarks off,
# as the run command configures) where pkg-config knows no FFmpeg library, its cpack stops with
# the reason and writes no .deb.
# Usage: check_refusal.sh SOURCE-DIR SCRATCH
set -uo pipefail
source=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"
real_pkg_config=$(command -v pkg-config)
cat >"$scratch/bin/pkg-config" <<SCRIPT
#!/bin/sh
for argument in "\$@"; do
  case \$argument in libav* | libsw*) exit 1 ;; esac
done
exec "$real_pkg_config" "\$@"
SCRIPT
chmod +x "$scratch/bin/pkg-config"
cmake -S "$source" -B "$scratch/build" -G Ninja -DKESTRUNE_BUILD_TESTS=OFF \
  -DKESTRUNE_BUILD_BENCH=OFF -DPKG_CONFIG_EXECUTABLE="$scratch/bin/pkg-config" \
  >"$scratch/configure.log" 2>&1 ||
  { echo "FAIL: the build without FFmpeg did not configure"; cat "$scratch/configure.log"; exit 1; }
grep -q "kestrune-capture needs FFmpeg's libraries" "$scratch/configure.log" ||
  { echo "FAIL: the configuration did not leave the capture tool out"; exit 1; }
if cpack -G DEB --config "$scratch/build/CPackConfig.cmake" -B "$scratch/out" \
     >"$scratch/cpack.log" 2>&1; then
  echo "FAIL: cpack made a package without the capture tool"; exit 1
fi
grep -q "no package without kestrune-capture" "$scratch/cpack.log" ||
  { echo "FAIL: cpack failed for another reason:"; cat "$scratch/cpack.log"; exit 1; }
if ls "$scratch"/out/*.deb >/dev/null 2>&1; then
  echo "FAIL: a .deb was left behind"; exit 1
fi
echo "no package without the capture tool: $(grep -m 1 -o 'no package without [^,]*' "$scratch/cpack.log")"
