# Packages: `cmake --build <build> --target package` makes a .deb in a native build and a .zip
# in the Windows cross build, from the install rules in Install.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "Kestrune")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Kestrune maintainers <maintainers@kestrune.invalid>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
# Release builds carry debug information; the packages do not need it.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  # One folder in the zip, holding kestrune.exe and kestrune.scr beside their data files.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # Depends is worked out from the binaries' shared libraries by dpkg-shlibdeps, and CPack
  # puts the packages below in front of that list. The binaries link only libOpenGL and libEGL:
  # SDL opens libGL with dlopen when it makes the window's context, which then loads Mesa's GLX
  # and its DRI driver; the capture tool asks EGL for Mesa's surfaceless platform, which only
  # Mesa's EGL vendor and the same driver provide. Without them the programs start and fail.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libglx-mesa0, libegl-mesa0, libgl1-mesa-dri, libdecor-0-plugin-1-cairo")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "An electric arc flickers between two environment-mapped metal horns on a\nreflective floor, with sparks that spray, fall and slide, drawn with OpenGL 1.1,\nwith a looping sound. Includes kestrune-capture, which renders the effect\noffscreen into numbered PNG frames or a video (.mp4, .webm or .gif), and the\neffect as an XScreenSaver hack.")
endif()

include(CPack)
