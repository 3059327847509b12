#!/usr/bin/env bash
# Runs the JPEG fuzzer for a bounded time on a scratch copy of the seed corpus (the fuzzer
# adds the inputs it finds to its corpus, and the committed files must stay as they are).
# Usage: run_fuzzer.sh FUZZER ARTIFACT_DIR SECONDS SEED_DIR...
# Exits non-zero on any crash, leak, timeout or out-of-memory; the input that caused it is
# kept in ARTIFACT_DIR.
set -euo pipefail
fuzzer=$1
artifacts=$2
seconds=$3
shift 3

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
for seeds in "$@"; do
  cp "$seeds"/*.jpg "$corpus"/
done
mkdir -p "$artifacts"

# The file each input is written to lives in the scratch directory too: nothing is left behind.
TMPDIR=$scratch "$fuzzer" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$(dirname "$0")/jpeg.dict" -artifact_prefix="$artifacts/" -print_final_stats=1
