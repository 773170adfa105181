// Deep links and hand-off tickets: parsing, the pending queues, deep-link
// delivery (start links, current links) and the intake of links and
// arguments into the queues.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_json.h"

namespace korvex::host {

inline constexpr char kDeepLinkScheme[] = "korvex-finance";
inline constexpr char kSsoResultEvent[] = "sso-result";
inline constexpr char kLauncherHandoffEvent[] = "launcher-handoff";

// Exactly 40 characters, each 0-9, a-f or A-F.
bool isHandoffTicket(std::string_view text);

// "korvex-finance://sso/result?<query>" (scheme case-insensitive, host and
// path exact, query present and possibly empty) gives the query without "?",
// percent-encoding kept.
std::optional<std::string> parseSsoResult(std::string_view text);

// The first "ticket" query parameter (form-decoded) that is a valid ticket of
// any URL; else "--handoff=" + ticket; else the text itself when it is a
// ticket.
std::optional<std::string> parseHandoffTicket(std::string_view text);

// The normalised text (href) of a link of the scheme korvex-finance.
std::optional<std::string> asDeepLink(std::string_view text);

// A list of texts behind its own lock, held only to append or to swap the
// whole list out. Keeps arrival order and duplicates.
class PendingQueue {
  public:
    void append(std::string value);
    std::vector<std::string> take();

  private:
    std::mutex mutex_;
    std::vector<std::string> items_;
};

struct PendingQueues {
    PendingQueue ssoResults;      // PendingSsoResults
    PendingQueue handoffTickets;  // PendingHandoffTickets
};

// Deep-link delivery: the links of the start, replaced by the link of each
// later delivery. Thread-safe.
class DeepLinkDelivery {
  public:
    // The start links are the single argument after the program path when it
    // is a link of the korvex-finance scheme, normalised.
    explicit DeepLinkDelivery(const std::vector<std::string>& launchArgs);

    std::optional<std::vector<std::string>> startLinks() const { return startLinks_; }

    // The current links as JSON: an array of links, or null.
    Json currentLinksJson() const;

    // For the arguments of a second start: when exactly one argument follows
    // the program path and it is a link of the scheme, it becomes the current
    // link and is returned (normalised) for delivery.
    std::optional<std::string> deliverFromArguments(const std::vector<std::string>& args);

  private:
    static std::optional<std::string> singleLink(const std::vector<std::string>& args);

    std::optional<std::vector<std::string>> startLinks_;
    mutable std::mutex mutex_;
    std::optional<std::vector<std::string>> current_;
};

// Where intake reaches the window shell. Failures inside are ignored.
struct IntakeSink {
    std::function<void(const std::string& event, const Json& payload)> emit;
    std::function<void()> bringForward;  // show, un-minimise, focus the main window
};

// The intake of candidate texts (SSO result first, then ticket; others are
// ignored). Thread-safe.
class LinkIntake {
  public:
    LinkIntake(PendingQueues& queues, IntakeSink sink);

    // One candidate: queue its value (unless empty), announce it when emit
    // is set, bring the main window forward. False when the text is neither
    // an SSO result nor a ticket.
    bool takeIn(std::string_view text, bool emit);

    // Way 1: links of the start, queued without events.
    void takeInStartLinks(const std::vector<std::string>& links);

    // Way 2: the payload of a new-links event, one candidate per link, with
    // events; ignored as a whole unless it is an array of valid absolute URLs.
    void takeInNewLinks(const Json& payload);

    // Way 3: a second start's arguments (program path first). Deep-link
    // delivery first (via deliverNewLinks, which is expected to announce the
    // new-links event and feed it back into takeInNewLinks), then every
    // argument as a candidate with events, then the window comes forward.
    void takeInSecondStart(const std::vector<std::string>& args, DeepLinkDelivery& delivery,
                           const std::function<void(const Json& links)>& deliverNewLinks);

  private:
    PendingQueues& queues_;
    IntakeSink sink_;
};

}  // namespace korvex::host
