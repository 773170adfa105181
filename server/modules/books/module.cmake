# Sources and tests of the books module (included by server/CMakeLists.txt).
# The formula engine, the ledger arithmetic and the report evaluation are pure
# code (korvex_books_core). The rest: the domain (ledgers, balances,
# templates, reports, figures), the store of the module's own tables, the
# route files of each area, and the demo's part.
add_library(korvex_books_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/formula.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ledger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_templates.cpp)
target_link_libraries(korvex_books_core PUBLIC korvex_common)
target_sources(korvex_server_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/figures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ledgers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balances.cpp
  ${CMAKE_CURRENT_LIST_DIR}/templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_ledgers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_balances.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routes_reports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_seed.cpp)
target_link_libraries(korvex_server_lib PUBLIC korvex_books_core)

korvex_test(server_books_formula_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/formula_test.cpp
            LIBS korvex_books_core LABELS server-core)
korvex_test(server_books_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/books_test.cpp
            LIBS korvex_server_testing LABELS "server;db")
