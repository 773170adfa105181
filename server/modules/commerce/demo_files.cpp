// Real settlement flat files for the demo, in each marketplace's own
// conventions (EU number and date formats, Windows-1252 in France, Shift_JIS
// in Japan), imported through the same importer as users' files.
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "modules/commerce/demo.hpp"
#include "modules/commerce/import.hpp"

namespace korvex::commerce::demo_data {

namespace {

// The header and every data row hold these 24 tab-separated fields in this order; the summary row
// fills only the first six.
constexpr const char* kHeader =
    "settlement-id\tsettlement-start-date\tsettlement-end-date\tdeposit-date\ttotal-amount\t"
    "currency\ttransaction-type\torder-id\tmerchant-order-id\tadjustment-id\tshipment-id\t"
    "marketplace-name\tamount-type\tamount-description\tamount\tfulfillment-id\tposted-date\t"
    "posted-date-time\torder-item-code\tmerchant-order-item-id\tmerchant-adjustment-item-id\t"
    "sku\tquantity-purchased\tpromotion-id";

// Prices per US dollar in each currency (demo figures).
int64_t perDollar(const std::string& currency, int64_t usdCents) {
    // Integer arithmetic truncates. For 1999 US cents: CAD 1999*136/100 = 2718, MXN 33983, EUR
    // 1839, GBP 1579, and JPY 2998, cut down to 2900. Any currency not listed, such as USD, passes
    // through unchanged.
    if (currency == "CAD") return usdCents * 136 / 100;
    if (currency == "MXN") return usdCents * 17;
    if (currency == "EUR") return usdCents * 92 / 100;
    if (currency == "GBP") return usdCents * 79 / 100;
    if (currency == "JPY") return (usdCents * 150 / 100) / 100 * 100;  // whole yen
    return usdCents;
}

// Formats amounts, days and instants in the marketplace's conventions; `yen` drops the fraction.
struct Writer {
    const DemoMarket& m;
    bool yen;

    // Works on the absolute value and puts the sign back at the end. With `group`, separators go
    // in every three digits from the right: -123456 gives "-1.234,56" on a comma-decimals market
    // and "-1,234.56" elsewhere. For yen only `a/100` prints, so 198000 gives "1980".
    std::string amount(int64_t cents, bool group = false) const {
        bool neg = cents < 0;
        int64_t a = neg ? -cents : cents;
        std::string whole = std::to_string(a / 100);
        if (group)
            for (int pos = int(whole.size()) - 3; pos > 0; pos -= 3)
                whole.insert(size_t(pos), m.commaDecimals ? "." : ",");
        std::string s = whole;
        if (!yen) {
            char frac[4];
            std::snprintf(frac, sizeof frac, "%02d", int(a % 100));
            s += (m.commaDecimals ? "," : ".") + std::string(frac);
        }
        return (neg ? "-" : "") + s;
    }
    std::string day(const BusinessDate& d) const {
        std::string iso = d.toString();
        if (!m.commaDecimals) return iso;
        // Reorders the ISO text by fixed positions, so "2024-03-01" becomes "01.03.2024".
        return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
    }
    // Splits epoch milliseconds into a day and a time of day, always written in UTC. For example,
    // 7 hours past midnight prints as the day followed by "07:00:00 UTC".
    std::string instant(int64_t millis) const {
        int64_t secs = millis / 1000;
        auto d = BusinessDate::fromDays(int(secs / 86400));
        int64_t s = secs % 86400;
        char t[16];
        std::snprintf(t, sizeof t, "%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
        return day(d) + " " + t + " UTC";
    }
};

// One row before formatting: `amount` in hundredths of the currency, `postedAt` in epoch
// milliseconds.
struct Line {
    std::string type, orderId, merchantOrderId, adjustmentId, shipmentId, marketName, amountType,
        description;
    int64_t amount = 0;
    int64_t postedAt = 0;
    std::string orderItemCode, sku, quantity, promotionId;
};

}  // namespace

std::string mskuOf(const DemoSku& s, int region) {
    // Region 0 uses the bare SKU, region 1 appends "-EU", and any other region appends "-JP".
    return region == 0 ? s.sku : region == 1 ? s.sku + "-EU" : s.sku + "-JP";
}

std::string encodeAs(const std::string& utf8, Encoding e) {
    // UTF-8 and Auto pass the text through; Shift_JIS converts through CP932, and every other
    // encoding through CP1252.
    if (e == Encoding::Utf8 || e == Encoding::Auto) return utf8;
    iconv_t cd = iconv_open(e == Encoding::ShiftJis ? "CP932" : "CP1252", "UTF-8");
    // iconv_open answers (iconv_t)-1 on failure
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == iconv_t(-1)) throw std::runtime_error("iconv cannot encode");
    // iconv needs mutable buffers, hence the copy. The output buffer holds twice the input plus 16
    // bytes.
    std::string in = utf8, out(utf8.size() * 2 + 16, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Closed before the result check, so the descriptor is released whether the conversion
    // succeeded or threw.
    iconv_close(cd);
    if (r == size_t(-1)) throw std::runtime_error("text not representable in the file's encoding");
    // `ol` is what is left of the output buffer, so the string is cut to the bytes actually
    // written.
    out.resize(out.size() - ol);
    return out;
}

int64_t writeAndImportSettlements(db::Connection& c, int64_t ent, const DemoCatalog& cat,
                                  const BusinessDate& today, int scale, std::mt19937_64& rng,
                                  const std::filesystem::path& dir) {
    // Each marketplace is handled on its own. Starting 364 days before `today`, the code makes one
    // 14-day period after another until one would end after today. Each period's lines are
    // generated, written as a file in the market's format, imported and the file deleted.
    std::filesystem::create_directories(dir);
    auto pick = [&](int64_t lo, int64_t hi) {  // inclusive
        // Inclusive range: the modulus is hi - lo + 1.
        return lo + int64_t(rng() % uint64_t(hi - lo + 1));
    };
    BusinessDate first = today.plusDays(-364);
    int64_t imported = 0;
    int64_t orderSeq = 1000000;
    for (size_t mi = 0; mi < cat.markets.size(); ++mi) {
        const DemoMarket& m = cat.markets[mi];
        Writer w{m, std::string(m.currency) == "JPY"};
        std::vector<const DemoSku*> listed;
        // The SKUs sold on this marketplace, found by index in each SKU's `markets`.
        for (const auto& s : cat.skus)
            for (int idx : s.markets)
                if (idx == int(mi)) listed.push_back(&s);
        // Carried from one period to the next within a marketplace, and reset to 0 for each new
        // marketplace.
        int64_t reserve = 0;  // the reserve held back by the previous settlement
        for (int period = 0;; ++period) {
            BusinessDate start = first.plusDays(14 * period);
            BusinessDate end = start.plusDays(14);
            if (end > today) break;
            // Period bounds sit at 07:00 UTC on the start and end days.
            int64_t startMs = int64_t(start.days()) * 86400000 + 7 * 3600000;
            int64_t endMs = int64_t(end.days()) * 86400000 + 7 * 3600000;
            // Draws a moment from startMs up to endMs - 1001, so every posting falls inside its
            // period.
            auto when = [&] { return startMs + int64_t(rng() % uint64_t(endMs - startMs - 1000)); };
            std::vector<Line> lines;
            int orders = m.ordersPerPeriod * scale;
            // A marketplace with no listed SKUs gets no orders, but its account fees are still
            // written.
            for (int o = 0; o < orders && !listed.empty(); ++o) {
                const DemoSku& s = *listed[size_t(rng() % listed.size())];
                std::string msku = mskuOf(s, m.region);
                // One unit with odds of 8 in 10, otherwise 2 or 3.
                int64_t qty = pick(1, 10) <= 8 ? 1 : pick(2, 3);
                int64_t price = perDollar(m.currency, s.usdPrice) * qty;
                int64_t fba = perDollar(m.currency, s.usdFbaFee) * qty;
                if (w.yen) fba = fba / 100 * 100;
                // Commission is minus 15% of the price, rounded to a multiple of 100 for yen so it
                // prints whole. For a price of 2718, that is -407.
                int64_t commission = -(price * 15 / 100);
                if (w.yen) commission = commission / 100 * 100;
                char oid[32];
                std::snprintf(oid, sizeof oid, "%03d-%07lld-%07lld", 100 + int(mi) * 10 + o % 10,
                              (long long)(orderSeq % 10000000), (long long)(pick(0, 9999999)));
                ++orderSeq;
                // Japanese and French merchant order ids carry non-ASCII text, so their files
                // exercise Shift_JIS and CP1252; the others leave the id empty.
                std::string merchantOrder = m.region == 2 ? "店舗注文-" + std::to_string(orderSeq)
                                            : std::string(m.country) == "FR"
                                                ? "Commande-é-" + std::to_string(orderSeq)
                                                : "";
                std::string item = std::to_string(10000000000000LL + orderSeq);
                // Every line of one order shares this posting moment.
                int64_t t = when();
                auto add = [&](const char* type, const char* at, const char* desc, int64_t amt,
                               const std::string& quantity = "") {
                    lines.push_back({type, oid, merchantOrder, "", "", m.name, at, desc, amt, t,
                                     item, msku, quantity, ""});
                };
                add("Order", "ItemPrice", "Principal", price, std::to_string(qty));
                // US orders carry a tax line and a withheld tax line of the same size, which
                // cancel out.
                if (std::string(m.country) == "US") {
                    int64_t tax = price * 7 / 100;
                    add("Order", "ItemPrice", "Tax", tax);
                    add("Order", "ItemWithheldTax", "MarketplaceFacilitatorTax-Principal", -tax);
                }
                // A 1-in-10 shipping charge, cancelled by an equal chargeback; yen markets never
                // draw it.
                if (pick(1, 10) == 1 && !w.yen) {
                    add("Order", "ItemPrice", "Shipping", 499);
                    add("Order", "ItemFees", "ShippingChargeback", -499);
                }
                add("Order", "ItemFees", "Commission", commission);
                add("Order", "ItemFees", "FBAPerUnitFulfillmentFee", -fba);
                // A 1-in-12 promotion worth 10% of the price, written with its own promotion id.
                if (pick(1, 12) == 1) {
                    int64_t promo = -(price / 10);
                    if (w.yen) promo = promo / 100 * 100;
                    lines.push_back({"Order", oid, merchantOrder, "", "", m.name, "Promotion",
                                     "Principal", promo, t, item, msku, "", "PROMO-" + msku});
                }
                // The refund posts 1 to 5 days later but no later than endMs - 1000, so it stays
                // in the period. It reverses the principal, returns 80% of the commission and
                // keeps 20%: a commission of -407 gives back 325 and keeps -81.
                if (pick(1, 25) == 1) {  // refunded later in the period
                    int64_t rt = std::min(endMs - 1000, t + int64_t(pick(1, 5)) * 86400000);
                    std::string adj = "ADJ-" + std::to_string(orderSeq);
                    int64_t back = -commission * 80 / 100, kept = commission * 20 / 100;
                    if (w.yen) back = back / 100 * 100, kept = kept / 100 * 100;
                    // Quantity is written only on the principal line, as with the order's own
                    // principal.
                    for (auto [at, desc, amt] : {std::tuple{"ItemPrice", "Principal", -price},
                                                 std::tuple{"ItemFees", "Commission", back},
                                                 std::tuple{"ItemFees", "RefundCommission", kept}})
                        lines.push_back(
                            {"Refund", oid, merchantOrder, adj, "", m.name, at, desc, amt, rt, item,
                             msku, at == std::string("ItemPrice") ? std::to_string(qty) : "", ""});
                }
            }
            // Fees of the account, without an order.
            auto fee = [&](const char* type, const char* at, const char* desc, int64_t usdCents,
                           const std::string& sku = "") {
                // Account fees are given in US cents, converted to the market's currency, carry no
                // order id and post at a random moment in the period.
                int64_t a = perDollar(m.currency, usdCents);
                if (w.yen) a = a / 100 * 100;
                lines.push_back({type, "", "", "", "", "", at, desc, a, when(), "", sku, "", ""});
            };
            // Advertising grows with the number of orders: each order adds 150 to 400 US cents of
            // cost.
            int64_t adv = -int64_t(orders) * pick(150, 400);
            fee("other-transaction", "Cost of Advertising", "TransactionTotalAmount", adv);
            // Storage, and the subscription on the US market, come only in periods that start in
            // the first 14 days of a month.
            if (start.day() <= 14) {
                fee("other-transaction", "other-transaction", "Storage Fee",
                    -pick(2000, 9000) * scale);
                if (m.region == 0 && std::string(m.country) == "US")
                    fee("other-transaction", "other-transaction", "Subscription Fee", -3999);
            }
            // Further fees appear by period number: every sixth period from 3, every third from 1,
            // every fifth from 2 and every eighth from 5.
            if (period % 6 == 3)
                fee("other-transaction", "other-transaction", "StorageRenewalBilling",
                    -pick(1000, 6000) * scale);
            if (period % 3 == 1)
                fee("other-transaction", "other-transaction", "CouponRedemptionFee",
                    -60 * pick(2, 12));
            if (period % 5 == 2 && !listed.empty())
                fee("other-transaction", "FBA Inventory Reimbursement", "WAREHOUSE_DAMAGE",
                    pick(800, 4000), mskuOf(*listed[size_t(rng() % listed.size())], m.region));
            if (period % 8 == 5)
                fee("other-transaction", "other-transaction", "DisposalComplete", -pick(100, 900));
            // A combination the category table does not know, written only once in the whole demo,
            // which is why the demo test expects a single "other" line.
            if (period == 11 && mi == 0)  // a combination the table does not know
                fee("other-transaction", "other-transaction", "PaidServicesFee", -1500);
            // The reserve: last period's released, a new one held.
            if (reserve != 0)
                lines.push_back({"other-transaction", "", "", "", "", "", "other-transaction",
                                 "Previous Reserve Amount Balance", reserve, startMs + 1000, "", "",
                                 "", ""});
            // Before this sum, a nonzero reserve from last period was added back as a positive
            // line. Then 5% of this period's sum, when positive, is held back: 100000 reserves
            // 5000, written as -5000 just before the end and released as +5000 at the start of the
            // next period.
            int64_t sales = 0;
            for (const auto& l : lines) sales += l.amount;
            reserve = sales > 0 ? sales / 20 : 0;
            if (w.yen) reserve = reserve / 100 * 100;
            if (reserve != 0)
                lines.push_back({"other-transaction", "", "", "", "", "", "other-transaction",
                                 "Current Reserve Amount", -reserve, endMs - 1000, "", "", "", ""});
            // Summed after the reserve line, so the summary's total-amount equals the sum of the
            // rows, which the importer checks.
            int64_t total = 0;
            for (const auto& l : lines) total += l.amount;

            // Unique per marketplace and period, for example 20000001003 for marketplace 1 in
            // period 3.
            std::string ref = std::to_string(20000000000LL + int64_t(mi) * 1000 + period);
            std::string text = std::string(kHeader) + "\n";
            // The summary row holds the settlement dates, a deposit date two days after the end,
            // and the total with grouping.
            text += ref + "\t" + w.instant(startMs) + "\t" + w.instant(endMs) + "\t" +
                    w.instant(endMs + 2 * 86400000) + "\t" + w.amount(total, true) + "\t" +
                    m.currency + "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n";
            for (const auto& l : lines) {
                // The posted date is the UTC day of the line's moment, in the market's day format.
                auto posted = BusinessDate::fromDays(int(l.postedAt / 86400000));
                text += ref + "\t\t\t\t\t\t" + l.type + "\t" + l.orderId + "\t" +
                        l.merchantOrderId + "\t" + l.adjustmentId + "\t" + l.shipmentId + "\t" +
                        l.marketName + "\t" + l.amountType + "\t" + l.description + "\t" +
                        w.amount(l.amount) + "\t" + (l.orderId.empty() ? "" : "AFN") + "\t" +
                        w.day(posted) + "\t" + w.instant(l.postedAt) + "\t" + l.orderItemCode +
                        "\t\t\t" + l.sku + "\t" + l.quantity + "\t" + l.promotionId + "\n";
            }
            auto path = dir / (std::string("settlement-") + m.country + "-" + ref + ".txt");
            {
                std::ofstream out(path, std::ios::binary);
                // European UTF-8 files get a fixed three-byte prefix written raw, ahead of the
                // encoded text.
                if (m.encoding == Encoding::Utf8 && m.region == 1) out << "\xEF\xBB\xBF";
                out << encodeAs(text, m.encoding);
                // Checked inside the block, so a failed write throws before the file is reopened
                // for reading.
                if (!out) throw std::runtime_error("cannot write " + path.string());
            }
            std::ifstream in(path, std::ios::binary);
            ImportOptions opt;
            opt.sourceName = path.filename().string();
            // Imported with the same importer as users' files, with no replace. Any result that
            // writes nothing throws with the first problem, leaving the file in `dir`.
            auto report = importSettlementFile(c, ent, in, opt);
            if (!report.written())
                throw std::runtime_error("demo settlement " + ref + " refused: " +
                                         (report.problems.empty() ? "" : report.problems.front()));
            // Counts the rows the importer reports, not the lines generated here.
            imported += report.rows;
            in.close();
            std::filesystem::remove(path);
        }
    }
    return imported;
}

}  // namespace korvex::commerce::demo_data
