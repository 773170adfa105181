-- Commerce data: the seller's platforms, shops, marketplaces and products;
-- Amazon settlements with their lines and kept totals; exchange rates; and
-- what the seller's other systems send (channel orders, shipments, stock,
-- inbound batches, advertising, payment platforms, purchase bills).
-- Amounts are integers in cents of their currency; rates are millionths
-- (CNY per 100 units of the currency). Business days are "YYYY-MM-DD" texts,
-- months "YYYY-MM", instants epoch milliseconds.

-- Sales platforms: "amazon", "shopify", "ebay", "self" (own web shop),
-- "offline", "other".
CREATE TABLE com_platforms (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    code TEXT NOT NULL,
    name TEXT NOT NULL,
    UNIQUE (enterprise_id, code)
);

-- Shop groups ("店铺组"): how the seller groups shops and products for reports.
CREATE TABLE com_shop_groups (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    name TEXT NOT NULL,
    UNIQUE (enterprise_id, name)
);

-- A seller account on a platform (an Amazon regional account: North America,
-- Europe, Japan; a Shopify store ...).
CREATE TABLE com_shops (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    platform_id {{bigint}} NOT NULL REFERENCES com_platforms(id),
    group_id {{bigint}} REFERENCES com_shop_groups(id),
    name TEXT NOT NULL,
    region TEXT,
    seller_id TEXT,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, name)
);

-- A marketplace of a shop. name is what settlement files call it
-- ("Amazon.com", "Amazon.de"); time_zone is an IANA name, used to turn a
-- posting instant into the marketplace's local day.
CREATE TABLE com_marketplaces (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    shop_id {{bigint}} NOT NULL REFERENCES com_shops(id),
    name TEXT NOT NULL,
    country_code TEXT NOT NULL,
    currency TEXT NOT NULL,
    time_zone TEXT NOT NULL,
    UNIQUE (enterprise_id, shop_id, country_code)
);
CREATE INDEX com_marketplaces_name ON com_marketplaces(enterprise_id, name);

-- People responsible for listings ("Listing 负责人").
CREATE TABLE com_owners (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    name TEXT NOT NULL,
    UNIQUE (enterprise_id, name)
);

CREATE TABLE com_brands (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    name TEXT NOT NULL,
    UNIQUE (enterprise_id, name)
);

CREATE TABLE com_categories (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    parent_id {{bigint}} REFERENCES com_categories(id),
    name TEXT NOT NULL,
    UNIQUE (enterprise_id, name)
);

-- Local SKUs with their catalog costs per unit in CNY cents. A NULL cost is
-- unknown (never read as 0).
CREATE TABLE com_skus (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    sku TEXT NOT NULL,
    name TEXT NOT NULL,
    image TEXT,
    brand_id {{bigint}} REFERENCES com_brands(id),
    category_id {{bigint}} REFERENCES com_categories(id),
    group_id {{bigint}} REFERENCES com_shop_groups(id),
    owner_id {{bigint}} REFERENCES com_owners(id),
    purchase_cost {{bigint}},
    freight_cost {{bigint}},
    other_cost {{bigint}},
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, sku)
);

-- A listing of a local SKU on a marketplace: the marketplace SKU (MSKU, the
-- "sku" column of settlement files), ASIN and parent ASIN.
CREATE TABLE com_listings (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    marketplace_id {{bigint}} NOT NULL REFERENCES com_marketplaces(id),
    sku_id {{bigint}} REFERENCES com_skus(id),
    msku TEXT NOT NULL,
    asin TEXT,
    parent_asin TEXT,
    owner_id {{bigint}} REFERENCES com_owners(id),
    title TEXT,
    UNIQUE (enterprise_id, marketplace_id, msku)
);
CREATE INDEX com_listings_sku ON com_listings(enterprise_id, sku_id);
CREATE INDEX com_listings_asin ON com_listings(enterprise_id, asin);

-- Settlement line categories by transaction-type × amount-type ×
-- amount-description. enterprise_id 0 holds the seeded table every
-- enterprise reads; an enterprise's own rows take precedence. "*" matches
-- any value in amount_description or transaction_type.
CREATE TABLE com_line_categories (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL,
    transaction_type TEXT NOT NULL,
    amount_type TEXT NOT NULL,
    amount_description TEXT NOT NULL,
    category TEXT NOT NULL CHECK (category IN ('principal', 'commission', 'fba_fees', 'shipping',
        'promotion', 'refund', 'advertising', 'storage', 'long_term_storage', 'coupon', 'reserve',
        'reimbursement', 'disposal', 'tax', 'other')),
    UNIQUE (enterprise_id, transaction_type, amount_type, amount_description)
);

-- One imported settlement (the summary row of the flat file). content_hash
-- identifies its content: the same id with the same content is not imported
-- again. other_lines counts the lines no category matched.
CREATE TABLE com_settlements (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    settlement_ref TEXT NOT NULL,
    marketplace_id {{bigint}} NOT NULL REFERENCES com_marketplaces(id),
    start_at {{bigint}},
    end_at {{bigint}},
    deposit_at {{bigint}},
    start_date TEXT,
    end_date TEXT,
    deposit_date TEXT,
    total_amount {{bigint}} NOT NULL,
    currency TEXT NOT NULL,
    line_count {{bigint}} NOT NULL,
    other_lines {{bigint}} NOT NULL,
    content_hash TEXT NOT NULL,
    source_name TEXT,
    imported_at {{bigint}} NOT NULL,
    imported_by {{bigint}},
    replaced_at {{bigint}},
    UNIQUE (enterprise_id, settlement_ref)
);
CREATE INDEX com_settlements_end ON com_settlements(enterprise_id, end_date);

-- The lines of a settlement as in the file. amount is in the settlement's
-- currency; posted_at is the posting instant (NULL when the file gave only a
-- day); local_date is the marketplace's local day of it; marketplace_id is
-- the line's own marketplace (its marketplace-name) or the settlement's.
CREATE TABLE com_settlement_lines (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    settlement_id {{bigint}} NOT NULL REFERENCES com_settlements(id),
    row_no {{bigint}} NOT NULL,
    marketplace_id {{bigint}} NOT NULL REFERENCES com_marketplaces(id),
    transaction_type TEXT NOT NULL,
    order_id TEXT,
    merchant_order_id TEXT,
    adjustment_id TEXT,
    shipment_id TEXT,
    marketplace_name TEXT,
    amount_type TEXT NOT NULL,
    amount_description TEXT NOT NULL,
    amount {{bigint}} NOT NULL,
    currency TEXT NOT NULL,
    fulfillment_id TEXT,
    posted_date TEXT,
    posted_at {{bigint}},
    local_date TEXT NOT NULL,
    order_item_code TEXT,
    merchant_order_item_id TEXT,
    merchant_adjustment_item_id TEXT,
    sku TEXT NOT NULL,
    quantity {{bigint}},
    promotion_id TEXT,
    category TEXT NOT NULL
);
CREATE INDEX com_settlement_lines_settlement ON com_settlement_lines(enterprise_id, settlement_id);
CREATE INDEX com_settlement_lines_day ON com_settlement_lines(enterprise_id, local_date);
CREATE INDEX com_settlement_lines_order ON com_settlement_lines(enterprise_id, order_id);

-- Kept totals of the settlement lines, written in the transaction that
-- writes or removes the lines: per marketplace, marketplace SKU ('' for
-- lines without one), local month, category and currency ...
CREATE TABLE com_month_totals (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    marketplace_id {{bigint}} NOT NULL REFERENCES com_marketplaces(id),
    sku TEXT NOT NULL,
    month TEXT NOT NULL,
    category TEXT NOT NULL,
    currency TEXT NOT NULL,
    amount {{bigint}} NOT NULL,
    quantity {{bigint}} NOT NULL,
    lines {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, marketplace_id, sku, month, category, currency)
);
CREATE INDEX com_month_totals_month ON com_month_totals(enterprise_id, month);

-- ... and per marketplace, local day, category and currency (no SKU: the day
-- reports are trends and dashboards).
CREATE TABLE com_day_totals (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    marketplace_id {{bigint}} NOT NULL REFERENCES com_marketplaces(id),
    day TEXT NOT NULL,
    category TEXT NOT NULL,
    currency TEXT NOT NULL,
    amount {{bigint}} NOT NULL,
    quantity {{bigint}} NOT NULL,
    lines {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, marketplace_id, day, category, currency)
);
CREATE INDEX com_day_totals_day ON com_day_totals(enterprise_id, day);

-- Amazon transactions held back from release (refunds and other
-- transactions); released_date is set once they are released.
CREATE TABLE com_deferred_transactions (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    external_id TEXT NOT NULL,
    marketplace_id {{bigint}} NOT NULL REFERENCES com_marketplaces(id),
    transaction_type TEXT NOT NULL,
    amount_description TEXT,
    order_id TEXT,
    merchant_order_id TEXT,
    sku TEXT,
    asin TEXT,
    amount {{bigint}} NOT NULL,
    currency TEXT NOT NULL,
    posted_at {{bigint}},
    local_date TEXT NOT NULL,
    release_date TEXT,
    released_date TEXT,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, external_id)
);
CREATE INDEX com_deferred_day ON com_deferred_transactions(enterprise_id, local_date);

-- Published daily rates: CNY per 100 units of the currency (millionths).
-- Each enterprise holds its copy of the published table.
CREATE TABLE com_published_rates (
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    currency TEXT NOT NULL,
    day TEXT NOT NULL,
    per100 {{bigint}} NOT NULL CHECK (per100 > 0),
    published_at {{bigint}} NOT NULL,
    PRIMARY KEY (enterprise_id, currency, day)
);

-- The enterprise's own current rate per currency (CNY per 100 units); when
-- set it is used instead of the published rate.
CREATE TABLE com_own_rates (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    currency TEXT NOT NULL,
    per100 {{bigint}} NOT NULL CHECK (per100 > 0),
    updated_at {{bigint}} NOT NULL,
    updated_by {{bigint}},
    UNIQUE (enterprise_id, currency)
);

-- Orders of other sales channels. channel: "shopify", "ebay", "self",
-- "offline", "other"; settle_status: "unsettled", "settled", "partial".
CREATE TABLE com_channel_orders (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    external_id TEXT,
    channel TEXT NOT NULL,
    shop_id {{bigint}} REFERENCES com_shops(id),
    order_no TEXT NOT NULL,
    marketplace_name TEXT,
    order_date TEXT,
    amount {{bigint}} NOT NULL,
    currency TEXT NOT NULL,
    fee_amount {{bigint}} NOT NULL,
    net_amount {{bigint}} NOT NULL,
    status TEXT NOT NULL,
    settle_status TEXT NOT NULL,
    remark TEXT,
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL
);
CREATE UNIQUE INDEX com_channel_orders_external ON com_channel_orders(enterprise_id, external_id);
CREATE INDEX com_channel_orders_date ON com_channel_orders(enterprise_id, order_date);

CREATE TABLE com_channel_order_lines (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    order_id {{bigint}} NOT NULL REFERENCES com_channel_orders(id),
    sku TEXT NOT NULL,
    sku_id {{bigint}} REFERENCES com_skus(id),
    quantity {{bigint}} NOT NULL,
    amount {{bigint}} NOT NULL
);
CREATE INDEX com_channel_order_lines_order ON com_channel_order_lines(enterprise_id, order_id);

-- Supply shipments (first leg): freight and customs in freight_currency.
CREATE TABLE com_shipments (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    external_id TEXT NOT NULL,
    ship_no TEXT NOT NULL,
    channel_name TEXT,
    carrier_name TEXT,
    warehouse_id {{bigint}} REFERENCES warehouses(id),
    total_quantity {{bigint}} NOT NULL,
    freight_amount {{bigint}} NOT NULL,
    customs_amount {{bigint}} NOT NULL,
    freight_currency TEXT NOT NULL,
    status TEXT NOT NULL,
    shipped_at {{bigint}},
    arrived_at {{bigint}},
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, external_id),
    UNIQUE (enterprise_id, ship_no)
);

CREATE TABLE com_shipment_items (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    shipment_id {{bigint}} NOT NULL REFERENCES com_shipments(id),
    sku TEXT NOT NULL,
    sku_id {{bigint}} REFERENCES com_skus(id),
    quantity {{bigint}} NOT NULL
);
CREATE INDEX com_shipment_items_shipment ON com_shipment_items(enterprise_id, shipment_id);

-- Stock of one warehouse (own or FBA) on one day; a later snapshot of the
-- same warehouse and day replaces the earlier one.
CREATE TABLE com_stock_snapshots (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    external_id TEXT NOT NULL,
    warehouse_id {{bigint}} NOT NULL REFERENCES warehouses(id),
    day TEXT NOT NULL,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, external_id),
    UNIQUE (enterprise_id, warehouse_id, day)
);

CREATE TABLE com_stock_items (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    snapshot_id {{bigint}} NOT NULL REFERENCES com_stock_snapshots(id),
    sku TEXT NOT NULL,
    sku_id {{bigint}} REFERENCES com_skus(id),
    quantity {{bigint}} NOT NULL,
    fulfillable {{bigint}},
    reserved {{bigint}},
    inbound {{bigint}}
);
CREATE INDEX com_stock_items_snapshot ON com_stock_items(enterprise_id, snapshot_id);
CREATE INDEX com_stock_items_sku ON com_stock_items(enterprise_id, sku);

-- Inbound batches: what a unit of the batch cost (CNY cents), first in first
-- out.
CREATE TABLE com_inbound_batches (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    external_id TEXT NOT NULL,
    batch_no TEXT NOT NULL,
    warehouse_id {{bigint}} REFERENCES warehouses(id),
    sku TEXT NOT NULL,
    sku_id {{bigint}} REFERENCES com_skus(id),
    quantity {{bigint}} NOT NULL CHECK (quantity > 0),
    unit_cost {{bigint}},
    inbound_at {{bigint}} NOT NULL,
    inbound_date TEXT NOT NULL,
    expiry_date TEXT,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, external_id),
    UNIQUE (enterprise_id, batch_no, sku)
);
CREATE INDEX com_inbound_batches_sku ON com_inbound_batches(enterprise_id, sku, inbound_at);

-- Advertising spend per marketplace, day, campaign and advertised SKU.
CREATE TABLE com_ad_spend (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    external_id TEXT NOT NULL,
    marketplace_id {{bigint}} NOT NULL REFERENCES com_marketplaces(id),
    day TEXT NOT NULL,
    campaign_id TEXT,
    campaign_name TEXT,
    sku TEXT,
    asin TEXT,
    spend {{bigint}} NOT NULL,
    currency TEXT NOT NULL,
    impressions {{bigint}},
    clicks {{bigint}},
    ad_sales {{bigint}},
    ad_units {{bigint}},
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, external_id)
);
CREATE INDEX com_ad_spend_day ON com_ad_spend(enterprise_id, day);

-- Amazon advertising invoices. status: "pending", "paid", "overdue".
CREATE TABLE com_ad_invoices (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    invoice_number TEXT NOT NULL,
    marketplace_id {{bigint}} REFERENCES com_marketplaces(id),
    marketplace_name TEXT,
    billing_period_start TEXT,
    billing_period_end TEXT,
    issue_date TEXT,
    due_date TEXT,
    amount {{bigint}} NOT NULL,
    currency TEXT NOT NULL,
    status TEXT NOT NULL,
    notes TEXT,
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, invoice_number)
);

-- Accounts at payment platforms. platform: "worldfirst", "lianlian",
-- "pingpong", "payoneer", "other"; status "active" or "inactive".
CREATE TABLE com_pay_accounts (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    platform TEXT NOT NULL,
    account_name TEXT NOT NULL,
    account_no TEXT,
    currency TEXT NOT NULL,
    balance {{bigint}} NOT NULL,
    status TEXT NOT NULL,
    remark TEXT,
    created_at {{bigint}} NOT NULL,
    updated_at {{bigint}} NOT NULL
);

-- Money movements on those accounts; settlement_id links a payout to the
-- settlement it pays (reconcile_status "matched").
CREATE TABLE com_pay_records (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    account_id {{bigint}} NOT NULL REFERENCES com_pay_accounts(id),
    record_no TEXT,
    amount {{bigint}} NOT NULL,
    currency TEXT NOT NULL,
    posted_at TEXT,
    settlement_id {{bigint}} REFERENCES com_settlements(id),
    reconcile_status TEXT NOT NULL,
    remark TEXT,
    created_at {{bigint}} NOT NULL
);
CREATE INDEX com_pay_records_account ON com_pay_records(enterprise_id, account_id);
CREATE INDEX com_pay_records_settlement ON com_pay_records(enterprise_id, settlement_id);

-- Purchase-platform bills (1688): one row per imported billing period, with
-- the four record kinds of its billing-detail file. Amounts in CNY cents.
CREATE TABLE com_purchase_bills (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    platform TEXT NOT NULL,
    buyer_account TEXT NOT NULL,
    bill_date TEXT NOT NULL,
    amount {{bigint}} NOT NULL,
    order_count {{bigint}} NOT NULL,
    pay_date TEXT,
    exported_at {{bigint}},
    source_name TEXT,
    created_at {{bigint}} NOT NULL,
    UNIQUE (enterprise_id, platform, buyer_account, bill_date)
);

CREATE TABLE com_purchase_bill_orders (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    bill_id {{bigint}} NOT NULL REFERENCES com_purchase_bills(id),
    order_no TEXT NOT NULL,
    name TEXT,
    paid_at {{bigint}},
    pay_amount {{bigint}} NOT NULL,
    confirm_amount {{bigint}},
    confirmed_at {{bigint}},
    pay_type TEXT,
    has_refund INTEGER NOT NULL DEFAULT 0,
    refund_amount {{bigint}},
    remark TEXT
);
CREATE INDEX com_purchase_bill_orders_bill ON com_purchase_bill_orders(enterprise_id, bill_id);

CREATE TABLE com_purchase_bill_repayments (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    bill_id {{bigint}} NOT NULL REFERENCES com_purchase_bills(id),
    repaid_at {{bigint}},
    method TEXT,
    repay_type TEXT,
    amount {{bigint}} NOT NULL
);
CREATE INDEX com_purchase_bill_repayments_bill ON com_purchase_bill_repayments(enterprise_id, bill_id);

CREATE TABLE com_purchase_bill_refunds (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    bill_id {{bigint}} NOT NULL REFERENCES com_purchase_bills(id),
    order_no TEXT,
    name TEXT,
    pay_amount {{bigint}},
    refunded_at {{bigint}},
    amount {{bigint}} NOT NULL,
    refund_type TEXT,
    refund_to TEXT
);
CREATE INDEX com_purchase_bill_refunds_bill ON com_purchase_bill_refunds(enterprise_id, bill_id);

CREATE TABLE com_purchase_bill_recharge_refunds (
    id {{id}},
    enterprise_id {{bigint}} NOT NULL REFERENCES enterprises(id),
    bill_id {{bigint}} NOT NULL REFERENCES com_purchase_bills(id),
    refunded_at {{bigint}},
    amount {{bigint}} NOT NULL,
    refund_to TEXT,
    alipay_number TEXT
);
CREATE INDEX com_purchase_bill_recharge_bill ON com_purchase_bill_recharge_refunds(enterprise_id, bill_id);
