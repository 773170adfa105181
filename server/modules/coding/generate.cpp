/*
 * Issues one code from a coding rule and records it. generateIn checks the business fields, looks
 * up the rule, compiles its shape into a Pattern, gathers parameters, then draws serials until
 * issueCode accepts a rendered code as new, moves the rule's current value and writes a log entry.
 * generateCode sends every request through a per-database GenerationQueue whose write runs
 * generateIn for a batch of requests in one transaction, one savepoint each. Refusals become a
 * request's result; other exceptions are rethrown in the requesting thread.
 */
#include "modules/coding/generate.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "common/text.hpp"
#include "common/time.hpp"
#include "kit/read.hpp"
#include "modules/coding/rules.hpp"
#include "modules/coding/store.hpp"

namespace korvex::coding {

namespace {

// A run of codes already issued (by hand, or by the rule before a change of
// its cycle) is skipped; this many in a row means something is wrong.
constexpr int kMaxSkips = 10000;

// A rule code is tried first; when no rule has that code, ruleId is used, or else ruleCode itself
// when kit::positiveId yields an id from it, so "17" finds the rule with id 17 only if no rule is
// coded "17".
std::optional<db::Row> lockRule(db::Connection& c, int64_t ent, const GenerateRequest& in) {
    const Table& rules = table("rule");
    if (!in.ruleCode.empty())
        if (auto row = findRecordBy(c, rules, ent, "rule_code", in.ruleCode, true)) return row;
    std::optional<int64_t> id = in.ruleId;
    if (!id) id = kit::positiveId(in.ruleCode);
    if (id) return findRecord(c, rules, ent, *id, true);
    return std::nullopt;
}

}  // namespace

Generated generateIn(db::Connection& c, const Actor& a, const GenerateRequest& in,
                     const BusinessDate& today) {
    // Business type, name and parent are trimmed before the checks and kept trimmed; limits count
    // characters with charCount.
    std::string type = trim(in.businessType), name = trim(in.businessName);
    std::string parent = trim(in.parentCode);
    // Refusals leave generateIn; write turns a Refused into the job's result and rolls back that
    // job's savepoint.
    if (type.empty()) refuseInvalid("业务类型不能为空");
    if (name.empty()) refuseInvalid("业务名称不能为空");
    if (charCount(type) > 100) refuseInvalid("业务类型最多 100 个字符");
    if (charCount(name) > 200) refuseInvalid("业务名称最多 200 个字符");
    if (charCount(parent) > 150) refuseInvalid("父级编码最多 150 个字符");
    // Any byte below 0x20 is refused here, tab and newline included, which is stricter than Text
    // fields.
    for (const auto* s : {&type, &name, &parent})
        for (char ch : *s)
            if (static_cast<unsigned char>(ch) < 0x20)
                refuseInvalid("业务类型、业务名称和父级编码不能含控制字符");

    const Table& rules = table("rule");
    int64_t ent = a.enterpriseId;
    Generated out;
    auto row = lockRule(c, ent, in);
    if (!row) refuseNotFound("编码规则“" + in.ruleCode + "”不存在");
    // The row is read back through rowJson, so status and autoIncrement arrive as "1"/"0" text,
    // null texts read as empty and null lengths as nullopt.
    json::object rule = rowJson(rules, *row);
    auto textOf = [&](const char* k) {
        const auto& v = rule.at(k);
        return v.is_string() ? std::string(v.as_string()) : std::string();
    };
    auto intOf = [&](const char* k) -> std::optional<int64_t> {
        const auto& v = rule.at(k);
        return v.is_int64() ? std::optional(v.as_int64()) : std::nullopt;
    };
    out.ruleCode = textOf("ruleCode");
    out.ruleName = textOf("ruleName");
    // A rule whose status is anything but "1" is refused as disabled.
    if (textOf("status") != "1") refuseConflict("编码规则“" + out.ruleCode + "”已停用");

    RuleShape shape;
    shape.structure = textOf("ruleStructure");
    shape.templateText = textOf("ruleTemplate");
    shape.separator = textOf("separator");
    shape.prefix = textOf("prefix");
    shape.suffix = textOf("suffix");
    // Only "0" turns auto-increment off, so a null value counts as on; an unknown or empty reset
    // frequency falls back to Reset::Never.
    shape.autoIncrement = textOf("autoIncrement") != "0";
    shape.reset = resetOf(textOf("resetFrequency")).value_or(Reset::Never);
    shape.minLength = intOf("minLength");
    shape.maxLength = intOf("maxLength");
    auto compiled = compile(shape);
    if (!compiled) {
        auto messages = compiled.refusal().messages;
        // The rule's own problems are put under one heading line naming the rule.
        messages.insert(messages.begin(), "编码规则“" + out.ruleCode + "”的设置有误：");
        refuse(Refusal::invalidAll(std::move(messages)));
    }
    const Pattern& p = compiled.value();

    // Parameters: the rule's defaults, then what the request gives.
    CodeInput input{today, 0, parent, type, {}};
    // For each parameter the rule declares, a trimmed request value replaces the stored one, then
    // the required and type checks run on the result.
    for (const auto& param : ruleParams(c, ent, out.ruleCode)) {
        auto given = in.params.find(param.key);
        std::string value = given != in.params.end() ? trim(given->second) : param.value;
        if (param.required && trim(value).empty()) refuseInvalid("参数“" + param.key + "”不能为空");
        if (auto problem = paramValueProblem(param.key, param.type, value)) refuseInvalid(*problem);
        input.params[param.key] = value;
    }
    // Pattern parameters the rule does not declare are taken from the request only when given and
    // checked as STRING; absent ones stay out of input.params.
    for (const auto& key : p.params())
        if (!input.params.count(key)) {
            auto given = in.params.find(key);
            if (given != in.params.end()) {
                if (auto problem = paramValueProblem(key, "STRING", given->second))
                    refuseInvalid(*problem);
                input.params[key] = trim(given->second);
            }
        }

    // The serial counter is keyed by scope, built from the pattern, today and the parent; now is
    // taken once so the issued code and its log share one time.
    auto plan = serialFor(p, parent);
    if (!plan) refuse(plan.refusal());
    std::string scope = serialScope(p, today, parent);
    int64_t now = nowMillis();
    // Each pass draws a new serial and renders again while issueCode reports the code as already
    // issued; the refusal comes on pass kMaxSkips + 1, after 10001 attempts.
    for (int attemptNo = 0;; ++attemptNo) {
        if (attemptNo > kMaxSkips)
            refuseConflict("编码规则“" + out.ruleCode + "”连续 " + std::to_string(kMaxSkips) +
                           " 个编码都已发放过，请检查规则的当前值");
        if (p.hasSerial()) {
            input.serial = takeSerial(c, ent, out.ruleCode, scope, plan.value().step);
            if (auto fits = checkSerial(plan.value(), input.serial); !fits) refuse(fits.refusal());
        }
        auto code = render(p, input);
        if (!code) refuse(code.refusal());
        if (issueCode(c, ent, out.ruleCode, code.value(), now)) {
            out.code = code.value();
            break;
        }
        // Without a serial the next pass would render the same code, so a repeat is refused at
        // once.
        if (!p.hasSerial()) refuseConflict("编码“" + code.value() + "”已发放过，不会重复发放");
    }
    out.serial = input.serial;
    // The rule's current value follows the serial except when a parent is given and the pattern
    // uses it.
    if (p.hasSerial() && (parent.empty() || !p.usesParent()))
        setRuleCurrentValue(c, ent, row->getInt(0), out.serial);

    LogEntry log;
    log.code = out.code;
    log.ruleCode = out.ruleCode;
    log.ruleName = out.ruleName;
    log.businessType = type;
    log.businessName = name;
    // The enterprise id serves as the account set; the user agent is cut to 500 bytes, the log
    // table's limit for that field.
    log.accountSetId = std::to_string(ent);
    log.parentCode = parent;
    log.operatorName = operatorName(c, a.userId);
    log.ip = a.ip;
    log.customParams = in.customParams;
    log.userAgent = a.userAgent.substr(0, 500);
    out.logId = insertSystemLog(c, ent, log, now);
    return out;
}

namespace {

// Group commit. Every code must be on disk before it is answered (SQLite
// runs with synchronous=FULL), and one commit costs a disk flush of several
// milliseconds, so one transaction per code would cap a server at a few
// hundred codes a second. Requests that arrive while a batch is being
// written wait, and the next batch takes them all: one transaction, each
// request in its own savepoint, so a refused request rolls back only its own
// work. Nobody is answered before the batch has committed.
class GenerationQueue {
  public:
    // The job lives on this thread's stack and only its address is queued, which holds because run
    // returns only after a writer sets done. A thread that finds no batch being written becomes
    // the writer, even if its own job is not among the first kMaxBatch pending, and loops until
    // its own job is done.
    Outcome<Generated> run(db::Database& db, const Actor& a, const GenerateRequest& in,
                           const BusinessDate& today) {
        Job job{&a, &in, today, std::nullopt, nullptr, false};
        std::unique_lock lock(mutex_);
        pending_.push_back(&job);
        while (!job.done) {
            if (writing_) {
                changed_.wait(lock);
                continue;
            }
            writing_ = true;
            std::vector<Job*> batch;
            size_t n = std::min(pending_.size(), kMaxBatch);
            batch.assign(pending_.begin(), pending_.begin() + long(n));
            pending_.erase(pending_.begin(), pending_.begin() + long(n));
            // The lock is released while writing so new requests can queue for the next batch.
            lock.unlock();
            // One order of row locks for every batch of every process: no
            // two batches on one PostgreSQL wait for each other in a circle.
            std::stable_sort(batch.begin(), batch.end(), [](const Job* x, const Job* y) {
                // stable_sort keeps arrival order among requests for the same rule, so their
                // serials are drawn in arrival order.
                return x->request->ruleCode < y->request->ruleCode;
            });
            write(db, batch);
            lock.lock();
            writing_ = false;
            // Only this batch's jobs are marked; notify_all wakes them to return and the others to
            // pick the next writer.
            for (auto* j : batch) j->done = true;
            changed_.notify_all();
        }
        // Exceptions other than refusals are rethrown in the caller's thread; refusals come back
        // inside the Outcome.
        if (job.failure) std::rethrow_exception(job.failure);
        return std::move(*job.result);
    }

  private:
    // At most this many requests share one transaction; the rest wait for a later batch.
    static constexpr size_t kMaxBatch = 128;
    struct Job {
        const Actor* actor;
        const GenerateRequest* request;
        BusinessDate today;
        std::optional<Outcome<Generated>> result;
        std::exception_ptr failure;
        bool done = false;
    };

    // One savepoint name serves every job: each is released after its commit or rollback, so they
    // never nest.
    static void write(db::Database& db, const std::vector<Job*>& batch) {
        try {
            db.transaction([&](db::Connection& c) {
                for (auto* j : batch) {
                    // Each job starts this pass with neither a result nor a failure.
                    j->result.reset();
                    j->failure = nullptr;
                    c.exec("SAVEPOINT code_generation");
                    try {
                        j->result = generateIn(c, *j->actor, *j->request, j->today);
                        c.exec("RELEASE SAVEPOINT code_generation");
                    } catch (const Refused& e) {
                        j->result = Outcome<Generated>(e.refusal());
                        c.exec("ROLLBACK TO SAVEPOINT code_generation");
                        c.exec("RELEASE SAVEPOINT code_generation");
                    } catch (...) {
                        j->failure = std::current_exception();
                        c.exec("ROLLBACK TO SAVEPOINT code_generation");
                        c.exec("RELEASE SAVEPOINT code_generation");
                    }
                }
            });
        } catch (...) {
            // The batch did not commit: no code of it was issued.
            for (auto* j : batch) {
                // Results are dropped and every job, refused ones included, receives the
                // transaction's exception.
                j->result.reset();
                j->failure = std::current_exception();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Job*> pending_;
    bool writing_ = false;
};

// One queue per Database object, keyed by its address and created on first use under a static
// mutex; queues are never removed, so the returned reference stays valid.
GenerationQueue& queueOf(db::Database& db) {
    static std::mutex mutex;
    static std::map<db::Database*, std::unique_ptr<GenerationQueue>> queues;
    std::lock_guard lock(mutex);
    auto& q = queues[&db];
    if (!q) q = std::make_unique<GenerationQueue>();
    return *q;
}

}  // namespace

// Every generation goes through the queue, so concurrent calls on one database are written in
// shared batches.
Outcome<Generated> generateCode(db::Database& db, const Actor& a, const GenerateRequest& in,
                                const BusinessDate& today) {
    return queueOf(db).run(db, a, in, today);
}

}  // namespace korvex::coding
