// fund_sequences.
#include "modules/funds/store.hpp"

namespace korvex::funds {

// Returns 1 on the first call for an enterprise, kind and day, then 2, 3 and so on; the
// insert-or-increment and the read of the new value happen in one statement.
int64_t nextSequence(db::Connection& c, int64_t ent, const std::string& kind,
                     const std::string& day) {
    auto r = c.query(
        "INSERT INTO fund_sequences (enterprise_id, kind, day, last_value) VALUES (?, ?, ?, 1) "
        "ON CONFLICT (enterprise_id, kind, day) DO UPDATE SET last_value = "
        "fund_sequences.last_value + 1 RETURNING last_value",
        {ent, kind, day});
    return r.rows.at(0).getInt(0);
}

}  // namespace korvex::funds
