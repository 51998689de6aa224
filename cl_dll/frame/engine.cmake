# Engine binding: the engine interface tables, the exported entry points and
# the module's start-up; its tests drive the built module through the host.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/module_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_points.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../hud/player_hud_info.cpp)

tc_add_gtest(binding_test ${CMAKE_CURRENT_LIST_DIR}/tests/binding_test.cpp LIBS engine_host)
