# The weapon prediction driver: HUD_PostRunCmd, the one-time set-up of the
# prediction objects and the per-command copy in, weapon run and copy out.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/weapon_prediction.cpp)

# The built module's HUD_PostRunCmd through the engine stand-in; the shot
# spread it expects comes from the linked-in seeded random numbers.
tc_add_gtest(weapon_prediction_test ${CMAKE_CURRENT_LIST_DIR}/tests/weapon_prediction_test.cpp
             LIBS client_objs engine_host)

# The driver linked in: the published command globals, the zoom's field of
# view, the HUD's InitHUD and the local team.
tc_add_gtest(predicted_state_test ${CMAKE_CURRENT_LIST_DIR}/tests/predicted_state_test.cpp
             LIBS client_objs engine_host)

# One HUD_PostRunCmd of a firing rifle; built by ./build.sh bench only.
tc_add_benchmark(weapon_prediction_bench ${CMAKE_CURRENT_LIST_DIR}/tests/weapon_prediction_bench.cpp
                 LIBS client_objs engine_host)
