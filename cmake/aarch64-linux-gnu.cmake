# Cross-compiles for 64-bit ARM Linux (Debian's arm64: a Raspberry Pi 4 or 5 on Raspberry Pi OS,
# ARM laptops and servers) with Debian's aarch64-linux-gnu compilers, against the :arm64 -dev
# packages that multiarch puts beside the build machine's own (scripts/install-deps.sh arm64).
# What it builds runs under QEMU's user-mode emulator, so CTest can run the tests here; the
# tools the build itself runs (the data generator) are built for the build machine
# (cmake/HostTools.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triple}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${arm64_triple})

# Libraries and headers from the multiarch folders (/usr/lib/aarch64-linux-gnu, /usr/include and
# its aarch64-linux-gnu folder), never the build machine's x86-64 ones; programs (pkg-config,
# the emulator, the shell) are the build machine's.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu)
# pkg-config's wrapper for the triple reads the arm64 .pc files only.
set(PKG_CONFIG_EXECUTABLE ${arm64_triple}-pkg-config CACHE FILEPATH "pkg-config for arm64")

# No binfmt_misc is assumed: every arm64 program a test starts goes through the emulator. The
# dynamic loader and the C library are the multiarch libc6:arm64's (/lib/ld-linux-aarch64.so.1),
# the one the :arm64 libraries were built against, not the cross compiler's copy under
# /usr/aarch64-linux-gnu: with that one as the emulator's root (-L), the first GL context never
# came up (the programs spun at full load, drawing nothing), where without it one comes up at
# once.
find_program(KESTRUNE_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(KESTRUNE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRUNE_QEMU})
endif()

# Debian's name for the architecture, for the package (cmake/Packaging.cmake).
set(KESTRUNE_DEBIAN_ARCHITECTURE arm64)
