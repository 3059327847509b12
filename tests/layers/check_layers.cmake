# Fails when a project include points up the layers, and lists every such include.
#
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
#
# The layers, from the bottom: gl11/ (the GL 1.1 layer, which a gles build's core/opengl.h
# includes); core/; textures/ and effects/ (side by side, neither uses the
# other); scene/; host/. A file may include its own folder and the layers below its own. In
# host/, the portable files may not include a program's folder, and a program's folder (sdl/,
# win32/, headless/) may not include another's. tools/, tests/ and bench/ stand above all and
# are not checked.
#
# The core (core/, effects/, scene/, and textures/ but for its per-platform JPEG backends)
# includes no platform header either: that is what lets it run in every host.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P check_layers.cmake")
endif()

# What each folder may include besides itself.
set(allowed_gl11 "")
set(allowed_core gl11)
set(allowed_textures gl11 core)
set(allowed_effects gl11 core)
set(allowed_scene gl11 core textures effects)
set(allowed_host gl11 core textures effects scene)
set(allowed_host_program gl11 core textures effects scene host)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/gl11/*.h ${SOURCE_DIR}/gl11/*.cpp
     ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp
     ${SOURCE_DIR}/textures/*.h ${SOURCE_DIR}/textures/*.cpp
     ${SOURCE_DIR}/effects/*.h ${SOURCE_DIR}/effects/*.cpp
     ${SOURCE_DIR}/scene/*.h ${SOURCE_DIR}/scene/*.cpp
     ${SOURCE_DIR}/host/*.h ${SOURCE_DIR}/host/*.cpp)
list(SORT sources)

set(checked 0)
set(upward "")
foreach(source IN LISTS sources)
  # The file's folder: a top folder, or host/<program>.
  string(REGEX MATCH "^[^/]+" top ${source})
  set(own ${top})
  set(allowed ${allowed_${top}})
  if(top STREQUAL "host" AND source MATCHES "^host/([^/]+)/")
    set(own host/${CMAKE_MATCH_1})
    set(allowed ${allowed_host_program})
  endif()

  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
    math(EXPR checked "${checked} + 1")
    # An include is allowed when it lies in the file's own folder or directly in an allowed
    # layer (host/ as a layer is its portable files only, not a program's folder).
    set(ok FALSE)
    foreach(layer IN ITEMS ${own} LISTS allowed)
      string(FIND "${target}" "${layer}/" at)
      if(at EQUAL 0)
        string(LENGTH "${layer}/" layerLength)
        string(SUBSTRING "${target}" ${layerLength} -1 rest)
        # host/x.h is in host/'s own folder; host/sdl/x.h is not, for a portable host file.
        if(NOT (layer STREQUAL "host" AND rest MATCHES "/"))
          set(ok TRUE)
        endif()
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND upward "  ${source}: #include \"${target}\"\n")
    endif()
  endforeach()
endforeach()

# Platform headers, by the folders or names they come under.
set(platform_headers "^(windows\\.h|SDL|emscripten|EGL/|GLFW/|X11/|GL/glx|GL/wgl|wayland-)")
foreach(source IN LISTS sources)
  if(source MATCHES "^host/" OR source MATCHES "^textures/jpeg_(turbo|wic|browser)\\.cpp$")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" header "${line}")
    if(header MATCHES "${platform_headers}")
      string(APPEND upward "  ${source}: #include <${header}> (a platform header in the core)\n")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no includes found under ${SOURCE_DIR}: wrong folder?")
endif()
if(upward)
  message(FATAL_ERROR "includes that point up the layers:\n${upward}")
endif()
message(STATUS "${checked} includes, every one down the layers or in its own folder")
