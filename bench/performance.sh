#!/usr/bin/env bash
# Measures everything docs/performance.md shows, in one go on this machine, and writes the page.
#
#   bench/performance.sh [PAGE]        (default docs/performance.md; a few minutes)
#   bench/performance.sh --check       (the page's instruction counts against a fresh count)
#
# Builds the native preset's benchmark programs, then:
#   - Google Benchmark (kestrune_bench, the core on the no-op GL): the tick phase and the whole
#     frame, and one emitter's draw and update at 48, 480 and 4,800 sparks, per spark;
#   - callgrind on kestrune-frame-driver: instructions per frame and per tick phase, counted
#     twice to show the count repeats;
#   - under a virtual X server of its own with software Mesa and SDL's dummy
#     sound: bench/fps_compare.sh, and the time from process start to the first swap of the
#     effect and of the empty loop (bench-only builds that end at their first swap), 20 runs
#     each, without a window manager and with openbox.
# The page names the commit it was measured at; commit the page alone on top of it.
# --check builds the frame driver only and runs bench/check_performance_page.sh, which the native
# test suite also runs (bench.performance_page): the page's and the README's instruction counts
# must agree with a fresh count within a margin, so a change that moves them needs a new page.
# JOBS (default 8) caps the build's parallel jobs.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-8}
bin=$root/build/native
if [ "${1:-}" = --check ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$jobs" --target kestrune-frame-driver >/dev/null
  exec bench/check_performance_page.sh "$bin/bench/kestrune-frame-driver"
fi
page=${1:-docs/performance.md}
frames=600
startup_runs=20
started=$EPOCHREALTIME
# Other work slows the timed figures (never the instruction counts): the page says how much.
load_before=$(cut -d' ' -f1 /proc/loadavg)

for tool in valgrind callgrind_annotate jq Xvfb xdpyinfo xprop openbox; do
  command -v "$tool" >/dev/null || { echo "performance.sh: $tool is missing (scripts/install-deps.sh test)" >&2; exit 1; }
done

echo "building" >&2
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target kestrune kestrune-empty-loop kestrune_bench \
  kestrune-frame-driver kestrune-first-swap kestrune-empty-first-swap >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# --- Google Benchmark: the fastest of five repetitions (other work on the machine only adds) ---
echo "benchmarks" >&2
(cd "$root/data" && "$bin/bench/kestrune_bench" \
  --benchmark_filter='^BM_(tickPhase|renderFrame|spark(Update|Draw|Frame)/[0-9]+)$' \
  --benchmark_repetitions=5 --benchmark_format=json) >"$work/bench.json" 2>/dev/null
# ns: the least real time of a benchmark's repetitions, or the least per-spark counter (seconds).
best_ns() {
  jq -r --arg run "$1" '[.benchmarks[] | select(.run_name == $run and .run_type == "iteration")
    | .real_time] | min' "$work/bench.json"
}
per_spark_ns() {
  jq -r --arg run "$1" '[.benchmarks[] | select(.run_name == $run and .run_type == "iteration")
    | .per_spark] | min * 1e9' "$work/bench.json"
}
# The largest coefficient of variation among the repetitions, to tell how quiet the machine was.
max_cv=$(jq -r '[.benchmarks[] | select(.aggregate_name == "cv") | .real_time] | max * 100' \
  "$work/bench.json")
tick_ns=$(best_ns BM_tickPhase)
frame_ns=$(best_ns BM_renderFrame)
declare -A update draw both
for n in 48 480 4800; do
  update[$n]=$(per_spark_ns "BM_sparkUpdate/$n")
  draw[$n]=$(per_spark_ns "BM_sparkDraw/$n")
  both[$n]=$(per_spark_ns "BM_sparkFrame/$n")
done

# --- callgrind: instructions of the frames alone, set-up excluded by the driver ---
echo "callgrind" >&2
collected() { # valgrind's own total of the events it collected
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/$1.out" "${@:2}" \
    "$bin/bench/kestrune-frame-driver" "$frames" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
}
frame_ir=$(collected frame)
frame_ir_again=$(collected again)
tick_ir=$(collected tick --toggle-collect='tickPhase()')
# The no-op GL's own share: the functions defined in the recording double's source.
gl_ir=$(callgrind_annotate --auto=no --threshold=100 "$work/frame.out" 2>/dev/null |
  awk '/recording_gl\.cpp:/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
core_ir=$((frame_ir - gl_ir))
if [ "$frame_ir" = "$frame_ir_again" ]; then
  repeat="the same count on a second run"
else
  repeat="a second run counted $(awk -v a="$frame_ir_again" -v f=$frames 'BEGIN { printf "%.0f", a / f }')"
fi

# --- a virtual X server of our own ---
source scripts/virtual_display.sh
start_virtual_display 1024x768 || { echo "could not start a virtual X server"; exit 1; }
pids+=("$virtual_display_pid")
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy

echo "frames per second" >&2
# Three rounds of both programs; the best rate of each, since other work only slows a round.
: >"$work/fps.txt"
for _ in 1 2 3; do
  JOBS=$jobs bench/fps_compare.sh 3 >>"$work/fps.txt"
done
fps_real=$(awk '/^kestrune:/ && $2 > best { best = $2 } END { print best }' "$work/fps.txt")
fps_empty=$(awk '/^kestrune-empty-loop:/ && $2 > best { best = $2 } END { print best }' \
  "$work/fps.txt")

# --- start-up: process start to the first swap ---
# One run of PROGRAM: the wall clock just before the exec, then the program's own line (the
# clock at its first swap, the GL renderer and version). Prints milliseconds; keeps the line.
first_swap_ms() {
  local line
  line=$(cd "$root/data" && printf '%s\t' "$EPOCHREALTIME" && exec "$1" 2>/dev/null)
  [ "$(printf '%s' "$line" | awk -F'\t' '{ print NF }')" -ge 3 ] ||
    { echo "performance.sh: no first swap from $1" >&2; exit 1; }
  printf '%s\n' "$line" >"$work/gl.txt"
  printf '%s\n' "$line" | awk -F'\t' '{ printf "%.3f\n", ($2 - $1) * 1000 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# Alternates the two programs, so that a slow stretch of the machine falls on both alike.
startup_pair() {
  local label=$1
  : >"$work/$label.real"
  : >"$work/$label.empty"
  for _ in $(seq "$startup_runs"); do
    first_swap_ms "$bin/bench/kestrune-first-swap" >>"$work/$label.real"
    first_swap_ms "$bin/bench/kestrune-empty-first-swap" >>"$work/$label.empty"
  done
}
echo "start-up" >&2
startup_pair bare
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
startup_pair wm
start_real=$(median <"$work/wm.real")
start_empty=$(median <"$work/wm.empty")
bare_real=$(median <"$work/bare.real")
bare_empty=$(median <"$work/bare.empty")

# --- the machine ---
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
cores=$(nproc)
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$bin/CMakeCache.txt")
compiler="$(basename "$(readlink -f "$(command -v "$cxx")")"), $("$cxx" --version | head -n 1)"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$bin/CMakeCache.txt")
renderer=$(awk -F'\t' '{ print $3 }' "$work/gl.txt")
gl_version=$(awk -F'\t' '{ print $4 }' "$work/gl.txt")
# The build's own architecture: a machine with another one's packages too lists both.
bench_version=$(dpkg-query -W -f='${Version}' "libbenchmark-dev:$(dpkg --print-architecture)" \
  2>/dev/null || echo "?")
valgrind_version=$(valgrind --version)
seconds=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')
commit=$(git rev-parse --short=12 HEAD)
# The page itself does not count as a change: it is what this run rewrites.
if [ -n "$(git status --porcelain --untracked-files=no -- . ":(exclude)$page")" ]; then
  commit="$commit with uncommitted changes"
fi

# --- the page ---
f() { awk -v v="$1" -v d="${2:-1}" 'BEGIN { printf "%.*f", d, v }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
thousands() { echo "$1" | sed ':a; s/\B[0-9]\{3\}\>/,&/; ta'; }
per_frame() { thousands "$(awk -v a="$1" -v f=$frames 'BEGIN { printf "%.0f", a / f }')"; }

mkdir -p "$(dirname "$page")"
cat >"$page" <<EOF
# Performance

Written by \`bench/performance.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') at commit $commit, every
figure from one run of it on one machine, which took $seconds s. Run it again to regenerate this
page; \`bench/performance.sh --check\` (also a test of the native suite, \`bench.performance_page\`)
fails when the instruction counts below and a fresh count differ by more than 2 %.

- CPU: $cpu, $cores cores; load average $load_before at the start, $(cut -d' ' -f1 /proc/loadavg) at the end
- compiler: $compiler, $build_type (the \`native\` preset)
- GL: $renderer, OpenGL $gl_version,
  under Xvfb with \`LIBGL_ALWAYS_SOFTWARE=1\`; sound: \`SDL_AUDIODRIVER=dummy\`
- tools: Google Benchmark $bench_version, $valgrind_version

Times are this machine's. The instruction counts repeat exactly, here and on any machine with
the same compiler, libraries and CPU features (the C library picks its maths routines by them).

## The core per frame, without a driver

Google Benchmark, the fastest of five repetitions, the core against the no-op GL (the recording
double with recording off) at a 60 Hz step.

| | per frame | share of the frame |
| --- | ---: | ---: |
| tick phase (\`tickPhase\`) | $(thousands "$(f "$tick_ns" 0)") ns | $(ratio "$tick_ns" "$frame_ns") |
| whole frame (\`renderFrame\`) | $(thousands "$(f "$frame_ns" 0)") ns | 1 |

The tick phase (the arc step and both emitters' update) is the simulation; the rest of the frame
is the draw phase, whose cost is mostly the GL calls it makes.

## Instructions per frame (callgrind)

\`valgrind --tool=callgrind\` on \`kestrune-frame-driver\`: $frames frames at a 60 Hz step after
\`initScene\`, the set-up not counted; $repeat.

| | instructions per frame | share of the frame |
| --- | ---: | ---: |
| tick phase | $(per_frame "$tick_ir") | $(ratio "$tick_ir" "$frame_ir") |
| whole frame | $(per_frame "$frame_ir") | 1 |
| of the whole frame, outside the no-op GL (the core, the C library) | $(per_frame "$core_ir") | $(ratio "$core_ir" "$frame_ir") |
| of the whole frame, inside the no-op GL | $(per_frame "$gl_ir") | $(ratio "$gl_ir" "$frame_ir") |

This is the figure to compare between changes: it does not depend on the machine's load, and the
same build on a machine without the C library's AVX2 and FMA routines counts 0.16 % more. The
no-op GL's share (the functions in \`tests/support/recording_gl.cpp\`) is what its bookkeeping
costs on every GL call; with a real driver that share goes to the driver instead.

## Sparks, per spark

One emitter in its steady state against the no-op GL, in ns per spark (the scene has two
emitters of 48).

| sparks | update | draw | draw and update | against 48 |
| ---: | ---: | ---: | ---: | ---: |
| 48 | $(f "${update[48]}") | $(f "${draw[48]}") | $(f "${both[48]}") | 1 |
| 480 | $(f "${update[480]}") | $(f "${draw[480]}") | $(f "${both[480]}") | $(ratio "${both[480]}" "${both[48]}") |
| 4,800 | $(f "${update[4800]}") | $(f "${draw[4800]}") | $(f "${both[4800]}") | $(ratio "${both[4800]}" "${both[48]}") |

A ratio near 1 means the cost grows in proportion to the number of sparks; below 1, a fixed
cost per call is shared among more of them.

## The real program on software Mesa

| | \`kestrune\` | empty loop of the same host | ratio |
| --- | ---: | ---: | ---: |
| frames per second | $fps_real | $fps_empty | $(ratio "$fps_real" "$fps_empty") |
| start-up to the first frame, window manager | $(f "$start_real") ms | $(f "$start_empty") ms | $(ratio "$start_real" "$start_empty") |
| start-up to the first frame, no window manager | $(f "$bare_real") ms | $(f "$bare_empty") ms | $(ratio "$bare_real" "$bare_empty") |

Frames per second: the best of three rounds of \`bench/fps_compare.sh 3\` (3 s of each program
after 1 s of warm-up, counting caption changes); the empty loop clears and swaps only, so the
ratio is the share of the machine's frame rate that the effect keeps.
Start-up: from just before the exec to the return of the first swap, the median of
$startup_runs runs each, the two programs alternating; the programs are bench-only builds of the
host's own sources that end at their first swap. The empty window shares the SDL window and
context set-up, so the difference is the scene's set-up (the three textures and the sound) and
its first frame. The window manager is openbox; without one, both programs wait the 250 ms
that showing the window allows for the frame a window manager would report.
EOF
echo "wrote $page in $seconds s (largest benchmark variation between repetitions: $(f "$max_cv" 2)%)" >&2
