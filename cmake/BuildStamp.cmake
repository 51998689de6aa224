# Generates build_stamp.h with the build date, commit and branch taken from the
# repository (the last commit, or SOURCE_DATE_EPOCH when set), so that a build
# of one commit is reproducible. Rewritten only when its text changes.
set(TC_STAMP_DIR ${CMAKE_BINARY_DIR}/generated)
add_custom_target(build_stamp_gen
  BYPRODUCTS ${TC_STAMP_DIR}/build_stamp.h
  COMMAND ${CMAKE_COMMAND} -DOUT=${TC_STAMP_DIR}/build_stamp.h
          -DSRC=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/WriteBuildStamp.cmake
  COMMENT "Stamping build date, commit and branch"
  VERBATIM)
add_library(build_stamp INTERFACE)
target_include_directories(build_stamp INTERFACE ${TC_STAMP_DIR})
add_dependencies(build_stamp build_stamp_gen)
