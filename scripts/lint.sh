#!/usr/bin/env bash
# The static checks, each failing the run on a finding: clang-format (--dry-run --Werror) over
# every C and C++ source as .clang-format has it; ShellCheck over every shell script, with the
# codes .shellcheckrc accepts; cppcheck and clang-tidy (with the checks .clang-tidy names) over
# the native and the Windows sources, through their compile commands.
#
#   scripts/lint.sh            the whole tree
#   scripts/lint.sh FILE...    only these files (a C/C++ source or a shell script each)
#
# The sources are the repository's files (tracked, or new and not ignored), found by name and,
# for scripts, by their first line: a new file or a new host is checked without being listed
# here. tests/lint/planted/ holds the findings planted for the stage's own test and is left out
# of the whole-tree run. The compile commands come from configure-only builds of the native and
# windows-cross presets in build/lint/, so the developer's own builds are never touched; only
# the headers generated at build time are built there. Installed by scripts/install-deps.sh test.
# JOBS sets the parallel jobs (all cores by default). Ends with "lint: clean" or the failed tools.
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
jobs=${JOBS:-$(nproc)}
planted=tests/lint/planted/
lint_dir=$root/build/lint

failed_tools=()
failed() {
  echo "lint: $1 reported findings" >&2
  failed_tools+=("$1")
}

# The repository's files, tracked or new; deleted ones and the planted findings left out.
repository_files() {
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    if [ -f "$file" ] && [[ $file != "$planted"* ]]; then
      printf '%s\n' "$file"
    fi
  done
}

is_cxx_source() { [[ $1 =~ \.(c|cc|cpp|h|hpp|inc)$ ]]; }

is_shell_script() {
  case "$1" in
  *.sh | *.sh.in | *.bash) return 0 ;;
  esac
  local first
  first=$(head -n 1 "$1" 2>/dev/null | tr -d '\0') || return 1
  [[ $first =~ ^\#!.*[/\ ](ba|da)?sh([[:space:]]|$) ]]
}

# Configures the preset's lint build, for its compile commands, and builds its generated headers.
configure() {
  local preset=$1 dir=$2
  local log=$dir.log
  mkdir -p "$lint_dir"
  if ! cmake --preset "$preset" -B "$dir" >"$log" 2>&1; then
    cat "$log" >&2
    echo "lint: could not configure the $preset preset for its compile commands" >&2
    return 1
  fi
  local headers
  mapfile -t headers < <(ninja -C "$dir" -t targets all |
    sed -n 's/^\([^/][^:]*\.\(h\|hpp\|inc\)\): CUSTOM_COMMAND$/\1/p')
  if [ ${#headers[@]} -gt 0 ] && ! ninja -C "$dir" "${headers[@]}" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "lint: could not generate the $preset build's headers" >&2
    return 1
  fi
}

# The project's own sources in a compile command database, one each.
database_files() {
  jq -r '.[].file' "$1/compile_commands.json" | sort -u |
    while IFS= read -r file; do
      case "$file" in
      "$root/build/"* | "$root/$planted"*) ;;
      "$root/"*) if [[ $file =~ \.(c|cc|cpp)$ ]]; then printf '%s\n' "$file"; fi ;;
      esac
    done
}

# The MinGW target and its C++ headers for clang-tidy: the cross compiler is GCC, whose C++
# library clang finds only when told where it is; MinGW's C headers clang's target finds itself.
mingw_arguments() {
  local compiler=x86_64-w64-mingw32-g++-posix directory
  printf '%s\n' --extra-arg-before=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++
  echo | "$compiler" -E -x c++ - -v 2>&1 |
    sed -n '/search starts here:/,/End of search list/p' | grep '/include/c++' |
    while read -r directory; do
      printf '%s\n' "--extra-arg=-isystem$(readlink -f "$directory")"
    done
}

# clang-tidy over the given files, in parallel. Only the project's headers are reported.
run_clang_tidy() {
  local database=$1
  shift
  local headers
  headers=$(repository_files | sed -nE 's#^([^/]+)/.*[.](h|hpp|inc)$#\1#p' | sort -u | paste -sd'|')
  printf '%s\0' "$@" | xargs -0 -r -n 1 -P "$jobs" \
    clang-tidy --quiet -p "$database" "--header-filter=^$root/($headers)/" "${tidy_arguments[@]}" \
    2> >(grep -vE '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$' >&2)
}

run_cppcheck() {
  local database=$1
  shift
  cppcheck --project="$database/compile_commands.json" --file-filter="$root/*" -i "$root/build" \
    -i "$root/$planted" --enable=warning,performance,portability --library=googletest \
    --inline-suppr --quiet --error-exitcode=1 -j "$jobs" "$@"
}

if [ $# -gt 0 ]; then
  # Only the files given: each by its kind, C++ sources through the native build's compile
  # commands when they have one, and as lone C++17 files otherwise.
  status=0
  for file in "$@"; do
    if is_cxx_source "$file"; then
      clang-format --dry-run --Werror "$file" || failed "clang-format ($file)"
      [[ $file =~ \.(h|hpp|inc)$ ]] && continue
      path=$(realpath "$file")
      tidy_arguments=()
      if [ -f "$lint_dir/native/compile_commands.json" ] &&
        jq -e --arg f "$path" 'any(.[]; .file == $f)' "$lint_dir/native/compile_commands.json" >/dev/null; then
        run_clang_tidy "$lint_dir/native" "$path" || failed "clang-tidy ($file)"
        cppcheck --project="$lint_dir/native/compile_commands.json" --file-filter="$path" \
          --enable=warning,performance,portability --library=googletest --inline-suppr --quiet \
          --error-exitcode=1 || failed "cppcheck ($file)"
      else
        clang-tidy --quiet "$path" -- -std=c++17 -I"$root" 2> >(grep -vE '^[0-9]+ warnings? generated\.$' >&2) ||
          failed "clang-tidy ($file)"
        cppcheck --enable=warning,performance,portability --inline-suppr --quiet --error-exitcode=1 \
          --language=c++ --std=c++17 "$path" || failed "cppcheck ($file)"
      fi
    elif is_shell_script "$file"; then
      shellcheck "$file" || failed "shellcheck ($file)"
    else
      echo "lint: $file is neither a C/C++ source nor a shell script" >&2
      status=2
    fi
  done
  if [ ${#failed_tools[@]} -gt 0 ]; then
    echo "lint: findings from ${failed_tools[*]}"
    exit 1
  fi
  [ "$status" -eq 0 ] && echo "lint: clean"
  exit "$status"
fi

started=$SECONDS
mapfile -t files < <(repository_files)
cxx_sources=()
shell_scripts=()
for file in "${files[@]}"; do
  if is_cxx_source "$file"; then
    cxx_sources+=("$file")
  elif is_shell_script "$file"; then
    shell_scripts+=("$file")
  fi
done

echo "--- clang-format: ${#cxx_sources[@]} C and C++ sources"
clang-format --dry-run --Werror "${cxx_sources[@]}" || failed clang-format

echo "--- shellcheck: ${#shell_scripts[@]} scripts"
shellcheck "${shell_scripts[@]}" || failed shellcheck

configure native "$lint_dir/native"
configure windows-cross "$lint_dir/windows"
mapfile -t native_files < <(database_files "$lint_dir/native")
# The Windows build's own files, and the shared ones that have Windows branches of their own:
# the rest was checked in the native pass already, with the same code.
mapfile -t windows_files < <(database_files "$lint_dir/windows" | while IFS= read -r file; do
  if ! printf '%s\n' "${native_files[@]}" | grep -qxF "$file" || grep -qE '\b_?WIN32\b' "$file"; then
    printf '%s\n' "$file"
  fi
done)

echo "--- cppcheck: the native and the Windows build's sources"
run_cppcheck "$lint_dir/native" || failed "cppcheck (native)"
run_cppcheck "$lint_dir/windows" --platform=win64 --library=windows || failed "cppcheck (Windows)"

echo "--- clang-tidy: ${#native_files[@]} native and ${#windows_files[@]} Windows sources"
tidy_arguments=()
run_clang_tidy "$lint_dir/native" "${native_files[@]}" || failed "clang-tidy (native)"
mapfile -t tidy_arguments < <(mingw_arguments)
run_clang_tidy "$lint_dir/windows" "${windows_files[@]}" || failed "clang-tidy (Windows)"

echo "lint: $((SECONDS - started)) s"
if [ ${#failed_tools[@]} -gt 0 ]; then
  echo "lint: findings from ${failed_tools[*]}"
  exit 1
fi
echo "lint: clean"
