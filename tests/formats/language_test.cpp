/*
 * Tests the format language's line-level readers: line kinds chosen from the first characters,
 * keywords found by a three-letter prefix and then checked word by word, and the splitting of
 * arguments, expressions and conditions. It also covers reading field references, assignments,
 * numbers and variable names, and writing numbers back as text. Each test pairs exact inputs with
 * exact outputs, so the edge rules are pinned down: case sensitivity, indentation, caps on part
 * counts, and the 150-character cut.
 */
#include "formats/language.h"

#include <gtest/gtest.h>

namespace {

using namespace formats;
using Parts = std::vector<std::string>;

// Only an exact lower-case "si" prefix makes a condition, so "simple comment" is one and "Si(A=1)"
// is not. Anything else not led by $, & or @ falls back to Command, including indented and empty
// lines.
TEST(FormatLanguage, LineKindsFromTheFirstCharacters)
{
    struct Case
    {
        const char* line;
        LineKind kind;
    } cases[] = {
        {"si(TOTAL>100)", LineKind::Condition},
        {"simple comment", LineKind::Condition}, // "si" alone decides
        {"Si(A=1)", LineKind::Command},          // exactly lower case
        {"$plantilla", LineKind::PageTemplate},
        {"&iniciaciclo", LineKind::DetailTemplate},
        {"@1,2,[000]", LineKind::Field},
        {"  texto(1,1,a)", LineKind::Command},
        {"", LineKind::Command},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineKind(c.line), c.kind) << c.line;
}

// Only ASCII A-Z are lower-cased before three leading letters are compared, so "TExtra" and
// "Estructura" already find rows, while the upper-case Ñ of "AÑO" finds nothing. The expected word
// is the row's own spelling, not the line's text.
TEST(FormatLanguage, KeywordsByTheirFirstThreeLetters)
{
    struct Case
    {
        const char* line;
        const char* word; // nullptr: no keyword
    } cases[] = {
        {"texto(1,1,a)", "texto"},
        {"TEXTO(1,1,a)", "texto"},
        {"TExtra cosa", "texto"}, // prefix only; the word check comes later
        {"estilo(negrita)", "estilo"},
        {"Estructura", "estilo"},
        {"año(1,1,hoy)", "año"},
        {"AÑO(1,1,hoy)", nullptr}, // only A-Z are lower-cased
        {"ano(1,1,hoy)", nullptr},
        {"  texto(1,1,a)", nullptr}, // indented lines are ignored
        {"@1,1,a", "@"},
        {"nuevapagina", "nuevapagina"},
        {"comentario libre", nullptr},
        {"tamaño(12)", "tamaño"},
        {"variable1=5+0", "variable"},
        {"", nullptr},
    };
    // A null word means no row may be found; ASSERT_NE stops a case before a null row would be
    // read.
    for (const Case& c : cases) {
        const KeywordRow* row = findKeyword(c.line);
        if (!c.word) {
            EXPECT_EQ(row, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.line;
        EXPECT_STREQ(row->word, c.word) << c.line;
    }
}

// wordMatches judges the whole first part once a row is chosen. moneda needs the exact lower-case
// word, while texto, logo and nuevapagina accept any case. An "est" row takes any word, and in
// preview (printer false) "nueva" passes where the printer refuses it.
TEST(FormatLanguage, WordChecks)
{
    // The lambda dereferences findKeyword's result, so every line here must begin with a known
    // keyword prefix.
    auto check = [](const char* line, bool printer) {
        return wordMatches(*findKeyword(line), splitArguments(line)[0], printer);
    };
    EXPECT_TRUE(check("TEXTO(1,1,Hola)", true));
    EXPECT_FALSE(check("textos(1,1,Hola)", true));
    EXPECT_FALSE(check("texto (1,1,Hola)", true)); // the blank belongs to the word
    EXPECT_TRUE(check("moneda(1,1,[003],f)", true));
    EXPECT_FALSE(check("MONEDA(1,1,[003],f)", true)); // compared exactly
    EXPECT_TRUE(check("LOGO(1,1,5,5,a.bmp)", true));
    EXPECT_TRUE(check("nueva", false)); // any "nue" word in preview
    EXPECT_FALSE(check("nueva", true));
    EXPECT_TRUE(check("NuevaPagina", true));
    EXPECT_TRUE(check("estructura(negrita)", true)); // "est" needs no word
}

// Blanks stay inside parts, and a closing ')' leaves an empty last part. A line without '(' is one
// part, and "@" alone gains an empty second part. formato's argument keeps its commas, while
// texto's arguments are split at each comma.
TEST(FormatLanguage, ArgumentSplitting)
{
    struct Case
    {
        const char* line;
        Parts parts;
    } cases[] = {
        {"texto(10,5,Total)", {"texto", "10", "5", "Total", ""}},
        {"@12,30,[004]", {"@", "12", "30", "[004]"}},
        {"formato(#,##0.00)", {"formato", "#,##0.00", ""}},
        {"FORMATO(#,##0.00)", {"FORMATO", "#,##0.00", ""}},
        {"texto(1,1,a,b)", {"texto", "1", "1", "a", "b", ""}},
        {"texto( 1, 2 ,Hola mundo )", {"texto", " 1", " 2 ", "Hola mundo ", ""}},
        {"cuadro", {"cuadro"}},
        // At most eight parts; the rest of the line is not read.
        {"a(1,2,3,4,5,6,7,8,9)", {"a", "1", "2", "3", "4", "5", "6", "7"}},
        {"@", {"@", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitArguments(c.line), c.parts) << c.line;
}

// The cut counts characters, not bytes: "texto(1,1," plus 200 x's keeps 150 bytes. A line starting
// with the two-byte ñ keeps 151 bytes, which is 150 characters.
TEST(FormatLanguage, LinesCountOnlyTheirFirst150Characters)
{
    std::string line = "texto(1,1," + std::string(200, 'x');
    EXPECT_EQ(cutLine(line).size(), 150u);
    std::string accented(160, 'a');
    accented.replace(0, 2, "\xC3\xB1"); // "ñ" is one character
    EXPECT_EQ(cutLine(accented), accented.substr(0, 151));
}

// A reference must start the text with '[', three digits and ']'; what follows is ignored, as with
// 120.
TEST(FormatLanguage, FieldReferences)
{
    EXPECT_EQ(fieldReference("[004]"), 4);
    EXPECT_EQ(fieldReference("[120]rest"), 120);
    EXPECT_EQ(fieldReference("[04]"), std::nullopt);
    EXPECT_EQ(fieldReference("[0a4]"), std::nullopt);
    EXPECT_EQ(fieldReference(" [004]"), std::nullopt);
    EXPECT_EQ(fieldReference("NOMBR_F"), std::nullopt);
}

// Splitting is at each '+', a lone blank stays a piece, and only the first ten pieces of the
// twelve-term sum are returned.
TEST(FormatLanguage, ExpressionPieces)
{
    EXPECT_EQ(expressionPieces("[001]+ +[002]"), (Parts{"[001]", " ", "[002]"}));
    EXPECT_EQ(expressionPieces("a"), (Parts{"a"}));
    EXPECT_EQ(expressionPieces("1+2+3+4+5+6+7+8+9+10+11+12"),
              (Parts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

// Operands keep their blanks, an empty right side stays an empty token, and a final "|" is always
// appended after the last comparison.
TEST(FormatLanguage, ConditionTokens)
{
    EXPECT_EQ(conditionTokens("si(TOTAL>100)"), (Parts{"TOTAL", ">", "100", "|"}));
    EXPECT_EQ(conditionTokens("si(TOTAL > 100)"), (Parts{"TOTAL ", ">", " 100", "|"}));
    EXPECT_EQ(conditionTokens("si(A=1^B!2|C<3)"), (Parts{"A", "=", "1", "^", "B", "!", "2", "|", "C", "<", "3", "|"}));
    EXPECT_EQ(conditionTokens("si(NOMBR_F=)"), (Parts{"NOMBR_F", "=", "", "|"}));
}

// Only target=operand, operator, operand counts; the second operand may be empty, while a bare
// value or a line without '=' yields nothing.
TEST(FormatLanguage, Assignments)
{
    auto a = parseAssignment("variable1=[003]*[004]");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->target, "variable1");
    EXPECT_EQ(a->a, "[003]");
    EXPECT_EQ(a->b, "[004]");
    EXPECT_EQ(a->operation, '*');
    auto c = parseAssignment("cadena1=Contado+");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->a, "Contado");
    EXPECT_EQ(c->b, "");
    EXPECT_EQ(c->operation, '+');
    EXPECT_FALSE(parseAssignment("variable1=5"));
    EXPECT_FALSE(parseAssignment("variables de trabajo"));
}

// parseNumber allows blanks and a sign but refuses a comma decimal, "inf" and names. generalNumber
// uses the given significant digits without an exponent: 0.1+0.2 prints 0.3 at 15 digits, and 1/3
// prints eleven 3s at 11.
TEST(FormatLanguage, Numbers)
{
    EXPECT_EQ(parseNumber("12.5"), 12.5);
    EXPECT_EQ(parseNumber(" -3 "), -3.0);
    EXPECT_EQ(parseNumber("+7"), 7.0);
    EXPECT_EQ(parseNumber(""), std::nullopt);
    EXPECT_EQ(parseNumber("1,5"), std::nullopt);
    EXPECT_EQ(parseNumber("inf"), std::nullopt);
    EXPECT_EQ(parseNumber("PRECIO"), std::nullopt);
    EXPECT_EQ(parseWhole(" 12"), 12);
    EXPECT_EQ(parseWhole("-4"), -4);
    EXPECT_EQ(parseWhole("12.0"), std::nullopt);
    EXPECT_EQ(parseWhole(""), std::nullopt);

    struct Case
    {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0, 15, "0"},
        {1234.5, 15, "1234.5"},
        {0.001, 15, "0.001"},
        {-2.25, 15, "-2.25"},
        {100, 15, "100"},
        {1e20, 15, "100000000000000000000"},
        {0.1 + 0.2, 15, "0.3"},
        {1.0 / 3, 11, "0.33333333333"},
        {-0.0000000000001, 11, "-0.0000000000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generalNumber(c.value, c.digits), c.text) << c.value;
}

// Names are case sensitive: variable1..variable6 are numeric, cadenaN is text, and the index is N
// minus one, so cadena3 is 2.
TEST(FormatLanguage, VariableNames)
{
    EXPECT_EQ(variableName("variable1")->index, 0);
    EXPECT_TRUE(variableName("variable6")->numeric);
    EXPECT_FALSE(variableName("cadena3")->numeric);
    EXPECT_EQ(variableName("cadena3")->index, 2);
    EXPECT_FALSE(variableName("variable7"));
    EXPECT_FALSE(variableName("Variable1"));
    EXPECT_FALSE(variableName("cadena0"));
}

} // namespace
