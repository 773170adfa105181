/*
 * Reads the caller's session through requireUser, then requires one of the scopes tied to the
 * asked right; Read accepts any of three.
 */
#include "kit/rights.hpp"

namespace korvex::kit {

RequestContext requireRight(const http::Request& req, App& app, Right right) {
    auto ctx = requireUser(req, app);
    switch (right) {
        case Right::Read:
            // A caller holding only finance:write or finance:review also passes Read.
            ctx.requireAnyScope({"finance:read", "finance:write", "finance:review"});
            break;
        case Right::Write:
            ctx.requireAnyScope({"finance:write"});
            break;
        case Right::Review:
            ctx.requireAnyScope({"finance:review"});
            break;
    }
    return ctx;
}

}  // namespace korvex::kit
