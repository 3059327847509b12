#!/usr/bin/env bash
# Builds every artifact of a release from the checked-out commit into dist/:
#
#   kestrune_VERSION_ARCH.deb         the Debian package (native preset; ARCH amd64 on a PC)
#   kestrune_VERSION_arm64.deb        the same for 64-bit ARM, a Raspberry Pi (arm64 preset)
#   kestrune-VERSION-win64.zip        the Windows programs and their data (windows-cross preset)
#   kestrune-VERSION-setup.exe        the Windows setup program (its "installer" target)
#   kestrune-VERSION-web.tar.gz       the web page's static folder, ready to serve (web preset)
#   kestrune-VERSION-source.tar.gz    the commit's files (git archive)
#   SHA256SUMS                        their checksums, for sha256sum -c
#
# VERSION is the CMake project's (CMakeLists.txt), the one version every program and file shows.
# Installs its missing Debian packages first (scripts/install-deps.sh release) and runs no tests.
# The same commit gives the same bytes wherever and whenever it is built (docs/reproducible-builds.md):
# every time stamp is the last commit's (SOURCE_DATE_EPOCH), and archives list their files in
# name order with fixed owners. scripts/check-reproducible.sh builds it twice and compares.
#
# The artifacts are made in a staging folder and moved to dist/ only when all of them are there:
# a part that cannot be built ends the script with one line naming it, its build log kept under
# build/release/logs/, and dist/ as it was.
#
# JOBS sets the parallel build jobs (all cores by default). For development only,
# KESTRUNE_RELEASE_SKIP=installer (a comma-separated list of parts: deb, arm64, zip, installer,
# web, source) leaves parts out, says so, and writes SHA256SUMS for the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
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

# Runs a step with its output in the part's log; on failure, the one line and the log's place.
step() {
  local part=$1 what=$2
  shift 2
  if ! "$@" >>"$logs/$part.log" 2>&1; then
    die "could not build $what: ${1##*/} failed (log: build/release/logs/$part.log)"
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
step deb "the Debian package" cmake --preset native -DKESTRUNE_BUILD_TESTS=OFF \
  -DKESTRUNE_BUILD_BENCH=OFF
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/native/CMakeCache.txt)
[ -n "$version" ] || die "could not read the project's version from build/native/CMakeCache.txt"
echo "release: Kestrune $version from commit $(git rev-parse --short HEAD)," \
  "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"

# --- the Debian package: the native build without its tests, and cpack into a fresh folder ---
if wanted deb; then
  echo "release: the Debian package"
  step deb "the Debian package" cmake --build --preset native -j "$jobs"
  step deb "the Debian package" cpack -G DEB --config build/native/CPackConfig.cmake -B "$work/deb"
  step deb "the Debian package" cp "$work/deb/kestrune_${version}_$(dpkg --print-architecture).deb" \
    "$staging/"
fi

# --- the arm64 Debian package: the arm64 cross build without its tests, and cpack ---
if wanted arm64; then
  echo "release: the arm64 Debian package"
  step arm64 "the arm64 Debian package" cmake --preset arm64 -DKESTRUNE_BUILD_TESTS=OFF
  step arm64 "the arm64 Debian package" cmake --build --preset arm64 -j "$jobs"
  step arm64 "the arm64 Debian package" cpack -G DEB --config build/arm64/CPackConfig.cmake \
    -B "$work/arm64"
  step arm64 "the arm64 Debian package" cp "$work/arm64/kestrune_${version}_arm64.deb" "$staging/"
fi

# --- the Windows zip and setup program: the cross build without its tests ---
if wanted zip || wanted installer; then
  echo "release: the Windows programs"
  step zip "the Windows programs" cmake --preset windows-cross -DKESTRUNE_BUILD_TESTS=OFF
  step zip "the Windows programs" cmake --build --preset windows-cross -j "$jobs"
fi
if wanted zip; then
  echo "release: the Windows zip"
  step zip "the Windows zip" cpack -G ZIP --config build/windows-cross/CPackConfig.cmake \
    -B "$work/zip"
  step zip "the Windows zip" repack_zip "$work/zip/kestrune-$version-win64.zip" \
    "$staging/kestrune-$version-win64.zip"
fi
if wanted installer; then
  echo "release: the Windows setup program"
  setup=build/windows-cross/kestrune-$version-setup.exe
  rm -f "$setup"
  if ! cmake --build --preset windows-cross --target installer >>"$logs/installer.log" 2>&1; then
    if grep -q "unknown target 'installer'" "$logs/installer.log"; then
      die "could not build the Windows setup program: this tree has no installer target" \
        "(log: build/release/logs/installer.log)"
    fi
    die "could not build the Windows setup program: cmake --build --preset windows-cross" \
      "--target installer failed (log: build/release/logs/installer.log)"
  fi
  [ -f "$setup" ] || die "could not build the Windows setup program: the installer target made no $setup"
  step installer "the Windows setup program" cp "$setup" "$staging/"
fi

# --- the web page: its static folder, made afresh, in a tarball of fixed times and owners ---
if wanted web; then
  echo "release: the web page"
  rm -rf build/web/site
  step web "the web page" cmake --preset web
  step web "the web page" cmake --build --preset web -j "$jobs"
  step web "the web page" pack_site build/web/site "kestrune-$version-web" \
    "$staging/kestrune-$version-web.tar.gz"
fi

# --- the source: the commit's files, as git archive gives them, under one folder ---
if wanted source; then
  echo "release: the source archive"
  step source "the source archive" pack_source "kestrune-$version" \
    "$staging/kestrune-$version-source.tar.gz"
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
