/*
 * Imports one settlement flat file inside a savepoint, so a refused import leaves no rows behind.
 * The header row maps column names to positions, the first data row fixes the settlement's
 * reference, currency, total and dates, and every later row becomes a SettlementLine that is
 * checked, classified, fed into a content hash and buffered. Buffered lines are written in batches
 * only once the settlement's marketplace is known, because that marketplace supplies each line's
 * default marketplace and time zone. finish then checks that the rows sum to the total and
 * compares the hash with any settlement already stored under the same reference. Any refusal is
 * thrown as Refuse, and importSettlementFile turns it into a refused report.
 */
#include "modules/commerce/import.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>

#include "modules/commerce/local_zone.hpp"
#include "modules/commerce/rules.hpp"
#include "modules/commerce/store.hpp"

namespace korvex::commerce {

// Refused leaves the switch and reaches the shared final return, so any value not matched by a
// case also yields "refused".
const char* statusText(ImportStatus s) {
    switch (s) {
        case ImportStatus::Imported:
            return "imported";
        case ImportStatus::Replaced:
            return "replaced";
        case ImportStatus::AlreadyImported:
            return "already imported";
        case ImportStatus::Refused:
            break;
    }
    return "refused";
}

namespace {

// Once the marketplace is known, readRow writes the buffered lines each time this many have
// gathered.
constexpr size_t kBatch = 1000;
// Only this many problem texts are kept in the list; problemCount keeps counting past it.
constexpr size_t kMaxListed = 20;

// The flat file's columns this import reads.
enum Col {
    SettlementId,
    StartDate,
    EndDate,
    DepositDate,
    TotalAmount,
    Currency,
    TransactionType,
    OrderId,
    MerchantOrderId,
    AdjustmentId,
    ShipmentId,
    MarketplaceName,
    AmountType,
    AmountDescription,
    Amount,
    FulfillmentId,
    PostedDate,
    PostedDateTime,
    OrderItemCode,
    MerchantOrderItemId,
    MerchantAdjustmentItemId,
    Sku,
    QuantityPurchased,
    PromotionId,
    kColumnCount
};

// Indexed by Col, so the order here must match the enum; readHeader compares each lowercased
// header cell against these names.
constexpr const char* kColumnNames[kColumnCount] = {"settlement-id",
                                                    "settlement-start-date",
                                                    "settlement-end-date",
                                                    "deposit-date",
                                                    "total-amount",
                                                    "currency",
                                                    "transaction-type",
                                                    "order-id",
                                                    "merchant-order-id",
                                                    "adjustment-id",
                                                    "shipment-id",
                                                    "marketplace-name",
                                                    "amount-type",
                                                    "amount-description",
                                                    "amount",
                                                    "fulfillment-id",
                                                    "posted-date",
                                                    "posted-date-time",
                                                    "order-item-code",
                                                    "merchant-order-item-id",
                                                    "merchant-adjustment-item-id",
                                                    "sku",
                                                    "quantity-purchased",
                                                    "promotion-id"};

// Without any of these columns readHeader refuses the file; the posting date is checked separately
// because either posted-date or posted-date-time is enough.
constexpr Col kRequired[] = {SettlementId, TotalAmount,       Currency, TransactionType,
                             AmountType,   AmountDescription, Amount};

std::string lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which the C library does not accept.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    return s;
}

// Strips any number of spaces and double quotes from both ends, so both "\"x\"" and " x " become
// "x"; quotes inside the value stay.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '"')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '"')) s.remove_suffix(1);
    return s;
}

// The views point into `line` and are valid only while it stays unchanged; n tabs give n+1 fields,
// so "a\tb\t" yields "a", "b" and "".
void splitTabs(const std::string& line, std::vector<std::string_view>& out) {
    out.clear();
    std::string_view s(line);
    for (size_t start = 0;;) {
        size_t tab = s.find('\t', start);
        // With no further tab, the length is npos and substr takes the rest of the line.
        out.push_back(trimmed(s.substr(start, tab == std::string_view::npos ? tab : tab - start)));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
}

std::string withLine(int64_t line, const std::string& what) {
    return "第 " + std::to_string(line) + " 行：" + what;
}

// SHA-256 over the normalised content, so that the same settlement written
// in another encoding or number format counts as the same content.
class ContentHash {
  public:
    // The context is freed by EVP_MD_CTX_free through the unique_ptr, and it is set up for SHA-256
    // before any field is fed in.
    ContentHash() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr);
    }
    void field(std::string_view s) {
        EVP_DigestUpdate(ctx_.get(), s.data(), s.size());
        // A separator follows every field, so the field boundaries count toward the digest: fields
        // "ab","c" and "a","bc" give different hashes.
        EVP_DigestUpdate(ctx_.get(), "\x1f", 1);
    }
    // Integers are hashed as their decimal text, so amounts enter as a count of units rather than
    // as written in the file.
    void field(int64_t v) { field(std::to_string(v)); }
    void endRow() { EVP_DigestUpdate(ctx_.get(), "\x1e", 1); }
    // Finalising consumes the digest, so finish calls this once, after every row has been fed; the
    // result is two lowercase hex digits per byte, 64 characters for SHA-256.
    std::string hex() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(ctx_.get(), md, &n);
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned i = 0; i < n; ++i) {
            out += digits[md[i] >> 4];
            out += digits[md[i] & 15];
        }
        return out;
    }

  private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
};

// A refusal that leaves the import (and rolls its savepoint back).
struct Refuse {
    // An empty message means the reasons are already in the problem list, or that the result is
    // already imported; importSettlementFile then adds no text.
    std::string message;
};

// Holds the state of one import. The connection and options are held by reference and must outlive
// it, and run may be called only once.
class Importer {
  public:
    Importer(db::Connection& c, int64_t ent, const ImportOptions& o)
        : c_(c), ent_(ent), opt_(o), classifier_(categoryRules(c, ent)) {
        for (auto& m : marketplaces(c, ent))
            if (m.platformCode == "amazon" && (o.shop.empty() || m.shopName == o.shop))
                markets_.push_back(std::move(m));
        if (!o.shop.empty() && markets_.empty())
            throw Refuse{"没有名为“" + o.shop + "”的 Amazon 店铺"};
    }

    // Steps run in a fixed order: header, summary, amount rows, then finish. Progress is reported
    // whenever the reader's line number is a multiple of 10,000, and once more at the end with the
    // final count.
    void run(std::istream& in, ImportReport& report) {
        TextLines lines(in, opt_.encoding);
        report.encoding = encodingName(lines.encoding());
        std::string line;
        if (!nextLine(lines, line)) throw Refuse{"文件是空的"};
        readHeader(line);
        if (!nextLine(lines, line)) throw Refuse{"文件没有结算汇总行"};
        readSummary(lines.lineNo(), line, report);
        std::vector<std::string_view> f;
        while (nextLine(lines, line)) {
            splitTabs(line, f);
            readRow(lines.lineNo(), f);
            if (opt_.progress && lines.lineNo() % 10000 == 0) opt_.progress(lines.lineNo());
        }
        if (opt_.progress) opt_.progress(lines.lineNo());
        finish(report);
    }

    std::vector<std::string> problems;
    int64_t problemCount = 0;

  private:
    // Lines holding only spaces and tabs are skipped, so a blank line after the header is not read
    // as the summary row; decoding errors from the reader become refusals.
    bool nextLine(TextLines& lines, std::string& line) {
        for (;;) {
            try {
                if (!lines.next(line)) return false;
            } catch (const std::runtime_error& e) {
                throw Refuse{std::string("文件编码不符：") + e.what()};
            }
            if (line.find_first_not_of(" \t") != std::string::npos) return true;
        }
    }

    // Every problem is counted, but only the first kMaxListed are kept as text.
    void problem(std::string text) {
        ++problemCount;
        if (problems.size() < kMaxListed) problems.push_back(std::move(text));
    }

    // Gives an empty view when the column was absent from the header (index -1) or the row has
    // fewer cells than the header.
    std::string_view at(const std::vector<std::string_view>& f, Col col) const {
        int i = index_[col];
        return i >= 0 && size_t(i) < f.size() ? f[size_t(i)] : std::string_view();
    }

    // Matching ignores case and surrounding quotes. When a name repeats, its first occurrence
    // wins, and unknown columns are ignored. If both posting-date columns are absent, the message
    // names posted-date-time.
    void readHeader(const std::string& line) {
        std::vector<std::string_view> f;
        splitTabs(line, f);
        std::fill(std::begin(index_), std::end(index_), -1);
        for (size_t i = 0; i < f.size(); ++i) {
            std::string name = lower(std::string(f[i]));
            for (int col = 0; col < kColumnCount; ++col)
                if (name == kColumnNames[col] && index_[col] < 0) index_[col] = int(i);
        }
        std::string missing;
        for (Col col : kRequired)
            if (index_[col] < 0)
                missing += (missing.empty() ? "" : "、") + std::string(kColumnNames[col]);
        if (index_[PostedDate] < 0 && index_[PostedDateTime] < 0)
            missing += (missing.empty() ? "" : "、") + std::string("posted-date-time");
        if (!missing.empty()) throw Refuse{"第 1 行（表头）缺少列：" + missing};
    }

    // An empty cell counts as no date and is not a problem. A bare day becomes midnight UTC in
    // milliseconds, days() times 86,400,000. An invalid value is recorded as a problem and yields
    // nullopt, so reading continues and later problems can still be listed.
    std::optional<int64_t> summaryInstant(int64_t lineNo, std::string_view text, const char* name) {
        if (text.empty()) return std::nullopt;
        auto t = parseFileInstant(text);
        if (!t) {
            if (auto d = parseFileDay(text)) return int64_t(d->days()) * 86400000;
            problem(
                withLine(lineNo, std::string(name) + "“" + std::string(text) + "”不是有效的日期"));
        }
        return t;
    }

    // The summary row must carry a settlement-id and a total-amount and must have no
    // transaction-type; this is how it is told apart from an amount row.
    void readSummary(int64_t lineNo, const std::string& line, ImportReport& report) {
        std::vector<std::string_view> f;
        splitTabs(line, f);
        settlement_.ref = std::string(at(f, SettlementId));
        settlement_.currency = std::string(at(f, Currency));
        report.settlementRef = settlement_.ref;
        report.currency = settlement_.currency;
        if (settlement_.ref.empty() || at(f, TotalAmount).empty() ||
            !at(f, TransactionType).empty())
            throw Refuse{withLine(
                lineNo, "第一行数据必须是结算汇总（settlement-id、total-amount、currency）")};
        if (settlement_.currency.size() != 3)
            throw Refuse{withLine(lineNo, "币种“" + settlement_.currency + "”无效")};
        // References longer than 64 characters are refused.
        if (settlement_.ref.size() > 64) throw Refuse{withLine(lineNo, "settlement-id 过长")};
        // EUR files of the continental marketplaces write "1.234,56".
        mark_ = settlement_.currency == "EUR" ? DecimalMark::Comma : DecimalMark::Point;
        // Parsed with the decimal mark chosen above; every amount row later uses the same mark.
        auto total = parseFileAmount(at(f, TotalAmount), mark_);
        if (!total)
            throw Refuse{withLine(
                lineNo, "total-amount“" + std::string(at(f, TotalAmount)) + "”不是有效金额")};
        settlement_.totalAmount = *total;
        report.total = *total;
        settlement_.startAt = summaryInstant(lineNo, at(f, StartDate), "settlement-start-date");
        settlement_.endAt = summaryInstant(lineNo, at(f, EndDate), "settlement-end-date");
        settlement_.depositAt = summaryInstant(lineNo, at(f, DepositDate), "deposit-date");
        // The summary starts the hash; absent dates enter as -1, so a missing date and an empty
        // one hash alike.
        hash_.field(settlement_.ref);
        hash_.field(settlement_.currency);
        hash_.field(settlement_.totalAmount.units());
        for (const auto& t : {settlement_.startAt, settlement_.endAt, settlement_.depositAt})
            hash_.field(t.value_or(-1));
        hash_.endRow();

        existing_ = settlementByRef(c_, ent_, settlement_.ref);
        // Lines are buffered and written only for a new settlement or when replacing; otherwise
        // the file is still read fully so that finish can compare hashes.
        writing_ = !existing_ || opt_.replace;
        // One marketplace of this currency decides at once; otherwise the
        // first line naming a marketplace does.
        std::vector<const Marketplace*> same;
        for (const auto& m : markets_)
            if (m.currency == settlement_.currency) same.push_back(&m);
        if (same.size() == 1) settle(*same[0]);
    }

    // Results are cached by lowercased name, unknown names included as nullptr. Ambiguous names
    // are not cached, so once market_ is set a later row can resolve them. With several matches
    // and market_ set, the entry whose shop matches market_ is chosen; if none matches, the first
    // entry is.
    const Marketplace* marketNamed(std::string_view name) {
        if (name.empty()) return nullptr;
        auto key = lower(std::string(name));
        auto hit = byName_.find(key);
        if (hit != byName_.end()) return hit->second;
        const Marketplace* found = nullptr;
        int count = 0;
        for (const auto& m : markets_)
            if (lower(m.name) == key) {
                ++count;
                // The shop of the settlement's marketplace wins when several sell there.
                if (!found || (market_ && m.shopId == market_->shopId)) found = &m;
            }
        if (count > 1 && !market_) {
            // Several shops sell there and nothing yet tells which one this is.
            ambiguous_ = std::string(name);
            return nullptr;
        }
        byName_[key] = found;
        return found;
    }

    // Buffered lines could not be written while the marketplace was unknown; this writes them now.
    void settle(const Marketplace& m) {
        market_ = &m;
        settlement_.marketplaceId = m.id;
        flushPending();
    }

    // Zones are cached per marketplace id, and a bad zone name refuses the import. An id that is
    // not loaded throws logic_error, which is not a Refuse, so importSettlementFile rolls back and
    // rethrows it.
    const LocalZone& zoneOf(int64_t marketplaceId) {
        auto it = zones_.find(marketplaceId);
        if (it != zones_.end()) return it->second;
        for (const auto& m : markets_)
            if (m.id == marketplaceId) {
                auto z = LocalZone::named(m.timeZone);
                if (!z) throw Refuse{"站点“" + m.name + "”的时区“" + m.timeZone + "”无效"};
                return zones_.emplace(marketplaceId, *z).first->second;
            }
        throw std::logic_error("marketplace not loaded");
    }

    void readRow(int64_t lineNo, const std::vector<std::string_view>& f) {
        ++rows_;
        // A row with an empty settlement-id is accepted as part of this settlement.
        if (at(f, SettlementId) != settlement_.ref && !at(f, SettlementId).empty()) {
            problem(withLine(lineNo, "属于另一个结算（" + std::string(at(f, SettlementId)) + "）"));
            return;
        }
        SettlementLine l;
        l.rowNo = lineNo;
        l.transactionType = at(f, TransactionType);
        l.amountType = at(f, AmountType);
        l.amountDescription = at(f, AmountDescription);
        auto amount = parseFileAmount(at(f, Amount), mark_);
        if (!amount) {
            problem(withLine(lineNo, "金额“" + std::string(at(f, Amount)) + "”不是有效金额"));
            return;
        }
        l.amount = *amount;
        // The sum is added before the later checks; any later problem refuses the import, so the
        // sum is only compared when every row passed.
        sum_ += *amount;
        l.currency = settlement_.currency;
        l.postedDate = at(f, PostedDate);
        std::string_view postedTime = at(f, PostedDateTime);
        std::optional<BusinessDate> postedDay;
        // With a time present, the local day is set in flushPending, once the line's marketplace
        // zone is known; without a time, posted-date is taken as the local day as written.
        if (!postedTime.empty()) {
            l.postedAt = parseFileInstant(postedTime);
            if (!l.postedAt) {
                problem(withLine(
                    lineNo, "posted-date-time“" + std::string(postedTime) + "”不是有效的时间"));
                return;
            }
        } else {
            postedDay = parseFileDay(l.postedDate);
            if (!postedDay) {
                problem(withLine(lineNo, l.postedDate.empty()
                                             ? std::string("没有过账日期")
                                             : "posted-date“" + l.postedDate + "”不是有效的日期"));
                return;
            }
            l.localDate = *postedDay;
        }
        std::string_view qty = at(f, QuantityPurchased);
        if (!qty.empty()) {
            int64_t q = 0;
            // Only digits are allowed, fewer than ten of them, so signs, decimals and inner spaces
            // are refused and the value (at most 999,999,999) cannot overflow.
            bool ok = qty.size() < 10;
            for (char ch : qty) ok = ok && ch >= '0' && ch <= '9';
            if (!ok) {
                problem(withLine(lineNo, "quantity-purchased“" + std::string(qty) + "”不是整数"));
                return;
            }
            for (char ch : qty) q = q * 10 + (ch - '0');
            l.quantity = q;
        }
        l.orderId = at(f, OrderId);
        l.merchantOrderId = at(f, MerchantOrderId);
        l.adjustmentId = at(f, AdjustmentId);
        l.shipmentId = at(f, ShipmentId);
        l.marketplaceName = at(f, MarketplaceName);
        l.fulfillmentId = at(f, FulfillmentId);
        l.orderItemCode = at(f, OrderItemCode);
        l.merchantOrderItemId = at(f, MerchantOrderItemId);
        l.merchantAdjustmentItemId = at(f, MerchantAdjustmentItemId);
        l.sku = at(f, Sku);
        l.promotionId = at(f, PromotionId);
        // Rows that no rule classifies go to the other category and are counted for the report.
        if (auto cat = classifier_.classify(l.transactionType, l.amountType, l.amountDescription)) {
            l.category = *cat;
        } else {
            l.category = kOtherCategory;
            ++otherLines_;
        }
        // Fields are hashed in a fixed order; changing the order or the set changes every new
        // hash, so files stored earlier would no longer match as already imported. Derived values
        // such as the category or local day are not hashed.
        for (const std::string* s :
             {&l.transactionType, &l.orderId, &l.merchantOrderId, &l.adjustmentId, &l.shipmentId,
              &l.marketplaceName, &l.amountType, &l.amountDescription, &l.fulfillmentId,
              &l.postedDate, &l.orderItemCode, &l.merchantOrderItemId, &l.merchantAdjustmentItemId,
              &l.sku, &l.promotionId})
            hash_.field(*s);
        hash_.field(l.amount.units());
        hash_.field(l.postedAt.value_or(-1));
        hash_.field(l.quantity.value_or(-1));
        hash_.endRow();

        if (const auto* m = marketNamed(l.marketplaceName)) {
            l.marketplaceId = m->id;
            // When the currency did not settle the marketplace, the first row with a recognised
            // marketplace name does.
            if (!market_) settle(*m);
        }
        // Once any problem is recorded, buffering stops, because the import will be refused
        // anyway.
        if (!writing_ || problemCount > 0) return;
        pending_.push_back(std::move(l));
        // Until the marketplace is known, the buffer grows past kBatch and is written only when
        // settle runs.
        if (market_ && pending_.size() >= kBatch) flushPending();
    }

    // The first write creates or clears the settlement row through begin. Lines without a
    // marketplace of their own take the settlement's, and their totals gather in delta_ until
    // finish applies them.
    void flushPending() {
        if (!writing_ || problemCount > 0 || !market_ || pending_.empty()) return;
        if (settlementId_ == 0) begin();
        for (auto& l : pending_) {
            if (l.marketplaceId == 0) l.marketplaceId = market_->id;
            if (l.postedAt) l.localDate = zoneOf(l.marketplaceId).dayOf(*l.postedAt);
            delta_.add(l);
        }
        insertLines(c_, ent_, settlementId_, pending_);
        pending_.clear();
    }

    // The settlement row the lines hang on: a new one, or the one replaced
    // (whose lines and totals go first).
    void begin() {
        if (existing_) {
            settlementId_ = existing_->id;
            removeLines(c_, ent_, settlementId_);
        } else {
            Settlement s = settlement_;
            // The hash stays empty until finish stores the real one through updateSettlement.
            s.contentHash = "";
            settlementId_ = insertSettlement(c_, ent_, s, opt_.userId);
        }
    }

    // Order matters here. The marketplace must be known before problems are reported, the rows
    // must sum to total-amount, and only then is the hash compared. An identical hash marks the
    // file as already imported and still throws, so the savepoint undoes any lines removed or
    // written under replace.
    void finish(ImportReport& report) {
        report.rows = rows_;
        report.otherLines = otherLines_;
        if (!market_) {
            if (!ambiguous_.empty())
                throw Refuse{"有多个店铺在“" + ambiguous_ + "”销售，请指定店铺"};
            throw Refuse{"无法确定结算的站点：币种 " + settlement_.currency +
                         " 没有唯一的 Amazon 站点，且各行没有可识别的 marketplace-name"};
        }
        report.marketplace = market_->name;
        // The problems are already listed, so no extra message is added.
        if (problemCount > 0) throw Refuse{};
        if (sum_ != settlement_.totalAmount)
            throw Refuse{"各行金额合计 " + sum_.toString() + "，total-amount 为 " +
                         settlement_.totalAmount.toString() + "，相差 " +
                         (sum_ - settlement_.totalAmount).toString()};
        settlement_.contentHash = hash_.hex();
        if (existing_ && existing_->contentHash == settlement_.contentHash) {
            report.status = ImportStatus::AlreadyImported;
            throw Refuse{};
        }
        if (existing_ && !opt_.replace)
            throw Refuse{"结算 " + settlement_.ref +
                         " 已导入且内容不同；如需以此文件替换，请选择替换导入"};
        // When nothing was flushed, for example a summary-only file whose total is 0, this still
        // creates the settlement row.
        if (settlementId_ == 0) begin();
        flushPending();
        const LocalZone& zone = zoneOf(market_->id);
        // The summary's instants become local dates in the settlement marketplace's zone; absent
        // ones become empty strings.
        auto localDay = [&](const std::optional<int64_t>& t) {
            return t ? zone.dayOf(*t).toString() : std::string();
        };
        settlement_.startDate = localDay(settlement_.startAt);
        settlement_.endDate = localDay(settlement_.endAt);
        settlement_.depositDate = localDay(settlement_.depositAt);
        settlement_.id = settlementId_;
        settlement_.lineCount = rows_;
        settlement_.otherLines = otherLines_;
        settlement_.sourceName = opt_.sourceName;
        updateSettlement(c_, ent_, settlement_, opt_.userId);
        applyTotals(c_, ent_, delta_);
        report.status = existing_ ? ImportStatus::Replaced : ImportStatus::Imported;
    }

    db::Connection& c_;
    int64_t ent_;
    // References the caller's options, which must outlive the Importer.
    const ImportOptions& opt_;
    Classifier classifier_;
    std::vector<Marketplace> markets_;
    // Points into markets_, which is not changed after the constructor, so these pointers and
    // market_ stay valid.
    std::map<std::string, const Marketplace*> byName_;
    std::map<int64_t, LocalZone> zones_;
    const Marketplace* market_ = nullptr;
    std::string ambiguous_;
    // After readHeader, -1 marks a column absent from the header.
    int index_[kColumnCount] = {};
    DecimalMark mark_ = DecimalMark::Unknown;
    Settlement settlement_;
    std::optional<Settlement> existing_;
    bool writing_ = false;
    // Zero until begin has chosen or created the settlement row.
    int64_t settlementId_ = 0;
    int64_t rows_ = 0;
    int64_t otherLines_ = 0;
    Money sum_;
    ContentHash hash_;
    std::vector<SettlementLine> pending_;
    TotalsDelta delta_;
};

}  // namespace

// Two catch levels. The inner one has the Importer in scope, so its listed problems go into the
// report with the refusal message first; for example, 25 problems (20 listed) and an unknown
// marketplace give 21 listed and a count of 26. The outer one handles refusals from the
// constructor. Each path rolls back and then releases the savepoint, which leaves the caller's
// transaction usable.
ImportReport importSettlementFile(db::Connection& c, int64_t ent, std::istream& in,
                                  const ImportOptions& options) {
    ImportReport report;
    c.exec("SAVEPOINT com_import");
    try {
        Importer imp(c, ent, options);
        try {
            imp.run(in, report);
        } catch (const Refuse& r) {
            // An already imported result keeps its status and carries no problems.
            if (report.status != ImportStatus::AlreadyImported) {
                report.status = ImportStatus::Refused;
                if (!r.message.empty()) imp.problems.insert(imp.problems.begin(), r.message);
                report.problemCount = imp.problemCount + (r.message.empty() ? 0 : 1);
                report.problems = std::move(imp.problems);
            }
            c.exec("ROLLBACK TO SAVEPOINT com_import");
            c.exec("RELEASE SAVEPOINT com_import");
            return report;
        }
    } catch (const Refuse& r) {
        report.status = ImportStatus::Refused;
        report.problems = {r.message};
        report.problemCount = 1;
        c.exec("ROLLBACK TO SAVEPOINT com_import");
        c.exec("RELEASE SAVEPOINT com_import");
        return report;
    } catch (...) {
        c.exec("ROLLBACK TO SAVEPOINT com_import");
        c.exec("RELEASE SAVEPOINT com_import");
        throw;
    }
    c.exec("RELEASE SAVEPOINT com_import");
    return report;
}

ImportReport importSettlement(db::Database& db, int64_t ent, std::istream& in,
                              const ImportOptions& options) {
    ImportReport report;
    // A refusal returns normally, so the transaction completes, but the savepoint has already
    // undone that import's writes.
    db.transaction([&](db::Connection& c) { report = importSettlementFile(c, ent, in, options); });
    return report;
}

}  // namespace korvex::commerce
