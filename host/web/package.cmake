# The npm package "kestrune": the element, its program and its data files, packed by the target
# npm-package (part of the whole build) as build/web/kestrune-VERSION.tgz, the name npm pack
# gives it. The same sources give
# the same bytes: the files are listed in name order under package/, with one fixed time (the
# one npm itself gives packed files) and no owners, and gzip writes no name or time.
set(package_dir ${CMAKE_BINARY_DIR}/package)
set(package_tgz ${CMAKE_BINARY_DIR}/kestrune-${PROJECT_VERSION}.tgz)
configure_file(package/package.json.in ${package_dir}/package.json @ONLY)
configure_file(package/README.md ${package_dir}/README.md COPYONLY)
configure_file(package/kestrune-effect.d.ts ${package_dir}/kestrune-effect.d.ts COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${package_dir}/LICENSE COPYONLY)
# From the site: the modules, the program and the data files, as they are served there.
set(package_from_site kestrune-effect.js kestrune.js kestrune.wasm
    ${KESTRUNE_DATA_FILES})
list(TRANSFORM package_from_site PREPEND ${KESTRUNE_SITE_DIR}/ OUTPUT_VARIABLE package_inputs)
find_program(KESTRUNE_TAR tar REQUIRED)
# The entries: files only, as npm writes them, each 0644, in name order.
set(package_entries package.json README.md kestrune-effect.d.ts LICENSE ${package_from_site})
list(TRANSFORM package_entries PREPEND package/)
list(SORT package_entries)
add_custom_command(
  OUTPUT ${package_tgz}
  COMMAND ${CMAKE_COMMAND} -E copy ${package_inputs} ${package_dir}/
  COMMAND ${KESTRUNE_TAR} -C ${CMAKE_BINARY_DIR} --mtime=1985-10-26T08:15:00Z --owner=0
          --group=0 --numeric-owner --mode=0644 --format=ustar
          -cf ${CMAKE_BINARY_DIR}/kestrune-package.tar ${package_entries}
  COMMAND ${KESTRUNE_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/kestrune-package.tar
  COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_BINARY_DIR}/kestrune-package.tar.gz ${package_tgz}
  DEPENDS kestrune_site ${KESTRUNE_SITE_DIR}/service-worker.js ${package_dir}/package.json
          ${package_dir}/README.md ${package_dir}/kestrune-effect.d.ts ${package_dir}/LICENSE
  COMMENT "Packing the npm package kestrune-${PROJECT_VERSION}.tgz"
  VERBATIM)
add_custom_target(npm-package ALL DEPENDS ${package_tgz})
