-- Voucher lines carry a copy of their voucher's period, date, type, number and
-- status, kept by the server in the same transaction as every change to the
-- voucher. With them one index answers "a subject's lines in a month" (the
-- voucher list's subject filter) and "a subject's posted lines in ledger
-- order" (the subsidiary ledger) without visiting each voucher.
ALTER TABLE acc_voucher_lines ADD COLUMN period_id {{bigint}};
ALTER TABLE acc_voucher_lines ADD COLUMN voucher_date TEXT;
ALTER TABLE acc_voucher_lines ADD COLUMN voucher_type TEXT;
ALTER TABLE acc_voucher_lines ADD COLUMN voucher_no INTEGER;
ALTER TABLE acc_voucher_lines ADD COLUMN voucher_status INTEGER;
UPDATE acc_voucher_lines SET (period_id, voucher_date, voucher_type, voucher_no, voucher_status) =
    (SELECT v.period_id, v.voucher_date, v.voucher_type, v.voucher_no, v.status
     FROM acc_vouchers v WHERE v.id = acc_voucher_lines.voucher_id);

DROP INDEX acc_voucher_lines_subject;
CREATE INDEX acc_voucher_lines_subject
    ON acc_voucher_lines(enterprise_id, subject_id, voucher_date, voucher_id);
-- A subject's lines by status in ledger order, with their amounts, so a
-- page of posted lines and the running balance before it come from the
-- index alone. The status is a key column (not a partial-index condition)
-- so that both databases take "posted" as part of the lookup and can start
-- a range at a date.
CREATE INDEX acc_voucher_lines_ledger
    ON acc_voucher_lines(enterprise_id, subject_id, voucher_status, voucher_date, voucher_type,
                         voucher_no, voucher_id, line_no, id, debit, credit);

-- The number of posted lines behind each period balance.
ALTER TABLE acc_subject_period_balances ADD COLUMN line_count {{bigint}} NOT NULL DEFAULT 0;
UPDATE acc_subject_period_balances SET line_count =
    (SELECT COUNT(*) FROM acc_voucher_lines l
     WHERE l.enterprise_id = acc_subject_period_balances.enterprise_id
       AND l.period_id = acc_subject_period_balances.period_id
       AND l.subject_id = acc_subject_period_balances.subject_id
       AND l.voucher_status = 3);

-- Vouchers and their lines counted by period, status and voucher type, kept
-- with every change, so the lists give their totals without counting a
-- year of rows.
CREATE TABLE acc_voucher_counts (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    period_id {{bigint}} NOT NULL REFERENCES acc_periods(id),
    status INTEGER NOT NULL,
    voucher_type TEXT NOT NULL,
    vouchers {{bigint}} NOT NULL DEFAULT 0,
    lines {{bigint}} NOT NULL DEFAULT 0,
    PRIMARY KEY (enterprise_id, period_id, status, voucher_type)
);
INSERT INTO acc_voucher_counts (enterprise_id, period_id, status, voucher_type, vouchers, lines)
SELECT v.enterprise_id, v.period_id, v.status, v.voucher_type, COUNT(*),
       COALESCE(SUM((SELECT COUNT(*) FROM acc_voucher_lines l
                     WHERE l.enterprise_id = v.enterprise_id AND l.voucher_id = v.id)), 0)
FROM acc_vouchers v
GROUP BY v.enterprise_id, v.period_id, v.status, v.voucher_type;

-- Looking a voucher up by its number alone (any period and type).
CREATE INDEX acc_vouchers_number ON acc_vouchers(enterprise_id, voucher_no);
