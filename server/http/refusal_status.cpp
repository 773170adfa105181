/*
 * Maps each refusal kind to its HTTP status, and wraps all of a refusal's messages in an HttpError
 * with that status.
 */
#include "http/refusal_status.hpp"

namespace korvex::http {

unsigned statusOf(Refusal::Kind kind) {
    switch (kind) {
        case Refusal::Kind::NotFound:
            return 404;
        case Refusal::Kind::Conflict:
            return 409;
        case Refusal::Kind::Invalid:
            return 400;
        case Refusal::Kind::Forbidden:
            return 403;
    }
    return 400;
}

HttpError httpErrorOf(const Refusal& r) {
    return HttpError(statusOf(r.kind), r.messages);
}

}  // namespace korvex::http
