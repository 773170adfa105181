// The books' part of the demo enterprise: the standard report templates.
#include "modules/books/module.hpp"
#include "modules/books/templates.hpp"

namespace korvex::books {

void seedDemo(db::Connection& c, const demo::SeedContext& ctx) {
    seedStandardTemplates(c, ctx.enterpriseId);
}

}  // namespace korvex::books
