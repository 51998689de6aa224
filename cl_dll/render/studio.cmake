# Studio model rendering: the general renderer, the animation and bone
# transforms, and the player renderer behind g_StudioRenderer. The model format
# is the decompiler's own header; only that folder joins the include path.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/studio_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/studio_animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_studio_renderer.cpp)
target_include_directories(client_objs PUBLIC ${PROJECT_SOURCE_DIR}/utils/studiorip)

# End to end through the engine stand-in, with fixture models from the
# decompiler's model builder.
tc_add_gtest(studio_renderer_test ${CMAKE_CURRENT_LIST_DIR}/tests/studio_renderer_test.cpp
             LIBS engine_host studio_model_builder)

# BuildBoneTransforms of a 128-bone nine-blend player and the allocations of a
# player draw; built by ./build.sh bench, never part of the test run.
tc_add_benchmark(studio_bench ${CMAKE_CURRENT_LIST_DIR}/tests/studio_bench.cpp
                 LIBS client_objs studio_model_builder)
tc_add_gtest(studio_state_test ${CMAKE_CURRENT_LIST_DIR}/tests/studio_state_test.cpp
             LIBS client_objs engine_host studio_model_builder)
