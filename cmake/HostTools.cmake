# The tools the build runs, when the programs are cross-compiled for another Linux: the data
# generator, which rasterises the window's icon at build time, is built for the build machine,
# from the same sources with the build machine's compilers and libraries, in a build of its own
# under host-tools/, and run from there. (A native build runs its own kestrune-make-data; the
# Windows and web builds take the committed icon files instead.)
#
# Sets KESTRUNE_MAKE_DATA, the generator to run, and KESTRUNE_MAKE_DATA_DEPENDS, what a custom
# command that runs it depends on.
if(NOT CMAKE_CROSSCOMPILING)
  set(KESTRUNE_MAKE_DATA kestrune-make-data)
  set(KESTRUNE_MAKE_DATA_DEPENDS kestrune-make-data)
  return()
endif()

include(ExternalProject)
set(host_tools_dir ${PROJECT_BINARY_DIR}/host-tools)
set(KESTRUNE_MAKE_DATA ${host_tools_dir}/tools/make-data/kestrune-make-data)
# Configured without the toolchain file, so for this machine; only the generator is built.
# BUILD_ALWAYS lets the inner build decide whether a changed source needs it built again.
ExternalProject_Add(kestrune_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_tools_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_tools_dir} --target kestrune-make-data
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${KESTRUNE_MAKE_DATA}
  USES_TERMINAL_BUILD OFF)
set(KESTRUNE_MAKE_DATA_DEPENDS kestrune_host_tools ${KESTRUNE_MAKE_DATA})
