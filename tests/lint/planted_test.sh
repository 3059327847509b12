#!/usr/bin/env bash
# The lint stage fails on a finding of each of its tools: scripts/lint.sh, given each planted
# file of planted/, ends with exit code 1 and names that tool alone; given a clean source and a
# clean script, it passes. Run by scripts/test.sh after the stage itself. Ends with one line.
set -euo pipefail
cd "$(dirname "$0")/../.." || exit 1

failures=0
# FILE, the tool that must report it ("" for none), and what the file holds.
while IFS='|' read -r file tool what; do
  set +e
  output=$(bash scripts/lint.sh "$file" 2>&1)
  code=$?
  set -e
  if [ -z "$tool" ]; then
    expected=0 last="lint: clean"
  else
    expected=1 last="lint: findings from $tool ($file)"
  fi
  if [ "$code" -ne "$expected" ] || [ "$(tail -n 1 <<<"$output")" != "$last" ]; then
    echo "FAIL: $what ($file): exit code $code, not $expected; the output ends:"
    tail -n 5 <<<"$output" | sed 's/^/  /'
    failures=$((failures + 1))
  else
    echo "ok: $what: $last"
  fi
done <<'CASES'
tests/lint/planted/unchecked_cd.sh|shellcheck|a cd whose failure goes unchecked
tests/lint/planted/misformatted.cpp|clang-format|a line .clang-format would break
tests/lint/planted/tidy_finding.cpp|clang-tidy|a value read before it was stored
tests/lint/planted/cppcheck_finding.cpp|cppcheck|an index past the array's end
host/frame_cap.cpp||a clean source
tests/lint/planted_test.sh||a clean script
CASES

if [ "$failures" -gt 0 ]; then
  echo "lint fixtures: $failures failed"
  exit 1
fi
echo "lint fixtures: the stage fails on each planted finding"
