// The entry lines on their own: list, detail and export reads of
// acc_voucher_lines with their vouchers, subjects, auxiliary items and
// preparers.
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// Vouchers are inner-joined, while the subject, auxiliary item and preparer are left-joined. A
// line whose subject, item or preparer is missing therefore still appears, with NULLs in those
// columns. The text ends at the FROM clause so that a where text can follow it.
constexpr const char* kSelect =
    "SELECT l.id, l.voucher_id, l.line_no, l.subject_id, s.code, s.name, l.debit, l.credit, "
    "l.summary, ai.type_id, l.aux_item_id, ai.item_name, v.created_at, v.voucher_type, "
    "v.voucher_no, v.status, v.voucher_date, pu.display_name FROM acc_voucher_lines l JOIN "
    "acc_vouchers v ON v.id = l.voucher_id AND v.enterprise_id = l.enterprise_id LEFT JOIN "
    "acc_subjects s ON s.id = l.subject_id AND s.enterprise_id = l.enterprise_id LEFT JOIN "
    "acc_aux_items ai ON ai.id = l.aux_item_id AND ai.enterprise_id = l.enterprise_id LEFT JOIN "
    "users pu ON pu.id = v.preparer_id";

// The columns that come from left joins or nullable fields are read with the opt getters, so a
// NULL becomes an empty optional rather than an error.
EntryView viewOf(const db::Row& r) {
    EntryView e;
    e.id = r.getInt(0);
    e.voucherId = r.getInt(1);
    e.lineNo = r.getInt(2);
    e.subjectId = r.optInt(3);
    e.subjectCode = r.optString(4);
    e.subjectName = r.optString(5);
    e.debit = moneyAt(r, 6);
    e.credit = moneyAt(r, 7);
    e.summary = r.getString(8);
    e.auxTypeId = r.optInt(9);
    e.auxItemId = r.optInt(10);
    e.auxItemName = r.optString(11);
    e.createdAt = r.getInt(12);
    e.voucherType = r.getString(13);
    e.voucherNo = r.getInt(14);
    e.voucherStatus = r.getInt(15);
    e.voucherDate = r.getString(16);
    e.preparerName = r.optString(17);
    return e;
}

// The text already holds the enterprise condition, so whereOf must push that parameter first.
struct Where {
    std::string text = " WHERE l.enterprise_id = ?";
    std::vector<db::Value> params;
};

Where whereOf(int64_t ent, const EntryFilter& f) {
    Where w;
    w.params.emplace_back(ent);
    if (f.voucherId) {
        w.text += " AND l.voucher_id = ?";
        w.params.emplace_back(*f.voucherId);
    }
    if (f.lineNo) {
        w.text += " AND l.line_no = ?";
        w.params.emplace_back(*f.lineNo);
    }
    if (f.debit) {
        // Amounts are compared exactly in stored cents, not by range.
        w.text += " AND l.debit = ?";
        w.params.push_back(cents(*f.debit));
    }
    if (f.credit) {
        w.text += " AND l.credit = ?";
        w.params.push_back(cents(*f.credit));
    }
    if (f.summary) {
        w.text += " AND l.summary LIKE ? ESCAPE '\\'";
        w.params.emplace_back(likeContains(*f.summary));
    }
    if (f.auxItemId) {
        w.text += " AND l.aux_item_id = ?";
        w.params.emplace_back(*f.auxItemId);
    }
    // Matches the chosen subject and every subject whose code begins with its code. For example,
    // choosing 1002 also matches lines posted to 100201.
    if (f.subjectId) {
        w.text +=
            " AND l.subject_id IN (SELECT d.id FROM acc_subjects d JOIN acc_subjects a ON "
            "a.enterprise_id = d.enterprise_id AND d.code LIKE a.code || '%' WHERE "
            "a.enterprise_id = ? AND a.id = ?)";
        w.params.emplace_back(ent);
        w.params.emplace_back(*f.subjectId);
    }
    // Filters on the creation time of the voucher in a half-open range, from local midnight of the
    // day up to local midnight of the next day.
    if (f.createdOn) {
        w.text +=
            " AND l.voucher_id IN (SELECT id FROM acc_vouchers WHERE enterprise_id = ? AND "
            "created_at >= ? AND created_at < ?)";
        w.params.emplace_back(ent);
        w.params.emplace_back(localMidnight(*f.createdOn));
        w.params.emplace_back(localMidnight(f.createdOn->plusDays(1)));
    }
    return w;
}

}  // namespace

EntryPage listEntries(db::Database& db, int64_t ent, const EntryFilter& f, int64_t limit,
                      int64_t offset) {
    auto w = whereOf(ent, f);
    EntryPage out;
    db.withConnection([&](db::Connection& c) {
        // Unfiltered, the total is kept with the vouchers.
        out.total = c.query(f.any() ? "SELECT COUNT(*) FROM acc_voucher_lines l" + w.text
                                    : std::string("SELECT COALESCE(SUM(lines), 0) FROM "
                                                  "acc_voucher_counts WHERE enterprise_id = ?"),
                            w.params)
                        .rows[0]
                        .getInt(0);
        // The limit and offset go after the filter parameters. The newest lines come first, by
        // descending id.
        auto params = w.params;
        params.emplace_back(limit);
        params.emplace_back(offset);
        for (const auto& r :
             c.query(std::string(kSelect) + w.text + " ORDER BY l.id DESC LIMIT ? OFFSET ?", params)
                 .rows)
            out.entries.push_back(viewOf(r));
    });
    return out;
}

std::vector<EntryView> entriesInVoucherOrder(db::Database& db, int64_t ent, const EntryFilter& f,
                                             int64_t limit) {
    // Only the limit is appended. The rows follow the voucher date, type, number and then the line
    // number, unlike the id order of listEntries.
    auto w = whereOf(ent, f);
    w.params.emplace_back(limit);
    std::vector<EntryView> out;
    for (const auto& r : db.query(std::string(kSelect) + w.text +
                                      " ORDER BY v.voucher_date, v.voucher_type, v.voucher_no, "
                                      "l.line_no LIMIT ?",
                                  w.params)
                             .rows)
        out.push_back(viewOf(r));
    return out;
}

std::optional<EntryView> entryView(db::Database& db, int64_t ent, int64_t id) {
    // Builds its own condition on the enterprise and the line id, so no EntryFilter applies here.
    auto r = db.query(std::string(kSelect) + " WHERE l.enterprise_id = ? AND l.id = ?", {ent, id});
    if (r.empty()) return std::nullopt;
    return viewOf(r.rows[0]);
}

}  // namespace korvex::accounting
