#!/usr/bin/env bash
# Builds everything and runs every test: the lint stage (scripts/lint.sh), the native suites
# (with a virtual X server for the window tests), the gles build (the core through the GL 1.1
# layer on OpenGL ES 3), the same suites under the sanitizers, short fuzzing runs on the JPEG
# layer and Texture::load, the Windows cross build under Wine, the arm64 cross build's suites
# under QEMU, the web page in headless chromium, and the release built twice to the same bytes.
# Installs its missing Debian packages first. Ends with one line: "N passed, N failed".
# JOBS sets the parallel build and test jobs (all cores by default), as for scripts/run.sh.
#
# The stages run in two lanes side by side, each on a virtual X server of its own (keys and
# focus stay within a lane): the lint stage and the native, gles, sanitizer and fuzzing builds
# in one; the Windows build under Wine, the arm64 build under QEMU and the web page in the
# other, whose end-to-end cases wait on dialogs, emulators and browsers more than they compute.
# The page's tests start once the native build has made the capture tool they compare with. The
# release check runs last, alone. Each lane's output is shown whole as it ends.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh test || { echo "could not install the dependencies"; exit 1; }

# Each stage leaves "PASSED FAILED" in a file of this folder; the totals are their sums.
results=$root/build/test-results
rm -rf "$results"
mkdir -p "$results"

# Records a stage's counts.
record() {
  echo "$2 $3" >"$results/$1"
}

# Runs ctest with the given arguments and records its counts under NAME.
run_ctest() {
  local name=$1
  shift
  local log
  log=$(mktemp)
  ctest "$@" 2>&1 | tee "$log"
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  rm -f "$log"
  if [ -z "$line" ]; then
    echo "$name: ctest gave no summary"
    record "$name" 0 1
    return
  fi
  local failed total
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  record "$name" $((total - failed)) "$failed"
}

# Runs a command that passes or fails as one, and records it under NAME.
run_check() {
  local name=$1
  shift
  if "$@"; then
    record "$name" 1 0
  else
    record "$name" 0 1
  fi
}

# Runs the web page's browser tests (tests/web/run.sh) and records their counts.
run_web_tests() {
  local log line
  log=$(mktemp)
  KESTRUNE_CAPTURE="$root/build/native/tools/capture/kestrune-capture" \
    bash tests/web/run.sh "$root/build/web/site" 2>&1 | tee "$log"
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$' "$log" | tail -n 1)
  rm -f "$log"
  if [ -z "$line" ]; then
    echo "web: the browser tests gave no summary"
    record web 0 1
    return
  fi
  local passed failed skipped
  read -r passed _ failed _ skipped _ <<<"$line"
  record web "$passed" "$failed"
  # node's runner skips nothing here on its own; a skipped case is one the runner was told to
  # leave out, and is shown, not hidden.
  [ "$skipped" -eq 0 ] || echo "web: $skipped cases skipped"
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"
}

# Builds PRESET and runs its suites with the given ctest arguments, or records the failed build.
build_and_test() {
  local preset=$1
  shift
  if build "$preset"; then
    run_ctest "$preset" --preset "$preset" "$@"
  else
    record "$preset build" 0 1
  fi
}

# Software rendering everywhere, so pictures are the same on every machine.
export LIBGL_ALWAYS_SOFTWARE=1

source scripts/virtual_display.sh
lane_displays=()
trap 'for pid in "${lane_displays[@]}"; do kill "$pid" 2>/dev/null; done' EXIT
# A virtual X server for a lane's window tests, unless the caller gave a display (then both
# lanes share it).
lane_display() {
  [ -n "${KESTRUNE_GIVEN_DISPLAY:-}" ] && return
  if start_virtual_display 1280x1024; then
    lane_displays+=("$virtual_display_pid")
  else
    echo "no virtual X server: the window tests will skip"
  fi
}
[ -n "${DISPLAY:-}" ] && export KESTRUNE_GIVEN_DISPLAY=$DISPLAY

# The marker that the native build is done, for the page's tests in the other lane.
native_built=$results/.native-built

lane_native() {
  echo "=== lint: clang-format, shellcheck, cppcheck and clang-tidy (scripts/lint.sh)"
  # Before the builds: a finding fails the run, whatever the suites say. Then its own fixtures,
  # which show that each tool's finding does fail it.
  run_check lint env JOBS="$jobs" bash scripts/lint.sh
  run_check "lint fixtures" bash tests/lint/planted_test.sh

  echo "=== native build"
  if build native; then
    touch "$native_built"
    run_ctest native --preset native -j "$jobs"
  else
    touch "$native_built"
    record "native build" 0 1
  fi

  echo "=== the core through the GL 1.1 layer on OpenGL ES 3 (gles build)"
  build_and_test gles -j "$jobs"

  echo "=== sanitizers (AddressSanitizer with the leak check, UBSan)"
  # Every suite the native build runs, on the same display. The test preset gives the sanitizer
  # options and tests/sanitizers/lsan.supp; the build keeps Mesa's driver loaded to the leak
  # check.
  build_and_test asan -j "$jobs"

  echo "=== fuzzing the JPEG layer and Texture::load (libFuzzer, clang)"
  # The two fuzzers side by side: a minute each, a minute in all.
  build_and_test fuzz -L fuzz -j 2
}

lane_cross() {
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
      record "windows-cross build" 0 1
    fi
  fi

  echo "=== the arm64 cross build, its tests under QEMU"
  # The Linux programs for 64-bit ARM (a Raspberry Pi), every suite and the window program and
  # the hack on this lane's display, each program started through the emulator
  # (cmake/aarch64-linux-gnu.cmake).
  build_and_test arm64 -j "$jobs"

  echo "=== the web page (Emscripten), its tests in headless chromium"
  if build web; then
    # The missing-data cases compare the page with the native capture tool's frames, from the
    # other lane's native build.
    local waited=0
    while [ ! -e "$native_built" ] && [ "$waited" -lt 3600 ]; do
      sleep 2
      waited=$((waited + 2))
    done
    run_web_tests
  else
    record "web build" 0 1
  fi
}

# The second lane in the background, its output in a log shown when it ends.
cross_log=$results/.cross.log
(
  trap 'for pid in "${lane_displays[@]}"; do kill "$pid" 2>/dev/null; done' EXIT
  lane_display
  lane_cross
) >"$cross_log" 2>&1 &
cross_lane=$!

lane_display
lane_native
echo "=== waiting for the Windows, arm64 and web lane"
wait "$cross_lane"
cat "$cross_log"

echo "=== the release built twice in two clones, compared byte by byte"
# scripts/check-reproducible.sh: two whole release builds of the commit (without their tests)
# take a few minutes on two cores. It builds the commit, so uncommitted changes are not in it.
release_skip=${KESTRUNE_RELEASE_SKIP:-}
if ! cmake --build --preset windows-cross --target help 2>/dev/null | grep -q '^installer: '; then
  echo "this tree has no installer target: the release is checked without the setup program"
  release_skip=${release_skip:+$release_skip,}installer
fi
run_check release env KESTRUNE_RELEASE_SKIP="$release_skip" JOBS="$jobs" \
  bash scripts/check-reproducible.sh "$root/build/reproducible"

total_passed=0
total_failed=0
failed_stages=()
for file in "$results"/*; do
  read -r passed failed <"$file"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  [ "$failed" -eq 0 ] || failed_stages+=("$(basename "$file")")
done
echo
if [ ${#failed_stages[@]} -gt 0 ]; then
  echo "Failed: ${failed_stages[*]}"
fi
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
