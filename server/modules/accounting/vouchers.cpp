// Vouchers: the list (vouchers paged, with their lines), detail, the next
// number, create and update with lines, the batch transitions (review,
// unreview, post, unpost, void), delete, the red-ink reversal and the audit
// trail. Every change of state is checked against the status machine and
// written to acc_voucher_audit in the transaction that makes it; posting and
// unposting move the per-period subject balances in that same transaction.
#include <map>
#include <set>

#include "common/time.hpp"
#include "modules/accounting/common.hpp"
#include "modules/accounting/internal.hpp"

namespace korvex::accounting {

namespace {

constexpr const char* kNoVoucher = "凭证不存在";
// Checked in readVoucher before any line is parsed; the refusal text states the same limit.
constexpr size_t kMaxLines = 500;

// One line as sent. entryId is present only for a line that already exists on the voucher being
// updated. Amounts are whole cents read by centsField.
struct LineInput {
    std::optional<int64_t> entryId;
    std::string summary;
    std::optional<int64_t> subjectId;
    int64_t debit = 0, credit = 0;
    std::optional<int64_t> auxItemId;
};

// The parsed request body. An empty no means the server assigns the number, and status is only
// ever draft or pending.
struct VoucherInput {
    std::string type;
    std::optional<int64_t> no;
    BusinessDate date;
    int status = kDraft;
    int64_t attachments = 0;
    std::string remark, originalDocNo, summary;
    std::vector<LineInput> lines;
};

// Refuses at the first bad field with a 400, unlike checkLines, which gathers every problem. A
// missing voucherType defaults to 记.
VoucherInput readVoucher(const json::object& body) {
    VoucherInput in;
    in.type = trimmedField(body, "voucherType").value_or("记");
    if (!validVoucherType(in.type)) throw HttpError(400, "凭证字无效，只能是 记、收、付、转");
    if (auto no = trimmedField(body, "voucherNo")) {
        in.no = parseVoucherNo(*no);
        if (!in.no) throw HttpError(400, "凭证号必须是 1 至 999999 的整数");
    }
    auto date = trimmedField(body, "voucherDate");
    if (!date) throw HttpError(400, "凭证日期不能为空");
    // Only the first 10 characters are parsed, so a value like YYYY-MM-DDThh:mm:ss is read as its
    // date part.
    auto d = BusinessDate::parse(date->substr(0, 10));
    if (!d) throw HttpError(400, "凭证日期格式无效，应为 YYYY-MM-DD");
    in.date = *d;
    auto status = http::optInt(body, "voucherStatus");
    // A save can set only draft or pending; any later status comes from the batch transitions.
    if (status && *status != kDraft && *status != kPending)
        throw HttpError(400, "保存时凭证状态只能是草稿或待审核");
    in.status = status ? int(*status) : kDraft;
    if (auto a = http::optInt(body, "attachmentCount")) {
        if (*a < 0 || *a > 9999) throw HttpError(400, "附件数量无效");
        in.attachments = *a;
    }
    in.remark = trimmedField(body, "remark").value_or("");
    in.originalDocNo = trimmedField(body, "originalDocNo").value_or("");
    in.summary = trimmedField(body, "summary").value_or("");
    // These limits are byte counts of the strings, so multibyte text fits fewer characters.
    if (in.remark.size() > 1000 || in.originalDocNo.size() > 100 || in.summary.size() > 500)
        throw HttpError(400, "备注、摘要或原单据编号过长");
    // Absent or null entries leave the voucher with no lines. The count is checked before any item
    // is read, and label numbers lines from 1 for the messages.
    auto entries = body.if_contains("entries");
    if (entries && !entries->is_null()) {
        if (!entries->is_array()) throw HttpError(400, "entries 必须是数组");
        if (entries->as_array().size() > kMaxLines) throw HttpError(400, "一张凭证最多 500 条分录");
        size_t i = 0;
        for (const auto& e : entries->as_array()) {
            ++i;
            if (!e.is_object()) throw HttpError(400, "entries 的每一项必须是对象");
            const auto& o = e.as_object();
            std::string label = "第 " + std::to_string(i) + " 行";
            LineInput l;
            l.entryId = optId(o, "entryId", "分录不存在");
            l.summary = trim(http::optString(o, "summary").value_or(""));
            if (l.summary.size() > 500) throw HttpError(400, label + "的摘要过长");
            l.subjectId = optId(o, "subjectId", "会计科目不存在");
            l.debit = centsField(o, "debitAmount", (label + "的借方金额").c_str());
            l.credit = centsField(o, "creditAmount", (label + "的贷方金额").c_str());
            l.auxItemId = optId(o, "auxiliaryId", "辅助核算项目不存在");
            in.lines.push_back(l);
        }
    }
    // An empty head summary takes the first non-empty line summary, or stays empty if there is
    // none.
    if (in.summary.empty())
        for (const auto& l : in.lines)
            if (!l.summary.empty()) {
                in.summary = l.summary;
                break;
            }
    return in;
}

// Reduces lines to subject and amounts, the form draftProblems and balanceProblems take.
std::vector<LineFacts> factsOf(const std::vector<LineInput>& lines) {
    std::vector<LineFacts> out;
    out.reserve(lines.size());
    for (const auto& l : lines) out.push_back({l.subjectId, l.debit, l.credit});
    return out;
}

// The checks every save makes; refusals list each problem.
void checkLines(db::Connection& c, int64_t ent, const VoucherInput& in, bool redInk) {
    // Draft problems come first, then each line's subject and auxiliary item are checked for
    // existence. All of these are thrown together as one 400. The balance checks run only for a
    // pending save and only after those pass, so a draft can be saved with lines that would fail
    // them. redInk is passed through to both checks.
    std::vector<std::string> problems = draftProblems(factsOf(in.lines), redInk);
    auto subjects = subjectFacts(c, ent);
    for (size_t i = 0; i < in.lines.size(); ++i) {
        const auto& l = in.lines[i];
        if (l.subjectId && !subjects.count(*l.subjectId))
            problems.push_back("第 " + std::to_string(i + 1) + " 行的会计科目不存在");
        // One query per line that names an auxiliary item; subjects are loaded once by
        // subjectFacts.
        if (l.auxItemId && c.query("SELECT 1 FROM acc_aux_items WHERE enterprise_id = ? AND id = ?",
                                   {ent, *l.auxItemId})
                               .empty())
            problems.push_back("第 " + std::to_string(i + 1) + " 行的辅助核算项目不存在");
    }
    if (!problems.empty()) throw HttpError(400, problems);
    if (in.status == kPending) {
        auto p = balanceProblems(factsOf(in.lines), subjects, redInk);
        if (!p.empty()) throw HttpError(400, p);
    }
}

// A date outside every period gives 400, and a closed period gives 409. Any status other than
// "closed" is accepted.
PeriodRow openPeriodFor(db::Connection& c, int64_t ent, BusinessDate d) {
    auto p = periodOfDate(c, ent, d);
    if (!p)
        throw HttpError(400, "凭证日期 " + d.toString() + " 不在任何会计期间内，请先建立会计期间");
    if (p->status == "closed")
        throw HttpError(409, "会计期间 " + p->code + " 已结账，不能录入或修改凭证");
    return *p;
}

// The largest number used for this enterprise, period and type, plus one, or 1 when there is none.
// Example: with 记-1, 记-2 and 记-5 in the period, the answer is 6, so gaps are not refilled. Nothing
// is reserved, so two callers can receive the same number.
int64_t nextNumber(db::Connection& c, int64_t ent, int64_t periodId, const std::string& type) {
    auto r = c.query(
        "SELECT COALESCE(MAX(voucher_no), 0) + 1 FROM acc_vouchers WHERE enterprise_id = ? AND "
        "period_id = ? AND voucher_type = ?",
        {ent, periodId, type});
    return r.rows[0].getInt(0);
}

// line_no counts from firstNo, which lets an update insert a single new line at its position in
// the request.
void insertLines(db::Connection& c, int64_t ent, int64_t voucherId,
                 const std::vector<LineInput>& lines, size_t firstNo = 1) {
    std::vector<std::vector<db::Value>> rows;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        rows.push_back({ent, voucherId, int64_t(firstNo + i),
                        l.subjectId ? db::Value(*l.subjectId) : db::null(), l.summary, l.debit,
                        l.credit, l.auxItemId ? db::Value(*l.auxItemId) : db::null()});
    }
    insertRows(c,
               "INSERT INTO acc_voucher_lines (enterprise_id, voucher_id, line_no, subject_id, "
               "summary, debit, credit, aux_item_id)",
               rows, "", 100);
}

// A refused number names the next free one.
[[noreturn]] void numberTaken(db::Connection& c, int64_t /*ent*/, const PeriodRow& p,
                              const std::string& type, int64_t no) {
    (void)c;
    // The 409 names the type, number and period of the collision; c and ent are not used.
    throw HttpError(409, "凭证号 " + type + "-" + std::to_string(no) + " 在 " + p.code +
                             " 期间已被使用，请重新获取凭证号");
}

// What the create, update and reverse routes send back.
struct Saved {
    int64_t id = 0;
    int64_t no = 0;
    std::string type, periodCode;
};

// Create (existingId empty) or update a voucher with its lines.
Saved saveVoucher(App& app, const RequestContext& ctx, const VoucherInput& in,
                  std::optional<int64_t> existingId) {
    const int64_t ent = ctx.enterpriseId;
    Saved saved;
    // Without a number the server gives the next one; two writers racing for
    // it meet the unique constraint, and the loser tries again.
    for (int attempt = 0;; ++attempt) {
        bool autoNumber = !in.no;
        try {
            app.db.transaction([&](db::Connection& c) {
                // The period follows the new date, so an edit can move a voucher to another
                // period. The old period's closed state is checked separately below.
                auto period = openPeriodFor(c, ent, in.date);
                std::optional<VoucherHead> old;
                if (existingId) {
                    old = loadVouchers(c, ent, {*existingId}).front();
                    if (auto r = statusRefusal(old->status, VoucherAction::Edit))
                        throw HttpError(409, *r);
                    auto oldPeriod = periodById(c, ent, old->periodId);
                    if (oldPeriod && oldPeriod->status == "closed")
                        throw HttpError(409,
                                        "会计期间 " + oldPeriod->code + " 已结账，不能修改凭证");
                }
                // True only when the voucher being edited is itself a reversal; a new voucher
                // saved here never is.
                bool redInk = old && old->reversalOfId.has_value();
                checkLines(c, ent, in, redInk);
                int64_t no = 0;
                // A sent number wins. Otherwise the old number is kept while period and type stay
                // the same, and a fresh number is taken when either changes, e.g. switching 记 to 收
                // gets the next 收 number in the period.
                if (in.no)
                    no = *in.no;
                else if (old && old->periodId == period.id && old->type == in.type)
                    no = old->no;
                else
                    no = nextNumber(c, ent, period.id, in.type);
                // Head totals are the sums of the line cents as sent.
                int64_t debit = 0, credit = 0;
                for (const auto& l : in.lines) debit += l.debit, credit += l.credit;
                // Called with the old id before the head and lines are rewritten, and paired with
                // afterVoucherChange once they are.
                if (old) beforeVoucherChange(c, ent, {old->id});
                int64_t now = nowMillis();
                try {
                    if (!old) {
                        saved.id = c.insert(
                            "INSERT INTO acc_vouchers (enterprise_id, period_id, voucher_date, "
                            "voucher_type, voucher_no, status, summary, debit_total, "
                            "credit_total, attachment_count, preparer_id, created_at, "
                            "updated_at, remark, original_doc_no) VALUES (?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?, ?, ?, ?, ?, ?)",
                            {ent, period.id, in.date.toString(), in.type, no, int64_t(in.status),
                             in.summary, debit, credit, in.attachments, ctx.userId, now, now,
                             in.remark, in.originalDocNo});
                    } else {
                        saved.id = old->id;
                        c.exec(
                            "UPDATE acc_vouchers SET period_id = ?, voucher_date = ?, "
                            "voucher_type = ?, voucher_no = ?, status = ?, summary = ?, "
                            "debit_total = ?, credit_total = ?, attachment_count = ?, "
                            "preparer_id = ?, updated_at = ?, remark = ?, original_doc_no = ? "
                            "WHERE enterprise_id = ? AND id = ?",
                            {period.id, in.date.toString(), in.type, no, int64_t(in.status),
                             in.summary, debit, credit, in.attachments, ctx.userId, now, in.remark,
                             in.originalDocNo, ent, old->id});
                    }
                } catch (const db::DbError& e) {
                    // With a sent number the collision becomes a 409. With an automatic number the
                    // error is rethrown to the outer catch, which retries.
                    if (e.isUniqueViolation() && !autoNumber)
                        numberTaken(c, ent, period, in.type, no);
                    throw;
                }
                if (!old) {
                    insertLines(c, ent, saved.id, in.lines);
                } else {
                    // Lines with an entryId are kept (and updated), new ones
                    // added, the rest removed; numbers follow the order sent.
                    std::set<int64_t> existing;
                    // Every line id currently on the voucher. The sent entryIds are all validated
                    // against this set before anything is deleted, so a foreign or repeated
                    // entryId leaves the lines untouched.
                    for (const auto& r : c.query("SELECT id FROM acc_voucher_lines WHERE "
                                                 "enterprise_id = ? AND voucher_id = ?",
                                                 {ent, old->id})
                                             .rows)
                        existing.insert(r.getInt(0));
                    std::set<int64_t> kept;
                    for (const auto& l : in.lines)
                        if (l.entryId) {
                            if (!existing.count(*l.entryId))
                                throw HttpError(
                                    400, "分录 " + std::to_string(*l.entryId) + " 不属于该凭证");
                            if (!kept.insert(*l.entryId).second)
                                throw HttpError(400,
                                                "分录 " + std::to_string(*l.entryId) + " 重复出现");
                        }
                    // Lines not named by any entryId are deleted before the sent lines are
                    // renumbered.
                    for (int64_t id : existing)
                        if (!kept.count(id))
                            c.exec(
                                "DELETE FROM acc_voucher_lines WHERE enterprise_id = ? AND "
                                "id = ?",
                                {ent, id});
                    // Lines are renumbered i + 1 in request order: kept lines are updated in place
                    // and new ones inserted at their position.
                    for (size_t i = 0; i < in.lines.size(); ++i) {
                        const auto& l = in.lines[i];
                        if (l.entryId) {
                            c.exec(
                                "UPDATE acc_voucher_lines SET line_no = ?, subject_id = ?, "
                                "summary = ?, debit = ?, credit = ?, aux_item_id = ? WHERE "
                                "enterprise_id = ? AND id = ?",
                                {int64_t(i + 1), l.subjectId ? db::Value(*l.subjectId) : db::null(),
                                 l.summary, l.debit, l.credit,
                                 l.auxItemId ? db::Value(*l.auxItemId) : db::null(), ent,
                                 *l.entryId});
                        } else {
                            insertLines(c, ent, old->id, {l}, i + 1);
                        }
                    }
                }
                afterVoucherChange(c, ent, {saved.id});
                if (!old) {
                    audit(c, ent, saved.id, "create", std::nullopt, in.status, ctx.userId,
                          in.type + "-" + std::to_string(no));
                } else {
                    // A draft turned pending is audited as "submit"; every other edit as "update",
                    // from the old status to the new.
                    audit(c, ent, saved.id,
                          in.status == kPending && old->status == kDraft ? "submit" : "update",
                          old->status, in.status, ctx.userId, in.type + "-" + std::to_string(no));
                }
                saved.no = no;
                saved.type = in.type;
                saved.periodCode = period.code;
            });
            // Leaving the lambda without a throw means the transaction succeeded, and the loop
            // ends here.
            return saved;
        } catch (const db::DbError& e) {
            // Retries only a unique violation on an automatically numbered save, which is the race
            // for the same next number.
            if (autoNumber && e.isUniqueViolation() && attempt < 8) continue;
            throw;
        }
    }
}

// ---- Output ---------------------------------------------------------------

constexpr const char* kHeadSelect =
    "SELECT v.id, v.voucher_type, v.voucher_no, v.voucher_date, v.status, v.attachment_count, "
    "v.original_doc_no, pu.display_name, ru.display_name, v.remark, v.created_at, v.period_id, "
    "p.code, v.debit_total, v.credit_total, v.summary, xu.display_name, v.reviewed_at, "
    "v.posted_at, v.reversal_of_id, v.preparer_id "
    "FROM acc_vouchers v JOIN acc_periods p ON p.id = v.period_id AND p.enterprise_id = "
    "v.enterprise_id LEFT JOIN users pu ON pu.id = v.preparer_id LEFT JOIN users ru ON ru.id = "
    "v.reviewer_id LEFT JOIN users xu ON xu.id = v.poster_id";

// Reads kHeadSelect's columns by position, so the two must change together. voucherId and id carry
// the same value, and totalAmount repeats the debit total. Reviewed and posted times are null
// until set.
json::object headJson(const db::Row& r) {
    int64_t id = r.getInt(0);
    return json::object{
        {"voucherId", id},
        {"id", id},
        {"voucherType", r.getString(1)},
        {"voucherNo", r.getInt(2)},
        {"voucherDate", r.getString(3)},
        {"voucherStatus", r.getInt(4)},
        {"attachmentCount", r.getInt(5)},
        {"originalDocNo", r.getString(6)},
        {"preparerBy", optText(r, 7)},
        {"auditorBy", optText(r, 8)},
        {"remark", r.getString(9)},
        {"createdTime", localDateTime(r.getInt(10))},
        {"periodId", r.getInt(11)},
        {"periodCode", r.getString(12)},
        {"debitTotal", amount(r.getInt(13))},
        {"creditTotal", amount(r.getInt(14))},
        {"totalAmount", amount(r.getInt(13))},
        {"summary", r.getString(15)},
        {"posterBy", optText(r, 16)},
        {"reviewedTime",
         r.isNull(17) ? json::value(nullptr) : json::value(localDateTime(r.getInt(17)))},
        {"postedTime",
         r.isNull(18) ? json::value(nullptr) : json::value(localDateTime(r.getInt(18)))},
        {"reversalOfId", r.isNull(19) ? json::value(nullptr) : json::value(r.getInt(19))},
        {"preparerId", r.getInt(20)},
    };
}

// Lines of the vouchers, by voucher id.
std::map<int64_t, json::array> linesOf(db::Connection& c, int64_t ent,
                                       const std::vector<int64_t>& ids) {
    // Empty ids return an empty map without a query. Rows group by voucher in line_no then id
    // order. A voucher with no lines is absent from the map, so callers indexing it get an empty
    // array. The LEFT JOINs keep a line whose subject or auxiliary item row is missing, with null
    // fields.
    std::map<int64_t, json::array> out;
    if (ids.empty()) return out;
    std::vector<db::Value> params{ent};
    for (int64_t id : ids) params.push_back(id);
    auto r = c.query(
        "SELECT l.voucher_id, l.id, l.line_no, l.summary, l.subject_id, s.code, s.name, l.debit, "
        "l.credit, l.aux_item_id, ai.type_id, ai.item_name FROM acc_voucher_lines l LEFT JOIN "
        "acc_subjects s ON s.id = l.subject_id AND s.enterprise_id = l.enterprise_id LEFT JOIN "
        "acc_aux_items ai ON ai.id = l.aux_item_id AND ai.enterprise_id = l.enterprise_id WHERE "
        "l.enterprise_id = ? AND l.voucher_id IN " +
            placeholders(ids.size()) + " ORDER BY l.voucher_id, l.line_no, l.id",
        params);
    for (const auto& row : r.rows) {
        out[row.getInt(0)].push_back(json::object{
            {"entryId", row.getInt(1)},
            {"entryNo", row.getInt(2)},
            {"summary", row.getString(3)},
            {"subjectId", row.isNull(4) ? json::value(nullptr) : json::value(row.getInt(4))},
            {"subjectCode", optText(row, 5)},
            {"subjectName", optText(row, 6)},
            {"debitAmount", amount(row.getInt(7))},
            {"creditAmount", amount(row.getInt(8))},
            {"auxiliaryId", row.isNull(9) ? json::value(nullptr) : json::value(row.getInt(9))},
            {"auxiliaryType", row.isNull(10) ? json::value(nullptr) : json::value(row.getInt(10))},
            {"auxiliaryName", optText(row, 11)},
        });
    }
    return out;
}

// "YYYY-MM" (or a full date) -> the first day; end=true: the day after the
// month (exclusive bound) for a month, the day after for a date.
std::optional<std::string> monthBound(const std::optional<std::string>& text, bool end,
                                      const char* field) {
    if (!text) return std::nullopt;
    // A seven-character value is read as a month. Example: a 30-day month starts on its day 01,
    // and the end bound is plusDays(30), the first day of the next month, used as an exclusive
    // upper limit.
    if (text->size() == 7) {
        auto d = BusinessDate::parse(*text + "-01");
        if (!d) throw HttpError(400, std::string(field) + " 格式应为 YYYY-MM");
        if (!end) return d->toString();
        return d->plusDays(daysInMonth(d->year(), d->month())).toString();
    }
    auto d = BusinessDate::parse(text->substr(0, 10));
    if (!d) throw HttpError(400, std::string(field) + " 格式应为 YYYY-MM");
    // For a full date the end bound is the next day, so the exclusive filter still includes the
    // whole given day.
    return end ? d->plusDays(1).toString() : d->toString();
}

// ---- Batch transitions ------------------------------------------------------

struct Transition {
    VoucherAction action;
    const char* auditName;
};

// Checks every voucher first and throws one 409 listing all problems, so either the whole batch
// changes or none of it does. The checks run in order: status, reviewing one's own voucher, closed
// period, then already reversed.
void transition(db::Connection& c, const RequestContext& ctx, const std::vector<int64_t>& ids,
                VoucherAction action) {
    const int64_t ent = ctx.enterpriseId;
    auto vouchers = loadVouchers(c, ent, ids);
    // All periods of the enterprise are loaded once. periods[v.periodId] yields an empty pair for
    // an unknown id, which is not "closed".
    std::map<int64_t, std::pair<std::string, std::string>> periods;  // id -> code, status
    for (const auto& r :
         c.query("SELECT id, code, status FROM acc_periods WHERE enterprise_id = ?", {ent}).rows)
        periods[r.getInt(0)] = {r.getString(1), r.getString(2)};
    std::set<int64_t> reversed;
    // For unposting, collects the vouchers that have a reversal not in status 4; those cannot be
    // unposted while it stands.
    if (action == VoucherAction::Unpost) {
        std::vector<db::Value> params{ent};
        for (int64_t id : ids) params.push_back(id);
        for (const auto& r : c.query("SELECT reversal_of_id FROM acc_vouchers WHERE "
                                     "enterprise_id = ? AND status <> 4 AND reversal_of_id IN " +
                                         placeholders(ids.size()),
                                     params)
                                 .rows)
            reversed.insert(r.getInt(0));
    }
    std::vector<std::string> problems;
    for (const auto& v : vouchers) {
        std::optional<std::string> why = statusRefusal(v.status, action);
        if (!why && action == VoucherAction::Review && v.preparerId == ctx.userId)
            why = "不能审核自己制单的凭证";
        // A closed period blocks every action here except Void.
        if (!why && (action == VoucherAction::Post || action == VoucherAction::Unpost ||
                     action == VoucherAction::Unreview || action == VoucherAction::Review)) {
            const auto& p = periods[v.periodId];
            if (p.second == "closed")
                why = "会计期间 " + p.first + " 已结账，不能" +
                      (action == VoucherAction::Post     ? "过账"
                       : action == VoucherAction::Unpost ? "反过账"
                       : action == VoucherAction::Review ? "审核"
                                                         : "反审核");
        }
        if (!why && action == VoucherAction::Unpost && reversed.count(v.id))
            why = "凭证已被冲销，不能反过账";
        if (why) problems.push_back("凭证 " + v.label() + "（" + v.date + "）：" + *why);
    }
    if (!problems.empty()) throw HttpError(409, problems);

    // Balances move by +1 on post and -1 on unpost before the status is written, all in the
    // caller's transaction.
    beforeVoucherChange(c, ent, ids);
    if (action == VoucherAction::Post) applyToBalances(c, ent, ids, +1);
    if (action == VoucherAction::Unpost) applyToBalances(c, ent, ids, -1);

    int to = statusAfter(vouchers.front().status, action);
    int64_t now = nowMillis();
    std::string set;
    std::vector<db::Value> setParams;
    // Status numbers are written directly: review gives 2, unreview 1, post 3, unpost 2 and void
    // 4. Unreview and unpost clear the reviewer or poster fields that review and post set.
    switch (action) {
        case VoucherAction::Review:
            set = "status = 2, reviewer_id = ?, reviewed_at = ?";
            setParams = {ctx.userId, now};
            break;
        case VoucherAction::Unreview:
            set = "status = 1, reviewer_id = NULL, reviewed_at = NULL";
            break;
        case VoucherAction::Post:
            set = "status = 3, poster_id = ?, posted_at = ?";
            setParams = {ctx.userId, now};
            break;
        case VoucherAction::Unpost:
            set = "status = 2, poster_id = NULL, posted_at = NULL";
            break;
        case VoucherAction::Void:
            set = "status = 4, voider_id = ?, voided_at = ?";
            setParams = {ctx.userId, now};
            break;
        default:
            throw HttpError(500, "不支持的操作");
    }
    // Chunks of 500 ids bound the parameters per statement, e.g. 1200 ids give updates of 500, 500
    // and 200.
    for (size_t i = 0; i < ids.size(); i += 500) {
        size_t n = std::min<size_t>(500, ids.size() - i);
        std::vector<db::Value> params = setParams;
        params.push_back(now);
        params.push_back(ent);
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        c.exec("UPDATE acc_vouchers SET " + set +
                   ", updated_at = ? WHERE enterprise_id = ? AND id IN " + placeholders(n),
               params);
    }
    afterVoucherChange(c, ent, ids);
    auditMany(c, ent, vouchers, actionName(action), to, ctx.userId);
}

// The list's total from the kept counts when its filters are only status,
// type and a range of whole periods; nullopt when the rows must be counted.
std::optional<int64_t> keptVoucherCount(db::Connection& c, int64_t ent,
                                        std::optional<int64_t> status,
                                        const std::optional<std::string>& type,
                                        const std::optional<std::string>& from,
                                        const std::optional<std::string>& to) {
    // Sums the kept counts in acc_voucher_counts, narrowed by status, type and whole periods.
    std::string sql =
        "SELECT COALESCE(SUM(vouchers), 0) FROM acc_voucher_counts WHERE enterprise_id = ?";
    std::vector<db::Value> params{ent};
    if (status) {
        sql += " AND status = ?";
        params.push_back(*status);
    }
    if (type) {
        sql += " AND voucher_type = ?";
        params.push_back(*type);
    }
    if (from || to) {
        // A voucher's date lies in its period: periods wholly inside the
        // range count whole, those outside not at all; one the range cuts
        // through has to be counted row by row.
        std::vector<db::Value> inside;
        for (const auto& r :
             c.query("SELECT id, start_date, end_date FROM acc_periods WHERE enterprise_id = ?",
                     {ent})
                 .rows) {
            std::string start = r.getString(1), end = r.getString(2);
            // Dates compare as YYYY-MM-DD strings and to is exclusive. A period starting at or
            // after to, or ending before from, is skipped. One that starts before from or ends on
            // or after to is cut by the range. Example: with from the first of a month and to the
            // first of the next, a period spanning exactly that month ends before to and counts
            // whole.
            if ((to && start >= *to) || (from && end < *from)) continue;
            if ((from && start < *from) || (to && end >= *to)) return std::nullopt;
            inside.push_back(r.getInt(0));
        }
        // When no period falls inside the range the total is 0 and no query is made.
        if (inside.empty()) return 0;
        sql += " AND period_id IN " + placeholders(inside.size());
        params.insert(params.end(), inside.begin(), inside.end());
    }
    return c.query(sql, params).rows[0].getInt(0);
}

}  // namespace

void registerVoucherRoutes(http::Router& router, App& app) {
    router.get("/api/v1/finance/accounting/vouchers/list", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        const int64_t ent = ctx.enterpriseId;
        auto paging = readPaging(req, 10);
        auto voucherNo = trimmedQuery(req, "voucherNo");
        std::optional<int64_t> number;
        if (voucherNo) {
            number = parseVoucherNo(*voucherNo);
            if (!number) throw HttpError(400, "凭证号必须是整数");
        }
        auto type = trimmedQuery(req, "voucherType");
        auto status = queryInt(req, "voucherStatus");
        // from is an inclusive lower bound and to an exclusive upper bound; both are day strings.
        auto from = monthBound(trimmedQuery(req, "voucherDateStart"), false, "voucherDateStart");
        auto to = monthBound(trimmedQuery(req, "voucherDateEnd"), true, "voucherDateEnd");
        auto preparer = trimmedQuery(req, "preparerBy");
        auto subjectId = trimmedQuery(req, "subjectId");
        auto summary = trimmedQuery(req, "summary");
        std::optional<int64_t> subject;
        if (subjectId) subject = idOf(*subjectId, "会计科目不存在");

        // The conditions on the voucher head, written for the vouchers (v) or
        // for the copy of the head each line carries (l).
        auto headFilter = [&](const std::string& alias, bool onLines,
                              std::vector<db::Value>& params) {
            std::string w;
            auto col = [&](const char* head, const char* line) {
                return alias + "." + (onLines ? line : head);
            };
            if (number) {
                w += " AND " + col("voucher_no", "voucher_no") + " = ?";
                params.push_back(*number);
            }
            if (type) {
                w += " AND " + col("voucher_type", "voucher_type") + " = ?";
                params.push_back(*type);
            }
            if (status) {
                w += " AND " + col("status", "voucher_status") + " = ?";
                params.push_back(*status);
            }
            if (from) {
                w += " AND " + col("voucher_date", "voucher_date") + " >= ?";
                params.push_back(*from);
            }
            if (to) {
                w += " AND " + col("voucher_date", "voucher_date") + " < ?";
                params.push_back(*to);
            }
            if (preparer) {
                std::string users =
                    "SELECT id FROM users WHERE display_name LIKE ? ESCAPE '\\' OR username "
                    "LIKE ? ESCAPE '\\'";
                w += onLines ? " AND " + alias +
                                   ".voucher_id IN (SELECT id FROM acc_vouchers WHERE "
                                   "enterprise_id = ? AND preparer_id IN (" +
                                   users + "))"
                             : " AND " + alias + ".preparer_id IN (" + users + ")";
                if (onLines) params.push_back(ent);
                params.push_back(likeContains(*preparer));
                params.push_back(likeContains(*preparer));
            }
            return w;
        };

        json::array rows;
        int64_t total = 0;
        // paging.all returns at most 1000 rows from the start.
        const int64_t limit = paging.all ? 1000 : paging.size;
        const int64_t offset = paging.all ? 0 : paging.offset();
        app.db.withConnection([&](db::Connection& c) {
            std::vector<int64_t> ids;
            if (subject) {
                // A parent subject finds the lines of its descendants too. The
                // lines carry their voucher's head, so the subject index gives
                // the vouchers in list order without visiting the others.
                std::vector<int64_t> subjects;
                // The subject and every subject whose code starts with its code, i.e. its
                // descendants by code prefix.
                for (const auto& r : c.query("SELECT d.id FROM acc_subjects d JOIN acc_subjects a "
                                             "ON a.enterprise_id = d.enterprise_id AND d.code LIKE "
                                             "a.code || '%' WHERE a.enterprise_id = ? AND a.id = ?",
                                             {ent, *subject})
                                         .rows)
                    subjects.push_back(r.getInt(0));
                // Returning here leaves rows empty and total 0.
                if (subjects.empty()) return;  // no such subject: no voucher has it
                auto linesOfSubjects = [&](const std::string& subjectCond,
                                           std::vector<db::Value>& params) {
                    std::string w = " FROM acc_voucher_lines l WHERE l.enterprise_id = ? AND " +
                                    subjectCond + headFilter("l", true, params);
                    if (summary) {
                        w += " AND l.summary LIKE ? ESCAPE '\\'";
                        params.push_back(likeContains(*summary));
                    }
                    return w;
                };
                std::vector<db::Value> countParams{ent};
                countParams.insert(countParams.end(), subjects.begin(), subjects.end());
                // Distinct vouchers among the lines: PostgreSQL groups in
                // index order without sorting; SQLite counts distinct faster.
                auto lineSql = linesOfSubjects("l.subject_id IN " + placeholders(subjects.size()),
                                               countParams);
                std::string countSql = c.dialect() == db::Dialect::Postgres
                                           ? "SELECT COUNT(*) FROM (SELECT 1" + lineSql +
                                                 " GROUP BY l.voucher_date, l.voucher_id) AS d"
                                           : "SELECT COUNT(DISTINCT l.voucher_id)" + lineSql;
                // Counts distinct vouchers among the matching lines, so a voucher with several
                // matching lines counts once.
                total = c.query(countSql, countParams).rows[0].getInt(0);
                // One subject's vouchers come in order from the index; a
                // parent's merge the first offset + limit of each descendant.
                std::string sql;
                std::vector<db::Value> params;
                const char* order = " ORDER BY 1 DESC, 2 DESC";
                // With several subjects, each branch is cut to offset + limit rows, since a page
                // can need no more than that from any one subject. The union is regrouped so a
                // voucher found under several subjects appears once, then ordered by date and id
                // descending and paged. Example: page 3 of size 10 takes up to 30 per subject, and
                // the merged list is read from offset 20 for 10 rows.
                for (size_t i = 0; i < subjects.size(); ++i) {
                    std::vector<db::Value> p{ent, subjects[i]};
                    std::string one = "SELECT l.voucher_date, l.voucher_id" +
                                      linesOfSubjects("l.subject_id = ?", p) +
                                      " GROUP BY l.voucher_date, l.voucher_id ORDER BY "
                                      "l.voucher_date DESC, l.voucher_id DESC";
                    params.insert(params.end(), p.begin(), p.end());
                    if (subjects.size() == 1) {
                        sql = one;
                    } else {
                        // Each branch needs its own alias, s0, s1 and so on, to be selected from.
                        sql += (i ? " UNION ALL " : "") + std::string("SELECT * FROM (") + one +
                               " LIMIT ?) AS s" + std::to_string(i);
                        params.push_back(offset + limit);
                    }
                }
                if (subjects.size() > 1)
                    sql = "SELECT voucher_date, voucher_id FROM (" + sql +
                          ") AS u GROUP BY voucher_date, voucher_id" + order;
                sql += " LIMIT ? OFFSET ?";
                params.push_back(limit);
                params.push_back(offset);
                for (const auto& r : c.query(sql, params).rows) ids.push_back(r.getInt(1));
            } else {
                std::vector<db::Value> params{ent};
                std::string where = " WHERE v.enterprise_id = ?" + headFilter("v", false, params);
                if (summary) {
                    where +=
                        " AND EXISTS (SELECT 1 FROM acc_voucher_lines l WHERE l.voucher_id = "
                        "v.id AND l.enterprise_id = v.enterprise_id AND l.summary LIKE ? ESCAPE "
                        "'\\')";
                    params.push_back(likeContains(*summary));
                }
                std::optional<int64_t> kept;
                // Kept counts apply only when no number, preparer or summary filter is set;
                // keptVoucherCount can still decline a range.
                if (!number && !preparer && !summary)
                    kept = keptVoucherCount(c, ent, status, type, from, to);
                total = kept ? *kept
                             : c.query("SELECT COUNT(*) FROM acc_vouchers v" + where, params)
                                   .rows[0]
                                   .getInt(0);
                params.push_back(limit);
                params.push_back(offset);
                for (const auto& r : c.query("SELECT v.id FROM acc_vouchers v" + where +
                                                 " ORDER BY v.voucher_date DESC, v.id DESC LIMIT "
                                                 "? OFFSET ?",
                                             params)
                                         .rows)
                    ids.push_back(r.getInt(0));
            }
            if (ids.empty()) return;
            std::vector<db::Value> params{ent};
            params.insert(params.end(), ids.begin(), ids.end());
            // The heads are selected again in list order, and entries come from one linesOf query.
            // indexing lines by id gives an empty array to a voucher without lines.
            auto heads =
                c.query(std::string(kHeadSelect) + " WHERE v.enterprise_id = ? AND v.id IN " +
                            placeholders(ids.size()) + " ORDER BY v.voucher_date DESC, v.id DESC",
                        params);
            auto lines = linesOf(c, ent, ids);
            for (const auto& r : heads.rows) {
                auto o = headJson(r);
                o["entries"] = std::move(lines[r.getInt(0)]);
                rows.push_back(std::move(o));
            }
        });
        return http::Response::json(json::object{{"rows", std::move(rows)}, {"total", total}});
    });

    router.post("/api/v1/finance/accounting/vouchers/nextVoucherNo", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        auto body = bodyObject(req);
        std::string type = trimmedField(body, "voucherType").value_or("记");
        if (!validVoucherType(type)) throw HttpError(400, "凭证字无效，只能是 记、收、付、转");
        BusinessDate date = todayLocal();
        if (auto d = trimmedField(body, "voucherDate")) {
            auto parsed = BusinessDate::parse(d->substr(0, 10));
            if (!parsed) throw HttpError(400, "凭证日期格式无效，应为 YYYY-MM-DD");
            date = *parsed;
        }
        int64_t no = 0;
        std::string code;
        app.db.withConnection([&](db::Connection& c) {
            // Uses the period of the date without checking whether it is closed. The number
            // returned is not reserved, so a later save may get another number or collide.
            auto p = periodOfDate(c, ctx.enterpriseId, date);
            if (!p)
                throw HttpError(
                    400, "凭证日期 " + date.toString() + " 不在任何会计期间内，请先建立会计期间");
            code = p->code;
            no = nextNumber(c, ctx.enterpriseId, p->id, type);
        });
        return http::Response::json(json::object{
            {"voucherNo", std::to_string(no)}, {"voucherType", type}, {"periodCode", code}});
    });

    router.post("/api/v1/finance/accounting/vouchers", [&app](http::Request& req) {
        auto ctx = writer(req, app);
        auto in = readVoucher(bodyObject(req));
        auto s = saveVoucher(app, ctx, in, std::nullopt);
        return http::Response::json(json::object{{"voucherId", s.id},
                                                 {"id", s.id},
                                                 {"voucherNo", s.no},
                                                 {"voucherType", s.type},
                                                 {"periodCode", s.periodCode}});
    });

    router.put("/api/v1/finance/accounting/vouchers", [&app](http::Request& req) {
        auto ctx = writer(req, app);
        auto body = bodyObject(req);
        // Update needs voucherId; the body is otherwise read exactly as for create.
        auto id = optId(body, "voucherId", kNoVoucher);
        if (!id) throw HttpError(400, "voucherId 不能为空");
        auto in = readVoucher(body);
        auto s = saveVoucher(app, ctx, in, id);
        return http::Response::json(json::object{{"voucherId", s.id},
                                                 {"id", s.id},
                                                 {"voucherNo", s.no},
                                                 {"voucherType", s.type},
                                                 {"periodCode", s.periodCode}});
    });

    struct Batch {
        const char* path;
        VoucherAction action;
        // true selects the reviewer context, used by review, unreview, post and unpost; void uses
        // the writer context.
        bool review;
    };
    for (const auto& b : {Batch{"approve", VoucherAction::Review, true},
                          Batch{"unapprove", VoucherAction::Unreview, true},
                          Batch{"passVouchers", VoucherAction::Post, true},
                          Batch{"unpassVouchers", VoucherAction::Unpost, true},
                          Batch{"void", VoucherAction::Void, false}}) {
        router.post(
            std::string("/api/v1/finance/accounting/vouchers/") + b.path,
            [&app, b](http::Request& req) {
                auto ctx = b.review ? reviewerCtx(req, app) : writer(req, app);
                auto ids = idArray(req.jsonBody());
                // The whole batch runs in one transaction, and the count is the number of ids
                // sent.
                app.db.transaction([&](db::Connection& c) { transition(c, ctx, ids, b.action); });
                return http::Response::json(json::object{{"count", int64_t(ids.size())}});
            });
    }

    // Creates a new voucher in the period of the given date, or of today, whose lines are the
    // original's with negated amounts and whose reversal_of_id points back. The original keeps its
    // status and is audited as "reverse". A reversal cannot itself be reversed, and an original
    // may have only one reversal that is not voided.
    router.post("/api/v1/finance/accounting/vouchers/{id}/reverse", [&app](http::Request& req) {
        auto ctx = writer(req, app);
        int64_t id = idOf(req.params.at("id"), kNoVoucher);
        auto body = bodyObject(req);
        BusinessDate date = todayLocal();
        if (auto d = trimmedField(body, "voucherDate")) {
            auto parsed = BusinessDate::parse(d->substr(0, 10));
            if (!parsed) throw HttpError(400, "凭证日期格式无效，应为 YYYY-MM-DD");
            date = *parsed;
        }
        Saved saved;
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            auto orig = loadVouchers(c, ent, {id}).front();
            if (auto r = statusRefusal(orig.status, VoucherAction::Reverse))
                throw HttpError(409, *r);
            if (orig.reversalOfId) throw HttpError(409, "冲销凭证不能再被冲销");
            auto existing = c.query(
                "SELECT voucher_type, voucher_no FROM acc_vouchers WHERE enterprise_id = ? AND "
                "reversal_of_id = ? AND status <> 4",
                {ent, id});
            if (!existing.empty())
                throw HttpError(
                    409, "凭证 " + orig.label() + " 已冲销（" + existing.rows[0].getString(0) +
                             "-" + std::to_string(existing.rows[0].getInt(1)) + "），不能重复冲销");
            auto period = openPeriodFor(c, ent, date);
            // Takes the next number of the original's type in the new period; a collision here is
            // not retried.
            int64_t no = nextNumber(c, ent, period.id, orig.type);
            auto lines = c.query(
                "SELECT subject_id, summary, debit, credit, aux_item_id FROM acc_voucher_lines "
                "WHERE enterprise_id = ? AND voucher_id = ? ORDER BY line_no, id",
                {ent, id});
            std::vector<LineInput> red;
            int64_t debit = 0, credit = 0;
            for (const auto& r : lines.rows) {
                LineInput l;
                l.subjectId = r.optInt(0);
                l.summary = "冲销：" + r.getString(1);
                // Example: a line with debit 12345 and credit 0 becomes debit -12345 and credit 0,
                // and the head totals are sums of these negatives.
                l.debit = -r.getInt(2);
                l.credit = -r.getInt(3);
                l.auxItemId = r.optInt(4);
                debit += l.debit;
                credit += l.credit;
                red.push_back(l);
            }
            int64_t now = nowMillis();
            std::string summary = "冲销 " + orig.date + " " + orig.label() + " 号凭证";
            saved.id = c.insert(
                "INSERT INTO acc_vouchers (enterprise_id, period_id, voucher_date, voucher_type, "
                "voucher_no, status, summary, debit_total, credit_total, attachment_count, "
                "preparer_id, created_at, updated_at, reversal_of_id, remark, original_doc_no) "
                "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, 0, ?, ?, ?, ?, ?, '')",
                {ent, period.id, date.toString(), orig.type, no, summary, debit, credit, ctx.userId,
                 now, now, id, summary});
            insertLines(c, ent, saved.id, red);
            afterVoucherChange(c, ent, {saved.id});
            audit(c, ent, saved.id, "create", std::nullopt, kPending, ctx.userId,
                  "红字冲销 " + orig.label());
            // from and to are both the original's status because reversal does not change it.
            audit(c, ent, id, "reverse", orig.status, orig.status, ctx.userId,
                  orig.type + "-" + std::to_string(no));
            saved.no = no;
            saved.type = orig.type;
            saved.periodCode = period.code;
        });
        return http::Response::json(json::object{{"voucherId", saved.id},
                                                 {"id", saved.id},
                                                 {"voucherNo", saved.no},
                                                 {"voucherType", saved.type},
                                                 {"periodCode", saved.periodCode}});
    });

    router.get("/api/v1/finance/accounting/vouchers/{id}/audit", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        int64_t id = idOf(req.params.at("id"), kNoVoucher);
        auto r = app.db.query(
            "SELECT a.action, a.from_status, a.to_status, u.display_name, a.at, a.note FROM "
            "acc_voucher_audit a LEFT JOIN users u ON u.id = a.user_id WHERE a.enterprise_id = ? "
            "AND a.voucher_id = ? ORDER BY a.id",
            {ctx.enterpriseId, id});
        // No audit rows, whether for an unknown voucher or another enterprise's, gives 404.
        if (r.empty()) throw HttpError(404, kNoVoucher);
        json::array rows;
        for (const auto& row : r.rows)
            rows.push_back(json::object{
                {"action", row.getString(0)},
                {"fromStatus", row.isNull(1) ? json::value(nullptr) : json::value(row.getInt(1))},
                {"toStatus", row.isNull(2) ? json::value(nullptr) : json::value(row.getInt(2))},
                {"userName", optText(row, 3)},
                {"time", localDateTime(row.getInt(4))},
                {"note", row.getString(5)},
            });
        return http::Response::json(json::object{{"rows", std::move(rows)}});
    });

    router.get("/api/v1/finance/accounting/vouchers/{id}", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        int64_t id = idOf(req.params.at("id"), kNoVoucher);
        json::object out;
        app.db.withConnection([&](db::Connection& c) {
            auto r = c.query(std::string(kHeadSelect) + " WHERE v.enterprise_id = ? AND v.id = ?",
                             {ctx.enterpriseId, id});
            if (r.empty()) throw HttpError(404, kNoVoucher);
            out = headJson(r.rows[0]);
            // linesOf returns a map, and indexing it by id gives an empty array when the voucher
            // has no lines.
            out["entries"] = std::move(linesOf(c, ctx.enterpriseId, {id})[id]);
        });
        return http::Response::json(out);
    });

    router.del("/api/v1/finance/accounting/vouchers/{id}", [&app](http::Request& req) {
        auto ctx = writer(req, app);
        int64_t id = idOf(req.params.at("id"), kNoVoucher);
        // Lines are deleted before the head. The audit row is written after the voucher is gone,
        // so its trail keeps the id.
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            auto v = loadVouchers(c, ent, {id}).front();
            if (auto r = statusRefusal(v.status, VoucherAction::Delete)) throw HttpError(409, *r);
            auto p = periodById(c, ent, v.periodId);
            if (p && p->status == "closed")
                throw HttpError(409, "会计期间 " + p->code + " 已结账，不能删除凭证");
            beforeVoucherChange(c, ent, {id});
            c.exec("DELETE FROM acc_voucher_lines WHERE enterprise_id = ? AND voucher_id = ?",
                   {ent, id});
            c.exec("DELETE FROM acc_vouchers WHERE enterprise_id = ? AND id = ?", {ent, id});
            audit(c, ent, id, "delete", v.status, std::nullopt, ctx.userId,
                  v.label() + " " + v.date);
        });
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
