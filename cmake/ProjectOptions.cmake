# The C and C++ runtimes go into every Windows executable, so the programs and the test programs
# need no runtime DLLs beside them, neither under Wine nor on a Windows machine.
if(MINGW)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(MSVC)
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

# The same commit builds to the same bytes in any folder: the source folder (and the build folder,
# where it lies elsewhere) is written as a relative path in debug information, __FILE__ and the
# like, so no binary records where it was built. The GNU build IDs, a hash of the whole program,
# then agree too. Windows executables get no link time stamp either.
if(NOT MSVC)
  # C and C++ only: the Windows resource compiler takes no such option.
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>)
  file(RELATIVE_PATH binary_from_source ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(binary_from_source MATCHES "^\\.\\./")
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>)
  endif()
endif()
if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# The native programs hardened as Debian builds its packages: fortified libc calls where the
# compiler optimises, a stack protector, position-independent executables, and the relocations
# resolved and made read-only at start-up. Left out of the sanitizer builds, whose runtimes
# intercept the same calls.
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT KESTRUNE_SANITIZE)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
  add_link_options(-Wl,-z,relro,-z,now)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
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
