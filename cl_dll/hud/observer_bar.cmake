# The spectator bar: the observer's bars, status block, target text and touch
# menus, with the two health messages.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/observer_bar.cpp)

# Linked in and bound to the engine stand-in's tables, in one program.
tc_add_gtest(hud_observer_bar_test ${CMAKE_CURRENT_LIST_DIR}/tests/observer_bar_test.cpp
             LIBS client_objs engine_host)
target_include_directories(hud_observer_bar_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)

# The built module driven through the engine stand-in.
tc_add_gtest(hud_observer_bar_module_test
             ${CMAKE_CURRENT_LIST_DIR}/tests/observer_bar_module_test.cpp LIBS engine_host)
