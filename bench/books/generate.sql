-- A large enterprise's books written straight into the accounting tables:
-- 150 subjects (30 parents of 4 leaves each), the 12 periods of 2025
-- (January to November closed), :vouchers posted vouchers of 4 lines (250,000
-- vouchers make 1,000,000 lines; a third of the vouchers touch 100101, the
-- busiest subject), and the per-period leaf balances recomputed from them.
-- :eid is replaced by the enterprise id and :vouchers by the number of
-- vouchers before running. The same SQL runs on SQLite and PostgreSQL.

INSERT INTO acc_periods (enterprise_id, code, name, year, month, start_date, end_date, status, is_current, closed_at)
WITH RECURSIVE m(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM m WHERE n < 12)
SELECT :eid, '2025' || CASE WHEN n < 10 THEN '0' ELSE '' END || CAST(n AS TEXT), '2025年' || CAST(n AS TEXT) || '月',
       2025, n,
       '2025-' || CASE WHEN n < 10 THEN '0' ELSE '' END || CAST(n AS TEXT) || '-01',
       '2025-' || CASE WHEN n < 10 THEN '0' ELSE '' END || CAST(n AS TEXT) || '-28',
       CASE WHEN n < 12 THEN 'closed' ELSE 'open' END, CASE WHEN n = 12 THEN 1 ELSE 0 END,
       CASE WHEN n < 12 THEN 1735689600000 + n * 2592000000 ELSE NULL END
FROM m;

-- Parents: 12 assets (1001..1012), 6 liabilities (2001..2006), 3 equity
-- (4001..4003), 4 revenue (6001..6004), 5 expenses (6401..6405).
INSERT INTO acc_subjects (enterprise_id, code, name, parent_id, level, subject_type, direction, is_leaf, enabled, sort_order, created_at)
WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < 30)
SELECT :eid,
       CAST(CASE WHEN n <= 12 THEN 1000 + n WHEN n <= 18 THEN 2000 + n - 12 WHEN n <= 21 THEN 4000 + n - 18
                 WHEN n <= 25 THEN 6000 + n - 21 ELSE 6400 + n - 25 END AS TEXT),
       '科目' || CAST(n AS TEXT), NULL, 1,
       CASE WHEN n <= 12 THEN 'asset' WHEN n <= 18 THEN 'liability' WHEN n <= 21 THEN 'equity' ELSE 'profit_loss' END,
       CASE WHEN n <= 12 OR n > 25 THEN 'debit' ELSE 'credit' END, 0, 1, n, 0
FROM p;

INSERT INTO acc_subjects (enterprise_id, code, name, parent_id, level, subject_type, direction, is_leaf, enabled, sort_order, created_at)
WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 4)
SELECT s.enterprise_id, s.code || '0' || CAST(c.k AS TEXT), s.name || '-' || CAST(c.k AS TEXT), s.id, 2,
       s.subject_type, s.direction, 1, 1, 0, 0
FROM acc_subjects s, c WHERE s.enterprise_id = :eid AND s.level = 1;

-- Leaf numbers 0..119 in code order, for the generator below.
CREATE TABLE bench_leaves AS
SELECT id, (SELECT COUNT(*) FROM acc_subjects o WHERE o.enterprise_id = :eid AND o.level = 2 AND o.code < s.code) AS k
FROM acc_subjects s WHERE s.enterprise_id = :eid AND s.level = 2;
CREATE INDEX bench_leaves_k ON bench_leaves(k);

INSERT INTO acc_vouchers (enterprise_id, period_id, voucher_date, voucher_type, voucher_no, status, summary,
                          debit_total, credit_total, preparer_id, created_at, posted_at)
WITH RECURSIVE v(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM v WHERE n < :vouchers - 1)
SELECT :eid, per.id,
       '2025-' || CASE WHEN (v.n % 12) + 1 < 10 THEN '0' ELSE '' END || CAST((v.n % 12) + 1 AS TEXT) || '-' ||
       CASE WHEN (v.n * 7) % 28 + 1 < 10 THEN '0' ELSE '' END || CAST((v.n * 7) % 28 + 1 AS TEXT),
       '记', v.n / 12 + 1, 3, '凭证' || CAST(v.n AS TEXT), 0, 0, 1, 1735689600000 + v.n, 1735689600000 + v.n
FROM v JOIN acc_periods per ON per.enterprise_id = :eid AND per.month = (v.n % 12) + 1;

-- Four lines per voucher: two debit/credit pairs of equal amounts.
INSERT INTO acc_voucher_lines (enterprise_id, voucher_id, line_no, subject_id, summary, debit, credit,
                               period_id, voucher_date, voucher_type, voucher_no, voucher_status)
WITH RECURSIVE l(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM l WHERE k < 4),
vs AS (SELECT id, voucher_no * 12 + period_id AS n, period_id, voucher_date, voucher_type, voucher_no, status
       FROM acc_vouchers WHERE enterprise_id = :eid)
SELECT :eid, vs.id, l.k, lf.id, '摘要' || CAST(vs.n AS TEXT),
       CASE WHEN l.k % 2 = 1 THEN (vs.n * 7919 + l.k * 104729) % 1000000 + 100 ELSE 0 END,
       CASE WHEN l.k % 2 = 0 THEN (vs.n * 7919 + (l.k - 1) * 104729) % 1000000 + 100 ELSE 0 END,
       vs.period_id, vs.voucher_date, vs.voucher_type, vs.voucher_no, vs.status
FROM vs CROSS JOIN l
JOIN bench_leaves lf ON lf.k = CASE
    WHEN l.k = 1 AND vs.n % 3 = 0 THEN 0
    ELSE (vs.n * (l.k * 2 + 11) + l.k * 17) % 120 END;

DROP TABLE bench_leaves;

-- Period totals of posted lines, then openings: each period opens with the
-- closing of the one before (all but December's predecessor are closed).
-- One row per leaf and period (a leaf without movement in a period still
-- carries its opening there).
INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, opening, debit, credit,
                                         line_count)
SELECT :eid, p.id, s.id, 0, COALESCE(m.debit, 0), COALESCE(m.credit, 0), COALESCE(m.n, 0)
FROM acc_subjects s CROSS JOIN acc_periods p
LEFT JOIN (SELECT v.period_id, l.subject_id, SUM(l.debit) AS debit, SUM(l.credit) AS credit,
                  COUNT(*) AS n
           FROM acc_voucher_lines l JOIN acc_vouchers v ON v.id = l.voucher_id
           WHERE l.enterprise_id = :eid AND v.status = 3
           GROUP BY v.period_id, l.subject_id) m ON m.period_id = p.id AND m.subject_id = s.id
WHERE s.enterprise_id = :eid AND p.enterprise_id = :eid AND s.is_leaf = 1;

CREATE TABLE bench_open AS
SELECT b.subject_id, b.period_id,
       (SELECT COALESCE(SUM(x.debit - x.credit), 0) FROM acc_subject_period_balances x
        JOIN acc_periods px ON px.id = x.period_id
        WHERE x.enterprise_id = :eid AND x.subject_id = b.subject_id AND px.code < p.code) AS opening
FROM acc_subject_period_balances b JOIN acc_periods p ON p.id = b.period_id
WHERE b.enterprise_id = :eid;

UPDATE acc_subject_period_balances SET opening = (
    SELECT o.opening FROM bench_open o
    WHERE o.subject_id = acc_subject_period_balances.subject_id
      AND o.period_id = acc_subject_period_balances.period_id)
WHERE enterprise_id = :eid;

DROP TABLE bench_open;

-- The vouchers and lines counted by period, status and type, as the server
-- keeps them.
DELETE FROM acc_voucher_counts WHERE enterprise_id = :eid;
INSERT INTO acc_voucher_counts (enterprise_id, period_id, status, voucher_type, vouchers, lines)
SELECT v.enterprise_id, v.period_id, v.status, v.voucher_type, COUNT(*), COALESCE(SUM(lc.n), 0)
FROM acc_vouchers v
LEFT JOIN (SELECT voucher_id, COUNT(*) AS n FROM acc_voucher_lines WHERE enterprise_id = :eid
           GROUP BY voucher_id) lc ON lc.voucher_id = v.id
WHERE v.enterprise_id = :eid
GROUP BY v.enterprise_id, v.period_id, v.status, v.voucher_type;
