# The spectator's overview map.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/overview_map.cpp)

# Linked in and bound to the engine stand-in's tables, in one program: the
# spectator's overview methods are driven directly.
tc_add_gtest(hud_overview_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/overview_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/overview_draw_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_overview_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)
