#!/usr/bin/env bash
# Counts the frames' instructions again and holds docs/performance.md (and the README's summary
# of it) to them, so that the page cannot go stale: a change that moves the count by more than
# the margin fails here until bench/performance.sh has been run and its page committed.
#
#   bench/check_performance_page.sh FRAME-DRIVER [PAGE [README]]
#
# FRAME-DRIVER is the native build's bench/kestrune-frame-driver; PAGE defaults to
# docs/performance.md and README to README.md, both beside this script's folder. One callgrind
# run of the page's frames (about 4 s here, 1.5 s of it valgrind's start), from which the whole
# frame, the tick phase (tickPhase with what it calls) and the no-op GL's share are read.
#
# The margin, MARGIN percent (default 2), is well above what the machine alone moves: the same
# build with the C library's AVX2 and FMA routines turned off (GLIBC_TUNABLES) counts 0.16 % more
# per frame and 0.04 % more in the tick phase, while a change to the core or to the recording GL
# that is worth a line on the page moves it by several percent.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
driver=${1:?usage: check_performance_page.sh FRAME-DRIVER [PAGE [README]]}
page=${2:-$root/docs/performance.md}
readme=${3:-$root/README.md}
margin=${MARGIN:-2}

for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "check_performance_page.sh: $tool is missing" >&2; exit 1; }
done

# The frame count the page was measured with, from its own words.
frames=$(sed -n 's/^.valgrind --tool=callgrind. on .kestrune-frame-driver.: \([0-9]*\) frames.*/\1/p' "$page")
[ -n "$frames" ] || { echo "$page: no frame count for the callgrind figures" >&2; exit 1; }

# A figure of the page's callgrind table by its row's name, without its thousands separators.
page_figure() {
  awk -F'|' -v row="$1" '$2 ~ "^ *" row " *$" { gsub(/[ ,]/, "", $3); print $3; exit }' "$page"
}
page_frame=$(page_figure 'whole frame')
page_tick=$(page_figure 'tick phase')
page_gl=$(page_figure 'of the whole frame, inside the no-op GL')
for figure in "$page_frame" "$page_tick" "$page_gl"; do
  [[ $figure =~ ^[0-9]+$ ]] || { echo "$page: the callgrind table is not as expected" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/frames.out
collected=$(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
  "$driver" "$frames" 2>&1 >/dev/null | sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p')
[ -n "$collected" ] || { echo "check_performance_page.sh: callgrind counted nothing" >&2; exit 1; }
tick=$(callgrind_annotate --inclusive=yes --auto=no --threshold=100 "$out" 2>/dev/null |
  awk '/:tickPhase\(\) / && !found { gsub(",", "", $1); print $1; found = 1 }')
gl=$(callgrind_annotate --auto=no --threshold=100 "$out" 2>/dev/null |
  awk '/recording_gl\.cpp:/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
[ -n "$tick" ] || { echo "check_performance_page.sh: no tickPhase in the profile" >&2; exit 1; }

failures=0
# Holds one figure, as "NAME STATED MEASURED" with both per frame, to the margin.
hold() {
  local verdict
  verdict=$(awk -v stated="$2" -v measured="$3" -v margin="$margin" 'BEGIN {
    off = (stated - measured) / measured * 100
    printf "%s %+.2f", (off <= margin && off >= -margin) ? "ok" : "off", off }')
  printf '%-44s stated %12s, measured %12s: %s%%\n' "$1" "$2" "$3" "${verdict#* }"
  if [ "${verdict%% *}" != ok ]; then
    failures=$((failures + 1))
  fi
}
per_frame() { awk -v a="$1" -v f="$frames" 'BEGIN { printf "%.0f", a / f }'; }
frame_now=$(per_frame "$collected")
gl_now=$(per_frame "$gl")
hold "$page: whole frame" "$page_frame" "$frame_now"
hold "$page: tick phase" "$page_tick" "$(per_frame "$tick")"
hold "$page: inside the no-op GL" "$page_gl" "$gl_now"

# The README's summary: "about N million instructions, ... (M million) inside the GL calls".
summary=$(tr '\n' ' ' <"$readme" | grep -o 'costs about [0-9.]* million instructions[^(]*([0-9.]* million)' || true)
if [ -z "$summary" ]; then
  echo "$readme: no summary of the instructions per frame"
  failures=$((failures + 1))
else
  [[ $summary =~ ^costs\ about\ ([0-9.]+)\ million.*\(([0-9.]+)\ million\)$ ]]
  readme_frame=${BASH_REMATCH[1]}
  readme_gl=${BASH_REMATCH[2]}
  hold "$readme: whole frame" "$(awk -v m="$readme_frame" 'BEGIN { printf "%.0f", m * 1e6 }')" "$frame_now"
  hold "$readme: inside the no-op GL" "$(awk -v m="$readme_gl" 'BEGIN { printf "%.0f", m * 1e6 }')" "$gl_now"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures figures off by more than $margin %: run bench/performance.sh and commit its page (and the README's summary)"
  exit 1
fi
echo "the page's instruction counts hold (within $margin %)"
