# Sources and tests of the coding engine (included by server/CMakeLists.txt).
target_sources(korvex_server_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/routes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/admin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/generate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_seed.cpp)

korvex_test(server_coding_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules_test.cpp
  LIBS korvex_server_lib LABELS server)
korvex_test(server_coding_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/coding_test.cpp
  LIBS korvex_server_testing LABELS "server;db")
# The two-server case starts real korvex-server processes on one PostgreSQL.
if(TARGET server_coding_test)
  add_dependencies(server_coding_test korvex-server)
  target_compile_definitions(server_coding_test PRIVATE
    KORVEX_SERVER_BIN="$<TARGET_FILE:korvex-server>")
endif()
