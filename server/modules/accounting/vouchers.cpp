#include "modules/accounting/vouchers.hpp"

#include <map>
#include <set>

#include "common/time.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

std::vector<LineFacts> factsOf(const std::vector<LineInput>& lines) {
    std::vector<LineFacts> out;
    out.reserve(lines.size());
    for (const auto& l : lines) out.push_back({l.subjectId, l.debit, l.credit});
    return out;
}

LineRecord recordOf(const LineInput& l) {
    return {l.subjectId, l.summary, l.debit, l.credit, l.auxItemId};
}

// The checks every save makes; the refusal lists each problem.
void checkLines(db::Connection& c, int64_t ent, const VoucherInput& in, bool redInk) {
    std::vector<std::string> problems = draftProblems(factsOf(in.lines), redInk);
    auto subjects = subjectFacts(c, ent);
    for (size_t i = 0; i < in.lines.size(); ++i) {
        const auto& l = in.lines[i];
        if (l.subjectId && !subjects.count(*l.subjectId))
            problems.push_back("第 " + std::to_string(i + 1) + " 行的会计科目不存在");
        if (l.auxItemId && !auxItemExists(c, ent, *l.auxItemId))
            problems.push_back("第 " + std::to_string(i + 1) + " 行的辅助核算项目不存在");
    }
    if (!problems.empty()) refuse(Refusal::invalidAll(problems));
    if (in.status == kPending) {
        auto p = balanceProblems(factsOf(in.lines), subjects, redInk);
        if (!p.empty()) refuse(Refusal::invalidAll(p));
    }
}

PeriodRow openPeriodFor(db::Connection& c, int64_t ent, BusinessDate d) {
    auto p = periodOfDate(c, ent, d);
    if (!p) refuseInvalid("凭证日期 " + d.toString() + " 不在任何会计期间内，请先建立会计期间");
    if (p->closed()) refuseConflict("会计期间 " + p->code + " 已结账，不能录入或修改凭证");
    return *p;
}

// Lines with an entryId are kept (and updated), new ones added, the rest
// removed; numbers follow the order sent.
void replaceLines(db::Connection& c, int64_t ent, int64_t voucherId,
                  const std::vector<LineInput>& lines) {
    auto ids = lineIdsOf(c, ent, voucherId);
    std::set<int64_t> existing(ids.begin(), ids.end());
    std::set<int64_t> kept;
    for (const auto& l : lines)
        if (l.entryId) {
            if (!existing.count(*l.entryId))
                refuseInvalid("分录 " + std::to_string(*l.entryId) + " 不属于该凭证");
            if (!kept.insert(*l.entryId).second)
                refuseInvalid("分录 " + std::to_string(*l.entryId) + " 重复出现");
        }
    for (int64_t id : existing)
        if (!kept.count(id)) deleteLine(c, ent, id);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        if (l.entryId)
            updateLine(c, ent, *l.entryId, int64_t(i + 1), recordOf(l));
        else
            insertLines(c, ent, voucherId, {recordOf(l)}, i + 1);
    }
}

SavedVoucher saveOnce(db::Connection& c, const Actor& who, const VoucherInput& in,
                      std::optional<int64_t> existingId) {
    const int64_t ent = who.enterpriseId;
    auto period = openPeriodFor(c, ent, in.date);
    std::optional<VoucherHead> old;
    if (existingId) {
        old = loadVouchers(c, ent, {*existingId}).front();
        if (auto r = statusRefusal(old->status, VoucherAction::Edit)) refuseConflict(*r);
        auto oldPeriod = periodById(c, ent, old->periodId);
        if (oldPeriod && oldPeriod->closed())
            refuseConflict("会计期间 " + oldPeriod->code + " 已结账，不能修改凭证");
    }
    bool redInk = old && old->reversalOfId.has_value();
    checkLines(c, ent, in, redInk);

    VoucherRecord v;
    v.periodId = period.id;
    v.date = in.date;
    v.type = in.type;
    if (in.no)
        v.no = *in.no;
    else if (old && old->periodId == period.id && old->type == in.type)
        v.no = old->no;
    else
        v.no = nextVoucherNo(c, ent, period.id, in.type);
    v.status = in.status;
    v.summary = in.summary;
    v.remark = in.remark;
    v.originalDocNo = in.originalDocNo;
    v.attachments = in.attachments;
    v.preparerId = who.userId;
    for (const auto& l : in.lines) v.debit += l.debit, v.credit += l.credit;

    SavedVoucher saved{0, v.no, in.type, period.code};
    if (old) beforeVoucherChange(c, ent, {old->id});
    try {
        if (old) {
            saved.id = old->id;
            updateVoucher(c, ent, old->id, v);
        } else {
            saved.id = insertVoucher(c, ent, v);
        }
    } catch (const db::DbError& e) {
        // A number the user chose is taken: say so, naming it. A number the
        // server chose is tried again by the caller.
        if (e.isUniqueViolation() && in.no)
            refuseConflict("凭证号 " + in.type + "-" + std::to_string(v.no) + " 在 " + period.code +
                           " 期间已被使用，请重新获取凭证号");
        throw;
    }
    if (old) {
        replaceLines(c, ent, old->id, in.lines);
    } else {
        std::vector<LineRecord> records;
        for (const auto& l : in.lines) records.push_back(recordOf(l));
        insertLines(c, ent, saved.id, records);
    }
    afterVoucherChange(c, ent, {saved.id});
    std::string label = in.type + "-" + std::to_string(v.no);
    if (!old)
        audit(c, ent, saved.id, "create", std::nullopt, in.status, who.userId, label);
    else
        audit(c, ent, saved.id,
              in.status == kPending && old->status == kDraft ? "submit" : "update", old->status,
              in.status, who.userId, label);
    return saved;
}

const char* verbOf(VoucherAction action) {
    switch (action) {
        case VoucherAction::Post:
            return "过账";
        case VoucherAction::Unpost:
            return "反过账";
        case VoucherAction::Review:
            return "审核";
        default:
            return "反审核";
    }
}

void changeStatusIn(db::Connection& c, const Actor& who, const std::vector<int64_t>& ids,
                    VoucherAction action) {
    const int64_t ent = who.enterpriseId;
    auto vouchers = loadVouchers(c, ent, ids);
    auto periods = periodsById(c, ent);
    std::set<int64_t> reversed;
    if (action == VoucherAction::Unpost)
        for (int64_t id : reversedAmong(c, ent, ids)) reversed.insert(id);
    const bool periodMatters = action == VoucherAction::Post || action == VoucherAction::Unpost ||
                               action == VoucherAction::Unreview || action == VoucherAction::Review;
    std::vector<std::string> problems;
    for (const auto& v : vouchers) {
        std::optional<std::string> why = statusRefusal(v.status, action);
        if (!why && action == VoucherAction::Review && v.preparerId == who.userId)
            why = "不能审核自己制单的凭证";
        if (!why && periodMatters) {
            auto p = periods.find(v.periodId);
            if (p != periods.end() && p->second.closed())
                why = "会计期间 " + p->second.code + " 已结账，不能" + verbOf(action);
        }
        if (!why && action == VoucherAction::Unpost && reversed.count(v.id))
            why = "凭证已被冲销，不能反过账";
        if (why) problems.push_back("凭证 " + v.label() + "（" + v.date + "）：" + *why);
    }
    if (!problems.empty()) refuse({Refusal::Kind::Conflict, problems});

    beforeVoucherChange(c, ent, ids);
    if (action == VoucherAction::Post) applyToBalances(c, ent, ids, +1);
    if (action == VoucherAction::Unpost) applyToBalances(c, ent, ids, -1);
    setVoucherStatus(c, ent, ids, action, who.userId, nowMillis());
    afterVoucherChange(c, ent, ids);
    auditMany(c, ent, vouchers, actionName(action), statusAfter(vouchers.front().status, action),
              who.userId);
}

}  // namespace

Outcome<SavedVoucher> saveVoucher(db::Database& db, const Actor& who, const VoucherInput& in,
                                  std::optional<int64_t> existingId) {
    return attempt([&] {
        for (int tries = 0;; ++tries) {
            try {
                SavedVoucher saved;
                db.transaction(
                    [&](db::Connection& c) { saved = saveOnce(c, who, in, existingId); });
                return saved;
            } catch (const db::DbError& e) {
                if (!in.no && e.isUniqueViolation() && tries < 8) continue;
                throw;
            }
        }
    });
}

Outcome<void> changeVoucherStatus(db::Database& db, const Actor& who,
                                  const std::vector<int64_t>& ids, VoucherAction action) {
    return attempt(
        [&] { db.transaction([&](db::Connection& c) { changeStatusIn(c, who, ids, action); }); });
}

Outcome<SavedVoucher> reverseVoucher(db::Database& db, const Actor& who, int64_t id,
                                     BusinessDate date) {
    return attempt([&] {
        SavedVoucher saved;
        db.transaction([&](db::Connection& c) {
            const int64_t ent = who.enterpriseId;
            auto orig = loadVouchers(c, ent, {id}).front();
            if (auto r = statusRefusal(orig.status, VoucherAction::Reverse)) refuseConflict(*r);
            if (orig.reversalOfId) refuseConflict("冲销凭证不能再被冲销");
            if (auto existing = liveReversalOf(c, ent, id))
                refuseConflict("凭证 " + orig.label() + " 已冲销（" + *existing +
                               "），不能重复冲销");
            auto period = openPeriodFor(c, ent, date);
            VoucherRecord v;
            v.periodId = period.id;
            v.date = date;
            v.type = orig.type;
            v.no = nextVoucherNo(c, ent, period.id, orig.type);
            v.status = kPending;
            v.summary = "冲销 " + orig.date + " " + orig.label() + " 号凭证";
            v.remark = v.summary;
            v.preparerId = who.userId;
            v.reversalOfId = id;
            auto red = linesOfVoucher(c, ent, id);
            for (auto& l : red) {
                l.summary = "冲销：" + l.summary;
                l.debit = -l.debit;
                l.credit = -l.credit;
                v.debit += l.debit;
                v.credit += l.credit;
            }
            saved = {insertVoucher(c, ent, v), v.no, v.type, period.code};
            insertLines(c, ent, saved.id, red);
            afterVoucherChange(c, ent, {saved.id});
            audit(c, ent, saved.id, "create", std::nullopt, kPending, who.userId,
                  "红字冲销 " + orig.label());
            audit(c, ent, id, "reverse", orig.status, orig.status, who.userId,
                  orig.type + "-" + std::to_string(v.no));
        });
        return saved;
    });
}

Outcome<void> deleteVoucher(db::Database& db, const Actor& who, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            const int64_t ent = who.enterpriseId;
            auto v = loadVouchers(c, ent, {id}).front();
            if (auto r = statusRefusal(v.status, VoucherAction::Delete)) refuseConflict(*r);
            auto p = periodById(c, ent, v.periodId);
            if (p && p->closed()) refuseConflict("会计期间 " + p->code + " 已结账，不能删除凭证");
            beforeVoucherChange(c, ent, {id});
            accounting::deleteVoucher(c, ent, id);
            audit(c, ent, id, "delete", v.status, std::nullopt, who.userId,
                  v.label() + " " + v.date);
        });
    });
}

Outcome<NextNumber> nextVoucherNumber(db::Database& db, int64_t enterpriseId,
                                      const std::string& type, BusinessDate date) {
    return attempt([&] {
        NextNumber out;
        db.withConnection([&](db::Connection& c) {
            auto p = periodOfDate(c, enterpriseId, date);
            if (!p)
                refuseInvalid("凭证日期 " + date.toString() +
                              " 不在任何会计期间内，请先建立会计期间");
            out = {nextVoucherNo(c, enterpriseId, p->id, type), p->code};
        });
        return out;
    });
}

}  // namespace korvex::accounting
