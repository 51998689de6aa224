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

# Fixture builder shared by every studiorip test.
add_library(studio_model_builder STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/model_builder.cpp)
target_include_directories(studio_model_builder PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                       ${CMAKE_CURRENT_SOURCE_DIR})

tc_add_gtest(studio_format_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_format_test.cpp
  LIBS studio_model_builder)
tc_add_gtest(studio_loading_test
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_load_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/name_repair_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/activities_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/studio_log_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_dir.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/load_support.cpp
  LIBS studio_loading studio_model_builder)
