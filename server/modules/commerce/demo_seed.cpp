// The commerce part of the demo enterprise: an Amazon seller with a North
// America shop (US, CA, MX), a Europe shop (DE, FR, IT, ES, UK) and a Japan
// shop, plus Shopify, eBay and its own web shop; about 150 SKUs of several
// brands and categories with catalog costs; a year of fortnightly
// settlements written as real flat files and imported; daily rates; channel
// orders, shipments, stock, inbound batches, advertising, ad invoices,
// payment platforms, deferred transactions and 1688 bills. --scale grows the
// orders (and with them the settlement lines) and the channel orders.
#include <array>
#include <filesystem>
#include <random>

#include "common/local_time.hpp"
#include "common/time.hpp"
#include "demo/demo_rates.hpp"
#include "kit/sql.hpp"
#include "modules/commerce/demo.hpp"
#include "modules/commerce/module.hpp"
#include "modules/commerce/store.hpp"

namespace korvex::commerce {

namespace {

using demo_data::DemoCatalog;
using demo_data::DemoMarket;
using demo_data::DemoSku;

// Seeds the commerce data of one demo enterprise: shops and marketplaces, a 150-SKU catalog with
// listings, daily rates, settlement files, channel orders, shipments, stock, inbound batches, ad
// spend and invoices, payment accounts, deferred transactions and purchase bills. A Ctx holds the
// connection, the seed context, one shared random generator and the catalog built so far, and each
// seed step reads what earlier steps put into it. seedShops fills the market list, seedCatalog
// adds the SKUs, and the later steps draw SKUs and markets from both. The steps must run in the
// order seedDemo calls them, and every random value comes from the one generator, so the same seed
// yields the same data.
struct Ctx {
    // Connection that every insert, update and query of the seed steps goes through.
    db::Connection& c;
    // Seed context that supplies the enterprise id, today, the scale factor, the seed and the demo
    // user.
    const demo::SeedContext& d;
    // Single generator shared by all steps, so moving or adding a draw shifts every value drawn
    // after it.
    std::mt19937_64 rng;
    // Markets are filled by seedShops and SKUs by seedCatalog, and the later steps only read them.
    DemoCatalog cat;
    // Row ids of the inserted SKUs, pushed in the same loop as cat.skus, so index i matches
    // cat.skus[i].
    std::vector<int64_t> skuIds;
    // Draws from the inclusive range lo..hi, so pick(2, 3) yields 2 or 3; it needs hi >= lo.
    int64_t pick(int64_t lo, int64_t hi) { return lo + int64_t(rng() % uint64_t(hi - lo + 1)); }
    // 364 days before today, so first() through today spans 365 days, and the monthly steps use
    // 30-day periods counted from it.
    BusinessDate first() const { return d.today.plusDays(-364); }
};

// Creates the Amazon platform with one shop per region, an own-site group with three other shops,
// and the nine Amazon marketplaces under their regional shops.
void seedShops(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    int64_t amazon = ensurePlatform(x.c, ent, "amazon", "Amazon");
    int64_t na =
        ensureShop(x.c, ent, amazon, ensureShopGroup(x.c, ent, "北美组"), "Amazon 北美店", "NA");
    int64_t eu =
        ensureShop(x.c, ent, amazon, ensureShopGroup(x.c, ent, "欧洲组"), "Amazon 欧洲店", "EU");
    int64_t jp =
        ensureShop(x.c, ent, amazon, ensureShopGroup(x.c, ent, "日本组"), "Amazon 日本店", "JP");
    int64_t own = ensureShopGroup(x.c, ent, "独立站组");
    ensureShop(x.c, ent, ensurePlatform(x.c, ent, "shopify", "Shopify"), own, "Shopify 独立站", "");
    ensureShop(x.c, ent, ensurePlatform(x.c, ent, "ebay", "eBay"), own, "eBay 店铺", "");
    ensureShop(x.c, ent, ensurePlatform(x.c, ent, "self", "自营站"), own, "自营官网", "");
    // The fifth field is the region index (0, 1 or 2) that picks the NA, EU or JP shop below; FR
    // carries Windows1252 and JP ShiftJis, and the rest Utf8.
    x.cat.markets = {
        {"US", "Amazon.com", "USD", "America/Los_Angeles", 0, 40, false, Encoding::Utf8},
        {"CA", "Amazon.ca", "CAD", "America/Toronto", 0, 8, false, Encoding::Utf8},
        {"MX", "Amazon.com.mx", "MXN", "America/Mexico_City", 0, 4, false, Encoding::Utf8},
        {"DE", "Amazon.de", "EUR", "Europe/Berlin", 1, 20, true, Encoding::Utf8},
        {"FR", "Amazon.fr", "EUR", "Europe/Paris", 1, 8, true, Encoding::Windows1252},
        {"IT", "Amazon.it", "EUR", "Europe/Rome", 1, 6, true, Encoding::Utf8},
        {"ES", "Amazon.es", "EUR", "Europe/Madrid", 1, 6, true, Encoding::Utf8},
        {"UK", "Amazon.co.uk", "GBP", "Europe/London", 1, 12, false, Encoding::Utf8},
        {"JP", "Amazon.co.jp", "JPY", "Asia/Tokyo", 2, 12, false, Encoding::ShiftJis},
    };
    // Writes each marketplace id back into cat.markets, because listings, ads, invoices and
    // deferred rows refer to markets by this id.
    for (auto& m : x.cat.markets)
        m.id = ensureMarketplace(x.c, ent,
                                 m.region == 0   ? na
                                 : m.region == 1 ? eu
                                                 : jp,
                                 m.name, m.country, m.currency, m.timeZone);
}

// Inserts 150 SKUs with their listings, cycling brands, categories, item words, groups and owners
// by index, and records each SKU's costs, price and markets in cat.skus.
void seedCatalog(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    const std::array<const char*, 5> owners = {"张伟", "李娜", "王芳", "刘洋", "陈静"};
    const std::array<std::pair<const char*, const char*>, 5> brands = {{{"Lumora", "LUM"},
                                                                        {"Kestrel", "KES"},
                                                                        {"Nordvik", "NOR"},
                                                                        {"Aurelle", "AUR"},
                                                                        {"Tidewell", "TDW"}}};
    const std::array<const char*, 8> categories = {"厨房用品", "家居收纳", "户外运动", "宠物用品",
                                                   "数码配件", "个人护理", "办公文具", "汽车配件"};
    const std::array<const char*, 10> items = {"套装",   "收纳盒", "挂钩", "保温杯", "支架",
                                               "清洁刷", "灯带",   "背包", "垫子",   "工具包"};
    std::vector<int64_t> ownerIds, brandIds, categoryIds;
    for (const auto* o : owners) ownerIds.push_back(ensureOwner(x.c, ent, o));
    for (const auto& b : brands) brandIds.push_back(ensureBrand(x.c, ent, b.first));
    for (const auto* k : categories) categoryIds.push_back(ensureCategory(x.c, ent, k));
    // Rows ordered by id; the loop below takes the first three, so at least three shop groups must
    // exist, and seedShops creates four.
    auto groups =
        x.c.query("SELECT id FROM com_shop_groups WHERE enterprise_id = ? ORDER BY id", {ent});
    for (int i = 0; i < 150; ++i) {
        DemoSku s;
        // Brand cycles every SKU and category every three SKUs: i = 7 gives brand 2 and category
        // (7 / 3) % 8 = 2.
        size_t b = size_t(i) % brands.size(), k = size_t(i / 3) % categories.size();
        char code[32];
        std::snprintf(code, sizeof code, "KV-%s-%03d", brands[b].second, i + 1);
        s.sku = code;
        s.name =
            std::string(brands[b].first) + " " + categories[k] + items[size_t(i) % items.size()];
        s.purchaseCost = x.pick(800, 12000);
        s.freightCost = x.pick(200, 1500);
        // Two SKUs in fifty carry no catalog cost (the cost pages count them).
        bool costless = i % 50 == 17 || i % 50 == 41;
        // Always ends in 99: purchase 5000 and freight 1000 give 6000 * 26 / 71 = 2197, / 100 =
        // 21, (21 + 1) * 100 - 1 = 2199.
        s.usdPrice = ((s.purchaseCost + s.freightCost) * 26 / 71 / 100 + 1) * 100 - 1;
        s.usdFbaFee = x.pick(320, 650);
        for (int mi = 0; mi < int(x.cat.markets.size()); ++mi) {
            const auto& m = x.cat.markets[size_t(mi)];
            // US and DE list every SKU, the JP region lists about 40 in 100, and the other markets
            // about 55 in 100.
            int chance = std::string(m.country) == "US" || std::string(m.country) == "DE" ? 100
                         : m.region == 2                                                  ? 40
                                                                                          : 55;
            if (x.pick(1, 100) <= chance) s.markets.push_back(mi);
        }
        SkuInput in;
        in.sku = s.sku;
        in.name = s.name;
        in.image = "https://img.demo-trading.example/sku/" + s.sku + ".jpg";
        in.brandId = brandIds[b];
        in.categoryId = categoryIds[k];
        // Assigns groups round-robin over the first three group ids.
        in.groupId = groups.rows[size_t(i) % 3].getInt(0);
        in.ownerId = ownerIds[size_t(i) % ownerIds.size()];
        if (!costless) {
            in.purchaseCost = Money::fromUnits(s.purchaseCost);
            in.freightCost = Money::fromUnits(s.freightCost);
            in.otherCost = Money::fromUnits(x.pick(50, 300));
        }
        int64_t id = insertSku(x.c, ent, in);
        x.skuIds.push_back(id);
        for (int mi : s.markets) {
            const auto& m = x.cat.markets[size_t(mi)];
            ListingInput l;
            l.marketplaceId = m.id;
            l.skuId = id;
            // Adding the market index spreads listing owners, so one SKU's listings can have
            // different owners.
            l.ownerId = ownerIds[size_t(i + mi) % ownerIds.size()];
            l.msku = demo_data::mskuOf(s, m.region);
            char asin[16], parent[16];
            // Region letter plus 1000 + i, so SKU 5 in the EU region gets B0B0001005; 10
            // characters fit the 16-byte buffer.
            std::snprintf(asin, sizeof asin, "B0%c%07d", char('A' + m.region), 1000 + i);
            // Uses i / 3, so three consecutive SKUs share one parent per region.
            std::snprintf(parent, sizeof parent, "B0%c%07d", char('P' + m.region), 1000 + i / 3);
            l.asin = asin;
            l.parentAsin = parent;
            l.title = s.name;
            insertListing(x.c, ent, l);
        }
        x.cat.skus.push_back(std::move(s));
    }
}

// Writes one published rate per currency and day, from 30 days before first() to today, for the
// days where the demo rate table has a value, in one batch insert.
void seedRates(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    std::vector<std::vector<db::Value>> rows;
    for (BusinessDate day = x.first().plusDays(-30); day <= x.d.today; day = day.plusDays(1))
        for (const char* cur : {"USD", "CAD", "MXN", "EUR", "GBP", "JPY", "HKD", "AUD"})
            if (auto r = demo::demoDailyRatePer100(cur, day))
                rows.push_back({ent, std::string(cur), day.toString(), r->units(),
                                localMidnight(day) + 9 * 3600000 + 30 * 60000});
    kit::insertRows(x.c,
                    "INSERT INTO com_published_rates (enterprise_id, currency, day, per100, "
                    "published_at)",
                    rows);
    // The enterprise keeps its own rate for Hong Kong dollars.
    setOwnRate(x.c, ent, "HKD", Rate::of("91.50"), x.d.demoUserId);
}

// Inserts 120 channel orders per scale unit, cycling through four channels with one random SKU
// each, and passes the amount less fees as the net figure.
void seedChannelOrders(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    struct Ch {
        const char *channel, *shop, *currency;
    };
    const std::array<Ch, 4> channels = {{{"shopify", "Shopify 独立站", "USD"},
                                         {"ebay", "eBay 店铺", "USD"},
                                         {"self", "自营官网", "EUR"},
                                         {"offline", "", "CNY"}}};
    int n = 120 * x.d.scale;
    for (int i = 0; i < n; ++i) {
        // Channel is i % 4, so each channel gets every fourth order.
        const auto& ch = channels[size_t(i) % channels.size()];
        const auto& s = x.cat.skus[size_t(x.pick(0, int64_t(x.cat.skus.size()) - 1))];
        ChannelOrderIn o;
        o.externalId = "demo-co-" + std::to_string(i + 1);
        o.channel = ch.channel;
        // Offline orders are numbered XS-…, the rest CO-…, from 500000 upwards.
        o.orderNo = std::string(ch.channel == std::string("offline") ? "XS" : "CO") + "-" +
                    std::to_string(500000 + i);
        o.shop = ch.shop;
        o.marketplaceName = ch.shop;
        o.orderDate = x.first().plusDays(int(x.pick(0, 364)));
        int64_t qty = x.pick(1, 3);
        int64_t price =
            ch.currency == std::string("CNY") ? (s.purchaseCost + s.freightCost) * 2 : s.usdPrice;
        o.amount = Money::fromUnits(price * qty);
        o.currency = ch.currency;
        // eBay takes 13% and the others 4%, truncated: amount 4398 gives a fee of 175.
        o.feeAmount = Money::fromUnits(price * qty *
                                       int64_t(ch.channel == std::string("ebay") ? 13 : 4) / 100);
        o.status = "completed";
        // The i % 7 test comes first, so i = 77 is unsettled, not partial.
        o.settleStatus = i % 7 == 0 ? "unsettled" : i % 11 == 0 ? "partial" : "settled";
        o.lines.push_back({s.sku, qty, o.amount});
        // The offline channel has no shop name, so it is inserted with no shop id.
        std::optional<int64_t> shop = o.shop.empty() ? std::nullopt : shopByName(x.c, ent, o.shop);
        insertChannelOrder(x.c, ent, o, shop, o.amount - o.feeAmount);
    }
}

// Seeds 36 monthly FBA shipments, two or three inbound batches per SKU at the SZ-LH warehouse, and
// a month-end stock snapshot of every warehouse.
void seedSupply(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    const std::array<std::pair<const char*, int>, 3> fba = {
        {{"FBA-US", 0}, {"FBA-DE", 1}, {"FBA-JP", 2}}};
    // Monthly first-leg shipments to each FBA warehouse.
    for (int month = 0; month < 12; ++month)
        for (const auto& [code, region] : fba) {
            ShipmentIn s;
            s.externalId = "demo-ship-" + std::to_string(month) + "-" + code;
            // Takes characters 4 and 5 of the code, so FBA-US in month 0 becomes FBAUS-2400.
            s.shipNo = std::string("FBA") + code[4] + code[5] + "-" + std::to_string(2400 + month);
            s.channelName = region == 0 ? "美森快船" : region == 1 ? "中欧铁路" : "日本海运";
            s.carrierName = region == 0 ? "Matson" : region == 1 ? "DB Schenker" : "NYK Line";
            s.warehouseCode = code;
            s.freightCurrency = "CNY";
            // Only the last month's shipment is in transit and has no arrival time.
            s.status = month == 11 ? "in_transit" : "arrived";
            BusinessDate shipped = x.first().plusDays(month * 30 + 3);
            s.shippedAt = localMidnight(shipped) + 10 * 3600000;
            // Arrives 14 to 28 days after shipping; the factor 86400000 is one day in ms.
            if (month != 11) s.arrivedAt = *s.shippedAt + int64_t(x.pick(14, 28)) * 86400000;
            int64_t units = 0;
            for (int k = 0; k < 8; ++k) {
                // Index range 0..149 assumes the full 150-SKU catalog; the eight draws may repeat
                // a SKU.
                const auto& sku = x.cat.skus[size_t(x.pick(0, 149))];
                int64_t q = x.pick(20, 120);
                units += q;
                s.items.push_back({sku.sku, q});
            }
            // Freight and customs are a per-unit rate times the shipment's total units.
            s.freightAmount = Money::fromUnits(units * x.pick(600, 1100));
            s.customsAmount = Money::fromUnits(units * x.pick(80, 200));
            insertShipment(x.c, ent, s, warehouseByCode(x.c, ent, code), units);
        }
    // Inbound batches at the Shenzhen warehouse: two or three per SKU.
    auto sz = warehouseByCode(x.c, ent, "SZ-LH");
    int seq = 0;
    for (size_t i = 0; i < x.cat.skus.size(); ++i) {
        const auto& s = x.cat.skus[i];
        for (int b = 0, n = int(x.pick(2, 3)); b < n; ++b) {
            InboundBatchIn in;
            in.externalId = "demo-batch-" + std::to_string(++seq);
            in.batchNo = "PC" + std::to_string(24000 + seq);
            in.warehouseCode = "SZ-LH";
            in.sku = s.sku;
            in.quantity = x.pick(50, 400);
            // The seq test leaves every fortieth batch without a unit cost; the rest cost 92% to
            // 108% of the purchase cost.
            if (s.purchaseCost > 0 && seq % 40 != 0)
                in.unitCost = Money::fromUnits(s.purchaseCost * x.pick(92, 108) / 100);
            // Batch b lands in its own 120-day window plus up to 60 days, so batch 2 falls 240 to
            // 300 days after first().
            in.inboundDate = x.first().plusDays(b * 120 + int(x.pick(0, 60)));
            in.inboundAt = localMidnight(in.inboundDate) + 14 * 3600000;
            // Only SKUs with i % 10 == 3 get an expiry, 720 days after inbound.
            if (i % 10 == 3) in.expiryDate = in.inboundDate.plusDays(720);
            insertInboundBatch(x.c, ent, in, sz);
        }
    }
    // Month-end stock of every warehouse.
    auto warehouses = x.c.query(
        "SELECT id, code, warehouse_type FROM warehouses WHERE enterprise_id = ? ORDER BY id",
        {ent});
    for (int month = 0; month < 12; ++month) {
        // Day 29 of each 30-day period; month 11 gives day 359, which is still before today.
        BusinessDate day = x.first().plusDays(month * 30 + 29);
        if (day > x.d.today) break;
        for (const auto& w : warehouses.rows) {
            StockSnapshotIn snap;
            snap.externalId = "demo-stock-" + w.getString(1) + "-" + day.toString();
            snap.warehouseCode = w.getString(1);
            snap.day = day;
            bool isFba = w.getString(2) == "fba";
            // Every third SKU, 50 items per snapshot.
            for (size_t i = 0; i < x.cat.skus.size(); i += 3) {
                int64_t q = x.pick(0, 300);
                StockSnapshotIn::Item it{x.cat.skus[i].sku, q, std::nullopt, std::nullopt,
                                         std::nullopt};
                if (isFba) {
                    // FBA rows split the quantity: q = 257 gives 25 reserved and 232 fulfillable;
                    // other warehouses leave these fields empty.
                    it.reserved = q / 10;
                    it.fulfillable = q - *it.reserved;
                    it.inbound = x.pick(0, 80);
                }
                snap.items.push_back(std::move(it));
            }
            insertStockSnapshot(x.c, ent, snap, w.getInt(0));
        }
    }
}

// Inserts three weekly ad campaigns per marketplace for SKUs listed there, then monthly ad
// invoices per marketplace.
void seedAdvertising(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    std::vector<std::vector<db::Value>> rows;
    int seq = 0;
    for (const auto& m : x.cat.markets) {
        std::vector<const DemoSku*> listed;
        for (const auto& s : x.cat.skus)
            for (int mi : s.markets)
                if (x.cat.markets[size_t(mi)].id == m.id) listed.push_back(&s);
        for (BusinessDate day = x.first(); day <= x.d.today; day = day.plusDays(7))
            for (int camp = 0; camp < 3 && !listed.empty(); ++camp) {
                const auto& s = *listed[size_t(x.pick(0, int64_t(listed.size()) - 1))];
                // JPY spend is scaled by 150 and cut to whole hundreds: 2345 becomes 351750, then
                // 351700.
                int64_t spend = x.pick(2000, 15000) * (std::string(m.currency) == "JPY" ? 150 : 1);
                if (std::string(m.currency) == "JPY") spend = spend / 100 * 100;
                int64_t clicks = x.pick(40, 400);
                // Impressions are 20 to 60 per click, ad sales 2.5 to 6 times spend, and ad units
                // a sixth to a twelfth of clicks; the asin is left null.
                rows.push_back({ent, "demo-ad-" + std::to_string(++seq), m.id, day.toString(),
                                std::string("CAMP-") + m.country + "-" + std::to_string(camp + 1),
                                std::string(camp == 0   ? "自动广告"
                                            : camp == 1 ? "品牌词"
                                                        : "竞品词") +
                                    " " + m.country,
                                demo_data::mskuOf(s, m.region), db::null(), spend,
                                std::string(m.currency), clicks * x.pick(20, 60), clicks,
                                spend * x.pick(25, 60) / 10, clicks / x.pick(6, 12), nowMillis()});
            }
    }
    kit::insertRows(x.c,
                    "INSERT INTO com_ad_spend (enterprise_id, external_id, marketplace_id, day, "
                    "campaign_id, campaign_name, sku, asin, spend, currency, impressions, clicks, "
                    "ad_sales, ad_units, created_at)",
                    rows);
    // Monthly advertising invoices per marketplace.
    int n = 0;
    for (const auto& m : x.cat.markets)
        for (int month = 0; month < 12; ++month) {
            // Periods are 30 days long; the first one that would end after today stops that
            // market's invoices.
            BusinessDate start = x.first().plusDays(month * 30), end = start.plusDays(29);
            if (end > x.d.today) break;
            // Invoices ending within the last 30 days are pending; of the older ones only month 4
            // is overdue and carries a note.
            std::string status = end.plusDays(30) > x.d.today ? "pending"
                                 : month % 9 == 4             ? "overdue"
                                                              : "paid";
            // Invoice numbers share one counter across markets, so they are unique per enterprise.
            int64_t amount = x.pick(30000, 180000) * (std::string(m.currency) == "JPY" ? 150 : 1);
            x.c.exec(
                "INSERT INTO com_ad_invoices (enterprise_id, invoice_number, marketplace_id, "
                "marketplace_name, billing_period_start, billing_period_end, issue_date, due_date, "
                "amount, currency, status, notes, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {ent, std::string(m.country) + "-INV-" + std::to_string(60000 + ++n), m.id,
                 std::string(m.name), start.toString(), end.toString(), end.plusDays(1).toString(),
                 end.plusDays(31).toString(), amount, std::string(m.currency), status,
                 status == "overdue" ? db::Value(std::string("信用卡扣款失败，待重新支付"))
                                     : db::null(),
                 nowMillis(), nowMillis()});
        }
}

// Creates four payment accounts and, for settlements with a positive total, a payout record in the
// account of the matching currency, then sets account balances.
void seedPayments(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    struct Acc {
        const char *platform, *name, *no, *currency;
    };
    const std::array<Acc, 4> accs = {{{"worldfirst", "万里汇美元账户", "WF-8820-1031", "USD"},
                                      {"lianlian", "连连欧元账户", "LL-5521-0087", "EUR"},
                                      {"pingpong", "PingPong 英镑日元账户", "PP-7710-3356", "GBP"},
                                      {"payoneer", "Payoneer 备用账户", "PY-4410-9001", "USD"}}};
    std::map<std::string, int64_t> accountOf;
    for (const auto& a : accs) {
        int64_t id = x.c.insert(
            "INSERT INTO com_pay_accounts (enterprise_id, platform, account_name, account_no, "
            "currency, balance, status, remark, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, 0, ?, NULL, ?, ?)",
            {ent, std::string(a.platform), std::string(a.name), std::string(a.no),
             std::string(a.currency),
             std::string(a.platform == std::string("payoneer") ? "inactive" : "active"),
             nowMillis(), nowMillis()});
        // The first account of a currency wins, so USD payouts go to the first USD account, never
        // the inactive one.
        if (!accountOf.count(a.currency)) accountOf[a.currency] = id;
    }
    // Every positive settlement is paid out to the account of its currency,
    // except the latest ones (still on their way).
    std::map<int64_t, int64_t> balance;
    int seq = 0;
    for (const auto& s : settlementList(x.c, ent)) {
        if (s.totalAmount <= Money()) continue;
        // CAD and MXN settle into the USD account and JPY into the GBP account; the others use
        // their own currency.
        std::string cur = s.currency == "CAD" || s.currency == "MXN" ? "USD"
                          : s.currency == "JPY"                      ? "GBP"
                                                                     : s.currency;
        auto acc = accountOf.find(cur);
        if (acc == accountOf.end()) continue;
        auto deposit = BusinessDate::parse(s.depositDate);
        // Skips deposits that do not parse and those within the last ten days.
        if (!deposit || *deposit > x.d.today.plusDays(-10)) continue;
        // Every ninth record stays unmatched and gets no settlement id.
        bool matched = ++seq % 9 != 0;
        x.c.exec(
            "INSERT INTO com_pay_records (enterprise_id, account_id, record_no, amount, currency, "
            "posted_at, settlement_id, reconcile_status, remark, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)",
            {ent, acc->second, "RC" + std::to_string(880000 + seq), s.totalAmount.units(),
             s.currency, deposit->plusDays(1).toString() + " 10:30:00",
             matched ? db::Value(s.id) : db::null(), std::string(matched ? "matched" : "unmatched"),
             nowMillis()});
        // Adds a tenth of the total only when the settlement currency equals the account currency,
        // so CAD, MXN and JPY payouts add zero.
        balance[acc->second] += s.currency == cur ? s.totalAmount.units() / 10 : 0;
    }
    for (const auto& [id, b] : balance)
        x.c.exec("UPDATE com_pay_accounts SET balance = ? WHERE enterprise_id = ? AND id = ?",
                 {b, ent, id});
}

// Inserts 30 deferred transactions dated within the last 20 days, each released 14 days later.
void seedDeferred(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    for (int i = 0; i < 30; ++i) {
        // Index 3 is DE and 0 is US, so every fourth row is in euros.
        const auto& m = x.cat.markets[size_t(i) % 4 == 3 ? 3 : 0];
        const auto& s = x.cat.skus[size_t(x.pick(0, 149))];
        // Two rows in three are refunds of the negated price; the rest are small negative amounts
        // from -3000 to -200.
        bool refund = i % 3 != 2;
        BusinessDate day = x.d.today.plusDays(-int(x.pick(0, 20)));
        // Euro price is 92% of the USD price: 2199 gives 2023.
        int64_t price = std::string(m.currency) == "EUR" ? s.usdPrice * 92 / 100 : s.usdPrice;
        int64_t amt = refund ? -price : x.pick(-3000, -200);
        x.c.exec(
            "INSERT INTO com_deferred_transactions (enterprise_id, external_id, marketplace_id, "
            "transaction_type, amount_description, order_id, sku, asin, amount, currency, "
            "local_date, release_date, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ent, "demo-deferred-" + std::to_string(i + 1), m.id,
             std::string(refund ? "Refund" : "OtherTransaction"),
             std::string(refund ? "Principal" : "FBA Inventory Fee"),
             "112-" + std::to_string(3000000 + i * 7919) + "-" + std::to_string(1000000 + i),
             demo_data::mskuOf(s, m.region), db::null(), amt, std::string(m.currency),
             day.toString(), day.plusDays(14).toString(), nowMillis()});
    }
}

// Inserts one purchase bill per 30-day period with its orders, partial refunds, repayment and some
// recharge refunds.
void seedPurchaseBills(Ctx& x) {
    int64_t ent = x.d.enterpriseId;
    for (int month = 0; month < 12; ++month) {
        BusinessDate billDate = x.first().plusDays(month * 30 + 27);
        if (billDate > x.d.today) break;
        int orders = int(x.pick(8, 16));
        // Amount starts at 0 and is set after the loop, once the net total of the orders is known.
        int64_t bill = x.c.insert(
            "INSERT INTO com_purchase_bills (enterprise_id, platform, buyer_account, bill_date, "
            "amount, order_count, pay_date, exported_at, source_name, created_at) "
            "VALUES (?, '1688', ?, ?, 0, ?, ?, ?, ?, ?)",
            {ent, std::string("demo_trading_buyer"), billDate.toString(), int64_t(orders),
             billDate.plusDays(10).toString(), localMidnight(billDate.plusDays(1)) + 9 * 3600000,
             "1688-账单-" + billDate.toString() + ".xlsx", nowMillis()});
        int64_t total = 0;
        for (int o = 0; o < orders; ++o) {
            int64_t pay = x.pick(20000, 600000);
            // Orders 3 and 10 of each bill get a refund of a tenth of their payment.
            bool refund = o % 7 == 3;
            int64_t paidAt = localMidnight(billDate.plusDays(-int(x.pick(1, 28)))) + 11 * 3600000;
            // Month * 1000 + o keeps order numbers unique across bills while a bill has fewer than
            // 1000 orders.
            std::string orderNo = std::to_string(3100000000000000LL + month * 1000 + o);
            x.c.exec(
                "INSERT INTO com_purchase_bill_orders (enterprise_id, bill_id, order_no, name, "
                "paid_at, pay_amount, confirm_amount, confirmed_at, pay_type, has_refund, "
                "refund_amount, remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {ent, bill, orderNo, x.cat.skus[size_t(x.pick(0, 149))].name + " 批量采购", paidAt,
                 pay, pay, paidAt + 5 * 86400000, std::string("账期支付"), int64_t(refund ? 1 : 0),
                 refund ? db::Value(pay / 10) : db::null(),
                 o % 11 == 5 ? db::Value(std::string("确认收货金额与采购单不符")) : db::null()});
            if (refund)
                x.c.exec(
                    "INSERT INTO com_purchase_bill_refunds (enterprise_id, bill_id, order_no, "
                    "name, "
                    "pay_amount, refunded_at, amount, refund_type, refund_to) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {ent, bill, orderNo, std::string("部分退款"), pay, paidAt + 7 * 86400000,
                     pay / 10, std::string("仅退款"), std::string("账期额度")});
            // Net of refunds: pay 100000 with a refund adds 90000.
            total += pay - (refund ? pay / 10 : 0);
        }
        // Repays the whole net total ten days after the bill date.
        x.c.exec(
            "INSERT INTO com_purchase_bill_repayments (enterprise_id, bill_id, repaid_at, method, "
            "repay_type, amount) VALUES (?, ?, ?, ?, ?, ?)",
            {ent, bill, localMidnight(billDate.plusDays(10)) + 15 * 3600000, std::string("支付宝"),
             std::string("账期还款"), total});
        // Months 1, 5 and 9 also get a recharge refund.
        if (month % 4 == 1)
            x.c.exec(
                "INSERT INTO com_purchase_bill_recharge_refunds (enterprise_id, bill_id, "
                "refunded_at, amount, refund_to, alipay_number) VALUES (?, ?, ?, ?, ?, ?)",
                {ent, bill, localMidnight(billDate.plusDays(3)) + 16 * 3600000, x.pick(1000, 20000),
                 std::string("支付宝余额"), "2024" + std::to_string(88000000000LL + month)});
        x.c.exec("UPDATE com_purchase_bills SET amount = ? WHERE enterprise_id = ? AND id = ?",
                 {total, ent, bill});
    }
}

}  // namespace

// Runs the seed steps in dependency order: shops before the catalog, the catalog before
// settlements, and settlements before payments, which read them back.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx) {
    // Offsetting the seed by 4000 gives this step its own random sequence from the shared seed.
    Ctx x{c, ctx, std::mt19937_64(ctx.seed + 4000), {}, {}};
    seedShops(x);
    seedCatalog(x);
    seedRates(x);
    // Name includes the enterprise id and the current time, so repeated seeding gets separate
    // directories.
    auto dir = std::filesystem::temp_directory_path() /
               ("korvex-demo-settlements-" + std::to_string(ctx.enterpriseId) + "-" +
                std::to_string(nowMillis()));
    // Removes the settlement files whether the import succeeds or throws, and rethrows the error.
    try {
        demo_data::writeAndImportSettlements(c, ctx.enterpriseId, x.cat, ctx.today, ctx.scale,
                                             x.rng, dir);
    } catch (...) {
        std::filesystem::remove_all(dir);
        throw;
    }
    std::filesystem::remove_all(dir);
    seedChannelOrders(x);
    seedSupply(x);
    seedAdvertising(x);
    seedPayments(x);
    seedDeferred(x);
    seedPurchaseBills(x);
}

}  // namespace korvex::commerce
