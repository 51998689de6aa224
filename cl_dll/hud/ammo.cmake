# The weapon list, ammunition counters and weapon selection, the crosshairs
# and the pickup history: one element, CHudAmmo, with its tables.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ammo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crosshair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pickup_history.cpp)

# Linked in and bound to the engine stand-in's tables; one program, since
# under Wine each program start is costly.
tc_add_gtest(hud_ammo_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/ammo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/crosshair_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/pickup_history_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ammo_fuzz_test.cpp
  LIBS client_objs engine_host)
target_include_directories(hud_ammo_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests
                           ${CMAKE_CURRENT_LIST_DIR}/../frame/tests)

# The built module driven through the engine stand-in, the menu's pick carried
# by CL_CreateMove.
tc_add_gtest(hud_ammo_module_test ${CMAKE_CURRENT_LIST_DIR}/tests/ammo_module_test.cpp
             LIBS engine_host)
