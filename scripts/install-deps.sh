#!/usr/bin/env bash
# Installs the Debian packages a task needs, where missing.
#
#   scripts/install-deps.sh run      building the native programs and running the effect
#   scripts/install-deps.sh display  a virtual X server, for running it on a machine without one
#   scripts/install-deps.sh web      building the web page and serving it on this machine
#   scripts/install-deps.sh arm64    "run", and the arm64 cross build (the arm64 preset): Debian's
#                                    aarch64 compilers, the arm64 libraries (adding the arm64
#                                    architecture to dpkg first) and QEMU to run what it builds
#   scripts/install-deps.sh release  "run", "web" and "arm64", and what the release's artifacts
#                                    need: the capture tool's libraries, the package tools, the
#                                    Windows cross compilers and the installer's compiler
#   scripts/install-deps.sh test     all of the above, and everything the tests, the benchmarks,
#                                    the packages and the Windows cross build need (the default)
#   scripts/install-deps.sh --list GROUP   prints the group's own packages and installs nothing
#                                    (the README's table of them is checked against it)
#
# scripts/run.sh asks for "run" (and "display" when there is no display), scripts/serve-web.sh
# for "web", scripts/release.sh for "release", scripts/test.sh for "test". Runs apt-get as root, or through sudo. Safe to run
# again: it installs only what is missing.
set -euo pipefail

run_packages=(
  # the compiler and the build
  build-essential cmake ninja-build pkg-config
  # OpenGL, GLU and EGL with Mesa's drivers, SDL2, TurboJPEG and libpng
  libgl-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  libsdl2-dev libturbojpeg0-dev libpng-dev
  # the window's title bar on Wayland (libdecor's plugin, which SDL's libdecor only recommends)
  libdecor-0-plugin-1-cairo
  # the Wayland layer-shell program: the client libraries, the protocol generator, and the
  # protocols' XML (the layer shell's comes with the Rust crate's package, the only one that has
  # it)
  libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev
)
display_packages=(
  # the virtual X server, the window lookup and the screenshot
  xvfb x11-utils xdotool imagemagick
)
web_packages=(
  # the build, the WebAssembly compiler (node and its JavaScript tools come with it), and the
  # web server that serves the page
  cmake ninja-build emscripten python3
)
arm64_packages=(
  # the cross compilers, and the emulator that runs the arm64 programs and tests here
  g++-aarch64-linux-gnu qemu-user-static
  # the arm64 libraries the Linux programs build against: GL, GLU, EGL and GLES with Mesa's
  # drivers (the tests render with llvmpipe under the emulator), SDL2, TurboJPEG, libpng, X11,
  # Wayland, the capture tool's FFmpeg libraries, and libdecor's plugin (the package names it)
  libgl-dev:arm64 libglu1-mesa-dev:arm64 libegl-dev:arm64 libgles-dev:arm64 libegl-mesa0:arm64
  libgl1-mesa-dri:arm64 libglx-mesa0:arm64 libsdl2-dev:arm64 libturbojpeg0-dev:arm64
  libpng-dev:arm64 libx11-dev:arm64 libwayland-dev:arm64 libavcodec-dev:arm64
  libavformat-dev:arm64 libavfilter-dev:arm64 libswscale-dev:arm64 libavutil-dev:arm64
  libdecor-0-plugin-1-cairo:arm64
  # Wayland's protocol compiler and protocols, which a build runs and reads on the build machine
  libwayland-bin wayland-protocols
)
release_packages=(
  # the capture tool's video encoding, which the package must hold (FFmpeg's libraries)
  libavcodec-dev libavformat-dev libavfilter-dev libswscale-dev libavutil-dev
  # the .deb's dependency list and the zip
  dpkg-dev file zip
  # the Windows cross build and the Windows setup program's compiler
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix nsis
)
test_packages=(
  # the test suites and benchmarks
  libgtest-dev googletest libbenchmark-dev valgrind jq
  # the GL 1.1 layer's build over OpenGL ES 3 (the gles preset) and its tests
  libgles-dev
  # ffprobe for the capture tool's video tests (its libraries are the release's)
  ffmpeg
  # the sanitizer and fuzzing builds
  clang libclang-rt-dev
  # the lint stage (scripts/lint.sh): Debian 12's clang-format and clang-tidy (14), cppcheck,
  # ShellCheck
  clang-format clang-tidy cppcheck shellcheck
  # the end-to-end tests: X11 client library, window manager, sound files, X settings
  x11-xserver-utils sox libx11-dev openbox
  # the Wayland tests: a compositor nested on the test's X server, and for the layer-shell
  # program a compositor with the layer shell, its screenshots and its typed keys
  weston sway grim wtype
  # the screensaver hack's tests: the real daemon, and the reader of its configuration file
  xscreensaver libxml2-utils
  # the packages and their tests: Debian's package checker, the AppStream validator, and the
  # comparison that explains where two builds of the release differ
  desktop-file-utils libglib2.0-bin lintian appstream diffoscope-minimal
  # Wine, which runs the Windows cross build's tests
  wine wine64
  # the web page's browser tests: Debian's chromium (node and npm: see below)
  chromium
)

usage() {
  echo "usage: scripts/install-deps.sh [run | display | web | arm64 | release | test] | --list run|display|web|arm64|release|test" >&2
  exit 2
}

if [ "${1:-}" = --list ]; then
  case "${2:-}" in
    run) echo "${run_packages[*]}" ;;
    display) echo "${display_packages[*]}" ;;
    web) echo "${web_packages[*]}" ;;
    arm64) echo "${arm64_packages[*]}" ;;
    release) echo "${release_packages[*]}" ;;
    test) echo "${test_packages[*]}" ;;
    *) usage ;;
  esac
  exit 0
fi

group=${1:-test}
case "$group" in
  run) packages=("${run_packages[@]}") ;;
  display) packages=("${display_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  arm64) packages=("${run_packages[@]}" "${arm64_packages[@]}") ;;
  release) packages=("${run_packages[@]}" "${web_packages[@]}" "${arm64_packages[@]}"
    "${release_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${display_packages[@]}" "${web_packages[@]}"
    "${arm64_packages[@]}" "${release_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# node and npm run the browser tests and install their packages (tests/web). They are taken
# as the machine has them, from Debian or elsewhere: NodeSource's nodejs, for one, carries its
# own npm, which Debian's npm package would conflict with. Debian's are installed only where
# there are none.
if [ "$group" = test ]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# The :arm64 packages come from the arm64 architecture's lists, which apt fetches (below) once
# dpkg takes that architecture beside the machine's own.
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
