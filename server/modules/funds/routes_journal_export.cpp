// The journal export (journal/downExcelDate): the entries of the filter as an
// .xlsx file.
#include "export/xlsx.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/rights.hpp"
#include "modules/funds/journal.hpp"
#include "modules/funds/routes_internal.hpp"

namespace korvex::funds {

void registerJournalExportRoutes(http::Router& router, App& app) {
    router.post("/api/v1/finance/erp/journal/downExcelDate", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto q = journalQuery(http::bodyObject(req));
        return xlsx::fileResponse(kit::take(exportJournal(app.db, ctx.enterpriseId, q)),
                                  "资金流水.xlsx");
    });
}

}  // namespace korvex::funds
