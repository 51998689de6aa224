# Terminal mode: the main loop and output view, rendering, key dispatch, the line
# editor with its history, the scrollback ring and the text helpers.
add_library(telcon_terminal OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/line_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrollback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_buf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tui_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tui_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tui_render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8_text.cpp)
target_include_directories(telcon_terminal PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(telcon_terminal PUBLIC ut_common telcon_connection)

set(tc_terminal_tests ${CMAKE_CURRENT_LIST_DIR}/tests)
foreach(test scrollback line_edit tui_view tui_render tui_keys)
  tc_add_gtest(${test}_test ${tc_terminal_tests}/${test}_test.cpp
    LIBS telcon_terminal telcon_connection ut_common)
endforeach()

# The built program in a real pseudo-terminal (tmux) against the fake server.
if(NOT WIN32)
  tc_add_gtest(tui_e2e_test ${tc_terminal_tests}/tui_e2e_test.cpp LIBS fake_telcon_server)
  target_compile_definitions(tui_e2e_test PRIVATE TELCON_TUI_PATH="$<TARGET_FILE:telcon-tui>")
  add_dependencies(tui_e2e_test telcon-tui)
endif()

tc_add_benchmark(tui_render_bench ${tc_terminal_tests}/tui_render_bench.cpp
  LIBS telcon_terminal telcon_connection ut_common)

# Flood benchmark: the built program in a pseudo-terminal (never run by CTest).
if(TC_BENCHMARKS AND NOT CMAKE_CROSSCOMPILING)
  add_executable(tui_flood_bench ${tc_terminal_tests}/tui_flood_bench.cpp)
  target_link_libraries(tui_flood_bench PRIVATE util Threads::Threads)
  target_compile_definitions(tui_flood_bench PRIVATE TELCON_TUI_PATH="$<TARGET_FILE:telcon-tui>")
  add_dependencies(tui_flood_bench telcon-tui)
endif()
