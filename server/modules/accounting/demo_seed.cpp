// The accounting part of the demo enterprise: the standard chart with the
// fund accounts as bank/cash subjects, twelve monthly periods ending with the
// demo's month (the early ones closed), auxiliary categories and items, and a
// year of vouchers in every status. Bank and cash vouchers come from the funds
// journal, read through the funds module's declared reads (one voucher per
// month, account, fee item and direction). The books are in CNY: a movement
// of a foreign-currency account is booked at its CNY equivalent at the demo
// rate of its days, with the original amount and the rate in the summary, so
// each money subject's balance is its account's movements converted at their
// rates. The rest (sales and purchases on account, cost of sales, payroll)
// follow a deterministic plan whose volume grows with the scale. The
// per-period subject balances are written to agree with the posted lines and
// the carried-forward openings.
#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>

#include "common/local_time.hpp"
#include "common/time.hpp"
#include "demo/demo_rates.hpp"
#include "modules/accounting/module.hpp"
#include "modules/accounting/store.hpp"
#include "modules/accounting/subjects.hpp"
#include "modules/funds/module.hpp"

namespace korvex::accounting {

namespace {

// One line of a planned voucher; amounts are in cents (Money units), and each built line fills
// only one of debit and credit. `aux` is an auxiliary item id from `auxItems`, set only on the
// receivable, payable, payroll and office lines.
struct PlanLine {
    std::string code;
    std::string summary;
    int64_t debit = 0, credit = 0;
    std::optional<int64_t> aux;
};

// A voucher planned before anything is written. Its number, period and timestamps are worked out
// at write time from `date` and `type`. `status` starts as posted and is changed afterwards only
// for vouchers in the open periods.
struct PlanVoucher {
    BusinessDate date;
    std::string type;
    std::string summary;
    int status = kPosted;
    bool byReviewer = false;  // prepared by "reviewer", reviewed by "demo"
    std::vector<PlanLine> lines;
};

// A deterministic random source: the same seed always yields the same chart of draws and so the
// same demo books.
class Rng {
  public:
    // `hi` must not be below `lo`. For example, between(0, 4) is g_() % 5, which lies in 0..4.
    explicit Rng(uint64_t seed) : g_(seed) {}
    // Uniform in [lo, hi] by plain arithmetic (the same on every platform).
    int64_t between(int64_t lo, int64_t hi) { return lo + int64_t(g_() % uint64_t(hi - lo + 1)); }

  private:
    // std::mt19937_64 is fully specified by the standard, so its output sequence does not depend
    // on the library.
    std::mt19937_64 g_;
};

// Chooses the subject booked against a money account for one movement. Fee codes are tested first.
// After them, any income goes to "6051", so the keyword table only sees expenses. Keywords are
// tried in list order and the first substring hit wins. A name holding both "工资" and "税" gets
// "221101", because that word comes earlier. A name matching nothing falls to "660201".
std::string counterFor(const std::string& feeCode, const std::string& feeName, bool income) {
    if (feeCode == "sales") return "1122";
    if (feeCode == "purchase" || feeCode == "purchase-refund") return "2202";
    if (feeCode == "transfer") return "101299";
    if (feeCode == "bank-fee") return "660303";
    if (feeCode == "fx") return "660304";
    if (feeCode == "opening") return "4001";
    if (feeCode == "other-income" || income) return "6051";
    if (feeCode == "other-expense") return "6711";
    struct Key {
        const char* word;
        const char* code;
    };
    for (const auto& k :
         {Key{"佣金", "660101"}, Key{"广告", "660102"}, Key{"推广", "660102"},
          Key{"物流", "660103"}, Key{"运费", "660103"}, Key{"头程", "660103"},
          Key{"仓储", "660104"}, Key{"工资", "221101"}, Key{"薪", "221101"}, Key{"房租", "660204"},
          Key{"租金", "660204"}, Key{"水电", "660205"}, Key{"差旅", "660202"},
          Key{"社保", "221103"}, Key{"公积金", "221104"}, Key{"税", "222102"}})
        if (feeName.find(k.word) != std::string::npos) return k.code;
    // The default for expense names that match no keyword.
    return "660201";
}

}  // namespace

// Builds the whole demo ledger in one pass. The chart is built first, then periods and auxiliary
// items, then the voucher plan, then the rows, then the balances, and finally the voucher counts.
// Later steps look up subjects, periods and items by the ids the earlier steps stored in local
// maps.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx) {
    const int64_t ent = ctx.enterpriseId;
    const int scale = std::max(1, ctx.scale);
    // A scale below 1 is treated as 1. All later random draws come from this one generator in a
    // fixed order, so moving any `rng` call changes every figure after it.
    Rng rng(ctx.seed ^ 0xacc0u);
    // Taken once, so every row created here shares the same created_at.
    int64_t now = nowMillis();

    // ---- Chart: the standard one, plus a transfer clearing subject and one
    // subject per fund account.
    writeStandardChart(c, ent);
    // Maps a subject code to its row id. Later steps look codes up with at(), so a code missing
    // from the chart throws.
    std::map<std::string, int64_t> subjectId;
    std::map<std::string, std::string> subjectDirection;
    auto loadSubjects = [&] {
        subjectId.clear();
        for (const auto& r :
             c.query("SELECT code, id, direction FROM acc_subjects WHERE enterprise_id = ?", {ent})
                 .rows) {
            subjectId[r.getString(0)] = r.getInt(1);
            subjectDirection[r.getString(0)] = r.getString(2);
        }
    };
    loadSubjects();
    // The parent is the code minus its last two characters; for example, "101299" has parent
    // "1012". rows.at(0) throws when that parent is not in the chart. The child copies the
    // parent's type and direction one level deeper, and the parent stops being a leaf.
    auto addSubject = [&](const std::string& code, const std::string& name) {
        std::string parent = code.substr(0, code.size() - 2);
        auto pr = c.query(
            "SELECT id, level, subject_type, direction FROM acc_subjects WHERE enterprise_id = ? "
            "AND code = ?",
            {ent, parent});
        const auto& p = pr.rows.at(0);
        c.insert(
            "INSERT INTO acc_subjects (enterprise_id, code, name, parent_id, level, subject_type, "
            "direction, is_leaf, enabled, sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, "
            "1, 0, ?)",
            {ent, code, name, p.getInt(0), p.getInt(1) + 1, p.getString(2), p.getString(3), now});
        c.exec("UPDATE acc_subjects SET is_leaf = 0 WHERE enterprise_id = ? AND id = ?",
               {ent, p.getInt(0)});
    };
    addSubject("101299", "内部划转在途资金");

    std::map<int64_t, std::string> accountSubject;   // fund account id -> subject code
    std::map<int64_t, std::string> accountCurrency;  // fund account id -> its currency
    {
        // Per-kind sequence numbers, pre-incremented. Bank and cash accounts start at 01; the
        // others start at 03.
        int bank = 0, cash = 0, other = 2;
        for (const auto& a : funds::fundAccounts(c, ent)) {
            std::string code;
            char buf[16];
            if (a.methodCode == "bank") {
                std::snprintf(buf, sizeof buf, "%02d", ++bank);
                code = std::string("1002") + buf;
            } else if (a.methodCode == "cash") {
                std::snprintf(buf, sizeof buf, "%02d", ++cash);
                code = std::string("1001") + buf;
            } else {
                std::snprintf(buf, sizeof buf, "%02d", ++other);
                code = std::string("1012") + buf;
            }
            // The 100th account of a kind formats as three digits. The code then has seven
            // characters and is skipped.
            if (code.size() != 6) continue;  // more than 99 accounts of a kind: left out
            addSubject(code, a.name);
            accountSubject[a.id] = code;
            accountCurrency[a.id] = a.currency;
        }
    }
    // With no fund accounts, two fixed bank subjects are added so the plan still has a money side.
    if (accountSubject.empty()) {
        addSubject("100201", "招商银行基本户");
        addSubject("100202", "中国银行美元户");
    }
    loadSubjects();
    // The main bank is the first account, in account-id order, whose code starts with "1002". If
    // there is none, it is the first mapped account. With no accounts at all, it is "100201".
    std::string mainBank = "100201";
    if (!accountSubject.empty()) {
        mainBank = accountSubject.begin()->second;
        for (const auto& [id, code] : accountSubject)
            if (code.rfind("1002", 0) == 0) {
                mainBank = code;
                break;
            }
    }

    // ---- Periods: twelve months ending with the demo's month; all but the
    // last three closed.
    PeriodCode last{ctx.today.year(), ctx.today.month()};
    // Filled newest-first from the demo's month with previous(), then reversed. Index 0 is the
    // earliest month and index 11 is the demo's month.
    std::vector<PeriodCode> months;
    for (PeriodCode p = last; months.size() < 12; p = p.previous()) months.push_back(p);
    std::reverse(months.begin(), months.end());
    // Indices 0..8 are closed. Index 9, the earliest open one, is flagged is_current, which
    // matches the rule in refreshCurrentPeriod. Only closed periods get closed_at and closed_by.
    const size_t closedCount = 9;
    std::vector<int64_t> periodIds;
    for (size_t i = 0; i < months.size(); ++i) {
        const auto& p = months[i];
        bool closed = i < closedCount;
        periodIds.push_back(c.insert(
            "INSERT INTO acc_periods (enterprise_id, code, name, year, month, start_date, "
            "end_date, status, is_current, closed_at, closed_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?)",
            {ent, p.text(), periodName(p), int64_t(p.year), int64_t(p.month), p.first().toString(),
             p.last().toString(), std::string(closed ? "closed" : "open"),
             int64_t(i == closedCount ? 1 : 0), closed ? db::Value(now) : db::null(),
             closed ? db::Value(ctx.demoUserId) : db::null()}));
    }
    // A linear search over the twelve months. It returns -1 for a date before the first month or
    // after the last.
    auto periodIndex = [&](BusinessDate d) -> int {
        for (size_t i = 0; i < months.size(); ++i)
            if (months[i].first() <= d && d <= months[i].last()) return int(i);
        return -1;
    };

    // ---- Auxiliary accounting.
    struct AuxSeed {
        const char *code, *name;
        std::vector<std::pair<const char*, const char*>> items;
    };
    // Item ids per type code, in insertion order. pick() draws from these lists.
    std::map<std::string, std::vector<int64_t>> auxItems;
    for (const auto& t : std::vector<AuxSeed>{{"DEPT",
                                               "部门",
                                               {{"D01", "运营部"},
                                                {"D02", "财务部"},
                                                {"D03", "采购部"},
                                                {"D04", "仓储物流部"},
                                                {"D05", "行政部"}}},
                                              {"EMP",
                                               "员工",
                                               {{"E001", "张伟"},
                                                {"E002", "王芳"},
                                                {"E003", "李娜"},
                                                {"E004", "刘洋"},
                                                {"E005", "陈静"},
                                                {"E006", "杨磊"}}},
                                              {"CUST",
                                               "客户",
                                               {{"C001", "Amazon 美国站"},
                                                {"C002", "Amazon 德国站"},
                                                {"C003", "Amazon 日本站"},
                                                {"C004", "Shopify 独立站"},
                                                {"C005", "eBay"}}},
                                              {"SUPP",
                                               "供应商",
                                               {{"S001", "义乌小商品有限公司"},
                                                {"S002", "深圳电子科技有限公司"},
                                                {"S003", "东莞包装材料厂"},
                                                {"S004", "宁波纺织品公司"}}}}) {
        // Every item is dated from the first day of the earliest period, so it is valid for all
        // the vouchers.
        int64_t typeId = c.insert(
            "INSERT INTO acc_aux_types (enterprise_id, type_code, type_name, created_at) VALUES "
            "(?, ?, ?, ?)",
            {ent, std::string(t.code), std::string(t.name), now});
        for (const auto& [code, name] : t.items)
            auxItems[t.code].push_back(c.insert(
                "INSERT INTO acc_aux_items (enterprise_id, type_id, item_code, item_name, status, "
                "created_date, created_at) VALUES (?, ?, ?, ?, 1, ?, ?)",
                {ent, typeId, std::string(code), std::string(name), months[0].first().toString(),
                 now}));
    }
    // Draws a uniformly chosen item id of the type. Each call consumes one draw from `rng`.
    auto pick = [&](const char* type) {
        const auto& v = auxItems[type];
        return v[size_t(rng.between(0, int64_t(v.size()) - 1))];
    };

    // ---- Initial balances (first period openings, debit sense).
    std::map<std::string, int64_t> initial{{"1001", 0},
                                           {"1405", 80000000},
                                           {"1601", 25000000},
                                           {"1602", -5000000},
                                           {"4001", -200000000}};
    // With a funds journal the money subjects take their figures from it.
    if (accountSubject.empty()) initial[mainBank] += 100000000;
    {
        // Openings are in debit sense, with negative meaning a credit balance. The balancing entry
        // makes the openings sum to zero. For example, the fixed figures sum to -100000000, so
        // "410403" gets +100000000. With the main-bank deposit added, the sum is 0 and "410403"
        // gets 0.
        int64_t sum = 0;
        for (const auto& [k, v] : initial) sum += v;
        // Pre-book movements added below come in equal and opposite pairs, so the total stays zero
        // after this line.
        initial["410403"] -= sum;  // the rest is retained profit
    }

    std::vector<PlanVoucher> plan;
    // Journal sales and purchase totals by month index. When present, they replace the random
    // targets of the plan. "purchase-refund" is not counted.
    std::map<int, int64_t> salesByMonth, purchasesByMonth;

    // ---- Money vouchers from the funds journal, in CNY.
    for (const auto& mv : funds::monthMovements(c, ent)) {
        // Zero movements and accounts that have no subject of their own produce no voucher.
        auto acc = accountSubject.find(mv.accountId);
        if (acc == accountSubject.end() || mv.amount == Money()) continue;
        const std::string& currency = accountCurrency[mv.accountId];
        // The demo rates change on the first of a month at the earliest, so
        // every entry of the month has the rate of its last day.
        auto rate = demo::demoRatePer100(currency, mv.lastDay);
        // A missing rate stops the whole seeding with an exception instead of booking an
        // unconverted amount.
        if (!rate)
            throw std::runtime_error("demo: no demo rate for " + currency + " on " +
                                     mv.lastDay.toString());
        // From here on `amount` is CNY cents, and both lines of the voucher use it.
        int64_t amount = demo::toCny(mv.amount, *rate).units();
        bool in = mv.income;
        std::string counter = counterFor(mv.feeCode, mv.feeName, in);
        // Movements after the last month are dropped. Those before the first month go into the
        // openings as a balanced pair. For example, income of 500 adds +500 to the account's
        // subject and -500 to the counter subject.
        int idx = periodIndex(mv.lastDay);
        if (idx < 0) {
            if (mv.lastDay < months[0].first()) {
                // Before the books start: part of the initial balances.
                initial[acc->second] += in ? amount : -amount;
                initial[counter] += in ? -amount : amount;
            }
            continue;
        }
        // Only movements inside the twelve months feed the targets.
        if (mv.feeCode == "sales") salesByMonth[idx] += amount;
        if (mv.feeCode == "purchase") purchasesByMonth[idx] += amount;
        PlanVoucher v;
        v.date = mv.lastDay;
        v.type = in ? "收" : "付";
        // The summary carries the number of journal entries merged into this monthly voucher. For
        // a foreign account it also carries the original amount and the rate.
        v.summary =
            mv.feeName + (in ? "收入" : "支出") + "（" + std::to_string(mv.entries) + " 笔）";
        if (currency != "CNY")
            v.summary += " 原币 " + currency + " " + demo::groupedAmount(mv.amount) + " @ " +
                         demo::perUnitText(*rate);
        // Income debits the money subject and credits the counter subject; an expense is the
        // reverse. The debit line is always listed first.
        PlanLine money{acc->second, v.summary, in ? amount : 0, in ? 0 : amount, {}};
        PlanLine other{counter, v.summary, in ? 0 : amount, in ? amount : 0, {}};
        if (counter == "1122") other.aux = pick("CUST");
        if (counter == "2202") other.aux = pick("SUPP");
        if (in)
            v.lines = {money, other};
        else
            v.lines = {other, money};
        plan.push_back(v);
    }

    // ---- The plan: sales and purchases on account, cost of sales, payroll,
    // rent; and, without a funds journal, the money side too.
    for (size_t m = 0; m < months.size(); ++m) {
        const auto& pc = months[m];
        // In the demo's month, days stop at today's day, so no voucher is dated in the future.
        int lastDay = m + 1 == months.size() ? ctx.today.day() : daysInMonth(pc.year, pc.month);
        // Each call draws a new day in 1..lastDay of the month.
        auto day = [&]() { return pc.first().plusDays(int(rng.between(0, lastDay - 1))); };
        // Four sales, four cost, and four purchase vouchers per month at scale 1, growing linearly
        // with the scale.
        int per = 4 * scale;
        // The random draw only happens when the month has no journal figure, so having a journal
        // also shifts every later draw.
        int64_t salesTarget =
            salesByMonth.count(int(m)) ? salesByMonth[int(m)] : rng.between(30000000, 60000000);
        int64_t purchaseTarget = purchasesByMonth.count(int(m)) ? purchasesByMonth[int(m)]
                                                                : rng.between(15000000, 30000000);
        for (int k = 0; k < per; ++k) {
            // Sales on account: receivable against revenue and output VAT.
            int64_t gross =
                std::max<int64_t>(10000, salesTarget / per + rng.between(-50000, 50000));
            // The tax is taken out of a gross that already includes it. For example, gross 113000
            // gives tax 13000 and revenue 100000. Integer division rounds the tax down, and the
            // revenue line absorbs the remainder, so debit still equals credit.
            int64_t tax = gross * 13 / 113;
            int64_t cust = pick("CUST");
            // Every third sale, k = 1, 4, 7 and so on, is prepared by the reviewer user.
            PlanVoucher s{day(), "转", "销售商品确认收入", kPosted, k % 3 == 1, {}};
            s.lines = {{"1122", "销售商品确认收入", gross, 0, cust},
                       {"6001", "销售商品确认收入", 0, gross - tax, {}},
                       {"22210102", "销项税额", 0, tax, {}}};
            plan.push_back(s);
            // Cost of the goods sold.
            int64_t cost = (gross - tax) * 55 / 100;
            PlanVoucher cg{s.date, "转", "结转销售成本", kPosted, false, {}};
            cg.lines = {{"6401", "结转销售成本", cost, 0, {}},
                        {"1405", "结转销售成本", 0, cost, {}}};
            plan.push_back(cg);
            // Purchases on account.
            int64_t pg =
                std::max<int64_t>(10000, purchaseTarget / per + rng.between(-30000, 30000));
            // The same split as for sales: stock takes pg - ptax, input tax takes ptax, and the
            // supplier is credited the full pg.
            int64_t ptax = pg * 13 / 113;
            int64_t supp = pick("SUPP");
            // Purchases with k = 2, 6, 10 and so on are prepared by the reviewer user.
            PlanVoucher p{day(), "转", "采购商品入库", kPosted, k % 4 == 2, {}};
            p.lines = {{"1405", "采购商品入库", pg - ptax, 0, {}},
                       {"22210101", "进项税额", ptax, 0, {}},
                       {"2202", "采购商品入库", 0, pg, supp}};
            plan.push_back(p);
            // Without a journal, every sale is collected and every purchase is paid on its own
            // date. The receivable and payable then clear to zero, pair by pair, for the same
            // customer and supplier.
            if (accountSubject.empty()) {
                PlanVoucher rc{s.date.plusDays(0), "收", "收到平台回款", kPosted, false, {}};
                rc.lines = {{mainBank, "收到平台回款", gross, 0, {}},
                            {"1122", "收到平台回款", 0, gross, cust}};
                plan.push_back(rc);
                PlanVoucher py{p.date, "付", "支付供应商货款", kPosted, false, {}};
                py.lines = {{"2202", "支付供应商货款", pg, 0, supp},
                            {mainBank, "支付供应商货款", 0, pg, {}}};
                plan.push_back(py);
            }
        }
        // Payroll accrual and office costs by department.
        int64_t wages = rng.between(8000000, 9000000);
        // Dated the 25th, or the last allowed day if that is earlier. For example, if the demo's
        // month ends at today's day 10, the payroll voucher is dated the 10th.
        PlanVoucher w{pc.first().plusDays(std::min(lastDay, 25) - 1),
                      "记",
                      "计提本月工资",
                      kPosted,
                      false,
                      {}};
        // The second line takes wages minus the first share, so the two debits equal `wages`
        // exactly. For example, 8000001 splits as 3200000 and 4800001.
        w.lines = {{"660203", "计提管理人员工资", wages * 4 / 10, 0, pick("DEPT")},
                   {"660105", "计提销售人员工资", wages - wages * 4 / 10, 0, pick("DEPT")},
                   {"221101", "计提本月工资", 0, wages, {}}};
        plan.push_back(w);
        int64_t office = rng.between(50000, 300000);
        // Office purchases are always prepared by the reviewer user.
        PlanVoucher o{day(), "记", "购买办公用品", kPosted, true, {}};
        o.lines = {{"660201", "购买办公用品", office, 0, pick("DEPT")},
                   {"2241", "购买办公用品", 0, office, pick("EMP")}};
        plan.push_back(o);
    }

    // ---- Statuses in the open periods: the month before last stays mostly
    // posted; the last month has every status.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const PlanVoucher& a, const PlanVoucher& b) { return a.date < b.date; });
    // Counts vouchers only in the open periods, across all three of them, in date order. The
    // status pattern below therefore depends on the sort being stable.
    int counter = 0;
    std::vector<PlanVoucher> extra;
    for (auto& v : plan) {
        int idx = periodIndex(v.date);
        // Closed periods keep every voucher posted.
        if (idx < int(closedCount)) continue;
        ++counter;
        // In the first open period, every ninth counted voucher becomes reviewed and the rest stay
        // posted.
        if (idx == int(closedCount)) {
            if (counter % 9 == 0) v.status = kReviewed;
            continue;
        }
        // In the last two periods the counter cycles through seven cases. 0 is draft, 1 is pending
        // and 2 is reviewed. 3 keeps the voucher posted and adds a voided duplicate. The remaining
        // cases stay posted.
        switch (counter % 7) {
            case 0:
                v.status = kDraft;
                break;
            case 1:
                v.status = kPending;
                break;
            case 2:
                v.status = kReviewed;
                break;
            // The copy gets its own number when written. Since it is appended and then stably
            // re-sorted, it lands after every voucher of the same date.
            case 3: {
                // A voucher entered twice by mistake: the copy is voided.
                PlanVoucher copy = v;
                copy.status = kVoided;
                copy.summary += "（重复录入，已作废）";
                extra.push_back(copy);
                break;
            }
            default:
                break;
        }
    }
    plan.insert(plan.end(), extra.begin(), extra.end());
    std::stable_sort(plan.begin(), plan.end(),
                     [](const PlanVoucher& a, const PlanVoucher& b) { return a.date < b.date; });

    // ---- Write vouchers, lines, audit rows; sum the posted figures.
    std::map<std::pair<size_t, int64_t>, std::pair<int64_t, int64_t>> moves;
    // Posted line counts per (period index, subject id). They become line_count in the balances.
    std::map<std::pair<size_t, int64_t>, int64_t> postedLines;
    // Voucher numbers run from 1 separately per period and voucher type, in date order. For
    // example, the first "收" voucher of a period gets 1.
    std::map<std::pair<size_t, std::string>, int64_t> numbers;
    std::vector<db::Value> lineParams, auditParams;
    size_t pendingLines = 0, pendingAudit = 0;
    // Sends all pending lines as one multi-row INSERT with 13 values per row. The caller flushes
    // once 100 rows are pending, so one statement holds at most 99 plus the last voucher's lines.
    auto flushLines = [&] {
        if (!pendingLines) return;
        std::string sql =
            "INSERT INTO acc_voucher_lines (enterprise_id, voucher_id, line_no, subject_id, "
            "summary, debit, credit, aux_item_id, period_id, voucher_date, voucher_type, "
            "voucher_no, voucher_status) VALUES ";
        for (size_t i = 0; i < pendingLines; ++i)
            sql += i ? ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                     : "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        c.exec(sql, lineParams);
        lineParams.clear();
        pendingLines = 0;
    };
    auto flushAudit = [&] {
        if (!pendingAudit) return;
        std::string sql =
            "INSERT INTO acc_voucher_audit (enterprise_id, voucher_id, action, from_status, "
            "to_status, user_id, at, note) VALUES ";
        for (size_t i = 0; i < pendingAudit; ++i)
            sql += i ? ", (?, ?, ?, NULL, ?, ?, ?, '演示数据')"
                     : "(?, ?, ?, NULL, ?, ?, ?, '演示数据')";
        c.exec(sql, auditParams);
        auditParams.clear();
        pendingAudit = 0;
    };
    // Lines are written here already carrying the voucher's period, date, type, number and status.
    // The counts are rebuilt once at the end by recountVouchers rather than per voucher.
    for (const auto& v : plan) {
        int idx = periodIndex(v.date);
        if (idx < 0) continue;
        int64_t no = ++numbers[{size_t(idx), v.type}];
        int64_t debit = 0, credit = 0;
        for (const auto& l : v.lines) debit += l.debit, credit += l.credit;
        // Vouchers marked byReviewer swap the two demo users: the reviewer prepares them and the
        // demo user reviews and posts them.
        int64_t preparer = v.byReviewer ? ctx.reviewerUserId : ctx.demoUserId;
        int64_t reviewer = v.byReviewer ? ctx.demoUserId : ctx.reviewerUserId;
        // Reviewed and posted vouchers carry a reviewer. Only posted ones carry a poster.
        bool reviewed = v.status == kReviewed || v.status == kPosted;
        // Every event is placed at 10:00 local time on the voucher date. Review, and voiding, come
        // at +1h, and posting at +2h.
        int64_t at = localMidnight(v.date) + 10 * 3600 * 1000;
        // The totals are summed from the lines, so they agree with what refreshTotals would
        // compute. Non-"转" vouchers get a document number made from the first seven characters of
        // the date text and the voucher number.
        int64_t id = c.insert(
            "INSERT INTO acc_vouchers (enterprise_id, period_id, voucher_date, voucher_type, "
            "voucher_no, status, summary, debit_total, credit_total, attachment_count, "
            "preparer_id, reviewer_id, poster_id, created_at, updated_at, reviewed_at, posted_at, "
            "voided_at, voider_id, remark, original_doc_no) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)",
            {ent,
             periodIds[size_t(idx)],
             v.date.toString(),
             v.type,
             no,
             int64_t(v.status),
             v.summary,
             debit,
             credit,
             int64_t(v.lines.size() > 2 ? 2 : 1),
             preparer,
             reviewed ? db::Value(reviewer) : db::null(),
             v.status == kPosted ? db::Value(reviewer) : db::null(),
             at,
             at,
             reviewed ? db::Value(at + 3600 * 1000) : db::null(),
             v.status == kPosted ? db::Value(at + 7200 * 1000) : db::null(),
             v.status == kVoided ? db::Value(at + 3600 * 1000) : db::null(),
             v.status == kVoided ? db::Value(preparer) : db::null(),
             std::string(v.type == "转" ? "" : "FJ-") +
                 (v.type == "转" ? ""
                                 : v.date.toString().substr(0, 7) + "-" + std::to_string(no))});
        int64_t lineNo = 0;
        for (const auto& l : v.lines) {
            // Throws if a plan line names a code that is not in the chart.
            int64_t sid = subjectId.at(l.code);
            lineParams.insert(lineParams.end(),
                              {ent, id, ++lineNo, sid, l.summary, l.debit, l.credit,
                               l.aux ? db::Value(*l.aux) : db::null(), periodIds[size_t(idx)],
                               v.date.toString(), v.type, no, int64_t(v.status)});
            ++pendingLines;
            // Only posted lines count toward the period balances, matching what applyToBalances
            // keeps.
            if (v.status == kPosted) {
                auto& mv = moves[{size_t(idx), sid}];
                mv.first += l.debit;
                mv.second += l.credit;
                ++postedLines[{size_t(idx), sid}];
            }
        }
        // One audit row per voucher, with no from-status. A posted voucher is recorded as posted
        // by its poster at +2h. Any other voucher is recorded as created by its preparer with its
        // current status.
        auditParams.insert(auditParams.end(),
                           {ent, id, std::string(v.status == kPosted ? "post" : "create"),
                            int64_t(v.status), v.status == kPosted ? reviewer : preparer,
                            at + (v.status == kPosted ? 7200 * 1000 : 0)});
        ++pendingAudit;
        // The lines and the audit rows are flushed independently, each when its own buffer reaches
        // 100.
        if (pendingLines >= 100) flushLines();
        if (pendingAudit >= 100) flushAudit();
    }
    // Writes whatever is left over after the last voucher.
    flushLines();
    flushAudit();

    // ---- Balances: the first period's openings are the initial balances;
    // each closed period carries its closing into the next one.
    std::map<int64_t, Money> opening;
    // Openings are keyed by subject id; zero figures are dropped here.
    for (const auto& [code, v] : initial)
        if (v != 0) opening[subjectId.at(code)] += Money::fromUnits(v);
    std::vector<db::Value> params;
    size_t rows = 0;
    // The same batching as above, with seven values per row and up to 150 rows per statement.
    auto flush = [&] {
        if (!rows) return;
        std::string sql =
            "INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, "
            "opening, debit, credit, line_count) VALUES ";
        for (size_t i = 0; i < rows; ++i)
            sql += i ? ", (?, ?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?, ?)";
        c.exec(sql, params);
        params.clear();
        rows = 0;
    };
    // The closings of periods 0..8 become the next period's openings through carryForward, so
    // period 9 opens with the carried figures. After period 9 the openings are cleared, so periods
    // 10 and 11 get rows only for subjects with posted movements.
    for (size_t i = 0; i < months.size(); ++i) {
        std::map<int64_t, PeriodFigures> figures;
        for (const auto& [s, o] : opening) figures[s].opening = o;
        // Map keys sort by period index first. Starting at {i, INT64_MIN} and stopping when the
        // index changes visits exactly this period's movements.
        for (auto it = moves.lower_bound({i, INT64_MIN}); it != moves.end() && it->first.first == i;
             ++it) {
            figures[it->first.second].debit += Money::fromUnits(it->second.first);
            figures[it->first.second].credit += Money::fromUnits(it->second.second);
        }
        for (const auto& [s, f] : figures) {
            // A subject with no opening and no movement in the period gets no row.
            if (f.opening == Money() && f.debit == Money() && f.credit == Money()) continue;
            auto count = postedLines.find({i, s});
            params.insert(params.end(), {ent, periodIds[i], s, f.opening.units(), f.debit.units(),
                                         f.credit.units(),
                                         count == postedLines.end() ? int64_t(0) : count->second});
            if (++rows >= 150) flush();
        }
        // Openings exist for the period after a closed one (and the first).
        if (i < closedCount)
            opening = carryForward(figures);
        else
            opening.clear();
    }
    // Writes the last partial batch before the vouchers are counted.
    flush();
    // Builds the kept voucher counts from all the vouchers written above, since they bypassed
    // before/afterVoucherChange.
    recountVouchers(c, ent);
}

}  // namespace korvex::accounting
