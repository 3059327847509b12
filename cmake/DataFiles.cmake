# The effect's four data files, all in data/: the one list the build uses, for the install
# rules and the Windows zip (Install.cmake), the page's site and its script (host/web/), and the
# tests. The sources' list is core/data_files.h; the portable tests hold the two to the same
# names in the same order. (Kept out of data/, which holds exactly what tools/make-data writes.)
set(KESTRUNE_DATA_FILES metal2.jpg envmap.jpg lens.jpg zintloop.wav)

# Gives TARGET, a program installed in INSTALLED_IN (a full path), the two places besides the
# current folder where host/data_folder.h looks for the files: the installed data folder and the
# source tree's data/, each relative to the program's own folder (no build path is compiled
# in), as KESTRUNE_DATA_FROM_PROGRAM and KESTRUNE_SOURCE_DATA_FROM_PROGRAM.
function(kestrune_data_folder_places target installed_in)
  file(RELATIVE_PATH from_program ${installed_in} ${CMAKE_INSTALL_FULL_DATADIR}/kestrune)
  file(RELATIVE_PATH source_from_program ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/data)
  target_compile_definitions(${target} PRIVATE
    KESTRUNE_DATA_FROM_PROGRAM="${from_program}"
    KESTRUNE_SOURCE_DATA_FROM_PROGRAM="${source_from_program}")
endfunction()
