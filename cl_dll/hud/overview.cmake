# The spectator's overview map.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/overview_map.cpp)
