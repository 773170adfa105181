// Profile, avatars, notifications (with their stream), warehouses and the
// release train through the real server.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/notify.hpp"
#include "testing/test_server.hpp"

using namespace korvex;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// A one-part body using boundary XyZ, which matches kForm; the filename and declared type are
// always avatar.png and image/png, so only the field name and bytes vary, and the server must
// judge the bytes themselves.
std::string multipart(const std::string& field, const std::string& data) {
    return "--XyZ\r\nContent-Disposition: form-data; name=\"" + field +
           "\"; filename=\"avatar.png\"\r\nContent-Type: image/png\r\n\r\n" + data +
           "\r\n--XyZ--\r\n";
}
const std::map<std::string, std::string> kForm{
    {"Content-Type", "multipart/form-data; boundary=XyZ"}};

// Merges header maps; insert never overwrites, so on a shared key the value from a wins.
std::map<std::string, std::string> with(std::map<std::string, std::string> a,
                                        const std::map<std::string, std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Writes a notification straight to the database for enterprise 1, bypassing HTTP, so it reaches a
// stream only through the hub's poll; returns the new id.
int64_t raise(db::Database& db, int64_t userId, const std::string& title) {
    int64_t id = 0;
    db.withConnection([&](db::Connection& c) {
        NotificationInput n;
        n.enterpriseId = 1;
        n.userId = userId;
        n.title = title;
        n.body = "正文";
        n.severity = "warning";
        n.data = {{"link", "/funds/journal"}};
        id = raiseNotification(c, n);
    });
    return id;
}

}  // namespace

// Each test gets a fresh SQLite-backed server and tokens for two users; the tests treat demo as
// user 1 and reviewer as user 2.
class PlatformTest : public ::testing::Test {
  protected:
    TestServer server{db::Dialect::Sqlite};
    json::object demo = server.login("demo");
    json::object reviewer = server.login("reviewer");
};

TEST_F(PlatformTest, profileAndAvatarAcceptOnlyRealImages) {
    auto me = server.call("GET", "/api/v1/users/me", "", TestServer::bearer(demo));
    ASSERT_EQ(me.status, 200u);
    EXPECT_EQ(me.json().at("displayName").as_string(), "演示财务");

    // The 8-byte PNG signature followed by arbitrary bytes passes, because only the leading bytes
    // are checked.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
    auto up = server.call("POST", "/api/v1/users/me/avatar", multipart("file", png),
                          with(TestServer::bearer(demo), kForm));
    ASSERT_EQ(up.status, 200u) << up.body;
    std::string url(up.json().at("avatarUrl").as_string());
    // The returned address is absolute, built from the request's host, so only the path from
    // "/api/v1/" on is kept.
    auto img = server.call("GET", url.substr(url.find("/api/v1/")));
    EXPECT_EQ(img.status, 200u);
    EXPECT_EQ(img.header("content-type"), "image/png");
    EXPECT_EQ(img.body, png);

    // SVG and GIF bytes fail the signature check (415); a part not named "file" gives 400. A JPEG
    // signature plus 2 MiB is 3 bytes over the limit, and size is checked before type (413). The
    // last body fails multipart parsing even though the header claims multipart (400).
    struct Case {
        std::string body;
        unsigned status;
    } refused[] = {
        {multipart("file", "<svg onload=alert(1)>"), 415},
        {multipart("file", "GIF89a...."), 415},
        {multipart("other", png), 400},
        {multipart("file", std::string("\xFF\xD8\xFF", 3) + std::string(2 * 1024 * 1024, 'x')),
         413},
        {"not multipart at all", 400},
    };
    for (const auto& c : refused)
        EXPECT_EQ(server
                      .call("POST", "/api/v1/users/me/avatar", c.body,
                            with(TestServer::bearer(demo), kForm))
                      .status,
                  c.status);
    // The refusals changed nothing.
    EXPECT_EQ(server.call("GET", "/api/v1/users/me", "", TestServer::bearer(demo))
                  .json()
                  .at("avatarUrl")
                  .as_string(),
              url);

    // A script scheme, a protocol-relative host, a data URL and an empty string are each refused
    // with 400.
    for (const char* bad :
         {"javascript:alert(1)", "//evil.example/a.png", "data:image/png;base64,AA", ""}) {
        auto r = server.call("POST", "/api/v1/users/me/avatar/preset",
                             json::serialize(json::object{{"presetUrl", bad}}),
                             TestServer::bearer(demo));
        EXPECT_EQ(r.status, 400u) << bad;
    }
    // A path with a single leading slash is stored and returned verbatim, not turned into an
    // absolute address.
    auto preset = server.call("POST", "/api/v1/users/me/avatar/preset",
                              R"({"presetUrl":"/avatars/preset-3.png"})", TestServer::bearer(demo));
    EXPECT_EQ(preset.json().at("avatarUrl").as_string(), "/avatars/preset-3.png");
}

TEST_F(PlatformTest, notificationsBelongToTheirUser) {
    int64_t mine = raise(server.db(), 1, "给演示财务");
    int64_t theirs = raise(server.db(), 2, "给复核会计");
    auto h = TestServer::bearer(demo);

    auto list = server.call("GET", "/api/v1/notifications?limit=20", "", h).json().as_object();
    // The total includes a notification already present for demo, hence 2 with the one just
    // raised.
    EXPECT_EQ(list.at("total").as_int64(), 2);  // the welcome notice and ours
    EXPECT_EQ(list.at("unread").as_int64(), 2);
    // The list is newest first, so the notification just raised comes first.
    auto first = list.at("data").as_array().at(0).as_object();
    EXPECT_EQ(first.at("title").as_string(), "给演示财务");
    EXPECT_EQ(first.at("data").as_object().at("link").as_string(), "/funds/journal");
    EXPECT_EQ(first.at("isRead").as_bool(), false);

    std::string other = std::to_string(theirs);
    // Another user's id is answered as if it did not exist.
    EXPECT_EQ(server.call("PATCH", "/api/v1/notifications/" + other + "/read", "", h).status, 404u);
    EXPECT_EQ(server.call("DELETE", "/api/v1/notifications/" + other, "", h).status, 404u);
    // A non-numeric id never reaches the database and is 404.
    EXPECT_EQ(server.call("DELETE", "/api/v1/notifications/1%20OR%201=1", "", h).status, 404u);

    EXPECT_EQ(server.call("PATCH", "/api/v1/notifications/" + std::to_string(mine) + "/read", "", h)
                  .status,
              204u);
    // After marking ours read, only the earlier notification is still unread.
    EXPECT_EQ(server.call("GET", "/api/v1/notifications/unread-count", "", h)
                  .json()
                  .at("count")
                  .as_int64(),
              1);
    EXPECT_EQ(server.call("GET", "/api/v1/notifications?unread=true", "", h)
                  .json()
                  .at("total")
                  .as_int64(),
              1);
    // Clearing only read notifications removes ours and leaves the other one, so the total becomes
    // 1; a full clear then leaves 0.
    EXPECT_EQ(server.call("DELETE", "/api/v1/notifications/clear?onlyRead=true", "", h).status,
              204u);
    EXPECT_EQ(server.call("GET", "/api/v1/notifications", "", h).json().at("total").as_int64(), 1);
    EXPECT_EQ(server.call("DELETE", "/api/v1/notifications/clear", "", h).status, 204u);
    EXPECT_EQ(server.call("GET", "/api/v1/notifications", "", h).json().at("total").as_int64(), 0);

    // The reviewer's notification survived all of it.
    EXPECT_EQ(server.call("GET", "/api/v1/notifications", "", TestServer::bearer(reviewer))
                  .json()
                  .at("total")
                  .as_int64(),
              1);
}

// Raw sockets are used because the stream response never ends; bytes are read as they arrive.
TEST_F(PlatformTest, theStreamDeliversNewNotificationsToItsUserOnly) {
    namespace net = boost::asio;
    net::io_context ioc;
    auto open = [&](const json::object& tokens) {
        auto sock = std::make_unique<net::ip::tcp::socket>(ioc);
        // The token travels in the query string because a stream request cannot carry it in a
        // header.
        sock->connect({net::ip::make_address("127.0.0.1"), server.port()});
        std::string req = "GET /api/v1/notifications/stream?access_token=" +
                          std::string(tokens.at("access_token").as_string()) +
                          " HTTP/1.1\r\nHost: x\r\n\r\n";
        net::write(*sock, net::buffer(req));
        return sock;
    };
    // Reads from a non-blocking socket until needle appears or the time runs out, returning
    // everything read, headers included. An empty read, such as would-block, sleeps 20 ms; a
    // closed connection just loops until the deadline, so callers check the content.
    auto readUntil = [](net::ip::tcp::socket& s, const std::string& needle,
                        std::chrono::seconds limit) {
        std::string got;
        auto end = std::chrono::steady_clock::now() + limit;
        s.non_blocking(true);
        while (got.find(needle) == std::string::npos && std::chrono::steady_clock::now() < end) {
            char buf[4096];
            boost::system::error_code ec;
            size_t n = s.read_some(net::buffer(buf), ec);
            if (n)
                got.append(buf, n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return got;
    };
    auto demoStream = open(demo);
    auto reviewerStream = open(reviewer);
    // The first bytes hold the response headers and the initial unread event.
    EXPECT_NE(readUntil(*demoStream, "\"kind\":\"unread\"", std::chrono::seconds(3))
                  .find("text/event-stream"),
              std::string::npos);
    // Drains the reviewer's opening output so the later read sees only new data.
    readUntil(*reviewerStream, "\"kind\":\"unread\"", std::chrono::seconds(3));

    // The hub's poll picks this row up; the count becomes 2, the earlier notification plus this
    // one.
    raise(server.db(), 1, "实时通知");
    // The notification, then the new unread count.
    auto got = readUntil(*demoStream, "\"count\":2", std::chrono::seconds(5));
    EXPECT_NE(got.find("\"kind\":\"notification\""), std::string::npos) << got;
    EXPECT_NE(got.find("实时通知"), std::string::npos) << got;
    // The notification must arrive before the count, matching the order of pollOnce.
    EXPECT_LT(got.find("实时通知"), got.find("\"count\":2")) << got;
    // Nothing for demo may reach the reviewer within two seconds.
    EXPECT_EQ(readUntil(*reviewerStream, "实时通知", std::chrono::seconds(2)).find("实时通知"),
              std::string::npos);

    // Without a token there is no stream.
    EXPECT_EQ(server.call("GET", "/api/v1/notifications/stream").status, 401u);
}

TEST_F(PlatformTest, warehousesAndReleaseTrain) {
    auto self = server.call("GET", "/api/v1/supply/warehouse/getlist?warehouseType=self", "",
                            TestServer::bearer(demo));
    ASSERT_EQ(self.status, 200u);
    // The expected counts, 2 of type self and 3 of type fba, come from the test server's seeded
    // warehouses.
    EXPECT_EQ(self.json().as_array().size(), 2u);
    EXPECT_EQ(server
                  .call("GET", "/api/v1/supply/warehouse/getlist?warehouseType=fba", "",
                        TestServer::bearer(demo))
                  .json()
                  .as_array()
                  .size(),
              3u);
    EXPECT_EQ(server.call("GET", "/api/v1/supply/warehouse/getlist").status, 401u);

    // With no release file configured, the endpoint answers 404.
    EXPECT_EQ(server
                  .call("GET", "/api/v1/platform/release-train/current?channel=stable", "",
                        TestServer::bearer(demo, false))
                  .status,
              404u);
    // The process id in the name keeps test processes running in parallel from sharing the file.
    auto file = std::filesystem::temp_directory_path() /
                ("korvex-release-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file)
        << R"({"train":"2026.12","components":[{"component":"finance","componentType":"desktop","version":"0.2.0","enforcement":"forced"}]})";
    // The setting is read on each request, so changing it here takes effect on the next call.
    server.app().settings.releaseFile = file.string();
    auto r = server.call("GET", "/api/v1/platform/release-train/current?channel=stable", "",
                         TestServer::bearer(demo, false));
    EXPECT_EQ(r.status, 200u);
    EXPECT_EQ(r.json().at("components").as_array().at(0).at("version").as_string(), "0.2.0");
    std::filesystem::remove(file);
}
