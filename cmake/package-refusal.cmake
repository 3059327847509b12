# Read by cpack before it builds anything: a build that cannot make the whole package says why
# in one line (Packaging.cmake sets the reason) and makes none.
if(CPACK_KESTRUNE_REFUSAL)
  message(FATAL_ERROR "${CPACK_KESTRUNE_REFUSAL}")
endif()
