// The administration of the nine tables: what a save or a delete must check
// and what it brings along. A value or a Refusal out; no HTTP.
//
//   rules       the shape is compiled (every problem named); the code is fixed
//               once created; each change writes a version snapshot (when the
//               shape changed) and an audit record in the same transaction;
//               currentValue never moves a counter back
//   parameters, category links, versions, relations, cache entries
//               name rules (and categories) that exist in the enterprise
//   audit, generation log
//               records the server wrote are never edited or deleted; a log
//               record entered by hand registers its code as issued
//   categories  the parent exists and is no descendant; nothing is deleted
//               while it has sub-categories or linked rules
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/coding/entities.hpp"

namespace korvex::coding {

// Who asks, from where: the enterprise scopes everything; the rest goes into
// audit and log records.
struct Actor {
    int64_t enterpriseId = 0;
    int64_t userId = 0;
    std::string ip;
    std::string userAgent;
};

inline constexpr const char* kNoRecord = "记录不存在";

// NotFound when the record is not the enterprise's.
Outcome<json::object> recordDetail(db::Database& db, const Table& t, int64_t ent, int64_t id);

// The saved record. `today`: the local day (the cycle a rule's currentValue
// applies to).
Outcome<json::object> createRecord(db::Database& db, const Table& t, const Actor& a, Record r,
                                   const BusinessDate& today);
Outcome<json::object> updateRecord(db::Database& db, const Table& t, const Actor& a, int64_t id,
                                   Record r, const BusinessDate& today);

// The same inside a transaction the caller holds (the demo seeder): a
// refusal leaves as Refused, rolling the caller's transaction back.
json::object createRecordIn(db::Connection& c, const Table& t, const Actor& a, Record r,
                            const BusinessDate& today);
json::object updateRecordIn(db::Connection& c, const Table& t, const Actor& a, int64_t id,
                            const Record& r, const BusinessDate& today);

// Deletes all of them or none: NotFound names an id that is not the
// enterprise's; Conflict when one may not go. Answers the number deleted.
Outcome<int64_t> deleteRecords(db::Database& db, const Table& t, const Actor& a,
                               const std::vector<int64_t>& ids);

// Overwrites the rule's shape (structure, separator, prefix, suffix,
// template, description) with the version's snapshot, as a new version, and
// audits it. Counters and issued codes stay: no code is issued again.
// NotFound without the version or its rule; Invalid when the snapshot does
// not fit the rule's present settings.
Outcome<json::object> rollbackToVersion(db::Database& db, const Actor& a, int64_t versionId);

}  // namespace korvex::coding
