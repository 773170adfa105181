// The settlement reports: overview, summary aggregation, the list summaries,
// the monthly settlement totals and the marketplace tree.
#include <algorithm>

#include "common/local_time.hpp"
#include "modules/commerce/reports.hpp"

namespace korvex::commerce {

namespace {

std::optional<BusinessDate> dayOf(const std::string& text) {
    // Keeps the first ten characters of a date or timestamp text and parses them as a day, so
    // "2025-01-05T08:00" and "2025-01-05" give the same day; shorter text gives no day, and
    // callers then skip the row or count it as unconverted.
    return text.size() >= 10 ? BusinessDate::parse(std::string_view(text).substr(0, 10))
                             : std::nullopt;
}

}  // namespace

// ---- Overview ----------------------------------------------------------------

Outcome<MonthlyOverview> monthlyOverview(db::Database& db, int64_t ent,
                                         const std::optional<std::string>& fromMonth,
                                         const std::optional<std::string>& toMonth,
                                         const BusinessDate& today) {
    // reportMonths fills in whatever the caller leaves out from the latest month holding totals
    // and from today; with neither month given, the tests expect the twelve months that end at
    // that latest month. A bad or reversed range comes back as a refusal and is passed on
    // unchanged.
    auto range = reportMonths(fromMonth, toMonth, latestTotalsMonth(db, ent), today);
    if (!range) return range.refusal();
    MonthlyOverview out;
    out.range = range.value();
    // The rates are loaded once for the whole span, from the first day of the first month to the
    // last day of the last month, so every per-day lookup below falls inside what was loaded.
    BusinessDate first = out.range.from.first(), last = out.range.to.last();
    auto rates = reportRates(db, ent, first, last);

    std::map<std::string, CategoryFold> folds;  // month → fold
    // Each day-and-category sum is converted to CNY at the rate of its own day, not its month, and
    // then folded into its month. A sum with no rate is counted by currency and line count in
    // missing, so it shows as unconverted instead of vanishing. A sum whose day does not parse is
    // skipped without being counted.
    for (const auto& s : dayCategorySums(db, ent, first, last)) {
        auto d = dayOf(s.day);
        if (!d) continue;
        if (auto cny = rates.toCny(s.amount, s.currency, *d))
            folds[Month::of(*d).toString()].add(s.key, *cny);
        else
            out.missing.add(s.currency, s.lines);
    }
    std::map<std::string, Money> received;
    // Deposits follow the same per-day conversion but go into a separate per-month map; their
    // unconverted lines are counted in missingDeposits, apart from the category sums.
    for (const auto& s : depositSums(db, ent, first, last)) {
        auto d = dayOf(s.day);
        if (!d) continue;
        if (auto cny = rates.toCny(s.amount, s.currency, *d))
            received[Month::of(*d).toString()] += *cny;
        else
            out.missingDeposits.add(s.currency, s.lines);
    }

    auto labels = out.range.labels();
    CategoryFold all;
    for (const auto& [m, f] : folds) all += f;
    // Calling overviewColumns on an empty fold only lists the column keys in their order. For each
    // key, every month label gets a value, and a month with no sums uses an empty fold, which is
    // why a month without data shows 0.00 instead of having no entry. "all" is taken from the fold
    // of all months.
    for (const auto& [key, _] : overviewColumns(CategoryFold())) {
        std::map<std::string, Money> byMonth;
        for (const auto& m : labels) {
            // The count check comes before the lookup so that operator[] does not insert empty
            // months into folds.
            CategoryFold f = folds.count(m) ? folds[m] : CategoryFold();
            for (const auto& [k, v] : overviewColumns(f))
                if (std::string_view(k) == key) byMonth[m] = v;
        }
        for (const auto& [k, v] : overviewColumns(all))
            if (std::string_view(k) == key) byMonth["all"] = v;
        out.columns.emplace_back(key, std::move(byMonth));
        // accountconverted_total is emitted straight after converted_total, so the deposit column
        // always sits next to the converted total. Its "all" value is the sum of the per-label
        // deposits, so deposits in months outside the labels are left out.
        if (std::string_view(key) == "converted_total") {
            std::map<std::string, Money> r;
            Money total;
            for (const auto& m : labels) {
                r[m] = received.count(m) ? received[m] : Money();
                total += r[m];
            }
            r["all"] = total;
            out.columns.emplace_back("accountconverted_total", std::move(r));
        }
    }
    return out;
}

// ---- Summary aggregation -----------------------------------------------------

Outcome<SummaryAggregate> aggregateSummary(db::Database& db, int64_t ent, Dimension dim,
                                           const std::optional<std::string>& fromMonth,
                                           const std::optional<std::string>& toMonth,
                                           const BusinessDate& today, const std::string& target) {
    auto range = reportMonths(fromMonth, toMonth, latestTotalsMonth(db, ent), today);
    if (!range) return range.refusal();
    SummaryAggregate out;
    out.range = range.value();
    // Cells and units are queried by month text, while the rates need real days, so both forms of
    // the range are kept.
    std::string from = out.range.from.toString(), to = out.range.to.toString();
    auto rates = reportRates(db, ent, out.range.from.first(), out.range.to.last());

    std::map<std::string, SummaryGroup> groups;
    for (const auto& c : summaryCells(db, ent, dim, from, to)) {
        // The group is created before its month is parsed and before its money is converted. A
        // group whose every cell fails conversion still appears, with its name and zero money, and
        // its units are still counted below.
        auto& g = groups[c.group];
        g.value = c.group;
        if (g.name.empty()) g.name = c.groupName;
        auto month = parseMonth(c.month);
        if (!month) continue;
        // Each cell is converted at the last day of its month, not per day. For example, a January
        // USD cell uses the USD rate in force on January 31.
        auto converted = rates.convert(c.amount, c.currency, target, month->last());
        if (!converted) {
            out.missing.add(c.currency, c.lines);
            continue;
        }
        g.byCategory[c.category] += *converted;
        g.fold.add(c.category, *converted);
    }
    // Unit costs are keyed by SKU id and held in CNY. For example, the test's LED costs 10 + 2 + 1
    // = 13 per unit, so four units cost 52.
    auto costs = skuUnitCosts(db, ent);
    for (const auto& u : summaryUnits(db, ent, dim, from, to)) {
        auto it = groups.find(u.group);
        // Units are only counted for groups that already have at least one money cell; a unit row
        // of any other group is dropped.
        if (it == groups.end()) continue;  // its money could not be read
        auto& g = it->second;
        g.units += u.quantity;
        g.orderLines += u.lines;
        std::optional<Money> unit;
        if (u.skuId)
            if (auto k = costs.find(*u.skuId); k != costs.end()) unit = k->second;
        // A unit with no SKU or no catalog cost adds nothing to cost. Its quantity goes to
        // costUnresolvedUnits, so a zero cost is never assumed silently.
        if (!unit) {
            g.costUnresolvedUnits += u.quantity;
            continue;
        }
        auto cost = unit->times(u.quantity);
        if (target != "CNY") {
            // The CNY cost is converted at the last day of the whole range, not at the month of
            // the sale. If that conversion fails, the units count as unresolved instead of adding
            // a cost in the wrong currency.
            auto t = rates.convert(cost, "CNY", target, out.range.to.last());
            if (!t) {
                g.costUnresolvedUnits += u.quantity;
                continue;
            }
            cost = *t;
        }
        g.cost += cost;
    }
    for (auto& [_, g] : groups) out.groups.push_back(std::move(g));
    // Month groups are ordered by their month label, ascending. Every other dimension puts the
    // largest principal first, with the group value breaking ties. In the test, the LED (principal
    // 1020) comes before the fan (350), and both come before the empty-SKU ad charge (0).
    if (dim == Dimension::Month) {
        std::sort(out.groups.begin(), out.groups.end(),
                  [](const auto& a, const auto& b) { return a.value < b.value; });
    } else {
        std::stable_sort(out.groups.begin(), out.groups.end(), [](const auto& a, const auto& b) {
            if (a.fold.principal != b.fold.principal) return a.fold.principal > b.fold.principal;
            return a.value < b.value;
        });
    }
    return out;
}

// ---- List summaries ----------------------------------------------------------

ConvertedSummary summarize(const std::vector<DatedSum>& sums, const ReportRates& rates,
                           const std::string& target) {
    ConvertedSummary out;
    std::map<std::string, TypeTotal> byType;
    // Lines are counted, both per key and overall, even when their amount cannot be converted, so
    // count can exceed what total covers. A sum whose day does not parse is treated like one
    // without a rate.
    for (const auto& s : sums) {
        auto& t = byType[s.key];
        t.type = s.key;
        t.count += s.lines;
        out.count += s.lines;
        auto d = dayOf(s.day);
        auto v = d ? rates.convert(s.amount, s.currency, target, *d) : std::nullopt;
        if (!v) {
            out.missing.add(s.currency, s.lines);
            continue;
        }
        t.total += *v;
        out.total += *v;
    }
    // byType comes out in key order, since it is drained from a std::map.
    for (auto& [_, t] : byType) out.byType.push_back(std::move(t));
    return out;
}

namespace {

// The rates covering every day of the sums.
ReportRates ratesFor(db::Database& db, int64_t ent, const std::vector<DatedSum>& sums) {
    // Finds the earliest and latest parsable days so that one rate query covers every sum. With no
    // parsable day, no query is made and default-constructed rates are returned.
    std::optional<BusinessDate> lo, hi;
    for (const auto& s : sums)
        if (auto d = dayOf(s.day)) {
            if (!lo || *d < *lo) lo = d;
            if (!hi || *d > *hi) hi = d;
        }
    if (!lo) return {};
    return reportRates(db, ent, *lo, *hi);
}

}  // namespace

ConvertedSummary deferredSummary(db::Database& db, int64_t ent, const DeferredFilter& f) {
    auto sums = deferredSums(db, ent, f);
    // Deferred amounts are totalled in USD. For example, EUR 10 at 800 CNY per 100 EUR, then back
    // at 720 per 100 USD, gives 11.11 USD.
    return summarize(sums, ratesFor(db, ent, sums), "USD");
}

ConvertedSummary taxSummary(db::Database& db, int64_t ent) {
    auto sums = taxSums(db, ent);
    return summarize(sums, ratesFor(db, ent, sums), "USD");
}

BusinessDate shipmentDay(const ShipmentRow& s) {
    // The shipped time is preferred over the created time. The chosen time is turned into local
    // date-time text, and its first ten characters are parsed as the day. With neither time set,
    // today's local date is used.
    auto at = s.shippedAt ? s.shippedAt : s.createdAt;
    return at ? *BusinessDate::parse(localDateTime(*at).substr(0, 10)) : todayLocal();
}

ShipmentSummary shipmentSummary(db::Database& db, int64_t ent,
                                const std::optional<std::string>& search) {
    auto rows = allShipments(db, ent, search);
    ShipmentSummary out;
    // These sums exist only so that ratesFor can find the span of shipment days; the key and
    // amount carried in them are not read for the totals.
    std::vector<DatedSum> sums;
    for (const auto& s : rows) {
        // Shipment count and quantity include every row, including those whose money is later
        // counted as unconverted.
        ++out.shipments;
        out.quantity += s.totalQuantity;
        sums.push_back({"", shipmentDay(s).toString(), s.currency, s.freight, 1});
    }
    auto rates = ratesFor(db, ent, sums);
    for (const auto& s : rows) {
        auto day = shipmentDay(s);
        auto f = rates.toCny(s.freight, s.currency, day);
        auto c = rates.toCny(s.customs, s.currency, day);
        // Freight and customs must both convert. If either fails, the shipment counts once as
        // missing and neither amount is added, so the two totals always cover the same shipments.
        // For example, 1000 CNY plus 100 USD at 700 gives freight 1700.
        if (!f || !c) {
            out.missing.add(s.currency, 1);
            continue;
        }
        out.freight += *f;
        out.customs += *c;
    }
    return out;
}

ChannelSummary channelOrderSummary(db::Database& db, int64_t ent) {
    auto orders = allChannelOrders(db, ent);
    ChannelSummary out;
    std::vector<DatedSum> sums;
    sums.reserve(orders.size());
    for (const auto& o : orders)
        sums.push_back({o.in.channel, o.in.orderDate.toString(), o.in.currency, o.in.amount, 1});
    auto rates = ratesFor(db, ent, sums);
    std::map<std::string, TypeTotal> byChannel;
    for (const auto& o : orders) {
        ++out.orders;
        auto& t = byChannel[o.in.channel];
        t.type = o.in.channel;
        // The per-channel count includes orders whose money fails to convert, but t.total only
        // covers the orders that do convert.
        ++t.count;
        auto a = rates.convert(o.in.amount, o.in.currency, "USD", o.in.orderDate);
        auto f = rates.convert(o.in.feeAmount, o.in.currency, "USD", o.in.orderDate);
        auto n = rates.convert(o.in.netAmount, o.in.currency, "USD", o.in.orderDate);
        // Amount, fee and net are each converted at the order date. If any of the three fails, the
        // whole order counts as missing, so the three totals cover the same orders.
        if (!a || !f || !n) {
            out.missing.add(o.in.currency, 1);
            continue;
        }
        out.amount += *a;
        out.fee += *f;
        out.net += *n;
        t.total += *a;
    }
    for (auto& [_, t] : byChannel) out.byChannel.push_back(std::move(t));
    return out;
}

// ---- Settlement summaries ----------------------------------------------------

bool isDeposited(const SettlementRow& s, const BusinessDate& today) {
    // A settlement counts as deposited only when its deposit date parses and is not after today.
    // An empty deposit date means not yet deposited.
    auto d = dayOf(s.depositDate);
    return d && *d <= today;
}

std::vector<MonthlySettlements> monthlySettlements(db::Database& db, int64_t ent,
                                                   const BusinessDate& today) {
    auto rows = allSettlements(db, ent);
    std::vector<DatedSum> sums;
    for (const auto& s : rows) {
        // The day of a settlement is its deposit date, or its end date when the deposit date is
        // empty. A non-empty deposit date that does not parse does not fall back: that row is
        // skipped in both passes and not counted at all.
        auto d = dayOf(s.depositDate.empty() ? s.endDate : s.depositDate);
        if (d) sums.push_back({"", d->toString(), s.currency, s.total, 1});
    }
    auto rates = ratesFor(db, ent, sums);
    std::map<std::pair<std::string, std::string>, MonthlySettlements> byKey;
    for (const auto& s : rows) {
        auto d = dayOf(s.depositDate.empty() ? s.endDate : s.depositDate);
        if (!d) continue;
        std::string month = Month::of(*d).toString();
        // Rows are grouped by month and marketplace name, so two marketplaces with the same name
        // in one month share a row.
        auto& m = byKey[{month, s.marketplaceName}];
        m.month = month;
        m.marketplaceName = s.marketplaceName;
        ++m.settlements;
        // Each settlement's total is converted to USD at its own day. payout only receives the
        // totals already deposited by today, so payout is at most the converted total.
        auto usd = rates.convert(s.total, s.currency, "USD", *d);
        if (!usd) {
            m.missing.add(s.currency, 1);
            continue;
        }
        m.total += *usd;
        if (isDeposited(s, today)) m.payout += *usd;
    }
    std::vector<MonthlySettlements> out;
    out.reserve(byKey.size());
    for (auto& [_, m] : byKey) out.push_back(std::move(m));
    // Newest month first. Because the sort is stable, rows of the same month keep the
    // marketplace-name order of the map.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.month > b.month; });
    return out;
}

// ---- Marketplace tree --------------------------------------------------------

std::vector<TreePlatform> scopeTree(db::Database& db, int64_t ent) {
    std::vector<TreePlatform> out;
    std::map<int64_t, std::vector<TreeOwner>> owners;
    for (const auto& o : listingOwnersByShop(db, ent))
        owners[o.shopId].push_back({o.ownerId, o.name});
    for (const auto& r : marketplaceTree(db, ent)) {
        // The rows must arrive with each platform's rows, and each shop's rows within it, next to
        // each other. A new platform or shop is opened whenever its code or id differs from the
        // previous row.
        if (out.empty() || out.back().code != r.platformCode)
            out.push_back({r.platformCode, r.platformName, {}});
        auto& shops = out.back().shops;
        if (shops.empty() || shops.back().id != r.shopId) {
            TreeShop shop{r.shopId, r.shopName, {}, {}};
            // operator[] gives an empty owner list for a shop that has no listing owners.
            shop.owners = owners[r.shopId];
            shops.push_back(std::move(shop));
        }
        // A row without a marketplace id still creates its platform and shop, which then stay
        // without marketplaces.
        if (r.marketplaceId)
            shops.back().marketplaces.push_back(
                {*r.marketplaceId, r.marketplaceName, r.countryCode, r.currency});
    }
    return out;
}

}  // namespace korvex::commerce
