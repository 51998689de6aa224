# Engine binding: the engine interface tables, the exported entry points and
# the module's start-up; its tests drive the built module through the host.
target_sources(client_objs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/module_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entry_points.cpp)
if(WIN32)
  # The class-qualified member exports, which no C declaration can name.
  target_link_options(client_objs INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:${CMAKE_CURRENT_LIST_DIR}/client_exports.def>")
  set_property(TARGET client_objs APPEND PROPERTY
    INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/client_exports.def)
else()
  # Unique symbols would pin the module in memory after dlclose, and the test
  # host reloads it for every case.
  target_compile_options(client_objs PRIVATE -fno-gnu-unique)
  # Library templates instantiated in the module would otherwise be exported.
  target_link_options(client_objs INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/client_exports.map>")
  set_property(TARGET client_objs APPEND PROPERTY
    INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/client_exports.map)
endif()

# End to end through the engine stand-in, and what the binding stores, with the
# module's code linked in.
tc_add_gtest(binding_test ${CMAKE_CURRENT_LIST_DIR}/tests/binding_test.cpp
             LIBS engine_host studio_model_builder)
tc_add_gtest(binding_state_test ${CMAKE_CURRENT_LIST_DIR}/tests/binding_state_test.cpp
             LIBS client_objs engine_host)
tc_add_gtest(menu_exports_test ${CMAKE_CURRENT_LIST_DIR}/tests/menu_exports_test.cpp
             LIBS engine_host)
target_include_directories(menu_exports_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
tc_add_gtest(init_order_test ${CMAKE_CURRENT_LIST_DIR}/tests/init_order_test.cpp
             ${CMAKE_CURRENT_LIST_DIR}/tests/init_order_probe.cpp)
target_include_directories(init_order_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The module's export table, read from the built file natively on both builds.
if(WIN32)
  set(tc_export_check -DKIND=pe -DTOOL=${CMAKE_OBJDUMP})
else()
  set(tc_export_check -DKIND=elf -DTOOL=${CMAKE_NM})
endif()
add_test(NAME client_exports
         COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:client> ${tc_export_check}
                 -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/tests/client_exports.txt
                 -P ${CMAKE_CURRENT_LIST_DIR}/tests/check_exports.cmake)
