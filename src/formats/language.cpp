/*
 * Reads the lines of a format file. lineKind sorts a line by its first characters, findKeyword and
 * wordMatches tell which command a line names, splitArguments breaks it into parts, and the
 * remaining helpers read field references, conditions, assignments, sums and numbers out of those
 * parts. Nothing here holds state: every function works only on the text it is given.
 */
#include "formats/language.h"

#include "base/codepage.h"
#include "base/path.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace formats {

namespace {

// Prefix, keyword, word as written, and how strictly the word is checked. Rows are searched in
// order and the last match wins.
const KeywordRow kKeywords[] = {
    {"@", Keyword::Field, "@", WordCheck::None},
    {"col", Keyword::Color, "color", WordCheck::None},
    {"tra", Keyword::Traduce, "traduce", WordCheck::None},
    {"cua", Keyword::Cuadro, "cuadro", WordCheck::None},
    {"tam", Keyword::Tamano, "tamaño", WordCheck::None},
    {"tip", Keyword::Tipo, "tipo", WordCheck::None},
    {"log", Keyword::Logo, "logo", WordCheck::IgnoreCase},
    {"dia", Keyword::Dia, "dia", WordCheck::IgnoreCase},
    {"mes", Keyword::Mes, "mes", WordCheck::IgnoreCase},
    {"año", Keyword::Ano, "año", WordCheck::IgnoreCase},
    {"tex", Keyword::Texto, "texto", WordCheck::IgnoreCase},
    {"mon", Keyword::Moneda, "moneda", WordCheck::Exact},
    {"sep", Keyword::Separa, "separa", WordCheck::IgnoreCase},
    {"for", Keyword::Formato, "formato", WordCheck::IgnoreCase},
    {"fec", Keyword::Fecha, "fecha", WordCheck::None},
    {"mle", Keyword::Mletra, "mletra", WordCheck::IgnoreCase},
    {"sal", Keyword::Saltar, "saltar", WordCheck::IgnoreCase},
    {"pag", Keyword::Paginas, "paginas", WordCheck::IgnoreCase},
    {"est", Keyword::Estilo, "estilo", WordCheck::None},
    {"dat", Keyword::Dato, "dato", WordCheck::None},
    {"red", Keyword::Redondo, "redondo", WordCheck::None},
    {"nue", Keyword::NuevaPagina, "nuevapagina", WordCheck::IgnoreCaseOnPrinter},
    {"lin", Keyword::Lineas, "lineas", WordCheck::None},
    {"max", Keyword::Maximo, "maximo", WordCheck::None},
    {"cor", Keyword::Cor, "cor", WordCheck::None},
    {"var", Keyword::Variable, "variable", WordCheck::None},
    {"cad", Keyword::Cadena, "cadena", WordCheck::None},
    {"fis", Keyword::Fiscal, "fiscal", WordCheck::IgnoreCase},
    {"cod", Keyword::CodigoQr, "codigoqr", WordCheck::IgnoreCase},
};

// expressionPieces stops at this many pieces, and anything after the tenth piece's closing "+" is
// dropped.
constexpr std::size_t kMaxExpressionPieces = 10;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed; other whitespace such as line ends stays in the text.
std::string trimBlanks(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

std::string cutLine(const std::string& line)
{
    return base::utf8Left(line, kLineLength);
}

// The tests are case-sensitive, so "Si(" or "SI(" falls through to Command.
LineKind lineKind(const std::string& line)
{
    if (startsWith(line, "$"))
        return LineKind::PageTemplate;
    if (startsWith(line, "&"))
        return LineKind::DetailTemplate;
    if (startsWith(line, "si"))
        return LineKind::Condition;
    if (startsWith(line, "@"))
        return LineKind::Field;
    return LineKind::Command;
}

std::span<const KeywordRow> keywordTable()
{
    return kKeywords;
}

// An "@" line goes straight to the first row. Otherwise the first three characters are lower-cased
// and compared with each row's prefix, so "COLOR(...)" matches the "col" row. The result is
// nullptr when no prefix matches.
const KeywordRow* findKeyword(const std::string& line)
{
    if (startsWith(line, "@"))
        return &kKeywords[0];
    // Only A to Z are lower-cased: "AÑO" keeps its "Ñ" and is no keyword.
    std::string prefix = base::toLowerAscii(base::utf8Left(line, 3));
    const KeywordRow* found = nullptr;
    for (const KeywordRow& row : kKeywords)
        if (prefix == row.prefix)
            found = &row;
    return found;
}

// WordCheck::None accepts any spelling that has the right prefix, so "colorx" passes as Color.
// IgnoreCaseOnPrinter checks the word only on printer runs and accepts anything in a preview.
bool wordMatches(const KeywordRow& row, const std::string& written, bool printer)
{
    switch (row.check) {
    case WordCheck::None:
        return true;
    case WordCheck::IgnoreCase:
        return base::toLowerAscii(written) == row.word;
    case WordCheck::Exact:
        return written == row.word;
    case WordCheck::IgnoreCaseOnPrinter:
        return !printer || base::toLowerAscii(written) == row.word;
    }
    return false;
}

// Each "(", ")" or "," ends a part, so "texto(10,5,hola)" gives "texto", "10", "5", "hola" and a
// trailing empty part. When a cut would go past kMaxParts the rest of the line is dropped. An "@"
// line gets "@" as its own first part and its text starts the second.
std::vector<std::string> splitArguments(const std::string& line)
{
    std::vector<std::string> parts(1);
    std::size_t i = 0;
    if (startsWith(line, "@")) {
        parts[0] = "@";
        parts.emplace_back();
        i = 1;
    }
    bool keepCommas = false;
    for (; i < line.size(); ++i) {
        char c = line[i];
        bool cuts = c == '(' || c == ')' || (c == ',' && !keepCommas);
        if (!cuts) {
            parts.back() += c;
            continue;
        }
        // Once the first part is known to be "formato" (in any case), commas stop cutting, so a
        // pattern with grouping commas stays in one part. An "@" line already has two parts here
        // and never reaches this test.
        if (parts.size() == 1)
            keepCommas = base::toLowerAscii(parts[0]) == "formato";
        if (parts.size() == kMaxParts)
            break;
        parts.emplace_back();
    }
    return parts;
}

// Exactly "[", three digits and "]" must open the text, and anything after the fifth character is
// ignored: "[012]" gives 12, while "[12]" or "[01a]" give nullopt.
std::optional<int> fieldReference(const std::string& text)
{
    if (text.size() < 5 || text[0] != '[' || text[4] != ']')
        return std::nullopt;
    int n = 0;
    for (int i = 1; i <= 3; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// A text without "+" gives a single piece, and an empty text gives one empty piece.
std::vector<std::string> expressionPieces(const std::string& expression)
{
    std::vector<std::string> pieces(1);
    for (char c : expression) {
        if (c != '+') {
            pieces.back() += c;
            continue;
        }
        if (pieces.size() == kMaxExpressionPieces)
            break;
        pieces.emplace_back();
    }
    return pieces;
}

bool isOperatorChar(char c)
{
    switch (c) {
    case '!':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

// Each operator character becomes its own token, pushed after the text before it. A "(" ends the
// current token without adding one, and a ")" is dropped. For example, "si(a=b)" first yields
// "si", "a", "=", "b", then loses the "si" and gains the closing "|". A two-character operator
// such as "<=" leaves an empty token between "<" and "=".
std::vector<std::string> conditionTokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : line) {
        if (isOperatorChar(c)) {
            tokens.push_back(current);
            tokens.emplace_back(1, c);
            current.clear();
        } else if (c == '(') {
            tokens.push_back(current);
            current.clear();
        } else if (c != ')') {
            current += c;
        }
    }
    tokens.push_back(current);
    // The text before the first "(" is the "si" itself.
    if (!tokens.empty())
        tokens.erase(tokens.begin());
    tokens.emplace_back("|");
    return tokens;
}

// The line is split at every operator character. At least two operators are needed, which also
// guarantees three pieces: "variable1=variable2+5" gives "variable1", "variable2", "5" and the
// operator '+'. "variable1=5" has only one operator, so it gives nullopt. Pieces and operators
// after the third piece are ignored.
std::optional<Assignment> parseAssignment(const std::string& line)
{
    std::vector<std::string> pieces(1);
    std::string operators;
    for (char c : line) {
        if (isOperatorChar(c)) {
            operators += c;
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    if (operators.size() < 2)
        return std::nullopt;
    return Assignment{pieces[0], pieces[1], pieces[2], operators[1]};
}

std::optional<double> parseNumber(const std::string& text)
{
    std::string t = trimBlanks(text);
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // std::from_chars rejects a leading "+", so one is skipped here. For example, " +12.5 " reads
    // as 12.5.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return std::nullopt;
    // Only digits, one point, a sign and an exponent: no "inf" or "nan" spellings.
    for (const char* p = begin; p != end; ++p) {
        char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    double value = 0;
    auto [stop, ec] = std::from_chars(begin, end, value);
    // The whole text must be consumed, so "1,5" fails. A value out of range, such as "1e999", also
    // fails.
    if (ec != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> parseWhole(const std::string& text)
{
    std::string t = trimBlanks(text);
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    auto [stop, ec] = std::from_chars(begin, end, value);
    // The whole text must be consumed, so "12.0" fails. A value too large for long long comes back
    // as an error from std::from_chars and also fails.
    if (begin == end || ec != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The value is rounded to `significant` digits through printf's exponent form, and the exponent
// then places the point. For example, 1234.5 with 3 gives "1.23e+03", digits "123", exponent 3,
// four integer digits and so "1230". In the same way, 12.5 gives "12.5", and 0.05 gives
// "5.00e-02", digits "5" and so "0.05".
std::string generalNumber(double value, int significant)
{
    if (!std::isfinite(value) || value == 0.0)
        return "0";
    // "d.ddddde+XX": the digits rounded to `significant`, then written without an exponent.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, value);
    std::string s = buf;
    // The sign is taken off so the digit positions below start at 0, then it is put back at the
    // end.
    bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    std::size_t e = s.find('e');
    int exponent = std::stoi(s.substr(e + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    if (exponent < 0) {
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits)
            out = digits + std::string(intDigits - digits.size(), '0');
        else
            out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
    if (out == "0")
        return out;
    return negative ? "-" + out : out;
}

// Only the exact lower-case names "variable1".."variable6" (numbers, flag true) and
// "cadena1".."cadena6" (texts, flag false) are accepted, with index 0..5. Names such as
// "variable7" or "Cadena1" give nullopt.
std::optional<VariableRef> variableName(const std::string& name)
{
    if (name.size() == 9 && startsWith(name, "variable") && name[8] >= '1' && name[8] <= '6')
        return VariableRef{true, name[8] - '1'};
    if (name.size() == 7 && startsWith(name, "cadena") && name[6] >= '1' && name[6] <= '6')
        return VariableRef{false, name[6] - '1'};
    return std::nullopt;
}

} // namespace formats
