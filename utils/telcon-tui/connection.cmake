# Command line, TELCON connection and the console/socket platform layer, with
# the test support that the tests of every concern share: the fake TELCON
# server and the child process runner.
set(TC_TUI ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  set(tc_platform_backend ${TC_TUI}/platform_win32.cpp)
else()
  set(tc_platform_backend ${TC_TUI}/platform_posix.cpp)
endif()

add_library(telcon_connection OBJECT
  ${TC_TUI}/command_line.cpp
  ${TC_TUI}/error_text.cpp
  ${TC_TUI}/key_queue.cpp
  ${TC_TUI}/stdin_channel.cpp
  ${TC_TUI}/telcon_conn.cpp
  ${TC_TUI}/vt_keys.cpp
  ${tc_platform_backend})
target_include_directories(telcon_connection PUBLIC ${TC_TUI})
target_link_libraries(telcon_connection PUBLIC ut_common)
if(WIN32)
  target_link_libraries(telcon_connection PUBLIC ws2_32)
else()
  find_package(Threads REQUIRED)
  target_link_libraries(telcon_connection PUBLIC Threads::Threads)
endif()

# Test support: the fake server, in-process or as the fake_telcon program.
if(WIN32)
  set(tc_test_socket ${TC_TUI}/tests/test_socket_win32.cpp)
else()
  set(tc_test_socket ${TC_TUI}/tests/test_socket_posix.cpp)
endif()
add_library(fake_telcon_server STATIC
  ${TC_TUI}/tests/fake_telcon_server.cpp
  ${tc_test_socket})
target_include_directories(fake_telcon_server PUBLIC ${TC_TUI}/tests)
if(WIN32)
  target_link_libraries(fake_telcon_server PUBLIC ws2_32)
else()
  target_link_libraries(fake_telcon_server PUBLIC Threads::Threads)
endif()
add_executable(fake_telcon ${TC_TUI}/tests/fake_telcon_main.cpp)
target_link_libraries(fake_telcon PRIVATE fake_telcon_server)

# Test support: a built program run as a child on pipes.
if(WIN32)
  set(tc_child_backend ${TC_TUI}/tests/child_process_win32.cpp)
else()
  set(tc_child_backend ${TC_TUI}/tests/child_process_posix.cpp)
endif()
add_library(child_process STATIC ${TC_TUI}/tests/child_process.cpp ${tc_child_backend})
target_include_directories(child_process PUBLIC ${TC_TUI}/tests)
if(NOT WIN32)
  target_link_libraries(child_process PUBLIC Threads::Threads)
endif()

tc_add_gtest(command_line_test ${TC_TUI}/tests/command_line_test.cpp
  LIBS telcon_connection telcon_terminal)
tc_add_gtest(key_decode_test ${TC_TUI}/tests/key_decode_test.cpp
  LIBS telcon_connection telcon_terminal)
tc_add_gtest(platform_test ${TC_TUI}/tests/platform_test.cpp
  LIBS telcon_connection telcon_terminal)
tc_add_gtest(telcon_conn_test ${TC_TUI}/tests/telcon_conn_test.cpp
  LIBS telcon_connection telcon_terminal fake_telcon_server)
target_compile_definitions(command_line_test PRIVATE TELCON_TUI_PATH="$<TARGET_FILE:telcon-tui>")
add_dependencies(command_line_test telcon-tui)

# The platform layer driven from outside: behind pipes in MCP mode on both
# configurations, in a pseudo-terminal on POSIX.
add_executable(platform_probe ${TC_TUI}/tests/platform_probe.cpp)
target_link_libraries(platform_probe PRIVATE telcon_connection telcon_terminal)
tc_add_gtest(platform_probe_test ${TC_TUI}/tests/platform_probe_test.cpp LIBS child_process)
add_dependencies(platform_probe_test platform_probe)

# The fake_telcon program as end-to-end tests run it.
tc_add_gtest(fake_telcon_test ${TC_TUI}/tests/fake_telcon_test.cpp
  LIBS telcon_connection telcon_terminal fake_telcon_server child_process)
add_dependencies(fake_telcon_test fake_telcon)
if(NOT WIN32)
  tc_add_gtest(console_posix_test ${TC_TUI}/tests/console_posix_test.cpp LIBS util)
  target_compile_definitions(console_posix_test PRIVATE PLATFORM_PROBE_PATH="$<TARGET_FILE:platform_probe>")
  add_dependencies(console_posix_test platform_probe)
endif()

tc_add_benchmark(telcon_conn_bench ${TC_TUI}/tests/telcon_conn_bench.cpp
  LIBS telcon_connection telcon_terminal fake_telcon_server)
