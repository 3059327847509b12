# The site's last step, after the program and its files are in place (cmake -P):
#  - service-worker.js from its template, with the list of the site's files and a cache name
#    made of the version and a digest of those files, so that any change to the site makes a
#    new worker and a new cache;
#  - gzip copies (NAME.gz) of the files that shrink by a tenth or more, which
#    scripts/serve_site.py sends with "Content-Encoding: gzip" to browsers that take it.
#
# Variables: SITE (the folder), FILES (the site's file names, separated by commas), VERSION,
# TEMPLATE, GZIP.
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(listed "'./'")
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name}:${digest}\n")
  string(APPEND listed ", '${name}'")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 12 digest)
set(KESTRUNE_SITE_VERSION "${VERSION}-${digest}")
set(KESTRUNE_SITE_LIST "${listed}")
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)

foreach(name IN LISTS FILES ITEMS service-worker.js)
  set(plain ${SITE}/${name})
  set(packed ${SITE}/${name}.gz)
  file(REMOVE ${packed})
  if(name MATCHES "\\.(jpg|png)$") # already compressed
    continue()
  endif()
  # -n leaves the name and time out, so the same file gives the same bytes.
  execute_process(COMMAND ${GZIP} -9 -n -c ${plain} OUTPUT_FILE ${packed} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${plain}")
  endif()
  file(SIZE ${plain} plain_size)
  file(SIZE ${packed} packed_size)
  math(EXPR packed_tenths "${packed_size} * 10")
  math(EXPR plain_tenths "${plain_size} * 9")
  if(packed_tenths GREATER plain_tenths)
    file(REMOVE ${packed})
  endif()
endforeach()
