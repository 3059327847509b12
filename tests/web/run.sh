#!/usr/bin/env bash
# Runs the page's browser tests: installs their npm packages from the lock file (npm ci), then
# runs page.test.js (the built page) and element.test.js (the packed npm package, on other
# pages, one of them built by Vite from vite-project/'s lock) in node's test runner, in the
# system's chromium.
# Ends with one line, "N passed, N failed, N skipped", counting each case once.
#
#   tests/web/run.sh [SITE]     SITE: the built page's folder (default build/web/site)
#
# KESTRUNE_CAPTURE names the native capture tool for the missing-data cases (default
# build/native/tools/capture/kestrune-capture), KESTRUNE_CHROMIUM another chromium. Exit 0 when
# every case passed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export KESTRUNE_WEB_SITE=${1:-${KESTRUNE_WEB_SITE:-$root/build/web/site}}
export KESTRUNE_WEB_WORK=${KESTRUNE_WEB_WORK:-$root/build/web-tests}

cd "$here" || exit 1
# The packages from the lock, exactly; nothing runs at install (puppeteer-core downloads no
# browser, and its dependencies need no build step).
if ! npm ci --ignore-scripts --no-audit --no-fund --loglevel=error; then
  echo "npm ci failed"
  echo "0 passed, 1 failed, 0 skipped"
  exit 1
fi

mkdir -p "$KESTRUNE_WEB_WORK"
tap="$KESTRUNE_WEB_WORK/results.tap"
# The cases one after another, each file's in one browser (node's runner gives each file a
# process of its own, and runs the files one after another). The readable report on the terminal, TAP in a file for the counts.
node --test --test-concurrency=1 --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" page.test.js element.test.js
code=$?

count() {
  local found
  found=$(sed -n "s/^# $1 \([0-9]*\)$/\1/p" "$tap" | tail -n 1)
  echo "${found:-0}"
}
passed=$(count pass)
failed=$(($(count fail) + $(count cancelled)))
skipped=$(($(count skipped) + $(count todo)))
# A run that ended before its summary (a crash of the runner) counts as a failure.
if [ "$code" -ne 0 ] && [ "$failed" -eq 0 ]; then
  failed=1
fi
echo "$passed passed, $failed failed, $skipped skipped"
[ "$code" -eq 0 ]
