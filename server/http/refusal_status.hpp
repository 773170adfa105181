// The one place where a domain refusal becomes an HTTP status.
#pragma once

#include "common/refusal.hpp"
#include "http/request.hpp"

namespace korvex::http {

// NotFound 404, Conflict 409, Invalid 400, Forbidden 403.
unsigned statusOf(Refusal::Kind kind);
HttpError httpErrorOf(const Refusal& r);

}  // namespace korvex::http
