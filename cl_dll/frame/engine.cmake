target_sources(client_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/module_main.cpp)
