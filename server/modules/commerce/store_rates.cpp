// com_published_rates, com_own_rates.
#include "common/time.hpp"
#include "modules/commerce/reads.hpp"
#include "modules/commerce/store.hpp"

namespace korvex::commerce {

// Keeps one published rate per enterprise, currency and day. Publishing the same day again
// overwrites per100 and published_at instead of adding a row.
void upsertPublishedRate(db::Connection& c, int64_t ent, const std::string& currency,
                         const BusinessDate& day, Rate per100, int64_t publishedAt) {
    c.exec(
        "INSERT INTO com_published_rates (enterprise_id, currency, day, per100, published_at) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT (enterprise_id, currency, day) DO UPDATE SET "
        "per100 = excluded.per100, published_at = excluded.published_at",
        {ent, currency, day.toString(), per100.units(), publishedAt});
}

// Keeps one own rate per enterprise and currency, replacing any earlier one. updated_by is NULL
// when no user is given.
void setOwnRate(db::Connection& c, int64_t ent, const std::string& currency, Rate per100,
                std::optional<int64_t> userId) {
    c.exec(
        "INSERT INTO com_own_rates (enterprise_id, currency, per100, updated_at, updated_by) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT (enterprise_id, currency) DO UPDATE SET "
        "per100 = excluded.per100, updated_at = excluded.updated_at, "
        "updated_by = excluded.updated_by",
        {ent, currency, per100.units(), nowMillis(), userId ? db::Value(*userId) : db::null()});
}

// True when a row was deleted, false when the enterprise had no own rate for that currency.
bool deleteOwnRate(db::Connection& c, int64_t ent, const std::string& currency) {
    return c.exec("DELETE FROM com_own_rates WHERE enterprise_id = ? AND currency = ?",
                  {ent, currency}) > 0;
}

// Loads both rate tables for the enterprise into memory with one query each. Later conversions
// then run without touching the database.
RateBook RateBook::load(db::Connection& c, int64_t ent) {
    RateBook b;
    for (const auto& r :
         c.query("SELECT currency, per100 FROM com_own_rates WHERE enterprise_id = ?", {ent}).rows)
        b.own_.emplace(r.getString(0), Rate::fromUnits(r.getInt(1)));
    // Rows arrive sorted by currency and then day text, so each currency's series is filled in
    // that day order. A row whose day does not parse is skipped.
    for (const auto& r : c.query("SELECT currency, day, per100 FROM com_published_rates "
                                 "WHERE enterprise_id = ? ORDER BY currency, day",
                                 {ent})
                             .rows)
        if (auto day = BusinessDate::parse(r.getString(1)))
            b.published_[r.getString(0)].push_back({*day, Rate::fromUnits(r.getInt(2))});
    return b;
}

std::optional<Rate> RateBook::ownRate(const std::string& currency) const {
    auto it = own_.find(currency);
    if (it == own_.end()) return std::nullopt;
    return it->second;
}

// A currency with no published rates is passed an empty series, which leaves only the own rate to
// work with. Each failed conversion increments notConverted_, which is why this method is not
// const.
std::optional<Money> RateBook::toCny(Money amount, const std::string& currency,
                                     const BusinessDate& day) {
    auto pub = published_.find(currency);
    std::span<const DatedRate> series;
    if (pub != published_.end()) series = pub->second;
    auto out = commerce::toCny(amount, currency, day, ownRate(currency), series);
    if (!out) ++notConverted_;
    return out;
}

}  // namespace korvex::commerce
