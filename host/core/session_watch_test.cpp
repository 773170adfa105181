/*
 * Tests compareSessions with a table of record pairs built from base(), and tests SessionWatcher
 * end to end against a store whose runtime directory is root_. The watcher polls every 40 ms, and
 * its sink appends events under mutex_ and notifies cv_. waitForEvents waits up to 3 s for a given
 * number of events. quietPeriod waits for two more reads and then takes whatever arrived, which
 * proves an absence of events without fixed sleeps.
 */
#include "session_watch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "test_support.h"

namespace korvex::host {
namespace {

Session base() {
    Session s;
    s.accessToken = "a";
    s.refreshToken = "r";
    s.expiresAt = 10;
    s.orgId = "org-1";
    s.userKey = "sub-1:org-1";
    s.scopes = {"x", "y"};
    s.updatedAt = 1;
    s.updatedBy = "one";
    return s;
}

struct WatchCase {
    const char* name;
    std::optional<Session> last;
    std::optional<Session> current;
    bool changed;
    bool identityChanged;
};

// In userKeyOnlyThroughIdentity, the last record's identity comes from orgId (":org-1") and the
// current one sets userKey ":org-1" explicitly; the keys are equal, so nothing counts as changed.
// scopesOrder shows the scopes are compared in order.
TEST(SessionWatchCompare, onlyRelevantFieldsCount) {
    Session metaOnly = base();
    metaOnly.updatedAt = 99;
    metaOnly.updatedBy = "two";
    metaOnly.version = 3;
    Session sameIdentityOtherShape = base();
    sameIdentityOtherShape.userKey = std::nullopt;  // identity becomes ":org-1"
    Session lastByOrg = base();
    lastByOrg.userKey = std::nullopt;
    Session nowByExplicitKey = base();
    nowByExplicitKey.userKey = ":org-1";
    Session scopesReordered = base();
    scopesReordered.scopes = {"y", "x"};
    Session idToken = base();
    idToken.idToken = "id";
    Session otherUser = base();
    otherUser.userKey = "sub-2:org-1";

    const std::vector<WatchCase> cases = {
        {"bothNone", std::nullopt, std::nullopt, false, false},
        {"signIn", std::nullopt, base(), true, true},
        {"signOut", base(), std::nullopt, true, true},
        {"onlyUpdatedAtByVersion", base(), metaOnly, false, false},
        {"userKeyOnlyThroughIdentity", lastByOrg, nowByExplicitKey, false, false},
        {"identityFromUserKeyToOrg", base(), sameIdentityOtherShape, true, true},
        {"scopesOrder", base(), scopesReordered, true, false},
        {"idToken", base(), idToken, true, false},
        {"otherUser", base(), otherUser, true, true},
    };
    for (const auto& c : cases) {
        SessionChange ch = compareSessions(c.last, c.current);
        EXPECT_EQ(ch.changed, c.changed) << c.name;
        EXPECT_EQ(ch.identityChanged, c.identityChanged) << c.name;
    }
}

class SessionWatcherTest : public testing::TempDirTest {
  protected:
    using Event = std::pair<std::string, Json>;

    void SetUp() override {
        TempDirTest::SetUp();
        SessionStoreOptions options;
        options.runtimeDir = [this] { return root_; };
        store_ = std::make_unique<SessionStore>(options);
    }

    // The sink runs on the watcher thread, so it guards events_ with the test's mutex.
    void startWatcher() {
        watcher_ = std::make_unique<SessionWatcher>(*store_, std::chrono::milliseconds(40),
                                                    [this](const std::string& n, const Json& p) {
                                                        std::lock_guard lock(mutex_);
                                                        events_.emplace_back(n, p);
                                                        cv_.notify_all();
                                                    });
        watcher_->start();  // returns after the first read
    }

    std::vector<Event> waitForEvents(size_t count) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(3), [&] { return events_.size() >= count; });
        auto out = events_;
        events_.clear();
        return out;
    }

    // What the watcher sent by the time it has read the file twice more (the
    // first of those reads may have begun before the call, the second has not).
    std::vector<Event> quietPeriod() {
        // Two reads are needed because the first one counted may have begun before the caller's
        // write. Only the second is sure to have started after it.
        EXPECT_TRUE(watcher_->waitForReads(watcher_->reads() + 2, std::chrono::seconds(3)));
        std::lock_guard lock(mutex_);
        auto out = events_;
        events_.clear();
        return out;
    }

    SessionWriteRequest request(std::string access, std::string userKey) {
        SessionWriteRequest r;
        r.accessToken = std::move(access);
        r.refreshToken = "r";
        r.expiresAt = 100;
        r.userKey = std::move(userKey);
        r.updatedBy = "test";
        return r;
    }

    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<SessionWatcher> watcher_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Event> events_;
};

TEST_F(SessionWatcherTest, signInRewriteAndSignOut_emitInOrder) {
    startWatcher();
    EXPECT_TRUE(quietPeriod().empty()) << "empty directory emits nothing";

    // A sign-in from an empty directory yields both events, and the identity payload is the
    // written userKey.
    ASSERT_TRUE(store_->writeSession(request("a", "sub-1:org-1")).ok);
    auto events = waitForEvents(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], Event("korvex-session-changed", nullptr));
    EXPECT_EQ(events[1], Event("korvex-identity-changed", "sub-1:org-1"));

    // Same tokens and expiry: only updatedAt/updatedBy change.
    SessionWriteRequest again = request("a", "sub-1:org-1");
    again.updatedBy = "someone else";
    ASSERT_TRUE(store_->writeSession(again).ok);
    EXPECT_TRUE(quietPeriod().empty());

    // Sign-out removes the record, so the identity event carries null.
    ASSERT_TRUE(store_->clearSession().ok);
    events = waitForEvents(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], Event("korvex-session-changed", nullptr));
    EXPECT_EQ(events[1], Event("korvex-identity-changed", nullptr));
}

// The watcher starts after the write, so the valid record is its baseline. Unparseable text then
// reads as no record and produces both events, with identity null.
TEST_F(SessionWatcherTest, invalidFileCountsAsNone) {
    ASSERT_TRUE(store_->writeSession(request("a", "sub-1:org-1")).ok);
    startWatcher();
    testing::writeText(root_ / kSessionFileName, "{ not json");
    auto events = waitForEvents(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], Event("korvex-identity-changed", nullptr));
}

}  // namespace
}  // namespace korvex::host
