# Containers, hash dictionary, byte buffer, Unicode, localisation, strings and vector math.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/utl_storage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utl_hash_dict.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utl_char_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utl_byte_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/str_util.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dyn_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vec_math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unicode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/localize.cpp)

# One program for the pure classes: under Wine each program start is costly.
tc_add_gtest(utility_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/utl_storage_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/utl_hash_dict_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/utl_byte_buffer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/str_util_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/dyn_string_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/vec_math_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/unicode_test.cpp
  LIBS client_objs)

# Localisation runs on the engine's files and tokenizer: its tests bind the
# linked-in module code to the engine stand-in's tables.
tc_add_gtest(localize_test ${CMAKE_CURRENT_LIST_DIR}/tests/localize_test.cpp LIBS client_objs engine_host)

tc_add_benchmark(utl_bench ${CMAKE_CURRENT_LIST_DIR}/tests/utl_bench.cpp LIBS client_objs)
