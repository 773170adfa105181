# Sources and tests of the commerce module (included by server/CMakeLists.txt).
# Time zones come from ICU's time zone database; character sets are
# converted by the C library's iconv.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
target_sources(korvex_server_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_zone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_settlements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_rates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_intake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/intake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_commerce.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_seed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_files.cpp
  # The report pages (README_reports.md).
  ${CMAKE_CURRENT_LIST_DIR}/reports_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reports_settlement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reports_ledgers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reports_rates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_reports_settlement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_reports_ledgers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_reports_rates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_settlement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_settlement_invoices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_tax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_rates.cpp)
target_link_libraries(korvex_server_lib PUBLIC PkgConfig::ICU)

korvex_test(server_commerce_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules_test.cpp
  LIBS korvex_server_lib LABELS server)
korvex_test(server_commerce_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/commerce_test.cpp
  LIBS korvex_server_testing LABELS "server;db")
if(TARGET server_commerce_test)
  target_compile_definitions(server_commerce_test PRIVATE
    KORVEX_COMMERCE_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata")
endif()

korvex_test(server_commerce_reports_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/reports_rules_test.cpp
  LIBS korvex_server_lib LABELS server)
korvex_test(server_commerce_reports_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/reports_test.cpp
  LIBS korvex_server_testing LABELS "server;db")
