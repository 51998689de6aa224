# The weapon list, ammunition counters and weapon selection, the crosshairs
# and the pickup history: one element, CHudAmmo, with its tables.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ammo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crosshair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pickup_history.cpp)
