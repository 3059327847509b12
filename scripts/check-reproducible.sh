#!/usr/bin/env bash
# Builds the release of the checked-out commit twice, in two fresh clones at different times
# (the second one cloned after the first release is done, and with another time zone around
# it), and checks that the two dist/ folders hold the same files byte for byte, that each
# SHA256SUMS verifies, and that every artifact's name carries the project's version. Where two
# files differ, diffoscope says how (its report beside them, in WORK/diffoscope/).
#
# Usage: scripts/check-reproducible.sh [WORK | CLONE-A CLONE-B]   (the clones are WORK/a and
#        WORK/second-clone, WORK by default a new folder under /tmp; or the two folders given)
# The last stage of scripts/test.sh (the two builds, without their tests, take a few minutes on
# two cores). JOBS and KESTRUNE_RELEASE_SKIP are passed on to scripts/release.sh. Ends with one
# line.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
if [ $# -eq 2 ]; then
  clone_a=$1 clone_b=$2 work=$1.check
else
  work=${1:-$(mktemp -d /tmp/kestrune-reproducible.XXXXXX)}
  # Folders of different lengths, so that a path left in a binary would show.
  clone_a=$work/a clone_b=$work/second-clone
fi
commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain)" ] ||
  echo "note: the checkout has uncommitted changes; the check builds the commit $commit"

bash scripts/install-deps.sh test >/dev/null ||
  { echo "could not install the Debian packages the check needs"; exit 1; }

build() {
  local clone=$1 zone=$2
  rm -rf "$clone"
  git clone --quiet --no-hardlinks "$root" "$clone" &&
    git -C "$clone" checkout --quiet --detach "$commit" || return 1
  echo "=== release in $clone, $(date -u '+%H:%M:%S UTC'), TZ=$zone"
  (cd "$clone" && TZ=$zone bash scripts/release.sh)
}

mkdir -p "$work"
build "$clone_a" UTC || { echo "reproducible: FAIL, the first release build failed"; exit 1; }
# The clock moves on: the second clone is made (and its files dated) after the first release.
sleep 2
build "$clone_b" Pacific/Auckland || { echo "reproducible: FAIL, the second release build failed"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

a=$clone_a/dist
b=$clone_b/dist
list_a=$(cd "$a" && ls -A)
list_b=$(cd "$b" && ls -A)
[ "$list_a" = "$list_b" ] || fail "the two dist/ folders hold different files:
$(diff <(echo "$list_a") <(echo "$list_b"))"
same=0
for file in $list_a; do
  [ -f "$b/$file" ] || continue
  if cmp -s "$a/$file" "$b/$file"; then
    same=$((same + 1))
  else
    mkdir -p "$work/diffoscope"
    diffoscope --text "$work/diffoscope/$file.txt" "$a/$file" "$b/$file" >/dev/null 2>&1
    fail "$file differs between the two builds (diffoscope: $work/diffoscope/$file.txt):
$(head -n 40 "$work/diffoscope/$file.txt")"
  fi
done

for dist in "$a" "$b"; do
  (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "$dist/SHA256SUMS does not verify"
  listed=$(cut -d' ' -f3 <"$dist/SHA256SUMS" | sort)
  present=$(find "$dist" -mindepth 1 -maxdepth 1 ! -name SHA256SUMS -printf '%f\n' | sort)
  [ "$listed" = "$present" ] || fail "$dist/SHA256SUMS does not list every artifact"
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$clone_a/build/release/native/CMakeCache.txt")
for file in $list_a; do
  [ "$file" = SHA256SUMS ] && continue
  [[ $file == *"$version"* ]] || fail "$file does not carry the version $version in its name"
done

if [ "$failures" -eq 0 ]; then
  echo "reproducible: $same files of Kestrune $version identical in two builds of $commit"
else
  echo "reproducible: FAIL, $failures problems"
fi
[ "$failures" -eq 0 ]
