// Nullable columns into JSON: null, or the column's value.
#pragma once

#include <boost/json.hpp>

#include "db/database.hpp"

namespace korvex::kit {

inline boost::json::value nullableInt(const db::Row& r, size_t i) {
    return r.isNull(i) ? boost::json::value(nullptr) : boost::json::value(r.getInt(i));
}
inline boost::json::value nullableText(const db::Row& r, size_t i) {
    return r.isNull(i) ? boost::json::value(nullptr) : boost::json::value(r.getString(i));
}

}  // namespace korvex::kit
