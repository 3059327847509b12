# The C and C++ runtimes go into every Windows executable, so the programs and the test programs
# need no runtime DLLs beside them, neither under Wine nor on a Windows machine.
if(MINGW)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(MSVC)
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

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
