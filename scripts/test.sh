#!/usr/bin/env bash
# Builds everything and runs every test: the lint stage (scripts/lint.sh), the native suites
# (with a virtual X server for the window tests), the gles build (the core through the GL 1.1
# layer on OpenGL ES 3), the arm64 cross build's suites under QEMU, the same suites under the
# sanitizers, short fuzzing runs on the JPEG layer and Texture::load, the Windows cross build
# under Wine, the web page in headless chromium, and the release built twice to the same bytes.
# Installs its missing Debian packages first. Ends with one line: "N passed, N failed".
# JOBS sets the parallel build and test jobs (all cores by default), as for scripts/run.sh.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh test || { echo "could not install the dependencies"; exit 1; }

total_passed=0
total_failed=0
failed_stages=()

# Runs ctest with the given arguments and adds its counts to the totals.
run_ctest() {
  local name=$1
  shift
  local log
  log=$(mktemp)
  ctest "$@" 2>&1 | tee "$log"
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "$name: ctest gave no summary"
    failed_stages+=("$name")
    total_failed=$((total_failed + 1))
  else
    local failed total
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    total_passed=$((total_passed + total - failed))
    total_failed=$((total_failed + failed))
    [ "$failed" -eq 0 ] || failed_stages+=("$name")
  fi
  rm -f "$log"
}

# Runs the web page's browser tests (tests/web/run.sh) and adds their counts to the totals.
run_web_tests() {
  local log line
  log=$(mktemp)
  KESTRUNE_CAPTURE="$root/build/native/tools/capture/kestrune-capture" \
    bash tests/web/run.sh "$root/build/web/site" 2>&1 | tee "$log"
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$' "$log" | tail -n 1)
  rm -f "$log"
  if [ -z "$line" ]; then
    echo "web: the browser tests gave no summary"
    failed_stages+=(web)
    total_failed=$((total_failed + 1))
    return
  fi
  local passed failed skipped
  read -r passed _ failed _ skipped _ <<<"$line"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  [ "$failed" -eq 0 ] || failed_stages+=(web)
  # node's runner skips nothing here on its own; a skipped case is one the runner was told to
  # leave out, and is shown, not hidden.
  [ "$skipped" -eq 0 ] || echo "web: $skipped cases skipped"
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"
}

# A virtual X server for the tests that open windows, unless one is already given.
source scripts/virtual_display.sh
if [ -z "${DISPLAY:-}" ]; then
  start_virtual_display 1280x1024 || echo "no virtual X server: the window tests will skip"
fi
trap '[ -n "$virtual_display_pid" ] && kill "$virtual_display_pid" 2>/dev/null' EXIT

# Software rendering everywhere, so pictures are the same on every machine.
export LIBGL_ALWAYS_SOFTWARE=1

echo "=== lint: clang-format, shellcheck, cppcheck and clang-tidy (scripts/lint.sh)"
# Before the builds: a finding fails the run, whatever the suites say. Then its own fixtures,
# which show that each tool's finding does fail it.
if JOBS=$jobs bash scripts/lint.sh; then
  total_passed=$((total_passed + 1))
else
  failed_stages+=(lint); total_failed=$((total_failed + 1))
fi
if bash tests/lint/planted_test.sh; then
  total_passed=$((total_passed + 1))
else
  failed_stages+=("lint fixtures"); total_failed=$((total_failed + 1))
fi

echo "=== native build"
if build native; then
  run_ctest native --preset native -j "$jobs"
else
  failed_stages+=("native build"); total_failed=$((total_failed + 1))
fi

echo "=== the core through the GL 1.1 layer on OpenGL ES 3 (gles build)"
if build gles; then
  run_ctest gles --preset gles -j "$jobs"
else
  failed_stages+=("gles build"); total_failed=$((total_failed + 1))
fi

echo "=== the arm64 cross build, its tests under QEMU"
# The Linux programs for 64-bit ARM (a Raspberry Pi), every suite and the window program and the
# hack on the same display, each program started through the emulator (cmake/aarch64-linux-gnu.cmake).
if build arm64; then
  run_ctest arm64 --preset arm64 -j "$jobs"
else
  failed_stages+=("arm64 build"); total_failed=$((total_failed + 1))
fi

echo "=== sanitizers (AddressSanitizer with the leak check, UBSan)"
# Every suite the native build runs, on the same display. The test preset gives the sanitizer
# options and tests/sanitizers/lsan.supp; the build keeps Mesa's driver loaded to the leak check.
if build asan; then
  run_ctest asan --preset asan -j "$jobs"
else
  failed_stages+=("asan build"); total_failed=$((total_failed + 1))
fi

echo "=== fuzzing the JPEG layer and Texture::load (libFuzzer, clang)"
if build fuzz; then
  # The two fuzzers side by side: a minute each, a minute in all.
  run_ctest fuzz --preset fuzz -L fuzz -j 2
else
  failed_stages+=("fuzz build"); total_failed=$((total_failed + 1))
fi

if [ -f cmake/mingw-w64-x86_64.cmake ]; then
  echo "=== Windows cross build, tests under Wine"
  export WINEDEBUG=-all
  export WINEPREFIX="$root/build/wineprefix"
  # Wine's first start in a prefix takes a while; done once here, not inside a timed test.
  mkdir -p "$root/build"
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
  if build windows-cross; then
    # One wineserver for the whole stage. Without it each test's Wine start may meet the
    # server that the previous one left as it shuts down, and such a start ends at once,
    # silently (seen once in CI: a test "failed" in 10 ms with no output). Its background
    # processes (services, the desktop window) are started here with their output going
    # nowhere: started by a test, they would keep that test's output pipe open, and CTest
    # waiting for it, for as long as the server lives.
    wineserver -p
    wine wineboot </dev/null >/dev/null 2>&1
    run_ctest windows-cross --preset windows-cross -j "$jobs"
    wineserver -k
  else
    failed_stages+=("windows-cross build"); total_failed=$((total_failed + 1))
  fi
fi

echo "=== the web page (Emscripten), its tests in headless chromium"
# The missing-data cases compare the page with the native capture tool's frames, from the
# native build above.
if build web; then
  run_web_tests
else
  failed_stages+=("web build"); total_failed=$((total_failed + 1))
fi

echo "=== the release built twice in two clones, compared byte by byte"
# scripts/check-reproducible.sh: two whole release builds of the commit (without their tests)
# take a few minutes on two cores. It builds the commit, so uncommitted changes are not in it.
release_skip=${KESTRUNE_RELEASE_SKIP:-}
if ! cmake --build --preset windows-cross --target help 2>/dev/null | grep -q '^installer: '; then
  echo "this tree has no installer target: the release is checked without the setup program"
  release_skip=${release_skip:+$release_skip,}installer
fi
if KESTRUNE_RELEASE_SKIP=$release_skip JOBS=$jobs \
     bash scripts/check-reproducible.sh "$root/build/reproducible"; then
  total_passed=$((total_passed + 1))
else
  failed_stages+=(release); total_failed=$((total_failed + 1))
fi

echo
if [ ${#failed_stages[@]} -gt 0 ]; then
  echo "Failed: ${failed_stages[*]}"
fi
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
