# The scoreboard's board and commands, and the radar.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scoreboard_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/radar.cpp)

# Linked in and bound to the engine stand-in's tables, in one program.
tc_add_gtest(hud_scores_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/scoreboard_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/radar_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_scores_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)

# The built module driven through the engine stand-in.
tc_add_gtest(hud_scores_module_test ${CMAKE_CURRENT_LIST_DIR}/tests/scores_module_test.cpp
             LIBS engine_host)
