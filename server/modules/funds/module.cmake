# Sources and tests of the funds module (included by server/CMakeLists.txt).
target_sources(korvex_server_lib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/routes.cpp)
