/*
 * Builds, once per process, the three built-in report templates an enterprise is given: a balance
 * sheet, and an income statement for the period and for the year to date. Each statement is
 * written as a table of Line rows, and itemsOf turns a table into ReportItems with leaf flags and
 * line numbers. standardTemplates wraps the three results in StandardTemplate records held in a
 * function-local static. Rules either call a function on a quoted range of subject codes, or
 * combine other lines by their bracketed code.
 */
#include "modules/books/standard_templates.hpp"

namespace korvex::books {

namespace {

// code, name, parent, level, data type, formula type, rule
struct Line {
    // Plain carrier of one row of a statement table. The field order matches the brace lists
    // below, so reordering the fields here changes the meaning of every row.
    std::string code, name, parent, level, dataType, formulaType, rule;
};

// Copies each Line into a ReportItem in table order. Nothing is checked here: codes, parents and
// rules go out exactly as written.
std::vector<ReportItem> itemsOf(const std::vector<Line>& lines) {
    std::vector<ReportItem> out;
    int64_t n = 0;
    for (const auto& l : lines) {
        ReportItem it;
        it.code = l.code;
        it.name = l.name;
        it.parentCode = l.parent;
        it.level = l.level;
        it.dataType = l.dataType;
        it.formulaType = l.formulaType;
        it.rule = l.rule;
        // A line is a leaf unless it is a GROUP heading or a CALCULATED total. A0 (GROUP) and
        // A_CUR (CALCULATED) come out false, while A1 and A_TOTAL (FORMULA/FORMULA) come out true.
        it.leaf = it.dataType != "GROUP" && it.formulaType != "CALCULATED";
        it.showZero = true;
        // Pre-increment makes the first row 1, so the n-th row of a table gets line number n in
        // the order the rows are written.
        it.lineNumber = ++n;
        out.push_back(std::move(it));
    }
    return out;
}

// Assets and costs are read in the debit sense, so that contra subjects
// (allowances, accumulated depreciation) reduce their line; liabilities and
// equity in the credit sense. Profit and loss not yet carried forward to
// 4103/4104 belongs to undistributed profit.
const std::vector<Line> kBalanceSheet = {
    {"A0", "流动资产：", "", "1", "GROUP", "DIRECT", ""},
    {"A1", "货币资金", "A_CUR", "2", "FORMULA", "FORMULA", "QM(\"1001:1099\", 借)"},
    {"A2", "交易性金融资产", "A_CUR", "2", "FORMULA", "FORMULA", "QM(\"1100:1120\", 借)"},
    {"A3", "应收票据", "A_CUR", "2", "FORMULA", "FORMULA", "QM(\"1121:1121\", 借)"},
    {"A4", "应收账款", "A_CUR", "2", "FORMULA", "FORMULA",
     "QM(\"1122:1122\", 借) + QM(\"1231:1231\", 借)"},
    {"A5", "预付款项", "A_CUR", "2", "FORMULA", "FORMULA", "QM(\"1123:1130\", 借)"},
    {"A6", "其他应收款", "A_CUR", "2", "FORMULA", "FORMULA", "QM(\"1131:1230\", 借)"},
    {"A7", "存货", "A_CUR", "2", "FORMULA", "FORMULA",
     "QM(\"1400:1499\", 借) + QM(\"5000:5299\", 借) + QM(\"5400:5999\", 借)"},
    {"A8", "其他流动资产", "A_CUR", "2", "FORMULA", "FORMULA",
     "QM(\"1232:1399\", 借) + QM(\"3000:3999\", 借)"},
    {"A_CUR", "流动资产合计", "", "1", "FORMULA", "CALCULATED", ""},
    {"B0", "非流动资产：", "", "1", "GROUP", "DIRECT", ""},
    {"B1", "债权投资", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1500:1510\", 借)"},
    {"B2", "长期股权投资", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1511:1520\", 借)"},
    {"B3", "投资性房地产", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1521:1530\", 借)"},
    {"B4", "长期应收款", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1531:1600\", 借)"},
    {"B5", "固定资产", "A_NON", "2", "FORMULA", "FORMULA",
     "QM(\"1601:1603\", 借) + QM(\"1606:1606\", 借)"},
    {"B6", "在建工程", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1604:1605\", 借)"},
    {"B7", "无形资产", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1701:1710\", 借)"},
    {"B8", "开发支出", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"5300:5399\", 借)"},
    {"B9", "商誉", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1711:1799\", 借)"},
    {"B10", "长期待摊费用", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1800:1810\", 借)"},
    {"B11", "递延所得税资产", "A_NON", "2", "FORMULA", "FORMULA", "QM(\"1811:1899\", 借)"},
    {"B12", "其他非流动资产", "A_NON", "2", "FORMULA", "FORMULA",
     "QM(\"1607:1700\", 借) + QM(\"1900:1999\", 借)"},
    {"A_NON", "非流动资产合计", "", "1", "FORMULA", "CALCULATED", ""},
    {"A_TOTAL", "资产总计", "", "1", "FORMULA", "FORMULA", "[A_CUR] + [A_NON]"},
    {"L0", "流动负债：", "", "1", "GROUP", "DIRECT", ""},
    {"L1", "短期借款", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2001:2100\", 贷)"},
    {"L2", "交易性金融负债", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2101:2200\", 贷)"},
    {"L3", "应付票据", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2201:2201\", 贷)"},
    {"L4", "应付账款", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2202:2202\", 贷)"},
    {"L5", "预收款项", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2203:2203\", 贷)"},
    {"L6", "合同负债", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2204:2210\", 贷)"},
    {"L7", "应付职工薪酬", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2211:2220\", 贷)"},
    {"L8", "应交税费", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2221:2230\", 贷)"},
    {"L9", "其他应付款", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2231:2299\", 贷)"},
    {"L10", "其他流动负债", "L_CUR", "2", "FORMULA", "FORMULA", "QM(\"2300:2400\", 贷)"},
    {"L_CUR", "流动负债合计", "", "1", "FORMULA", "CALCULATED", ""},
    {"M0", "非流动负债：", "", "1", "GROUP", "DIRECT", ""},
    {"M1", "长期借款", "L_NON", "2", "FORMULA", "FORMULA", "QM(\"2501:2501\", 贷)"},
    {"M2", "应付债券", "L_NON", "2", "FORMULA", "FORMULA", "QM(\"2502:2700\", 贷)"},
    {"M3", "长期应付款", "L_NON", "2", "FORMULA", "FORMULA", "QM(\"2701:2800\", 贷)"},
    {"M4", "预计负债", "L_NON", "2", "FORMULA", "FORMULA", "QM(\"2801:2900\", 贷)"},
    {"M5", "递延收益", "L_NON", "2", "FORMULA", "FORMULA", "QM(\"2401:2500\", 贷)"},
    {"M6", "递延所得税负债", "L_NON", "2", "FORMULA", "FORMULA", "QM(\"2901:2999\", 贷)"},
    {"L_NON", "非流动负债合计", "", "1", "FORMULA", "CALCULATED", ""},
    {"L_TOTAL", "负债合计", "", "1", "FORMULA", "FORMULA", "[L_CUR] + [L_NON]"},
    {"E0", "所有者权益（或股东权益）：", "", "1", "GROUP", "DIRECT", ""},
    {"E1", "实收资本（或股本）", "", "2", "FORMULA", "FORMULA", "QM(\"4001:4001\", 贷)"},
    {"E2", "资本公积", "", "2", "FORMULA", "FORMULA", "QM(\"4002:4002\", 贷)"},
    {"E3", "其他综合收益", "", "2", "FORMULA", "FORMULA", "QM(\"4003:4100\", 贷)"},
    {"E4", "盈余公积", "", "2", "FORMULA", "FORMULA", "QM(\"4101:4102\", 贷)"},
    {"E5", "未分配利润", "", "2", "FORMULA", "FORMULA",
     "QM(\"4103:4199\", 贷) + QM(\"6000:6999\", 贷)"},
    {"E6", "减：库存股", "", "2", "FORMULA", "FORMULA", "QM(\"4200:4999\", 借)"},
    {"E_TOTAL", "所有者权益（或股东权益）合计", "", "1", "FORMULA", "FORMULA",
     "[E1] + [E2] + [E3] + [E4] + [E5] - [E6]"},
    {"LE_TOTAL", "负债和所有者权益（或股东权益）总计", "", "1", "FORMULA", "FORMULA",
     "[L_TOTAL] + [E_TOTAL]"},
};

// Revenue is read from the credit side and costs from the debit side, so the
// carry-forward to 本年利润 at month end (which debits revenue and credits
// costs) does not cancel the period's figures; reversals are red-ink entries
// on the same side and reduce them.
std::vector<Line> incomeStatement(bool yearToDate) {
    // Both names are chosen once from the flag. yearToDate true gives LDF and LJF; false gives DF
    // and JF. cr is used for revenue and gain lines, dr for cost, expense and loss lines.
    std::string cr = yearToDate ? "LDF" : "DF", dr = yearToDate ? "LJF" : "JF";
    // Builds the call text: f("DF", "6001:6099") yields DF("6001:6099"), with the range in double
    // quotes. This is the same shape as the balance sheet's QM calls but without a side argument.
    auto f = [](const std::string& fn, const char* range) { return fn + "(\"" + range + "\")"; };
    // R10 and R11 put a minus before their dr call, which is why R20 adds them rather than
    // subtracting. R20, R30 and R40 only combine earlier lines by bracketed code and name no range
    // of their own.
    return {
        {"R1", "一、营业收入", "", "1", "FORMULA", "FORMULA", f(cr, "6001:6099")},
        {"R2", "减：营业成本", "", "2", "FORMULA", "FORMULA", f(dr, "6401:6402")},
        {"R3", "税金及附加", "", "2", "FORMULA", "FORMULA", f(dr, "6403:6403")},
        {"R4", "销售费用", "", "2", "FORMULA", "FORMULA", f(dr, "6601:6601")},
        {"R5", "管理费用", "", "2", "FORMULA", "FORMULA", f(dr, "6602:6602")},
        {"R6", "财务费用", "", "2", "FORMULA", "FORMULA", f(dr, "6603:6603")},
        {"R7", "加：其他收益", "", "2", "FORMULA", "FORMULA", f(cr, "6117:6117")},
        {"R8", "投资收益（损失以“-”号填列）", "", "2", "FORMULA", "FORMULA", f(cr, "6111:6111")},
        {"R9", "公允价值变动收益（损失以“-”号填列）", "", "2", "FORMULA", "FORMULA",
         f(cr, "6101:6101")},
        {"R10", "信用减值损失（损失以“-”号填列）", "", "2", "FORMULA", "FORMULA",
         "-" + f(dr, "6702:6702")},
        {"R11", "资产减值损失（损失以“-”号填列）", "", "2", "FORMULA", "FORMULA",
         "-" + f(dr, "6701:6701")},
        {"R12", "资产处置收益（损失以“-”号填列）", "", "2", "FORMULA", "FORMULA",
         f(cr, "6115:6115")},
        {"R20", "二、营业利润（亏损以“-”号填列）", "", "1", "FORMULA", "FORMULA",
         "[R1] - [R2] - [R3] - [R4] - [R5] - [R6] + [R7] + [R8] + [R9] + [R10] + [R11] + [R12]"},
        {"R21", "加：营业外收入", "", "2", "FORMULA", "FORMULA", f(cr, "6301:6399")},
        {"R22", "减：营业外支出", "", "2", "FORMULA", "FORMULA", f(dr, "6711:6799")},
        {"R30", "三、利润总额（亏损总额以“-”号填列）", "", "1", "FORMULA", "FORMULA",
         "[R20] + [R21] - [R22]"},
        {"R31", "减：所得税费用", "", "2", "FORMULA", "FORMULA", f(dr, "6801:6899")},
        {"R40", "四、净利润（净亏损以“-”号填列）", "", "1", "FORMULA", "FORMULA", "[R30] - [R31]"},
    };
}

}  // namespace

// Returns the same vector on every call; callers get a reference to it and never own it.
const std::vector<StandardTemplate>& standardTemplates() {
    // The lambda runs only on the first call. C++ initialises a function-local static once even
    // under concurrent calls, and the vector lives until the program ends.
    static const std::vector<StandardTemplate> all = [] {
        std::vector<StandardTemplate> t;
        // Brace fields are code, name, type, description, items. Here the code and the type are
        // the same string.
        t.push_back({"BALANCE_SHEET", "资产负债表", "BALANCE_SHEET",
                     "一般企业资产负债表（期末余额；比较期选上年末即为上年年末余额）",
                     itemsOf(kBalanceSheet)});
        // The two income statements share the type INCOME_STATEMENT. They differ in code and in
        // the function names their rules use, so a lookup by code tells them apart and a lookup by
        // type does not.
        t.push_back({"INCOME_STATEMENT", "利润表", "INCOME_STATEMENT", "一般企业利润表（本期金额）",
                     itemsOf(incomeStatement(false))});
        t.push_back({"INCOME_STATEMENT_YTD", "利润表（本年累计）", "INCOME_STATEMENT",
                     "一般企业利润表（本年累计金额）", itemsOf(incomeStatement(true))});
        return t;
    }();
    return all;
}

}  // namespace korvex::books
