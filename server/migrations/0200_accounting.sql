-- Accounting: chart of subjects, periods, vouchers and their lines, the
-- per-period subject balances kept in step with posting, auxiliary accounting
-- and the audit trail of voucher state changes.
-- Amounts are cents (BIGINT); dates are 'YYYY-MM-DD' texts.

-- The chart of subjects, a tree per enterprise. subject_type is one of
-- 'asset', 'liability', 'common', 'equity', 'cost', 'profit_loss'; direction is
-- 'debit' or 'credit'. is_leaf is kept by the server (1 while no child).
CREATE TABLE acc_subjects (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    code TEXT NOT NULL,
    name TEXT NOT NULL,
    parent_id {{bigint}} REFERENCES acc_subjects(id),
    level INTEGER NOT NULL,
    subject_type TEXT NOT NULL,
    direction TEXT NOT NULL,
    is_leaf INTEGER NOT NULL DEFAULT 1,
    enabled INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, code)
);
CREATE INDEX acc_subjects_parent ON acc_subjects(enterprise_id, parent_id);

-- Monthly accounting periods (code 'YYYYMM'); one is the current period.
CREATE TABLE acc_periods (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    code TEXT NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    year INTEGER NOT NULL,
    month INTEGER NOT NULL,
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'open',
    is_current INTEGER NOT NULL DEFAULT 0,
    closed_at {{bigint}},
    closed_by {{bigint}},
    reopen_reason TEXT,
    UNIQUE (enterprise_id, code)
);

-- Period closings and reopenings, with who did it and why.
CREATE TABLE acc_period_log (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    period_id {{bigint}} NOT NULL REFERENCES acc_periods(id),
    action TEXT NOT NULL,
    reason TEXT,
    user_id {{bigint}} NOT NULL,
    at {{bigint}} NOT NULL
);
CREATE INDEX acc_period_log_period ON acc_period_log(enterprise_id, period_id, id);

-- Vouchers. status: 0 draft, 1 pending review, 2 reviewed, 3 posted, 4 voided.
-- The number is unique per enterprise, period and voucher type (记/收/付/转).
CREATE TABLE acc_vouchers (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    period_id {{bigint}} NOT NULL REFERENCES acc_periods(id),
    voucher_date TEXT NOT NULL,
    voucher_type TEXT NOT NULL,
    voucher_no INTEGER NOT NULL,
    status INTEGER NOT NULL DEFAULT 0,
    summary TEXT NOT NULL DEFAULT '',
    debit_total {{bigint}} NOT NULL DEFAULT 0,
    credit_total {{bigint}} NOT NULL DEFAULT 0,
    attachment_count INTEGER NOT NULL DEFAULT 0,
    preparer_id {{bigint}} NOT NULL,
    reviewer_id {{bigint}},
    poster_id {{bigint}},
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL DEFAULT 0,
    reviewed_at {{bigint}},
    posted_at {{bigint}},
    voided_at {{bigint}},
    voider_id {{bigint}},
    reversal_of_id {{bigint}},
    remark TEXT NOT NULL DEFAULT '',
    original_doc_no TEXT NOT NULL DEFAULT '',
    UNIQUE (enterprise_id, period_id, voucher_type, voucher_no)
);
CREATE INDEX acc_vouchers_date ON acc_vouchers(enterprise_id, voucher_date, id);
CREATE INDEX acc_vouchers_period_status ON acc_vouchers(enterprise_id, period_id, status);
CREATE INDEX acc_vouchers_status ON acc_vouchers(enterprise_id, status, voucher_date);

-- Voucher lines: exactly one of debit and credit is above zero (below zero on
-- a red-ink reversal). A draft may hold a line without a subject yet; a voucher
-- past draft never does.
CREATE TABLE acc_voucher_lines (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    voucher_id {{bigint}} NOT NULL REFERENCES acc_vouchers(id),
    line_no INTEGER NOT NULL,
    subject_id {{bigint}} REFERENCES acc_subjects(id),
    summary TEXT NOT NULL DEFAULT '',
    debit {{bigint}} NOT NULL DEFAULT 0,
    credit {{bigint}} NOT NULL DEFAULT 0,
    aux_item_id {{bigint}}
);
CREATE INDEX acc_voucher_lines_subject ON acc_voucher_lines(enterprise_id, subject_id, voucher_id);
CREATE INDEX acc_voucher_lines_voucher ON acc_voucher_lines(enterprise_id, voucher_id, line_no);
CREATE INDEX acc_voucher_lines_aux ON acc_voucher_lines(enterprise_id, aux_item_id);

-- Balances of leaf subjects per period, in the debit sense (debit minus
-- credit). debit/credit are the period's totals of posted lines; the closing
-- balance is opening + debit - credit and becomes the next period's opening
-- when the period is closed.
CREATE TABLE acc_subject_period_balances (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    period_id {{bigint}} NOT NULL REFERENCES acc_periods(id),
    subject_id {{bigint}} NOT NULL REFERENCES acc_subjects(id),
    opening {{bigint}} NOT NULL DEFAULT 0,
    debit {{bigint}} NOT NULL DEFAULT 0,
    credit {{bigint}} NOT NULL DEFAULT 0,
    PRIMARY KEY (enterprise_id, period_id, subject_id)
);
CREATE INDEX acc_balances_subject ON acc_subject_period_balances(enterprise_id, subject_id, period_id);

-- Every change of a voucher's state: who, when, from which status to which.
-- The trail outlives a deleted voucher: voucher_id is kept without a foreign
-- key, and the note names the voucher.
CREATE TABLE acc_voucher_audit (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    voucher_id {{bigint}} NOT NULL,
    action TEXT NOT NULL,
    from_status INTEGER,
    to_status INTEGER,
    user_id {{bigint}} NOT NULL,
    at {{bigint}} NOT NULL,
    note TEXT NOT NULL DEFAULT ''
);
CREATE INDEX acc_voucher_audit_voucher ON acc_voucher_audit(enterprise_id, voucher_id, id);

-- Auxiliary accounting: categories (department, employee, customer, ...) and
-- the items under them that lines can be booked against.
CREATE TABLE acc_aux_types (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    type_code TEXT NOT NULL,
    type_name TEXT NOT NULL,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, type_code)
);

CREATE TABLE acc_aux_items (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    type_id {{bigint}} NOT NULL REFERENCES acc_aux_types(id),
    item_code TEXT NOT NULL,
    item_name TEXT NOT NULL,
    status INTEGER NOT NULL DEFAULT 1,
    created_date TEXT,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, type_id, item_code)
);
CREATE INDEX acc_aux_items_type ON acc_aux_items(enterprise_id, type_id, item_code);
