// The statistics of the accounts page: this month's flows, the line chart
// and the expense pie. Read from the day and month totals only.
#include "modules/funds/journal.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// The "YYYY-MM" prefix of a date, the month form currenciesInvolved and expenseByItem take:
// 2024-02-29 gives "2024-02".
std::string monthText(const BusinessDate& d) {
    return d.toString().substr(0, 7);
}

// The currencies an answer over all accounts involves, in list order.
std::vector<std::string> involvedCurrencies(db::Database& db, int64_t enterpriseId,
                                            const std::string& fromMonth,
                                            const std::string& toMonth) {
    return orderedCurrencies(currenciesInvolved(db, enterpriseId, fromMonth, toMonth));
}

// The filter of a statistics call and its period: one account, or all
// accounts in one currency.
std::pair<JournalFilter, Period> statisticsScope(db::Database& db, int64_t enterpriseId,
                                                 const JournalQuery& q,
                                                 const std::optional<Period>& period) {
    // The filter is resolved before the period is checked, so an account or currency refusal comes
    // before the period refusal.
    auto resolved = resolveFilter(db, enterpriseId, q);
    if (!resolved) refuse(resolved.refusal());
    auto filter = resolved.value();
    if (!period) refuseInvalid("统计期间不正确（year 为四位年份，month 为 1–12）");
    // Without one account every account is summed, so a single currency must be fixed: the asked
    // one, or the only one involved over the period's months.
    if (!filter.account) {
        auto choice = statisticsCurrency(
            filter.currency, involvedCurrencies(db, enterpriseId, monthText(period->first()),
                                                monthText(period->last())));
        if (!choice.currency) refuseInvalid(choice.error);
        // Writing the chosen currency into the filter keeps the chart's queries to that one
        // currency.
        filter.currency = choice.currency;
    }
    return {filter, *period};
}

}  // namespace

Outcome<std::vector<CurrencyFlow>> monthFlows(db::Database& db, int64_t enterpriseId,
                                              const JournalQuery& q) {
    return attempt([&] {
        auto resolved = resolveFilter(db, enterpriseId, q);
        if (!resolved) refuse(resolved.refusal());
        const auto& filter = resolved.value();
        auto today = todayLocal();
        // Always the current local month, which is why outinsum takes no period.
        Period month{today.year(), today.month()};
        auto sums = flowsByCurrency(db, enterpriseId, filter, month.first(), month.last());
        std::vector<std::string> codes;
        // When filter.single() gives a code, only that code is answered; otherwise each currency
        // involved this month gets a row.
        if (auto one = filter.single())
            codes = {*one};
        else
            codes = involvedCurrencies(db, enterpriseId, monthText(month.first()),
                                       monthText(month.first()));
        // With nothing involved a CNY row is still returned, so the route always has at least one
        // flow.
        if (codes.empty()) codes = {"CNY"};
        std::vector<CurrencyFlow> out;
        out.reserve(codes.size());
        // operator[] default-constructs the income and expense of a currency without flows this
        // month instead of failing.
        for (const auto& code : codes) out.push_back({code, sums[code].first, sums[code].second});
        return out;
    });
}

Outcome<std::vector<BucketFlow>> lineFlows(db::Database& db, int64_t enterpriseId,
                                           const JournalQuery& q,
                                           const std::optional<Period>& asked) {
    return attempt([&] {
        auto [filter, period] = statisticsScope(db, enterpriseId, q, asked);
        // One slot per bucket plus slot 0, so a bucket number indexes directly and slot 0 stays
        // empty.
        std::vector<BucketFlow> out(period.buckets() + 1);
        for (const auto& flow : periodFlows(db, enterpriseId, filter, period)) {
            const auto& key = flow.key;
            // A month key ("2024-03") gets "-01" so both key kinds parse; in a 2024 year period
            // 2024-03-01 lands in bucket 3.
            auto d = BusinessDate::parse(key.size() == 7 ? key + "-01" : key);
            if (!d) continue;
            int b = period.bucketOf(*d);
            // Unparseable keys and days outside the period are skipped, not counted.
            if (b <= 0) continue;
            out[b].income += flow.income;
            out[b].expense += flow.expense;
        }
        return out;
    });
}

Outcome<std::vector<FeeSlice>> expenseSlices(db::Database& db, int64_t enterpriseId,
                                             const JournalQuery& q,
                                             const std::optional<Period>& asked) {
    return attempt([&] {
        auto [filter, period] = statisticsScope(db, enterpriseId, q, asked);
        // The pie reads item totals by month: a month period covers that month, a year period
        // January to December.
        return expenseByItem(db, enterpriseId, filter, monthText(period.first()),
                             monthText(period.last()));
    });
}

}  // namespace korvex::funds
