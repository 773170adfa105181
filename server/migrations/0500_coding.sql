-- The coding engine: code rules and their administration tables, the serial
-- counters and the codes issued. Codes of rules are texts ("1"/"0" flags,
-- option codes) as the pages edit them; times are epoch milliseconds.

CREATE TABLE code_rules (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    rule_code TEXT NOT NULL,
    rule_name TEXT NOT NULL,
    rule_type TEXT NOT NULL,
    rule_structure TEXT NOT NULL,
    code_separator TEXT,
    prefix TEXT,
    suffix TEXT,
    auto_increment TEXT NOT NULL DEFAULT '1',
    -- The last serial issued in the current cycle (top level), for display;
    -- the counters themselves are code_serials.
    current_value {{bigint}} NOT NULL DEFAULT 0,
    min_length INTEGER,
    max_length INTEGER,
    reset_frequency TEXT NOT NULL DEFAULT 'NEVER',
    status TEXT NOT NULL DEFAULT '1',
    rule_template TEXT,
    description TEXT,
    business_type TEXT,
    version INTEGER NOT NULL DEFAULT 1,
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, rule_code)
);

CREATE TABLE code_rule_params (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    rule_code TEXT NOT NULL,
    param_key TEXT NOT NULL,
    param_value TEXT,
    param_type TEXT NOT NULL DEFAULT 'STRING',
    required_flag TEXT NOT NULL DEFAULT '0',
    param_order INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT '1',
    description TEXT,
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, rule_code, param_key)
);

CREATE TABLE code_rule_categories (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    rule_code TEXT NOT NULL,
    category_code TEXT NOT NULL,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, rule_code, category_code)
);

-- Snapshots of a rule's shape; a rule can be rolled back to one.
CREATE TABLE code_rule_versions (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    rule_code TEXT NOT NULL,
    version INTEGER NOT NULL,
    rule_structure TEXT NOT NULL,
    code_separator TEXT,
    prefix TEXT,
    suffix TEXT,
    change_reason TEXT,
    created_by TEXT NOT NULL,
    rule_template TEXT,
    description TEXT,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, rule_code, version)
);

CREATE TABLE code_rule_relations (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    parent_rule_code TEXT NOT NULL,
    child_rule_code TEXT NOT NULL,
    relation_type TEXT NOT NULL,
    condition_expression TEXT,
    priority INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT '1',
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, parent_rule_code, child_rule_code, relation_type)
);

-- source: 'system' (written with the change it records; never edited) or
-- 'manual' (entered on the page).
CREATE TABLE code_rule_audit (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    rule_code TEXT NOT NULL,
    operation_type TEXT NOT NULL,
    operation_detail TEXT,
    operator_name TEXT NOT NULL,
    ip_address TEXT,
    old_value TEXT,
    new_value TEXT,
    operation_time {{bigint}} NOT NULL,
    source TEXT NOT NULL DEFAULT 'manual'
);
CREATE INDEX code_rule_audit_rule ON code_rule_audit(enterprise_id, rule_code, operation_time);

CREATE TABLE code_categories (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    category_code TEXT NOT NULL,
    category_name TEXT NOT NULL,
    parent_category_code TEXT,
    category_level INTEGER,
    description TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT '1',
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, category_code)
);

CREATE TABLE code_cache (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    cache_key TEXT NOT NULL,
    cache_value TEXT NOT NULL,
    rule_code TEXT NOT NULL,
    account_set_id TEXT NOT NULL,
    business_date TEXT,
    expire_date TEXT,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, cache_key)
);

-- source: 'system' (written by generation; never edited) or 'manual'.
CREATE TABLE code_gen_log (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    generated_code TEXT NOT NULL,
    rule_code TEXT NOT NULL,
    rule_name TEXT,
    business_type TEXT NOT NULL,
    business_name TEXT NOT NULL,
    account_set_id TEXT NOT NULL,
    parent_code TEXT,
    generated_time {{bigint}} NOT NULL,
    operator_name TEXT NOT NULL,
    ip_address TEXT,
    custom_params TEXT,
    user_agent TEXT,
    source TEXT NOT NULL DEFAULT 'manual'
);
CREATE INDEX code_gen_log_rule ON code_gen_log(enterprise_id, rule_code, generated_time);

-- The serial counters: per rule, cycle ("2026-12") and parent code. Taken
-- by an atomic upsert inside the generating transaction.
CREATE TABLE code_serials (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    rule_code TEXT NOT NULL,
    scope_key TEXT NOT NULL,
    last_value {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, rule_code, scope_key)
);

-- Every code ever issued for a rule, kept when the rule, its versions or its
-- log records change: a code is never issued twice.
CREATE TABLE code_issued (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    rule_code TEXT NOT NULL,
    code TEXT NOT NULL,
    issued_at {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, rule_code, code)
);
