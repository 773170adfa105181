/*
 * Exercises HostCommands end to end against a real SessionStore rooted in a temporary directory.
 * It covers the launch-argument echo, unknown names, the write, read and clear round trip, the
 * expectedSession guard, argument validation and queue draining. SetUp gives each test a fresh
 * store and fresh queues.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace fs = std::filesystem;

namespace korvex::host {
namespace {

class HostCommandsTest : public testing::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The runtimeDir lambda points the store at the test's temp root, so the session file
        // lands where readText can inspect it. The launch arguments include a non-ASCII argument
        // to show that it passes through JSON unchanged.
        SessionStoreOptions options;
        options.runtimeDir = [this] { return root_; };
        store_ = std::make_unique<SessionStore>(options);
        commands_ = std::make_unique<HostCommands>(
            std::vector<std::string>{"/opt/korvex-finance", "--handoff=x", "链接"}, *store_,
            queues_);
    }

    // A malformed argsJson literal throws inside Json::parse rather than reaching dispatch.
    CommandOutcome run(std::string_view name, const char* argsJson = "{}") {
        return commands_->dispatch(name, Json::parse(argsJson));
    }

    // This is a minimal valid write: idToken and orgId are omitted, so the view read back shows
    // them as null.
    static constexpr const char* kWrite =
        R"({"accessToken":"a","refreshToken":"r","expiresAt":100,"scopes":["s"],"updatedBy":"me","userKey":"u:o"})";

    // store_ and queues_ are declared before commands_, which holds references to both.
    // Destruction runs in reverse order, so commands_ goes first.
    std::unique_ptr<SessionStore> store_;
    PendingQueues queues_;
    std::unique_ptr<HostCommands> commands_;
};

TEST_F(HostCommandsTest, getLaunchArgs_returnsArgumentsProgramFirst) {
    CommandOutcome r = run("get_launch_args");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.dump(), R"(["/opt/korvex-finance","--handoff=x","链接"])");
}

TEST_F(HostCommandsTest, unknownCommand_failsWithNotFound) {
    CommandOutcome r = run("open_window");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Command open_window not found");
}

TEST_F(HostCommandsTest, writeThenRead_givesSessionViewWithKeysInOrder) {
    EXPECT_TRUE(run("read_session_credential").value.is_null());
    CommandOutcome w = run("write_session_credential", kWrite);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_TRUE(w.value.is_null());
    CommandOutcome r = run("read_session_credential");
    ASSERT_TRUE(r.ok);
    const int64_t updatedAt = r.value["updatedAt"].get<int64_t>();
    // Comparing the whole dump also pins the key order of the session view, because ordered_json
    // keeps insertion order. updatedAt is set by the store, so the test reads it back and splices
    // it in.
    EXPECT_EQ(r.value.dump(),
              R"({"loggedOut":false,"accessToken":"a","refreshToken":"r","idToken":null,)"
              R"("expiresAt":100,"orgId":null,"userKey":"u:o","scopes":["s"],"updatedBy":"me",)"
              R"("updatedAt":)" +
                  std::to_string(updatedAt) + "}");

    ASSERT_TRUE(run("clear_session_credential").ok);
    // After a clear, the read gives an object with loggedOut true, not null.
    EXPECT_TRUE(run("read_session_credential").value["loggedOut"].get<bool>());
}

// This guard matches the stored tokens and userKey but omits updatedAt, and the store still
// rejects it with "session changed". Setting expectedSession to null removes the guard, and the
// same write then succeeds.
TEST_F(HostCommandsTest, guardMismatchThroughCommand_failsSessionChanged) {
    ASSERT_TRUE(run("write_session_credential", kWrite).ok);
    Json args = Json::parse(kWrite);
    args["expiresAt"] = 200;
    args["expectedSession"] = {{"accessToken", "a"}, {"refreshToken", "r"}, {"userKey", "u:o"}};
    CommandOutcome r = commands_->dispatch("write_session_credential", args);
    EXPECT_EQ(r.error, "session changed");
    args["expectedSession"] = nullptr;
    EXPECT_TRUE(commands_->dispatch("write_session_credential", args).ok);
}

struct BadArgsCase {
    const char* name;
    const char* args;
    const char* mentions;
};

// A good session is written first and its file is snapshotted. After all the bad cases the file
// must be byte-identical, which shows that every rejection happens before writeSession. Each error
// must name the offending key and the command.
TEST_F(HostCommandsTest, badArguments_failBeforeTheStoreIsTouched) {
    ASSERT_TRUE(run("write_session_credential", kWrite).ok);
    const std::string before = testing::readText(root_ / kSessionFileName);
    // 9223372036854775808 is one above INT64_MAX and is rejected by asInt64's unsigned range
    // check. [1,2] fails the top-level object check, whose text also names the command.
    const std::vector<BadArgsCase> cases = {
        {"fractionalExpiry",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":1.5,"scopes":[],"updatedBy":"x"})",
         "`expiresAt`"},
        {"expiryBeyond64Bits",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":9223372036854775808,"scopes":[],"updatedBy":"x"})",
         "`expiresAt`"},
        {"expiryAsText",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":"5","scopes":[],"updatedBy":"x"})",
         "`expiresAt`"},
        {"missingAccessToken",
         R"({"refreshToken":"r","expiresAt":500,"scopes":[],"updatedBy":"x"})", "`accessToken`"},
        {"missingScopes",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":500,"updatedBy":"x"})", "`scopes`"},
        {"scopeNotString",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":500,"scopes":[1],"updatedBy":"x"})",
         "`scopes`"},
        {"orgIdNumber",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":500,"scopes":[],"updatedBy":"x","orgId":5})",
         "`orgId`"},
        {"missingUpdatedBy",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":500,"scopes":[]})", "`updatedBy`"},
        {"guardNotObject",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":500,"scopes":[],"updatedBy":"x","expectedSession":"a"})",
         "`expectedSession`"},
        {"guardUpdatedAtFraction",
         R"({"accessToken":"b","refreshToken":"r","expiresAt":500,"scopes":[],"updatedBy":"x","expectedSession":{"updatedAt":0.5}})",
         "`expectedSession.updatedAt`"},
        {"notAnObject", R"([1,2])", "expected an object"},
    };
    for (const auto& c : cases) {
        CommandOutcome r = run("write_session_credential", c.args);
        ASSERT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find("write_session_credential"), std::string::npos) << c.name;
    }
    EXPECT_EQ(testing::readText(root_ / kSessionFileName), before);
}

// The duplicate "q1" is kept and arrival order is preserved. A second take returns an empty array,
// not null.
TEST_F(HostCommandsTest, takeCommands_emptyTheQueuesOldestFirst) {
    queues_.ssoResults.append("q1");
    queues_.ssoResults.append("q1");
    queues_.ssoResults.append("q2");
    queues_.handoffTickets.append("t1");
    EXPECT_EQ(run("take_pending_sso_results").value, Json::parse(R"(["q1","q1","q2"])"));
    EXPECT_EQ(run("take_pending_sso_results").value, Json::array());
    EXPECT_EQ(run("take_pending_launcher_handoffs").value, Json::parse(R"(["t1"])"));
    EXPECT_EQ(run("take_pending_launcher_handoffs").value, Json::array());
}

}  // namespace
}  // namespace korvex::host
