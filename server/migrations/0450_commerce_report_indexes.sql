-- Indexes of the settlement report pages: the transaction list searched by
-- marketplace SKU or filtered by transaction type, newest day first; the tax
-- lines newest first, the index also carrying what the tax summary sums (so
-- that it reads no table rows); ad invoices by issue day.
CREATE INDEX com_settlement_lines_sku ON com_settlement_lines(enterprise_id, sku, local_date);
CREATE INDEX com_settlement_lines_type ON com_settlement_lines(enterprise_id, transaction_type, local_date);
CREATE INDEX com_settlement_lines_category ON com_settlement_lines(enterprise_id, category, local_date,
    amount_description, currency, amount);
CREATE INDEX com_ad_invoices_issue ON com_ad_invoices(enterprise_id, issue_date);
