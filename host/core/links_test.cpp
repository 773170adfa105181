/*
 * Runs a table of candidate texts through both parsers, then checks LinkIntake and
 * DeepLinkDelivery with a sink that records events and window raises.
 */
#include "links.h"

#include <gtest/gtest.h>

namespace korvex::host {
namespace {

// These 40 mixed-case hex characters form a valid ticket. substr(1) gives 39 characters and
// appending "0" gives 41, which the cases use as invalid lengths.
const std::string kTicket = "0123456789abcdef0123456789ABCDEF01234567";

struct LinkCase {
    const char* name;
    std::string text;
    std::optional<std::string> sso;
    std::optional<std::string> ticket;
};

// This makes failure output show the case name instead of the struct's bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class CandidateTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(CandidateTable, parsesSsoResultAndTicket) {
    const LinkCase& c = GetParam();
    EXPECT_EQ(parseSsoResult(c.text), c.sso);
    EXPECT_EQ(parseHandoffTicket(c.text), c.ticket);
}

// The name generator uses LinkCase::name, so names must be unique and valid identifiers.
// ssoSpacesEncoded shows that the returned query comes from the normalised URL, with the space
// percent-encoded. ticketPercentEncoded shows that the ticket value is form-decoded before the hex
// check.
INSTANTIATE_TEST_SUITE_P(
    Cases, CandidateTable,
    ::testing::Values(
        LinkCase{"ssoQueryKeptEncoded", "korvex-finance://sso/result?code=a%20b&state=x",
                 "code=a%20b&state=x", std::nullopt},
        LinkCase{"ssoSchemeCaseFolded", "KORVEX-Finance://sso/result?code=1", "code=1",
                 std::nullopt},
        LinkCase{"ssoEmptyQuery", "korvex-finance://sso/result?", "", std::nullopt},
        LinkCase{"ssoFragmentDropped", "korvex-finance://sso/result?a=1#b", "a=1", std::nullopt},
        LinkCase{"ssoSpacesEncoded", "korvex-finance://sso/result?a b", "a%20b", std::nullopt},
        LinkCase{"ssoWithoutQuery", "korvex-finance://sso/result", std::nullopt, std::nullopt},
        LinkCase{"ssoOtherPath", "korvex-finance://sso/other?code=1", std::nullopt, std::nullopt},
        LinkCase{"ssoHostKeepsCase", "korvex-finance://SSO/result?code=1", std::nullopt,
                 std::nullopt},
        LinkCase{"ssoTrailingSlash", "korvex-finance://sso/result/?code=1", std::nullopt,
                 std::nullopt},
        LinkCase{"ssoOtherScheme", "https://sso/result?code=1", std::nullopt, std::nullopt},
        LinkCase{"ticketAfterOtherParameter", "korvex-finance://handoff?foo=1&ticket=" + kTicket,
                 std::nullopt, kTicket},
        LinkCase{"ticketTooShortSkipped",
                 "korvex-finance://h?ticket=" + kTicket.substr(1) + "&ticket=" + kTicket,
                 std::nullopt, kTicket},
        LinkCase{"ticketTooLongSkipped",
                 "korvex-finance://h?ticket=" + kTicket + "0&ticket=" + kTicket, std::nullopt,
                 kTicket},
        LinkCase{"ticketNonHexSkipped",
                 "korvex-finance://h?ticket=" + kTicket.substr(1) + "g&ticket=" + kTicket,
                 std::nullopt, kTicket},
        LinkCase{"onlyInvalidTickets", "korvex-finance://h?ticket=" + kTicket + "0", std::nullopt,
                 std::nullopt},
        LinkCase{"ticketPercentEncoded", "korvex-finance://h?ticket=%30" + kTicket.substr(1),
                 std::nullopt, kTicket},
        LinkCase{"ticketInAnyScheme", "https://launcher.example/open?ticket=" + kTicket,
                 std::nullopt, kTicket},
        // Both parse; the candidate rule takes the SSO result first.
        LinkCase{"ticketInSsoLink", "korvex-finance://sso/result?ticket=" + kTicket,
                 "ticket=" + kTicket, kTicket},
        LinkCase{"handoffArgument", "--handoff=" + kTicket, std::nullopt, kTicket},
        LinkCase{"handoffArgumentTooLong", "--handoff=" + kTicket + "0", std::nullopt,
                 std::nullopt},
        LinkCase{"bareTicket", kTicket, std::nullopt, kTicket},
        LinkCase{"bareTicketTooShort", kTicket.substr(1), std::nullopt, std::nullopt},
        LinkCase{"programPath", "/usr/bin/korvex-finance", std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// This collects each emitted event with its payload and counts bringForward calls.
struct Recorded {
    std::vector<std::pair<std::string, Json>> events;
    int broughtForward = 0;
};

// Both lambdas capture r by reference, so the Recorded must outlive the intake.
IntakeSink recordingSink(Recorded& r) {
    return {[&r](const std::string& e, const Json& p) { r.events.emplace_back(e, p); },
            [&r] { ++r.broughtForward; }};
}

// The callback feeds the links back into takeInNewLinks as the shell is expected to do. The SSO
// value is therefore queued and announced twice: once through that path and once through
// takeInSecondStart's own loop over the arguments. The program path is no candidate.
TEST(LinkIntake, secondStartWithSsoLink_queuesTwiceAndAnnouncesTwice) {
    PendingQueues queues;
    Recorded rec;
    LinkIntake intake(queues, recordingSink(rec));
    DeepLinkDelivery delivery({"/opt/korvex-finance"});
    std::vector<Json> delivered;
    intake.takeInSecondStart({"/opt/korvex-finance", "korvex-finance://sso/result?code=a%20b"},
                             delivery, [&](const Json& links) {
                                 delivered.push_back(links);
                                 intake.takeInNewLinks(links);
                             });

    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], Json::parse(R"(["korvex-finance://sso/result?code=a%20b"])"));
    EXPECT_EQ(delivery.currentLinksJson(), delivered[0]);
    EXPECT_EQ(queues.ssoResults.take(), (std::vector<std::string>{"code=a%20b", "code=a%20b"}));
    ASSERT_EQ(rec.events.size(), 2u);
    for (const auto& [name, payload] : rec.events) {
        EXPECT_EQ(name, "sso-result");
        EXPECT_EQ(payload, "code=a%20b");
    }
    // The check is at-least rather than equal, because each matched takeIn and the closing call
    // all bring the window forward.
    EXPECT_GE(rec.broughtForward, 1);
    EXPECT_TRUE(queues.ssoResults.take().empty());
}

// With only the program path, nothing is delivered or announced, the window comes forward exactly
// once from the closing call, and the current links stay null.
TEST(LinkIntake, secondStartWithoutArguments_onlyBringsWindowForward) {
    PendingQueues queues;
    Recorded rec;
    LinkIntake intake(queues, recordingSink(rec));
    DeepLinkDelivery delivery({"/opt/korvex-finance"});
    bool delivered = false;
    intake.takeInSecondStart({"/opt/korvex-finance"}, delivery,
                             [&](const Json&) { delivered = true; });
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(rec.broughtForward, 1);
    EXPECT_TRUE(queues.ssoResults.take().empty());
    EXPECT_TRUE(queues.handoffTickets.take().empty());
    EXPECT_TRUE(delivery.currentLinksJson().is_null());
}

// The ticket inside the SSO link reaches only the SSO queue. "--dev" returns false and emits
// nothing even with emit set.
TEST(LinkIntake, candidateIsSsoResultBeforeTicket) {
    PendingQueues queues;
    Recorded rec;
    LinkIntake intake(queues, recordingSink(rec));
    EXPECT_TRUE(intake.takeIn("korvex-finance://sso/result?ticket=" + kTicket, false));
    EXPECT_EQ(queues.ssoResults.take(), std::vector<std::string>{"ticket=" + kTicket});
    EXPECT_TRUE(queues.handoffTickets.take().empty());
    EXPECT_FALSE(intake.takeIn("--dev", true));
    EXPECT_TRUE(rec.events.empty());
}

// The empty query is announced with an empty payload but never queued.
TEST(LinkIntake, emptySsoQuery_announcedButNotQueued) {
    PendingQueues queues;
    Recorded rec;
    LinkIntake intake(queues, recordingSink(rec));
    EXPECT_TRUE(intake.takeIn("korvex-finance://sso/result?", true));
    EXPECT_TRUE(queues.ssoResults.take().empty());
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].second, "");
    EXPECT_EQ(rec.broughtForward, 1);
}

// The upper-case scheme of the start link is stored normalised to lower case. Taking in start
// links queues the ticket but emits no event.
TEST(LinkIntake, startLinksQueueWithoutEvents) {
    PendingQueues queues;
    Recorded rec;
    LinkIntake intake(queues, recordingSink(rec));
    DeepLinkDelivery delivery({"/opt/korvex-finance", "KORVEX-FINANCE://h?ticket=" + kTicket});
    ASSERT_TRUE(delivery.startLinks());
    EXPECT_EQ(*delivery.startLinks(),
              std::vector<std::string>{"korvex-finance://h?ticket=" + kTicket});
    intake.takeInStartLinks(*delivery.startLinks());
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(queues.handoffTickets.take(), std::vector<std::string>{kTicket});
}

// The first three payloads are rejected as a whole: one has an unparseable entry, one a number,
// and one is not an array. In the last payload "tel:+100" parses but is no candidate, so only one
// event results.
TEST(LinkIntake, newLinksPayloadWithAnInvalidEntry_ignoredAsAWhole) {
    PendingQueues queues;
    Recorded rec;
    LinkIntake intake(queues, recordingSink(rec));
    intake.takeInNewLinks(Json::array({"korvex-finance://sso/result?a=1", "not a url"}));
    intake.takeInNewLinks(Json::array({"korvex-finance://sso/result?a=1", 5}));
    intake.takeInNewLinks(Json("korvex-finance://sso/result?a=1"));
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(queues.ssoResults.take().empty());

    intake.takeInNewLinks(Json::array({"korvex-finance://sso/result?a=1", "tel:+100"}));
    EXPECT_EQ(queues.ssoResults.take(), std::vector<std::string>{"a=1"});
    EXPECT_EQ(rec.events.size(), 1u);
}

// Extra arguments or a link of another scheme give no start links. A single link of the scheme
// becomes the current links at construction.
TEST(DeepLinkDelivery, startLinksNeedExactlyOneLinkArgument) {
    EXPECT_FALSE(DeepLinkDelivery({"prog"}).startLinks());
    EXPECT_FALSE(DeepLinkDelivery({"prog", "https://x/"}).startLinks());
    EXPECT_FALSE(DeepLinkDelivery({"prog", "--dev", "korvex-finance://a"}).startLinks());
    EXPECT_EQ(DeepLinkDelivery({"prog", "korvex-finance://business?view=x"}).currentLinksJson(),
              Json::parse(R"(["korvex-finance://business?view=x"])"));
}

}  // namespace
}  // namespace korvex::host
