// Reads of com_published_rates and com_own_rates for the reports and the rate
// page (the writes are the module's store: setOwnRate, deleteOwnRate).
#include "modules/commerce/store_reports.hpp"

namespace korvex::commerce {

ReportRates reportRates(db::Database& db, int64_t ent, const BusinessDate& from,
                        const BusinessDate& to) {
    ReportRates out;
    // The days of the range and, per currency, the last day before it: the
    // rate that holds at its start. Ordered by currency and day.
    for (const auto& r :
         db.query("SELECT currency, day, per100 FROM com_published_rates r"
                  " WHERE r.enterprise_id = ? AND r.day <= ? AND (r.day >= ? OR r.day = ("
                  "  SELECT MAX(x.day) FROM com_published_rates x WHERE x.enterprise_id = ?"
                  "  AND x.currency = r.currency AND x.day < ?))"
                  " ORDER BY currency, day",
                  {ent, to.toString(), from.toString(), ent, from.toString()})
             .rows)
        if (auto d = BusinessDate::parse(r.getString(1)))
            out.addPublished(r.getString(0), *d, Rate::fromUnits(r.getInt(2)));
    for (const auto& o : ownRates(db, ent)) out.setOwn(o.currency, o.per100);
    return out;
}

std::vector<PublishedRate> publishedRatesOn(db::Database& db, int64_t ent,
                                            const BusinessDate& day) {
    std::vector<PublishedRate> out;
    for (const auto& r :
         db.query("SELECT r.currency, r.day, r.per100 FROM com_published_rates r"
                  " WHERE r.enterprise_id = ? AND r.day = (SELECT MAX(x.day) FROM"
                  "  com_published_rates x WHERE x.enterprise_id = ? AND x.currency = r.currency"
                  "  AND x.day <= ?) ORDER BY r.currency",
                  {ent, ent, day.toString()})
             .rows)
        if (auto d = BusinessDate::parse(r.getString(1)))
            out.push_back({r.getString(0), *d, Rate::fromUnits(r.getInt(2))});
    return out;
}

namespace {

constexpr const char* kOwnColumns = "SELECT id, currency, per100, updated_at FROM com_own_rates";

OwnRate ownOf(const db::Row& r) {
    return {r.getInt(0), r.getString(1), Rate::fromUnits(r.getInt(2)), r.getInt(3)};
}

}  // namespace

std::vector<OwnRate> ownRates(db::Database& db, int64_t ent) {
    std::vector<OwnRate> out;
    for (const auto& r :
         db.query(std::string(kOwnColumns) + " WHERE enterprise_id = ? ORDER BY currency", {ent})
             .rows)
        out.push_back(ownOf(r));
    return out;
}

std::optional<OwnRate> ownRateById(db::Connection& c, int64_t ent, int64_t id) {
    auto r = c.query(std::string(kOwnColumns) + " WHERE enterprise_id = ? AND id = ?", {ent, id});
    if (r.empty()) return std::nullopt;
    return ownOf(r.rows[0]);
}

}  // namespace korvex::commerce
