# The observer state that the entity hooks and the spectator write and the
# input, movement, view and HUD code read.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/observer_state.cpp)
