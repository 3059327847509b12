#!/usr/bin/env bash
# Builds every artifact of a release from the checked-out commit into dist/:
#
#   kestrune_VERSION_ARCH.deb         the Debian package (native preset; ARCH amd64 on a PC)
#   kestrune_VERSION_arm64.deb        the same for 64-bit ARM, a Raspberry Pi (arm64 preset)
#   kestrune-VERSION-win64.zip        the Windows programs and their data (windows-cross preset)
#   kestrune-VERSION-setup.exe        the Windows setup program (its "installer" target)
#   kestrune-VERSION-web.tar.gz       the web page's static folder, ready to serve (web preset)
#   kestrune-VERSION.tgz              the npm package kestrune, the <kestrune-effect> element (web
#                                     preset's npm-package target, made by its whole build)
#   kestrune-VERSION-source.tar.gz    the commit's files (git archive)
#   SHA256SUMS                        their checksums, for sha256sum -c
#
# VERSION is the CMake project's (CMakeLists.txt), the one version every program and file shows.
# Installs its missing Debian packages first (scripts/install-deps.sh release) and runs no tests.
# The same commit gives the same bytes wherever and whenever it is built (docs/reproducible-builds.md):
# every time stamp is the last commit's (SOURCE_DATE_EPOCH), and archives list their files in
# name order with fixed owners. scripts/check-reproducible.sh builds it twice and compares.
#
# Everything is built under build/release/, in builds of its own (native/, windows/, web/) made
# afresh each time, so the developer's build/native, build/windows-cross and build/web are never
# reconfigured or cleared. The artifacts are made in a staging folder and moved to dist/ only
# when all of them are there: a part that cannot be built ends the script with one line naming
# it, its build log kept under build/release/logs/, and dist/ as it was.
#
# JOBS sets the parallel build jobs (all cores by default). For development only,
# KESTRUNE_RELEASE_SKIP=installer (a comma-separated list of parts: deb, arm64, zip, installer,
# web, source) leaves parts out, says so, and writes SHA256SUMS for the rest.
set -euo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
jobs=${JOBS:-$(nproc)}
skip=",${KESTRUNE_RELEASE_SKIP:-},"

die() {
  echo "release: $*" >&2
  exit 1
}

# The artifacts come from a commit: changed or untracked files (outside the ignored build
# folders) would be built into them, yet found in no commit.
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || die "not a git checkout"
[ -z "$(git status --porcelain)" ] ||
  die "the checkout has uncommitted changes (git status): commit or stash them first"

bash scripts/install-deps.sh release ||
  die "could not install the Debian packages it needs (scripts/install-deps.sh release)"

# Every time stamp written is the commit's; dates in UTC, file names sorted bytewise, and the
# modes the tools give new files the same for everyone.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022

work=$root/build/release
logs=$work/logs
staging=$work/dist
rm -rf "$work"
mkdir -p "$logs" "$staging"

# The part being built (its log's name) and its words for the failure line, set by part.
current_part=""
current_what=""
part() {
  current_part=$1 current_what=$2
  echo "release: $current_what"
}
# Runs a step of the current part with its output in the part's log; on failure, the one line
# and the log's place.
step() {
  if ! "$@" >>"$logs/$current_part.log" 2>&1; then
    die "could not build $current_what: ${1##*/} failed (log: build/release/logs/$current_part.log)"
  fi
}
# CPack's zip lists the files in the order the folder gives them: packed again in name order,
# with the commit's time on each and no extra fields (owners, access times).
repack_zip() {
  local zip=$1 out=$2 unpacked
  unpacked=$(dirname "$zip")/unpacked
  rm -rf "$unpacked"
  unzip -q "$zip" -d "$unpacked" &&
    find "$unpacked" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
    (cd "$unpacked" && find . -type f | sed 's|^\./||' | sort | zip -X -9 -q -@ "$out")
}
# A folder as a tarball under another name: names sorted, the commit's time, no owners.
pack_site() {
  local folder=$1 name=$2 out=$3
  tar -C "$(dirname "$folder")" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner --mode=u+w,go-w,a+rX --format=gnu \
    --transform="s|^$(basename "$folder")|$name|" -cf - "$(basename "$folder")" |
    gzip -9 -n >"$out"
}
# The commit's files under one folder; git archive dates them with the commit's time.
pack_source() {
  local name=$1 out=$2
  git archive --format=tar --prefix="$name/" HEAD | gzip -9 -n >"$out"
}
# A part is built unless KESTRUNE_RELEASE_SKIP names it.
wanted() { [[ $skip != *",$1,"* ]]; }
for part in deb arm64 zip installer web source; do
  wanted "$part" || echo "release: leaving out the part \"$part\" (KESTRUNE_RELEASE_SKIP)" >&2
done

# The version as CMake has it, from the native configuration (the first part's).
native=$work/native
arm64=$work/arm64
windows=$work/windows
web=$work/web
current_part=deb current_what="the Debian package"
step cmake --preset native -B "$native" -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
[ -n "$version" ] || die "could not read the project's version from $native/CMakeCache.txt"
echo "release: Kestrune $version from commit $(git rev-parse --short HEAD)," \
  "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"

# --- the Debian package: the native build without its tests, and cpack into a fresh folder ---
if wanted deb; then
  part deb "the Debian package"
  step cmake --build "$native" -j "$jobs"
  step cpack -G DEB --config "$native/CPackConfig.cmake" -B "$work/deb"
  step cp "$work/deb/kestrune_${version}_$(dpkg --print-architecture).deb" "$staging/"
fi

# --- the arm64 Debian package: the arm64 cross build without its tests, and cpack ---
if wanted arm64; then
  part arm64 "the arm64 Debian package"
  step cmake --preset arm64 -B "$arm64" -DKESTRUNE_BUILD_TESTS=OFF
  step cmake --build "$arm64" -j "$jobs"
  step cpack -G DEB --config "$arm64/CPackConfig.cmake" -B "$work/arm64-deb"
  step cp "$work/arm64-deb/kestrune_${version}_arm64.deb" "$staging/"
fi

# --- the Windows zip and setup program: the cross build without its tests ---
if wanted zip || wanted installer; then
  part zip "the Windows programs"
  step cmake --preset windows-cross -B "$windows" -DKESTRUNE_BUILD_TESTS=OFF
  step cmake --build "$windows" -j "$jobs"
fi
if wanted zip; then
  part zip "the Windows zip"
  step cpack -G ZIP --config "$windows/CPackConfig.cmake" -B "$work/zip"
  step repack_zip "$work/zip/kestrune-$version-win64.zip" "$staging/kestrune-$version-win64.zip"
fi
if wanted installer; then
  part installer "the Windows setup program"
  cmake --build "$windows" --target help 2>/dev/null | grep -q '^installer: ' ||
    die "could not build the Windows setup program: this tree has no installer target"
  setup=$windows/kestrune-$version-setup.exe
  step cmake --build "$windows" --target installer
  [ -f "$setup" ] || die "could not build the Windows setup program: the installer target made no $setup"
  step cp "$setup" "$staging/"
fi

# --- the web page: its static folder, in a build of its own, in a tarball of fixed times and
# owners ---
if wanted web; then
  part web "the web page"
  step cmake --preset web -B "$web"
  NODE_PATH=/usr/share/nodejs step cmake --build "$web" -j "$jobs"
  step pack_site "$web/site" "kestrune-$version-web" "$staging/kestrune-$version-web.tar.gz"
  step cp "$web/kestrune-$version.tgz" "$staging/"
fi

# --- the source: the commit's files, as git archive gives them, under one folder ---
if wanted source; then
  part source "the source archive"
  step pack_source "kestrune-$version" "$staging/kestrune-$version-source.tar.gz"
fi

# --- the checksums, then every file at once into dist/ ---
(cd "$staging" && find . -maxdepth 1 -type f -printf '%f\n' | sort | xargs -r sha256sum) \
  >"$work/SHA256SUMS"
mv "$work/SHA256SUMS" "$staging/SHA256SUMS"
[ ! -e dist ] || mv dist "$work/previous"
mv "$staging" dist
rm -rf "$work/previous"
echo "release: dist/ holds Kestrune $version:"
for file in dist/*; do
  echo "  $(basename "$file") ($(stat -c %s "$file") bytes)"
done
