# cmake -DOUT=<header> -DSRC=<source dir> -P WriteBuildStamp.cmake
find_package(Git QUIET)
set(date "")
set(commit "unknown")
set(branch "unknown")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} rev-parse --short=8 HEAD
                  OUTPUT_VARIABLE c RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0)
    set(commit "${c}")
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} rev-parse --abbrev-ref HEAD
                  OUTPUT_VARIABLE b RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0)
    set(branch "${b}")
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{TZ} UTC)
  string(TIMESTAMP date "%Y-%m-%d %H:%M:%S +0000" UTC)
elseif(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} log -1 --format=%cd
                          --date=format:%Y-%m-%d\ %H:%M:%S\ %z
                  OUTPUT_VARIABLE d RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND d)
    set(date "${d}")
  endif()
endif()
if(date STREQUAL "")
  # No history and no epoch: a fixed date keeps the build reproducible.
  set(date "2015-04-01 00:00:00 +0000")
endif()
set(text "/* Generated at build time; do not edit. */
#define BUILD_STAMP_DATE \"${date}\"
#define BUILD_STAMP_COMMIT \"${commit}\"
#define BUILD_STAMP_BRANCH \"${branch}\"
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
