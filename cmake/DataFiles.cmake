# The effect's four data files, all in data/: the one list the build uses, for the install
# rules and the Windows zip (Install.cmake), the page's site and its script (host/web/), and the
# tests. The sources' list is core/data_files.h; the portable tests hold the two to the same
# names in the same order. (Kept out of data/, which holds exactly what tools/make-data writes.)
set(KESTRUNE_DATA_FILES metal2.jpg envmap.jpg lens.jpg zintloop.wav)
