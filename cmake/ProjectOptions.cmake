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
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
