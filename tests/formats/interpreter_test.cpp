// The format language at work: positions, keywords, references, conditions, variables, data
// entry, pages and the failure messages, on the recording canvas (printer runs: 10 device units
// per column and per row) and on the preview file.
#include "formatfixture.h"

#include "base/error.h"
#include "config/settings.h"
#include "shell/session.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using formats_test::FormatFixture;
using Texts = std::vector<std::string>;

// One printer run: the format text and the texts it must draw, each as "x,y text" at 10 units per
// column and per row.
struct Case
{
    const char* format;
    Texts texts; // "x,y text" in drawing order
};

void expectTexts(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        FormatFixture f;
        EXPECT_EQ(f.printedTexts(c.format), c.texts) << c.format;
        // gtest evaluates the streamed message only when the check fails, so front() is reached
        // only when messages is not empty.
        EXPECT_TRUE(f.ui.messages.empty()) << c.format << ": " << f.ui.messages.front();
    }
}

TEST(FormatInterpreter, FieldsTextsAndReferences)
{
    // Positions are column and row times 10: "@12,3" lands at 120,30, and row 3.5 lands at 35.
    // [nnn] picks a header field by its zero-based position ([001] is NOMBR_F), and "+" joins
    // fields with the literal text between them. Numeric fields print without trailing zeros
    // ("1000"). Keyword lines that are misspelt, indented or unknown draw nothing and raise no
    // message.
    expectTexts({
        {"@12,3,[001]", {"120,30 Ferretería El Martillo"}},
        {"@12,3.5,NOMBR_F", {"120,35 Ferretería El Martillo"}},
        {"@1,1,[001]+ / +RFCXX_F", {"10,10 Ferretería El Martillo / FEM010203AB1"}},
        {"@1,1,CLDOC_F+-+CONDI_F+-+SUBTO_F", {"10,10 1024-30-1000"}},
        {"@1,1,FEDOC_F+|+FEVEN_F+|", {"10,10 05/03/2024||"}},
        {"@1,1,variable7", {"10,10 variable7"}},
        {"@1,1,", {}},
        {"@1,1,STATU_F", {}}, // a blank field prints nothing
        {"texto(1,1,Hola)\nTEXTO(2,1,Hola)", {"10,10 Hola", "20,10 Hola"}},
        {"texto(1,1,a,b)", {"10,10 a"}},
        {"texto(1,1,[001])", {"10,10 [001]"}}, // literally
        {"  texto(1,1,sangria)\ncomentario libre\n\nfecha(1,1)", {}},
        {"textos(1,1,x)\ntexto (1,1,y)", {}},
        {"MONEDA(1,1,[004],f)", {}},
        {"traduce(2,4,[006])", {"20,40 ( UN MIL CIENTO SESENTA PESOS 00/100 M.N.)"}},
        {"traduce(2,4,IMTOD_F)", {"20,40 ( UN MIL CIENTO SESENTA PESOS 00/100 M.N.)"}},
    });
}

TEST(FormatInterpreter, Dates)
{
    // dia, mes and año take a field, a field number, or hoy in any case. "dias", "meses" and "ANO"
    // are not keywords and draw nothing.
    expectTexts({
        {"dia(1,2,FEDOC_F)\nmes(1,2,[003])\naño(1,2,FEDOC_F)\nmletra(1,2,FEDOC_F)",
         {"10,20 05", "10,20 03", "10,20 2024", "10,20 Marzo"}},
        {"DIA(1,2,HOY)\nmes(1,2,Hoy)\naño(1,2,hoy)", {"10,20 07", "10,20 03", "10,20 2024"}},
        // An empty date is day 0 of the date arithmetic.
        {"dia(1,2,FEVEN_F)\naño(1,2,FEVEN_F)", {"10,20 30", "10,20 1899"}},
        {"dias(1,2,hoy)\nmeses(1,2,hoy)\nANO(1,2,hoy)", {}},
    });
    FormatFixture f;
    // Moves the fixed clock to July to check mletra's month name for hoy outside March.
    f.clock.set({2024, 7, 1});
    EXPECT_EQ(f.printedTexts("mletra(1,1,hoy)"), Texts{"10,10 julio"});
}

TEST(FormatInterpreter, Amounts)
{
    // "f" puts "$" in front and pads the number to the default pattern, "c" prints the bare value,
    // and any other text becomes the prefix. formato replaces the pattern, while "formatos" is not
    // a keyword and leaves it alone.
    expectTexts({
        {"moneda(1,1,[004],f)", {"10,10 $      1,000.00"}},
        {"moneda(1,1,SUBTO_F,c)", {"10,10 1000"}},
        {"moneda(1,1,,f)", {"10,10 $          0.00"}},
        {"moneda(1,1,1234.5,)", {"10,10       1,234.50"}},
        {"moneda(1,1,[004],US$ )", {"10,10 US$       1,000.00"}},
        {"moneda(1,1,-2.5,f)", {"10,10 $         -2.50"}},
        {"formato(#,##0.00)\nmoneda(1,1,1234.5,f)", {"10,10 $1,234.50"}},
        {"FORMATO(0.0000)\nmoneda(1,1,7,f)", {"10,10 $7.0000"}},
        {"formatos(0)\nmoneda(1,1,7,f)", {"10,10 $          7.00"}},
    });
}

TEST(FormatInterpreter, FontsColoursAndStylesTravelWithEachText)
{
    FormatFixture f;
    // Attributes stay set until changed, so "b" after moneda is still Courier 12 bold, now in
    // morado. moneda itself draws in Courier New, and its recorded entry carries the number
    // pattern in brackets.
    f.print("tipo(Courier)\ntamaño(12)\nestilo(NEGRITA)\ncolor(rojo)\ntexto(1,1,a)\n"
            "estilo(1)\ncolor(morado)\nmoneda(1,2,1,f)\ntexto(1,3,b)\ncolor(Azul)\nestilo(cursiva)\ntexto(1,4,c)");
    EXPECT_EQ(
        f.canvas.only("text"),
        (Texts{"text 10,10 \"a\" Courier 12 rojo #255 bold p1",
               "text 10,20 \"$          1.00\" Courier New 12 morado #255 bold p1 [###,###,##0.00]",
               "text 10,30 \"b\" Courier 12 morado #255 bold p1", "text 10,40 \"c\" Courier 12 Azul #255 italic p1"}));
    FormatFixture g;
    // The default text is Arial 9 negro regular. Each colour word travels with its own value, and
    // estilo(normal) goes back to regular.
    g.print("texto(1,1,a)\ncolor(verde)\nestilo(subrayada)\ntexto(1,1,b)\ncolor(amarillo)\nestilo(normal)\n"
            "texto(1,1,c)\ncolor(azul)\ntexto(1,1,d)\ncolor(negro)\ntexto(1,1,e)");
    EXPECT_EQ(
        g.canvas.only("text"),
        (Texts{"text 10,10 \"a\" Arial 9 negro #0 regular p1", "text 10,10 \"b\" Arial 9 verde #32768 underline p1",
               "text 10,10 \"c\" Arial 9 amarillo #65535 regular p1",
               "text 10,10 \"d\" Arial 9 azul #16711680 regular p1", "text 10,10 \"e\" Arial 9 negro #0 regular p1"}));
}

TEST(FormatInterpreter, RowOffsetAndRowUnit)
{
    // saltar adds rows to an offset that accumulates: 2+2 rows put row 1 at 10+40 = 50, and
    // saltar(inicio) clears it. With an offset of 2 rows, texto and dia move right by 2×50 = 100,
    // mes and mletra move down by 100, and the other keywords move down by 2×10 = 20. "@1,2.55"
    // truncates to 25.
    expectTexts({
        {"saltar(2)\nsaltar(2)\n@1,1,x\nsaltar(inicio)\n@1,1,y", {"10,50 x", "10,10 y"}},
        {"saltar(-1)\n@1,3,x\nsaltar(1)\n@1,3,y", {"10,20 x", "10,30 y"}},
        // texto and dia move right, mes and mletra move down, 50 units per row of offset.
        {"saltar(2)\ntexto(1,1,t)\ndia(1,1,hoy)\nmes(1,1,hoy)\nmletra(1,1,hoy)\naño(1,1,hoy)\nmoneda(1,1,1,c)\n"
         "traduce(1,1,1)",
         {"110,10 t", "110,10 07", "10,110 03", "10,110 Marzo", "10,30 2024", "10,30 1",
          "10,30 ( UN PESO 00/100 M.N.)"}},
        {"@1,2.55,x", {"10,25 x"}},
        {"saltars(3)\n@1,1,x", {"10,10 x"}},
    });
    FormatFixture f;
    // Each separa picks the row unit and reports it in a message. After separa(12) and separa(4),
    // row 1 lands at 20. After separa(2), row 2 lands at 20, so the unit there is 10.
    EXPECT_EQ(f.printedTexts("separa(12)\n@1,1,x\nsepara(4)\n@1,1,y\nsepara(2)\n@1,2,z"),
              (Texts{"10,20 x", "10,20 y", "10,20 z"}));
    EXPECT_EQ(f.ui.messages, (Texts{"separacion 20", "separacion 20", "separacion 10"}));
}

TEST(FormatInterpreter, PositionsBeyondTheDeviceRange)
{
    // A row offset that leaves the int range fails its line, and so does a text it would move
    // past the device range.
    for (const char* line : {"saltar(1)", "texto(1,1,a)", "dia(1,1,hoy)", "mes(1,1,hoy)", "mletra(1,1,hoy)"}) {
        FormatFixture f;
        // Each chosen line follows an offset of 2147483647 rows and must fail with the two
        // messages. saltar(inicio) then clears the offset, so the last text still prints at 10,10.
        EXPECT_EQ(f.printedTexts(std::string("saltar(2147483647)\n") + line + "\nsaltar(inicio)\ntexto(1,1,sigue)"),
                  Texts{"10,10 sigue"})
            << line;
        EXPECT_EQ(f.ui.messages, (Texts{formats::kMsgFormatError, std::string(formats::kMsgAffectedLine) + line}))
            << line;
    }
    // Shifts and wraps near the ends of the range stay at its edge instead of wrapping around.
    expectTexts({
        {"@1,214748364,a\nsaltar(fin)\n@1,214748364,b", {"10,2147483640 a", "10,1 b"}},
        {"lin(-5)\n@1,-214748364.7,a\nsaltar(fin)\n@1,-214748364.7,b", {"10,-2147483647 a", "10,-2147483648 b"}},
        {"max(0)\n@1,214748364.6,ab", {"10,2147483646 ", "10,2147483647 ab"}},
    });
}

TEST(FormatInterpreter, Conditions)
{
    // Every case shares this tail: "si" prints only when the condition holds, and "fin" after
    // terminacondicion always prints.
    const char* after = "\ntexto(1,1,si)\nterminacondicion\ntexto(1,2,fin)";
    auto both = Texts{"10,10 si", "10,20 fin"};
    auto skipped = Texts{"10,20 fin"};
    // Comparisons are on texts, so CONDI_F's "30" is greater than "100". A space before "=" makes
    // the comparison fail, a blank STATU_F fails "=C", and "^" and "|" combine strictly left to
    // right.
    expectTexts({
        {(std::string("si(SUBTO_F>100)") + after).c_str(), both},
        {(std::string("si(CONDI_F>100)") + after).c_str(), both}, // texts: "30" > "100"
        {(std::string("si(CONDI_F<100)") + after).c_str(), skipped},
        {(std::string("si(NOMBR_F=Ferretería El Martillo)") + after).c_str(), both},
        {(std::string("si(NOMBR_F =Ferretería El Martillo)") + after).c_str(), skipped},
        {(std::string("si([007]=C)") + after).c_str(), skipped},
        {(std::string("si(STATU_F!C)") + after).c_str(), both},
        {(std::string("si(STATU_F=)") + after).c_str(), both},
        {(std::string("si(X=nada)") + after).c_str(), both},
        {(std::string("si(STATU_F=C|CONDI_F=30)") + after).c_str(), both},
        {(std::string("si(CONDI_F=30^STATU_F=C)") + after).c_str(), skipped},
        {(std::string("si(CONDI_F=30^STATU_F=C|CONDI_F=30)") + after).c_str(), both}, // left to right
        {(std::string("si(CONDI_F<=30)") + after).c_str(), skipped},
        {(std::string("si(CONDI_F*30)") + after).c_str(), skipped},
        {(std::string("si(variable1=0)") + after).c_str(), both},
        // Blocks do not nest: the first terminacondicion ends the outer block.
        {"si(STATU_F=C)\nsi(CONDI_F=30)\ntexto(1,1,a)\nterminacondicion\ntexto(1,2,b)", {"10,20 b"}},
        // A block never closed runs to the end of the file.
        {"si(STATU_F=C)\ntexto(1,1,a)\ntexto(1,2,b)", {}},
        // Inside a block "$" and "&" are ordinary lines.
        {"si(CONDI_F=30)\n$\ntexto(1,1,a)\n$\n&\nterminacondicion\ntexto(1,2,b)", {"10,10 a", "10,20 b"}},
        {"Si(STATU_F=C)\ntexto(1,1,a)\nterminacondicion", {"10,10 a"}},
    });
}

TEST(FormatInterpreter, Assignments)
{
    // Arithmetic works on field numbers and variables, not on field names: [004]*[005] is 1000×160
    // = 160000 and [004]/[005] is 6.25, while SUBTO_F*2, division by zero and "^" all give 0. For
    // cadena variables, "+" joins texts, a "+" with nothing after it keeps the left text, and a
    // field name on the right is taken as plain text.
    expectTexts({
        {"variable1=[004]*[005]\n@1,1,variable1", {"10,10 160000"}},
        {"variable1=[004]/[005]\n@1,1,variable1", {"10,10 6.25"}},
        {"variable1=[004]-[005]\n@1,1,variable1", {"10,10 840"}},
        {"variable1=SUBTO_F*2\n@1,1,variable1", {"10,10 0"}}, // names are not fields here
        {"variable1=5+0\nvariable2=variable1*3\n@1,1,variable2", {"10,10 15"}},
        {"variable1=1/0\n@1,1,variable1", {"10,10 0"}},
        {"variable1=7^2\n@1,1,variable1", {"10,10 0"}},
        {"variable1=0.1+0.2\n@1,1,variable1", {"10,10 0.3"}},
        {"variable1=1/3\n@1,1,variable1", {"10,10 0.33333333333"}},
        {"variable1=2.5+0\nmoneda(1,1,variable1,f)", {"10,10 $          2.50"}},
        {"cadena1=Contado+\ncadena2=cadena1+ neto\n@1,1,cadena2", {"10,10 Contado neto"}},
        {"cadena1=abc+\ncadena1=cadena1>b\n@1,1,cadena1\ncadena1=cadena1>d\n@1,2,cadena1", {"10,10 abc", "10,20 abcd"}},
        {"cadena1=[001]+\n@1,1,cadena1", {"10,10 Ferretería El Martillo"}},
        {"cadena1=NOMBR_F+\n@1,1,cadena1", {"10,10 NOMBR_F"}},
        {"variable1=cadena1+1\n@1,1,variable1", {"10,10 0"}},
        {"variables=1+2\nvariable7=1+2\n@1,1,variable1", {"10,10 0"}},
    });
}

TEST(FormatInterpreter, FailingLinesAreReportedAndTheRunGoesOn)
{
    // Each line is malformed in a different way. Examples: a non-numeric or fractional column, a
    // missing row, an unknown field number or name, a non-date field for dia, an amount traduce
    // cannot spell, a bad size or skip count, an assignment without an operator, or a fractional
    // bitmap corner.
    const char* bad[] = {
        "@x,1,a",
        "@1.5,1,a",
        "@1,,a",
        "texto(1.5,1,a)",
        "traduce(1,1.5,1)",
        "@1,1,[099]",
        "dia(1,1,NOEXISTE)",
        "dia(1,1,NOMBR_F)",
        "mes(1,1,[099])",
        "traduce(1,1,abc)",
        "traduce(1,1,-5)",
        "traduce(1,1,)",
        "traduce(1,1,3000000000)",
        "moneda(1,1,abc,f)",
        "tamaño(grande)",
        "saltar(1.5)",
        "saltar()",
        "variable1=5",
        "lin(x)",
        "max()",
        "separa(dos)",
        "separa(-2)",
        "logo(1,1,10.5,5,a.bmp)",
    };
    // Each bad line is followed by a good one, which must still print at 10,10 after the two
    // messages.
    for (const char* line : bad) {
        FormatFixture f;
        EXPECT_EQ(f.printedTexts(std::string(line) + "\ntexto(1,1,sigue)"), Texts{"10,10 sigue"}) << line;
        EXPECT_EQ(f.ui.messages, (Texts{formats::kMsgFormatError, std::string(formats::kMsgAffectedLine) + line}))
            << line;
    }
}

TEST(FormatInterpreter, FailuresInsideBlocksAndTemplatesGoOnToo)
{
    FormatFixture f;
    f.lines.reset(); // an open table cannot be created again
    f.lines = formats_test::sampleLines(f.fs, 2);
    // The page template fails once on [099], and the condition block fails on "@x". The detail
    // template fails on [009] once for each of the two lines, while CLPRO_FD still prints for
    // each. The detail's saltar(1) runs twice, so the final texto moves right by 2×50 and lands at
    // 110,90. "si([099]=1)" fails as a line and its block is skipped.
    auto texts = f.printedTexts("$\n@1,0,[099]\ntexto(1,0,E)\n$\nsi(CONDI_F=30)\n@x,1,a\ntexto(1,1,b)\n"
                                "terminacondicion\n&\n@1,2,[009]\n@1,2,CLPRO_FD\nsaltar(1)\n&\nsi([099]=1)\n"
                                "texto(1,9,no)\nterminacondicion\ntexto(1,9,fin)");
    EXPECT_EQ(texts, (Texts{"10,0 E", "10,10 b", "10,20 P001", "10,30 P002", "110,90 fin"}));
    std::string affected = formats::kMsgAffectedLine;
    EXPECT_EQ(f.ui.messages,
              (Texts{formats::kMsgFormatError, affected + "@1,0,[099]", formats::kMsgFormatError, affected + "@x,1,a",
                     formats::kMsgFormatError, affected + "@1,2,[009]", formats::kMsgFormatError,
                     affected + "@1,2,[009]", formats::kMsgFormatError, affected + "si([099]=1)"}));
}

TEST(FormatInterpreter, TextVariablesStopAtTheirCeiling)
{
    // Doubling a text forty times would want a terabyte; each doubling past the ceiling fails
    // its own line and the variable keeps the last text that fitted.
    std::string format = "max(70000)\ncadena1=abcdefgh+";
    // Starting from 8 characters, 13 doublings reach 8×2^13 = 65536, the ceiling.
    for (int i = 0; i < 40; ++i)
        format += "\ncadena1=cadena1+cadena1";
    format += "\ncadena2=cadena1+\n@1,1,cadena2";
    FormatFixture f;
    f.print(format);
    ASSERT_EQ(f.canvas.textRuns.size(), 1u);
    std::string expected;
    // 8192 copies of 8 characters are the 65536 characters kept.
    for (int i = 0; i < 8192; ++i)
        expected += "abcdefgh";
    EXPECT_EQ(f.canvas.textRuns[0].text, expected);
    EXPECT_EQ(expected.size(), formats::kMaxTextVariable);
    // 13 doublings reach 64 KiB; the other 27 fail with the usual two messages.
    ASSERT_EQ(f.ui.messages.size(), 54u);
    EXPECT_EQ(f.ui.messages[0], formats::kMsgFormatError);
    EXPECT_EQ(f.ui.messages[1], std::string(formats::kMsgAffectedLine) + "cadena1=cadena1+cadena1");

    // A typed text is held to the same ceiling.
    FormatFixture g;
    // The first answer is one character over the ceiling and fails its line with two messages. The
    // second fits and is the one printed.
    g.ui.dataAnswers = {std::string(formats::kMaxTextVariable + 1, 'x'), "corto"};
    EXPECT_EQ(g.printedTexts("dato(cadena3)\ndato(cadena3)\n@1,1,cadena3"), Texts{"10,10 corto"});
    EXPECT_EQ(g.ui.messages.size(), 2u);
}

TEST(FormatInterpreter, DataEntryAsksThroughTheUi)
{
    FormatFixture f;
    // Answers are taken one per dato line, in order. This includes "dato(otra,Algo)", which has no
    // variable to fill but still asks. In a numeric variable, "12a" reads as 0 and "3." as 3.
    f.ui.dataAnswers = {"12.5", "12a", "texto libre", "sin destino", "3."};
    auto texts = f.printedTexts("dato(variable2,Cantidad)\ndato(variable3)\ndato(cadena1)\ndato(otra,Algo)\n"
                                "dato(variable4)\n@1,1,variable2\n@1,2,variable3\n@1,3,cadena1\n@1,4,variable4");
    EXPECT_EQ(texts, (Texts{"10,10 12.5", "10,20 0", "10,30 texto libre", "10,40 3"}));
    // A numeric variable adds " (numérico)" to the prompt. Without a second argument, the prompt
    // is "Insertar un Dato".
    EXPECT_EQ(f.ui.dataPrompts, (Texts{"Cantidad (numérico)", "Insertar un Dato (numérico)", "Insertar un Dato", "Algo",
                                       "Insertar un Dato (numérico)"}));
    EXPECT_TRUE(f.ui.allAnswersUsed());
}

TEST(FormatInterpreter, PrinterJobBoxesAndPens)
{
    FormatFixture f;
    // A fifth argument to cuadro or a seventh to redondo sets a pen for that shape, and pen 1
    // comes back after it. 10.55 columns truncate to 105 units. The "x" box fails with two
    // messages and draws nothing.
    auto calls = f.print("cuadro(1,1,10.55,5)\ncuadro(0,0,80,55,3)\nredondo(1,1,2,2,1,1)\n"
                         "redondo(1,1,2,2,1,1,4)\ncuadro(1,1,x,5)\ntexto(1,1,a)");
    EXPECT_EQ(calls, (Texts{"job", "rect 10,10 105,50", "pen 3", "rect 0,0 800,550", "pen 1", "round 10,10 20,20 10,10",
                            "pen 4", "round 10,10 20,20 10,10", "pen 1", "text 10,10 \"a\" Arial 9 negro #0 regular p1",
                            "end"}));
    EXPECT_EQ(f.ui.messages.size(), 2u); // the cuadro with "x"
    // A preview records the boxes too, with their corners in columns and rows and on the sheet.
    auto boxes = f.preview("color(azul)\ncuadro(1,1.5,10.55,5,3)\nredondo(1,1,2,2,1,1)");
    ASSERT_EQ(boxes.size(), 2u);
    // Preview keeps the corners in columns and rows, truncated as on the printer (1.5 to 1, 10.55
    // to 10).
    EXPECT_EQ(formats_test::describe(boxes[0]), "p1 box 1,1 10,5 azul");
    EXPECT_EQ(formats_test::describe(boxes[1]), "p1 round 1,1 2,2 azul");
    EXPECT_EQ((std::vector<int>{boxes[0].sheetX1, boxes[0].sheetY1, boxes[0].sheetX2, boxes[0].sheetY2}),
              (std::vector<int>{30, 85, 316, 285}));
    EXPECT_EQ(boxes[0].pen, 3);
    // A redondo without its seventh argument records no pen.
    EXPECT_EQ(boxes[1].pen, std::nullopt);
    EXPECT_EQ((std::vector<int>{boxes[1].cornerWidth, boxes[1].cornerHeight}), (std::vector<int>{30, 57}));
    // 80 columns and 55 rows of the printable area, truncated.
    FormatFixture g;
    g.writeFormat("@80,55,x");
    // A canvas of 2550 by 3300 units is divided into 80 columns and 55 rows. 2550/80 = 31.875
    // truncates to 31, and 3300/55 is 60, so "@80,55" lands at 80×31, 55×60.
    shell::RecordingCanvas letter(2550, 3300);
    g.interpreter.print(*g.header, *g.lines, g.formatFile, letter);
    EXPECT_EQ(letter.textRuns.at(0).x, 80 * 31);
    EXPECT_EQ(letter.textRuns.at(0).y, 55 * 60);
}

TEST(FormatInterpreter, Bitmaps)
{
    FormatFixture f;
    f.fs.writeAll("/prog/consulta/logo.bmp", "BMlogo-data");
    // The file name matches without regard to case, and its backslashed path is found under the
    // program folder. The call reports the 11 bytes of the file. A missing file and the
    // non-keyword "logotipo" draw nothing and raise no message.
    EXPECT_EQ(f.print("logo(1,1,10,5,\\consulta\\LOGO.bmp)\nLOGO(1,1,2,2,falta.bmp)\nlogotipo(1,1,2,2,x)"),
              (Texts{"job", "bitmap 10,10 100,50 \"\\consulta\\LOGO.bmp\" 11 bytes p1", "end"}));
    EXPECT_TRUE(f.ui.messages.empty());
    // Preview records an image entry whether the file is there or not.
    auto records = f.preview("color(azul)\nlogo(1,1,10,5,falta.bmp)");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(formats_test::describe(records[0]), "p1 image 1,1 10,5 azul \"falta.bmp\"");
    // A bitmap the canvas cannot read fails its line.
    FormatFixture g;
    g.fs.writeAll("/prog/logo.bmp", "not an image");
    g.writeFormat("logo(1,1,10,5,logo.bmp)");
    // The recording canvas refuses the bitmap, and that refusal must turn into the two failure
    // messages.
    g.canvas.rejectBitmaps = true;
    g.interpreter.print(*g.header, *g.lines, g.formatFile, g.canvas);
    EXPECT_EQ(g.ui.messages.size(), 2u);
}

TEST(FormatInterpreter, DetailLoopAndPageChanges)
{
    FormatFixture f;
    f.lines.reset(); // an open table cannot be created again
    f.lines = formats_test::sampleLines(f.fs, 60);
    // With 60 lines, the page template plus 60 detail texts give 62 records. Each detail's
    // saltar(1) pushes the next line one row down.
    auto records = f.preview("$\ntexto(1,0,Encabezado)\n$\n&iniciaciclo\n@1,1,CLPRO_FD\nsaltar(1)\n&terminaciclo");
    ASSERT_EQ(records.size(), 62u);
    EXPECT_EQ(formats_test::describe(records[0]), "p1 1,0 Arial 9 negro \"Encabezado\"");
    // Records 1 to 51 print on page 1 at row offsets 0 to 50.
    for (int k = 1; k <= 51; ++k) {
        EXPECT_EQ(records[k].page, 1);
        EXPECT_EQ(records[k].y, k);
    }
    EXPECT_EQ(records[51].text, "P051");
    // The page template runs on the new page before record 52, which prints at row offset 0.
    EXPECT_EQ(formats_test::describe(records[52]), "p2 1,0 Arial 9 negro \"Encabezado\"");
    EXPECT_EQ(formats_test::describe(records[53]), "p2 1,1 Arial 9 negro \"P052\"");
    EXPECT_EQ(records[61].text, "P060");
    EXPECT_EQ(formats::previewPageCount(records), 2);

    // The printer starts a new sheet at the same place.
    f.print("&\n@1,1,CLPRO_FD\nsaltar(1)\n&");
    // Only one "sheet" call is recorded, because the second page is the only new sheet the 60
    // lines need.
    EXPECT_EQ(f.canvas.only("sheet").size(), 1u);
    EXPECT_EQ(f.canvas.textRuns.at(51).text, "P052");
    EXPECT_EQ(f.canvas.textRuns.at(51).page, 2);
}

TEST(FormatInterpreter, ATableThatIsItsOwnDetailKeepsItsRecord)
{
    FormatFixture f;
    auto products = formats_test::makeTable(f.fs, "inventar.dbf", {{"CLPRO_I", store::FieldType::Character, 10, 0}},
                                            {{"A-1"}, {"B-2"}, {"C-3"}});
    // Moves to record 2 before the run. The detail loop walks all three records, and the run puts
    // the table back on record 2, so the texts outside the loop print B-2 both times.
    products->goTo(2);
    f.writeFormat("@1,1,CLPRO_I\n&\n@1,2,CLPRO_I\nsaltar(1)\n&\n@1,1,CLPRO_I");
    f.interpreter.run(*products, f.formatFile, formats::Mode::Printer, f.canvas);
    EXPECT_EQ(f.canvas.texts(), (Texts{"B-2", "A-1", "B-2", "C-3", "B-2"}));
    EXPECT_EQ(products->recNo(), 2);
}

TEST(FormatInterpreter, TemplatesAndTheirWorkFiles)
{
    FormatFixture f;
    f.lines.reset(); // an open table cannot be created again
    f.lines = formats_test::sampleLines(f.fs, 0);
    // No page template: no page header; an empty detail runs its template zero times; the end of
    // the file closes an open template.
    EXPECT_EQ(f.printedTexts("&\ntexto(1,1,linea)\n&\ntexto(1,2,fin)\n&\ntexto(1,3,abierto)"), Texts{"10,20 fin"});
    // The template left open at the end of the file is still written to the detail work file, each
    // line ended by CRLF.
    EXPECT_EQ(f.fs.readAll("/prog/consulta/detatmp.tmp"), "texto(1,3,abierto)\r\n");

    f.lines.reset(); // an open table cannot be created again
    f.lines = formats_test::sampleLines(f.fs, 2);
    // A conditional block inside the page template is written to plantill.tmp along with the
    // template and runs with it.
    f.print("$\ntexto(1,0,Año)\nsi(CONDI_F=30)\ntexto(1,1,Crédito)\nterminacondicion\n$\n&\n@1,2,DEPRO_FD\n&");
    EXPECT_EQ(f.canvas.texts(), (Texts{"Año", "Crédito", "Tornillo 1", "Tornillo 2"}));
    // The work file holds the template lines in the byte form the run wrote them, each ended by
    // CRLF.
    EXPECT_EQ(f.fs.readAll("/prog/consulta/plantill.tmp"), "texto(1,0,A\xF1o)\r\nsi(CONDI_F=30)\r\ntexto(1,1,Cr\xE9"
                                                           "dito)\r\nterminacondicion\r\n");
    EXPECT_EQ(f.fs.readAll("/prog/consulta/detatmp.tmp"), "@1,2,DEPRO_FD\r\n");
}

TEST(FormatInterpreter, PageNumbersAndNewPages)
{
    FormatFixture f;
    // The number prints only at page starts after paginas(imprime).
    auto records = f.preview("$\ntexto(1,0,E)\n$\npaginas(imprime)\nnuevapagina\nNUEVA\npaginas(no)\nnue");
    Texts described;
    for (const auto& r : records)
        described.push_back(formats_test::describe(r));
    EXPECT_EQ(described,
              (Texts{"p1 1,0 Arial 9 negro \"E\"", "p2 70,0 Arial 10 negro \"Pag 2\"", "p2 1,0 Arial 9 negro \"E\"",
                     "p3 70,0 Arial 10 negro \"Pag 3\"", "p3 1,0 Arial 9 negro \"E\"", "p4 1,0 Arial 9 negro \"E\""}));
    // On the printer the word must be "nuevapagina".
    f.print("$\ntexto(1,0,E)\n$\npaginas(imprime)\nnuevapagina\nnueva\nsaltar(3)\nnuevapagina\n@1,1,x");
    // Here "nueva" is not a page break, so only the two nuevapagina lines add sheets.
    EXPECT_EQ(f.canvas.only("sheet").size(), 2u);
    EXPECT_EQ(f.canvas.texts(), (Texts{"E", "Pag 2", "E", "Pag 3", "E", "x"}));
    EXPECT_EQ(f.canvas.textRuns.back().y, 10); // the row offset starts again at 0
    // Column 70 at 10 units per column.
    EXPECT_EQ(f.canvas.textRuns[1].x, 700);

    // A field line that finds the row offset past the page changes the page after it prints.
    FormatFixture g;
    // With lin(3), saltar(4) leaves the offset past the page. x still prints on page 1 at 10+40 =
    // 50, and y goes to row 1 of page 2.
    g.print("lin(3)\nsaltar(4)\n@1,1,x\n@1,1,y");
    EXPECT_EQ(g.canvas.only("text"),
              (Texts{"text 10,50 \"x\" Arial 9 negro #0 regular p1", "text 10,10 \"y\" Arial 9 negro #0 regular p2"}));
    EXPECT_EQ(g.canvas.only("sheet").size(), 1u);
}

TEST(FormatInterpreter, LongTextsWrapOnThePrinterOnly)
{
    FormatFixture f;
    std::string text(100, 'a');
    text += std::string(30, 'b');
    // A 200-character field holding 100 "a" followed by 30 "b".
    f.header = formats_test::makeTable(f.fs, "nota.dbf", {{"NOTA", store::FieldType::Character, 200, 0}}, {{text}});
    // The printer wraps at 100 characters by default. max(120) raises the width to 120, so the
    // second row keeps only the last 10 "b".
    EXPECT_EQ(f.printedTexts("@1,1,NOTA"), (Texts{"10,10 " + std::string(100, 'a'), "10,20 " + std::string(30, 'b')}));
    EXPECT_EQ(f.printedTexts("max(120)\n@1,1,NOTA"),
              (Texts{"10,10 " + std::string(120, 'a').substr(0, 100) + std::string(20, 'b'),
                     "10,20 " + std::string(10, 'b')}));
    // Preview keeps the full 130 characters in one record.
    auto records = f.preview("@1,1,NOTA");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, text);
}

TEST(FormatInterpreter, VerticalShiftMovesTextsToANewPage)
{
    // saltar(fin) shifts later texts by the Y of the last text; a text pushed past the page lands
    // at the top of a new one, and the next keep their distance to it.
    FormatFixture f;
    // With lin(5), "a" sits at row 4 and saltar(fin) shifts later texts by its Y, so "b" lands at
    // 50. "c" would go past the page, so it moves to the top of page 2 at 1, and "d" keeps its
    // 10-unit distance from "c" at 11.
    f.print("lin(5)\n@1,4,a\nsaltar(fin)\n@1,1,b\n@1,3,c\n@1,4,d");
    EXPECT_EQ(f.canvas.only("text"),
              (Texts{"text 10,40 \"a\" Arial 9 negro #0 regular p1", "text 10,50 \"b\" Arial 9 negro #0 regular p1",
                     "text 10,1 \"c\" Arial 9 negro #0 regular p2", "text 10,11 \"d\" Arial 9 negro #0 regular p2"}));
    EXPECT_EQ(f.canvas.only("sheet").size(), 1u);
    // With a page template, the template prints at its place and the text follows its last line.
    auto records = f.preview("$\ntexto(1,1,E)\n$\nlin(5)\n@1,4,a\nsaltar(fin)\n@1,3,b\n@1,4,c");
    Texts described;
    for (const auto& r : records)
        described.push_back(formats_test::describe(r));
    EXPECT_EQ(described,
              (Texts{"p1 1,1 Arial 9 negro \"E\"", "p1 1,4 Arial 9 negro \"a\"", "p2 1,1 Arial 9 negro \"E\"",
                     "p2 1,3 Arial 9 negro \"b\"", "p2 1,4 Arial 9 negro \"c\""}));
}

TEST(FormatInterpreter, NotesPrintAtTheEndOfAPrinterRun)
{
    FormatFixture f;
    formats::PreviewRecord note;
    note.x = 5;
    note.y = 7;
    note.text = "Revisado";
    note.size = 9;
    note.page = 1;
    // A damaged note placed beyond any position of the device is left out.
    formats::PreviewRecord far = note;
    far.x = INT32_MAX;
    // The notes file holds encoded preview records one after another.
    f.fs.writeAll("/prog/tempo/comentar.tmp", far.encode() + note.encode());
    // The note takes the size in force at the end of the run (14), not its own 9, and is drawn
    // just before "end".
    auto calls = f.print("tamaño(14)\ntexto(1,1,a)");
    EXPECT_EQ(f.canvas.textRuns.size(), 2u);
    EXPECT_EQ(calls.at(calls.size() - 2), "text 50,70 \"Revisado\" Arial 14 negro #0 regular p1");
    EXPECT_EQ(calls.back(), "end");
    // Preview does not add the notes: only its own text is recorded.
    EXPECT_EQ(f.preview("texto(1,1,a)").size(), 1u);
}

TEST(FormatInterpreter, EachRunStartsFromAFreshStateButKeepsTheCurrencyWords)
{
    FormatFixture f;
    f.interpreter.setCurrencyWords({"dolar", "de dolares", "dolares", "USD"});
    // Everything set here must be gone in the next run. Variables, cadenas, size, offset, pattern,
    // colour and page numbering all return to their starting values.
    f.print("tamaño(20)\nvariable1=5+0\ncadena1=x+\nsaltar(3)\nformato(0)\ncolor(rojo)\nlin(1)\npaginas(imprime)");
    // The currency words set on the interpreter survive, so traduce spells dolares and ends with
    // USD.
    EXPECT_EQ(f.printedTexts("@1,1,variable1\n@1,2,cadena1+.\nmoneda(1,3,1,c)\ntraduce(1,4,2)\nmoneda(1,5,1,f)"),
              (Texts{"10,10 0", "10,20 .", "10,30 1", "10,40 ( DOS DOLARES 00/100 USD)", "10,50 $          1.00"}));
    EXPECT_EQ(f.canvas.textRuns[0].font.size, 9);
    EXPECT_EQ(f.canvas.textRuns[0].font.colourName, "negro");
}

TEST(FormatInterpreter, TheCompanyChoosesTheSpellingOfAmountsInWords)
{
    FormatFixture f;
    f.fs.makeDirectories("/prog");
    // Three company files that differ only in the spelling line: the default, "S", and lowercase
    // "s".
    config::CompanyLines company = config::defaultCompanyLines("/datos");
    config::writeCompanyFile(f.fs, "/prog/Gener1.cnf", company);
    company[config::kAmountSpellingLine - 1] = "S";
    config::writeCompanyFile(f.fs, "/prog/Gener2.cnf", company);
    company[config::kAmountSpellingLine - 1] = "s";
    config::writeCompanyFile(f.fs, "/prog/Gener3.cnf", company);

    struct Case
    {
        const char* companyFile; // the session's open company
        const char* printed;
    } cases[] = {
        {"/prog/Gener1.cnf", "( UN MIL VENTITRES PESOS 00/100 M.N.)"},
        {"/prog/Gener2.cnf", "(MIL VEINTITR\xC3\x89S PESOS 00/100 M.N.)"},
        {"/prog/Gener3.cnf", "( UN MIL VENTITRES PESOS 00/100 M.N.)"},
        {"/prog/Gener9.cnf", "( UN MIL VENTITRES PESOS 00/100 M.N.)"}, // a file gone meanwhile
        {"", "( UN MIL VENTITRES PESOS 00/100 M.N.)"},                 // nobody logged in
    };
    f.writeFormat("traduce(1,1,1023)");
    // Only the uppercase "S" switches the spelling. Lowercase "s", a missing file and an empty
    // company file all print the default spelling.
    for (const Case& c : cases) {
        // A fresh session for each case; its login names the company file that decides the
        // spelling.
        shell::Session session(f.fs, f.ui, f.clock, "/kaldex.ini", "/prog");
        session.login.companyFile = c.companyFile;
        formats::Interpreter interpreter(session);
        EXPECT_EQ(interpreter.programFolder(), "/prog");
        interpreter.setCurrencyWords(formats::pesoWords());
        shell::RecordingCanvas canvas;
        interpreter.print(*f.header, *f.lines, f.formatFile, canvas);
        ASSERT_EQ(canvas.textRuns.size(), 1u) << c.companyFile;
        EXPECT_EQ(canvas.textRuns[0].text, c.printed) << c.companyFile;
    }
    EXPECT_TRUE(f.ui.messages.empty());
}

TEST(FormatInterpreter, PreviewFileIsEmptiedAtEachRun)
{
    FormatFixture f;
    // The second run must not add to the first run's records.
    EXPECT_EQ(f.preview("texto(1,1,a)\ntexto(1,2,b)").size(), 2u);
    auto records = f.preview("texto(1,3,c)");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(formats_test::describe(records[0]), "p1 1,3 Arial 9 negro \"c\"");
    // 280 bytes is the single record of this run, so nothing of the earlier run remains.
    EXPECT_EQ(f.fs.readAll("/prog/tempo/format.tmp").size(), 280u);
}

TEST(FormatInterpreter, MissingFormats)
{
    FormatFixture f;
    // A missing format only raises one message through the ui, while running it throws IoError.
    EXPECT_FALSE(formats::checkFormatExists(f.fs, f.ui, "/prog/consulta/nada.fmt"));
    EXPECT_EQ(f.ui.messages, Texts{"El Formato /prog/consulta/nada.fmt No Existe"});
    EXPECT_THROW(f.interpreter.print(*f.header, *f.lines, "/prog/consulta/nada.fmt", f.canvas), base::IoError);
    f.writeFormat("texto(1,1,a)");
    // The existence check ignores case in the file name.
    EXPECT_TRUE(formats::checkFormatExists(f.fs, f.ui, "/prog/consulta/PRUEBA.FMT"));
    EXPECT_EQ(formats::formatPath("/prog", "factura.fmt"), "/prog/consulta/factura.fmt");
}

TEST(FormatInterpreter, ABinaryFileIsNoFormat)
{
    // A table chosen as the format: its header is full of NUL bytes. Nothing is drawn, not even
    // an empty job, so no empty document comes out.
    FormatFixture f;
    // The length argument keeps the embedded NUL bytes in the string.
    f.fs.writeAll("/prog/consulta/cliente.dbf", std::string("\x03\x7c\x01\x01\0\0\0\0texto(1,1,a)", 20));
    f.canvas = shell::RecordingCanvas();
    try {
        f.interpreter.print(*f.header, *f.lines, "/prog/consulta/cliente.dbf", f.canvas);
        ADD_FAILURE() << "a binary file ran as a format";
    } catch (const base::IoError& e) {
        EXPECT_EQ(std::string(e.what()), "El Archivo /prog/consulta/cliente.dbf No es un Formato");
    }
    // Not even "job" is recorded, so the check happens before the canvas is touched.
    EXPECT_TRUE(f.canvas.calls.empty());
    EXPECT_THROW(f.interpreter.preview(*f.header, *f.lines, "/prog/consulta/cliente.dbf"), base::IoError);
    // Text in either code page still runs.
    f.fs.writeAll("/prog/consulta/latin.fmt", "texto(1,1,Se\xF1or)\r\n");
    // A format written in the single-byte code page prints the same text as its UTF-8 form.
    f.interpreter.print(*f.header, *f.lines, "/prog/consulta/latin.fmt", f.canvas);
    EXPECT_EQ(f.canvas.textRuns.at(0).text, "Señor");
}

TEST(FormatInterpreter, FieldTextForms)
{
    base::MemoryFileSystem fs;
    auto table = formats_test::makeTable(fs, "tipos.dbf",
                                         {{"N", store::FieldType::Numeric, 12, 4},
                                          {"F", store::FieldType::Float, 12, 2},
                                          {"D", store::FieldType::Date, 8, 0},
                                          {"C", store::FieldType::Character, 10, 0},
                                          {"L", store::FieldType::Logical, 1, 0},
                                          {"B", store::FieldType::Numeric, 5, 0}},
                                         {{"-12.5", "0.10", "31/12/2024", "  abc", "T", ""}});
    const store::Table& t = *table;
    // A numeric field drops trailing zeros, and a float's "0.10" gives "0.1". A character field
    // keeps its leading spaces, a logical "T" gives "True", and a blank numeric gives "".
    EXPECT_EQ(formats::fieldText(t, 0), "-12.5");
    EXPECT_EQ(formats::fieldText(t, 1), "0.1");
    EXPECT_EQ(formats::fieldText(t, 2), "31/12/2024");
    EXPECT_EQ(formats::fieldText(t, 3), "  abc");
    EXPECT_EQ(formats::fieldText(t, 4), "True");
    EXPECT_EQ(formats::fieldText(t, 5), "");
}

} // namespace
