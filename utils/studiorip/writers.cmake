# QC script, bone transforms, SMD and texture writers, and their tests.
add_library(studio_writers OBJECT
  ${CMAKE_CURRENT_SOURCE_DIR}/bone_transform.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/output_files.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/qc_writer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/smd_writer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text_output.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/texture_writer.cpp)
target_include_directories(studio_writers PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(studio_writers PUBLIC ut_common studio_loading)

tc_add_gtest(studio_writers_test
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/bone_transform_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/text_output_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/qc_writer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/smd_writer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/texture_writer_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/writers_mutation_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/writers_e2e_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/writer_support.cpp
  LIBS studio_writers studio_loading studio_test_support)
add_dependencies(studio_writers_test studiorip)

tc_add_benchmark(studio_writers_bench ${CMAKE_CURRENT_SOURCE_DIR}/tests/writers_bench.cpp
  LIBS studio_writers studio_loading studio_model_builder)
