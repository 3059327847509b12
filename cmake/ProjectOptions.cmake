# Warnings and floating-point settings for the project's own targets.
#
# -ffp-contract=off keeps every platform from fusing multiplies and adds on its own, so the
# random sequence and the arc's limits give the same floats on Linux, under MinGW and in MSVC.
function(kestrune_project_options target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /fp:precise)
    if(KESTRUNE_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wnon-virtual-dtor -Wformat=2
      -Wimplicit-fallthrough -ffp-contract=off)
    if(KESTRUNE_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(KESTRUNE_SANITIZE)
    # gcc leaves out-of-range float-to-integer conversions out of "undefined", so they are
    # asked for by name. Every report ends the program: a test cannot pass over one.
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
      -fno-sanitize-recover=all)
    # The standard library's own checks: indexes in range, and no reads of a vector's spare
    # capacity. Left out of the fuzzing build, which keeps its own settings.
    if(NOT KESTRUNE_FUZZ)
      target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS _GLIBCXX_SANITIZE_VECTOR)
    endif()
    target_link_options(${target} PUBLIC -fsanitize=address,undefined,float-cast-overflow)
  endif()
endfunction()

# In the sanitizer build, every program linking GL_TARGET also holds Mesa's software driver
# loaded to its end (tests/sanitizers/keep_gl_driver.cpp says why). Without a driver found, the
# leak check still runs but the driver's blocks show up unnamed. The fuzzing build is left as it
# is: its targets link GL only for symbols they never call.
function(kestrune_keep_gl_driver_loaded gl_target)
  if(NOT KESTRUNE_SANITIZE OR KESTRUNE_FUZZ OR WIN32)
    return()
  endif()
  find_file(KESTRUNE_MESA_SOFTWARE_DRIVER swrast_dri.so
            PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri
            DOC "Mesa's software GL driver, kept loaded by the sanitizer build's programs"
            NO_DEFAULT_PATH)
  if(NOT KESTRUNE_MESA_SOFTWARE_DRIVER)
    message(WARNING "Mesa's swrast_dri.so not found: its leaks cannot be told from ours")
    return()
  endif()
  add_library(kestrune_keep_gl_driver STATIC
              ${PROJECT_SOURCE_DIR}/tests/sanitizers/keep_gl_driver.cpp)
  target_compile_definitions(kestrune_keep_gl_driver PRIVATE
    KESTRUNE_KEEP_LOADED="${KESTRUNE_MESA_SOFTWARE_DRIVER}")
  target_link_libraries(kestrune_keep_gl_driver PUBLIC ${CMAKE_DL_LIBS})
  kestrune_project_options(kestrune_keep_gl_driver)
  # Nothing refers to the constructor, so the whole archive goes in.
  target_link_libraries(${gl_target} INTERFACE
                        "$<LINK_LIBRARY:WHOLE_ARCHIVE,kestrune_keep_gl_driver>")
endfunction()
