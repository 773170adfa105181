# Sources and tests of the example module (included by server/CMakeLists.txt
# once its name is in the module list there).
target_sources(korvex_server_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/routes_notes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_notes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rules.cpp)

korvex_test(server_example_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules_test.cpp
  LIBS korvex_server_lib LABELS server)
