# The player's gauges: secondary ammunition, armour, flashlight, geiger counter
# and train; health with damage indicators and corpses; the death notice with
# the console-font text helpers; and the HUD's rand() source.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hud_random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gauges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/health.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/death_notice.cpp)

# Linked in and bound to the engine stand-in's tables; one program, since
# under Wine each program start is costly.
tc_add_gtest(hud_gauges_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/gauges_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/health_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/death_notice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/message_fuzz_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_gauges_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)

# The built module driven through the engine stand-in.
tc_add_gtest(hud_gauges_module_test ${CMAKE_CURRENT_LIST_DIR}/tests/gauges_module_test.cpp
             LIBS engine_host)
