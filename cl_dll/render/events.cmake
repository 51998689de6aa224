# Weapon events: the hooks by event file name, the effects they share, the
# weapon handlers and the other events.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/event_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_weapons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_extras.cpp)

# End to end: the built module's hooks played through the engine stand-in over
# its movement world.
tc_add_gtest(weapon_events_test ${CMAKE_CURRENT_LIST_DIR}/tests/weapon_events_test.cpp
             LIBS engine_host)

# The event code linked in: shared effects, weapon handlers and the other
# events against the stand-in's tables and movement world.
tc_add_gtest(weapon_events_unit_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/event_effects_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/event_handlers_test.cpp
  LIBS client_objs engine_host)
