# Sources and tests of the accounting module (included by server/CMakeLists.txt).
target_sources(korvex_server_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/routes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_subjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_periods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_auxiliary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_voucher_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_vouchers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/subjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auxiliary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vouchers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/periods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_subjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_auxiliary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_periods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_vouchers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_voucher_reads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_balances.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_seed.cpp)

korvex_test(server_accounting_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules_test.cpp
  LIBS korvex_server_lib LABELS server)
korvex_test(server_accounting_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/accounting_test.cpp
  LIBS korvex_server_testing LABELS "server;db")
