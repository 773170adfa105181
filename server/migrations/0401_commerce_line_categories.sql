-- The seeded settlement line categories (enterprise_id 0): the common
-- transaction-type × amount-type × amount-description combinations of
-- Amazon settlement files. "*" matches any value; lookups try the exact
-- row, then amount-description "*", then transaction-type "*".
-- A refund's item price is a refund; fees given back with it stay in
-- their fee category (a commission refund lowers the commission).
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemPrice', 'Principal', 'principal');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemPrice', 'Shipping', 'shipping');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemPrice', 'GiftWrap', 'shipping');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemPrice', 'Tax', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemPrice', 'ShippingTax', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemPrice', 'GiftWrapTax', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemWithheldTax', '*', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'Commission', 'commission');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'VariableClosingFee', 'commission');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'FixedClosingFee', 'commission');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'FBAPerUnitFulfillmentFee', 'fba_fees');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'FBAPerOrderFulfillmentFee', 'fba_fees');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'FBAWeightBasedFee', 'fba_fees');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'ShippingChargeback', 'shipping');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'GiftwrapChargeback', 'shipping');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'ItemFees', 'ShippingHB', 'shipping');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Order', 'Promotion', '*', 'promotion');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemPrice', '*', 'refund');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemPrice', 'Tax', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemPrice', 'ShippingTax', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemPrice', 'GiftWrapTax', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemWithheldTax', '*', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemFees', 'Commission', 'commission');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemFees', 'RefundCommission', 'commission');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemFees', 'VariableClosingFee', 'commission');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemFees', 'ShippingChargeback', 'shipping');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'ItemFees', 'GiftwrapChargeback', 'shipping');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Refund', 'Promotion', '*', 'promotion');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Chargeback Refund', 'ItemPrice', '*', 'refund');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'Chargeback Refund', 'ItemFees', '*', 'commission');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'A-to-z Guarantee Claim', 'ItemPrice', '*', 'refund');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'A-to-z Guarantee Claim', 'ItemFees', '*', 'commission');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'FBA Inventory Reimbursement', '*', 'reimbursement');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'Storage Fee', 'storage');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'StorageFee', 'storage');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'StorageRenewalBilling', 'long_term_storage');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'FBALongTermStorageFee', 'long_term_storage');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'DisposalComplete', 'disposal');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'RemovalComplete', 'disposal');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'Current Reserve Amount', 'reserve');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'Previous Reserve Amount Balance', 'reserve');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'ReserveDebit', 'reserve');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'ReserveCredit', 'reserve');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'Subscription Fee', 'other');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'FBAInboundTransportationFee', 'fba_fees');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'FBAInboundConvenienceFee', 'fba_fees');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'Shipping label purchase', 'shipping');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'CouponRedemptionFee', 'coupon');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'CouponPerformanceFee', 'coupon');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'LightningDealFee', 'promotion');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'VineEnrollmentFee', 'promotion');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'TaxWithholding', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, 'other-transaction', 'other-transaction', 'MiscAdjustment', 'reimbursement');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, '*', 'Cost of Advertising', '*', 'advertising');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, '*', 'ItemWithheldTax', '*', 'tax');
INSERT INTO com_line_categories (enterprise_id, transaction_type, amount_type, amount_description, category) VALUES (0, '*', 'Coupon Redemption Fee', '*', 'coupon');
