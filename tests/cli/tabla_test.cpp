// kaldex-cli run as a person or a script runs it: through the shell, reading what it prints.
#include "base/fs.h"
#include "cli_run.h"
#include "fixtures/fixtures.h"
#include "store/table.h"

#include <gtest/gtest.h>

namespace {

// Result of one CLI run. exitCode starts at -1, a value none of these tests expects, so a run that
// never set it cannot pass for success (0) or for an error code (1 or 2).
struct CliRun
{
    int exitCode = -1;
    std::string out;
};

// Calls runCli with false as its second argument. As the valida tests show, this leaves the error
// output out of out, so every expectation here matches standard output alone.
CliRun cli(const std::string& arguments)
{
    CliResult r = runCli(arguments, false);
    return CliRun{r.exitCode, r.output};
}

// Wraps a path in single quotes so the shell passes it as one argument, even when it holds spaces.
std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// A table with one field of every kind the listing formats, and two tags.
class TablaCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store::TableDef def;
        // Every kind of field the listing formats, with its width and decimals; IMPORTE has 2
        // decimals, so whole amounts still print two digits.
        def.fields = {{"CLAVE", store::FieldType::Character, 10, 0}, {"NOMBRE", store::FieldType::Character, 20, 0},
                      {"IMPORTE", store::FieldType::Numeric, 10, 2}, {"FECHA", store::FieldType::Date, 8, 0},
                      {"ACTIVO", store::FieldType::Logical, 1, 0},   {"NOTAS", store::FieldType::Memo, 10, 0}};
        def.indexes = {{"CLAVE", "CLAVE", false, false, {}}, {"IMPORTE", "IMPORTE", false, false, {}}};
        // The table is created on the real disk, because the CLI runs as a separate process and
        // opens the file by its path.
        auto t = store::createTable(base::FileSystem::real(), dir.path(), "Prueba.dbf", def);
        struct Row
        {
            const char* key;
            const char* name;
            double amount;
            base::Date date;
            bool active;
            const char* notes;
        };
        // Rows go in as B02, A01, C03, so the physical order differs from the CLAVE order. A01 has
        // an empty date, which the check below leaves unset, and empty notes. B02's notes hold CR
        // LF, a tab and a backslash, which exercise the listing's escapes.
        for (const Row& r :
             {Row{"B02", "Beta", 20.5, {2024, 3, 15}, true, "línea 1\r\nlínea\t2 \\ fin"},
              Row{"A01", "Álamo", 1234.56, {}, false, ""}, Row{"C03", "Cedro", -3, {2000, 1, 1}, true, "x"}}) {
            t->append();
            t->setText("CLAVE", r.key);
            t->setText("NOMBRE", r.name);
            t->setNumber("IMPORTE", r.amount);
            if (!r.date.empty())
                t->setDate("FECHA", r.date);
            t->setLogical("ACTIVO", r.active);
            t->setText("NOTAS", r.notes);
            t->post();
        }
        // Closed before any CLI run, so the separate process finds every row written.
        t->close();
        // Kept already quoted, ready to paste into command lines.
        file = quoted(dir.file("Prueba.dbf"));
    }

    fixtures::TempDir dir;
    std::string file;
};

} // namespace

TEST_F(TablaCommand, InfoShowsStructureAndTags)
{
    CliRun r = cli("tabla info " + file);
    ASSERT_EQ(r.exitCode, 0);
    // Each line is searched for on its own. The test pins these lines but neither their order nor
    // any other lines of the output.
    for (const char* line :
         {"Registros\t3\n", "Página de códigos\t0x57\n", "  CLAVE\tC\t10\t0\n", "  IMPORTE\tN\t10\t2\n",
          "  FECHA\tD\t8\t0\n", "  NOTAS\tM\t10\t0\n", "Índices\t2\n", "  IMPORTE\tIMPORTE\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(TablaCommand, ListShowsEveryKindOfFieldInPhysicalOrder)
{
    CliRun r = cli("tabla lista " + file);
    ASSERT_EQ(r.exitCode, 0);
    // Traced from the rows: 20.5 with two decimals prints 20.50 and -3 prints -3.00. The date
    // 2024-03-15 prints 15/03/2024, and true and false print T and F. The notes' CR LF, tab and
    // backslash print as \n, \t and \\, so each record stays on one line. A01's unset date and
    // empty notes print nothing between their tabs.
    EXPECT_EQ(r.out, "CLAVE\tNOMBRE\tIMPORTE\tFECHA\tACTIVO\tNOTAS\n"
                     "B02\tBeta\t20.50\t15/03/2024\tT\tlínea 1\\nlínea\\t2 \\\\ fin\n"
                     "A01\tÁlamo\t1234.56\t\tF\t\n"
                     "C03\tCedro\t-3.00\t01/01/2000\tT\tx\n");
}

// A logical field never set (blank, or '?' as other programs leave it) is listed empty, not as F.
TEST_F(TablaCommand, ListShowsUnsetLogicalsEmpty)
{
    {
        // Opened inside its own block, so t goes out of scope before the CLI opens the file.
        // Records count from 1: record 2 is A01 and record 3 is C03.
        auto t = store::openTable(base::FileSystem::real(), dir.path(), "Prueba.dbf");
        t->goTo(2);
        t->edit();
        t->clear(t->fieldIndex("ACTIVO"));
        t->post();
        t->goTo(3);
        t->edit();
        t->setText("ACTIVO", "?");
        t->post();
    }
    CliRun r = cli("tabla lista " + file + " --campos CLAVE,ACTIVO");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "CLAVE\tACTIVO\nB02\tT\nA01\t\nC03\t\n");
}

TEST_F(TablaCommand, ListFollowsTagsRangesAndChosenFields)
{
    struct Case
    {
        const char* arguments;
        const char* expected;
    };
    // The CLAVE tag orders A01, B02, C03, and --recno prints their physical numbers 2, 1, 3. The
    // IMPORTE tag orders -3, 20.5, 1234.56, so --desde 0 keeps B02 and A01, --hasta 100 keeps C03
    // and B02, and --desde 5000 prints only the header yet exits 0. Tag and field names match in
    // any case, and --desde B starts at B02 although no key equals B.
    const Case cases[] = {
        {"--tag CLAVE --campos CLAVE,IMPORTE --recno",
         "RECNO\tCLAVE\tIMPORTE\n2\tA01\t1234.56\n1\tB02\t20.50\n3\tC03\t-3.00\n"},
        {"--tag clave --desde B --hasta C03 --campos CLAVE", "CLAVE\nB02\nC03\n"},
        {"--tag CLAVE --desde B --campos clave", "CLAVE\nB02\nC03\n"},
        {"--tag IMPORTE --desde 0 --campos CLAVE", "CLAVE\nB02\nA01\n"},
        {"--tag IMPORTE --hasta 100 --campos CLAVE", "CLAVE\nC03\nB02\n"},
        {"--tag IMPORTE --desde 5000 --campos CLAVE", "CLAVE\n"},
    };
    for (const Case& c : cases) {
        CliRun r = cli("tabla lista " + file + " " + c.arguments);
        EXPECT_EQ(r.exitCode, 0) << c.arguments;
        EXPECT_EQ(r.out, c.expected) << c.arguments;
    }
}

TEST_F(TablaCommand, FindPrintsTheRecordOrFailsWithExitOne)
{
    CliRun found = cli("tabla busca " + file + " --tag CLAVE A01 --campos CLAVE,NOMBRE");
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.out, "CLAVE\tNOMBRE\nA01\tÁlamo\n");

    // The IMPORTE tag is searched with 20.5 and finds B02, whose amount lists as 20.50.
    CliRun byNumber = cli("tabla busca " + file + " --tag IMPORTE 20.5 --campos CLAVE --recno");
    EXPECT_EQ(byNumber.exitCode, 0);
    EXPECT_EQ(byNumber.out, "RECNO\tCLAVE\n1\tB02\n");

    // A miss prints nothing, not even the header, and exits 1.
    CliRun missing = cli("tabla busca " + file + " --tag CLAVE Z99");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
}

TEST_F(TablaCommand, MistakesEndWithAnErrorCode)
{
    // A missing file, field or tag exits 1. A command line the CLI rejects exits 2: a range
    // without a tag, a search without a tag, or an unknown subcommand.
    EXPECT_EQ(cli("tabla lista " + quoted(dir.file("falta.dbf"))).exitCode, 1);
    EXPECT_EQ(cli("tabla lista " + file + " --campos NOEXISTE").exitCode, 1);
    EXPECT_EQ(cli("tabla lista " + file + " --tag NOEXISTE").exitCode, 1);
    EXPECT_EQ(cli("tabla lista " + file + " --desde A").exitCode, 2); // a range needs a tag
    EXPECT_EQ(cli("tabla busca " + file + " A01").exitCode, 2);
    EXPECT_EQ(cli("tabla mira " + file).exitCode, 2);
}

TEST(DemoCommand, CreatesAnInstallationThatOpensWithTheGivenKey)
{
    fixtures::TempDir dir;
    const std::string folder = dir.file("demo");
    // Builds a whole installation in a new folder with 40 records and x1 as the administrator key,
    // and prints that key.
    CliRun demo = cli("demo " + quoted(folder) + " --registros 40 --clave x1");
    ASSERT_EQ(demo.exitCode, 0);
    EXPECT_NE(demo.out.find("Clave del administrador: x1"), std::string::npos) << demo.out;

    // Table names resolve in any letter case.
    CliRun customer =
        cli("tabla busca " + quoted(folder + "/datos1/CLIENTE.DBF") + " --tag ICLACLI C0001 --campos CLCLI_C");
    EXPECT_EQ(customer.exitCode, 0);
    EXPECT_EQ(customer.out, "CLCLI_C\nC0001\n");

    // --ini points the CLI at the startup file the demo wrote. Logging in to company 1 with the
    // demo key prints the company name, then 0.
    CliRun login = cli("--ini " + quoted(folder + "/kaldex.ini") + " entrar --empresa 1 --clave x1");
    EXPECT_EQ(login.exitCode, 0);
    EXPECT_EQ(login.out, "Comercializadora Demo, S.A. de C.V.\n0\n");

    // A record count that is not a number is a usage mistake, so it exits 2.
    EXPECT_EQ(cli("demo " + quoted(folder) + " --registros cero").exitCode, 2);
}
