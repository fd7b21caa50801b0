// "Verifica Sintaxis": each line gets the kind the interpreter gives it, and the command part that
// the editor colours.
#include "formats/sintaxis.h"

#include <gtest/gtest.h>

using formats::SyntaxKind;

namespace {

struct Case
{
    const char* line;
    SyntaxKind kind;
    std::size_t length;
};

} // namespace

TEST(Syntax, EachLineIsReadAsTheInterpreterReadsIt)
{
    const Case cases[] = {
        {"@10,5,[004]", SyntaxKind::Field, 1},
        {"$", SyntaxKind::Section, 1},
        {"&iniciaciclo", SyntaxKind::Section, 12},
        {"texto(1,1,Hola)", SyntaxKind::Keyword, 5},
        // Prefix and word are compared lower-cased...
        {"TEXTO(1,1,Hola)", SyntaxKind::Keyword, 5},
        // ...but "moneda" exactly: this line prints nothing and must not look like a command.
        {"MONEDA(1,1,[003],f)", SyntaxKind::Plain, 0},
        {"moneda(1,1,[003],f)", SyntaxKind::Keyword, 6},
        // Leading blanks are not skipped: an indented line is ignored.
        {"  texto(1,1,x)", SyntaxKind::Plain, 0},
        {"Factura de venta, hoja 1", SyntaxKind::Plain, 0},
        {"", SyntaxKind::Plain, 0},
        {"si(TOTAL>100)", SyntaxKind::Condition, 2},
        {"variable1=[003]*[004]", SyntaxKind::Keyword, 9},
        {"cadena2=Contado+", SyntaxKind::Keyword, 7},
        // "ñ" takes two bytes of UTF-8.
        {"tamaño(12)", SyntaxKind::Keyword, 7},
        // The printer only runs "nuevapagina" written whole.
        {"nuevapag", SyntaxKind::Plain, 0},
        {"nuevapagina", SyntaxKind::Keyword, 11},
        // Prefix-only keywords take any word.
        {"lineas(45)", SyntaxKind::Keyword, 6},
        {"formato(#,##0.00)", SyntaxKind::Keyword, 7},
    };
    for (const Case& c : cases) {
        formats::LineSyntax s = formats::lineSyntax(c.line);
        EXPECT_EQ(s.kind, c.kind) << c.line;
        EXPECT_EQ(s.length, c.length) << c.line;
    }
}

TEST(Syntax, ConditionBlocksTurnMarkersIntoOrdinaryLines)
{
    std::vector<std::string> lines = {"terminacondicion", "si(X=1)", "$", "texto(1,1,a)", "si(Y=2)", "terminacondicion",
                                      "$plantilla",       "@1,1,a",  "$"};
    std::vector<SyntaxKind> expected = {
        SyntaxKind::Plain,     // closes no block
        SyntaxKind::Condition, // opens one
        SyntaxKind::Plain,     // "$" inside a block does nothing
        SyntaxKind::Keyword,
        SyntaxKind::Plain,     // blocks do not nest
        SyntaxKind::Condition, // the first "terminacondicion" ends the block
        SyntaxKind::Section,   SyntaxKind::Field, SyntaxKind::Section,
    };
    auto syntax = formats::formatSyntax(lines);
    ASSERT_EQ(syntax.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(syntax[i].kind, expected[i]) << "line " << i + 1 << ": " << lines[i];
}

TEST(Syntax, OnlyTheFirst150CharactersCount)
{
    std::string line = std::string(150, 'x') + "texto(1,1,a)";
    EXPECT_EQ(formats::lineSyntax(line).kind, SyntaxKind::Plain);
    std::string marker = "&" + std::string(200, 'a');
    EXPECT_EQ(formats::lineSyntax(marker).length, 150u);
}
