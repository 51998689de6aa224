# The player's gauges: secondary ammunition, armour, flashlight, geiger counter
# and train; health with damage indicators and corpses; the death notice with
# the console-font text helpers; and the HUD's rand() source.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hud_random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gauges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/health.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/death_notice.cpp)
