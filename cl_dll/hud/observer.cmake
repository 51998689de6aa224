# The spectator element: modes, director messages and commands.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/observer_hud.cpp
               ${CMAKE_CURRENT_LIST_DIR}/director.cpp)

# Linked in and bound to the engine stand-in's tables, in one program.
tc_add_gtest(hud_observer_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/observer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/director_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_observer_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)

# The built module driven through the engine stand-in.
tc_add_gtest(hud_observer_module_test ${CMAKE_CURRENT_LIST_DIR}/tests/observer_module_test.cpp
             LIBS engine_host)
