#!/usr/bin/env bash
# Debian's package checker on the .deb, at its strictest (pedantic tags and the informational
# ones too, such as the hardening and unneeded-section tags): a clean package gives no tag.
# Usage: check_lintian.sh SCRATCH
set -uo pipefail
scratch=$1
deb=$(ls "$scratch"/out/kestrune_*.deb)
# lintian notes on stderr when it runs as root; only its tags count.
report=$(lintian --pedantic --display-info --no-tag-display-limit "$deb" 2>/dev/null)
status=$?
tags=$(grep -E '^[EWIPXCO]: ' <<<"$report")
if [ -n "$tags" ]; then
  echo "FAIL: lintian finds fault with $(basename "$deb"):"
  echo "$tags"
  exit 1
fi
# Exit code 2 and above is lintian's own failure, not a tag.
if [ "$status" -ge 2 ]; then
  echo "FAIL: lintian could not check $(basename "$deb") (exit code $status): $report"
  exit 1
fi
echo "lintian --pedantic finds nothing in $(basename "$deb")"
