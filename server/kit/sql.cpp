/*
 * Builds placeholder groups and splits a row list into multi-row INSERT statements whose values
 * are bound in row order.
 */
#include "kit/sql.hpp"

#include <algorithm>

namespace korvex::kit {

std::string placeholders(size_t n) {
    std::string s = "(";
    // n = 3 gives "(?, ?, ?)", and n = 0 gives "()".
    for (size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
    return s + ")";
}

void insertRows(db::Connection& c, const std::string& head,
                const std::vector<std::vector<db::Value>>& rows, const std::string& tail,
                size_t chunk) {
    // With 450 rows and chunk 200, three statements cover rows 0–199, 200–399 and 400–449; with no
    // rows, no statement runs.
    for (size_t i = 0; i < rows.size(); i += chunk) {
        size_t n = std::min(chunk, rows.size() - i);
        std::string sql = head + " VALUES ";
        std::vector<db::Value> params;
        for (size_t k = 0; k < n; ++k) {
            const auto& row = rows[i + k];
            sql += (k ? ", " : "") + placeholders(row.size());
            params.insert(params.end(), row.begin(), row.end());
        }
        c.exec(sql + tail, params);
    }
}

}  // namespace korvex::kit
