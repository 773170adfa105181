// Small SQL builders for stores: placeholder lists and batched INSERTs.
// Values are always bound, never spliced into the text.
#pragma once

#include <string>
#include <vector>

#include "db/database.hpp"

namespace korvex::kit {

// "(?, ?, ?)" for n values.
std::string placeholders(size_t n);

// One INSERT per `chunk` rows: `head` names the table and columns up to
// VALUES, each row binds its values in order, `tail` follows the rows (an
// ON CONFLICT clause, or nothing).
void insertRows(db::Connection& c, const std::string& head,
                const std::vector<std::vector<db::Value>>& rows, const std::string& tail = "",
                size_t chunk = 200);

}  // namespace korvex::kit
