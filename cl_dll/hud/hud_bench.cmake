# Cross-cutting HUD checks: one HUD_Redraw of a busy frame of the built module
# (built by ./build.sh bench, never run by CTest) and random payloads to every
# user message the module hooks.
tc_add_benchmark(hud_redraw_bench ${CMAKE_CURRENT_LIST_DIR}/tests/hud_redraw_bench.cpp
                 LIBS engine_host)
if(TARGET hud_redraw_bench)
  target_include_directories(hud_redraw_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
endif()

# The built module through the engine stand-in: every message it hooked, from
# the stand-in's registry, with seeded random payloads for a bounded time.
tc_add_gtest(hud_module_fuzz_test ${CMAKE_CURRENT_LIST_DIR}/tests/module_fuzz_test.cpp
             LIBS engine_host)
target_include_directories(hud_module_fuzz_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
