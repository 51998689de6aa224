# Key buttons and user commands, the third-person camera with the cursor
# position behind it, and the event-driven input backend.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/key_buttons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_pos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_backend.cpp)
if(WIN32)
  target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cursor_pos_win32.cpp)
  target_link_libraries(client_objs PUBLIC user32)
else()
  target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cursor_pos_posix.cpp)
endif()

# The built module driven through the engine stand-in: registration, buttons,
# user commands, events and the exports.
tc_add_gtest(input_test ${CMAKE_CURRENT_LIST_DIR}/tests/input_test.cpp LIBS engine_host)

# The input code linked in, the cursor on its stand-in: the camera, binding
# expansion and the dead player's angles.
tc_add_gtest(input_unit_test
  ${CMAKE_CURRENT_LIST_DIR}/tests/camera_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/input_unit_test.cpp
  LIBS client_objs engine_host)
