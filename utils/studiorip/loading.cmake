# Format, entry, options, activities, loading, validation and name repair.
if(WIN32)
  set(studio_fs_backend studio_fs_win32.cpp)
else()
  set(studio_fs_backend studio_fs_posix.cpp)
endif()
add_library(studio_loading OBJECT
  ${CMAKE_CURRENT_SOURCE_DIR}/studio_log.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/activities.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/studio_load.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/studio_validate.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/name_repair.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/${studio_fs_backend})
target_include_directories(studio_loading PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(studio_loading PUBLIC ut_common)

# Test support shared by every studiorip test: the fixture builder, temporary
# directories, in-process loader runs and runs of the built program.
add_library(studio_model_builder STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/model_builder.cpp)
target_include_directories(studio_model_builder PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                       ${CMAKE_CURRENT_SOURCE_DIR})
add_library(studio_test_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_dir.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/load_support.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/model_reset.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/run_program.cpp)
target_link_libraries(studio_test_support PUBLIC studio_model_builder studio_loading GTest::gtest)
target_compile_definitions(studio_test_support PRIVATE STUDIORIP_EXE="$<TARGET_FILE:studiorip>")

tc_add_gtest(studio_format_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_format_test.cpp
  LIBS studio_model_builder)
tc_add_gtest(studio_loading_test
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_load_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/name_repair_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/activities_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_log_test.cpp
  LIBS studio_test_support)
tc_add_gtest(studiorip_e2e_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/studiorip_e2e_test.cpp
  LIBS studio_test_support)
add_dependencies(studiorip_e2e_test studiorip)
tc_add_gtest(studio_mutation_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_mutation_test.cpp
  LIBS studio_test_support)

# libFuzzer target for the loader: clang with -DTC_FUZZ=ON only, never part of
# the test run (see README.md, "Fuzzing").
option(TC_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(TC_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT CMAKE_CROSSCOMPILING)
  target_compile_options(studio_loading PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(studio_load_fuzz
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_load_fuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/model_reset.cpp)
  target_compile_options(studio_load_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(studio_load_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(studio_load_fuzz PRIVATE studio_loading studio_model_builder)
  add_executable(studio_fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_fuzz_seeds.cpp)
  target_link_libraries(studio_fuzz_seeds PRIVATE studio_model_builder)
endif()
