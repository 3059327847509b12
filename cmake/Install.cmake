# Where `cmake --install` and the packages put the programs and the data files.
#
# The effect opens its four files by bare name from the current folder. On Linux the real
# program goes to libexec/kestrune/ and bin/kestrune is a launcher that enters the data folder
# first (the screensaver hack enters it itself, as the daemon starts it from anywhere); on
# Windows the .exe and the .scr sit beside their data files, since Explorer starts a program in
# its own folder. Targets are installed only where this build has them (the capture tool needs
# the headless context, which Windows builds lack).
include(GNUInstallDirs)

set(kestrune_data_paths)
foreach(name IN LISTS KESTRUNE_DATA_FILES)
  if(EXISTS ${PROJECT_SOURCE_DIR}/data/${name})
    list(APPEND kestrune_data_paths ${PROJECT_SOURCE_DIR}/data/${name})
  else()
    message(WARNING "data/${name} is missing: the installed effect will show a checkerboard or "
                    "play nothing in its place")
  endif()
endforeach()

if(WIN32)
  if(TARGET kestrune)
    install(TARGETS kestrune RUNTIME DESTINATION .)
  endif()
  # The screensaver enters its own folder before it opens them, since Windows starts it from
  # wherever it is installed.
  if(TARGET kestrune_scr)
    install(TARGETS kestrune_scr RUNTIME DESTINATION .)
  endif()
  install(FILES ${kestrune_data_paths} DESTINATION .)
  # A short README.txt for Windows and the licence as LICENSE.txt, both with CRLF line ends.
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDocs.cmake)
  install(FILES ${KESTRUNE_WINDOWS_DOCS} DESTINATION .)
  return()
endif()

# The release's date: the last commit's when SOURCE_DATE_EPOCH gives it (scripts/release.sh),
# so that files carrying it come out the same for the same commit; otherwise today's.
string(TIMESTAMP KESTRUNE_RELEASE_DATE "%Y-%m-%d" UTC)

# A manual page with the project's version in its header, compressed as man pages are
# installed: gzip -n leaves out the name and time, so the same page gives the same bytes.
function(kestrune_install_manual_page name section)
  set(page ${PROJECT_BINARY_DIR}/man/${name}.${section})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${name}.${section} ${page} @ONLY)
  execute_process(COMMAND gzip -9 -n -c ${page} OUTPUT_FILE ${page}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not compress the manual page ${name}.${section} with gzip")
  endif()
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

set(KESTRUNE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/kestrune)
set(KESTRUNE_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/kestrune)

if(TARGET kestrune)
  install(TARGETS kestrune RUNTIME DESTINATION ${KESTRUNE_INSTALL_PROGRAMDIR})
  # The launcher finds both folders relative to itself, so a moved or unpacked tree works.
  file(RELATIVE_PATH KESTRUNE_LAUNCHER_DATA ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_DATADIR}/kestrune)
  file(RELATIVE_PATH KESTRUNE_LAUNCHER_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_LIBEXECDIR}/kestrune/kestrune)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrune-launcher.sh.in
                 ${PROJECT_BINARY_DIR}/launcher/kestrune @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/launcher/kestrune DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The menu entry runs the launcher by name from PATH, so it starts in the data folder too.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/kestrune.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  kestrune_install_manual_page(kestrune 6)
  # What software centres read to list the program, naming the menu entry above. The id is in
  # the project's domain, as AppStream asks; the screenshot is the README's.
  set(KESTRUNE_APPSTREAM_ID invalid.kestrune.kestrune)
  set(KESTRUNE_HOMEPAGE https://kestrune.invalid/)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrune.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/metainfo/${KESTRUNE_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/metainfo/${KESTRUNE_APPSTREAM_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
# The screensaver hack where XScreenSaver looks for hacks, by the name its configuration file
# gives it (the daemon and its settings match a program to its file by name), and that file.
# Installed as a target, so that the package strips it like the others, then renamed.
if(TARGET kestrune-hack)
  install(TARGETS kestrune-hack RUNTIME DESTINATION ${KESTRUNE_HACK_DIR})
  install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KESTRUNE_HACK_DIR}/kestrune-hack\"
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KESTRUNE_HACK_DIR}/kestrune\")")
  install(FILES ${PROJECT_SOURCE_DIR}/host/xscreensaver/kestrune.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
  # Its own page under its build name; the settings dialog's Documentation button asks man for
  # the installed name, kestrune, whose page (the window program's) has a section on the hack.
  kestrune_install_manual_page(kestrune-hack 6)
endif()
# The layer-shell program finds its data files by itself, as the hack does.
if(TARGET kestrune-wayland)
  install(TARGETS kestrune-wayland RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  kestrune_install_manual_page(kestrune-wayland 6)
endif()
if(TARGET kestrune-capture)
  install(TARGETS kestrune-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  kestrune_install_manual_page(kestrune-capture 1)
endif()
install(FILES ${kestrune_data_paths} DESTINATION ${KESTRUNE_INSTALL_DATADIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The icon where the desktop's icon theme looks first (the hicolor fallback theme), by the
# name the desktop entry gives: the PNGs made from the SVG by tools/make-data, and the SVG.
set(icon_source ${PROJECT_SOURCE_DIR}/docs/icon)
set(icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(side 48 256)
  install(FILES ${icon_source}/kestrune-${side}.png DESTINATION ${icon_theme}/${side}x${side}/apps
          RENAME kestrune.png)
endforeach()
install(FILES ${icon_source}/kestrune.svg DESTINATION ${icon_theme}/scalable/apps)

# The licence as Debian's machine-readable copyright file, made from LICENSE so that the two
# cannot differ: the holder from its copyright line, and its permission text, where the format
# indents every line by one space and writes an empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line followed by the licence text")
endif()
set(KESTRUNE_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " KESTRUNE_LICENSE_TEXT "${license_text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-copyright.in ${PROJECT_BINARY_DIR}/doc/copyright
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
