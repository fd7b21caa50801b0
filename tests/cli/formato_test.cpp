// kaldex-cli formato and letras, run through the shell as a script would run them.
#include "base/fs.h"
#include "cli_run.h"
#include "config/settings.h"
#include "fixtures/fixtures.h"
#include "formats/previewfile.h"
#include "store/table.h"

#include <gtest/gtest.h>

namespace {

// Every run here keeps stderr with the output, because the expected texts include the refusals.
CliResult kaldexCli(const std::string& arguments)
{
    return runCli(arguments, true);
}

TEST(LetrasCommand, AmountsInWords)
{
    // The cases cover zero, the default currency, and a named currency given as four words after
    // the amount. They also cover both ends of the range: 2147483648, one more than the largest
    // 32-bit signed integer, is already refused. The rest are a word instead of a number, and
    // --estandar, whose text has no space after the opening parenthesis and spells 1023
    // differently.
    struct Case
    {
        const char* arguments;
        int exitCode;
        const char* output;
    } cases[] = {
        {"letras 1500000.25", 0, "( UN MILL\xC3\xB3N QUINIENTOS MIL PESOS 25/100 M.N.)\n"},
        {"letras 0", 0, "(CERO  PESOS 00/100 M.N.)\n"},
        {"letras 21 dolar 'de dolares' dolares USD", 0, "( VEINTIUN DOLARES 00/100 USD)\n"},
        {"letras 3000000 dolar 'de dolares' dolares USD", 0, "( TRES MILLONES DE DOLARES 00/100 USD)\n"},
        {"letras -3", 1, "Importe fuera de rango: -3\n"},
        {"letras 2147483648", 1, "Importe fuera de rango: 2147483648\n"},
        {"letras doce", 1, "Importe no válido: doce\n"},
        {"letras 1023 --estandar", 0, "(MIL VEINTITR\xC3\x89S PESOS 00/100 M.N.)\n"},
        {"letras --estandar 1000000 dolar 'de dolares' dolares USD", 0, "(UN MILL\xC3\x93N DE DOLARES 00/100 USD)\n"},
        {"letras 1023", 0, "( UN MIL VENTITRES PESOS 00/100 M.N.)\n"},
    };
    // Each case is compared whole: the exit code and every character of the output, line end
    // included.
    for (const Case& c : cases) {
        CliResult r = kaldexCli(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(r.output, c.output) << c.arguments;
    }
    // Two currency words instead of four is a usage error with exit 2.
    EXPECT_EQ(kaldexCli("letras 1 peso pesos").exitCode, 2);
}

// A program folder with a format in "\consulta\" and a data folder with two documents and their
// lines.
class FormatoCommand : public ::testing::Test
{
protected:
    // The start-up file gives only the program folder. The format writes a title and each header
    // field, then each detail line's product and quantity between the two & lines. After that come
    // the number in words and the answer to the prompt Nota, and after a new page one last text.
    void SetUp() override
    {
        auto& fs = base::FileSystem::real();
        fs.makeDirectories(dir.file("prog/consulta"));
        fs.makeDirectories(dir.file("datos"));
        config::writeTextLines(fs, dir.file("kaldex.ini"), {dir.file("prog"), "", ""});
        config::writeTextLines(fs, dir.file("prog/consulta/nota.fmt"),
                               {"texto(1,1,Nota)", "@10,1,CLDOC_F", "@20,1,NOMBR_F", "&", "@1,3,CLPRO_FD",
                                "moneda(20,3,CANTI_FD,c)", "saltar(1)", "&", "traduce(1,10,CLDOC_F)",
                                "dato(cadena1,Nota)", "@1,11,cadena1", "nuevapagina", "texto(1,1,fin)"});

        // The header table has the INUMENC index on CLDOC_F, which --clave INUMENC=8 uses;
        // documents 7 and 8 are records 1 and 2.
        store::TableDef header;
        header.fields = {{"CLDOC_F", store::FieldType::Numeric, 10, 0},
                         {"NOMBR_F", store::FieldType::Character, 30, 0}};
        header.indexes = {{"INUMENC", "CLDOC_F", false, false, {}}};
        auto h = store::createTable(fs, dir.file("datos"), "Facturae.dbf", header);
        for (auto [number, name] : {std::pair{"7", "Primera"}, std::pair{"8", "Segunda"}}) {
            h->append();
            h->setText(0, number);
            h->setText(1, name);
            h->post();
        }
        // Document 7 has one line and document 8 has two, each with quantity 2.5; no index is made
        // on this table.
        store::TableDef lines;
        lines.fields = {{"CLDOC_FD", store::FieldType::Numeric, 10, 0},
                        {"CLPRO_FD", store::FieldType::Character, 10, 0},
                        {"CANTI_FD", store::FieldType::Numeric, 8, 2}};
        auto l = store::createTable(fs, dir.file("datos"), "Facturad.dbf", lines);
        for (auto [number, key] : {std::pair{"7", "A-7"}, std::pair{"8", "B-8"}, std::pair{"8", "C-8"}}) {
            l->append();
            l->setText(0, number);
            l->setText(1, key);
            l->setText(2, "2.5");
            l->post();
        }
    }

    // The table paths are given in other letter cases than the files were created with,
    // facturae.dbf and FACTURAD.DBF. --dato answers the format's prompt.
    std::string common()
    {
        return "--ini '" + dir.file("kaldex.ini") + "' formato nota --tabla '" + dir.file("datos/facturae.dbf") +
               "' --detalle '" + dir.file("datos/FACTURAD.DBF") + "' --dato Urgente ";
    }

    // Returns each preview record as its page number and its text, in the order the preview file
    // holds them.
    std::vector<std::string> texts(const std::string& previewFile)
    {
        std::vector<std::string> out;
        for (const auto& r : formats::readPreviewFile(base::FileSystem::real(), previewFile))
            out.push_back("p" + std::to_string(r.page) + " " + r.text);
        return out;
    }

    fixtures::TempDir dir;
};

TEST_F(FormatoCommand, PreviewOfAHeaderAndItsOwnLines)
{
    CliResult r = kaldexCli(common() + "--clave INUMENC=8 --vista '" + dir.file("vista.tmp") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The count is of texts written to the preview, ten here, not of table rows; only document 8's
    // own two lines appear.
    EXPECT_EQ(r.output, "10 registros, 2 páginas\n");
    EXPECT_EQ(texts(dir.file("vista.tmp")),
              (std::vector<std::string>{"p1 Nota", "p1 8", "p1 Segunda", "p1 B-8", "p1 2.5", "p1 C-8", "p1 2.5",
                                        "p1 ( OCHO PESOS 00/100 M.N.)", "p1 Urgente", "p2 fin"}));
    // --registro chooses by record number; the currency words by --moneda.
    r = kaldexCli(common() + "--registro 1 --moneda dolar,'de dolares',dolares,USD --vista '" + dir.file("v.tmp") +
                  "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto records = texts(dir.file("v.tmp"));
    // Record 1 is document 7 with its one line, so the fourth text is A-7 and the sixth is its
    // number in dollars.
    EXPECT_EQ(records.at(3), "p1 A-7");
    EXPECT_EQ(records.at(5), "p1 ( SIETE DOLARES 00/100 USD)");
}

TEST_F(FormatoCommand, PdfOutput)
{
    CliResult r = kaldexCli(common() + "--pdf '" + dir.file("nota.pdf") + "'");
    // A build without Qt says the PDF output is not available, and the test is then skipped rather
    // than failed.
    if (r.output.find("no está disponible") != std::string::npos)
        GTEST_SKIP() << "built without Qt";
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("2 páginas"), std::string::npos) << r.output;
    std::string pdf = fixtures::readFile(dir.file("nota.pdf"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // "Arial" and "Courier New" of the format are drawn with their metric twins.
    EXPECT_NE(pdf.find("/BaseFont /LiberationSans"), std::string::npos);
    EXPECT_NE(pdf.find("/BaseFont /LiberationMono"), std::string::npos);
}

TEST_F(FormatoCommand, Failures)
{
    std::string base = "--ini '" + dir.file("kaldex.ini") + "' formato ";
    // A format name is looked for in the consulta folder of the program folder, and its full path
    // is named when it is not there.
    CliResult r = kaldexCli(base + "falta --tabla '" + dir.file("datos/facturae.dbf") + "' --vista x.tmp");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "El Formato " + dir.file("prog/consulta/falta.fmt") + " No Existe\n");
    r = kaldexCli(common() + "--clave INUMENC=99 --vista '" + dir.file("v.tmp") + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "No se encontró la clave 99 en INUMENC\n");
    // Record 5 is past the table's two records, so it is refused with exit 1.
    r = kaldexCli(common() + "--registro 5 --vista '" + dir.file("v.tmp") + "'");
    EXPECT_EQ(r.exitCode, 1);
    // A missing --tabla, and both outputs at once, are usage errors with exit 2.
    EXPECT_EQ(kaldexCli(base + "nota --vista x.tmp").exitCode, 2); // no --tabla
    EXPECT_EQ(kaldexCli(common() + "--vista a --pdf b").exitCode, 2);
}

TEST_F(FormatoCommand, ADataEntryWithoutAnAnswerStopsTheRun)
{
    std::string run =
        "--ini '" + dir.file("kaldex.ini") + "' formato nota --tabla '" + dir.file("datos/facturae.dbf") + "' ";
    // No --dato is given, so the format's prompt finds no answer and the preview run stops with
    // exit 1.
    CliResult r = kaldexCli(run + "--vista '" + dir.file("v.tmp") + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "El formato pide un dato (Nota) y no quedan respuestas: añada --dato TEXTO\n");
    r = kaldexCli(run + "--pdf '" + dir.file("nota.pdf") + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("añada --dato"), std::string::npos) << r.output;
    // A PDF run stopped by the same missing answer leaves no file behind.
    EXPECT_FALSE(base::FileSystem::real().exists(dir.file("nota.pdf"))) << "half a document was left";
}

TEST_F(FormatoCommand, AmountsInWordsFollowTheCompanyOrTheFlag)
{
    // A company file with the defaults, named by the start-up file's second line, brings the
    // company's setting into play.
    config::CompanyLines company = config::defaultCompanyLines(dir.file("datos"));
    config::writeCompanyFile(base::FileSystem::real(), dir.file("prog/Gener1.cnf"), company);
    config::writeTextLines(base::FileSystem::real(), dir.file("kaldex.ini"),
                           {dir.file("prog"), dir.file("prog/Gener1.cnf"), ""});
    // Runs the preview of document 8 with the extra flags and returns the first text holding
    // PESOS, or an empty string when there is none.
    auto firstWords = [&](const std::string& extra) {
        CliResult r = kaldexCli(common() + "--clave INUMENC=8 " + extra + "--vista '" + dir.file("v.tmp") + "'");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        for (const std::string& t : texts(dir.file("v.tmp")))
            if (t.find("PESOS") != std::string::npos)
                return t;
        return std::string();
    };
    EXPECT_EQ(firstWords(""), "p1 ( OCHO PESOS 00/100 M.N.)");
    EXPECT_EQ(firstWords("--estandar "), "p1 (OCHO PESOS 00/100 M.N.)");
    // The setting's line is numbered from 1, hence the − 1. With S, the standard spelling is used
    // without the flag.
    company[config::kAmountSpellingLine - 1] = "S";
    config::writeCompanyFile(base::FileSystem::real(), dir.file("prog/Gener1.cnf"), company);
    EXPECT_EQ(firstWords(""), "p1 (OCHO PESOS 00/100 M.N.)");
}

TEST_F(FormatoCommand, TablesByNameOrByPath)
{
    // A bare name is a table of the company's data folder, found in any letter case.
    config::writeTextLines(base::FileSystem::real(), dir.file("prog/Gener1.cnf"),
                           {"SI", "SI", "SI", "Edit4", "15", "0", "9.50", dir.file("datos")});
    // The company file's eighth line names the data folder, and the start-up file's second line
    // names that company file.
    config::writeTextLines(base::FileSystem::real(), dir.file("kaldex.ini"),
                           {dir.file("prog"), dir.file("prog/Gener1.cnf"), ""});
    std::string base = "--ini '" + dir.file("kaldex.ini") + "' formato nota --dato x ";
    // FACTURAE.DBF is found as Facturae.dbf in the data folder; --dato x answers the prompt.
    CliResult r = kaldexCli(base + "--tabla FACTURAE.DBF --vista '" + dir.file("v.tmp") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // A path is taken as it is: one that does not exist is named, never looked up elsewhere.
    for (const std::string& path : {std::string("/nope/facturae.dbf"), dir.file("otra/Facturae.dbf")}) {
        // Both paths are missing, one of them in a folder that was never made, and each is refused
        // with the path exactly as given.
        r = kaldexCli(base + "--tabla '" + path + "' --vista '" + dir.file("v.tmp") + "'");
        EXPECT_EQ(r.exitCode, 1) << path;
        EXPECT_EQ(r.output, "No se encuentra la tabla " + path + "\n");
    }
}

TEST_F(FormatoCommand, CountsInTheSingular)
{
    // A one-line format with no loop and no prompt.
    config::writeTextLines(base::FileSystem::real(), dir.file("prog/consulta/uno.fmt"), {"texto(1,1,solo)"});
    std::string base =
        "--ini '" + dir.file("kaldex.ini") + "' formato uno --tabla '" + dir.file("datos/facturae.dbf") + "' ";
    CliResult r = kaldexCli(base + "--vista '" + dir.file("v.tmp") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // One text in the preview gives the singular form of both words.
    EXPECT_EQ(r.output, "1 registro, 1 página\n");
    r = kaldexCli(base + "--pdf '" + dir.file("uno.pdf") + "'");
    if (r.output.find("no está disponible") != std::string::npos)
        GTEST_SKIP() << "built without Qt";
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The PDF run reports only pages, here in the singular.
    EXPECT_EQ(r.output, "1 página\n");
}

TEST_F(FormatoCommand, PdfIntoAMissingFolderOrFromATable)
{
    std::string base = "--ini '" + dir.file("kaldex.ini") + "' formato ";
    std::string table = "--tabla '" + dir.file("datos/facturae.dbf") + "' ";
    CliResult r = kaldexCli(base + "nota " + table + "--pdf '" + dir.file("no/hay/nota.pdf") + "'");
    if (r.output.find("no está disponible") != std::string::npos)
        GTEST_SKIP() << "built without Qt";
    // The PDF's folder is not created for it; the run is refused, naming both the folder and the
    // file.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "La carpeta " + dir.file("no/hay") + " No Existe; no se puede escribir " +
                            dir.file("no/hay/nota.pdf") + "\n");

    // A table given as the format is refused before any page is made.
    r = kaldexCli(base + "'" + dir.file("datos/Facturae.dbf") + "' " + table + "--pdf '" + dir.file("t.pdf") + "'");
    // A table file given as the format is rejected as not a format, with exit 1, and no PDF
    // appears.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "El Archivo " + dir.file("datos/Facturae.dbf") + " No es un Formato\n");
    EXPECT_FALSE(base::FileSystem::real().exists(dir.file("t.pdf")));
    // The preview output refuses the same format as well.
    r = kaldexCli(base + "'" + dir.file("datos/Facturae.dbf") + "' " + table + "--vista '" + dir.file("v.tmp") + "'");
    EXPECT_EQ(r.exitCode, 1);
}

} // namespace
