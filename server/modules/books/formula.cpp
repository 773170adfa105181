/*
 * Turns a report item's formula text into a tree and evaluates it. parse runs three stages: decode
 * splits UTF-8 into folded characters with 1-based positions, lex groups them into tokens closed
 * by an End token, and the recursive-descent Parser builds Nodes by precedence (sums over products
 * over signs over primaries). A stage reports a syntax error by throwing Failure, which parse
 * catches into Parsed.error. evaluate walks the tree in six-decimal Value, pulling subject figures
 * from a Figures implementation and other items' amounts from an ItemValue callback. toMoney then
 * rounds the result to the fen.
 */
#include "modules/books/formula.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace korvex::books::formula {

namespace {

// One character of the formula: its code point after folding the full-width
// forms a Chinese input method types (（）， “” etc.) to ASCII, and its bytes.
struct Ch {
    // The folded code point is what the lexer matches on. raw keeps the original bytes: strings
    // take them whole, and identifiers, item references and error messages take them for non-ASCII
    // characters.
    uint32_t cp = 0;
    std::string raw;
    // Counts characters, not bytes, so a three-byte Chinese character advances it by one; in "期末("
    // the parenthesis is at position 3.
    size_t pos = 0;  // 1-based
};

// Maps full-width and other typographic variants of punctuation and operators to their ASCII form,
// so either input method gives the same tokens. The ideographic space becomes ' ' and is then
// skipped as whitespace. Anything unlisted passes unchanged.
uint32_t fold(uint32_t cp) {
    switch (cp) {
        case 0xFF08:
            return '(';
        case 0xFF09:
            return ')';
        case 0xFF0C:
            return ',';
        case 0xFF0B:
            return '+';
        case 0xFF0D:
            return '-';
        case 0x2212:
            return '-';
        case 0xFF0A:
            return '*';
        case 0x00D7:
            return '*';
        case 0xFF0F:
            return '/';
        case 0x00F7:
            return '/';
        case 0x201C:
        case 0x201D:
        case 0xFF02:
            return '"';
        case 0xFF3B:
        case 0x3010:
            return '[';
        case 0xFF3D:
        case 0x3011:
            return ']';
        case 0xFF1A:
            return ':';
        case 0x3000:
            return ' ';
        default:
            // Full-width digits map by offset from 0xFF10, e.g. 0xFF15 gives '5', so they lex as
            // ordinary numbers.
            if (cp >= 0xFF10 && cp <= 0xFF19) return '0' + (cp - 0xFF10);  // full-width digits
            return cp;
    }
}

// Decodes UTF-8; an invalid byte becomes U+FFFD so that the lexer reports it.
std::vector<Ch> decode(std::string_view s) {
    std::vector<Ch> out;
    size_t i = 0, pos = 1;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx one, 110xxxxx two,
        // 1110xxxx three, 11110xxx four. A continuation byte or other lead gives 0.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t cp = 0xFFFD;
        // A bad lead byte, or a sequence cut off by the end of the text, consumes just one byte as
        // U+FFFD, so decoding resumes at the next byte.
        if (len == 0 || i + len > s.size()) {
            len = 1;
        } else if (len == 1) {
            cp = b;
        } else {
            // Masks off the length prefix: for len 3, 0x7F >> 3 = 0x0F keeps the lead byte's low
            // four bits. Each continuation byte then adds six bits.
            cp = b & (0x7F >> len);
            bool ok = true;
            for (size_t k = 1; k < len; ++k) {
                auto c = static_cast<unsigned char>(s[i + k]);
                if ((c & 0xC0) != 0x80) ok = false;
                cp = (cp << 6) | (c & 0x3F);
            }
            // A single non-continuation byte rejects the sequence, but only the lead byte is
            // consumed, so the bytes after it are decoded afresh.
            if (!ok) {
                cp = 0xFFFD;
                len = 1;
            }
        }
        out.push_back({fold(cp), std::string(s.substr(i, len)), pos++});
        i += len;
    }
    return out;
}

bool isAsciiDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}
bool isIdentStart(uint32_t c) {
    // ASCII identifiers start with a letter or underscore. Beyond ASCII, any character outside the
    // replacement character and the three punctuation ranges counts, so names like 期末 lex as
    // identifiers while '。' does not.
    if (c < 0x80) return std::isalpha(static_cast<int>(c)) || c == '_';
    // Letters of any script, but not the CJK punctuation blocks.
    return c != 0xFFFD && !(c >= 0x3000 && c <= 0x303F) && !(c >= 0xFF00 && c <= 0xFFEF) &&
           !(c >= 0x2000 && c <= 0x206F);
}
bool isIdentPart(uint32_t c) {
    return isIdentStart(c) || isAsciiDigit(c);
}

// End closes every token list. Inside lex it also marks that a character was not a
// single-character operator.
enum class T {
    Number,
    String,
    Ident,
    ItemRef,
    LParen,
    RParen,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    End
};

struct Token {
    T type = T::End;
    std::string text;
    size_t pos = 0;
};

// Wrapping SyntaxError in a private type lets parse catch exactly the errors raised by this
// parser.
struct Failure {
    SyntaxError error;
};

[[noreturn]] void fail(size_t pos, std::string message) {
    throw Failure{{pos, std::move(message)}};
}

// Each character is skipped as whitespace, or becomes an operator, a string, an item reference, a
// number or an identifier. Anything else fails at its own position.
std::vector<Token> lex(const std::vector<Ch>& cs) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < cs.size()) {
        const Ch& c = cs[i];
        if (c.cp == ' ' || c.cp == '\t' || c.cp == '\r' || c.cp == '\n') {
            ++i;
            continue;
        }
        Token t;
        t.pos = c.pos;
        switch (c.cp) {
            case '(':
                t.type = T::LParen;
                break;
            case ')':
                t.type = T::RParen;
                break;
            case ',':
                t.type = T::Comma;
                break;
            case '+':
                t.type = T::Plus;
                break;
            case '-':
                t.type = T::Minus;
                break;
            case '*':
                t.type = T::Star;
                break;
            case '/':
                t.type = T::Slash;
                break;
            default:
                break;
        }
        if (t.type != T::End) {
            out.push_back(t);
            ++i;
            continue;
        }
        // A string ends at the same folded quote that opened it, so “1” works because both curly
        // quotes fold to '"'. There is no escape, so a quote of the same kind cannot appear
        // inside.
        if (c.cp == '"' || c.cp == '\'') {
            uint32_t quote = c.cp;
            size_t j = i + 1;
            while (j < cs.size() && cs[j].cp != quote) {
                t.text += cs[j].raw;
                ++j;
            }
            // An unterminated string or reference is reported at its opening character, not at the
            // end of the text.
            if (j >= cs.size()) fail(c.pos, "字符串缺少结束的引号");
            t.type = T::String;
            out.push_back(t);
            i = j + 1;
            continue;
        }
        if (c.cp == '[') {
            size_t j = i + 1;
            while (j < cs.size() && cs[j].cp != ']') {
                // Inside brackets, ASCII comes from the folded code point, so a full-width space
                // becomes ' ' and is trimmed below.
                t.text += cs[j].cp < 0x80 ? std::string(1, char(cs[j].cp)) : cs[j].raw;
                ++j;
            }
            if (j >= cs.size()) fail(c.pos, "项目引用缺少“]”");
            // Only the outer spaces are trimmed: "[ 资产 合计 ]" gives "资产 合计", keeping the inner
            // space.
            auto b = t.text.find_first_not_of(' '), e = t.text.find_last_not_of(' ');
            t.text = b == std::string::npos ? "" : t.text.substr(b, e - b + 1);
            if (t.text.empty()) fail(c.pos, "项目引用为空");
            t.type = T::ItemRef;
            out.push_back(t);
            i = j + 1;
            continue;
        }
        // Digits and dots are gathered greedily without checking the shape, and a leading dot also
        // starts a number. "1.2.3" becomes one Number token, which primary then rejects through
        // Value::parse.
        if (isAsciiDigit(c.cp) || c.cp == '.') {
            size_t j = i;
            while (j < cs.size() && (isAsciiDigit(cs[j].cp) || cs[j].cp == '.')) {
                t.text += char(cs[j].cp);
                ++j;
            }
            t.type = T::Number;
            out.push_back(t);
            i = j;
            continue;
        }
        if (isIdentStart(c.cp)) {
            size_t j = i;
            while (j < cs.size() && isIdentPart(cs[j].cp)) {
                t.text += cs[j].cp < 0x80 ? std::string(1, char(cs[j].cp)) : cs[j].raw;
                ++j;
            }
            t.type = T::Ident;
            out.push_back(t);
            i = j;
            continue;
        }
        fail(c.pos, "无法识别的字符“" + c.raw + "”");
    }
    Token end;
    // End sits one past the last character, so "1 +" reports the missing operand at position 4,
    // and empty text at 1.
    end.pos = cs.empty() ? 1 : cs.back().pos + 1;
    out.push_back(end);
    return out;
}

// Only ASCII bytes are upper-cased. The bytes of multi-byte characters are all at least 0x80, so
// Chinese names pass unchanged.
std::string upper(std::string s) {
    for (auto& ch : s)
        if (static_cast<unsigned char>(ch) < 0x80) ch = char(std::toupper(ch));
    return s;
}

// Keys are looked up after upper, so ASCII names match in any case ("qm"), while Chinese aliases
// must match exactly. Several aliases share a measure.
const std::map<std::string, Measure>& functions() {
    static const std::map<std::string, Measure> m = {
        {"QM", Measure::Closing},
        {"期末", Measure::Closing},
        {"期末余额", Measure::Closing},
        {"QC", Measure::Opening},
        {"期初", Measure::Opening},
        {"期初余额", Measure::Opening},
        {"NC", Measure::YearOpening},
        {"年初", Measure::YearOpening},
        {"年初余额", Measure::YearOpening},
        {"JF", Measure::Debit},
        {"借方", Measure::Debit},
        {"借方发生", Measure::Debit},
        {"借方发生额", Measure::Debit},
        {"DF", Measure::Credit},
        {"贷方", Measure::Credit},
        {"贷方发生", Measure::Credit},
        {"贷方发生额", Measure::Credit},
        {"JE", Measure::Net},
        {"净额", Measure::Net},
        {"净发生额", Measure::Net},
        {"LJ", Measure::YearNet},
        {"累计", Measure::YearNet},
        {"本年累计", Measure::YearNet},
        {"LJF", Measure::YearDebit},
        {"累计借方", Measure::YearDebit},
        {"LDF", Measure::YearCredit},
        {"累计贷方", Measure::YearCredit},
    };
    return m;
}

// Empty text is not all digits, so an empty code or range bound fails.
bool allDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The grammar is expr = term {(+|-) term}, term = unary {(*|/) unary}, unary = -unary | +unary |
// primary. The loops make binary operators left-associative: 8 - 3 - 2 is (8 - 3) - 2 = 3. Each
// advance happens only after the current token was checked not to be End, so peek never reads past
// the final token.
class Parser {
  public:
    explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

    std::unique_ptr<Node> run() {
        auto n = expr();
        // Anything left after a full expression is surplus: "1 2" parses 1 and fails at position
        // 3.
        if (peek().type != T::End) fail(peek().pos, "多余的内容“" + describe(peek()) + "”");
        return n;
    }

  private:
    const Token& peek() const { return t_[i_]; }
    Token next() { return t_[i_++]; }
    bool accept(T type) {
        if (peek().type != type) return false;
        ++i_;
        return true;
    }

    // Rebuilds a token's text for error messages; a Number or Ident shows its own text, and End
    // shows an empty string.
    static std::string describe(const Token& t) {
        switch (t.type) {
            case T::LParen:
                return "(";
            case T::RParen:
                return ")";
            case T::Comma:
                return ",";
            case T::Plus:
                return "+";
            case T::Minus:
                return "-";
            case T::Star:
                return "*";
            case T::Slash:
                return "/";
            case T::ItemRef:
                return "[" + t.text + "]";
            case T::String:
                return "\"" + t.text + "\"";
            default:
                return t.text;
        }
    }

    // A binary node takes the operator's position, not its left operand's.
    static std::unique_ptr<Node> binary(Node::Kind k, size_t pos, std::unique_ptr<Node> l,
                                        std::unique_ptr<Node> r) {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->position = pos;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> expr() {
        auto left = term();
        while (peek().type == T::Plus || peek().type == T::Minus) {
            Token op = next();
            left = binary(op.type == T::Plus ? Node::Kind::Add : Node::Kind::Sub, op.pos,
                          std::move(left), term());
        }
        return left;
    }

    std::unique_ptr<Node> term() {
        auto left = unary();
        while (peek().type == T::Star || peek().type == T::Slash) {
            Token op = next();
            left = binary(op.type == T::Star ? Node::Kind::Mul : Node::Kind::Div, op.pos,
                          std::move(left), unary());
        }
        return left;
    }

    // A leading minus becomes Negate and recurses, so "--1" is 1; a leading plus is dropped.
    // Because signs sit below term, "-2 / 3" negates 2 before dividing.
    std::unique_ptr<Node> unary() {
        if (peek().type == T::Minus) {
            Token op = next();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Negate;
            n->position = op.pos;
            n->left = unary();
            return n;
        }
        if (accept(T::Plus)) return unary();
        return primary();
    }

    std::unique_ptr<Node> primary() {
        const Token& t = peek();
        auto n = std::make_unique<Node>();
        n->position = t.pos;
        switch (t.type) {
            case T::Number: {
                auto v = Value::parse(t.text);
                if (!v) fail(t.pos, "数字“" + t.text + "”格式不正确");
                n->kind = Node::Kind::Number;
                n->number = *v;
                ++i_;
                return n;
            }
            case T::ItemRef:
                n->kind = Node::Kind::Item;
                n->item = t.text;
                ++i_;
                return n;
            // No node is made for parentheses; the inner tree is returned as is. A missing ')' is
            // reported at whatever token stands there, e.g. "(1 + 2" at End, position 7.
            case T::LParen: {
                ++i_;
                auto inner = expr();
                if (!accept(T::RParen)) fail(peek().pos, "缺少“)”");
                return inner;
            }
            // An identifier followed by '(' is a call. Otherwise it names an item, so B and [B]
            // are the same reference.
            case T::Ident: {
                Token id = next();
                if (peek().type == T::LParen) return call(id);
                n->kind = Node::Kind::Item;
                n->item = id.text;
                return n;
            }
            // fail never returns, so End does not fall through into the default message.
            case T::End:
                fail(t.pos, "公式不完整");
            default:
                fail(t.pos, "此处应为数字、项目引用、函数或“(”，而不是“" + describe(t) + "”");
        }
    }

    // The name is checked first, so an unknown function fails at its own position before its
    // arguments are read. The first argument may be a string or a bare number: QM(7) reads the
    // subject set "7".
    std::unique_ptr<Node> call(const Token& id) {
        const auto& fns = functions();
        auto it = fns.find(upper(id.text));
        if (it == fns.end()) fail(id.pos, "未知函数“" + id.text + "”");
        std::string name = measureName(it->second);
        ++i_;  // (
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Figure;
        n->position = id.pos;
        n->measure = it->second;
        const Token& arg = peek();
        if (arg.type != T::String && arg.type != T::Number)
            fail(arg.pos,
                 "函数 " + name + " 的第一个参数应为科目编码，例如 " + name + "(\"1001\")");
        ++i_;
        n->subjects = subjectSet(arg);
        if (accept(T::Comma)) {
            const Token& s = peek();
            // The sense may be quoted or bare; any other token kind compares as empty and fails.
            // Only the ASCII words ignore case.
            std::string text = s.type == T::String || s.type == T::Ident ? s.text : "";
            std::string u = upper(text);
            if (text == "借" || u == "DEBIT")
                n->sense = Sense::Debit;
            else if (text == "贷" || u == "CREDIT")
                n->sense = Sense::Credit;
            else
                fail(s.pos, "方向参数只能是“借”或“贷”");
            ++i_;
        }
        // A second comma would start a third argument, so it is reported at that comma: position
        // 13 in QM("1001", 借, 贷).
        if (peek().type == T::Comma) fail(peek().pos, "函数 " + name + " 最多有两个参数");
        if (!accept(T::RParen)) fail(peek().pos, "缺少“)”");
        return n;
    }

    // Spaces are removed first, then the first colon splits a range. Both bounds must be non-empty
    // digits, so "1001:" fails. String text keeps raw bytes, so only an ASCII colon splits here.
    static SubjectSet subjectSet(const Token& arg) {
        std::string text = arg.text;
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        SubjectSet s;
        auto colon = text.find(':');
        s.from = colon == std::string::npos ? text : text.substr(0, colon);
        if (colon != std::string::npos) s.to = text.substr(colon + 1);
        if (!allDigits(s.from) || (colon != std::string::npos && !allDigits(s.to)))
            fail(arg.pos, "科目编码“" + arg.text + "”只能由数字组成（范围写作“1001:1012”）");
        if (s.isRange()) {
            size_t n = std::min(s.from.size(), s.to.size());
            // Bounds of unequal length compare on their common prefix. "1999:1001" fails because
            // "1999" > "1001", while "100:1001" compares "100" with "100" and passes.
            if (s.from.substr(0, n) > s.to.substr(0, n))
                fail(arg.pos, "科目范围“" + arg.text + "”的起点大于终点");
        }
        return s;
    }

    std::vector<Token> t_;
    size_t i_ = 0;
};

}  // namespace

// These short names also appear in the argument errors built by call.
const char* measureName(Measure m) {
    switch (m) {
        case Measure::Closing:
            return "QM";
        case Measure::Opening:
            return "QC";
        case Measure::YearOpening:
            return "NC";
        case Measure::Debit:
            return "JF";
        case Measure::Credit:
            return "DF";
        case Measure::Net:
            return "JE";
        case Measure::YearNet:
            return "LJ";
        case Measure::YearDebit:
            return "LJF";
        case Measure::YearCredit:
            return "LDF";
    }
    return "";
}

// A token list holding only End means blank or all-space text; root and error then both stay
// empty.
Parsed parse(std::string_view text) {
    Parsed p;
    try {
        auto chars = decode(text);
        auto tokens = lex(chars);
        if (tokens.size() == 1) return p;  // empty: no amount of its own
        p.root = Parser(std::move(tokens)).run();
    } catch (const Failure& f) {
        p.error = f.error;
        p.root.reset();
    }
    return p;
}

// Pre-order, left before right. Since each left subtree comes earlier in the text, figures and
// items come out in reading order.
void collectFigures(const Node& n, std::vector<const Node*>& out) {
    if (n.kind == Node::Kind::Figure) out.push_back(&n);
    if (n.left) collectFigures(*n.left, out);
    if (n.right) collectFigures(*n.right, out);
}

void collectItems(const Node& n, std::vector<std::string>& out) {
    if (n.kind == Node::Kind::Item) out.push_back(n.item);
    if (n.left) collectItems(*n.left, out);
    if (n.right) collectItems(*n.right, out);
}

// Throws std::overflow_error beyond the range of six decimals.
static Value fromMoney(Money m) {
    return Value::fromUnits(m.times(int64_t(10000)).units());
}

// Both operands of every binary node are evaluated left first, so a figure or item on either side
// is always requested, even beside a zero divisor.
Value evaluate(const Node& n, Figures& figures, const ItemValue& item) {
    switch (n.kind) {
        case Node::Kind::Number:
            return n.number;
        case Node::Kind::Item:
            return fromMoney(item(n.item));
        case Node::Kind::Figure:
            return fromMoney(figures.figure(n.measure, n.subjects, n.sense));
        case Node::Kind::Negate:
            return -evaluate(*n.left, figures, item);
        case Node::Kind::Add:
            return evaluate(*n.left, figures, item) + evaluate(*n.right, figures, item);
        case Node::Kind::Sub:
            return evaluate(*n.left, figures, item) - evaluate(*n.right, figures, item);
        case Node::Kind::Mul:
            return evaluate(*n.left, figures, item).times(evaluate(*n.right, figures, item));
        case Node::Kind::Div: {
            Value a = evaluate(*n.left, figures, item);
            Value b = evaluate(*n.right, figures, item);
            // A zero divisor yields zero instead of failing: "1 / 0 + 5" gives 5.00.
            if (b.units() == 0) return Value();
            return a.dividedBy(b);
        }
    }
    return Value();
}

Money toMoney(Value v) {
    return Money::fromUnits(v.roundedTo(2).units() / 10000);
}

}  // namespace korvex::books::formula
