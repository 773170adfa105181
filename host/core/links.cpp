/*
 * Recognises SSO result links and hand-off tickets in raw texts and moves them into locked pending
 * queues. parseSsoResult and parseHandoffTicket classify a text. LinkIntake tries the SSO result
 * first, queues the value, optionally emits an event and brings the window forward.
 * DeepLinkDelivery keeps the start links, and the latest single-link argument, under its mutex.
 */
#include "links.h"

#include <algorithm>

#include "url.h"

namespace korvex::host {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// Example: kTicket mixes lower- and upper-case hex, and 40 such characters pass.
bool isHandoffTicket(std::string_view text) {
    return text.size() == 40 && std::all_of(text.begin(), text.end(), isHexDigit);
}

std::optional<std::string> parseSsoResult(std::string_view text) {
    const std::optional<Url> url = parseUrl(text);
    // The query must be present. "…/result?" yields an empty string, which is accepted, while a
    // missing "?" rejects the link.
    if (!url || url->scheme != kDeepLinkScheme || url->host != "sso" ||
        url->pathname() != "/result" || !url->query) {
        return std::nullopt;
    }
    return *url->query;
}

std::optional<std::string> parseHandoffTicket(std::string_view text) {
    if (const std::optional<Url> url = parseUrl(text); url && url->query) {
        // Parameters are tried in order and invalid tickets are skipped, so the first valid
        // "ticket" wins even after a too-short or too-long one.
        for (const auto& [name, value] : parseFormEncoded(*url->query)) {
            if (name == "ticket" && isHandoffTicket(value)) return value;
        }
    }
    constexpr std::string_view prefix = "--handoff=";
    // The exact length check rejects "--handoff=" followed by 41 characters before the hex test
    // runs.
    if (text.size() == prefix.size() + 40 && text.substr(0, prefix.size()) == prefix &&
        isHandoffTicket(text.substr(prefix.size()))) {
        return std::string(text.substr(prefix.size()));
    }
    if (isHandoffTicket(text)) return std::string(text);
    return std::nullopt;
}

std::optional<std::string> asDeepLink(std::string_view text) {
    const std::optional<Url> url = parseUrl(text);
    if (!url || url->scheme != kDeepLinkScheme) return std::nullopt;
    return url->href();
}

void PendingQueue::append(std::string value) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(value));
}

std::vector<std::string> PendingQueue::take() {
    std::vector<std::string> out;
    std::lock_guard lock(mutex_);
    // The swap leaves items_ empty and hands the whole list out in one locked step.
    out.swap(items_);
    return out;
}

std::optional<std::string> DeepLinkDelivery::singleLink(const std::vector<std::string>& args) {
    // Only the program path plus exactly one argument qualifies; any extra argument gives no link.
    if (args.size() != 2) return std::nullopt;
    return asDeepLink(args[1]);
}

DeepLinkDelivery::DeepLinkDelivery(const std::vector<std::string>& launchArgs) {
    if (auto link = singleLink(launchArgs)) startLinks_ = std::vector<std::string>{*link};
    // current_ starts equal to the start links, so currentLinksJson is null after a launch without
    // a single link.
    current_ = startLinks_;
}

Json DeepLinkDelivery::currentLinksJson() const {
    std::lock_guard lock(mutex_);
    if (!current_) return nullptr;
    return Json(*current_);
}

std::optional<std::string> DeepLinkDelivery::deliverFromArguments(
    const std::vector<std::string>& args) {
    // The link is parsed outside the lock, and only the assignment is locked. A non-link argument
    // leaves current_ unchanged.
    auto link = singleLink(args);
    if (link) {
        std::lock_guard lock(mutex_);
        current_ = std::vector<std::string>{*link};
    }
    return link;
}

LinkIntake::LinkIntake(PendingQueues& queues, IntakeSink sink)
    : queues_(queues), sink_(std::move(sink)) {}

bool LinkIntake::takeIn(std::string_view text, bool emit) {
    PendingQueue* queue = nullptr;
    const char* event = nullptr;
    // SSO is tried first, so an SSO link that carries a ticket goes only to the SSO queue.
    std::optional<std::string> value = parseSsoResult(text);
    if (value) {
        queue = &queues_.ssoResults;
        event = kSsoResultEvent;
    } else if ((value = parseHandoffTicket(text))) {
        queue = &queues_.handoffTickets;
        event = kLauncherHandoffEvent;
    } else {
        return false;
    }
    // An empty value, as from "…/result?", is not queued but is still announced and still brings
    // the window forward. Exceptions from the sink are swallowed, so the result stays true.
    if (!value->empty()) queue->append(*value);
    if (emit && sink_.emit) {
        try {
            sink_.emit(event, Json(*value));
        } catch (...) {
        }
    }
    if (sink_.bringForward) {
        try {
            sink_.bringForward();
        } catch (...) {
        }
    }
    return true;
}

void LinkIntake::takeInStartLinks(const std::vector<std::string>& links) {
    for (const auto& link : links) takeIn(link, false);
}

void LinkIntake::takeInNewLinks(const Json& payload) {
    // Every entry is validated before any intake, so one non-string or unparseable entry drops the
    // whole payload. An entry that parses but is no candidate, such as "tel:+100", is simply
    // ignored by takeIn.
    if (!payload.is_array()) return;
    std::vector<std::string> links;
    for (const auto& item : payload) {
        if (!item.is_string()) return;
        const std::optional<Url> url = parseUrl(item.get<std::string>());
        if (!url) return;
        links.push_back(url->href());
    }
    for (const auto& link : links) takeIn(link, true);
}

void LinkIntake::takeInSecondStart(const std::vector<std::string>& args, DeepLinkDelivery& delivery,
                                   const std::function<void(const Json& links)>& deliverNewLinks) {
    // Delivery runs first, then every argument, including the program path, goes through takeIn.
    // If the callback feeds takeInNewLinks, a single SSO link is therefore queued twice. The final
    // bringForward runs even when nothing matched.
    if (auto link = delivery.deliverFromArguments(args)) {
        deliverNewLinks(Json::array({*link}));
    }
    for (const auto& arg : args) takeIn(arg, true);
    if (sink_.bringForward) {
        try {
            sink_.bringForward();
        } catch (...) {
        }
    }
}

}  // namespace korvex::host
