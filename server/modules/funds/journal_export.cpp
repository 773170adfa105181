// The journal export: a workbook of the filter's entries, built day by day
// from the totals and, within a day, keyset pages by id, so that memory stays
// flat however long the journal is.
#include <map>

#include "export/xlsx.hpp"
#include "modules/funds/journal.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// Takes characters 11 to 18 of a "YYYY-MM-DDTHH:MM:SS" string, which is the HH:MM:SS part. A
// string shorter than 19 characters gives an empty time.
std::string timeOfDay(const std::string& bookedAt) {
    return bookedAt.size() >= 19 ? bookedAt.substr(11, 8) : std::string();
}

// An absent value becomes an empty cell rather than a cell holding an empty string.
xlsx::Cell textCell(const std::optional<std::string>& s) {
    return s ? xlsx::Cell(*s) : xlsx::Cell();
}

// With a fee item or search filter the balance column stays empty, since the rows no longer cover
// every movement. Days come from entryDays, and each day is read in id order in batches of kBatch.
std::string exportWorkbook(db::Database& db, int64_t enterpriseId, const JournalFilter& f) {
    bool withBalance = !f.byEntries();
    xlsx::Workbook wb({{"日期", xlsx::ColumnType::Date},
                       {"时间", xlsx::ColumnType::Text},
                       {"账户", xlsx::ColumnType::Text, 18},
                       {"币种", xlsx::ColumnType::Text},
                       {"收支项目", xlsx::ColumnType::Text, 14},
                       {"收入", xlsx::ColumnType::Money},
                       {"支出", xlsx::ColumnType::Money},
                       {"余额", xlsx::ColumnType::Money},
                       {"关联单号", xlsx::ColumnType::Text, 20},
                       {"关联SKU", xlsx::ColumnType::Text, 16},
                       {"结算日", xlsx::ColumnType::Date},
                       {"备注", xlsx::ColumnType::Text, 24}},
                      "资金流水");
    // Running balances per currency, from the balance before the first day.
    std::map<std::string, Money> balance;
    // Each currency's running balance starts from its balance before the first exported day.
    if (withBalance) balance = balancesBefore(db, enterpriseId, f);
    // Account and fee item names from memory rather than a join per row.
    auto accounts = accountNames(db, enterpriseId);
    auto items = feeItemNames(db, enterpriseId);
    auto days = entryDays(db, enterpriseId, f);
    DayEntryReader reader(db, enterpriseId, f);
    constexpr int64_t kBatch = 5000, kMaxRows = 1'000'000;
    int64_t rows = 0;
    std::map<std::string, std::pair<Money, Money>> totals;  // per currency: in, out
    for (const auto& day : days) {
        auto date = *BusinessDate::parse(day);
        int64_t lastId = 0;
        for (;;) {
            auto batch = reader.next(day, lastId, kBatch);
            for (const auto& e : batch) {
                // The count is taken before the row is written, so the 1,000,001st entry aborts
                // the whole export.
                if (++rows > kMaxRows)
                    refuseInvalid("导出超过 1,000,000 行，请缩小日期范围后再导出");
                // Each pair holds an account's name and currency, and totals are keyed by that
                // currency.
                const auto& acc = accounts[e.accountId];
                auto& total = totals[acc.second];
                (e.income ? total.first : total.second) += e.amount;
                Money& running = balance[acc.second];
                // For example, a running balance of 1000 and an expense of 250 puts 750 in that
                // row.
                if (withBalance) running += e.income ? e.amount : -e.amount;
                auto postdate = e.postdate ? BusinessDate::parse(*e.postdate) : std::nullopt;
                wb.addRow({date, timeOfDay(e.bookedAt), acc.first, acc.second, items[e.feeItemId],
                           e.income ? xlsx::Cell(e.amount) : xlsx::Cell(),
                           e.income ? xlsx::Cell() : xlsx::Cell(e.amount),
                           withBalance ? xlsx::Cell(running) : xlsx::Cell(), textCell(e.number),
                           textCell(e.sku), postdate ? xlsx::Cell(*postdate) : xlsx::Cell(),
                           textCell(e.remark)});
                // The next batch of the same day starts after this id.
                lastId = e.id;
            }
            // A short batch ends the day. A batch of exactly 5000 leads to one more read, which
            // comes back empty.
            if (static_cast<int64_t>(batch.size()) < kBatch) break;
        }
    }
    // One total per currency; nothing adds two of them.
    if (auto one = f.single(); one && totals.empty()) totals[*one];
    std::vector<std::string> codes;
    codes.reserve(totals.size());
    for (const auto& [code, total] : totals) codes.push_back(code);
    // Total rows follow the list order of currencies, not the map's alphabetical order.
    for (const auto& code : orderedCurrencies(codes))
        wb.addRow({"合计 " + code, {}, {}, code, {}, totals[code].first, totals[code].second},
                  true);
    // With no currency at all, a single zero total row is written.
    if (codes.empty()) wb.addRow({std::string("合计"), {}, {}, {}, {}, Money(), Money()}, true);
    return wb.finish();
}

}  // namespace

Outcome<std::string> exportJournal(db::Database& db, int64_t enterpriseId, const JournalQuery& q) {
    return attempt([&] {
        auto f = resolveFilter(db, enterpriseId, q);
        // A refusal from the filter is raised again inside attempt, so the caller receives it
        // unchanged.
        if (!f) refuse(f.refusal());
        return exportWorkbook(db, enterpriseId, f.value());
    });
}

}  // namespace korvex::funds
