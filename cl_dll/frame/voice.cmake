# Voice status: the mute exchange with the server and the ban list file; the
# voice HUD with its labels and head sprites, and the game's voice helper.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/voice_ban_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/voice_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/voice_status_hud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/voice_helper.cpp)

# Through the engine stand-in: the built module, and the voice code linked in
# for the operations no export reaches yet.
tc_add_gtest(voice_status_test ${CMAKE_CURRENT_LIST_DIR}/tests/voice_status_test.cpp LIBS engine_host)
tc_add_gtest(voice_state_test ${CMAKE_CURRENT_LIST_DIR}/tests/voice_state_test.cpp
             LIBS client_objs engine_host)
tc_add_gtest(voice_hud_test ${CMAKE_CURRENT_LIST_DIR}/tests/voice_hud_test.cpp LIBS engine_host)
tc_add_gtest(voice_label_test ${CMAKE_CURRENT_LIST_DIR}/tests/voice_label_test.cpp LIBS client_objs)
