# Packages: `cmake --build <build> --target package` makes a .deb in a native build and a .zip
# in the Windows cross build, from the install rules in Install.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "Kestrune")
# Debian's form: a summary that is no sentence (no article, no full stop), then the long text.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "electric arc between two metal horns, an OpenGL effect")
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
  # A cross build's package is for the machine its programs run on (the toolchain file names its
  # Debian architecture), not for the build machine's dpkg.
  if(CMAKE_CROSSCOMPILING)
    if(NOT KESTRUNE_DEBIAN_ARCHITECTURE)
      message(FATAL_ERROR "the toolchain file names no Debian architecture (KESTRUNE_DEBIAN_ARCHITECTURE)")
    endif()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KESTRUNE_DEBIAN_ARCHITECTURE})
  endif()
  # Depends is worked out from the binaries' shared libraries by dpkg-shlibdeps, and CPack
  # puts the packages below in front of that list. The binaries link only libOpenGL and libEGL:
  # SDL opens libGL with dlopen when it makes the window's context, which then loads Mesa's GLX
  # and its DRI driver; the capture tool asks EGL for Mesa's surfaceless platform, which only
  # Mesa's EGL vendor and the same driver provide. Without them the programs start and fail.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libglx-mesa0, libegl-mesa0, libgl1-mesa-dri, libdecor-0-plugin-1-cairo")
  # The long text in lines short enough for package tools (at most 80 columns with the leading
  # space Debian's control format adds), none of them starting with a dot, which the format
  # reads as a control statement.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "An electric arc flickers between two environment-mapped metal horns on a\nreflective floor, with sparks that spray, fall and slide, drawn with\nOpenGL 1.1, with a looping sound. Includes kestrune-capture, which renders\nthe effect offscreen into numbered PNG frames or a video (.mp4, .webm or\nGIF), the effect as an XScreenSaver hack, and kestrune-wayland, a live\nwallpaper and a screensaver for Wayland desktops with the layer shell\n(sway, Hyprland, KDE Plasma, labwc).")

  # The package's changelog, one entry for this version with its changes from CHANGELOG.md,
  # dated as the release (the last commit's time under SOURCE_DATE_EPOCH), compressed without a
  # name or time in it. A package whose version has no Debian revision is "native", whose
  # changelog is changelog.gz.
  include(${CMAKE_CURRENT_LIST_DIR}/ChangelogEntry.cmake)
  kestrune_changelog_entry(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION}
                           KESTRUNE_CHANGELOG_CHANGES)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  string(TIMESTAMP KESTRUNE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.in ${PROJECT_BINARY_DIR}/doc/changelog
                 @ONLY)
  execute_process(COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/doc/changelog
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/doc/changelog.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not compress the package's changelog with gzip")
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # After the programs are installed (and stripped) into CPack's staging folder: the compiler's
  # notes that strip keeps (.comment, .note) are taken out as Debian's own packages have them.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package-tree.cmake.in
                 ${PROJECT_BINARY_DIR}/package-tree.cmake @ONLY)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/package-tree.cmake)

  # The Description names the capture tool, so a package without it is refused: a build that
  # left it out (FFmpeg's libraries missing, tools/capture) makes no package at all.
  if(NOT TARGET kestrune-capture)
    set(CPACK_KESTRUNE_REFUSAL
        "no package without kestrune-capture, which this build left out for want of FFmpeg's libraries: run scripts/install-deps.sh release, then configure again")
  endif()
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-refusal.cmake)
endif()

include(CPack)
