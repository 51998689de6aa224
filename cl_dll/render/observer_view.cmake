# The spectator, chase and third-person views.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/observer_view.cpp)

# The views linked in, on the engine stand-in with the movement world.
tc_add_gtest(observer_view_test ${CMAKE_CURRENT_LIST_DIR}/tests/observer_view_test.cpp LIBS client_objs engine_host)
# The built module through the engine stand-in: V_CalcRefdef's dispatch.
tc_add_gtest(observer_view_export_test ${CMAKE_CURRENT_LIST_DIR}/tests/observer_view_export_test.cpp LIBS engine_host)
