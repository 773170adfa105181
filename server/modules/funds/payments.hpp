// Payment forms (payment requests from purchasing), the domain: intake,
// review, payment through the journal, void with refund, payment method
// changes, remarks and the payment pool. Plain types in, a value or a Refusal
// out; no HTTP.
//
// Every batch call is all or nothing: one form in the wrong state refuses the
// whole call and changes nothing. State changes are conditional updates
// ("... WHERE status = expected") checked by their row count inside the
// transaction that also books the money, so two payers pressing Pay on the
// same form at once cannot both pay it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"

namespace korvex::funds {

inline constexpr const char* kNoForm = "请款单不存在";
inline constexpr const char* kNoPayAccount = "付款账户不存在";

// A form as the lists and the detail show it.
struct FormView {
    int64_t id = 0;
    std::string number;
    std::optional<std::string> purnumber, methodName;
    std::optional<int64_t> methodId;
    int status = 0;
    Money price;
    std::string currency;
    std::string creatorName;
    int64_t createdAt = 0;  // epoch milliseconds, as the other stamps
    std::optional<std::string> auditorName;
    std::optional<int64_t> auditedAt, paidAt;
    std::optional<std::string> remark, supplierId, supplierName;
    std::optional<int64_t> payAccountId;
    std::optional<std::string> payAccountName, estimatedPayDate, image, mname, sku;
    bool voided = false;
};

struct FormLine {
    int64_t id = 0;
    std::string project;
    Money amount;
    int64_t createdAt = 0;
    std::optional<std::string> sku, mname, image;
};

struct FormDetail {
    FormView form;
    std::vector<FormLine> lines;
};
Outcome<FormDetail> formDetail(db::Database& db, int64_t enterpriseId, int64_t id);

// The print data of forms: one item per line of each form, forms in the
// order asked. NotFound for a form that is not the enterprise's.
struct FormPrintLine {
    FormView form;  // number, purnumber, creatorName, createdAt, methodName
    FormLine line;
};
Outcome<std::vector<FormPrintLine>> formPrintLines(db::Database& db, int64_t enterpriseId,
                                                   const std::vector<int64_t>& ids);

// Pending → approved.
Outcome<void> approveForms(db::Database& db, int64_t enterpriseId, int64_t userId,
                           const std::vector<int64_t>& ids);
// A pending form is rejected (only with the review right: Forbidden
// otherwise), an approved one voided (nothing was paid), a paid one voided
// and its payment refunded into the account it left.
Outcome<void> returnForms(db::Database& db, int64_t enterpriseId, int64_t userId, bool mayReview,
                          const std::vector<int64_t>& ids);
// Approved → paid: the form's own account, else the default account of its
// payment method, pays it in the journal. Conflict without such an account,
// or when it is archived or of another currency.
Outcome<void> payForms(db::Database& db, int64_t enterpriseId, int64_t userId,
                       const std::vector<int64_t>& ids);
// Pending or approved forms get a payment method and, optionally, a paying
// account of that method (Invalid otherwise) in the form's currency.
Outcome<void> changePayMethod(db::Database& db, int64_t enterpriseId,
                              const std::vector<int64_t>& ids, int64_t methodId,
                              std::optional<int64_t> payAccountId);
// An empty remark clears it.
Outcome<void> setFormRemark(db::Database& db, int64_t enterpriseId, int64_t id,
                            const std::string& remark);

// A payment request submitted by purchasing.
struct IntakeLine {
    std::string project;
    std::optional<std::string> sku, mname, image;
    Money amount;
};
struct IntakeInput {
    std::optional<std::string> externalId;
    std::string purnumber;
    std::optional<std::string> supplierId, supplierName, remark;
    std::string currency;  // CNY only for now
    std::optional<BusinessDate> estimatedPayDate;
    std::optional<int64_t> methodId, payAccountId;
    std::vector<IntakeLine> lines;  // 1..200
};
struct IntakeResult {
    int64_t id = 0;
    std::string number;
    bool duplicate = false;  // the externalId was seen: the form made then
};
// The form already made for an externalId, if any.
std::optional<IntakeResult> intakeSeen(db::Database& db, int64_t enterpriseId,
                                       const std::string& externalId);
Outcome<IntakeResult> intakeForm(db::Database& db, int64_t enterpriseId, int64_t userId,
                                 const IntakeInput& in);

// Approved, unpaid forms grouped by supplier, the largest sum first (forms
// without a supplier form one group).
struct PoolGroup {
    std::optional<std::string> supplierId, supplierName;
    Money amount;
    std::vector<FormView> forms;
};
struct PaymentPool {
    int64_t count = 0;
    Money amount;
    int64_t suppliers = 0;
    std::vector<PoolGroup> groups;
};
PaymentPool paymentPool(db::Database& db, int64_t enterpriseId,
                        const std::optional<std::string>& search);

}  // namespace korvex::funds
