// The rate page: the rates of a day and the enterprise's own rates.
#include <array>

#include "modules/commerce/reports.hpp"
#include "modules/commerce/store.hpp"

namespace korvex::commerce {

// Merges published and own rates by currency code, so a currency that has only one of the two
// still gets an entry with the other part left at its default; the std::map hands the entries back
// sorted by code.
std::vector<DayRate> ratesOfDay(db::Database& db, int64_t ent, const BusinessDate& day) {
    std::map<std::string, DayRate> byCurrency;
    for (const auto& p : publishedRatesOn(db, ent, day)) {
        auto& r = byCurrency[p.currency];
        r.currency = p.currency;
        r.published = p.per100;
        r.publishedDay = p.day;
    }
    for (const auto& o : ownRates(db, ent)) {
        auto& r = byCurrency[o.currency];
        r.currency = o.currency;
        r.own = o;
    }
    std::vector<DayRate> out;
    out.reserve(byCurrency.size());
    for (auto& [_, r] : byCurrency) out.push_back(std::move(r));
    return out;
}

Outcome<OwnRateAction> saveOwnRate(db::Database& db, int64_t ent, int64_t userId,
                                   std::optional<int64_t> id, const std::string& currency,
                                   const std::optional<Rate>& myprice) {
    // The set-or-delete decision is made before the transaction, and its refusal is returned as
    // is.
    auto action = ownRateAction(id.has_value(), myprice);
    if (!action) return action;
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            // For an edit the stored row's currency wins: an empty currency is accepted and
            // replaced by it, and a different one is refused.
            std::string code = currency;
            if (id) {
                auto own = ownRateById(c, ent, *id);
                if (!own) refuseNotFound("自定义汇率不存在");
                if (!code.empty() && code != own->currency)
                    refuseInvalid("汇率记录与币种 " + code + " 不符");
                code = own->currency;
            }
            // CNY is refused because per100 answers CNY with 100 before looking at own rates, so
            // an own CNY rate would never be used.
            if (!isCurrencyCode(code) || code == "CNY")
                refuseInvalid("币种应为三位大写字母的外币代码，如 USD");
            // Set is only chosen when myprice holds a positive rate, so the dereference has a
            // value.
            if (action.value() == OwnRateAction::Set)
                setOwnRate(c, ent, code, *myprice, userId);
            else
                deleteOwnRate(c, ent, code);
        });
        return action.value();
    });
}

std::string currencySymbol(const std::string& code) {
    static constexpr std::array<std::pair<const char*, const char*>, 20> kSymbols{{
        {"USD", "$"},   {"EUR", "€"},  {"GBP", "£"},   {"JPY", "¥"},   {"CNY", "¥"},
        {"HKD", "HK$"}, {"CAD", "C$"}, {"AUD", "A$"},  {"MXN", "MX$"}, {"BRL", "R$"},
        {"SEK", "kr"},  {"PLN", "zł"}, {"TRY", "₺"},   {"INR", "₹"},   {"SGD", "S$"},
        {"AED", "د.إ"}, {"SAR", "﷼"},  {"CHF", "CHF"}, {"NZD", "NZ$"}, {"KRW", "₩"},
    }};
    // A code not in the table comes back as its own symbol, e.g. "XYZ" gives "XYZ".
    for (const auto& [c, s] : kSymbols)
        if (code == c) return s;
    return code;
}

}  // namespace korvex::commerce
