# MCP server mode: JSON reader and writer, console log, server loop and tools.
set(TC_MCP ${CMAKE_CURRENT_LIST_DIR})
add_library(telcon_mcp OBJECT
  ${TC_MCP}/json.cpp
  ${TC_MCP}/console_log.cpp
  ${TC_MCP}/mcp_server.cpp
  ${TC_MCP}/mcp_tools.cpp)
target_include_directories(telcon_mcp PUBLIC ${TC_MCP})
target_link_libraries(telcon_mcp PUBLIC ut_common telcon_connection)

# Objects are not linked transitively: each test names the libraries that
# telcon_mcp's objects need.
set(tc_mcp_libs telcon_mcp telcon_connection telcon_terminal)
tc_add_gtest(json_test ${TC_MCP}/tests/json_test.cpp LIBS ${tc_mcp_libs})
tc_add_gtest(console_log_test ${TC_MCP}/tests/console_log_test.cpp LIBS ${tc_mcp_libs})
tc_add_gtest(mcp_session_test ${TC_MCP}/tests/mcp_session_test.cpp LIBS ${tc_mcp_libs})
tc_add_gtest(mcp_rpc_test ${TC_MCP}/tests/mcp_rpc_test.cpp LIBS child_process fake_telcon_server ut_common)
add_dependencies(mcp_rpc_test telcon-tui)

# The official MCP SDK as a client; ./build.sh test installs it under build/mcp-sdk.
set(TC_MCP_SDK_DIR ${CMAKE_SOURCE_DIR}/build/mcp-sdk CACHE PATH "npm prefix holding @modelcontextprotocol/sdk")
if(NOT CMAKE_CROSSCOMPILING)
  find_program(TC_NODE node)
  if(TC_NODE)
    add_test(NAME mcp_sdk_client
             COMMAND ${TC_NODE} ${TC_MCP}/tests/mcp_client/sdk_client_test.cjs
                     $<TARGET_FILE:telcon-tui> $<TARGET_FILE:fake_telcon> ${TC_MCP_SDK_DIR})
    # 77: the SDK is not installed, so the test is reported as skipped.
    set_tests_properties(mcp_sdk_client PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  endif()
endif()

tc_add_benchmark(mcp_bench ${TC_MCP}/tests/mcp_bench.cpp LIBS child_process fake_telcon_server)
