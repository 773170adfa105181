/*
 * Applies the input rules for report templates and items, and runs each change in a database
 * transaction through the store functions. Submitted fields are validated first, outside any
 * transaction. Checks that need the database, such as whether the template or parent item exists,
 * run inside the transaction before the write. Each public change runs inside attempt, and a
 * unique-key violation becomes a conflict refusal naming the code. Listing templates first makes
 * sure the enterprise has the standard templates.
 */
#include "modules/books/templates.hpp"

#include <algorithm>
#include <iterator>

#include "modules/books/formula.hpp"
#include "modules/books/standard_templates.hpp"

namespace korvex::books {

// ---- Standard templates -----------------------------------------------------

void seedStandardTemplates(db::Connection& c, int64_t eid) {
    // Writes the marker and then every standard template without checking for existing codes,
    // unlike ensureStandardTemplates below.
    store::markStandardTemplatesGiven(c, eid);
    for (const auto& t : standardTemplates()) store::insertStandardTemplate(c, eid, t);
}

void ensureStandardTemplates(db::Database& db, int64_t eid) {
    bool given = false;
    // Asked on every report call: one statement, no transaction around it.
    db.withConnection([&](db::Connection& c) { given = store::standardTemplatesGiven(c, eid); });
    if (given) return;
    try {
        db.transaction([&](db::Connection& c) {
            // The marker is written first, so a concurrent run collides on it before any template
            // is written.
            store::markStandardTemplatesGiven(c, eid);
            for (const auto& t : standardTemplates()) {
                // A template code the enterprise already uses is skipped, and that template is
                // left as it is.
                if (store::templateByCode(c, eid, t.code)) continue;
                store::insertStandardTemplate(c, eid, t);
            }
        });
    } catch (const db::DbError& e) {
        if (!e.isUniqueViolation()) throw;  // another request did it first
    }
}

// ---- Templates --------------------------------------------------------------

namespace {

// The four values accepted for a template's type.
const char* kTemplateTypes[] = {"BALANCE_SHEET", "INCOME_STATEMENT", "CASH_FLOW", "EQUITY_CHANGE"};

store::Template templateOf(const TemplateInput& in) {
    // Missing fields are refused in the order name, code, type, so a request lacking all three is
    // refused for the name.
    if (!in.name) refuseInvalid("请输入模板名称");
    if (!in.code) refuseInvalid("请输入模板编码");
    if (!in.type) refuseInvalid("请选择模板类型");
    if (std::find(std::begin(kTemplateTypes), std::end(kTemplateTypes), *in.type) ==
        std::end(kTemplateTypes))
        refuseInvalid("模板类型只能是资产负债表、利润表、现金流量表或所有者权益变动表");
    // size() counts the bytes of the std::string, not characters, so multi-byte text reaches these
    // limits sooner.
    if (in.code->size() > 64) refuseInvalid("模板编码不能超过 64 个字符");
    if (in.name->size() > 200) refuseInvalid("模板名称过长");
    store::Template t;
    t.name = *in.name;
    t.code = *in.code;
    t.type = *in.type;
    t.description = in.description.value_or("");
    if (t.description.size() > 2000) refuseInvalid("模板描述过长");
    // An omitted flag means enabled, which is stored as 1.
    t.status = in.enabled.value_or(true) ? 1 : 0;
    return t;
}

}  // namespace

Outcome<store::TemplatePage> listTemplates(db::Database& db, int64_t eid,
                                           const std::optional<std::string>& nameContains,
                                           int64_t pageSize, int64_t offset) {
    // Runs before the read, so an enterprise's first listing already includes the standard
    // templates.
    ensureStandardTemplates(db, eid);
    store::TemplatePage page;
    db.transaction(
        [&](db::Connection& c) { page = store::templates(c, eid, nameContains, pageSize, offset); },
        false);
    return page;
}

Outcome<int64_t> saveTemplate(db::Database& db, int64_t eid, const TemplateInput& in, bool update) {
    return attempt([&] {
        // Validation happens before any transaction opens.
        auto t = templateOf(in);
        try {
            db.transaction([&](db::Connection& c) {
                if (update) {
                    if (!in.templateId) refuseInvalid("templateId 不能为空");
                    // For an update, the id comes from the input and is checked against this
                    // enterprise before the write.
                    t.id = *in.templateId;
                    if (!store::templateExists(c, eid, t.id)) refuseNotFound("报表模板不存在");
                    store::updateTemplate(c, eid, t);
                } else {
                    // For an insert, the new id replaces the default 0 and is what the caller
                    // receives.
                    t.id = store::insertTemplate(c, eid, t);
                }
            });
        } catch (const db::DbError& e) {
            // A unique violation becomes a conflict naming the submitted code; any other database
            // error is rethrown.
            if (e.isUniqueViolation()) refuseConflict("模板编码“" + t.code + "”已存在");
            throw;
        }
        return t.id;
    });
}

Outcome<void> deleteTemplate(db::Database& db, int64_t eid, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            // Zero template rows deleted means the id is not this enterprise's template.
            if (store::deleteTemplate(c, eid, id) == 0) refuseNotFound("报表模板不存在");
        });
    });
}

// ---- Items ------------------------------------------------------------------

namespace {

bool oneOf(const std::string& v, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (v == a) return true;
    return false;
}

ReportItem itemOf(const ItemInput& in) {
    if (!in.code) refuseInvalid("项目编码不能为空");
    if (!in.name) refuseInvalid("项目名称不能为空");
    if (in.code->size() > 64) refuseInvalid("项目编码不能超过 64 个字符");
    if (in.name->size() > 200) refuseInvalid("项目名称过长");
    ReportItem it;
    it.code = *in.code;
    it.name = *in.name;
    it.parentCode = in.parentCode.value_or("");
    // A parent code of "0" is treated the same as no parent.
    if (it.parentCode == "0") it.parentCode.clear();
    it.level = in.level.value_or("1");
    // Levels are compared as text, so "01" is refused.
    if (!oneOf(it.level, {"1", "2", "3", "4"})) refuseInvalid("项目级别只能是 1 到 4");
    it.dataType = in.dataType.value_or("DIRECT");
    if (!oneOf(it.dataType, {"GROUP", "DIRECT", "FORMULA"}))
        refuseInvalid("数据类型只能是 GROUP、DIRECT 或 FORMULA");
    it.formulaType = in.formulaType.value_or("DIRECT");
    if (!oneOf(it.formulaType, {"DIRECT", "FORMULA", "CUSTOM", "CALCULATED"}))
        refuseInvalid("计算类型只能是 DIRECT、FORMULA、CUSTOM 或 CALCULATED");
    it.rule = in.rule.value_or("");
    if (it.rule.size() > 4000) refuseInvalid("公式过长");
    // Items that sum their children skip the formula check. Every other item's rule is parsed,
    // empty text included.
    if (!it.sumsChildren()) {
        auto p = formula::parse(it.rule);
        if (p.error)
            refuseInvalid("公式第 " + std::to_string(p.error->position) + " 个字符处有误：" +
                          p.error->message);
    }
    // Items keep their status as the text "1" or "0", unlike the integer status of templates.
    it.status = in.enabled.value_or(true) ? "1" : "0";
    // A saved item's leaf flag comes from the input and defaults to false, whereas standard
    // templates derive it from the data and formula types.
    it.leaf = in.leaf.value_or(false);
    it.showZero = in.showZero.value_or(true);
    return it;
}

// Refuses a parent equal to the item's own code, or one whose code is absent from the same
// template. An empty parent passes.
void checkParent(db::Connection& c, int64_t eid, int64_t templateId, const ReportItem& it) {
    if (it.parentCode.empty()) return;
    if (it.parentCode == it.code) refuseInvalid("父级项目不能是项目自身");
    if (!store::itemCodeExists(c, eid, templateId, it.parentCode))
        refuseInvalid("父级项目 " + it.parentCode + " 不存在");
}

}  // namespace

Outcome<std::vector<ReportItem>> listItems(db::Database& db, int64_t eid,
                                           std::optional<int64_t> templateId) {
    std::vector<ReportItem> items;
    // Without a template id the list is empty and no query runs.
    if (templateId)
        db.transaction([&](db::Connection& c) { items = store::items(c, eid, *templateId); },
                       false);
    return items;
}

Outcome<std::pair<ReportItem, int64_t>> itemDetail(db::Database& db, int64_t eid, int64_t id) {
    return attempt([&] {
        std::pair<ReportItem, int64_t> out;
        db.transaction(
            [&](db::Connection& c) {
                // The item's template is found first; then the whole template is read and the item
                // is picked out by id. This way the pair also carries the template id.
                auto tid = store::templateOfItem(c, eid, id);
                if (!tid) refuseNotFound("报表项目不存在");
                out.second = *tid;
                for (auto& it : store::items(c, eid, *tid))
                    if (it.id == id) out.first = std::move(it);
            },
            false);
        return out;
    });
}

Outcome<int64_t> saveItem(db::Database& db, int64_t eid, const ItemInput& in, bool update) {
    return attempt([&] {
        auto it = itemOf(in);
        try {
            db.transaction([&](db::Connection& c) {
                // The template id is checked inside the transaction, after the input fields were
                // validated.
                if (!in.templateId) refuseInvalid("请先选择模板");
                int64_t tid = *in.templateId;
                if (!store::templateExists(c, eid, tid)) refuseNotFound("报表模板不存在");
                // The parent is checked for inserts and updates alike, before any write.
                checkParent(c, eid, tid, it);
                if (update) {
                    if (!in.itemId) refuseInvalid("itemId 不能为空");
                    it.id = *in.itemId;
                    // An item id outside this template and enterprise changes no row and is
                    // refused as not found.
                    if (store::updateItem(c, eid, tid, it) == 0) refuseNotFound("报表项目不存在");
                } else {
                    // New items go after the template's current last line.
                    it.lineNumber = store::nextLineNumber(c, eid, tid);
                    it.id = store::insertItem(c, eid, tid, it);
                }
            });
        } catch (const db::DbError& e) {
            // A duplicate item code within the template becomes a conflict naming that code.
            if (e.isUniqueViolation()) refuseConflict("项目编码“" + it.code + "”在此模板中已存在");
            throw;
        }
        return it.id;
    });
}

Outcome<void> deleteItem(db::Database& db, int64_t eid, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            // Zero rows deleted means the id is not this enterprise's item.
            if (store::deleteItem(c, eid, id) == 0) refuseNotFound("报表项目不存在");
        });
    });
}

}  // namespace korvex::books
