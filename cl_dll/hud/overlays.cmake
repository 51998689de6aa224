# The overlay elements: message of the day, night vision, sniper scope and
# scenario icon.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/motd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/night_vision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sniper_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario.cpp)

# Linked in and bound to the engine stand-in's tables, in one program.
tc_add_gtest(hud_overlays_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/motd_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/night_vision_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/sniper_scope_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/scenario_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_overlays_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)

# The built module driven through the engine stand-in: the input's hooks into
# the message of the day and the elements in their places of the draw order.
tc_add_gtest(hud_overlays_module_test ${CMAKE_CURRENT_LIST_DIR}/tests/overlays_module_test.cpp
             LIBS engine_host)
