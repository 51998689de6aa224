# The round state and the radio: the round timer, progress bar and money
# display, the radio element with the radio sound player, and the outlined box
# that the progress bar, spectator bar and message of the day draw.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/outline_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/radio.cpp)

# Linked in and bound to the engine stand-in's tables, in one program.
tc_add_gtest(hud_round_status_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/outline_box_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/round_timer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/progress_bar_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/money_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/radio_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/round_status_fuzz_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_round_status_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)

# The built module driven through the engine stand-in.
tc_add_gtest(hud_round_status_module_test
             ${CMAKE_CURRENT_LIST_DIR}/tests/round_status_module_test.cpp LIBS engine_host)
