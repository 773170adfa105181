# Sources and tests of the funds module (included by server/CMakeLists.txt).
target_sources(korvex_server_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/routes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_accounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_journal_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_statistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_payment_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_intake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_receipts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ledger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/journal_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/intake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receipts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_accounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_fee_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_sequences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_payments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_receipts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_seed.cpp)

korvex_test(server_funds_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules_test.cpp
  LIBS korvex_server_lib LABELS server)
korvex_test(server_funds_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/funds_test.cpp
  LIBS korvex_server_testing LABELS "server;db")
