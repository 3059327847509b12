# Runs the generator into WORK_DIR and fails unless every file it writes is byte-identical to
# the committed one in DATA_DIR, FIXTURE_DIR or ICON_DIR, with none missing and none extra (the
# icon's folder also holds the SVG the generator reads).
file(REMOVE_RECURSE ${WORK_DIR})

function(check kind committed)
  set(out ${WORK_DIR}/${kind})
  file(MAKE_DIRECTORY ${out})
  if(kind STREQUAL "fixtures")
    execute_process(COMMAND ${GENERATOR} --fixtures ${out} RESULT_VARIABLE status)
  elseif(kind STREQUAL "icons")
    execute_process(COMMAND ${GENERATOR} --icons ${committed}/kestrune.svg ${out}
                    RESULT_VARIABLE status)
  else()
    execute_process(COMMAND ${GENERATOR} ${out} RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the generator failed for ${kind}: ${status}")
  endif()

  file(GLOB made RELATIVE ${out} ${out}/*)
  file(GLOB kept RELATIVE ${committed} ${committed}/*)
  list(REMOVE_ITEM kept kestrune.svg)
  list(SORT made)
  list(SORT kept)
  if(NOT made STREQUAL kept)
    message(FATAL_ERROR "${committed} holds [${kept}] but the generator writes [${made}]")
  endif()
  foreach(name IN LISTS made)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${out}/${name} ${committed}/${name}
                    RESULT_VARIABLE different)
    if(different)
      message(FATAL_ERROR "${committed}/${name} differs from what the generator writes now")
    endif()
  endforeach()
  list(LENGTH made count)
  message(STATUS "${kind}: ${count} files match")
endfunction()

check(data ${DATA_DIR})
check(fixtures ${FIXTURE_DIR})
check(icons ${ICON_DIR})
