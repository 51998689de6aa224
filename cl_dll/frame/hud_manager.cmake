# HUD manager, user-message reader, HUD sprite list and drawing helpers, and
# the per-player records with the scoreboard's score and team messages.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hud_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hud_sprites.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hud_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../hud/player_hud_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../hud/scoreboard.cpp)

# The built module driven through the engine stand-in.
tc_add_gtest(hud_manager_test ${CMAKE_CURRENT_LIST_DIR}/tests/hud_manager_test.cpp
             LIBS engine_host build_stamp)

# The HUD code linked in, its globals inspected directly; one program, since
# under Wine each program start is costly.
tc_add_gtest(hud_unit_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/message_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/hud_draw_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/hud_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../hud/tests/player_hud_info_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_unit_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
