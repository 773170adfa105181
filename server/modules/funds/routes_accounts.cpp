// Payment methods and their order, fund accounts and fee items (account/,
// project/): read the request with the kit, call the domain, write the
// answer.
#include "common/text.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/funds/accounts.hpp"
#include "modules/funds/routes_internal.hpp"
#include "modules/funds/rules.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace json = boost::json;
using http::HttpError;

namespace {

// Registers the payment-method, fund-account and fee-item routes under account/ and project/. Each
// handler first checks the read or write right through kit::requireRight, which also gives the
// enterprise id that scopes every domain call. It then reads and validates the request, calls one
// domain function, unwraps its result with kit::take and writes JSON with ids as strings. The
// fee-item writes (saveProject, updateProject, delProject) arrive as GET calls with query
// parameters. queryObject turns those parameters into a JSON object so the same field readers and
// name checks as the body-based routes apply. The ok and created helpers shape the two common
// answers.
std::string accountName(const json::object& body) {
    // A missing name, as trimmedField reports it, is refused. The limit counts characters through
    // utf8Length rather than bytes, so a 50-character name in Chinese passes even though it takes
    // about 150 bytes.
    auto name = http::trimmedField(body, "name");
    if (!name) throw HttpError(400, "名称不能为空！");
    if (utf8Length(*name) > 50) throw HttpError(400, "账户名称不能超过 50 个字符");
    return *name;
}

// Fee-item names have a tighter limit than account names: 30 characters against 50. Both
// saveProject and updateProject use this check.
std::string feeItemName(const json::object& body) {
    auto name = http::trimmedField(body, "name");
    if (!name) throw HttpError(400, "请输入费用项");
    if (utf8Length(*name) > 30) throw HttpError(400, "费用项名称不能超过 30 个字符");
    return *name;
}

// Query parameters as a JSON object (the GET calls of the fee item manager).
json::object queryObject(const http::Request& req) {
    // Every value goes in as a JSON string, so ids read from this object arrive as text. Because
    // this is assignment, a key that appears twice in req.query ends up with its later value.
    json::object o;
    for (const auto& [k, v] : req.query) o[k] = v;
    return o;
}

// An absent value becomes JSON null rather than a missing key, so account rows always carry
// accountNo and bankName.
json::value optText(const std::optional<std::string>& s) {
    return s ? json::value(*s) : json::value();
}

http::Response ok() {
    return http::Response::json(json::object{{"ok", true}});
}

// The new id is sent as a string, matching every other id these routes write.
http::Response created(int64_t id) {
    return http::Response::json(json::object{{"id", std::to_string(id)}});
}

}  // namespace

// Every handler captures app by reference, so app must outlive the router.
void registerAccountRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/account/";

    router.get(base + "getPaymentMethod", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        json::array out;
        // Methods are written in the order paymentMethods returns them; the positions set by
        // savePaymethodIndex are not sent.
        for (const auto& m : paymentMethods(app.db, ctx.enterpriseId))
            out.push_back(json::object{{"id", std::to_string(m.id)}, {"name", m.name}});
        return http::Response::json(out);
    });

    router.post(base + "savePaymethodIndex", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = req.jsonBody();
        // The body is an array of {id, findex} objects. The whole array is checked and collected
        // before orderPaymentMethods runs, so one bad element refuses the request before anything
        // is saved. An empty array is passed on to the domain.
        if (!body.is_array()) throw HttpError(400, "请求体必须是付款方式的数组");
        std::vector<MethodPosition> order;
        for (const auto& v : body.as_array()) {
            if (!v.is_object()) throw HttpError(400, "付款方式记录必须是对象");
            const auto& o = v.as_object();
            // findex is optional: a missing position goes to the domain as an empty optional, not
            // as zero.
            order.push_back({kit::idField(o, "id", kNoMethod), http::optInt(o, "findex")});
        }
        kit::take(orderPaymentMethods(app.db, ctx.enterpriseId, order));
        return ok();
    });

    router.get(base + "getAccountAll", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        json::array out;
        // Only accounts returned by liveAccounts are listed; archived ones appear in
        // findAccountArchiveAll instead. The balance is written through kit::money.
        for (const auto& a : liveAccounts(app.db, ctx.enterpriseId))
            out.push_back(json::object{{"id", std::to_string(a.id)},
                                       {"name", a.name},
                                       {"paymeth", std::to_string(a.methodId)},
                                       {"paymethName", a.methodName},
                                       {"isdefault", a.isDefault},
                                       {"balance", kit::money(a.balance)},
                                       {"currency", a.currency},
                                       {"accountNo", optText(a.accountNo)},
                                       {"bankName", optText(a.bankName)}});
        return http::Response::json(out);
    });

    router.get(base + "getPaymentAccount", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // paymethod is a required query parameter here; kNoMethod is the error kit::idQuery uses
        // for a bad value.
        int64_t method = kit::idQuery(req, "paymethod", kNoMethod);
        json::array out;
        for (const auto& a : methodAccounts(app.db, ctx.enterpriseId, method))
            out.push_back(json::object{{"id", std::to_string(a.id)},
                                       {"name", a.name},
                                       {"isdefault", a.isDefault},
                                       {"currency", a.currency}});
        return http::Response::json(out);
    });

    router.post(base + "saveAccount", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        AccountInput in;
        in.name = accountName(body);
        in.methodId = kit::idField(body, "paymeth", kNoMethod);
        // A missing currency defaults to CNY, and any given currency must pass isCurrency. The
        // account number and bank name are optional and have no length check in this handler.
        in.currency = http::trimmedField(body, "currency").value_or("CNY");
        if (!isCurrency(in.currency)) throw HttpError(400, "不支持的币种 " + in.currency);
        in.accountNo = http::trimmedField(body, "accountNo");
        in.bankName = http::trimmedField(body, "bankName");
        // The answer is {"id": "<new id>"} built from the domain's result.
        return created(kit::take(createAccount(app.db, ctx.enterpriseId, in)));
    });

    router.post(base + "updateAccountName", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        int64_t id = kit::idField(body, "id", kNoAccount);
        // The id is read before the name, so a request with both a bad id and a bad name is
        // refused for the id.
        kit::take(renameAccount(app.db, ctx.enterpriseId, id, accountName(body)));
        return ok();
    });

    router.post(base + "updateAccountDefault", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(http::bodyObject(req), "id", kNoAccount);
        // updateAccountDefault and cancelAccountDefault send only the account id; how other
        // accounts' default flags change is decided by the domain calls.
        kit::take(makeDefaultAccount(app.db, ctx.enterpriseId, id));
        return ok();
    });

    router.post(base + "cancelAccountDefault", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(http::bodyObject(req), "id", kNoAccount);
        kit::take(clearDefaultAccount(app.db, ctx.enterpriseId, id));
        return ok();
    });

    router.post(base + "updateAccountDelete", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(http::bodyObject(req), "id", kNoAccount);
        // Deleting an account archives it rather than removing it; recoverAccountDelete brings it
        // back.
        kit::take(archiveAccount(app.db, ctx.enterpriseId, id));
        return ok();
    });

    router.get(base + "findAccountArchiveAll", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        json::array out;
        for (const auto& a : archivedAccounts(app.db, ctx.enterpriseId))
            out.push_back(json::object{
                {"id", std::to_string(a.id)}, {"name", a.name}, {"paymethName", a.methodName}});
        return http::Response::json(out);
    });

    router.post(base + "recoverAccountDelete", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(http::bodyObject(req), "id", kNoAccount);
        // The restored account again appears in getAccountAll, and in findAccountArchiveAll no
        // longer, as far as the two list calls read it.
        kit::take(restoreAccount(app.db, ctx.enterpriseId, id));
        return ok();
    });

    // Both fee item lists serve the same items: the system items and the
    // enterprise's own.
    auto listItems = [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        json::array out;
        for (const auto& i : feeItems(app.db, ctx.enterpriseId))
            out.push_back(
                json::object{{"id", std::to_string(i.id)}, {"name", i.name}, {"issys", i.system}});
        return http::Response::json(out);
    };
    // The same listItems handler is registered under two paths, account/getProject and
    // project/getProject; each registration takes its own copy of the lambda.
    router.get(base + "getProject", listItems);
    const std::string project = "/api/v1/finance/erp/project/";
    router.get(project + "getProject", listItems);

    // A GET that creates a fee item. For example, project/saveProject?name=Freight is checked by
    // feeItemName and answered with {"id": "<new id>"}.
    router.get(project + "saveProject", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        std::string name = feeItemName(queryObject(req));
        return created(kit::take(createFeeItem(app.db, ctx.enterpriseId, name)));
    });

    router.get(project + "updateProject", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto q = queryObject(req);
        // The id is read from the query object with idField, while delProject reads it with
        // idQuery; both use kNoFeeItem for an id that cannot exist.
        int64_t id = kit::idField(q, "id", kNoFeeItem);
        kit::take(renameFeeItem(app.db, ctx.enterpriseId, id, feeItemName(q)));
        return ok();
    });

    router.get(project + "delProject", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idQuery(req, "id", kNoFeeItem);
        kit::take(deleteFeeItem(app.db, ctx.enterpriseId, id));
        return ok();
    });
}

}  // namespace korvex::funds
