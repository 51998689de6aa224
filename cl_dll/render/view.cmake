# View calculation: the V_CalcRefdef export, the first-person and intermission
# views and the view's settings.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/view.cpp)

# The view code linked in, on the engine stand-in with the movement world.
tc_add_gtest(view_test ${CMAKE_CURRENT_LIST_DIR}/tests/view_test.cpp LIBS client_objs engine_host)
# The built module through the engine stand-in: the export and its slot.
tc_add_gtest(view_export_test ${CMAKE_CURRENT_LIST_DIR}/tests/view_export_test.cpp LIBS engine_host)
