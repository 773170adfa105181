-- Funds and cash flow: payment methods, fund accounts, fee items, the journal
-- with its day and month totals, payment forms and receipts.
-- Amounts are integers in cents. Business days are "YYYY-MM-DD" texts.

-- Payment methods. enterprise_id 0 marks the methods every enterprise has;
-- each enterprise keeps its own order in fund_payment_method_order.
CREATE TABLE fund_payment_methods (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL,
    code TEXT NOT NULL,
    name TEXT NOT NULL,
    findex INTEGER NOT NULL
);
CREATE UNIQUE INDEX fund_payment_methods_code ON fund_payment_methods(enterprise_id, code);
INSERT INTO fund_payment_methods (enterprise_id, code, name, findex) VALUES (0, 'bank', '银行卡', 1);
INSERT INTO fund_payment_methods (enterprise_id, code, name, findex) VALUES (0, 'alipay', '支付宝', 2);
INSERT INTO fund_payment_methods (enterprise_id, code, name, findex) VALUES (0, 'wechat', '微信支付', 3);
INSERT INTO fund_payment_methods (enterprise_id, code, name, findex) VALUES (0, 'paypal', 'PayPal', 4);
INSERT INTO fund_payment_methods (enterprise_id, code, name, findex) VALUES (0, 'payoneer', 'Payoneer', 5);
INSERT INTO fund_payment_methods (enterprise_id, code, name, findex) VALUES (0, 'cash', '现金', 6);

CREATE TABLE fund_payment_method_order (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    method_id {{bigint}} NOT NULL REFERENCES fund_payment_methods(id),
    findex INTEGER NOT NULL,
    PRIMARY KEY (enterprise_id, method_id)
);

-- Fund accounts. balance is kept equal to the sum of the account's live
-- journal entries (income minus expense) in the transaction that books them.
CREATE TABLE fund_accounts (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    name TEXT NOT NULL,
    method_id {{bigint}} NOT NULL REFERENCES fund_payment_methods(id),
    currency TEXT NOT NULL DEFAULT 'CNY',
    account_no TEXT,
    bank_name TEXT,
    is_default INTEGER NOT NULL DEFAULT 0,
    balance {{bigint}} NOT NULL DEFAULT 0,
    archived_at {{bigint}},
    created_at {{bigint}} NOT NULL
);
CREATE INDEX fund_accounts_enterprise ON fund_accounts(enterprise_id, archived_at);

-- Income/expense items. enterprise_id 0 holds the system items (is_system 1),
-- which nobody edits; enterprises add their own. Deleted items stay for the
-- entries that name them.
CREATE TABLE fund_fee_items (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL,
    code TEXT,
    name TEXT NOT NULL,
    is_system INTEGER NOT NULL DEFAULT 0,
    deleted_at {{bigint}},
    created_at {{bigint}} NOT NULL
);
CREATE INDEX fund_fee_items_enterprise ON fund_fee_items(enterprise_id, deleted_at);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'opening', '期初余额', 1, 0);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'sales', '销售回款', 1, 0);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'purchase', '采购付款', 1, 0);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'purchase-refund', '采购退款', 1, 0);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'transfer', '内部转账', 1, 0);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'bank-fee', '手续费', 1, 0);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'fx', '汇兑损益', 1, 0);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'other-income', '其他收入', 1, 0);
INSERT INTO fund_fee_items (enterprise_id, code, name, is_system, created_at) VALUES (0, 'other-expense', '其他支出', 1, 0);

-- The journal. amount is unsigned; ftype gives the direction. An entry with
-- a number belongs to a document (payment form, receipt) and is reversed
-- only through it. A reversed entry keeps its row with cancelled_at set.
CREATE TABLE fund_journal_entries (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    account_id {{bigint}} NOT NULL REFERENCES fund_accounts(id),
    fee_item_id {{bigint}} NOT NULL REFERENCES fund_fee_items(id),
    ftype TEXT NOT NULL CHECK (ftype IN ('in', 'out')),
    amount {{bigint}} NOT NULL CHECK (amount >= 0),
    day TEXT NOT NULL,
    booked_at TEXT NOT NULL,
    number TEXT,
    sku TEXT,
    postdate TEXT,
    remark TEXT,
    source TEXT NOT NULL,
    created_by {{bigint}},
    cancelled_at {{bigint}},
    cancelled_by {{bigint}}
);
CREATE INDEX fund_journal_account_day ON fund_journal_entries(enterprise_id, account_id, day);
CREATE INDEX fund_journal_day ON fund_journal_entries(enterprise_id, day);
CREATE INDEX fund_journal_item ON fund_journal_entries(enterprise_id, fee_item_id, day);
CREATE INDEX fund_journal_number ON fund_journal_entries(enterprise_id, number);

-- Per account and day: what the live entries add up to. Kept in step with
-- the entries in the same transaction; a row goes when its last entry does.
CREATE TABLE fund_day_totals (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    account_id {{bigint}} NOT NULL REFERENCES fund_accounts(id),
    day TEXT NOT NULL,
    income {{bigint}} NOT NULL,
    expense {{bigint}} NOT NULL,
    entries {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, account_id, day)
);
CREATE INDEX fund_day_totals_day ON fund_day_totals(enterprise_id, day);

-- Per account, month ("YYYY-MM") and fee item: the statistics' source.
CREATE TABLE fund_month_item_totals (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    account_id {{bigint}} NOT NULL REFERENCES fund_accounts(id),
    month TEXT NOT NULL,
    fee_item_id {{bigint}} NOT NULL REFERENCES fund_fee_items(id),
    income {{bigint}} NOT NULL,
    expense {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, account_id, month, fee_item_id)
);

-- Document numbers: one counter per enterprise, kind and day.
CREATE TABLE fund_sequences (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    kind TEXT NOT NULL,
    day TEXT NOT NULL,
    last_value {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, kind, day)
);

-- Payment forms (payment requests) from purchasing. status: 0 pending
-- review, 1 approved and awaiting payment, 2 paid, 3 rejected or voided.
CREATE TABLE fund_payment_forms (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    number TEXT NOT NULL,
    external_id TEXT,
    purnumber TEXT,
    supplier_id TEXT,
    supplier_name TEXT,
    method_id {{bigint}} REFERENCES fund_payment_methods(id),
    pay_account_id {{bigint}} REFERENCES fund_accounts(id),
    status INTEGER NOT NULL,
    price {{bigint}} NOT NULL,
    currency TEXT NOT NULL DEFAULT 'CNY',
    creator_id {{bigint}},
    creator_name TEXT NOT NULL,
    created_at {{bigint}} NOT NULL,
    estimated_pay_date TEXT,
    auditor_id {{bigint}},
    auditor_name TEXT,
    audited_at {{bigint}},
    paid_at {{bigint}},
    paid_account_id {{bigint}} REFERENCES fund_accounts(id),
    voided_at {{bigint}},
    remark TEXT,
    image TEXT,
    mname TEXT,
    sku TEXT
);
CREATE UNIQUE INDEX fund_payment_forms_number ON fund_payment_forms(enterprise_id, number);
CREATE UNIQUE INDEX fund_payment_forms_external ON fund_payment_forms(enterprise_id, external_id);
CREATE INDEX fund_payment_forms_status ON fund_payment_forms(enterprise_id, status, created_at);

CREATE TABLE fund_payment_form_lines (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    form_id {{bigint}} NOT NULL REFERENCES fund_payment_forms(id),
    project TEXT NOT NULL,
    sku TEXT,
    mname TEXT,
    image TEXT,
    amount {{bigint}} NOT NULL CHECK (amount >= 0),
    created_at {{bigint}} NOT NULL
);
CREATE INDEX fund_payment_form_lines_form ON fund_payment_form_lines(enterprise_id, form_id);

-- Receipts: pending, then confirmed (income booked) or void.
CREATE TABLE fund_receipts (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    number TEXT NOT NULL,
    account_id {{bigint}} REFERENCES fund_accounts(id),
    shop_id TEXT,
    source TEXT NOT NULL,
    amount {{bigint}} NOT NULL CHECK (amount >= 0),
    currency TEXT NOT NULL,
    receipt_date TEXT,
    status TEXT NOT NULL,
    settlement_id TEXT,
    remark TEXT,
    created_by {{bigint}},
    created_at {{bigint}} NOT NULL,
    confirmed_at {{bigint}},
    voided_at {{bigint}}
);
CREATE UNIQUE INDEX fund_receipts_number ON fund_receipts(enterprise_id, number);
CREATE INDEX fund_receipts_status ON fund_receipts(enterprise_id, status, created_at);
