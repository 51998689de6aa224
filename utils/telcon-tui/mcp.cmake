# MCP server mode: JSON reader and writer, console log, server loop and tools.
add_library(telcon_mcp OBJECT
  ${CMAKE_CURRENT_SOURCE_DIR}/json.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/console_log.cpp)
target_include_directories(telcon_mcp PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(telcon_mcp PUBLIC ut_common)

tc_add_gtest(json_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/json_test.cpp LIBS telcon_mcp)
tc_add_gtest(console_log_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/console_log_test.cpp LIBS telcon_mcp)
