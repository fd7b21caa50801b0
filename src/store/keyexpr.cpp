/*
 * Parses dBase index key expressions into a typed tree and evaluates it on records to build index
 * keys. Parser tokenizes and parses by recursive descent (sums, signs, primaries, calls). It
 * checks the type of every node and fixes at parse time the widest text each node can yield.
 * KeyExpression::parse keeps the root with the key's type, length and the fields it reads.
 * evaluate walks the tree over a KeySource: text keys are padded to the key length, and numbers
 * and dates become 8 bytes whose byte order matches numeric order. searchKey turns a searched
 * value into the same image.
 */
#include "store/keyexpr.h"

#include "base/money.h"
#include "base/path.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace store {

namespace {

using CaseMap = std::array<unsigned char, 256>;

// Upper case of one character given as UTF-8, for the letters the supported code pages hold.
std::string upperUtf8Char(const std::string& c)
{
    // ASCII a to z shift directly. Beyond that only two-byte sequences are mapped, and anything
    // else comes back unchanged.
    if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z')
        return std::string(1, static_cast<char>(c[0] - 'a' + 'A'));
    if (c.size() != 2)
        return c;
    auto lead = static_cast<unsigned char>(c[0]);
    auto trail = static_cast<unsigned char>(c[1]);
    if (lead == 0xC3 && trail >= 0xA0 && trail <= 0xBE && trail != 0xB7) // à..þ except ÷
        return std::string{c[0], static_cast<char>(trail - 0x20)};
    if (lead == 0xC3 && trail == 0xBF) // ÿ -> Ÿ
        return "\xC5\xB8";
    // Under the 0xC5 lead, each of these small letters has its capital one trail byte below.
    if (lead == 0xC5 && (trail == 0xA1 || trail == 0x93 || trail == 0xBE)) // š œ ž
        return std::string{c[0], static_cast<char>(trail - 1)};
    return c;
}

// Byte-to-byte case maps of a code page. A letter whose other case the code page lacks (á in
// cp437 has no Á) keeps its byte.
struct CaseMaps
{
    CaseMap upper;
    CaseMap lower;
};

// Starts from the identity, then for each byte goes to UTF-8, upper-cases and comes back. A
// capital that does not map back to one byte, or comes back as "?", leaves the byte as it is. The
// lower map is filled as the inverse of the upper one, so both stay consistent.
CaseMaps buildCaseMaps(base::CodePage cp)
{
    CaseMaps m;
    for (int b = 0; b < 256; ++b)
        m.upper[static_cast<std::size_t>(b)] = m.lower[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
    for (int b = 1; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        std::string utf8 = base::toUtf8(byte, cp);
        std::string up = upperUtf8Char(utf8);
        if (up == utf8)
            continue;
        std::string back = base::fromUtf8(up, cp);
        if (back.size() != 1 || back == "?")
            continue;
        auto u = static_cast<unsigned char>(back[0]);
        m.upper[static_cast<std::size_t>(b)] = u;
        m.lower[u] = static_cast<unsigned char>(b);
    }
    return m;
}

// Each map is built once, on the first call. A code page not listed falls back to the cp1252 maps.
const CaseMaps& caseMaps(base::CodePage cp)
{
    static const CaseMaps cp1252 = buildCaseMaps(base::CodePage::Cp1252);
    static const CaseMaps cp850 = buildCaseMaps(base::CodePage::Cp850);
    static const CaseMaps cp437 = buildCaseMaps(base::CodePage::Cp437);
    switch (cp) {
    case base::CodePage::Cp850:
        return cp850;
    case base::CodePage::Cp437:
        return cp437;
    case base::CodePage::Cp1252:
        break;
    }
    return cp1252;
}

// The result is always exactly `width` bytes: longer text is cut, shorter text padded with blanks.
std::string padRight(std::string s, std::size_t width)
{
    if (s.size() > width)
        s.resize(width);
    else
        s.append(width - s.size(), ' ');
    return s;
}

std::string trimRight(const std::string& s)
{
    auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string trimLeft(const std::string& s)
{
    auto start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

// dBase STR(): right-justified in `len` columns, rounded; decimals are given up before the
// integer part does not fit, and then the column is filled with asterisks.
std::string dbaseStr(double value, int len, int decimals)
{
    // For example, 123.456 in 5 columns with 2 decimals: two decimals need 6 columns, one decimal
    // gives "123.5" and fits. In 2 columns even "123" is too wide, so the result is "**".
    for (int d = decimals; d >= 0; --d) {
        std::string s = base::fixedDecimal(value, d);
        if (static_cast<int>(s.size()) <= len)
            return std::string(static_cast<std::size_t>(len) - s.size(), ' ') + s;
    }
    return std::string(static_cast<std::size_t>(len), '*');
}

// dBase VAL(): the number at the start of the text, 0 when there is none.
double dbaseVal(const std::string& text)
{
    // Keeps an optional sign followed by digits and dots, so "  12.5kg" yields "12.5".
    // Decimal::parse decides whether that prefix is a number, and 0 is returned when it is not.
    // Its normalized text is what from_chars reads.
    std::string s = trimLeft(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.'))
        ++i;
    auto d = base::Decimal::parse(s.substr(0, i));
    if (!d)
        return 0.0;
    std::string normal = d->toString();
    double v = 0.0;
    std::from_chars(normal.data(), normal.data() + normal.size(), v);
    return v;
}

// Day 0 is the empty date: it becomes eight blanks, which sort before any date's digits.
std::string dtos(long jdn)
{
    if (jdn == 0)
        return std::string(8, ' ');
    base::Date d = fromJulianDay(jdn);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    return std::string(buf, 8);
}

enum class Op
{
    Field,
    Text,
    Number,
    Add,
    Subtract,
    Negate,
    Upper,
    Lower,
    Str,
    Dtos,
    Substr,
    Left,
    Right,
    Val,
    Trim,
    Ltrim,
};

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// The widest text a key expression may produce at any step. No field holds more (a record is at
// most 32767 bytes) and no key comes near it (100 bytes); a stored expression asking for more is
// damaged, and evaluating it would build strings of that size for every record.
constexpr int kMaxWidth = 32767;

// `type` decides how eval treats the node. `usesFields` false marks a constant subtree that can be
// evaluated without a record. `cases` points at the static maps of the parser's code page.
struct Node
{
    Op op = Op::Text;
    char type = 'C'; // 'C', 'N' or 'D'
    int width = 0;   // 'C': the widest result
    bool usesFields = false;
    int field = -1;
    std::string text;
    double number = 0;
    int arg1 = 0; // constant arguments: STR length, SUBSTR start, LEFT/RIGHT count
    int arg2 = 0; // STR decimals, SUBSTR length
    const CaseMaps* cases = nullptr;
    std::vector<NodePtr> args;
};

// A value during evaluation: text for 'C', the number for 'N', the Julian day for 'D'.
struct Val
{
    std::string s;
    double n = 0;
};

// `record` may be null only for subtrees without fields, as constantInt evaluates them. Character
// fields are padded or cut to their width, so results never exceed the widths computed at parse
// time.
Val eval(const Node& node, const KeySource* record)
{
    auto arg = [&](std::size_t i) { return eval(*node.args[i], record); };
    switch (node.op) {
    case Op::Field:
        if (node.type == 'C')
            return {padRight(record->rawText(node.field), static_cast<std::size_t>(node.width))};
        if (node.type == 'D')
            return {{}, static_cast<double>(julianDay(record->date(node.field)))};
        return {{}, record->number(node.field)};
    case Op::Text:
        return {node.text};
    case Op::Number:
        return {{}, node.number};
    case Op::Add: {
        Val a = arg(0), b = arg(1);
        if (node.type == 'C')
            return {a.s + b.s};
        // The date operand may stand on either side of the number.
        if (node.type == 'D') {
            // The empty date stays empty whatever is added to it.
            bool leftDate = node.args[0]->type == 'D';
            double day = leftDate ? a.n : b.n;
            return {{}, day == 0 ? 0 : a.n + b.n};
        }
        return {{}, a.n + b.n};
    }
    case Op::Subtract: {
        Val a = arg(0), b = arg(1);
        // For example, "AB  " - "CD" gives "ABCD  ": the width is the same as for '+'.
        if (node.type == 'C') {
            // dBase '-' moves the left operand's trailing blanks to the end.
            std::string left = trimRight(a.s);
            return {left + b.s + std::string(a.s.size() - left.size(), ' ')};
        }
        // Date minus number: an empty date stays empty.
        if (node.type == 'D')
            return {{}, a.n == 0 ? 0 : a.n - b.n};
        // Date minus date, in days; when either date is empty the difference is 0.
        if (node.args[0]->type == 'D' && (a.n == 0 || b.n == 0))
            return {{}, 0};
        return {{}, a.n - b.n};
    }
    case Op::Negate:
        return {{}, -arg(0).n};
    case Op::Upper:
    case Op::Lower: {
        Val a = arg(0);
        const CaseMap& map = node.op == Op::Upper ? node.cases->upper : node.cases->lower;
        for (char& c : a.s)
            c = static_cast<char>(map[static_cast<unsigned char>(c)]);
        return a;
    }
    case Op::Str:
        return {dbaseStr(arg(0).n, node.arg1, node.arg2)};
    case Op::Dtos:
        // The day is rounded because date arithmetic runs in doubles.
        return {dtos(std::lround(arg(0).n))};
    // arg1 is 1-based, and a start past the end gives an empty text. arg2 was already limited at
    // parse time to what the argument's width leaves.
    case Op::Substr: {
        std::string s = arg(0).s;
        auto start = static_cast<std::size_t>(node.arg1 - 1);
        if (start >= s.size())
            return {};
        return {s.substr(start, static_cast<std::size_t>(node.arg2))};
    }
    case Op::Left:
        return {arg(0).s.substr(0, static_cast<std::size_t>(node.arg1))};
    case Op::Right: {
        std::string s = arg(0).s;
        auto n = static_cast<std::size_t>(node.arg1);
        return {n >= s.size() ? s : s.substr(s.size() - n)};
    }
    case Op::Val:
        return {{}, dbaseVal(arg(0).s)};
    case Op::Trim:
        return {trimRight(arg(0).s)};
    case Op::Ltrim:
        return {trimLeft(arg(0).s)};
    }
    return {};
}

// ---- parsing ----

enum class Tok
{
    End,
    Name,
    Text,
    Number,
    Plus,
    Minus,
    LParen,
    RParen,
    Comma,
    Arrow,
};

struct Token
{
    Tok kind = Tok::End;
    std::string text;
    double number = 0;
};

struct FunctionInfo
{
    const char* name;
    Op op;
    int minArgs;
    int maxArgs;
};

// Name, operation and the allowed count of arguments; every entry needs at least one argument.
// TRIM and RTRIM share one operation.
constexpr FunctionInfo kFunctions[] = {
    {"UPPER", Op::Upper, 1, 1},   {"LOWER", Op::Lower, 1, 1}, {"STR", Op::Str, 1, 3},     {"DTOS", Op::Dtos, 1, 1},
    {"SUBSTR", Op::Substr, 2, 3}, {"LEFT", Op::Left, 2, 2},   {"RIGHT", Op::Right, 2, 2}, {"VAL", Op::Val, 1, 1},
    {"TRIM", Op::Trim, 1, 1},     {"RTRIM", Op::Trim, 1, 1},  {"LTRIM", Op::Ltrim, 1, 1},
};

// Holds references to the expression and the fields, which must outlive it. The case maps are
// chosen once for the code page.
class Parser
{
public:
    Parser(const std::string& expression, const std::vector<FieldDef>& fields, base::CodePage cp)
        : m_expression(expression), m_fields(fields), m_codePage(cp), m_cases(&caseMaps(cp))
    {}

    // Reads the first token before parsing. Input left after a complete sum fails, quoting the
    // rest from where its token starts.
    NodePtr parseAll()
    {
        advance();
        if (m_token.kind == Tok::End)
            fail("está vacía");
        NodePtr root = parseSum();
        if (m_token.kind != Tok::End)
            fail("sobra \"" + m_expression.substr(m_tokenStart) + "\"");
        return root;
    }

    [[noreturn]] void fail(const std::string& detail) const
    {
        throw Error(Error::Kind::InvalidOperation,
                    "La expresión de índice \"" + m_expression + "\" no es válida: " + detail);
    }

private:
    // Only blanks and tabs separate tokens. Names are upper-cased here, so function and field
    // lookups ignore case.
    void advance()
    {
        const std::string& s = m_expression;
        while (m_pos < s.size() && (s[m_pos] == ' ' || s[m_pos] == '\t'))
            ++m_pos;
        m_tokenStart = m_pos;
        m_token = Token{};
        if (m_pos >= s.size())
            return;
        char c = s[m_pos];
        auto isNameChar = [](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
        };
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            std::size_t start = m_pos;
            while (m_pos < s.size() && isNameChar(s[m_pos]))
                ++m_pos;
            m_token = {Tok::Name, base::toUpperAscii(s.substr(start, m_pos - start))};
        } else if ((c >= '0' && c <= '9') || c == '.') {
            std::size_t start = m_pos;
            while (m_pos < s.size() && ((s[m_pos] >= '0' && s[m_pos] <= '9') || s[m_pos] == '.'))
                ++m_pos;
            std::string digits = s.substr(start, m_pos - start);
            double v = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            if (ec != std::errc() || end != digits.data() + digits.size())
                fail("número mal escrito \"" + digits + "\"");
            m_token = {Tok::Number, digits, v};
        } else if (c == '"' || c == '\'' || c == '[') {
            char close = c == '[' ? ']' : c;
            auto end = s.find(close, m_pos + 1);
            if (end == std::string::npos)
                fail("falta cerrar un texto");
            m_token = {Tok::Text, s.substr(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
        } else if (c == '-' && m_pos + 1 < s.size() && s[m_pos + 1] == '>') {
            m_token = {Tok::Arrow, "->"};
            m_pos += 2;
        } else {
            static const std::pair<char, Tok> singles[] = {
                {'+', Tok::Plus}, {'-', Tok::Minus}, {'(', Tok::LParen}, {')', Tok::RParen}, {',', Tok::Comma}};
            for (auto [ch, kind] : singles)
                if (c == ch) {
                    m_token = {kind, std::string(1, c)};
                    ++m_pos;
                    return;
                }
            fail(std::string("carácter inesperado '") + c + "'");
        }
    }

    void expect(Tok kind, const char* what)
    {
        if (m_token.kind != kind)
            fail(std::string("se esperaba ") + what);
        advance();
    }

    // Left-associative: A-B+C parses as (A-B)+C.
    NodePtr parseSum()
    {
        NodePtr left = parseUnary();
        while (m_token.kind == Tok::Plus || m_token.kind == Tok::Minus) {
            bool plus = m_token.kind == Tok::Plus;
            advance();
            NodePtr right = parseUnary();
            left = binary(plus ? Op::Add : Op::Subtract, left, right);
        }
        return left;
    }

    // A sign only applies to numbers. '+' returns the operand itself. '-' copies the operand's
    // node to keep its type and usesFields, then turns it into a Negate over that operand.
    NodePtr parseUnary()
    {
        if (m_token.kind == Tok::Plus || m_token.kind == Tok::Minus) {
            bool minus = m_token.kind == Tok::Minus;
            advance();
            NodePtr operand = parseUnary();
            if (operand->type != 'N')
                fail("el signo sólo se aplica a números");
            if (!minus)
                return operand;
            auto n = std::make_shared<Node>(*operand);
            n->op = Op::Negate;
            n->args = {operand};
            return n;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        switch (m_token.kind) {
        case Tok::Text: {
            auto n = std::make_shared<Node>();
            n->op = Op::Text;
            // The text is converted to the table's code page first, so its width counts the bytes
            // the key will hold.
            n->text = base::fromUtf8(m_token.text, m_codePage);
            n->width = checkedWidth(static_cast<std::int64_t>(n->text.size()));
            advance();
            return n;
        }
        case Tok::Number: {
            auto n = std::make_shared<Node>();
            n->op = Op::Number;
            n->type = 'N';
            n->number = m_token.number;
            advance();
            return n;
        }
        case Tok::LParen: {
            advance();
            NodePtr inner = parseSum();
            expect(Tok::RParen, "')'");
            return inner;
        }
        case Tok::Name: {
            std::string name = m_token.text;
            advance();
            if (m_token.kind == Tok::LParen)
                return parseCall(name);
            // The alias is read and dropped: a field after "->" is looked up in this table.
            if (m_token.kind == Tok::Arrow) { // alias->FIELD: the alias is the table itself
                advance();
                if (m_token.kind != Tok::Name)
                    fail("se esperaba un campo después de \"->\"");
                name = m_token.text;
                advance();
            }
            return fieldNode(name);
        }
        default:
            break;
        }
        // Reached for a token that cannot start a primary; fail never returns.
        fail(m_token.kind == Tok::End ? "termina antes de tiempo" : "sobra \"" + m_token.text + "\"");
    }

    // The first field whose name matches without regard to case is used. Character fields take
    // their width; dates are 'D'; the numeric kinds listed are 'N'; any other field type is
    // refused.
    NodePtr fieldNode(const std::string& name)
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            const FieldDef& f = m_fields[i];
            if (!base::equalsIgnoreCase(f.name, name))
                continue;
            auto n = std::make_shared<Node>();
            n->op = Op::Field;
            n->field = static_cast<int>(i);
            n->usesFields = true;
            switch (f.type) {
            case FieldType::Character:
                n->type = 'C';
                n->width = checkedWidth(f.width);
                break;
            case FieldType::Date:
                n->type = 'D';
                break;
            case FieldType::Numeric:
            case FieldType::Float:
            case FieldType::Long:
            case FieldType::AutoInc:
            case FieldType::Double:
            case FieldType::Money:
                n->type = 'N';
                break;
            default:
                fail("el campo " + f.name + " no puede formar parte de una clave");
            }
            return n;
        }
        fail("no existe el campo " + name);
    }

    // Exact names come first. Otherwise the first entry in table order that starts with the name
    // wins, so "SUBS" finds SUBSTR and "UPPE" finds UPPER.
    const FunctionInfo& lookupFunction(const std::string& name) const
    {
        // dBase accepts any name cut to four letters or more.
        for (const FunctionInfo& f : kFunctions)
            if (name == f.name)
                return f;
        if (name.size() >= 4)
            for (const FunctionInfo& f : kFunctions)
                if (std::string_view(f.name).starts_with(name))
                    return f;
        fail("función desconocida " + name);
    }

    // Safe to evaluate without a record because the subtree uses no fields. The negated comparison
    // also rejects NaN. The value is rounded to the nearest integer.
    int constantInt(const NodePtr& n, const std::string& function) const
    {
        if (n->type != 'N' || n->usesFields)
            fail(function + " necesita un número fijo");
        double v = eval(*n, nullptr).n;
        if (!(std::fabs(v) <= kMaxWidth))
            fail(function + " lleva un número fuera de rango");
        return static_cast<int>(std::lround(v));
    }

    // Widths are added in 64 bits and checked before they are kept, so that no sum can wrap
    // around into a small, plausible key length.
    int checkedWidth(std::int64_t width) const
    {
        if (width > kMaxWidth)
            fail("la clave mediría más de " + std::to_string(kMaxWidth) + " caracteres");
        return static_cast<int>(width);
    }

    // The count is checked only after all arguments are parsed. Since every function needs one
    // argument or more, args[0] exists past that check. The node keeps only the first argument as
    // a child, and constant arguments are folded into arg1 and arg2.
    NodePtr parseCall(const std::string& name)
    {
        const FunctionInfo& info = lookupFunction(name);
        advance(); // '('
        std::vector<NodePtr> args;
        if (m_token.kind != Tok::RParen) {
            args.push_back(parseSum());
            while (m_token.kind == Tok::Comma) {
                advance();
                args.push_back(parseSum());
            }
        }
        expect(Tok::RParen, "')'");
        std::string fn = info.name;
        if (static_cast<int>(args.size()) < info.minArgs || static_cast<int>(args.size()) > info.maxArgs)
            fail(fn + " lleva " +
                 (info.minArgs == info.maxArgs ? std::to_string(info.minArgs)
                                               : std::to_string(info.minArgs) + " a " + std::to_string(info.maxArgs)) +
                 " argumentos");
        auto n = std::make_shared<Node>();
        n->op = info.op;
        n->cases = m_cases;
        n->usesFields = args[0]->usesFields;
        n->args = {args[0]};
        const Node& a = *args[0];
        auto need = [&](char type) {
            if (a.type != type)
                fail(fn + " espera " + (type == 'C' ? "un texto" : type == 'N' ? "un número" : "una fecha"));
        };
        switch (info.op) {
        case Op::Upper:
        case Op::Lower:
        case Op::Trim:
        case Op::Ltrim:
            need('C');
            // TRIM and LTRIM keep the argument's width as their widest result.
            n->width = a.width;
            break;
        case Op::Val:
            need('C');
            n->type = 'N';
            break;
        case Op::Dtos:
            need('D');
            n->width = 8;
            break;
        case Op::Str:
            need('N');
            // Without a length STR uses 10 columns and 0 decimals. STR(x,5,9) keeps 5 decimals at
            // most.
            n->arg1 = args.size() > 1 ? constantInt(args[1], fn) : 10;
            // More decimals than the length never fit: STR would try each count down to 0.
            n->arg2 = args.size() > 2 ? std::clamp(constantInt(args[2], fn), 0, std::max(0, n->arg1)) : 0;
            if (n->arg1 < 1)
                fail("STR necesita una longitud mayor que cero");
            n->width = checkedWidth(n->arg1);
            break;
        case Op::Substr: {
            need('C');
            int start = constantInt(args[1], fn);
            if (start < 1)
                fail("SUBSTR empieza en la posición 1");
            // For example, on a 10-wide argument SUBSTR(x,4) and SUBSTR(x,4,20) both take 7
            // characters. SUBSTR(x,12) has width 0, which parse rejects when it is the whole key.
            int rest = std::max(0, a.width - start + 1);
            int len = args.size() > 2 ? constantInt(args[2], fn) : rest;
            if (len < 0)
                fail("SUBSTR necesita una longitud positiva");
            n->arg1 = start;
            n->arg2 = std::min(len, rest);
            n->width = n->arg2;
            break;
        }
        case Op::Left:
        case Op::Right:
            need('C');
            // A negative count becomes 0. The width cannot exceed the argument's.
            n->arg1 = std::max(0, constantInt(args[1], fn));
            n->width = std::min(n->arg1, a.width);
            break;
        default:
            break;
        }
        return n;
    }

    // Accepted pairs: text with text (widths added), number with number, date plus or minus
    // number, number plus date, and date minus date giving days. Number minus date and anything
    // with mixed text fail.
    NodePtr binary(Op op, const NodePtr& a, const NodePtr& b)
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = {a, b};
        n->usesFields = a->usesFields || b->usesFields;
        char ta = a->type, tb = b->type;
        if (ta == 'C' && tb == 'C') {
            n->type = 'C';
            n->width = checkedWidth(std::int64_t{a->width} + b->width);
        } else if (ta == 'N' && tb == 'N') {
            n->type = 'N';
        } else if (ta == 'D' && tb == 'N') {
            n->type = 'D';
        } else if (op == Op::Add && ta == 'N' && tb == 'D') {
            n->type = 'D';
        } else if (op == Op::Subtract && ta == 'D' && tb == 'D') {
            n->type = 'N';
        } else {
            fail("tipos incompatibles en \"" + std::string(op == Op::Add ? "+" : "-") + "\"");
        }
        return n;
    }

    const std::string& m_expression;
    const std::vector<FieldDef>& m_fields;
    base::CodePage m_codePage;
    const CaseMaps* m_cases;
    std::size_t m_pos = 0;
    std::size_t m_tokenStart = 0;
    Token m_token;
};

// May collect a field more than once; parse sorts the list and removes duplicates.
void collectFields(const Node& n, std::vector<int>& out)
{
    if (n.op == Op::Field)
        out.push_back(n.field);
    for (const NodePtr& a : n.args)
        collectFields(*a, out);
}

std::string trimBlanks(const std::string& s)
{
    return trimLeft(trimRight(s));
}

} // namespace

// ---- number and date images ----

std::string encodeNumberKey(double value)
{
    // Big-endian bytes make a plain byte comparison follow numeric order. For example, 1.0 gets
    // its sign bit set and follows -1.0, whose bits are all inverted. NaN shares the key of zero.
    if (value == 0 || std::isnan(value))
        value = 0; // -0 and +0 are one key
    auto bits = std::bit_cast<std::uint64_t>(value);
    // Positives: set the sign bit so they follow every negative. Negatives: invert every bit so a
    // larger magnitude gives a smaller key.
    bits = (bits & 0x8000000000000000ULL) ? ~bits : bits | 0x8000000000000000ULL;
    std::string key(8, '\0');
    for (int i = 0; i < 8; ++i)
        key[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (56 - 8 * i)) & 0xFF);
    return key;
}

// Undoes encodeNumberKey. Input that is not 8 bytes decodes to 0.
double decodeNumberKey(const std::string& key)
{
    if (key.size() != 8)
        return 0;
    std::uint64_t bits = 0;
    for (char c : key)
        bits = (bits << 8) | static_cast<unsigned char>(c);
    bits = (bits & 0x8000000000000000ULL) ? bits & ~0x8000000000000000ULL : ~bits;
    return std::bit_cast<double>(bits);
}

// A byte that cannot lead a sequence is taken alone. A sequence cut short by the end of the text
// is passed on as it stands.
std::string upperUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        n = std::min(n, text.size() - i);
        out += upperUtf8Char(std::string(text.substr(i, n)));
        i += n;
    }
    return out;
}

// ---- KeyExpression ----

struct KeyExpression::Impl
{
    std::string text;
    NodePtr root;
    char type = 'C';
    // Length in bytes of every key: the text width for 'C', 8 for the encoded numbers and dates.
    int length = 0;
    std::vector<int> fields;
    base::CodePage codePage = base::CodePage::Cp1252;
};

KeyExpression::KeyExpression() : m_impl(std::make_unique<Impl>())
{}
KeyExpression::~KeyExpression() = default;
KeyExpression::KeyExpression(KeyExpression&&) noexcept = default;
KeyExpression& KeyExpression::operator=(KeyExpression&&) noexcept = default;
// Copies give each expression its own Impl. The tree itself is shared, which its const nodes
// allow.
KeyExpression::KeyExpression(const KeyExpression& other) : m_impl(std::make_unique<Impl>(*other.m_impl))
{}
KeyExpression& KeyExpression::operator=(const KeyExpression& other)
{
    if (this != &other)
        m_impl = std::make_unique<Impl>(*other.m_impl);
    return *this;
}

KeyExpression KeyExpression::parse(const std::string& expression, const std::vector<FieldDef>& fields,
                                   base::CodePage codePage)
{
    Parser parser(expression, fields, codePage);
    KeyExpression k;
    k.m_impl->text = expression;
    k.m_impl->codePage = codePage;
    k.m_impl->root = parser.parseAll();
    k.m_impl->type = k.m_impl->root->type;
    // A text key that can be empty fails, for example SUBSTR(NAME,50) on a 10-character field.
    k.m_impl->length = k.m_impl->type == 'C' ? k.m_impl->root->width : 8;
    if (k.m_impl->type == 'C' && k.m_impl->length == 0)
        parser.fail("la clave no tiene longitud");
    collectFields(*k.m_impl->root, k.m_impl->fields);
    std::sort(k.m_impl->fields.begin(), k.m_impl->fields.end());
    k.m_impl->fields.erase(std::unique(k.m_impl->fields.begin(), k.m_impl->fields.end()), k.m_impl->fields.end());
    return k;
}

char KeyExpression::type() const
{
    return m_impl->type;
}

int KeyExpression::length() const
{
    return m_impl->length;
}

const std::string& KeyExpression::text() const
{
    return m_impl->text;
}

const std::vector<int>& KeyExpression::fieldsUsed() const
{
    return m_impl->fields;
}

// A default-constructed expression has no tree and gives an empty key. Text results are cut or
// padded to the key length, so every key of a tag has the same size.
std::string KeyExpression::evaluate(const KeySource& record) const
{
    if (!m_impl->root)
        return {};
    Val v = eval(*m_impl->root, &record);
    if (m_impl->type == 'C')
        return padRight(std::move(v.s), static_cast<std::size_t>(m_impl->length));
    return encodeNumberKey(v.n);
}

std::string KeyExpression::searchKey(const Value& value, bool exact) const
{
    auto invalid = [&](const std::string& what) -> Error {
        return Error(Error::Kind::InvalidOperation,
                     "El valor \"" + what + "\" no sirve para buscar por \"" + m_impl->text + "\"");
    };
    // Values are turned into text the way the key would hold them: numbers through Decimal, dates
    // as DTOS, logicals as T or F. Any other value gives empty text.
    if (m_impl->type == 'C') {
        std::string text;
        if (const auto* s = std::get_if<std::string>(&value))
            text = base::fromUtf8(*s, m_impl->codePage);
        else if (const auto* n = std::get_if<double>(&value))
            text = base::Decimal::fromDouble(*n).toString();
        else if (const auto* d = std::get_if<base::Date>(&value))
            text = dtos(julianDay(*d));
        else if (const auto* b = std::get_if<bool>(&value))
            text = *b ? "T" : "F";
        auto length = static_cast<std::size_t>(m_impl->length);
        // An exact search pads to the full key length. A partial one keeps only the given prefix,
        // cut to the key length, so it matches every key that begins with it.
        if (exact)
            return padRight(std::move(text), length);
        if (text.size() > length)
            text.resize(length);
        return text;
    }
    if (m_impl->type == 'N') {
        if (const auto* n = std::get_if<double>(&value))
            return encodeNumberKey(*n);
        if (const auto* s = std::get_if<std::string>(&value)) {
            // A blank text searches for 0; text that Decimal cannot read is refused.
            std::string t = trimBlanks(*s);
            if (t.empty())
                return encodeNumberKey(0);
            auto d = base::Decimal::parse(t);
            if (!d)
                throw invalid(*s);
            std::string normal = d->toString();
            double v = 0;
            std::from_chars(normal.data(), normal.data() + normal.size(), v);
            return encodeNumberKey(v);
        }
        if (std::holds_alternative<std::monostate>(value))
            return encodeNumberKey(0);
        throw invalid("?");
    }
    // 'D'
    if (const auto* d = std::get_if<base::Date>(&value))
        return encodeNumberKey(static_cast<double>(julianDay(*d)));
    // A number given for a date key is taken as the Julian day itself.
    if (const auto* n = std::get_if<double>(&value))
        return encodeNumberKey(*n);
    if (std::holds_alternative<std::monostate>(value))
        return encodeNumberKey(0);
    if (const auto* s = std::get_if<std::string>(&value)) {
        auto date = parseDateText(*s);
        if (!date)
            throw invalid(*s);
        return encodeNumberKey(static_cast<double>(julianDay(*date)));
    }
    throw invalid("?");
}

} // namespace store
