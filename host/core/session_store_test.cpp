/*
 * Tests SessionStore and its free functions against a temporary runtime directory, root_/runtime,
 * which does not exist until a write or a sign-out creates it. Each test drives the store through
 * writeSession, clearSession and acquireSessionLock, then checks both the raw files (session text,
 * logout marker, audit log, temp file, lock file) and the readSession view. The cases cover the
 * exact JSON layout, the guard rule, the expiry rule for keeping or replacing a record, the fixed
 * failure texts, lock exclusion, the identity key fallback, parse validation and runtime directory
 * resolution.
 */
#include "session_store.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.h"

namespace fs = std::filesystem;

namespace korvex::host {
namespace {

// The decimal digits that follow prefix in text ("" when there are none).
std::string numberAfter(const std::string& text, const std::string& prefix) {
    // With an empty prefix, find returns 0, so the result is the leading run of digits; the
    // sign-out test relies on this to check that the marker holds digits only. Example:
    // "x\"at\":1712,y" with prefix "\"at\":" gives "1712".
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return {};
    size_t end = at + prefix.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return text.substr(at + prefix.size(), end - at - prefix.size());
}

// Each test gets its own store whose runtime directory is the fixture's dir_.
class SessionStoreTest : public testing::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir_ = root_ / "runtime";
        SessionStoreOptions options;
        // The lambda captures this, so dir_ is read on every call rather than copied once.
        options.runtimeDir = [this] { return dir_; };
        store_ = std::make_unique<SessionStore>(options);
    }

    // Every request has orgId "org-1", two scopes and updatedBy "korvex-finance"; userKey defaults
    // to "sub-1:org-1" and can be passed as none to test the identity fallback.
    static SessionWriteRequest request(std::string access, std::string refresh, int64_t expiresAt,
                                       std::optional<std::string> userKey = "sub-1:org-1") {
        SessionWriteRequest r;
        r.accessToken = std::move(access);
        r.refreshToken = std::move(refresh);
        r.expiresAt = expiresAt;
        r.orgId = "org-1";
        r.userKey = std::move(userKey);
        r.scopes = {"finance:read", "finance:write"};
        r.updatedBy = "korvex-finance";
        return r;
    }

    // Copies the four fields a guard compares; the view's userKey is already the identity key,
    // which the identity-key guard test depends on.
    static SessionWriteGuard guardFrom(const SessionView& v) {
        return {v.accessToken, v.refreshToken, v.userKey, v.updatedAt};
    }

    fs::path file(const char* name) const { return dir_ / name; }
    std::string sessionText() const { return testing::readText(file(kSessionFileName)); }

    fs::path dir_;
    std::unique_ptr<SessionStore> store_;
};

// A missing directory and an empty directory both read as no session.
TEST_F(SessionStoreTest, emptyDirectory_readGivesNone) {
    EXPECT_FALSE(store_->readSession());
    fs::create_directories(dir_);
    EXPECT_FALSE(store_->readSession());
}

// The expected text fixes the key order, a two-space indent, the escaped quote in the access
// token, the unescaped slash and the raw UTF-8 "é". orgId is left out because it was set to none.
TEST_F(SessionStoreTest, write_createsMissingDirectoryAndWritesPrettyJsonByteForByte) {
    SessionWriteRequest r = request("acc\"1", "ref/1", 1700000000000);
    r.idToken = "id-é";
    r.orgId = std::nullopt;
    ASSERT_TRUE(store_->writeSession(r).ok);

    const std::string text = sessionText();
    // updatedAt is set by the store at write time, so it is taken from the file and spliced into
    // the expected text.
    const std::string updatedAt = numberAfter(text, "\"updatedAt\": ");
    ASSERT_FALSE(updatedAt.empty()) << text;
    const std::string expected = std::string("{\n") +
                                 "  \"version\": 1,\n"
                                 "  \"accessToken\": \"acc\\\"1\",\n"
                                 "  \"refreshToken\": \"ref/1\",\n"
                                 "  \"idToken\": \"id-é\",\n"
                                 "  \"expiresAt\": 1700000000000,\n"
                                 "  \"userKey\": \"sub-1:org-1\",\n"
                                 "  \"scopes\": [\n"
                                 "    \"finance:read\",\n"
                                 "    \"finance:write\"\n"
                                 "  ],\n"
                                 "  \"updatedAt\": " +
                                 updatedAt +
                                 ",\n"
                                 "  \"updatedBy\": \"korvex-finance\"\n"
                                 "}";
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(fs::exists(file("korvex-session.tmp.0")));

    // The view gives the written values back, and its updatedAt equals the number in the file.
    auto view = store_->readSession();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->loggedOut);
    EXPECT_EQ(view->accessToken, "acc\"1");
    EXPECT_EQ(view->idToken, "id-é");
    EXPECT_EQ(view->orgId, std::nullopt);
    EXPECT_EQ(view->userKey, "sub-1:org-1");
    EXPECT_EQ(view->updatedAt, std::stoll(updatedAt));
}

// Empty scopes are written as "[]" on the scopes line itself, not spread over two lines.
TEST_F(SessionStoreTest, emptyScopes_writtenAsEmptyArray) {
    SessionWriteRequest r = request("a", "r", 1, std::nullopt);
    r.scopes.clear();
    r.orgId = std::nullopt;
    ASSERT_TRUE(store_->writeSession(r).ok);
    EXPECT_NE(sessionText().find("\n  \"scopes\": [],\n"), std::string::npos) << sessionText();
    // With neither userKey nor orgId set, the view reports the identity "__legacy__" as its
    // userKey.
    EXPECT_EQ(store_->readSession()->userKey, "__legacy__");
}

// A logout marker beside a valid session file does not make the view signed out; the session
// record wins.
TEST_F(SessionStoreTest, validSessionWithLogoutMarker_readsAsSignedIn) {
    ASSERT_TRUE(store_->writeSession(request("a", "r", 10)).ok);
    testing::writeText(file(kLogoutMarkerName), "123");
    auto view = store_->readSession();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->loggedOut);
    EXPECT_EQ(view->accessToken, "a");
}

// Timestamps taken before and after clearSession bound the marker value, so the test needs no
// fixed clock.
TEST_F(SessionStoreTest, clear_leavesMarkerAuditLineAndSignedOutView) {
    ASSERT_TRUE(store_->writeSession(request("a", "r", 10)).ok);
    const int64_t before = nowMillis();
    ASSERT_TRUE(store_->clearSession().ok);
    const int64_t after = nowMillis();

    EXPECT_FALSE(fs::exists(file(kSessionFileName)));
    const std::string marker = testing::readText(file(kLogoutMarkerName));
    ASSERT_EQ(numberAfter(marker, ""), marker) << "digits only, no newline";
    EXPECT_GE(std::stoll(marker), before);
    EXPECT_LE(std::stoll(marker), after);

    // The audit line is compact JSON with keys in the order at, event, pid, process, and ends in a
    // newline; "process" is this test binary's name.
    const std::string audit = testing::readText(file(kAuditLogName));
    const std::string at = numberAfter(audit, "{\"at\":");
    ASSERT_FALSE(at.empty()) << audit;
    EXPECT_GE(std::stoll(at), before);
    EXPECT_EQ(audit, "{\"at\":" + at + ",\"event\":\"explicit_logout\",\"pid\":" +
                         std::to_string(platform::processId()) +
                         ",\"process\":\"korvex_host_core_test\"}\n");

    // With the session file gone and the marker present, the view is the signed-out form: empty
    // tokens, no idToken or orgId, updatedBy "logout" and updatedAt 0.
    auto view = store_->readSession();
    ASSERT_TRUE(view);
    EXPECT_EQ(sessionViewJson(view).dump(),
              R"({"loggedOut":true,"accessToken":"","refreshToken":"","idToken":null,)"
              R"("expiresAt":0,"orgId":null,"userKey":"","scopes":[],"updatedBy":"logout",)"
              R"("updatedAt":0})");

    // A second sign-out appends a second line.
    ASSERT_TRUE(store_->clearSession().ok);
    const std::string twice = testing::readText(file(kAuditLogName));
    EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 2);
}

// After a sign-out, a write carrying an empty guard is refused and changes nothing: the file stays
// absent and the marker stays.
TEST_F(SessionStoreTest, afterClear_emptyGuardIsRefusedButUnguardedWriteSucceeds) {
    ASSERT_TRUE(store_->writeSession(request("a", "r", 10)).ok);
    ASSERT_TRUE(store_->clearSession().ok);

    SessionWriteRequest remembered = request("a", "r", 20);
    remembered.guard = SessionWriteGuard{};
    StoreResult r = store_->writeSession(remembered);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "session changed");
    EXPECT_FALSE(fs::exists(file(kSessionFileName)));
    EXPECT_TRUE(fs::exists(file(kLogoutMarkerName)));

    // An unguarded write after a sign-out succeeds and removes the logout marker.
    ASSERT_TRUE(store_->writeSession(request("b", "r2", 30)).ok);
    EXPECT_FALSE(fs::exists(file(kLogoutMarkerName)));
    EXPECT_EQ(store_->readSession()->accessToken, "b");
}

// An empty guard passes when there is no record and no marker. Once the first write has stored a
// record, the same empty guard is refused.
TEST_F(SessionStoreTest, emptyGuard_passesOnlyFromEmptyState) {
    SessionWriteRequest first = request("a", "r", 10);
    first.guard = SessionWriteGuard{};
    ASSERT_TRUE(store_->writeSession(first).ok);
    StoreResult again = store_->writeSession(first);
    EXPECT_EQ(again.error, "session changed");
}

// Each mismatching guard differs from the stored record in one field only. Using none for
// refreshToken also fails against the stored "r".
TEST_F(SessionStoreTest, guard_passesOnlyWhenAllFourFieldsMatch) {
    ASSERT_TRUE(store_->writeSession(request("a", "r", 10)).ok);
    const SessionView view = *store_->readSession();

    std::vector<std::pair<const char*, SessionWriteGuard>> mismatches;
    SessionWriteGuard g = guardFrom(view);
    g.accessToken = "other";
    mismatches.emplace_back("accessToken", g);
    g = guardFrom(view);
    g.refreshToken = std::nullopt;
    mismatches.emplace_back("refreshToken none", g);
    g = guardFrom(view);
    g.userKey = "sub-1:org-2";
    mismatches.emplace_back("userKey", g);
    g = guardFrom(view);
    g.updatedAt = view.updatedAt + 1;
    mismatches.emplace_back("updatedAt", g);
    // A refused write must leave the session text byte for byte as it was.
    const std::string before = sessionText();
    for (const auto& [what, guard] : mismatches) {
        SessionWriteRequest r = request("n", "n", 99);
        r.guard = guard;
        EXPECT_EQ(store_->writeSession(r).error, "session changed") << what;
        EXPECT_EQ(sessionText(), before) << what;
    }

    // Only a guard equal on all four fields lets the write through.
    SessionWriteRequest ok = request("n", "n", 99);
    ok.guard = guardFrom(view);
    ASSERT_TRUE(store_->writeSession(ok).ok);
    EXPECT_EQ(store_->readSession()->accessToken, "n");
}

// The record has no userKey, so the view's userKey is ":org-1". A guard built from the view
// passes, which shows the store compares the guard against the identity key, not against the
// stored userKey field.
TEST_F(SessionStoreTest, guard_comparesIdentityKeyNotStoredUserKey) {
    ASSERT_TRUE(store_->writeSession(request("a", "r", 10, std::nullopt)).ok);
    const SessionView view = *store_->readSession();
    EXPECT_EQ(view.userKey, ":org-1");
    SessionWriteRequest r = request("a2", "r2", 20, std::nullopt);
    r.guard = guardFrom(view);
    EXPECT_TRUE(store_->writeSession(r).ok);
}

struct ExpiryCase {
    const char* name;
    std::string access;
    std::string userKey;
    int64_t expiresAt;
    bool replaced;
};

// The stored record is access "a" with expiresAt 1000, and for the same identity the rule traces
// as follows. With the same tokens, the record is replaced when the new expiry is 1000 or more, so
// 999 keeps it. With other tokens, the new expiry must be strictly later, so 1000 keeps it and
// 1001 replaces it. A different identity always replaces the record, even with expiry 5. Every
// case reports success.
TEST_F(SessionStoreTest, expiryRule_keepsOrReplacesTheStoredRecord) {
    const std::vector<ExpiryCase> cases = {
        {"sameTokensEarlierExpiry", "a", "sub-1:org-1", 999, false},
        {"sameTokensEqualExpiry", "a", "sub-1:org-1", 1000, true},
        {"sameTokensLaterExpiry", "a", "sub-1:org-1", 1001, true},
        {"otherTokensEqualExpiry", "b", "sub-1:org-1", 1000, false},
        {"otherTokensEarlierExpiry", "b", "sub-1:org-1", 5, false},
        {"otherTokensLaterExpiry", "b", "sub-1:org-1", 1001, true},
        {"otherIdentityEarlierExpiry", "b", "sub-2:org-1", 5, true},
    };
    for (const auto& c : cases) {
        // Clearing the whole directory gives each case a fresh record, marker and lock file.
        fs::remove_all(dir_);
        SessionWriteRequest base = request("a", "r", 1000);
        base.updatedBy = "first";
        ASSERT_TRUE(store_->writeSession(base).ok);
        const std::string before = sessionText();
        // The marker is planted after the first write so each case can check that the second write
        // removes it.
        testing::writeText(file(kLogoutMarkerName), "1");

        SessionWriteRequest next = request(c.access, "r", c.expiresAt, c.userKey);
        next.updatedBy = "second";
        StoreResult r = store_->writeSession(next);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
        const auto view = store_->readSession();
        if (c.replaced) {
            EXPECT_EQ(view->updatedBy, "second") << c.name;
            EXPECT_EQ(view->expiresAt, c.expiresAt) << c.name;
        } else {
            EXPECT_EQ(sessionText(), before) << c.name << " must leave the file unchanged";
        }
        // Success, also unchanged, removes the logout marker.
        EXPECT_FALSE(fs::exists(file(kLogoutMarkerName))) << c.name;
    }
}

// 9e99 is not a valid integer for expiresAt, so the file reads as none. The next write replaces it
// without comparing expiries; the new expiresAt of 1 would otherwise look older.
TEST_F(SessionStoreTest, invalidSessionFile_isReplacedWithoutExpiryComparison) {
    fs::create_directories(dir_);
    testing::writeText(file(kSessionFileName),
                       R"({"version":1,"accessToken":"x","refreshToken":"y","expiresAt":9e99})");
    EXPECT_FALSE(store_->readSession());
    ASSERT_TRUE(store_->writeSession(request("a", "r", 1)).ok);
    EXPECT_EQ(store_->readSession()->accessToken, "a");
}

// A directory with content at the session file's path makes the final rename fail. The error is
// "session io: " followed by a non-empty description, and the temp file named with this process id
// is left behind.
TEST_F(SessionStoreTest, failedRename_reportsSessionIoAndLeavesTempFile) {
    fs::create_directories(file(kSessionFileName) / "occupied");
    StoreResult r = store_->writeSession(request("a", "r", 1));
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("session io: ", 0), 0u) << r.error;
    EXPECT_GT(r.error.size(), std::string("session io: ").size());
    EXPECT_TRUE(
        fs::exists(file("korvex-session.tmp.").string() + std::to_string(platform::processId())));
}

// A directory at the marker path makes the marker write fail. clearSession then returns the
// operating system's bare description with no prefix, and the session file is left in place.
TEST_F(SessionStoreTest, unwritableLogoutMarker_failsWithBareDescription) {
    ASSERT_TRUE(store_->writeSession(request("a", "r", 1)).ok);
    fs::create_directories(file(kLogoutMarkerName));
    StoreResult r = store_->clearSession();
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_TRUE(fs::exists(file(kSessionFileName)));
}

// A regular file named "blocker" stands where a directory would be needed, so neither the runtime
// directory nor the lock file can be made. Both writeSession and clearSession then report a busy
// lock. The 200 ms limit keeps the retry loop short.
TEST_F(SessionStoreTest, runtimeDirectoryThatCannotBeCreated_isLockBusy) {
    testing::writeText(root_ / "blocker", "");
    SessionStoreOptions options;
    options.runtimeDir = [this] { return root_ / "blocker" / "runtime"; };
    options.lockLimit = std::chrono::milliseconds(200);
    SessionStore store(options);
    EXPECT_EQ(store.writeSession(request("a", "r", 1)).error, "session lock busy");
    EXPECT_EQ(store.clearSession().error, "session lock busy");
}

// Signing out with no runtime directory creates the directory, the lock file and the marker, and
// the view then reads as signed out.
TEST_F(SessionStoreTest, clear_createsMissingRuntimeDirectory) {
    ASSERT_TRUE(store_->clearSession().ok);
    EXPECT_TRUE(fs::exists(file(kLogoutMarkerName)));
    EXPECT_TRUE(fs::exists(file(kLockFileName)));
    EXPECT_TRUE(store_->readSession()->loggedOut);
}

// The lock is exclusive within a single process: while the first handle is held, a second attempt
// from the same process fails after retrying for 120 ms. Resetting the optional destroys the
// handle, and a zero-limit attempt then succeeds at once.
TEST_F(SessionStoreTest, lockWithinOneProcess_excludesOtherThreads) {
    auto held = store_->acquireSessionLock(std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    EXPECT_FALSE(store_->acquireSessionLock(std::chrono::milliseconds(120)));
    held.reset();
    EXPECT_TRUE(store_->acquireSessionLock(std::chrono::milliseconds(0)));
}

struct IdentityCase {
    std::optional<std::string> userKey;
    std::optional<std::string> orgId;
    std::string expected;
};

// Empty strings count as absent, the same as none. userKey is used as given, while orgId gains a
// ":" prefix.
TEST(SessionIdentity, keyFallsBackToOrgIdThenLegacy) {
    const std::vector<IdentityCase> cases = {
        {"sub:org", "org", "sub:org"},
        {"", "org-9", ":org-9"},
        {std::nullopt, "org-9", ":org-9"},
        {"", "", "__legacy__"},
        {std::nullopt, std::nullopt, "__legacy__"},
    };
    for (const auto& c : cases) {
        Session s;
        s.userKey = c.userKey;
        s.orgId = c.orgId;
        EXPECT_EQ(identityKey(s), c.expected);
    }
}

struct ParseCase {
    const char* name;
    const char* text;
    bool valid;
};

// Version 7 and expiresAt -1 are accepted, so only the type and range of these values are checked.
TEST(SessionParse, readRulesForRequiredOptionalAndInvalidValues) {
    const std::vector<ParseCase> cases = {
        {"minimal",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"updatedAt":2,"updatedBy":"x"})",
         true},
        {"unknownKeysAndNullOptionals",
         R"({"version":7,"accessToken":"a","refreshToken":"r","idToken":null,"orgId":null,"userKey":null,"expiresAt":-1,"updatedAt":2,"updatedBy":"x","extra":{}})",
         true},
        {"scopesNull",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"scopes":null,"updatedAt":2,"updatedBy":"x"})",
         false},
        {"scopesNotStrings",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"scopes":[1],"updatedAt":2,"updatedBy":"x"})",
         false},
        {"updatedByMissing",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"updatedAt":2})",
         false},
        {"versionNegative",
         R"({"version":-1,"accessToken":"a","refreshToken":"r","expiresAt":1,"updatedAt":2,"updatedBy":"x"})",
         false},
        {"versionBeyond32Bits",
         R"({"version":4294967296,"accessToken":"a","refreshToken":"r","expiresAt":1,"updatedAt":2,"updatedBy":"x"})",
         false},
        {"expiresAtFraction",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1.5,"updatedAt":2,"updatedBy":"x"})",
         false},
        {"expiresAtBeyond64Bits",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":9223372036854775808,"updatedAt":2,"updatedBy":"x"})",
         false},
        {"idTokenNumber",
         R"({"version":1,"accessToken":"a","refreshToken":"r","idToken":5,"expiresAt":1,"updatedAt":2,"updatedBy":"x"})",
         false},
        {"accessTokenNull",
         R"({"version":1,"accessToken":null,"refreshToken":"r","expiresAt":1,"updatedAt":2,"updatedBy":"x"})",
         false},
        {"notAnObject", R"([1])", false},
        {"truncated", R"({"version":1,"accessToken":"a")", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseSession(c.text).has_value(), c.valid) << c.name;
    }
    // The minimal record has no "scopes" key and parses to empty scopes, unlike an explicit null.
    auto s = parseSession(cases[0].text);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->scopes.empty());
}

// The variable's value is used as given, even as a relative path. With the variable unset, HOME
// gives the profile folder. The test calls setenv and unsetenv directly, then puts back HOME and
// any earlier value of the variable.
TEST(SessionRuntimeDir, environmentVariableWinsOverProfileFolder) {
    const char* oldDir = std::getenv("KORVEX_SESSION_RUNTIME_DIR");
    const std::string saved = oldDir ? oldDir : "";
    ::setenv("KORVEX_SESSION_RUNTIME_DIR", "relative/rt", 1);
    EXPECT_EQ(resolveRuntimeDir(), fs::path("relative/rt"));
    ::unsetenv("KORVEX_SESSION_RUNTIME_DIR");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(resolveRuntimeDir(), fs::path("/home/someone/.korvex/runtime"));
    ::setenv("HOME", home.c_str(), 1);
    if (oldDir) ::setenv("KORVEX_SESSION_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace korvex::host
