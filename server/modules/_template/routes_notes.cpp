// Notes routes: read the request with the kit, call the domain, write the
// answer. No SQL and no business rule here.
#include "common/local_time.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/_template/module.hpp"
#include "modules/_template/notes.hpp"
#include "modules/_template/store.hpp"

namespace korvex::example {

namespace json = boost::json;

namespace {

// Shapes a note for answers: the amount goes through kit::money, and createdAt in epoch
// milliseconds becomes local date-time text.
json::object noteJson(const Note& n) {
    return json::object{{"id", n.id},
                        {"title", n.title},
                        {"amount", kit::money(n.amount)},
                        {"createdTime", localDateTime(n.createdAt)}};
}

}  // namespace

// Handlers capture app by reference, so app must outlive every request the router serves.
void registerRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/example/notes";

    router.get(base + "/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // Page size defaults to 20; the total from listNotes goes into the answer beside the
        // page's records.
        auto page = kit::readPaging(req, {.defaultSize = 20});
        auto found = listNotes(app.db, ctx.enterpriseId, http::trimmedQuery(req, "title"), page);
        json::array items;
        for (const auto& n : found.notes) items.push_back(noteJson(n));
        return http::Response::json(
            kit::listAnswer(std::move(items), found.total, kit::ListShape::RecordsTotal));
    });

    router.post(base, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        // A missing title becomes empty and a missing amount becomes Money(), so createNote's
        // checks refuse an empty title; an unreadable amount is already a 400 from moneyField.
        NoteInput in{http::trimmedField(body, "title").value_or(""),
                     kit::moneyField(body, "amount", "金额").value_or(Money())};
        return http::Response::json(noteJson(kit::take(createNote(app.db, ctx.enterpriseId, in))));
    });

    router.del(base + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // pathId answers 404 with kNoNote for an id that cannot exist, the same message the domain
        // uses for a note outside the enterprise.
        kit::take(deleteNote(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoNote)));
        return http::Response::noContent();
    });
}

void seedDemo(db::Connection& c, const demo::SeedContext& ctx) {
    (void)c;
    (void)ctx;  // one function per entity, e.g. seedNotes(c, ctx)
}

}  // namespace korvex::example
