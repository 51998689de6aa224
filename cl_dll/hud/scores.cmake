# The scoreboard's board and commands, and the radar.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scoreboard_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/radar.cpp)
