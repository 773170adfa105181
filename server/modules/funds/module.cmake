# Sources and tests of the funds module (included by server/CMakeLists.txt).
target_sources(korvex_server_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/routes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ledger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receipts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_seed.cpp)

korvex_test(server_funds_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules_test.cpp
  LIBS korvex_server_lib LABELS server)
korvex_test(server_funds_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/funds_test.cpp
  LIBS korvex_server_testing LABELS "server;db")
