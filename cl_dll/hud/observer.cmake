# The spectator element: modes, director messages and commands.
target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/observer_hud.cpp
               ${CMAKE_CURRENT_LIST_DIR}/director.cpp)
