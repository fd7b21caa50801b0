// kaldex-cli formato sintaxis / campos / paginas: the editor's syntax check, field lists and the
// viewer's page count from the command line.
#include "cli/cli_run.h"
#include "fixtures/fixtures.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "formats/campos.h"
#include "formats/previewfile.h"

#include <gtest/gtest.h>

namespace {

// Wraps a path in single quotes so runCli keeps it as one argument even if it contains spaces.
std::string inQuotes(const std::string& s)
{
    return "'" + s + "'";
}

} // namespace

TEST(FormatCli, SyntaxPrintsTheKindOfEveryLine)
{
    fixtures::TempDir dir;
    std::string format = dir.file("prueba.fmt");
    // The five lines cover an opening section, a field, a command whose "ñ" takes two bytes, an
    // upper-case MONEDA that counts as text, and a closing section.
    config::writeTextLines(base::FileSystem::real(), format,
                           {"$", "@10,5,[004]", "tamaño(12)", "MONEDA(1,1,x,f)", "$"});
    CliResult r = runCli("formato sintaxis " + inQuotes(format), false);
    EXPECT_EQ(r.exitCode, 0);
    // Each output line is tab-separated: line number, kind, then the command part that the editor
    // colours. A text line prints an empty command part.
    EXPECT_EQ(r.output, "1\tseccion\t$\n2\tcampo\t@\n3\tcomando\ttamaño\n4\ttexto\t\n5\tseccion\t$\n");

    // A missing file exits with 1 and reports "No Existe" instead of printing kinds.
    CliResult missing = runCli("formato sintaxis " + inQuotes(dir.file("falta.fmt")), true);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("No Existe"), std::string::npos) << missing.output;
}

TEST(FormatCli, FieldListsAndPageCount)
{
    fixtures::TempDir dir;
    base::FileSystem& fs = base::FileSystem::real();
    std::string program = dir.file("prog");
    fs.makeDirectories(program);
    formats::installFieldLists(fs, program);
    // A start-up file naming the program folder.
    std::string ini = dir.file("kaldex.ini");
    // The start-up file has two lines: the program folder first, then the path of its
    // configuration file.
    config::writeTextLines(fs, ini, {program, base::joinPath(program, "Gener1.cnf")});

    CliResult tables = runCli("formato campos", false);
    EXPECT_EQ(tables.exitCode, 0);
    // Without --ini the command lists each table with its list file, written with backslashes.
    EXPECT_NE(tables.output.find("Facturas\t\\define\\Factu.cam\n"), std::string::npos) << tables.output;

    CliResult list = runCli("--ini " + inQuotes(ini) + " formato campos Vendedores", false);
    EXPECT_EQ(list.exitCode, 0);
    // With the start-up file, the named table's list is read from the program folder, where
    // installFieldLists put it.
    EXPECT_EQ(list.output.substr(0, 14), "[000] CLVEN_V ") << list.output;

    CliResult unknown = runCli("--ini " + inQuotes(ini) + " formato campos Bancos", true);
    EXPECT_EQ(unknown.exitCode, 1);
    // A table with no field list exits with 1 and reports so.
    EXPECT_NE(unknown.output.find("no tiene lista de campos"), std::string::npos) << unknown.output;

    std::string preview = dir.file("format.tmp");
    {
        formats::PreviewFileCanvas file(fs, preview);
        // Records are added on pages 1, 3, 2, out of order, and the count still comes out as 3.
        for (int page : {1, 3, 2}) {
            formats::PreviewRecord r;
            r.text = "x";
            r.page = page;
            file.add(r);
        }
    }
    CliResult pages = runCli("formato paginas " + inQuotes(preview), false);
    EXPECT_EQ(pages.exitCode, 0);
    // The output is matched exactly, including the two spaces after "Paginas".
    EXPECT_EQ(pages.output, "Paginas  3\n");
}
