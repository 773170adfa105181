/*
 * Carries out the chart-of-subjects operations declared alongside it. Each public call runs its
 * store calls inside one database transaction, wrapped by attempt so that a refusal or a database
 * error comes back as the Outcome. Create and update find the parent by code and check its type
 * and whether it may take children. They then settle the code, either as sent or as the next free
 * child code, write the row and refresh the parent's leaf flag. Update also walks the stored tree
 * so that every descendant takes on the new code, level shift and type. Delete refuses while
 * children, lines or balances exist, and the standard chart is written only into an enterprise
 * with no subjects.
 */
#include "modules/accounting/subjects.hpp"

#include <map>
#include <set>

#include "common/time.hpp"
#include "modules/accounting/standard_chart.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// A subject that is to get children must not carry amounts itself: they would
// be stranded on a parent.
void requireCanHaveChildren(db::Connection& c, int64_t ent, const SubjectRow& parent) {
    // Lines are checked before balances, so a parent that has both is refused with the message
    // about lines.
    if (subjectHasLines(c, ent, parent.id))
        refuseConflict("上级科目 " + parent.code + " " + parent.name +
                       " 已有凭证分录，不能增加下级科目");
    if (subjectHasBalances(c, ent, parent.id))
        refuseConflict("上级科目 " + parent.code + " " + parent.name +
                       " 已有余额，不能增加下级科目");
}

// Called only when in.parentCode is set, since it dereferences that optional unchecked. An unknown
// parent code is refused as Invalid, not as NotFound.
SubjectRow parentOrRefuse(db::Connection& c, int64_t ent, const SubjectInput& in) {
    auto parent = subjectByCode(c, ent, *in.parentCode);
    if (!parent) refuseInvalid("上级科目 " + *in.parentCode + " 不存在");
    return *parent;
}

// A taken code is a Conflict naming it.
template <class Fn>
void uniqueCode(const std::string& code, Fn&& fn) {
    // Only a unique-key violation becomes the Conflict naming the code; every other database error
    // is rethrown as it came.
    try {
        fn();
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation()) refuseConflict("科目编码 " + code + " 已存在");
        throw;
    }
}

}  // namespace

// Makes two passes over standardChart(). The first collects every code that is another entry's
// prefix minus its last two digits, so the second pass can set leaf as each row is inserted.
// Parent ids come from ids, which fills as rows are inserted, so the chart must list a parent
// before its children or ids.at throws. Example: code 100201 has 6 digits, so its parent is 1002
// and its level is 1 + (6 - 4) / 2 = 2.
int writeStandardChart(db::Connection& c, int64_t ent) {
    if (hasSubjects(c, ent)) refuseConflict("当前企业已有会计科目，不能再初始化标准科目表");
    std::map<std::string, int64_t> ids;
    std::set<std::string> parents;
    for (const auto& s : standardChart()) {
        std::string code = s.code;
        if (code.size() > 4) parents.insert(code.substr(0, code.size() - 2));
    }
    // sortOrder follows chart order starting at 1, and every row shares one createdAt.
    int n = 0, order = 0;
    int64_t now = nowMillis();
    for (const auto& s : standardChart()) {
        SubjectRecord r;
        r.code = s.code;
        r.name = s.name;
        if (r.code.size() > 4) r.parentId = ids.at(r.code.substr(0, r.code.size() - 2));
        r.level = 1 + int(r.code.size() - 4) / 2;
        r.type = s.type;
        r.direction = s.direction;
        r.leaf = parents.count(r.code) == 0;
        r.sortOrder = ++order;
        r.createdAt = now;
        ids[r.code] = insertSubject(c, ent, r);
        ++n;
    }
    return n;
}

Outcome<int> initStandardChart(db::Database& db, int64_t ent) {
    return attempt([&] {
        int n = 0;
        // n is written inside the transaction callback and read only after transaction returns.
        db.transaction([&](db::Connection& c) { n = writeStandardChart(c, ent); });
        return n;
    });
}

Outcome<int64_t> createSubject(db::Database& db, int64_t ent, const SubjectInput& in) {
    return attempt([&] {
        int64_t id = 0;
        db.transaction([&](db::Connection& c) {
            std::optional<SubjectRow> parent;
            if (in.parentCode) {
                parent = parentOrRefuse(c, ent, in);
                // With the parent already at kMaxSubjectLevel, the new child would exceed it.
                if (parent->level >= kMaxSubjectLevel) refuseInvalid("科目级次不能超过 5 级");
                if (parent->type != in.type) refuseInvalid("科目类型必须与上级科目一致");
                requireCanHaveChildren(c, ent, *parent);
            }
            std::string code;
            if (in.code) {
                code = *in.code;
            } else if (parent) {
                // With no code sent, the code is derived from the parent's current child codes. An
                // empty result means the parent has no free code left, and a top-level subject
                // with no code has nothing to derive from.
                auto next = nextChildCode(parent->code, childCodes(c, ent, parent->id));
                if (!next) refuseConflict("上级科目下的编码已用完，请手工输入科目编码");
                code = *next;
            } else {
                refuseInvalid("一级科目的编码不能为空");
            }
            // The code is checked against the parent's code whether it was sent or derived; a
            // top-level code is checked with no parent.
            if (auto p = subjectCodeProblem(
                    code, parent ? std::optional<std::string>(parent->code) : std::nullopt))
                refuseInvalid(*p);
            SubjectRecord r;
            r.code = code;
            r.name = in.name;
            if (parent) r.parentId = parent->id;
            r.level = parent ? parent->level + 1 : 1;
            r.type = in.type;
            r.direction = in.direction;
            r.enabled = in.enabled;
            r.createdAt = nowMillis();
            // Inside uniqueCode, an existing code becomes a Conflict naming it. The parent's leaf
            // flag is refreshed afterwards because it now has a child.
            uniqueCode(code, [&] { id = insertSubject(c, ent, r); });
            if (parent) refreshLeaf(c, ent, parent->id);
        });
        return id;
    });
}

Outcome<void> updateSubject(db::Database& db, int64_t ent, int64_t id, const SubjectInput& in) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            auto self = subjectById(c, ent, id);
            if (!self) refuseNotFound(kNoSubject);
            std::optional<SubjectRow> parent;
            if (in.parentCode) {
                parent = parentOrRefuse(c, ent, in);
                if (parent->type != in.type) refuseInvalid("科目类型必须与上级科目一致");
            }
            std::optional<int64_t> newParentId =
                parent ? std::optional<int64_t>(parent->id) : std::nullopt;
            // Compares optional ids, so a move from top level to a parent, from a parent to top
            // level, or between parents counts as moved. Staying under the same parent does not.
            bool moved = newParentId != self->parentId;

            // Read once before any write. It serves the reparent check and, later, the descendant
            // walk, which needs the structure before this update.
            auto tree = subjectTree(c, ent);
            if (moved) {
                if (auto p = reparentProblem(tree, self->id, newParentId)) refuseInvalid(*p);
                // Only a move checks the new parent; a subject that stays put already sits under
                // its parent.
                if (parent) requireCanHaveChildren(c, ent, *parent);
            }

            // The code: as sent when it fits the (new) parent; a moved subject
            // whose code does not fit gets the next free code under its parent.
            std::string code = in.code.value_or(self->code);
            auto parentCode = parent ? std::optional<std::string>(parent->code) : std::nullopt;
            // A code that does not fit is replaced only when the subject moved under a parent.
            // Unmoved subjects and moves to top level fall through to the check below, which
            // refuses them.
            if (subjectCodeProblem(code, parentCode) && moved && parent) {
                auto next = nextChildCode(parent->code, childCodes(c, ent, parent->id));
                if (!next) refuseConflict("上级科目下的编码已用完");
                code = *next;
            }
            if (auto p = subjectCodeProblem(code, parentCode)) refuseInvalid(*p);

            SubjectRecord r;
            r.code = code;
            r.name = in.name;
            r.parentId = newParentId;
            r.level = parent ? parent->level + 1 : 1;
            r.type = in.type;
            r.direction = in.direction;
            r.enabled = in.enabled;
            // Example: a level-3 subject moved under a level-1 parent gets level 2, so levelDelta
            // is -1 and each descendant's level drops by one.
            int levelDelta = r.level - self->level;
            // The subject's own update and every descendant update run inside uniqueCode, so a
            // unique violation from any of them is reported as a Conflict naming the subject's new
            // code.
            uniqueCode(code, [&] {
                updateSubjectRow(c, ent, self->id, r);
                // Descendants follow: their codes keep the subject's code as
                // prefix, their levels shift with it, their type is the
                // subject's.
                std::map<int64_t, std::vector<int64_t>> children;
                // The child map comes from the tree read before the update. The explicit stack
                // visits each descendant once as long as the stored tree has no cycle.
                for (const auto& [k, n] : tree)
                    if (n.parentId) children[*n.parentId].push_back(k);
                std::vector<int64_t> stack{self->id};
                while (!stack.empty()) {
                    int64_t n = stack.back();
                    stack.pop_back();
                    for (int64_t ch : children[n]) {
                        stack.push_back(ch);
                        // self->code is the code before the update and code is the new one, so
                        // each descendant is given both to carry the change.
                        followAncestor(c, ent, ch, self->code, code, levelDelta, in.type);
                    }
                }
            });
            // Runs only on a move: the old parent may have lost its last child and the new one has
            // gained one.
            if (moved) {
                if (self->parentId) refreshLeaf(c, ent, *self->parentId);
                if (newParentId) refreshLeaf(c, ent, *newParentId);
            }
        });
    });
}

// The checks run in order and the first that holds gives the message. After deletion the parent's
// leaf flag is refreshed because it may have lost its last child.
Outcome<void> deleteSubject(db::Database& db, int64_t ent, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            auto self = subjectById(c, ent, id);
            if (!self) refuseNotFound(kNoSubject);
            std::string label = "科目 " + self->code + " " + self->name;
            if (subjectHasChildren(c, ent, id)) refuseConflict(label + " 有下级科目，不能删除");
            if (subjectHasLines(c, ent, id)) refuseConflict(label + " 已有凭证分录，不能删除");
            if (subjectHasBalances(c, ent, id)) refuseConflict(label + " 已有余额，不能删除");
            deleteSubjectRows(c, ent, id);
            if (self->parentId) refreshLeaf(c, ent, *self->parentId);
        });
    });
}

}  // namespace korvex::accounting
