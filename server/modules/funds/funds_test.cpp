// The funds endpoints through HTTP over the demo enterprise, on SQLite and on
// PostgreSQL: the cash book's invariant, the document state machines, a race
// for one payment, tenant isolation and the export read back.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/time.hpp"
#include "modules/auth/password.hpp"
#include "testing/test_server.hpp"
#include "testing/xlsx_read.hpp"

using namespace korvex;
using korvex::testing::Reply;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

int64_t cents(const json::value& v) {
    std::string s = v.is_string() ? std::string(v.as_string()) : json::serialize(v);
    auto m = Money::parse(s);
    if (!m) throw std::runtime_error("not an amount: " + s);
    return m->units();
}

std::string str(const json::value& v) {
    return v.is_string() ? std::string(v.as_string()) : json::serialize(v);
}

}  // namespace

class FundsTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(GetParam());
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        headers = TestServer::bearer(server->login());
    }

    Reply post(const std::string& path, const json::value& body) {
        return server->call("POST", "/api/v1/finance/erp/" + path, json::serialize(body), headers);
    }
    Reply get(const std::string& path) {
        return server->call("GET", "/api/v1/finance/erp/" + path, "", headers);
    }
    json::value ok(const Reply& r) {
        EXPECT_LT(r.status, 300u) << r.body;
        return r.body.empty() ? json::value() : r.json();
    }
    // The message of a refusal with the expected status.
    std::string refused(const Reply& r, unsigned status) {
        EXPECT_EQ(r.status, status) << r.body;
        if (r.body.empty()) return {};
        return std::string(r.json().at("message").as_string());
    }

    json::array arr(const Reply& r) { return ok(r).as_array(); }
    json::array accounts() { return ok(get("account/getAccountAll")).as_array(); }
    json::object account(const std::string& name) {
        for (auto& a : accounts())
            if (a.at("name").as_string() == name) return a.as_object();
        throw std::runtime_error("no account " + name);
    }
    std::string feeItem(const std::string& name) {
        for (auto& i : arr(get("account/getProject")))
            if (i.at("name").as_string() == name) return str(i.at("id"));
        throw std::runtime_error("no fee item " + name);
    }
    int64_t sqlInt(const std::string& sql, const std::vector<db::Value>& p = {}) {
        return server->db().query(sql, p).rows.at(0).getInt(0);
    }
    std::string book(const std::string& acc, const std::string& item, const std::string& ftype,
                     const std::string& amount) {
        auto r = post("journal/save", json::object{{"ftype", ftype},
                                                   {"projectid", item},
                                                   {"amount", amount},
                                                   {"acct", acc},
                                                   {"remark", "测试"}});
        return str(ok(r).at("id"));
    }
    // A new payment form from purchasing, approved when asked.
    json::object intake(const std::string& amount, bool approve,
                        const std::string& supplier = "S-9") {
        auto r = post("payment/intake",
                      json::object{{"purnumber", "CG-T-1"},
                                   {"supplierId", supplier},
                                   {"supplierName", "测试供应商"},
                                   {"paymethod", str(account("招商银行基本户").at("paymeth"))},
                                   {"lines", json::array{json::object{{"project", "采购货款"},
                                                                      {"sku", "SKU-T1"},
                                                                      {"mname", "测试商品"},
                                                                      {"amount", amount}}}}});
        EXPECT_EQ(r.status, 201u) << r.body;
        auto form = r.json().as_object();
        if (approve) ok(post("payment-form/approve", json::array{form.at("id")}));
        return form;
    }
    int formStatus(const json::value& id) {
        return int(ok(get("payment-form/getdetail?id=" + str(id)))
                       .at("form")
                       .at("auditstatus")
                       .as_int64());
    }

    std::unique_ptr<TestServer> server;
    std::map<std::string, std::string> headers;
};

TEST_P(FundsTest, balancesEqualTheirEntriesAndTheLastDayUnderRandomBookingsAndReversals) {
    auto accs = accounts();
    ASSERT_GE(accs.size(), 6u);
    std::vector<std::string> items = {feeItem("物流运费"), feeItem("其他收入"),
                                      feeItem("办公费用")};
    std::mt19937_64 gen(42);
    std::vector<std::string> manual;
    for (int i = 0; i < 60; ++i) {
        if (!manual.empty() && gen() % 4 == 0) {
            size_t k = gen() % manual.size();
            ok(get("journal/cancel?id=" + manual[k]));
            manual.erase(manual.begin() + long(k));
            continue;
        }
        const auto& acc = accs[gen() % accs.size()];
        char amount[32];
        std::snprintf(amount, sizeof amount, "%llu.%02llu",
                      static_cast<unsigned long long>(gen() % 5000),
                      static_cast<unsigned long long>(gen() % 100));
        manual.push_back(
            book(str(acc.at("id")), items[gen() % items.size()], gen() % 2 ? "in" : "out", amount));
    }
    // A reversal of an entry already reversed is refused and changes nothing.
    auto first = manual.front();
    ok(get("journal/cancel?id=" + first));
    refused(get("journal/cancel?id=" + first), 404);

    int64_t total = 0;
    for (const auto& a : accounts()) {
        std::string id = str(a.at("id"));
        int64_t balance = cents(a.at("balance"));
        total += balance;
        int64_t sum = sqlInt(
            "SELECT COALESCE(SUM(CASE WHEN ftype = 'in' THEN amount ELSE -amount END), 0) FROM "
            "fund_journal_entries WHERE account_id = ? AND cancelled_at IS NULL",
            {std::stoll(id)});
        EXPECT_EQ(balance, sum) << a.at("name").as_string();
        auto days = ok(post("journal/list", json::object{{"acc", id}, {"page", 1}, {"limit", 20}}));
        EXPECT_EQ(cents(days.at("records").as_array().at(0).at("balance")), balance);
    }
    auto all = ok(post("journal/list", json::object{{"page", 1}, {"limit", 20}}));
    EXPECT_EQ(cents(all.at("records").as_array().at(0).at("balance")), total);
    // The day totals are the sums of the live entries, row for row.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM (SELECT account_id, day, SUM(CASE WHEN ftype = 'in' "
                     "THEN amount ELSE 0 END) AS i, SUM(CASE WHEN ftype = 'out' THEN amount ELSE "
                     "0 END) AS o, COUNT(*) AS n FROM fund_journal_entries WHERE cancelled_at IS "
                     "NULL GROUP BY account_id, day) e FULL OUTER JOIN fund_day_totals t ON "
                     "t.account_id = e.account_id AND t.day = e.day WHERE t.day IS NULL OR e.day "
                     "IS NULL OR t.income <> e.i OR t.expense <> e.o OR t.entries <> e.n"),
              0);
    // So are the day totals per fee item.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM (SELECT account_id, day, fee_item_id, SUM(CASE WHEN "
                     "ftype = 'in' THEN amount ELSE 0 END) AS i, SUM(CASE WHEN ftype = 'out' THEN "
                     "amount ELSE 0 END) AS o, COUNT(*) AS n FROM fund_journal_entries WHERE "
                     "cancelled_at IS NULL GROUP BY account_id, day, fee_item_id) e FULL OUTER "
                     "JOIN fund_day_item_totals t ON t.account_id = e.account_id AND t.day = e.day "
                     "AND t.fee_item_id = e.fee_item_id WHERE t.day IS NULL OR e.day IS NULL OR "
                     "t.income <> e.i OR t.expense <> e.o OR t.entries <> e.n"),
              0);
    // The filtered day lists (fee item, search, both; all accounts or one)
    // are the sums of the matching live entries, day by day, across pages.
    bool pg = GetParam() == db::Dialect::Postgres;
    std::string freight = items[0], bank = str(account("招商银行基本户").at("id"));
    struct Case {
        json::object body;
        std::string where;
        std::vector<db::Value> params;
    };
    std::string like = pg ? " ILIKE " : " LIKE ";
    std::string search = "(sku" + like + "'%kv-led%' OR number" + like +
                         "'%kv-led%' OR fee_item_id IN (SELECT id FROM fund_fee_items WHERE name "
                         "LIKE '%kv-led%'))";
    std::string byName =
        "(sku LIKE '%运费%' OR number LIKE '%运费%' OR fee_item_id IN (SELECT id "
        "FROM fund_fee_items WHERE name LIKE '%运费%'))";
    std::vector<Case> cases = {
        {{{"project", freight}}, "fee_item_id = ?", {std::stoll(freight)}},
        {{{"project", freight}, {"acc", bank}},
         "fee_item_id = ? AND account_id = ?",
         {std::stoll(freight), std::stoll(bank)}},
        {{{"search", "kv-led"}}, search, {}},
        {{{"search", "运费"}}, byName, {}},
        {{{"search", "运费"}, {"acc", bank}}, byName + " AND account_id = ?", {std::stoll(bank)}},
        {{{"search", "运费"}, {"project", freight}},
         byName + " AND fee_item_id = ?",
         {std::stoll(freight)}},
    };
    for (auto& c : cases) {
        auto want = server->db().query(
            "SELECT day, SUM(CASE WHEN ftype = 'in' THEN amount ELSE 0 END), SUM(CASE WHEN ftype "
            "= 'out' THEN amount ELSE 0 END) FROM fund_journal_entries WHERE cancelled_at IS NULL "
            "AND " +
                c.where + " GROUP BY day ORDER BY day DESC",
            c.params);
        ASSERT_GT(want.rows.size(), 30u) << c.where;
        json::array got;
        for (int page = 1; page <= 3; ++page) {
            auto body = c.body;
            body["page"] = page;
            body["limit"] = 13;
            auto list = ok(post("journal/list", body));
            EXPECT_EQ(list.at("total").as_int64(), int64_t(want.rows.size())) << c.where;
            for (auto& r : list.at("records").as_array()) got.push_back(r);
        }
        ASSERT_EQ(got.size(), 39u) << c.where;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(str(got[i].at("createtime")), want.rows[i].getString(0)) << c.where;
            EXPECT_EQ(cents(got[i].at("insum")), want.rows[i].getInt(1)) << c.where;
            EXPECT_EQ(cents(got[i].at("outsum")), want.rows[i].getInt(2)) << c.where;
        }
    }
}

TEST_P(FundsTest, dayListFiltersPagesAndDetail) {
    auto acc = account("招商银行基本户");
    std::string id = str(acc.at("id"));
    // Both paging dialects give the same page.
    auto a = ok(post("journal/list", json::object{{"acc", id}, {"page", 2}, {"limit", 20}}));
    auto b =
        ok(post("journal/list", json::object{{"acc", id}, {"currentpage", 2}, {"pagesize", 20}}));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.at("records").as_array().size(), 20u);
    EXPECT_GT(a.at("total").as_int64(), 200);
    // Days run newest first, and each balance is the previous one plus the day.
    auto recs = ok(post("journal/list", json::object{{"acc", id}, {"page", 1}, {"limit", 50}}))
                    .at("records")
                    .as_array();
    for (size_t i = 0; i + 1 < recs.size(); ++i) {
        EXPECT_GT(str(recs[i].at("createtime")), str(recs[i + 1].at("createtime")));
        EXPECT_EQ(cents(recs[i].at("balance")), cents(recs[i + 1].at("balance")) +
                                                    cents(recs[i].at("insum")) -
                                                    cents(recs[i].at("outsum")));
    }
    // A fee item filter narrows days and sums, not the balance.
    std::string rent = feeItem("房租水电");
    auto filtered =
        ok(post("journal/list", json::object{{"acc", id}, {"project", rent}, {"page", 1}}));
    auto frecs = filtered.at("records").as_array();
    ASSERT_FALSE(frecs.empty());
    EXPECT_GE(filtered.at("total").as_int64(), 11);
    EXPECT_LE(filtered.at("total").as_int64(), 13);
    std::string day = str(frecs[0].at("createtime"));
    EXPECT_EQ(cents(frecs[0].at("outsum")), 1860000);
    for (auto& r : recs) {
        if (str(r.at("createtime")) == day) {
            EXPECT_EQ(cents(r.at("balance")), cents(frecs[0].at("balance")));
        }
    }
    auto detail =
        ok(post("journal/findDetailByCondition",
                json::object{{"createdate", day + " 00:00:00"}, {"acc", id}, {"project", rent}}))
            .as_array();
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_EQ(detail[0].at("name").as_string(), "房租水电");
    EXPECT_EQ(detail[0].at("ftype").as_string(), "out");
    // Search over SKU, fee item name and document number; date range.
    auto sku = ok(post("journal/list", json::object{{"search", "kv-led"}, {"page", 1}}));
    EXPECT_GT(sku.at("total").as_int64(), 0);
    auto byName = ok(post("journal/list", json::object{{"search", "房租"}, {"page", 1}}));
    EXPECT_EQ(byName.at("total").as_int64(), filtered.at("total").as_int64());
    auto none = ok(post("journal/list", json::object{{"search", "%"}, {"page", 1}}));
    EXPECT_EQ(none.at("total").as_int64(), 0);
    auto range =
        ok(post("journal/list", json::object{{"acc", id}, {"fromDate", day}, {"toDate", day}}));
    EXPECT_EQ(range.at("total").as_int64(), 1);
    EXPECT_EQ(refused(post("journal/list", json::object{{"fromDate", "2025-02-30"}}), 400),
              "fromDate 不是有效日期（YYYY-MM-DD）");
}

TEST_P(FundsTest, bookingRefusalsSayWhy) {
    auto acc = account("备用金");
    std::string id = str(acc.at("id"));
    std::string item = feeItem("办公费用");
    struct Case {
        json::object body;
        unsigned status;
        std::string message;
    } cases[] = {
        {{{"ftype", "out"}, {"projectid", item}, {"amount", "-1"}, {"acct", id}},
         400,
         "金额不能为负数"},
        {{{"ftype", "out"}, {"projectid", item}, {"amount", ""}, {"acct", id}}, 400, "请输入金额"},
        {{{"ftype", "out"}, {"projectid", item}, {"amount", "1.234"}, {"acct", id}},
         400,
         "金额最多保留两位小数"},
        {{{"ftype", "out"}, {"amount", "1"}, {"acct", id}}, 400, "请选择一个具体的费用类型！"},
        {{{"ftype", "x"}, {"projectid", item}, {"amount", "1"}, {"acct", id}},
         400,
         "收支类型只能是收入或支出"},
        {{{"ftype", "out"}, {"projectid", "999999"}, {"amount", "1"}, {"acct", id}},
         404,
         "收支项目不存在"},
        {{{"ftype", "out"}, {"projectid", item}, {"amount", "1"}, {"acct", "999999"}},
         404,
         "资金账户不存在"},
    };
    int64_t before = cents(account("备用金").at("balance"));
    for (const auto& c : cases)
        EXPECT_EQ(refused(post("journal/save", c.body), c.status), c.message);
    // Zero is an amount.
    book(id, item, "out", "0");
    EXPECT_EQ(cents(account("备用金").at("balance")), before);
    // An expense-page entry (no account) goes to a default account.
    ok(post("journal/save",
            json::object{{"ftype", "in"}, {"projectid", item}, {"amount", "1.00"}}));

    // Entries linked to a document are reversed through it only.
    auto linked = server->db().query(
        "SELECT id, number FROM fund_journal_entries WHERE number IS NOT NULL AND cancelled_at IS "
        "NULL LIMIT 1");
    EXPECT_EQ(refused(get("journal/cancel?id=" + linked.rows[0].getString(0)), 409),
              "该流水关联单据 " + linked.rows[0].getString(1) + "，不能撤销，请在原单据上处理");

    // An archived account takes no entries and its entries stay put.
    auto created =
        ok(post("account/saveAccount",
                json::object{{"name", "临时账户"}, {"paymeth", str(acc.at("paymeth"))}}));
    std::string tmp = str(created.at("id"));
    std::string entry = book(tmp, item, "in", "5");
    EXPECT_EQ(refused(post("account/updateAccountDelete", json::object{{"id", tmp}}), 409),
              "账户「临时账户」余额不为零，不能删除，请先转出余额");
    book(tmp, item, "out", "5");
    ok(post("account/updateAccountDelete", json::object{{"id", tmp}}));
    EXPECT_EQ(
        refused(post("journal/save",
                     json::object{
                         {"ftype", "in"}, {"projectid", item}, {"amount", "1"}, {"acct", tmp}}),
                409),
        "账户「临时账户」已删除，不能记账");
    EXPECT_EQ(refused(get("journal/cancel?id=" + entry), 409),
              "账户「临时账户」已删除，不能撤销其流水");
}

TEST_P(FundsTest, accountsDefaultsArchiveRestoreAndMethodOrder) {
    auto methods = ok(get("account/getPaymentMethod")).as_array();
    ASSERT_GE(methods.size(), 5u);
    std::string bank = str(methods[0].at("id"));
    auto id =
        str(ok(post("account/saveAccount", json::object{{"name", "新账户"}, {"paymeth", bank}}))
                .at("id"));
    EXPECT_EQ(
        refused(post("account/saveAccount", json::object{{"name", " 新账户 "}, {"paymeth", bank}}),
                409),
        "账户名称「新账户」已存在");
    EXPECT_EQ(
        refused(post("account/saveAccount", json::object{{"name", "  "}, {"paymeth", bank}}), 400),
        "名称不能为空！");
    ok(post("account/updateAccountName",
            json::object{{"id", id}, {"name", "改名账户"}, {"paymeth", bank}}));
    // One default card per payment method.
    auto rec = account("改名账户");
    ok(post("account/updateAccountDefault", rec));
    int defaults = 0;
    for (auto& a : accounts())
        if (str(a.at("paymeth")) == bank && a.at("isdefault").as_bool()) {
            ++defaults;
            EXPECT_EQ(a.at("name").as_string(), "改名账户");
        }
    EXPECT_EQ(defaults, 1);
    auto payAccounts = ok(get("account/getPaymentAccount?paymethod=" + bank)).as_array();
    EXPECT_EQ(payAccounts.at(0).at("name").as_string(), "改名账户");
    ok(post("account/cancelAccountDefault", rec));
    EXPECT_FALSE(account("改名账户").at("isdefault").as_bool());
    // Archive and restore.
    ok(post("account/updateAccountDelete", account("改名账户")));
    for (auto& a : accounts()) EXPECT_NE(a.at("name").as_string(), "改名账户");
    auto archived = ok(get("account/findAccountArchiveAll")).as_array();
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].at("paymethName").as_string(), "银行卡");
    ok(post("account/recoverAccountDelete", json::object{{"id", id}}));
    EXPECT_EQ(account("改名账户").at("balance").as_string(), "0.00");
    EXPECT_TRUE(ok(get("account/findAccountArchiveAll")).as_array().empty());
    // The order of payment methods is the enterprise's own.
    json::array reversed;
    for (size_t i = methods.size(); i-- > 0;) {
        auto m = methods[i].as_object();
        m["findex"] = int64_t(methods.size() - i);
        reversed.push_back(m);
    }
    ok(post("account/savePaymethodIndex", reversed));
    auto after = ok(get("account/getPaymentMethod")).as_array();
    EXPECT_EQ(str(after.front().at("id")), str(methods.back().at("id")));
    EXPECT_EQ(str(after.back().at("id")), bank);
}

TEST_P(FundsTest, feeItemsSystemOnesAreFixedOwnOnesEditable) {
    auto list = ok(get("project/getProject")).as_array();
    EXPECT_EQ(list, ok(get("account/getProject")).as_array());
    std::string sys;
    for (auto& i : list)
        if (i.at("issys").as_bool()) sys = str(i.at("id"));
    ASSERT_FALSE(sys.empty());
    EXPECT_EQ(refused(get("project/updateProject?id=" + sys + "&name=x"), 409),
              "系统费用项不能修改或删除");
    EXPECT_EQ(refused(get("project/delProject?id=" + sys), 409), "系统费用项不能修改或删除");
    auto id =
        str(ok(get("project/saveProject?name=%E6%A0%B7%E5%93%81%E8%B4%B9")).at("id"));  // 样品费
    EXPECT_EQ(refused(get("project/saveProject?name=%E6%A0%B7%E5%93%81%E8%B4%B9"), 409),
              "费用项「样品费」已存在");
    EXPECT_EQ(refused(get("project/saveProject?name=%20"), 400), "请输入费用项");
    ok(get("project/updateProject?id=" + id + "&name=%E6%A0%B7%E5%93%81"));  // 样品
    std::string acc = str(account("备用金").at("id"));
    std::string entry = book(acc, id, "out", "12.30");
    ok(get("project/delProject?id=" + id));
    for (auto& i : arr(get("project/getProject"))) EXPECT_NE(str(i.at("id")), id);
    // Its entries keep their name.
    auto day = server->db()
                   .query("SELECT day FROM fund_journal_entries WHERE id = ?", {std::stoll(entry)})
                   .rows[0]
                   .getString(0);
    bool seen = false;
    for (auto& e : arr(post("journal/findDetailByCondition",
                            json::object{{"createdate", day}, {"acc", acc}})))
        if (str(e.at("id")) == entry) seen = e.at("name").as_string() == "样品";
    EXPECT_TRUE(seen);
}

TEST_P(FundsTest, paymentFormStateMachineMovesTheMoneyAndRefusesWhatItMust) {
    auto bank = account("招商银行基本户");
    int64_t start = cents(bank.at("balance"));
    auto pending = intake("1000.10", false);
    auto approved = intake("250.00", true);
    auto toVoid = intake("70.00", true);
    auto toRefund = intake("33.30", true);

    // Refused transitions, each with its reason; nothing changes.
    EXPECT_EQ(
        refused(post("payment-form/paymentForm", json::array{pending.at("id")}), 409),
        "请款单 " + str(pending.at("number")) + " 当前状态为「待审核」，不能付款（请先审核通过）");
    EXPECT_EQ(refused(post("payment-form/approve", json::array{approved.at("id")}), 409),
              "请款单 " + str(approved.at("number")) + " 当前状态为「已审核待付款」，不能审核");
    // A batch with one wrong form is refused as a whole.
    refused(post("payment-form/approve", json::array{pending.at("id"), approved.at("id")}), 409);
    EXPECT_EQ(formStatus(pending.at("id")), 0);

    ok(post("payment-form/paymentForm", json::array{approved.at("id"), toRefund.at("id")}));
    EXPECT_EQ(formStatus(approved.at("id")), 2);
    EXPECT_EQ(cents(account("招商银行基本户").at("balance")), start - 25000 - 3330);
    EXPECT_EQ(refused(post("payment-form/paymentForm", json::array{approved.at("id")}), 409),
              "请款单 " + str(approved.at("number")) + " 当前状态为「已完成」，不能付款");
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM fund_journal_entries WHERE number = ? AND ftype = 'out' "
                     "AND cancelled_at IS NULL",
                     {str(approved.at("number"))}),
              1);

    // Reject a pending form; void an approved one (no money) and a paid one (refund).
    ok(post("payment-form/approveReturn", json::array{pending.at("id"), toVoid.at("id")}));
    EXPECT_EQ(formStatus(pending.at("id")), 3);
    EXPECT_EQ(formStatus(toVoid.at("id")), 3);
    ok(post("payment-form/approveReturn", json::array{toRefund.at("id")}));
    EXPECT_EQ(cents(account("招商银行基本户").at("balance")), start - 25000);
    refused(post("payment-form/approveReturn", json::array{toRefund.at("id")}), 409);
    refused(post("payment-form/approve", json::array{pending.at("id")}), 409);

    // Payment method change only before payment; the remark is limited.
    auto alipay = account("支付宝企业账户");
    auto change = [&](const json::value& id) {
        return post("payment-form/updatePay", json::object{{"paymethod", str(alipay.at("paymeth"))},
                                                           {"payacc", str(alipay.at("id"))},
                                                           {"entryList", json::array{id}}});
    };
    auto another = intake("10.00", true);
    ok(change(another.at("id")));
    refused(change(approved.at("id")), 409);
    ok(post("payment-form/paymentForm", json::array{another.at("id")}));
    EXPECT_EQ(cents(account("支付宝企业账户").at("balance")), cents(alipay.at("balance")) - 1000);
    EXPECT_EQ(refused(get("payment-form/updateRemark?id=" + str(another.at("id")) +
                          "&remark=" + std::string(51, 'x')),
                      400),
              "备注不能超过 50 个字符");
    ok(get("payment-form/updateRemark?id=" + str(another.at("id")) + "&remark=ok"));

    auto detail = ok(get("payment-form/getdetail?id=" + str(another.at("id"))));
    EXPECT_EQ(detail.at("form").at("remark").as_string(), "ok");
    EXPECT_EQ(detail.at("form").at("paymethod").as_string(), "支付宝");
    EXPECT_EQ(detail.at("paylist").as_array().at(0).at("payprice").as_string(), "10.00");
    auto lines = ok(post("payment-form/getData", json::array{another.at("id"), approved.at("id")}))
                     .as_array();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("sku").as_string(), "SKU-T1");
    EXPECT_EQ(lines[1].at("payprice").as_string(), "250.00");

    // Intake refusals and idempotent retries.
    EXPECT_EQ(
        refused(post("payment/intake", json::object{{"purnumber", "X"}, {"lines", json::array{}}}),
                400),
        "请款明细 lines 不能为空");
    EXPECT_EQ(refused(post("payment/intake",
                           json::object{
                               {"purnumber", "X"},
                               {"lines", json::array{json::object{
                                             {"amount", "5"}, {"image", "javascript:alert(1)"}}}}}),
                      400),
              "图片地址必须以 http:// 或 https:// 开头");
    json::object retry{{"externalId", "po-77"},
                       {"purnumber", "CG-77"},
                       {"lines", json::array{json::object{{"amount", "5"}}}}};
    auto r1 = post("payment/intake", retry);
    auto r2 = post("payment/intake", retry);
    EXPECT_EQ(r1.status, 201u);
    EXPECT_EQ(r2.status, 200u);
    EXPECT_EQ(r1.json().at("id"), r2.json().at("id"));
}

TEST_P(FundsTest, concurrentPaymentsOfOneFormPayItOnce) {
    auto form = intake("888.88", true);
    int64_t before = cents(account("招商银行基本户").at("balance"));
    std::atomic<int> paid{0}, refusedCount{0};
    std::vector<std::thread> threads;
    threads.reserve(6);
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            auto r = server->call("POST", "/api/v1/finance/erp/payment-form/paymentForm",
                                  json::serialize(json::array{form.at("id")}), headers);
            if (r.status == 200) ++paid;
            if (r.status == 409) ++refusedCount;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(paid.load(), 1);
    EXPECT_EQ(refusedCount.load(), 5);
    EXPECT_EQ(cents(account("招商银行基本户").at("balance")), before - 88888);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM fund_journal_entries WHERE number = ?",
                     {str(form.at("number"))}),
              1);
}

TEST_P(FundsTest, receiptsNumberConfirmIntoTheJournalAndPoolGroupsApprovedForms) {
    auto usd = account("PayPal 收款账户");
    EXPECT_EQ(refused(post("receipt/save", json::object{{"amount", "-1"}}), 400),
              "请输入有效的收款金额！");
    EXPECT_EQ(refused(post("receipt/save",
                           json::object{{"amount", "5"}, {"accountId", str(usd.at("id"))}}),
                      409),
              "收款账户「PayPal 收款账户」的币种为 USD，与收款币种 CNY 不一致");
    auto saved = ok(post("receipt/save", json::object{{"amount", 120.5},
                                                      {"currency", "USD"},
                                                      {"accountId", str(usd.at("id"))},
                                                      {"source", "amazon-settlement"},
                                                      {"remark", "六月回款"}}));
    std::string number = str(saved.at("number"));
    EXPECT_EQ(number.substr(0, 2), "SK");
    std::string id = str(saved.at("id"));
    ok(post(
        "receipt/save",
        json::object{
            {"id", id}, {"amount", 130}, {"currency", "USD"}, {"accountId", str(usd.at("id"))}}));
    ok(post("receipt/confirm", json::object{{"id", id}}));
    EXPECT_EQ(cents(account("PayPal 收款账户").at("balance")), cents(usd.at("balance")) + 13000);
    EXPECT_EQ(refused(post("receipt/void", json::object{{"id", id}}), 409),
              "收款单 " + number + " 当前状态为「已确认」，不能作废");
    refused(post("receipt/confirm", json::object{{"id", id}}), 409);
    refused(post("receipt/save", json::object{{"id", id}, {"amount", 1}}), 409);
    auto detail = ok(get("receipt/getdetail?id=" + id));
    EXPECT_EQ(detail.at("status").as_string(), "confirmed");
    EXPECT_EQ(detail.at("amount").as_double(), 130.0);
    auto listed =
        ok(post("receipt/list", json::object{{"search", number}, {"status", "confirmed"}}));
    EXPECT_EQ(listed.at("total").as_int64(), 1);
    auto linked = ok(post("journal/list", json::object{{"search", number}}));
    EXPECT_EQ(linked.at("total").as_int64(), 1);

    // The pool: approved unpaid forms by supplier, with their totals.
    auto a = intake("100.00", true, "S-POOL");
    intake("50.50", true, "S-POOL");
    auto pool = ok(post("payment-pool/list", json::object{}));
    int64_t count = 0;
    for (auto& g : pool.at("groups").as_array()) {
        count += g.at("count").as_int64();
        if (g.as_object().if_contains("supplierId") && g.at("supplierId").as_string() == "S-POOL") {
            EXPECT_EQ(g.at("count").as_int64(), 2);
            EXPECT_DOUBLE_EQ(g.at("amount").as_double(), 150.5);
        }
    }
    EXPECT_EQ(count, pool.at("summary").at("count").as_int64());
    EXPECT_EQ(count, sqlInt("SELECT COUNT(*) FROM fund_payment_forms WHERE status = 1"));
    auto one = ok(post("payment-pool/list", json::object{{"search", str(a.at("number"))}}));
    EXPECT_EQ(one.at("summary").at("count").as_int64(), 1);
}

TEST_P(FundsTest, anotherEnterpriseSeesNothingAndTouchesNothing) {
    auto& db = server->db();
    db.exec("INSERT INTO enterprises (name, created_at) VALUES ('Other Co', 0)");
    int64_t other =
        db.query("SELECT id FROM enterprises WHERE name = 'Other Co'").rows[0].getInt(0);
    int64_t uid = 0;
    db.transaction([&](db::Connection& c) {
        uid = c.insert(
            "INSERT INTO users (enterprise_id, username, display_name, password_hash, created_at) "
            "VALUES (?, 'other', 'Other', ?, 0)",
            {other, auth::hashPassword(korvex::testing::kPassword)});
        c.exec("INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, ?)",
               {other, uid,
                std::string("launcher:finance:read finance:read finance:write finance:review")});
    });
    // Ids of the demo enterprise.
    auto demoAccount = str(account("招商银行基本户").at("id"));
    auto demoForm = str(intake("9.00", true).at("id"));
    auto entry = db.query(
                       "SELECT id FROM fund_journal_entries WHERE number IS NULL AND cancelled_at "
                       "IS NULL LIMIT 1")
                     .rows[0]
                     .getString(0);
    auto receipt = db.query("SELECT id FROM fund_receipts WHERE status = 'pending' LIMIT 1")
                       .rows[0]
                       .getString(0);
    auto ownItem = db.query("SELECT id FROM fund_fee_items WHERE enterprise_id <> 0 LIMIT 1")
                       .rows[0]
                       .getString(0);

    auto login = server->call("POST", "/api/v1/auth/headless-login",
                              json::serialize(json::object{{"companyName", "Other Co"},
                                                           {"username", "other"},
                                                           {"password", korvex::testing::kPassword},
                                                           {"productId", "finance"}}));
    ASSERT_EQ(login.status, 200u) << login.body;
    auto demoHeaders = headers;
    headers = TestServer::bearer(login.json().as_object());

    EXPECT_TRUE(accounts().empty());
    EXPECT_TRUE(ok(get("account/findAccountArchiveAll")).as_array().empty());
    for (auto& i : arr(get("account/getProject"))) EXPECT_TRUE(i.at("issys").as_bool());
    EXPECT_EQ(ok(post("journal/list", json::object{})).at("total").as_int64(), 0);
    EXPECT_EQ(ok(post("payment-form/list", json::object{})).at("total").as_int64(), 0);
    EXPECT_EQ(ok(post("receipt/list", json::object{})).at("total").as_int64(), 0);
    EXPECT_EQ(ok(post("payment-pool/list", json::object{})).at("summary").at("count").as_int64(),
              0);
    EXPECT_EQ(cents(ok(post("journal/outinsum", json::object{})).at("insum")), 0);
    json::object acc{{"id", demoAccount}};
    struct Call {
        std::string method, path;
        json::value body;
    } calls[] = {
        {"POST", "journal/list", json::object{{"acc", demoAccount}}},
        {"POST", "journal/findDetailByCondition",
         json::object{{"createdate", "2025-01-01"}, {"acc", demoAccount}}},
        {"POST", "journal/downExcelDate", json::object{{"acc", demoAccount}}},
        {"POST", "journal/outinsum", json::object{{"acc", demoAccount}}},
        {"GET", "journal/getLineData?year=2025&acc=" + demoAccount, nullptr},
        {"GET", "journal/getPieData?year=2025&acc=" + demoAccount, nullptr},
        {"GET", "journal/cancel?id=" + entry, nullptr},
        {"POST", "journal/save",
         json::object{
             {"ftype", "in"}, {"projectid", ownItem}, {"amount", "1"}, {"acct", demoAccount}}},
        {"POST", "account/updateAccountName", json::object{{"id", demoAccount}, {"name", "x"}}},
        {"POST", "account/updateAccountDefault", acc},
        {"POST", "account/cancelAccountDefault", acc},
        {"POST", "account/updateAccountDelete", acc},
        {"POST", "account/recoverAccountDelete", acc},
        {"GET", "project/updateProject?id=" + ownItem + "&name=x", nullptr},
        {"GET", "project/delProject?id=" + ownItem, nullptr},
        {"POST", "payment-form/approve", json::array{demoForm}},
        {"POST", "payment-form/approveReturn", json::array{demoForm}},
        {"POST", "payment-form/paymentForm", json::array{demoForm}},
        {"POST", "payment-form/getData", json::array{demoForm}},
        {"POST", "payment-form/updatePay",
         json::object{{"paymethod", "1"}, {"entryList", json::array{demoForm}}}},
        {"GET", "payment-form/updateRemark?id=" + demoForm + "&remark=x", nullptr},
        {"GET", "payment-form/getdetail?id=" + demoForm, nullptr},
        {"POST", "receipt/save", json::object{{"id", receipt}, {"amount", 1}}},
        {"POST", "receipt/confirm", json::object{{"id", receipt}}},
        {"POST", "receipt/void", json::object{{"id", receipt}}},
        {"GET", "receipt/getdetail?id=" + receipt, nullptr},
    };
    for (const auto& c : calls) {
        auto r = c.method == "GET" ? get(c.path) : post(c.path, c.body);
        EXPECT_EQ(r.status, 404u) << c.path << ": " << r.body;
    }
    // Nothing of the demo enterprise changed.
    headers = demoHeaders;
    EXPECT_EQ(formStatus(json::value(demoForm)), 1);
    EXPECT_EQ(account("招商银行基本户").at("isdefault").as_bool(), true);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM fund_journal_entries WHERE cancelled_at IS NOT NULL"),
              0);
}

TEST_P(FundsTest, exportHoldsTheFilteredEntriesAsTypedCells) {
    auto acc = account("备用金");
    std::string id = str(acc.at("id"));
    auto day = ok(post("journal/list", json::object{{"acc", id}, {"page", 1}}))
                   .at("records")
                   .as_array()
                   .at(3)
                   .at("createtime");
    auto r = post("journal/downExcelDate",
                  json::object{{"acc", id}, {"fromDate", day}, {"toDate", day}});
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_NE(r.header("content-type").find("spreadsheetml"), std::string::npos);
    auto sheet = korvex::testing::readWorkbook(r.body);
    auto detail =
        ok(post("journal/findDetailByCondition", json::object{{"createdate", day}, {"acc", id}}))
            .as_array();
    ASSERT_EQ(sheet.size(), detail.size() + 2);  // header, entries, totals
    EXPECT_EQ(sheet[0],
              (std::vector<std::string>{"日期", "时间", "账户", "币种", "收支项目", "收入", "支出",
                                        "余额", "关联单号", "关联SKU", "结算日", "备注"}));
    int64_t in = 0, out = 0;
    for (auto& e : detail) (e.at("ftype").as_string() == "in" ? in : out) += cents(e.at("amount"));
    for (size_t i = 1; i <= detail.size(); ++i) {
        EXPECT_EQ(sheet[i][0], str(day));
        EXPECT_EQ(sheet[i][2], "备用金");
    }
    auto money = [](int64_t c) {
        std::string s = Money::fromUnits(c < 0 ? -c : c).toString();
        auto dot = s.find('.');
        for (int pos = int(dot) - 3; pos > 0; pos -= 3) s.insert(size_t(pos), ",");
        return c < 0 ? "-" + s : s;
    };
    EXPECT_EQ(sheet.back()[0], "合计");
    EXPECT_EQ(sheet.back()[5], money(in));
    EXPECT_EQ(sheet.back()[6], money(out));
    // The last balance is the day's balance of the list.
    auto list =
        ok(post("journal/list", json::object{{"acc", id}, {"fromDate", day}, {"toDate", day}}));
    EXPECT_EQ(sheet[detail.size()][7],
              money(cents(list.at("records").as_array()[0].at("balance"))));
}

INSTANTIATE_TEST_SUITE_P(Dialects, FundsTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) { return korvex::testing::dialectName(info.param); });
