# Terminal mode: the main loop and output view, rendering, key dispatch, the line
# editor with its history, the scrollback ring and the text helpers.
add_library(telcon_terminal OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/line_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrollback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_buf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8_text.cpp)
target_include_directories(telcon_terminal PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(telcon_terminal PUBLIC ut_common)

tc_add_gtest(scrollback_test ${CMAKE_CURRENT_LIST_DIR}/tests/scrollback_test.cpp
  LIBS telcon_terminal ut_common)
tc_add_gtest(line_edit_test ${CMAKE_CURRENT_LIST_DIR}/tests/line_edit_test.cpp
  LIBS telcon_terminal ut_common)
