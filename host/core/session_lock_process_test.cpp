// The session lock between real processes (korvex_session_helper).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include "commands.h"
#include "session_store.h"
#include "test_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace korvex::host {
namespace {

// A child process whose standard output is read line by line.
class Child {
  public:
    // popen runs the command through the shell with its standard output as pipe_. A null pipe
    // makes readLine return empty and finish return -1.
    explicit Child(const std::string& command) : pipe_(::popen(command.c_str(), "r")) {}
    ~Child() { finish(); }

    std::string readLine() {
        char buf[4096];
        // Returns empty at end of output; a line longer than the buffer comes back in pieces.
        if (!pipe_ || !std::fgets(buf, sizeof buf, pipe_)) return {};
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }

    int finish() {
        int status = -1;
        // pclose waits for the child to exit and returns its wait status, so a clean exit with
        // code 0 compares equal to 0.
        if (pipe_) status = ::pclose(pipe_);
        pipe_ = nullptr;
        return status;
    }

  private:
    FILE* pipe_;
};

// Single-quotes for the shell. An embedded quote closes, escapes and reopens the quoting, so it's
// becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string helper(const fs::path& dir) {
    // KORVEX_SESSION_HELPER is the helper's path as given to the build; the quoted directory
    // becomes the helper's first argument.
    return std::string(KORVEX_SESSION_HELPER) + " " + quote(dir.string());
}

// Another process that takes the session lock and holds it until released
// (on every exit path of the test, so that no holder is left waiting).
class HeldLock {
  public:
    // release_ is declared before child_, so it is already set when the command line is built from
    // it.
    HeldLock(const fs::path& dir, fs::path releaseFile)
        : release_(std::move(releaseFile)),
          child_(helper(dir) + " hold-until " + quote(release_.string())) {}
    // Creating the release file lets the child exit; child_ is destroyed afterwards, and its
    // pclose waits for that exit.
    ~HeldLock() { release(); }

    // Blocks until the child prints its first line, which it does only after taking the lock.
    bool locked() { return child_.readLine() == "locked"; }
    void release() { testing::writeText(release_, ""); }
    int finish() {
        release();
        return child_.finish();
    }

  private:
    fs::path release_;
    Child child_;
};

class SessionLockProcessTest : public testing::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir_ = root_ / "runtime";
        SessionStoreOptions options;
        // The callback reads dir_ on each call, so the store follows whatever dir_ holds at that
        // moment.
        options.runtimeDir = [this] { return dir_; };
        store_ = std::make_unique<SessionStore>(options);
    }

    SessionWriteRequest request(const std::string& access, int64_t expiresAt) {
        SessionWriteRequest r;
        r.accessToken = access;
        r.refreshToken = "refresh";
        r.expiresAt = expiresAt;
        r.userKey = "sub-1:org-1";
        r.updatedBy = "test";
        return r;
    }

    fs::path dir_;
    std::unique_ptr<SessionStore> store_;
};

TEST_F(SessionLockProcessTest, lockHeldElsewhere_writeFailsBusyAfterFiveSeconds) {
    HeldLock holder(dir_, root_ / "release");
    ASSERT_TRUE(holder.locked());
    const auto start = Clock::now();
    // The store retries until its lock limit runs out; the test expects about five seconds.
    StoreResult r = store_->writeSession(request("a", 1));
    const auto waited = Clock::now() - start;
    EXPECT_EQ(r.error, "session lock busy");
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    // Generous: only a wait far beyond the 5 s budget is a fault.
    EXPECT_LT(waited, std::chrono::milliseconds(9000));
    // A failed write leaves no session file behind.
    EXPECT_FALSE(fs::exists(dir_ / kSessionFileName));
    EXPECT_EQ(holder.finish(), 0);
    // clearSession needs the same lock, so its success shows the lock went away with the holder.
    EXPECT_EQ(store_->clearSession().error, "") << "lock released after the holder ended";
}

TEST_F(SessionLockProcessTest, lockReleasedElsewhereWhileWaiting_writeGoesThrough) {
    HeldLock holder(dir_, root_ / "release");
    ASSERT_TRUE(holder.locked());
    auto write =
        std::async(std::launch::async, [&] { return store_->writeSession(request("a", 1)); });
    // While the other process holds the lock the write waits.
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    holder.release();
    const StoreResult r = write.get();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(store_->readSession()->accessToken, "a");
}

TEST_F(SessionLockProcessTest, twoProcessesWithTheSameGuard_secondFailsSessionChanged) {
    ASSERT_TRUE(store_->writeSession(request("old", 100)).ok);
    const SessionView view = *store_->readSession();
    const fs::path go = root_ / "go";
    // Both children send the same expectedSession guard, built from the record written just above.
    auto args = [&](const std::string& access) {
        Json j = Json::object();
        j["accessToken"] = access;
        j["refreshToken"] = "refresh-" + access;
        j["expiresAt"] = 200;
        j["userKey"] = "sub-1:org-1";
        j["scopes"] = Json::array();
        j["updatedBy"] = access;
        j["expectedSession"] = {{"accessToken", view.accessToken},
                                {"refreshToken", view.refreshToken},
                                {"userKey", view.userKey},
                                {"updatedAt", view.updatedAt}};
        return quote(j.dump());
    };
    Child a(helper(dir_) + " wait-file " + quote(go.string()) +
            " command write_session_credential " + args("first"));
    Child b(helper(dir_) + " wait-file " + quote(go.string()) +
            " command write_session_credential " + args("second"));
    // Each child prints ready before it waits, so both are running before go is created and they
    // start together.
    ASSERT_EQ(a.readLine(), "ready");
    ASSERT_EQ(b.readLine(), "ready");
    testing::writeText(go, "");

    const Json ra = Json::parse(a.readLine());
    const Json rb = Json::parse(b.readLine());
    // The lock serializes the two writes. The first changes accessToken and updatedAt, so the
    // second one's guard no longer matches.
    const int succeeded = int(ra["ok"].get<bool>()) + int(rb["ok"].get<bool>());
    ASSERT_EQ(succeeded, 1) << ra << " " << rb;
    const Json& loser = ra["ok"].get<bool>() ? rb : ra;
    EXPECT_EQ(loser["error"], "session changed");
    const std::string winner = ra["ok"].get<bool>() ? "first" : "second";
    // The stored record belongs to whichever child succeeded.
    EXPECT_EQ(store_->readSession()->accessToken, winner);
}

}  // namespace
}  // namespace korvex::host
