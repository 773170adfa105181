-- Books: financial report templates and their items (lines with formulas).

CREATE TABLE books_report_templates (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    template_code TEXT NOT NULL,
    template_name TEXT NOT NULL,
    template_type TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    status INTEGER NOT NULL DEFAULT 1,
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, template_code)
);

-- item_level, status: texts "1".."4", "1"/"0" as the pages edit them.
-- line_number orders the lines; a new item goes last.
CREATE TABLE books_report_items (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    template_id {{bigint}} NOT NULL REFERENCES books_report_templates(id),
    item_code TEXT NOT NULL,
    item_name TEXT NOT NULL,
    parent_code TEXT NOT NULL DEFAULT '',
    item_level TEXT NOT NULL DEFAULT '1',
    data_type TEXT NOT NULL DEFAULT 'DIRECT',
    formula_type TEXT NOT NULL DEFAULT 'DIRECT',
    calculation_rule TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT '1',
    is_leaf INTEGER NOT NULL DEFAULT 0,
    is_show_zero INTEGER NOT NULL DEFAULT 1,
    line_number INTEGER NOT NULL DEFAULT 0,
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, template_id, item_code)
);
CREATE INDEX books_report_items_template ON books_report_items(enterprise_id, template_id, line_number);

-- Enterprises that have been given the standard templates (once: a template
-- the user deletes stays deleted).
CREATE TABLE books_template_init (
    enterprise_id {{bigint}} PRIMARY KEY REFERENCES enterprises(id),
    created_at {{bigint}} NOT NULL
);

-- The subsidiary ledger walks posted vouchers in date and number order.
CREATE INDEX books_vouchers_ledger_order
    ON acc_vouchers(enterprise_id, status, voucher_date, voucher_type, voucher_no, id);
