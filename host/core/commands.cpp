/*
 * Validates the JSON arguments of the credential-write command and routes each named host command
 * to the session store, the pending queues or the stored launch arguments. parseWriteRequest
 * checks the keys in a fixed order and stops at the first problem, leaving the request unset and
 * the error text filled. dispatch calls writeSession only when a request came back, so malformed
 * arguments never reach the store. All argument failures go through one formatter, so each text
 * names both the key and the command.
 */
#include "commands.h"

namespace korvex::host {

namespace {

// One constant serves the error texts and the dispatch match, so a failure always names the
// command that the dispatcher answers to.
constexpr char kWriteCommand[] = "write_session_credential";

std::string argError(const std::string& key, const std::string& what) {
    return "invalid args `" + key + "` for command `" + kWriteCommand + "`: " + what;
}

// nlohmann's type_name reports every number as "number", so a value such as 1.5 is spelled out to
// show that integers are what the check wants.
const char* typeName(const Json& v) {
    if (v.is_number_float()) return "a number with a fraction";
    return v.type_name();
}

// Only JSON integers that fit int64_t pass. A non-negative literal is parsed as unsigned, so the
// range must be checked here: 9223372036854775807 passes, while 9223372036854775808 is above
// INT64_MAX and gives nullopt. Floats such as 2.0, strings and every other type also give nullopt.
std::optional<int64_t> asInt64(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    // Signed storage covers negative literals and values assigned in code from a signed int, such
    // as args["expiresAt"] = 200.
    if (v.is_number_integer()) return v.get<int64_t>();
    return std::nullopt;
}

// Reads one argument; false with *error set when it has the wrong type.
bool requiredString(const Json& args, const char* key, std::string& out, std::string* error) {
    auto it = args.find(key);
    // A missing key and a present key of the wrong type get different texts. Explicit null counts
    // as a wrong type here, unlike in optionalString.
    if (it == args.end()) {
        *error = argError(key, "missing required key");
        return false;
    }
    if (!it->is_string()) {
        *error = argError(key, std::string("expected a string, got ") + typeName(*it));
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// An absent key and an explicit null both succeed and leave out untouched. errorKey is separate
// from key so that nested guard fields are reported by their dotted path, for example
// "expectedSession.userKey".
bool optionalString(const Json& obj, const char* key, std::optional<std::string>& out,
                    std::string* error, const std::string& errorKey) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_string()) {
        *error = argError(errorKey, std::string("expected a string or null, got ") + typeName(*it));
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

// The order of checks is: object, accessToken, refreshToken, idToken, expiresAt, orgId, userKey,
// scopes, updatedBy, expectedSession. The first failure returns with request unset, so at most one
// error is reported. The request is assigned only at the end, so a set request means every check
// passed.
ParsedWriteRequest parseWriteRequest(const Json& args) {
    ParsedWriteRequest parsed;
    if (!args.is_object()) {
        parsed.error = std::string("invalid args for command `") + kWriteCommand +
                       "`: expected an object, got " + typeName(args);
        return parsed;
    }
    SessionWriteRequest r;
    // The helpers write straight into parsed.error through this pointer, so after a false return
    // the text is already in place.
    std::string* error = &parsed.error;
    if (!requiredString(args, "accessToken", r.accessToken, error) ||
        !requiredString(args, "refreshToken", r.refreshToken, error) ||
        !optionalString(args, "idToken", r.idToken, error, "idToken")) {
        return parsed;
    }
    auto expires = args.find("expiresAt");
    if (expires == args.end()) {
        parsed.error = argError("expiresAt", "missing required key");
        return parsed;
    }
    auto expiresAt = asInt64(*expires);
    if (!expiresAt) {
        parsed.error = argError("expiresAt", std::string("expected a signed 64-bit integer, got ") +
                                                 typeName(*expires));
        return parsed;
    }
    r.expiresAt = *expiresAt;
    if (!optionalString(args, "orgId", r.orgId, error, "orgId") ||
        !optionalString(args, "userKey", r.userKey, error, "userKey")) {
        return parsed;
    }
    // scopes is required but may be an empty array. A single non-string element rejects the whole
    // list; for example, [1] reports "found number".
    auto scopes = args.find("scopes");
    if (scopes == args.end()) {
        parsed.error = argError("scopes", "missing required key");
        return parsed;
    }
    if (!scopes->is_array()) {
        parsed.error = argError(
            "scopes", std::string("expected an array of strings, got ") + typeName(*scopes));
        return parsed;
    }
    for (const auto& s : *scopes) {
        if (!s.is_string()) {
            parsed.error = argError(
                "scopes", std::string("expected an array of strings, found ") + typeName(s));
            return parsed;
        }
        r.scopes.push_back(s.get<std::string>());
    }
    if (!requiredString(args, "updatedBy", r.updatedBy, error)) return parsed;

    // An absent or null expectedSession leaves r.guard empty, which makes the write unguarded. Any
    // object, even {}, creates a guard, and each of its fields may be absent or null.
    if (auto g = args.find("expectedSession"); g != args.end() && !g->is_null()) {
        if (!g->is_object()) {
            parsed.error = argError("expectedSession",
                                    std::string("expected an object or null, got ") + typeName(*g));
            return parsed;
        }
        SessionWriteGuard guard;
        if (!optionalString(*g, "accessToken", guard.accessToken, error,
                            "expectedSession.accessToken") ||
            !optionalString(*g, "refreshToken", guard.refreshToken, error,
                            "expectedSession.refreshToken") ||
            !optionalString(*g, "userKey", guard.userKey, error, "expectedSession.userKey")) {
            return parsed;
        }
        // updatedAt follows the same int64 rule as expiresAt but may also be null.
        if (auto u = g->find("updatedAt"); u != g->end() && !u->is_null()) {
            auto updatedAt = asInt64(*u);
            if (!updatedAt) {
                parsed.error = argError(
                    "expectedSession.updatedAt",
                    std::string("expected a signed 64-bit integer or null, got ") + typeName(*u));
                return parsed;
            }
            guard.updatedAt = *updatedAt;
        }
        r.guard = std::move(guard);
    }
    parsed.request = std::move(r);
    return parsed;
}

// The store and the queues are held by reference, so both must outlive this object.
HostCommands::HostCommands(std::vector<std::string> launchArgs, const SessionStore& store,
                           PendingQueues& queues)
    : launchArgs_(std::move(launchArgs)), store_(store), queues_(queues) {}

// Names are matched by plain comparison in sequence. The write and clear commands map the store's
// StoreResult to success(null) or to failure with the store's own text.
CommandOutcome HostCommands::dispatch(std::string_view name, const Json& args) const {
    if (name == "get_launch_args") return CommandOutcome::success(Json(launchArgs_));
    if (name == "read_session_credential") {
        return CommandOutcome::success(sessionViewJson(store_.readSession()));
    }
    if (name == kWriteCommand) {
        ParsedWriteRequest parsed = parseWriteRequest(args);
        if (!parsed.request) return CommandOutcome::failure(parsed.error);
        StoreResult r = store_.writeSession(*parsed.request);
        return r.ok ? CommandOutcome::success(nullptr) : CommandOutcome::failure(r.error);
    }
    if (name == "clear_session_credential") {
        StoreResult r = store_.clearSession();
        return r.ok ? CommandOutcome::success(nullptr) : CommandOutcome::failure(r.error);
    }
    if (name == "take_pending_sso_results") {
        // take empties the whole queue in one step, so each queued item goes to exactly one caller
        // and a repeated call returns [].
        return CommandOutcome::success(Json(queues_.ssoResults.take()));
    }
    if (name == "take_pending_launcher_handoffs") {
        return CommandOutcome::success(Json(queues_.handoffTickets.take()));
    }
    return CommandOutcome::failure("Command " + std::string(name) + " not found");
}

}  // namespace korvex::host
