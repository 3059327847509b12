# The Windows zip's and the setup program's README.txt and LICENSE.txt, made at configure time
# with CRLF line ends, as Notepad before Windows 10 and many Windows readers need: README.txt
# from host/win32/README.txt.in (the project's README.md is written for Linux and links to
# pictures that neither holds), LICENSE.txt from LICENSE. The sources stay LF in the tree.
# Sets KESTRUNE_WINDOWS_DOCS to the two files.
set(windows_docs ${PROJECT_BINARY_DIR}/windows-docs)
configure_file(${PROJECT_SOURCE_DIR}/host/win32/README.txt.in ${windows_docs}/README.lf @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${windows_docs}/LICENSE.lf COPYONLY)
foreach(name README LICENSE)
  file(READ ${windows_docs}/${name}.lf text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  # Rewritten only when it changes, so that a new configure does not rebuild the setup program.
  file(WRITE ${windows_docs}/${name}.crlf "${text}")
  file(COPY_FILE ${windows_docs}/${name}.crlf ${windows_docs}/${name}.txt ONLY_IF_DIFFERENT)
endforeach()
set(KESTRUNE_WINDOWS_DOCS ${windows_docs}/README.txt ${windows_docs}/LICENSE.txt)
