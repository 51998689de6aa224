# The module's particle system (particles, the list, forces, frustum and the
# manager), the weather that feeds it and the triangle hooks that run both.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/particle_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/particle_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weather.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weather_particles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tri_hooks.cpp)

# The particles with the module's code linked in, against the engine stand-in;
# the weather end to end through the loaded module.
tc_add_gtest(particles_test ${CMAKE_CURRENT_LIST_DIR}/tests/particles_test.cpp
             LIBS client_objs engine_host)
tc_add_gtest(weather_test ${CMAKE_CURRENT_LIST_DIR}/tests/weather_test.cpp LIBS engine_host)

# UpdateAndDraw at 1,000, 10,000 and 100,000 particles against the counting
# stand-in, with the allocations of a steady frame; built by ./build.sh bench.
tc_add_benchmark(particles_bench ${CMAKE_CURRENT_LIST_DIR}/tests/particles_bench.cpp
                 LIBS client_objs engine_host)
