# The weapon prediction model: shared-seed random numbers, the prediction
# helpers, the entity classes, weapon ids and info, the weapon base behaviour
# and the 29 weapon classes with their families' actions. Its tests link the
# module's code and drive it with the engine stand-in's tables.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/seed_random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prediction_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/predicted_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prediction_entities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_rifles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_pistols.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_snipers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_shotguns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_grenades.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_c4_knife.cpp)

tc_add_gtest(seed_random_test ${CMAKE_CURRENT_LIST_DIR}/tests/seed_random_test.cpp
             LIBS client_objs engine_host)
tc_add_gtest(prediction_entities_test ${CMAKE_CURRENT_LIST_DIR}/tests/prediction_entities_test.cpp
             LIBS client_objs engine_host)
tc_add_gtest(weapon_info_test ${CMAKE_CURRENT_LIST_DIR}/tests/weapon_info_test.cpp
             LIBS client_objs engine_host)
tc_add_gtest(weapon_base_test ${CMAKE_CURRENT_LIST_DIR}/tests/weapon_base_test.cpp
             LIBS client_objs engine_host)
# The exported entity members, looked up in the built module by name.
tc_add_gtest(weapon_exports_test ${CMAKE_CURRENT_LIST_DIR}/tests/weapon_exports_test.cpp
             LIBS engine_host)
# The weapon families through a stand-in player, one test program each, and
# every weapon's event in one table.
foreach(family weapon_rifles weapon_pistols weapon_snipers weapon_shotguns weapon_grenades weapon_c4_knife weapon_first_events)
  tc_add_gtest(${family}_test ${CMAKE_CURRENT_LIST_DIR}/tests/${family}_test.cpp
               LIBS client_objs engine_host)
endforeach()
