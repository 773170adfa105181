// The demo enterprise's cash book: a year of cash flow (ending on the demo's
// business day) over six accounts in several payment methods, payment forms
// in every state and receipts. Deterministic for a seed; `scale` multiplies
// the journal (about 5,000 entries per unit) and adds accounts up to 20.
//
// The entries are generated in memory first, so the day totals, month totals
// and balances written with them are their exact sums.
#include <functional>
#include <map>
#include <random>
#include <tuple>

#include "common/local_time.hpp"
#include "common/time.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/module.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

struct Rng {
    std::mt19937_64 gen;
    explicit Rng(uint64_t seed) : gen(seed) {}
    // Uniform in [lo, hi].
    int64_t between(int64_t lo, int64_t hi) {
        // Both bounds are inclusive, and hi must not be below lo. The modulo folds the 64-bit draw
        // onto hi - lo + 1 values, so between(0, 99) gives 0 to 99.
        return lo + static_cast<int64_t>(gen() % static_cast<uint64_t>(hi - lo + 1));
    }
    // True for percent of the 100 outcomes: chance(30) holds for draws 0 to 29.
    bool chance(int percent) { return between(0, 99) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        // v must not be empty.
        return v[static_cast<size_t>(between(0, static_cast<int64_t>(v.size()) - 1))];
    }
};

// One journal row before insertion. day is YYYY-MM-DD and bookedAt is that day plus THH:MM:SS, so
// comparing the strings compares times. item holds a fee item id.
struct Entry {
    int64_t account;
    int64_t item;
    bool income;
    int64_t amount;  // cents
    std::string day, bookedAt;
    std::optional<std::string> number, sku, postdate, remark;
    std::string source;
};

struct DemoAccount {
    const char* name;
    const char* method;
    const char* currency;
    bool isDefault;
    const char* accountNo;
    const char* bank;
    // Set to the database id after insertion; 0 until then.
    int64_t id = 0;
};

// Two-digit zero padding: 7 becomes "07".
std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Removes the dashes of a YYYY-MM-DD day, giving YYYYMMDD for document numbers.
std::string compact(const std::string& day) {
    return day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
}

void insertEntries(db::Connection& c, int64_t enterpriseId, const std::vector<Entry>& entries) {
    // 200 rows of 12 values make 2,400 bound parameters per INSERT.
    constexpr size_t kRows = 200;
    for (size_t start = 0; start < entries.size(); start += kRows) {
        size_t end = std::min(entries.size(), start + kRows);
        std::string sql =
            "INSERT INTO fund_journal_entries (enterprise_id, account_id, fee_item_id, ftype, "
            "amount, day, booked_at, number, sku, postdate, remark, source) VALUES ";
        std::vector<db::Value> p;
        p.reserve((end - start) * 12);
        auto opt = [](const std::optional<std::string>& s) {
            return s ? db::Value(*s) : db::null();
        };
        for (size_t i = start; i < end; ++i) {
            const auto& e = entries[i];
            sql += i == start ? "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                              : ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
            // Values follow the column list order; absent optional texts are bound as NULL.
            p.insert(p.end(),
                     {enterpriseId, e.account, e.item, std::string(e.income ? "in" : "out"),
                      e.amount, e.day, e.bookedAt, opt(e.number), opt(e.sku), opt(e.postdate),
                      opt(e.remark), e.source});
        }
        c.exec(sql, p);
    }
}

template <class Key>
void insertTotals(
    db::Connection& c, const std::string& head, size_t columns,
    const std::map<Key, std::vector<int64_t>>& totals,
    const std::function<std::vector<db::Value>(const Key&, const std::vector<int64_t>&)>& row) {
    // 300 rows per statement; with seven columns that is 2,100 parameters.
    constexpr size_t kRows = 300;
    std::string one = "(";
    // The placeholder group is built once: with columns set to 3 it is "(?, ?, ?)".
    for (size_t i = 0; i < columns; ++i) one += i ? ", ?" : "?";
    one += ")";
    auto it = totals.begin();
    while (it != totals.end()) {
        std::string sql = head;
        std::vector<db::Value> p;
        for (size_t n = 0; n < kRows && it != totals.end(); ++n, ++it) {
            sql += n ? ", " + one : one;
            // row must return exactly `columns` values, in the order of head's column list.
            auto values = row(it->first, it->second);
            p.insert(p.end(), values.begin(), values.end());
        }
        c.exec(sql, p);
    }
}

}  // namespace

void seedDemo(db::Connection& c, const demo::SeedContext& ctx) {
    Rng rng(ctx.seed);
    const int64_t eid = ctx.enterpriseId;
    // Every seeded account and fee item shares this one creation time.
    int64_t now = nowMillis();

    auto method = [&](const char* code) {
        // Payment methods are the built-in ones, stored under enterprise 0 and looked up by code;
        // .at(0) throws when a code has no row.
        return c
            .query("SELECT id FROM fund_payment_methods WHERE enterprise_id = 0 AND code = ?",
                   {std::string(code)})
            .rows.at(0)
            .getInt(0);
    };

    std::vector<DemoAccount> accounts = {
        {"招商银行基本户", "bank", "CNY", true, "6214 8301 2766 0918", "招商银行深圳科技园支行"},
        {"中国银行美元户", "bank", "USD", false, "7463 2201 8890 1175", "中国银行深圳分行"},
        {"支付宝企业账户", "alipay", "CNY", true, "finance@demo-trading.example", nullptr},
        {"PayPal 收款账户", "paypal", "USD", true, "paypal@demo-trading.example", nullptr},
        {"Payoneer 美元账户", "payoneer", "USD", true, "P-28831047", nullptr},
        {"备用金", "cash", "CNY", true, nullptr, nullptr},
    };
    // Larger demos (benchmarks) spread the journal over more accounts.
    int extra = std::min(14, (ctx.scale - 1) * 14 / 199 + (ctx.scale > 1 ? 1 : 0));
    // extra grows with scale. Scale 1 gives 0, scale 2 gives 1, and scale 100 gives 99 * 14 / 199
    // + 1 = 7. Scale 200 gives 15, which the min caps at 14, so the demo has at most 20 accounts.
    std::vector<std::string> extraNames;
    for (int i = 1; i <= extra; ++i) extraNames.push_back("招商银行一般户 " + std::to_string(i));
    // DemoAccount keeps raw pointers into extraNames. That vector is complete before any c_str()
    // is taken, so the strings never move afterwards.
    for (size_t i = 0; i < extraNames.size(); ++i)
        accounts.push_back(
            {extraNames[i].c_str(), i % 2 ? "alipay" : "bank", "CNY", false, nullptr, nullptr});
    for (auto& a : accounts) {
        auto text = [](const char* s) { return s ? db::Value(std::string(s)) : db::null(); };
        // Insertion fills each account's id, which the journal, forms and receipts below refer to;
        // missing texts become NULL.
        a.id = c.insert(
            "INSERT INTO fund_accounts (enterprise_id, name, method_id, currency, account_no, "
            "bank_name, is_default, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {eid, std::string(a.name), method(a.method), std::string(a.currency), text(a.accountNo),
             text(a.bank), int64_t(a.isDefault ? 1 : 0), now});
    }

    // The enterprise's own fee items (expenses mostly).
    std::vector<std::string> ownNames = {"物流运费", "广告推广", "工资社保",   "房租水电",
                                         "办公费用", "平台佣金", "海外仓储费", "税费"};
    // item maps both the own item names and the system item codes to ids, so entries look up
    // either kind the same way.
    std::map<std::string, int64_t> item;
    for (const auto& n : ownNames)
        item[n] = c.insert(
            "INSERT INTO fund_fee_items (enterprise_id, name, is_system, created_at) VALUES (?, ?, "
            "0, ?)",
            {eid, n, now});
    for (const char* code : {"opening", "sales", "purchase", "purchase-refund", "bank-fee",
                             "other-income", "transfer"})
        item[code] = systemFeeItem(c, code);

    const BusinessDate last = ctx.today;
    // first is 364 days before last, so the year spans 365 days counting both ends.
    const BusinessDate first = last.plusDays(-364);
    std::vector<Entry> entries;
    // Each call takes three draws from rng. The data depend on the exact order of draws, so moving
    // any rng call changes everything after it for the same seed.
    auto stamp = [&](const BusinessDate& d) {
        return d.toString() + "T" + two(int(rng.between(8, 19))) + ":" +
               two(int(rng.between(0, 59))) + ":" + two(int(rng.between(0, 59)));
    };

    // Opening balances on the first day.
    for (const auto& a : accounts) {
        // Openings are whole units times 100: 30,000 to 80,000 for USD accounts and 200,000 to
        // 600,000 for others. Petty cash always gets 20,000.
        int64_t opening = std::string(a.currency) == "USD" ? rng.between(30'000, 80'000) * 100
                                                           : rng.between(200'000, 600'000) * 100;
        if (std::string(a.name) == "备用金") opening = 20'000 * 100;
        // Every account gets an opening entry, so each one receives a balance update at the end.
        entries.push_back({a.id, item["opening"], true, opening, first.toString(),
                           first.toString() + "T08:00:00", std::nullopt, std::nullopt, std::nullopt,
                           std::string("年初余额结转"), "demo"});
    }

    const std::vector<std::string> skus = {"KV-LED-0412", "KV-BAG-2231", "KV-CUP-0098",
                                           "KV-TOY-7710", "KV-PHN-3302", "KV-MAT-5521"};
    // One name is listed twice, so it is drawn twice as often as each of the others.
    const std::vector<std::string> expenseItems = {"物流运费", "广告推广",   "办公费用",
                                                   "平台佣金", "海外仓储费", "物流运费"};
    // About 5,000 entries a year per unit of scale, spread over the accounts.
    const double perAccountDay = 5000.0 * ctx.scale / (365.0 * double(accounts.size()));
    for (int d = 0; d < 365; ++d) {
        BusinessDate day = first.plusDays(d);
        std::string ds = day.toString();
        for (const auto& a : accounts) {
            bool usd = std::string(a.currency) == "USD";
            bool cash = std::string(a.name) == "备用金";
            int64_t n = int64_t(perAccountDay);
            // The fraction is realised by chance. With 2.28, n is 2 and becomes 3 when the draw is
            // below 283, so the average holds.
            if (rng.between(0, 999) < int64_t((perAccountDay - double(n)) * 1000)) ++n;
            for (int64_t k = 0; k < n; ++k) {
                Entry e{a.id, 0, false, 0, ds, stamp(day), {}, {}, {}, {}, "demo"};
                // Petty cash never takes sales. Other accounts take one with a 45 percent chance
                // for USD and 30 percent otherwise; the rest are expenses.
                if (!cash && rng.chance(usd ? 45 : 30)) {
                    e.income = true;
                    e.item = item["sales"];
                    // Amounts are whole units times 100 plus 0 to 99 cents. USD sales run 200 to
                    // 4,000 units and others 800 to 18,000.
                    e.amount = rng.between(usd ? 200 : 800, usd ? 4'000 : 18'000) * 100 +
                               rng.between(0, 99);
                    if (rng.chance(60)) {
                        e.number = (usd ? "AMZ-STL-" : "TB-") + compact(ds) + "-" +
                                   std::to_string(rng.between(100, 999));
                        // The reference date is 1 to 5 days before the entry's day.
                        e.postdate = day.plusDays(-int(rng.between(1, 5))).toString();
                        e.remark = usd ? "Amazon 结算回款" : "店铺回款";
                    } else {
                        e.remark = "客户转账";
                    }
                } else {
                    const std::string& name =
                        cash ? std::string("办公费用") : rng.pick(expenseItems);
                    e.item = item[name];
                    e.amount =
                        rng.between(cash ? 20 : 60, cash ? 600 : (usd ? 1'200 : 6'000)) * 100 +
                        rng.between(0, 99);
                    if (name == "物流运费") {
                        e.sku = rng.pick(skus);
                        if (rng.chance(50))
                            e.number = "WL" + compact(ds) + std::to_string(rng.between(1000, 9999));
                    } else if (name == "平台佣金" || name == "广告推广") {
                        e.remark = usd ? "Amazon 广告扣费" : "店铺推广";
                    } else if (rng.chance(40)) {
                        e.remark = "日常支出";
                    }
                }
                entries.push_back(std::move(e));
            }
            // Month start: petty cash is topped up from the basic bank account.
            if (cash && day.day() == 1) {
                // Example: with 2.28 entries a day, 2.28 * 30 * 350 = 23,972, which divided by
                // 1000 gives 23, plus 1 is 24. That is 24,000 units, or 2,400,000 cents. 350 units
                // is above the 310-unit mean of a petty-cash expense (20 to 600), so a month's
                // spending is covered.
                int64_t topUp = (int64_t(perAccountDay * 30 * 350) / 1000 + 1) * 1000 * 100;
                // The pair moves the same amount into petty cash and out of the first account, so
                // the sum over all accounts is unchanged.
                entries.push_back({a.id, item["transfer"], true, topUp, ds, ds + "T09:00:00",
                                   std::nullopt, std::nullopt, std::nullopt,
                                   std::string("备用金补充"), "demo"});
                entries.push_back({accounts[0].id, item["transfer"], false, topUp, ds,
                                   ds + "T09:00:00", std::nullopt, std::nullopt, std::nullopt,
                                   std::string("转出至备用金"), "demo"});
            }
            // Monthly: converted marketplace proceeds come in; salaries and
            // rent go out of the basic bank account.
            if (a.id == accounts[0].id && day.day() == 5)
                entries.push_back({a.id, item["sales"], true, rng.between(150'000, 220'000) * 100,
                                   ds, ds + "T11:20:00", "JH" + compact(ds), std::nullopt,
                                   std::nullopt, std::string("美元结汇入账"), "demo"});
            // This check and the day-5 one sit inside the account loop but match only the first
            // account, so each fires once on its day of the month.
            if (a.id == accounts[0].id && day.day() == 10) {
                entries.push_back({a.id, item["工资社保"], false, rng.between(85'000, 95'000) * 100,
                                   ds, ds + "T10:00:00", std::nullopt, std::nullopt, std::nullopt,
                                   std::string("发放上月工资及社保"), "demo"});
                entries.push_back({a.id, item["房租水电"], false, 18'600 * 100, ds,
                                   ds + "T10:30:00", std::nullopt, std::nullopt, std::nullopt,
                                   std::string("办公室租金"), "demo"});
            }
        }
    }

    // Payment forms from purchasing, in every state. Paid ones left the
    // basic bank account or Alipay through the journal.
    struct Supplier {
        const char *id, *name;
    };
    // The last supplier has no id or name, which gives some forms no supplier; forms cycle through
    // all six by index.
    const std::vector<Supplier> suppliers = {
        {"SUP-1001", "义乌市优品包装有限公司"}, {"SUP-1002", "深圳市华强电子科技有限公司"},
        {"SUP-1003", "东莞市恒达塑胶制品厂"},   {"SUP-1004", "广州市美家纺织有限公司"},
        {"SUP-1005", "宁波市海天五金工具厂"},   {nullptr, nullptr}};
    struct Product {
        const char *sku, *name, *color;
    };
    const std::vector<Product> products = {{"KV-LED-0412", "LED 化妆镜 三色光", "#F59E0B"},
                                           {"KV-BAG-2231", "折叠收纳袋 大号", "#0EA5E9"},
                                           {"KV-CUP-0098", "不锈钢保温杯 500ml", "#16A34A"},
                                           {"KV-TOY-7710", "磁力积木 64 片", "#8B5CF6"},
                                           {"KV-PHN-3302", "手机支架 铝合金", "#64748B"},
                                           {"KV-MAT-5521", "瑜伽垫 加厚 10mm", "#EC4899"}};
    const std::vector<std::string> applicants = {"采购-王敏", "采购-李强", "采购-陈静"};
    std::map<std::string, int64_t> sequences;  // "kind|day" -> last number
    auto number = [&](const std::string& kind, const std::string& prefix, const std::string& day) {
        // Numbers restart at 1 for each kind and day and are padded to four digits. The third form
        // of a day is "QK", then YYYYMMDD, then "0003".
        int64_t n = ++sequences[kind + "|" + day];
        char b[24];
        std::snprintf(b, sizeof b, "%04lld", static_cast<long long>(n));
        return prefix + compact(day) + b;
    };
    // Form counts stop growing at scale 10: 47 forms per unit, at most 470.
    int formScale = std::min(ctx.scale, 10);
    std::vector<int> states;
    // states holds each form's status code in blocks of 8, 10, 24 and 5 per unit of formScale, for
    // codes 0 to 3.
    states.insert(states.end(), 8 * formScale, 0);
    states.insert(states.end(), 10 * formScale, 1);
    states.insert(states.end(), 24 * formScale, 2);
    states.insert(states.end(), 5 * formScale, 3);
    int64_t bankMethod = method("bank"), alipayMethod = method("alipay");
    for (size_t i = 0; i < states.size(); ++i) {
        int state = states[i];
        // Older forms are further along.
        int age = state == 0   ? int(rng.between(0, 6))
                  : state == 1 ? int(rng.between(1, 20))
                               : int(rng.between(10, 340));
        // Forms with code 0 are 0 to 6 days old, code 1 forms are 1 to 20, and codes 2 and 3 are
        // 10 to 340.
        BusinessDate created = last.plusDays(-age);
        std::string cday = created.toString();
        const auto& sup = suppliers[i % suppliers.size()];
        bool viaAlipay = rng.chance(35);
        // viaAlipay (35 percent) picks the third listed account and the matching method; otherwise
        // the first account and the bank method are used.
        int64_t payAccount = viaAlipay ? accounts[2].id : accounts[0].id;
        std::string formNo = number("payment-form", "QK", cday);
        std::string purNo = "CG" + compact(cday) + std::to_string(rng.between(100, 999));
        int lineCount = int(rng.between(1, 3));
        struct L {
            const Product* p;
            std::string project;
            int64_t amount;
        };
        std::vector<L> lines;
        int64_t total = 0;
        for (int l = 0; l < lineCount; ++l) {
            const Product& p = products[size_t(rng.between(0, int64_t(products.size()) - 1))];
            // The first line is never freight, so head is always a goods line.
            bool freight = l > 0 && rng.chance(50);
            int64_t amount =
                freight ? rng.between(80, 600) * 100 : rng.between(1'500, 30'000) * 100;
            lines.push_back({&p, freight ? "运费" : "采购货款", amount});
            total += amount;
        }
        // lines point into products, which never changes, so head stays valid.
        const Product& head = *lines[0].p;
        // The image is an inline SVG square in the first product's colour.
        std::string image = std::string(
                                "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/"
                                "svg' width='64' height='64'><rect width='64' height='64' "
                                "rx='8' fill='") +
                            head.color + "'/></svg>";
        // Creation falls 9 to 17 hours after local midnight, counted in milliseconds.
        int64_t createdAt = localMidnight(created) + rng.between(9, 17) * 3'600'000;
        std::optional<int64_t> auditedAt, paidAt, voidedAt;
        // Codes 1 to 3 get an audit time 1 to 48 hours after creation.
        if (state >= 1 || state == 3) auditedAt = createdAt + rng.between(1, 48) * 3'600'000;
        std::optional<std::string> remark;
        if (state == 3) remark = i % 2 ? "单价与合同不符，退回修改" : "重复请款，作废";
        // Only even-indexed code 3 forms get a void time; odd-indexed ones keep just their remark.
        if (state == 3 && i % 2 == 0) voidedAt = *auditedAt + rng.between(2, 72) * 3'600'000;
        if (state == 1 && rng.chance(30)) remark = "月底前付清";
        if (state == 2) {
            BusinessDate paidDay = created.plusDays(int(rng.between(1, 7)));
            // Payment comes 1 to 7 days after creation, but never later than the business day.
            if (paidDay > last) paidDay = last;
            paidAt = localMidnight(paidDay) + rng.between(10, 17) * 3'600'000;
            std::string pd = paidDay.toString();
            // A paid form books one expense of its line total on the paying account, numbered with
            // the form number.
            entries.push_back({payAccount, item["purchase"], false, total, pd,
                               pd + "T" + two(int(rng.between(10, 17))) + ":15:00", formNo,
                               std::string(head.sku), std::nullopt,
                               "请款单 " + formNo + " 付款" +
                                   (sup.name ? "（" + std::string(sup.name) + "）" : std::string()),
                               "payment"});
        }
        auto text = [](const char* s) { return s ? db::Value(std::string(s)) : db::null(); };
        auto optMs = [](const std::optional<int64_t>& v) { return v ? db::Value(*v) : db::null(); };
        // Half of the code 0 forms have no paying account yet. The auditor is set only when an
        // audit time exists, and the paid account only when the form was paid.
        int64_t formId = c.insert(
            "INSERT INTO fund_payment_forms (enterprise_id, number, purnumber, supplier_id, "
            "supplier_name, method_id, pay_account_id, status, price, currency, creator_name, "
            "created_at, estimated_pay_date, auditor_id, auditor_name, audited_at, paid_at, "
            "paid_account_id, voided_at, remark, image, mname, sku) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, 'CNY', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {eid,
             formNo,
             purNo,
             text(sup.id),
             text(sup.name),
             viaAlipay ? alipayMethod : bankMethod,
             state == 0 && rng.chance(50) ? db::null() : db::Value(payAccount),
             int64_t(state),
             total,
             rng.pick(applicants),
             createdAt,
             created.plusDays(int(rng.between(3, 15))).toString(),
             auditedAt ? db::Value(ctx.reviewerUserId) : db::null(),
             auditedAt ? db::Value(std::string("复核会计")) : db::null(),
             optMs(auditedAt),
             optMs(paidAt),
             paidAt ? db::Value(payAccount) : db::null(),
             optMs(voidedAt),
             remark ? db::Value(*remark) : db::null(),
             image,
             std::string(head.name),
             std::string(head.sku)});
        // Each line repeats its form's image and creation time.
        for (const auto& l : lines)
            c.exec(
                "INSERT INTO fund_payment_form_lines (enterprise_id, form_id, project, sku, "
                "mname, image, amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {eid, formId, l.project, std::string(l.p->sku), std::string(l.p->name), image,
                 l.amount, createdAt});
    }

    // Receipts: confirmed ones are in the journal under their number.
    struct DemoReceipt {
        // Indexes into the six fixed accounts listed first.
        size_t account;
        const char* source;
        const char* status;
        const char* shop;
        const char* settlement;
        int64_t amount;
        int daysAgo;
    };
    // Amounts are in cents: 1,284,550 is 12,845.50 in the account's currency.
    const std::vector<DemoReceipt> receipts = {
        {1, "amazon-settlement", "confirmed", "Amazon US", "STL-US-20931", 1'284'550, 40},
        {3, "collection-platform", "confirmed", "PayPal 店铺", nullptr, 356'020, 33},
        {4, "amazon-settlement", "confirmed", "Amazon DE", "STL-DE-88120", 942'000, 25},
        {2, "multi-channel", "confirmed", "天猫旗舰店", nullptr, 2'860'000, 18},
        {1, "amazon-settlement", "confirmed", "Amazon US", "STL-US-21007", 1'106'875, 11},
        {0, "other", "confirmed", nullptr, nullptr, 500'000, 6},
        {4, "amazon-settlement", "pending", "Amazon UK", "STL-UK-31022", 618'040, 3},
        {1, "amazon-settlement", "pending", "Amazon US", "STL-US-21102", 1'390'210, 2},
        {2, "multi-channel", "pending", "抖音小店", nullptr, 1'245'600, 1},
        {3, "collection-platform", "pending", nullptr, nullptr, 88'000, 0},
        {0, "other", "void", nullptr, nullptr, 120'000, 20},
        {4, "amazon-settlement", "void", "Amazon DE", "STL-DE-87001", 450'000, 30},
    };
    for (const auto& r : receipts) {
        const auto& a = accounts[r.account];
        BusinessDate day = last.plusDays(-r.daysAgo);
        std::string ds = day.toString();
        std::string no = number("receipt", "SK", ds);
        // Created at 10:00 local time on the receipt day; confirmation or voiding follows one hour
        // later.
        int64_t createdAt = localMidnight(day) + 10 * 3'600'000;
        std::string status = r.status;
        auto text = [](const char* s) { return s ? db::Value(std::string(s)) : db::null(); };
        c.insert(
            "INSERT INTO fund_receipts (enterprise_id, number, account_id, shop_id, source, "
            "amount, currency, receipt_date, status, settlement_id, remark, created_by, "
            "created_at, confirmed_at, voided_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)",
            {eid, no, a.id, text(r.shop), std::string(r.source), r.amount, std::string(a.currency),
             ds, status, text(r.settlement),
             status == "void" ? db::Value(std::string("重复登记")) : db::null(), ctx.demoUserId,
             createdAt, status == "confirmed" ? db::Value(createdAt + 3'600'000) : db::null(),
             status == "void" ? db::Value(createdAt + 3'600'000) : db::null()});
        // Only confirmed receipts reach the journal, as income on the sales item numbered with the
        // receipt number.
        if (status == "confirmed")
            entries.push_back({a.id, item["sales"], true, r.amount, ds, ds + "T11:00:00", no,
                               std::nullopt, std::nullopt, "收款单 " + no, "receipt"});
    }

    // Storing each kind and day's last number lets later numbering continue after the seeded
    // numbers.
    for (const auto& [key, last_value] : sequences) {
        auto bar = key.find('|');
        c.exec(
            "INSERT INTO fund_sequences (enterprise_id, kind, day, last_value) VALUES (?, ?, "
            "?, ?)",
            {eid, key.substr(0, bar), key.substr(bar + 1), last_value});
    }

    // Journal rows, then their exact sums.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Day strings and their timestamps sort into time order as text.
        return std::tie(a.day, a.bookedAt) < std::tie(b.day, b.bookedAt);
    });
    // The totals below are summed from this same vector, so they equal the rows just inserted.
    insertEntries(c, eid, entries);
    std::map<std::tuple<int64_t, std::string>, std::vector<int64_t>> days;
    std::map<std::tuple<int64_t, std::string, int64_t>, std::vector<int64_t>> months;
    std::map<std::tuple<int64_t, std::string, int64_t>, std::vector<int64_t>> dayItems;
    std::map<int64_t, int64_t> balances;
    for (const auto& e : entries) {
        // dayItems and days hold income, expense and entry count; months holds income and expense
        // per YYYY-MM month and item.
        auto& di = dayItems[{e.account, e.day, e.item}];
        if (di.empty()) di.assign(3, 0);
        (e.income ? di[0] : di[1]) += e.amount;
        di[2] += 1;
        auto& d = days[{e.account, e.day}];
        if (d.empty()) d.assign(3, 0);
        (e.income ? d[0] : d[1]) += e.amount;
        d[2] += 1;
        auto& m = months[{e.account, e.day.substr(0, 7), e.item}];
        if (m.empty()) m.assign(2, 0);
        (e.income ? m[0] : m[1]) += e.amount;
        // The balance is income minus expense, opening entry included.
        balances[e.account] += e.income ? e.amount : -e.amount;
    }
    insertTotals<std::tuple<int64_t, std::string>>(
        c,
        "INSERT INTO fund_day_totals (enterprise_id, account_id, day, income, expense, entries) "
        "VALUES ",
        6, days, [&](const auto& k, const auto& v) {
            // Six values per row, matching the column count passed just above; the two calls below
            // use six and seven.
            return std::vector<db::Value>{eid, std::get<0>(k), std::get<1>(k), v[0], v[1], v[2]};
        });
    insertTotals<std::tuple<int64_t, std::string, int64_t>>(
        c,
        "INSERT INTO fund_month_item_totals (enterprise_id, account_id, month, fee_item_id, "
        "income, expense) VALUES ",
        6, months, [&](const auto& k, const auto& v) {
            return std::vector<db::Value>{eid, std::get<0>(k), std::get<1>(k), std::get<2>(k), v[0],
                                          v[1]};
        });
    insertTotals<std::tuple<int64_t, std::string, int64_t>>(
        c,
        "INSERT INTO fund_day_item_totals (enterprise_id, account_id, day, fee_item_id, income, "
        "expense, entries) VALUES ",
        7, dayItems, [&](const auto& k, const auto& v) {
            return std::vector<db::Value>{
                eid, std::get<0>(k), std::get<1>(k), std::get<2>(k), v[0], v[1], v[2]};
        });
    // Balances are written last, once every entry has been counted.
    for (const auto& [account, balance] : balances)
        c.exec("UPDATE fund_accounts SET balance = ? WHERE id = ? AND enterprise_id = ?",
               {balance, account, eid});
}

}  // namespace korvex::funds
