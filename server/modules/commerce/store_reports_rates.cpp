// Reads of com_published_rates and com_own_rates for the reports and the rate
// page (the writes are the module's store: setOwnRate, deleteOwnRate).
#include <map>

#include "modules/commerce/store_reports.hpp"

namespace korvex::commerce {

// Builds, per currency, the rate in force when the range opens plus every rate published inside
// it, and hands them to ReportRates in ascending currency order. The rate in force at the start is
// the latest day strictly before from. Example: rates published on days 2 and 9 of a month, range
// days 5 to 12. The first query yields day 2 and the second yields day 9. A currency with nothing
// before from contributes only its in-range days.
ReportRates reportRates(db::Database& db, int64_t ent, const BusinessDate& from,
                        const BusinessDate& to) {
    // Per currency the last day before the range (the rate that holds at its
    // start), then the days of the range.
    std::map<std::string, std::vector<std::pair<BusinessDate, Rate>>> days;
    // Rows whose day string does not parse are skipped. The currency still gets a map entry only
    // if at least one of its rows parses.
    auto add = [&](const db::Result& r) {
        for (const auto& row : r.rows)
            if (auto d = BusinessDate::parse(row.getString(1)))
                days[row.getString(0)].emplace_back(*d, Rate::fromUnits(row.getInt(2)));
    };
    // This query must run before the in-range one. Each currency's vector then starts with its
    // pre-range day, and the second query's ORDER BY day keeps the rest ascending.
    add(
        db.query("SELECT r.currency, r.day, r.per100 FROM com_published_rates r"
                 " JOIN (SELECT currency, MAX(day) AS last_day FROM com_published_rates"
                 "  WHERE enterprise_id = ? AND day < ? GROUP BY currency) b"
                 "  ON b.currency = r.currency AND b.last_day = r.day"
                 " WHERE r.enterprise_id = ?",
                 {ent, from.toString(), ent}));
    add(
        db.query("SELECT currency, day, per100 FROM com_published_rates"
                 " WHERE enterprise_id = ? AND day >= ? AND day <= ? ORDER BY currency, day",
                 {ent, from.toString(), to.toString()}));
    ReportRates out;
    for (const auto& [currency, list] : days)
        for (const auto& [d, rate] : list) out.addPublished(currency, d, rate);
    // Own rates are applied only after every published rate has been added, whatever the range
    // holds.
    for (const auto& o : ownRates(db, ent)) out.setOwn(o.currency, o.per100);
    return out;
}

// Returns the rate in force on day, which is the latest published day on or before it. This bound
// is inclusive, unlike reportRates' strict bound. Currencies with no rate published up to that day
// are absent rather than zero.
std::vector<PublishedRate> publishedRatesOn(db::Database& db, int64_t ent,
                                            const BusinessDate& day) {
    std::vector<PublishedRate> out;
    for (const auto& r :
         db.query("SELECT r.currency, r.day, r.per100 FROM com_published_rates r"
                  " JOIN (SELECT currency, MAX(day) AS last_day FROM com_published_rates"
                  "  WHERE enterprise_id = ? AND day <= ? GROUP BY currency) b"
                  "  ON b.currency = r.currency AND b.last_day = r.day"
                  " WHERE r.enterprise_id = ? ORDER BY r.currency",
                  {ent, day.toString(), ent})
             .rows)
        if (auto d = BusinessDate::parse(r.getString(1)))
            out.push_back({r.getString(0), *d, Rate::fromUnits(r.getInt(2))});
    return out;
}

namespace {

constexpr const char* kOwnColumns = "SELECT id, currency, per100, updated_at FROM com_own_rates";

// Field order follows the column order of kOwnColumns; the last column is updated_at.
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

// Matches on enterprise and id together, so an id that belongs to another enterprise gives nullopt
// just like a missing one.
std::optional<OwnRate> ownRateById(db::Connection& c, int64_t ent, int64_t id) {
    auto r = c.query(std::string(kOwnColumns) + " WHERE enterprise_id = ? AND id = ?", {ent, id});
    if (r.empty()) return std::nullopt;
    return ownOf(r.rows[0]);
}

}  // namespace korvex::commerce
