#!/usr/bin/env bash
# The web page's frame rate in headless chromium at 640 x 480: live (does it hold 60 frames a
# second?) and in the capture mode, rendering back to back (how far above that it could go).
# bench/web_fps.mjs says how each is counted.
#
#   bench/web_fps.sh [SECONDS]     (default 5, after one second of warm-up)
#
# Builds the web preset first, and installs the test packages (puppeteer-core) from
# tests/web's lock file. Uses the system's chromium (KESTRUNE_CHROMIUM names another).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}

export NODE_PATH=/usr/share/nodejs # for Debian's emcc
cmake --preset web >/dev/null
cmake --build --preset web -j "${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}" >/dev/null
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
node bench/web_fps.mjs build/web/site "$seconds"
