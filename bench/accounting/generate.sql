-- Posted vouchers of four lines each for the demo enterprise (id 1), spread
-- over its open periods; ":vouchers" is replaced by the count. The same SQL
-- runs on SQLite and PostgreSQL.
CREATE TABLE bench_n (n BIGINT PRIMARY KEY);
WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < :vouchers)
INSERT INTO bench_n (n) SELECT n FROM seq;
CREATE TABLE bench_p AS
  SELECT id, start_date, ROW_NUMBER() OVER (ORDER BY code) - 1 AS k FROM acc_periods
  WHERE enterprise_id = 1 AND status = 'open';
INSERT INTO acc_vouchers (enterprise_id, period_id, voucher_date, voucher_type, voucher_no,
  status, summary, debit_total, credit_total, attachment_count, preparer_id, reviewer_id,
  poster_id, created_at, updated_at, reviewed_at, posted_at, remark, original_doc_no)
SELECT 1, p.id, p.start_date, '转', 100000 + b.n, 3, '批量凭证 ' || CAST(b.n AS TEXT),
  (b.n % 997 + 1) * 200, (b.n % 997 + 1) * 200, 1, 1, 2, 2, 0, 0, 0, 0, '', ''
FROM bench_n b JOIN bench_p p ON p.k = b.n % (SELECT COUNT(*) FROM bench_p);
INSERT INTO acc_voucher_lines (enterprise_id, voucher_id, line_no, subject_id, summary, debit, credit,
  period_id, voucher_date, voucher_type, voucher_no, voucher_status)
SELECT 1, v.id, x.line_no, s.id, v.summary,
  CASE WHEN x.line_no <= 2 THEN v.debit_total / 2 ELSE 0 END,
  CASE WHEN x.line_no > 2 THEN v.debit_total / 2 ELSE 0 END,
  v.period_id, v.voucher_date, v.voucher_type, v.voucher_no, v.status
FROM acc_vouchers v
JOIN (SELECT 1 AS line_no, '1122' AS code UNION ALL SELECT 2, '1405'
      UNION ALL SELECT 3, '6001' UNION ALL SELECT 4, '2202') x ON 1 = 1
JOIN acc_subjects s ON s.enterprise_id = 1 AND s.code = x.code
WHERE v.enterprise_id = 1 AND v.voucher_no > 100000;
DROP TABLE bench_n;
DROP TABLE bench_p;

-- The vouchers and lines counted by period, status and type, as the server
-- keeps them.
DELETE FROM acc_voucher_counts WHERE enterprise_id = 1;
INSERT INTO acc_voucher_counts (enterprise_id, period_id, status, voucher_type, vouchers, lines)
SELECT v.enterprise_id, v.period_id, v.status, v.voucher_type, COUNT(*), COALESCE(SUM(lc.n), 0)
FROM acc_vouchers v
LEFT JOIN (SELECT voucher_id, COUNT(*) AS n FROM acc_voucher_lines WHERE enterprise_id = 1
           GROUP BY voucher_id) lc ON lc.voucher_id = v.id
WHERE v.enterprise_id = 1
GROUP BY v.enterprise_id, v.period_id, v.status, v.voucher_type;
