# The Debian package's changelog entry for one version, made from CHANGELOG.md (Keep a
# Changelog's form), so the project keeps one changelog. The version's section, "## [VERSION]"
# up to the next "## ", becomes Debian's list: each "### Kind" a "  * Kind:" item, each of its
# Markdown list items a "    - " line under it, continuation lines indented to match, blank
# lines and Markdown's backticks dropped. A missing section, or a line longer than the 80 columns
# Debian's tools allow, stops the configuration with the reason.
function(kestrune_changelog_entry changelog version out_var)
  file(READ ${changelog} text)
  # Semicolons would split CMake's list of lines: held as a mark until the end.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(inside FALSE)
  set(found FALSE)
  set(entry "")
  string(REPLACE "." "\\." version_pattern "${version}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
      if(line MATCHES "^## \\[${version_pattern}\\]")
        set(inside TRUE)
        set(found TRUE)
      else()
        set(inside FALSE)
      endif()
      continue()
    endif()
    if(NOT inside OR line STREQUAL "")
      continue()
    endif()
    string(REPLACE "`" "" line "${line}")
    if(line MATCHES "^### (.+)$")
      set(out "  * ${CMAKE_MATCH_1}:")
    elseif(line MATCHES "^- (.+)$")
      set(out "    - ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  (.+)$")
      set(out "      ${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${changelog}: \"${line}\" in the section of ${version} is neither a "
                          "\"### \" heading nor a list item or its continuation")
    endif()
    string(REPLACE "<semicolon>" ";" out "${out}")
    string(LENGTH "${out}" length)
    if(length GREATER 80)
      message(FATAL_ERROR "${changelog}: the package's changelog line \"${out}\" is longer "
                          "than 80 columns: wrap the item in the section of ${version}")
    endif()
    string(APPEND entry "${out}\n")
  endforeach()
  if(NOT found OR entry STREQUAL "")
    message(FATAL_ERROR "${changelog} has no section \"## [${version}]\" with its changes: "
                        "write one before building this version")
  endif()
  string(REGEX REPLACE "\n$" "" entry "${entry}")
  set(${out_var} "${entry}" PARENT_SCOPE)
endfunction()
