# The spectator, chase and third-person views.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/observer_view.cpp)
