# Sources and tests of the books module (included by server/CMakeLists.txt).
# The formula engine and the ledger arithmetic are pure code.
add_library(korvex_books_core STATIC ${CMAKE_CURRENT_LIST_DIR}/formula.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/ledger.cpp)
target_link_libraries(korvex_books_core PUBLIC korvex_common)
target_sources(korvex_server_lib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/routes.cpp)
target_link_libraries(korvex_server_lib PUBLIC korvex_books_core)

korvex_test(server_books_formula_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/formula_test.cpp
            LIBS korvex_books_core LABELS server-core)
