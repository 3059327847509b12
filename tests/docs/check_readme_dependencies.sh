#!/usr/bin/env bash
# The README's table of Debian packages lists, row by row, what scripts/install-deps.sh installs
# for each of its groups: the same packages, none missing, none extra.
# Usage: check_readme_dependencies.sh SOURCE-DIR
set -uo pipefail
source=$1
failures=0

# The row whose first cell names the group's script, its second cell's packages.
row() {
  grep -E "^\| [^|]*$1[^|]*\| \`" "$source/README.md" | head -n 1 | cut -d'|' -f3 | tr -d '`' |
    tr ' ' '\n' | sed '/^$/d' | sort
}
for group in run display web arm64 release test; do
  case $group in
    run) label='building and running' ;;
    display) label='a virtual X server' ;;
    web) label='the web page' ;;
    arm64) label='the arm64 build' ;;
    release) label='the release' ;;
    test) label='the tests' ;;
  esac
  listed=$(row "$label")
  installed=$(bash "$source/scripts/install-deps.sh" --list "$group" | tr ' ' '\n' | sort)
  if [ -z "$listed" ]; then
    echo "FAIL: the README has no row starting \"$label\""
    failures=$((failures + 1))
  elif [ "$listed" != "$installed" ]; then
    echo "FAIL: the README's \"$label\" row differs from install-deps.sh $group" \
      "(< README, > script):"
    diff <(echo "$listed") <(echo "$installed")
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "the README lists what install-deps.sh installs"
[ "$failures" -eq 0 ]
