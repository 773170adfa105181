#!/usr/bin/env python3
"""Writes an Amazon settlement flat file (tab-separated, version 2) of about
LINES amount rows for the Demo Trading enterprise's Amazon.com marketplace:
orders with principal, commission and FBA fee rows across a month, a refund
now and then, and the summary total equal to the rows' sum.

    make_settlement.py LINES OUT [SETTLEMENT_ID]
"""
import random
import sys

lines = int(sys.argv[1])
out = sys.argv[2]
ref = sys.argv[3] if len(sys.argv) > 3 else "9900000001"
rng = random.Random(20261213)
header = ("settlement-id\tsettlement-start-date\tsettlement-end-date\tdeposit-date\ttotal-amount\t"
          "currency\ttransaction-type\torder-id\tmerchant-order-id\tadjustment-id\tshipment-id\t"
          "marketplace-name\tamount-type\tamount-description\tamount\tfulfillment-id\tposted-date\t"
          "posted-date-time\torder-item-code\tmerchant-order-item-id\tmerchant-adjustment-item-id\t"
          "sku\tquantity-purchased\tpromotion-id")
rows = []
total = 0
n = 0
order = 0
while n < lines:
    order += 1
    sku = "KV-%s-%03d" % (("LUM", "KES", "NOR", "AUR", "TDW")[order % 5], order % 150 + 1)
    day = 1 + order % 30
    posted = "2024-06-%02d %02d:%02d:%02d UTC" % (day, rng.randrange(24), rng.randrange(60), rng.randrange(60))
    oid = "113-%07d-%07d" % (order % 10000000, rng.randrange(10000000))
    price = rng.randrange(999, 8999)
    parts = [("Order", "ItemPrice", "Principal", price, "1"),
             ("Order", "ItemFees", "Commission", -(price * 15 // 100), ""),
             ("Order", "ItemFees", "FBAPerUnitFulfillmentFee", -rng.randrange(300, 700), "")]
    if order % 25 == 0:
        parts.append(("Refund", "ItemPrice", "Principal", -price, "1"))
    for t, at, desc, cents, qty in parts:
        total += cents
        sign = "-" if cents < 0 else ""
        amount = "%s%d.%02d" % (sign, abs(cents) // 100, abs(cents) % 100)
        rows.append("\t".join([ref, "", "", "", "", "", t, oid, "", "", "", "Amazon.com", at, desc,
                               amount, "AFN", posted[:10], posted, str(order), "", "", sku, qty, ""]))
        n += 1
sign = "-" if total < 0 else ""
summary = "\t".join([ref, "2024-06-01 00:00:00 UTC", "2024-07-01 00:00:00 UTC",
                     "2024-07-03 00:00:00 UTC",
                     "%s%d.%02d" % (sign, abs(total) // 100, abs(total) % 100), "USD"] + [""] * 18)
with open(out, "w", encoding="utf-8") as f:
    f.write(header + "\n" + summary + "\n")
    for r in rows:
        f.write(r + "\n")
print(n)
