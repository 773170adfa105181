-- Per account, day and fee item: what the live entries add up to. Kept in
-- step with the entries in the same transaction, like fund_day_totals; the
-- fee item filter and the fee item name search of the day list read it
-- instead of the entries. A row goes when its last entry does.
CREATE TABLE fund_day_item_totals (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    account_id {{bigint}} NOT NULL REFERENCES fund_accounts(id),
    day TEXT NOT NULL,
    fee_item_id {{bigint}} NOT NULL REFERENCES fund_fee_items(id),
    income {{bigint}} NOT NULL,
    expense {{bigint}} NOT NULL,
    entries {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, account_id, day, fee_item_id)
);
CREATE INDEX fund_day_item_totals_item ON fund_day_item_totals(enterprise_id, fee_item_id, day);

INSERT INTO fund_day_item_totals (enterprise_id, account_id, day, fee_item_id, income, expense,
                                  entries)
SELECT enterprise_id, account_id, day, fee_item_id,
       SUM(CASE WHEN ftype = 'in' THEN amount ELSE 0 END),
       SUM(CASE WHEN ftype = 'out' THEN amount ELSE 0 END), COUNT(*)
FROM fund_journal_entries WHERE cancelled_at IS NULL
GROUP BY enterprise_id, account_id, day, fee_item_id;
