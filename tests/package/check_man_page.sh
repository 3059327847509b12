#!/usr/bin/env bash
# A manual page as the package installs it: groff formats it without a single warning, man
# renders it within 80 columns (an example wider than that is cut or wraps on a terminal), and,
# given the program, every option its --help lists is documented.
# Usage: check_man_page.sh PAGE [PROGRAM]
set -uo pipefail
page=$1
program=${2:-}
export LC_ALL=C.UTF-8
# shellcheck source-path=SCRIPTDIR source=../support/test_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_helpers.sh"
# Every failed check is reported, not only the first.
fail_goes_on=1

[ -f "$page" ] || { echo "FAIL: no manual page $page"; exit 1; }
# Installed compressed, as man pages are; zcat -f passes a plain page through.
warnings=$(zcat -f "$page" | groff -man -ww -z 2>&1) || fail "groff failed on $page"
[ -z "$warnings" ] || fail "groff warns about $page:
$warnings"
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
rendered=$(MANWIDTH=80 man --warnings=w -l "$page" 2>"$errors") || fail "man -l failed on $page"
[ ! -s "$errors" ] || fail "man -l warns about $page: $(cat "$errors")"
grep -q '^NAME$' <<<"$rendered" || fail "the rendered page has no NAME section"
width=$(wc -L <<<"$rendered")
[ "$width" -le 80 ] || fail "the rendered page is $width columns wide:
$(awk 'length($0) > 80' <<<"$rendered")"

if [ -n "$program" ]; then
  options=$(emulated "$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "$program --help lists no options"
  for option in $options; do
    # An entry of its own, perhaps after its short form: "--vsync" or "-f, --fullscreen".
    grep -qE -- "^ *(-[a-zA-Z], )?$option\\b" <<<"$rendered" ||
      fail "the page does not document $option"
  done
fi

[ "$failures" -eq 0 ] && echo "$(basename "$page") good: $(wc -l <<<"$rendered") lines"
[ "$failures" -eq 0 ]
