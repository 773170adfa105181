#include "http/json_write.hpp"

#include <gtest/gtest.h>

#include "common/refusal.hpp"
#include "http/router.hpp"

using namespace korvex;
using namespace korvex::http;

TEST(WriteJson, writesExactNumbersAsTheirDigits) {
    json::object o{{"a", exactNumber("0.10")},
                   {"b", exactNumber("-1234.50")},
                   {"c", exactNumber("92233720368547758.07")},
                   {"d", exactNumber("7")}};
    EXPECT_EQ(writeJson(o), R"({"a":0.10,"b":-1234.50,"c":92233720368547758.07,"d":7})");
    // Read back by a JSON parser as the same numbers.
    auto back = json::parse(writeJson(o)).as_object();
    EXPECT_EQ(back.at("a").as_double(), 0.1);
    EXPECT_EQ(back.at("b").as_double(), -1234.5);
}

TEST(WriteJson, refusesTextThatIsNoPlainDecimal) {
    for (const char* bad : {"", "-", "1.", ".5", "1e5", "1,000", "0x10", " 1", "1 ", "--1", "nan"})
        EXPECT_THROW(exactNumber(bad), std::invalid_argument) << bad;
}

TEST(WriteJson, writesEverythingElseAsBoostDoes) {
    json::value v = json::parse(
        R"({"s":"q\"b\\n\n\u0001\t中","n":null,"t":true,"f":false,"i":-5,"u":18446744073709551615,)"
        R"("d":0.5,"a":[1,[],{}],"o":{"k":"v"}})");
    EXPECT_EQ(writeJson(v), json::serialize(v));
}

TEST(WriteJson, aTextCannotPoseAsAnExactNumber) {
    // Texts from users are valid UTF-8 and never start with the mark; even a
    // text that does (bytes from elsewhere) is written as a text unless it is
    // exactly mark + digits, so the answer is always valid JSON.
    json::value mark = exactNumber("1.00");
    std::string marked(mark.as_string());
    json::array a{json::string("1.00"), json::string(marked + "\","),
                  json::string(marked.substr(0, 2) + "x")};
    auto out = writeJson(a);
    boost::system::error_code ec;
    auto back = json::parse(out, ec);
    // Invalid UTF-8 in a text may be refused by the parser, but the structure
    // must not be broken: the quote stays escaped.
    EXPECT_NE(out.find("\\\","), std::string::npos);
    EXPECT_EQ(out.substr(0, 8), R"(["1.00",)");
    EXPECT_EQ(exactDigits(a[0]), "");
}

TEST(RouterRefusals, aStrayRefusalIsMappedNotA500) {
    struct Case {
        Refusal r;
        unsigned status;
    } cases[] = {{Refusal::notFound("无"), 404},
                 {Refusal::conflict("冲突"), 409},
                 {Refusal::invalid("错"), 400},
                 {Refusal::forbidden("禁"), 403}};
    for (const auto& c : cases) {
        Router router;
        router.get("/x", [&](Request&) -> Response { throw Refused(c.r); });
        Request req;
        req.path = "/x";
        auto res = router.dispatch(req);
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(json::parse(res.body).at("message").as_string(), c.r.message());
    }
    // Several messages travel as an array.
    Router router;
    router.get("/x", [](Request&) -> Response { refuse(Refusal::invalidAll({"一", "二"})); });
    Request req;
    req.path = "/x";
    EXPECT_EQ(json::parse(router.dispatch(req).body).at("message").as_array().size(), 2u);
}
