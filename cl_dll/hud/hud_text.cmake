# The HUD's text elements: text messages with the '#' key expansion, titles and
# centre texts, the text and touch menus, the chat lines, the status icons and
# the status bar.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/text_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/say_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status.cpp)

# Linked in and bound to the engine stand-in's tables; one program, since
# under Wine each program start is costly.
tc_add_gtest(hud_text_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/text_message_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/title_message_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/menu_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/say_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/status_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/text_fuzz_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_text_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)

# The built module driven through the engine stand-in.
tc_add_gtest(hud_text_module_test ${CMAKE_CURRENT_LIST_DIR}/tests/text_module_test.cpp
             LIBS engine_host)
