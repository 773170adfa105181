/*
 * Checks parseUrl against a JSON fixture of inputs, each with an expected href (or null for
 * rejection) and the expected form-decoded query pairs. It then spot-checks the components of one
 * custom-scheme link and the difference between an absent and an empty query. The fixture test
 * counts mismatches instead of stopping at the first, so one run reports every input that
 * disagrees.
 */
#include "url.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host_json.h"

namespace korvex::host {
namespace {

// Every input of the fixture, compared with what Node's WHATWG URL made of it
// (see testdata/gen_url_cases.mjs).
TEST(UrlParser, agreesWithNodeOnFixtureInputs) {
    std::ifstream in(KORVEX_HOST_CORE_TESTDATA "/url_cases.json", std::ios::binary);
    ASSERT_TRUE(in) << "missing url_cases.json";
    std::stringstream ss;
    ss << in.rdbuf();
    const Json fixture = Json::parse(ss.str());
    // Keeps a truncated or wrong fixture from passing with nothing compared: 300 cases or fewer
    // fail before any comparison.
    ASSERT_GT(fixture["cases"].size(), 300u);

    int mismatches = 0;
    for (const auto& c : fixture["cases"]) {
        const std::string input = c["input"].get<std::string>();
        const std::optional<Url> url = parseUrl(input);
        // A null href means the input must be rejected, so accepting it counts as a mismatch.
        if (c["href"].is_null()) {
            if (url) {
                ++mismatches;
                ADD_FAILURE() << "accepted " << Json(input).dump() << " as " << url->href();
            }
            continue;
        }
        if (!url) {
            ++mismatches;
            ADD_FAILURE() << "rejected " << Json(input).dump() << ", node: " << c["href"];
            continue;
        }
        if (url->href() != c["href"].get<std::string>()) {
            ++mismatches;
            ADD_FAILURE() << Json(input).dump() << ": got " << url->href() << ", node "
                          << c["href"];
            continue;
        }
        // Query pairs are compared only once href agrees. An absent query gives an empty array,
        // which the fixture must then also hold.
        Json params = Json::array();
        if (url->query) {
            for (const auto& [name, value] : parseFormEncoded(*url->query)) {
                params.push_back(Json::array({name, value}));
            }
        }
        EXPECT_EQ(params, c["params"]) << Json(input).dump();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(UrlParser, componentsOfAnSsoLink) {
    // The mixed-case scheme is lower-cased and "x/.." cancels out, leaving "/result"; the query
    // keeps "%20" encoded.
    auto url = parseUrl("KORVEX-FINANCE://sso/x/../result?code=a%20b&state=x#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "korvex-finance");
    EXPECT_EQ(url->host, "sso");
    EXPECT_EQ(url->pathname(), "/result");
    EXPECT_EQ(url->query, "code=a%20b&state=x");
    EXPECT_EQ(url->fragment, "top");
}

TEST(UrlParser, queryAbsentVersusEmpty) {
    EXPECT_FALSE(parseUrl("korvex-finance://sso/result")->query.has_value());
    EXPECT_EQ(parseUrl("korvex-finance://sso/result?")->query, "");
}

}  // namespace
}  // namespace korvex::host
