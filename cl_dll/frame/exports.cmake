# Interface registry, client exports and the menu library: CreateInterface, the
# object the menu library asks the client, and the module helpers over the
# platform's module loader.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/interface_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_client_exports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_helpers.cpp)
if(WIN32)
  target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/module_sys_win32.cpp)
else()
  target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/module_sys_posix.cpp)
  target_link_libraries(client_objs PUBLIC ${CMAKE_DL_LIBS})
endif()

# Through the engine stand-in: the registry, the exports object by raw slot and
# the menu library's connection; the module helpers with the module's code
# linked in, over the stand-in's second module.
tc_add_gtest(client_exports_test ${CMAKE_CURRENT_LIST_DIR}/tests/client_exports_test.cpp LIBS engine_host)
tc_add_gtest(module_helpers_test ${CMAKE_CURRENT_LIST_DIR}/tests/module_helpers_test.cpp
             LIBS client_objs engine_host)
