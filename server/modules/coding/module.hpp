// Coding engine: code rules and their administration tables (parameters,
// category links, versions with rollback, relations, audit, categories,
// cache, generation log), and the generation of codes from the rules.
// See README.md for the template language and the endpoints.
//
// Owns: code_rules, code_rule_params, code_rule_categories,
// code_rule_versions, code_rule_relations, code_rule_audit, code_categories,
// code_cache, code_gen_log, code_serials, code_issued (migration
// 0500_coding.sql).
// Offers: no reads to other modules.
#pragma once

#include "app/app.hpp"
#include "demo/demo.hpp"

namespace korvex::coding {

void registerRoutes(http::Router& router, App& app);

// This module's part of the demo enterprise, inside the demo's transaction.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx);

}  // namespace korvex::coding
