#!/usr/bin/env bash
# Runs a fuzzer for a bounded time on a scratch copy of its seed corpus (the fuzzer adds the
# inputs it finds to its corpus, and the committed files must stay as they are).
# Usage: run_fuzzer.sh FUZZER ARTIFACT_DIR SECONDS REGRESSION_DIR SEED_DIR... [-- OPTION...]
# The corpus is every file in REGRESSION_DIR but its README, and the *.jpg files of each
# SEED_DIR; the OPTIONs go to the fuzzer as they are.
# Exits non-zero on any crash, leak, timeout or out-of-memory; the input that caused it is
# kept in ARTIFACT_DIR.
set -euo pipefail
shopt -s nullglob
fuzzer=$1
artifacts=$2
seconds=$3
regressions=$4
shift 4
seed_dirs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  seed_dirs+=("$1")
  shift
done
[ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)

# Memory-backed when there is one: every input is written to a file, and on a disk that alone
# makes the fuzzer several times slower.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d -p /dev/shm)
else
  scratch=$(mktemp -d)
fi
trap 'rm -rf "$scratch"' EXIT
corpus=$scratch/corpus
mkdir "$corpus"
for file in "$regressions"/*; do
  # Named after the directory too: a regression input and a seed may share a name.
  [ "$(basename "$file")" = README.md ] || cp "$file" "$corpus/regression-$(basename "$file")"
done
for seeds in "${seed_dirs[@]}"; do
  cp "$seeds"/*.jpg "$corpus"/
done
mkdir -p "$artifacts"

# The file each input is written to lives in the scratch directory too: nothing is left behind.
TMPDIR=$scratch "$fuzzer" "$corpus" -max_total_time="$seconds" -dict="$here/jpeg.dict" \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
