/*
 * Creates, updates and deletes auxiliary accounting categories and their items for one enterprise,
 * each wrapped in attempt so that refusals come back as an Outcome. Category writes run on a plain
 * connection, while item writes and all deletes run in a transaction so that their checks and the
 * write share one connection. uniqueOr turns a unique-key violation from an insert or update into
 * a Conflict naming the taken code. Deletes look the row up first, so a missing row is NotFound
 * before any in-use check is made.
 */
#include "modules/accounting/auxiliary.hpp"

#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// A taken code is a Conflict with the message given.
template <class Fn>
auto uniqueOr(const std::string& message, Fn&& fn) {
    // Only a DbError that reports a unique violation is mapped; the original error is rethrown
    // otherwise, and also if refuseConflict returns.
    try {
        return fn();
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation()) refuseConflict(message);
        throw;
    }
}

std::string takenType(const AuxTypeInput& in) {
    return "类型编码 " + in.code + " 已存在";
}
std::string takenItem(const AuxItemInput& in) {
    return "项目编码 " + in.code + " 在该类别下已存在";
}

// The category id comes from the caller's input, so a missing one is refused as Invalid rather
// than NotFound.
void requireType(db::Connection& c, int64_t ent, int64_t typeId) {
    if (!auxTypeExists(c, ent, typeId)) refuseInvalid(kNoAuxType);
}

AuxItemRecord recordOf(const AuxItemInput& in) {
    return {in.typeId, in.code, in.name, in.status, in.createdDate};
}

}  // namespace

Outcome<int64_t> createAuxType(db::Database& db, int64_t ent, const AuxTypeInput& in) {
    return attempt([&] {
        int64_t id = 0;
        db.withConnection([&](db::Connection& c) {
            // The id is carried out through the captured variable because the result of
            // withConnection is not used.
            id = uniqueOr(takenType(in), [&] { return insertAuxType(c, ent, in.code, in.name); });
        });
        return id;
    });
}

Outcome<void> updateAuxType(db::Database& db, int64_t ent, int64_t id, const AuxTypeInput& in) {
    return attempt([&] {
        db.withConnection([&](db::Connection& c) {
            bool found = uniqueOr(takenType(in),
                                  [&] { return updateAuxTypeRow(c, ent, id, in.code, in.name); });
            // A false result means no row with this id exists in the enterprise. A clash on the
            // code is reported before this check.
            if (!found) refuseNotFound(kNoAuxType);
        });
    });
}

Outcome<void> deleteAuxType(db::Database& db, int64_t ent, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            // Existence is checked first, so an unknown id is NotFound and never a Conflict about
            // items.
            if (!auxTypeExists(c, ent, id)) refuseNotFound(kNoAuxType);
            if (auxTypeHasItems(c, ent, id)) refuseConflict("该类别下还有核算项目，不能删除");
            deleteAuxTypeRow(c, ent, id);
        });
    });
}

Outcome<int64_t> createAuxItem(db::Database& db, int64_t ent, const AuxItemInput& in) {
    return attempt([&] {
        int64_t id = 0;
        db.transaction([&](db::Connection& c) {
            // The category is checked in the same transaction before the write, so an unknown
            // category fails before any insert is tried.
            requireType(c, ent, in.typeId);
            id = uniqueOr(takenItem(in), [&] { return insertAuxItem(c, ent, recordOf(in)); });
        });
        return id;
    });
}

Outcome<void> updateAuxItem(db::Database& db, int64_t ent, int64_t id, const AuxItemInput& in) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            requireType(c, ent, in.typeId);
            bool found =
                uniqueOr(takenItem(in), [&] { return updateAuxItemRow(c, ent, id, recordOf(in)); });
            // The category check runs first, so an item update that names a bad category is
            // Invalid even when the item id is also missing.
            if (!found) refuseNotFound(kNoAuxItem);
        });
    });
}

Outcome<void> deleteAuxItem(db::Database& db, int64_t ent, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            // The label serves both as the existence check and as the item's name in the in-use
            // message.
            auto label = auxItemLabel(c, ent, id);
            if (!label) refuseNotFound(kNoAuxItem);
            if (auxItemInUse(c, ent, id))
                refuseConflict("核算项目 " + *label + " 已被凭证分录使用，不能删除");
            deleteAuxItemRow(c, ent, id);
        });
    });
}

}  // namespace korvex::accounting
