-- The subsidiary ledger sums a period's lines before a page by walking that
-- period's posted vouchers in ledger order.
CREATE INDEX books_vouchers_period_ledger_order
    ON acc_vouchers(enterprise_id, status, period_id, voucher_date, voucher_type, voucher_no, id);
