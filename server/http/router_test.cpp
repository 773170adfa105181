/*
 * Tests query parsing, percent-decoding, route and method matching, the mapping of thrown errors
 * to JSON answers, static file serving with its start-page fallback, and reading money amounts
 * from JSON bodies.
 */
#include "http/router.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "http/body.hpp"
#include "http/static_files.hpp"

using namespace korvex::http;
namespace fs = std::filesystem;

TEST(QueryParsing, decodesPairsAndDropsMalformedEscapes) {
    // Each pair exercises one rule. In "b=x+y%20z", '+' and %20 both become blanks. "&&" leaves an
    // empty pair that is skipped. "c" has no '=' and gets "". "%zz" is no valid escape, so d is
    // dropped. The three escapes of e are the UTF-8 bytes of one character.
    auto q = parseQuery("a=1&b=x+y%20z&&c&d=%zz&e=%E4%B8%AD");
    EXPECT_EQ(q.find("a")->second, "1");
    EXPECT_EQ(q.find("b")->second, "x y z");
    EXPECT_EQ(q.find("c")->second, "");
    EXPECT_EQ(q.count("d"), 0u);
    EXPECT_EQ(q.find("e")->second, "中");
}

TEST(PercentDecode, refusesTruncatedEscapes) {
    // A '%' needs two following characters. With plusIsSpace false, '+' stays as it is.
    EXPECT_FALSE(percentDecode("abc%4", false));
    EXPECT_FALSE(percentDecode("%", false));
    EXPECT_EQ(*percentDecode("a+b", false), "a+b");
}

TEST(Router, matchesParametersAndMethods) {
    Router r;
    r.get("/api/v1/platform/products/{id}/access",
          [](Request& req) { return Response::text(req.params.at("id")); });
    r.post("/api/v1/items", [](Request&) { return Response::text("posted", 201); });

    Request a;
    a.path = "/api/v1/platform/products/finance/access";
    auto res = r.dispatch(a);
    EXPECT_EQ(res.status, 200u);
    EXPECT_EQ(res.body, "finance");

    Request b;
    b.path = "/api/v1/items";
    // The path fits only a POST route, so a GET gets 405 rather than 404.
    EXPECT_EQ(r.dispatch(b).status, 405u);
    b.method = Method::Post;
    EXPECT_EQ(r.dispatch(b).status, 201u);

    Request c;
    c.path = "/api/v1/nothing";
    // No pattern fits and no fallback is set, so the router's own 404 is expected.
    EXPECT_EQ(r.dispatch(c).status, 404u);
}

TEST(Router, turnsRefusalsAndFailuresIntoJsonErrors) {
    Router r;
    r.get("/refuse", [](Request&) -> Response { throw HttpError(403, "没有权限"); });
    r.get("/many", [](Request&) -> Response {
        throw HttpError(400, std::vector<std::string>{"a", "b"});
    });
    r.get("/boom", [](Request&) -> Response { throw std::runtime_error("secret internals"); });
    r.get("/json", [](Request& q) { return Response::json(q.jsonBody()); });

    Request q;
    q.path = "/refuse";
    // The exact text is checked: message comes first, then statusCode.
    EXPECT_EQ(r.dispatch(q).body, R"({"message":"没有权限","statusCode":403})");
    q.path = "/many";
    EXPECT_EQ(r.dispatch(q).body, R"({"message":["a","b"],"statusCode":400})");
    q.path = "/boom";
    auto boom = r.dispatch(q);
    EXPECT_EQ(boom.status, 500u);
    // The runtime_error text must not reach the client.
    EXPECT_EQ(boom.body.find("secret"), std::string::npos);
    q.path = "/json";
    q.body = "{not json";
    // A malformed body makes jsonBody throw HttpError 400, which dispatch turns into the answer.
    EXPECT_EQ(r.dispatch(q).status, 400u);
}

class StaticFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the directory name keeps concurrent test runs from sharing one tree.
        root = fs::temp_directory_path() / ("korvex-static-" + std::to_string(::getpid()));
        fs::create_directories(root / "dist" / "assets");
        std::ofstream(root / "dist" / "index.html") << "<html>start</html>";
        std::ofstream(root / "dist" / "assets" / "app.js") << "console.log(1)";
        // This file lies outside the served root, so reading its content would show an escape from
        // the root.
        std::ofstream(root / "secret.txt") << "outside";
        handler = staticFiles((root / "dist").string());
    }
    void TearDown() override { fs::remove_all(root); }
    Response get(const std::string& path) {
        Request r;
        r.path = path;
        return handler(r);
    }
    fs::path root;
    Handler handler;
};

TEST_F(StaticFilesTest, servesFilesAndFallsBackToStartPage) {
    auto js = get("/assets/app.js");
    EXPECT_EQ(js.body, "console.log(1)");
    EXPECT_EQ(js.contentType, "text/javascript; charset=utf-8");
    // Unknown client routes get the start page. API paths, missing assets and missing locale files
    // are expected to get 404 instead.
    EXPECT_EQ(get("/funds/journal").body, "<html>start</html>");
    EXPECT_EQ(get("/").body, "<html>start</html>");
    EXPECT_EQ(get("/api/v1/unknown").status, 404u);
    EXPECT_EQ(get("/assets/missing.js").status, 404u);
    EXPECT_EQ(get("/locales/en-US/missing.json").status, 404u);
}

TEST_F(StaticFilesTest, neverLeavesItsRoot) {
    for (const char* p :
         {"/../secret.txt", "/assets/../../secret.txt", "/..\\secret.txt", "/C:/secret.txt"}) {
        auto r = get(p);
        EXPECT_NE(r.body, "outside") << p;
        EXPECT_TRUE(r.status == 404 || r.body == "<html>start</html>") << p;
    }
}

// The expectations fix the rules: 0.105 rounds to 0.11, 1e2 gives 100.00, and an empty text or a
// missing key is absent. A boolean or "1,0" throws HttpError, as does a missing key for
// requireMoney.
TEST(BodyFields, amountsAreReadExactlyFromNumbersAndTexts) {
    auto body =
        json::parse(R"({"a":12.3,"b":"0.105","c":7,"d":1e2,"e":true,"f":"1,0","g":"","h":0.1})")
            .as_object();
    EXPECT_EQ(optMoney(body, "a")->toString(), "12.30");
    EXPECT_EQ(optMoney(body, "b")->toString(), "0.11");
    EXPECT_EQ(optMoney(body, "c")->toString(), "7.00");
    EXPECT_EQ(optMoney(body, "d")->toString(), "100.00");
    EXPECT_EQ(optMoney(body, "h")->toString(), "0.10");
    EXPECT_FALSE(optMoney(body, "g"));
    EXPECT_FALSE(optMoney(body, "missing"));
    EXPECT_THROW(optMoney(body, "e"), HttpError);
    EXPECT_THROW(optMoney(body, "f"), HttpError);
    EXPECT_THROW(requireMoney(body, "missing"), HttpError);
}
