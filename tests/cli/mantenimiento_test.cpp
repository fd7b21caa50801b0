// kaldex-cli reindexa, verifica, respalda and restaura on a demonstration company.
#include "cli_run.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// DemoOnDisk runs "demo" with 20 records in a fresh temporary folder, then builds the "--ini …
// --empresa 1 " prefix that every command in these tests starts with. The members are initialised
// in declaration order before the constructor body runs, so dir, home and data are already set
// when the body uses home. The trailing space in company lets a command name be appended directly.
// A failed demo is only an EXPECT, so the test goes on and fails later.
struct DemoOnDisk
{
    DemoOnDisk()
    {
        EXPECT_EQ(runCli("demo '" + home + "' --registros 20", false).exitCode, 0);
        company = "--ini '" + home + "/kaldex.ini' --empresa 1 ";
    }
    // Collects the ".mdx" files in the data folder, in whatever order the directory yields them.
    // The extension comparison is case-sensitive.
    std::vector<std::string> indexFiles() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(data))
            if (e.path().extension() == ".mdx")
                out.push_back(e.path().string());
        return out;
    }
    fixtures::TempDir dir;
    std::string home = dir.file("kaldex");
    std::string data = home + "/datos1";
    std::string company;
};

} // namespace

TEST(MaintenanceCommands, ReindexaRebuildsLostIndexesWithProgressOnStderr)
{
    DemoOnDisk d;
    const auto files = d.indexFiles();
    // More than 20 index files must exist, so that the rebuild below covers many tables. If there
    // are fewer, the ASSERT stops the test here.
    ASSERT_GT(files.size(), 20u);
    for (const auto& f : files)
        std::filesystem::remove(f);
    // With every index gone, opening a table has to fail. This shows that the removal really broke
    // the company before reindexa repairs it.
    CliResult broken = runCli(d.company + "tabla info '" + d.data + "/Cliente.dbf'", true, "KALDEX_CLAVE=admin");
    EXPECT_NE(broken.exitCode, 0);

    // The password comes from KALDEX_CLAVE in the environment rather than from an option. The true
    // argument makes the output include the progress lines that the test name places on stderr.
    CliResult run = runCli(d.company + "reindexa", true, "KALDEX_CLAVE=admin");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Mantenimiento y Reindexado: 100%"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Tablas reindexadas: "), std::string::npos) << run.output;
    for (const auto& f : files)
        EXPECT_TRUE(std::filesystem::exists(f)) << f;

    // With false, only standard output is kept, so the output is exactly the one rebuilt table,
    // named in lower case.
    CliResult one = runCli(d.company + "reindexa cliente", false, "KALDEX_CLAVE=admin");
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.output, "cliente.dbf\n");
    CliResult unknown = runCli(d.company + "reindexa nadie", true, "KALDEX_CLAVE=admin");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.output.find("La Tabla nadie No Tiene Índices"), std::string::npos) << unknown.output;
}

TEST(MaintenanceCommands, RespaldaAndRestauraAnArchiveAndADamagedOneIsRefused)
{
    DemoOnDisk d;
    const std::string archive = d.dir.file("copia.zip");
    CliResult backup = runCli(d.company + "respalda '" + archive + "'", true, "KALDEX_CLAVE=admin");
    EXPECT_EQ(backup.exitCode, 0) << backup.output;
    EXPECT_NE(backup.output.find("Proceso de Respaldo Archivos Terminado"), std::string::npos);
    // Keeps the original bytes of Cliente.dbf so that both restores can be checked against them.
    const std::string customers = fixtures::readFile(d.data + "/Cliente.dbf");

    std::string bad = fixtures::readFile(archive);
    // XOR with 0x10 flips one bit of the middle byte. For a 1000-byte archive that is byte 500.
    // The archive is otherwise intact.
    bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x10);
    fixtures::writeFile(d.dir.file("mala.zip"), bad);
    // Changing Cliente.dbf before the refused restore shows whether that restore touched the data.
    // The file must still end in "cambio" afterwards.
    fixtures::writeFile(d.data + "/Cliente.dbf", customers + "cambio");
    CliResult refused = runCli(d.company + "restaura '" + d.dir.file("mala.zip") + "'", true, "KALDEX_CLAVE=admin");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("El Respaldo No es Válido"), std::string::npos) << refused.output;
    EXPECT_EQ(fixtures::readFile(d.data + "/Cliente.dbf"), customers + "cambio");

    CliResult restored = runCli(d.company + "restaura '" + archive + "'", true, "KALDEX_CLAVE=admin");
    EXPECT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_EQ(fixtures::readFile(d.data + "/Cliente.dbf"), customers);

    // A missing archive argument is a usage error with exit code 2, which is kept apart from the
    // exit code 1 of a refused operation.
    CliResult usage = runCli(d.company + "respalda", true, "KALDEX_CLAVE=admin");
    EXPECT_EQ(usage.exitCode, 2);
    CliResult wrongKey = runCli(d.company + "verifica", true, "KALDEX_CLAVE=mala");
    EXPECT_EQ(wrongKey.exitCode, 1);
}

TEST(MaintenanceCommands, VerificaReadsEveryRecordAndReportsTheTablesItDetached)
{
    DemoOnDisk d;
    // With Vendedor.mdx removed, verifica must name that table as separated from its index and
    // still finish with exit code 0. The index file is expected to exist again afterwards.
    std::filesystem::remove(d.data + "/Vendedor.mdx");
    CliResult run = runCli(d.company + "verifica", true, "KALDEX_CLAVE=admin");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("separada de su índice: Vendedor.dbf"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("registros leídos: "), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(d.data + "/Vendedor.mdx"));
}
