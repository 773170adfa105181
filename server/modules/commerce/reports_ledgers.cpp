// The hand-kept ledgers: ad invoices and channel orders.
#include "modules/commerce/reports.hpp"

namespace korvex::commerce {

namespace {

constexpr const char* kNoInvoice = "广告发票不存在";
constexpr const char* kNoOrder = "渠道订单不存在";

}  // namespace

// The form is checked before any transaction opens, so an invalid invoice never reaches the
// database. Inside one transaction an edited row must exist, its invoice number must be free
// within the enterprise, and only then is the row updated or inserted; a refuse call stops the
// save and attempt returns its refusal.
Outcome<int64_t> saveAdInvoice(db::Database& db, int64_t ent, const AdInvoiceInput& in) {
    if (auto problem = adInvoiceProblem(in)) return Refusal::invalid(*problem);
    return attempt([&] {
        int64_t id = 0;
        db.transaction([&](db::Connection& c) {
            if (in.id && !adInvoiceExists(c, ent, *in.id)) refuseNotFound(kNoInvoice);
            auto same = adInvoiceByNumber(c, ent, in.invoiceNumber);
            // A row holding the same number conflicts unless it is the row being edited: editing
            // id 7 whose number already belongs to id 7 passes, while a new invoice reusing that
            // number is refused.
            if (same && (!in.id || *same != *in.id))
                refuseConflict("已有发票号为“" + in.invoiceNumber + "”的广告发票");
            if (in.id) {
                updateAdInvoice(c, ent, *in.id, in);
                id = *in.id;
            } else {
                id = insertAdInvoice(c, ent, in);
            }
        });
        return id;
    });
}

// Deleting reports not found when nothing was removed, so a second delete of the same id is
// refused.
Outcome<void> deleteAdInvoice(db::Database& db, int64_t ent, int64_t id) {
    bool gone = false;
    db.transaction([&](db::Connection& c) { gone = removeAdInvoice(c, ent, id); });
    if (!gone) return Refusal::notFound(kNoInvoice);
    return {};
}

Outcome<int64_t> saveChannelOrder(db::Database& db, int64_t ent, const ChannelOrderInput& in) {
    if (auto problem = channelOrderProblem(in)) return Refusal::invalid(*problem);
    return attempt([&] {
        int64_t id = 0;
        db.transaction([&](db::Connection& c) {
            if (in.id && !channelOrderRowExists(c, ent, *in.id)) refuseNotFound(kNoOrder);
            // Order numbers are unique per channel, so the same number may exist once on each
            // channel.
            auto same = channelOrderByNumber(c, ent, in.channel, in.orderNo);
            if (same && (!in.id || *same != *in.id))
                refuseConflict("渠道 " + in.channel + " 已有订单号“" + in.orderNo + "”");
            if (in.id) {
                updateChannelOrderRow(c, ent, *in.id, in);
                id = *in.id;
            } else {
                id = insertChannelOrderRow(c, ent, in);
            }
        });
        return id;
    });
}

Outcome<void> deleteChannelOrder(db::Database& db, int64_t ent, int64_t id) {
    bool gone = false;
    db.transaction([&](db::Connection& c) { gone = removeChannelOrderRow(c, ent, id); });
    if (!gone) return Refusal::notFound(kNoOrder);
    return {};
}

}  // namespace korvex::commerce
