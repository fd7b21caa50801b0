#pragma once
// The format language: one command per line, recognised from the line's first characters.
//
//   si(...)        condition line: opens a block that runs up to the line "terminacondicion"
//   $...           page-template marker: the lines up to the next "$" line form the page template
//   &...           detail-template marker: the lines up to the next "&" line form the detail template
//   @col,row,expr  field line
//   keyword(args)  command line, found by its first three letters (see keywordTable())
//   anything else  does nothing, so such lines serve as comments
//
// The electronic-invoice data of a stamped document comes from the caller (setFiscalData) and is
// printed by two keywords that draw nothing for a document without stamp, so one format serves
// both:
//   fiscal(col,row,name[,width[,label]])  the value named (uuid, fechatimbrado, nocertificado,
//                  nocertificadosat, rfcprovcertif, sellocfd, sellosat, cadenasat, serie, folio,
//                  metodopago, formapago, usocfdi, regimen) after the label, cut into lines of
//                  `width` characters 0.6 rows apart (0 or none: one line; -1: the label alone)
//   codigoqr(x1,y1,x2,y2)  the verification QR code (the value "qr") in that box of whole columns
//                  and rows, drawn as logo draws a bitmap
//
// These are the pieces of the language that need no record and no output; the interpreter
// (interpreter.h) puts them to work.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formats {

// Only the first 150 characters of a line count.
constexpr std::size_t kLineLength = 150;
std::string cutLine(const std::string& line);

enum class LineKind
{
    Condition,
    PageTemplate,
    DetailTemplate,
    Field,
    Command,
};
// Decided from the first characters only: leading blanks are not skipped.
LineKind lineKind(const std::string& line);
// The line that closes a condition block, compared exactly.
constexpr const char* kEndCondition = "terminacondicion";

enum class Keyword
{
    Field,
    Color,
    Traduce,
    Cuadro,
    Tamano,
    Tipo,
    Logo,
    Dia,
    Mes,
    Ano,
    Texto,
    Moneda,
    Separa,
    Formato,
    Fecha,
    Mletra,
    Saltar,
    Paginas,
    Estilo,
    Dato,
    Redondo,
    NuevaPagina,
    Lineas,
    Maximo,
    Cor,
    Variable,
    Cadena,
    Fiscal,
    CodigoQr,
};

// How the first argument part (the keyword as written) must match `word` once the prefix matched.
enum class WordCheck
{
    None,                // the prefix is enough
    IgnoreCase,          // the word, compared lower-cased
    Exact,               // the word exactly as written ("moneda")
    IgnoreCaseOnPrinter, // the word lower-cased on the printer; in preview the prefix is enough
};

struct KeywordRow
{
    const char* prefix; // three lower-case characters (UTF-8: "año")
    Keyword keyword;
    const char* word;
    WordCheck check;
};

std::span<const KeywordRow> keywordTable();
// The row of a command line: its first three characters lower-cased (A-Z only) compared with
// every row; the last matching row wins. A field line ("@") gives the Field row. Null: no keyword.
const KeywordRow* findKeyword(const std::string& line);
// Whether the keyword as written (the line's first part) passes the row's word check.
bool wordMatches(const KeywordRow& row, const std::string& written, bool printer);

// Cuts a line into at most 8 parts at "(", ")" and "," (commas stay in the text on a "formato"
// line); nothing is trimmed. The first part (index 0) is the keyword; for a field line it is "@"
// and the next part starts right after the "@".
constexpr std::size_t kMaxParts = 8;
std::vector<std::string> splitArguments(const std::string& line);

// "[nnn]": the field position nnn; nothing for any other text.
std::optional<int> fieldReference(const std::string& text);

// A text expression cut at every "+" into at most 10 pieces.
std::vector<std::string> expressionPieces(const std::string& expression);

// Condition lines: the tokens after the leading "si", with the final "|" connector added.
std::vector<std::string> conditionTokens(const std::string& line);
// The characters that stand alone in conditions and cut assignments.
bool isOperatorChar(char c);

struct Assignment
{
    std::string target;
    std::string a;
    std::string b;
    char operation = 0; // the second operator character; the first (normally "=") is not used
};
// Nothing when the line holds fewer than two operator characters (a format error).
std::optional<Assignment> parseAssignment(const std::string& line);

// Numbers as format lines write them: blanks around them are allowed, the decimal separator is a
// point. Nothing when the text is no number.
std::optional<double> parseNumber(const std::string& text);
std::optional<long long> parseWhole(const std::string& text);
// A number in general form: no grouping, as many decimals as needed (up to `significant`
// significant digits), "0" for zero.
std::string generalNumber(double value, int significant);

// Which of the twelve working variables a name is (exact lower case).
struct VariableRef
{
    bool numeric = false;
    int index = -1; // 0..5
};
std::optional<VariableRef> variableName(const std::string& name);

} // namespace formats
