// acc_periods.
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

constexpr const char* kPeriodSelect =
    "SELECT id, code, status, start_date, end_date FROM acc_periods WHERE enterprise_id = ?";

PeriodRow periodRow(const db::Row& r) {
    PeriodRow p;
    p.id = r.getInt(0);
    p.code = r.getString(1);
    p.status = r.getString(2);
    p.start = BusinessDate::parse(r.getString(3)).value_or(BusinessDate());
    p.end = BusinessDate::parse(r.getString(4)).value_or(BusinessDate());
    return p;
}

}  // namespace

std::optional<PeriodRow> periodOfDate(db::Connection& c, int64_t enterpriseId, BusinessDate d) {
    auto r = c.query(std::string(kPeriodSelect) +
                         " AND start_date <= ? AND end_date >= ? ORDER BY start_date LIMIT 1",
                     {enterpriseId, d.toString(), d.toString()});
    if (r.empty()) return std::nullopt;
    return periodRow(r.rows[0]);
}

std::optional<PeriodRow> periodById(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto r = c.query(std::string(kPeriodSelect) + " AND id = ?", {enterpriseId, id});
    if (r.empty()) return std::nullopt;
    return periodRow(r.rows[0]);
}

std::map<int64_t, PeriodRow> periodsById(db::Connection& c, int64_t enterpriseId) {
    std::map<int64_t, PeriodRow> out;
    for (const auto& r : c.query(kPeriodSelect, {enterpriseId}).rows) {
        auto p = periodRow(r);
        out[p.id] = p;
    }
    return out;
}

void refreshCurrentPeriod(db::Connection& c, int64_t enterpriseId) {
    auto r = c.query(
        "SELECT id FROM acc_periods WHERE enterprise_id = ? AND status = 'open' ORDER BY code "
        "LIMIT 1",
        {enterpriseId});
    c.exec("UPDATE acc_periods SET is_current = 0 WHERE enterprise_id = ? AND is_current <> 0",
           {enterpriseId});
    if (!r.empty())
        c.exec("UPDATE acc_periods SET is_current = 1 WHERE enterprise_id = ? AND id = ?",
               {enterpriseId, r.rows[0].getInt(0)});
}

}  // namespace korvex::accounting
