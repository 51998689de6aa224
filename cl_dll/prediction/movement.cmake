# Player movement: the movement record's entry points, materials and footsteps,
# walking, ducking, water, ladders, stuck recovery, observers and projectiles.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/player_move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/move_materials.cpp
  ${CMAKE_CURRENT_LIST_DIR}/move_ground.cpp
  ${CMAKE_CURRENT_LIST_DIR}/move_duck_water.cpp
  ${CMAKE_CURRENT_LIST_DIR}/move_stuck_fly.cpp)

# The built module through its exports in the stand-in's movement world, and
# the movement functions linked in and called one by one.
tc_add_gtest(movement_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/movement_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/movement_unit_test.cpp
  LIBS client_objs engine_host)

tc_add_benchmark(movement_bench ${CMAKE_CURRENT_LIST_DIR}/tests/movement_bench.cpp
                 LIBS client_objs engine_host)
