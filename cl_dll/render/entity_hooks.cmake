# The entity hooks: player-state and prediction-data transfers, the observer
# state, the draw decision, studio model events and temporary entities.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/entity_hooks.cpp)

# The built module's hooks driven through the engine stand-in.
tc_add_gtest(entity_hooks_test ${CMAKE_CURRENT_LIST_DIR}/tests/entity_hooks_test.cpp
             ${CMAKE_CURRENT_LIST_DIR}/tests/temp_entity_test.cpp LIBS engine_host)
target_include_directories(entity_hooks_test PRIVATE ${PROJECT_SOURCE_DIR}/utils/studiorip)
