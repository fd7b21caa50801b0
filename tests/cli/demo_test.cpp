// kaldex-cli demo never replaces an installation a person may have typed data into, unless told.
#include "cli_run.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Builds the arguments of one demo run. The folder goes in single quotes so the shell passes it as
// one word, every run asks for --registros 3, and `extra` comes last and is empty by default.
std::string demoIn(const std::string& folder, const std::string& extra = "")
{
    return "demo '" + folder + "' --registros 3 " + extra;
}

} // namespace

TEST(DemoCommand, KeepsAnExistingInstallationUnlessToldToReplaceIt)
{
    fixtures::TempDir dir;
    const std::string home = dir.file("kaldex");
    ASSERT_EQ(runCli(demoIn(home), false).exitCode, 0);

    // What the person typed since: a customer table that is not the demo's any more.
    const std::string customers = home + "/datos1/Cliente.dbf";
    // Only a file beside the table is written, so Cliente.dbf keeps what the first run gave it.
    // Its time and size are taken here to show that the refused run leaves it untouched.
    fixtures::writeFile(customers + ".mine", "mine");
    const auto before = std::filesystem::last_write_time(customers);
    const auto size = std::filesystem::file_size(customers);

    CliResult refused = runCli(demoIn(home), true);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("ya tiene una instalación de Kaldex"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("--reemplazar"), std::string::npos) << refused.output;
    EXPECT_EQ(std::filesystem::last_write_time(customers), before);
    EXPECT_EQ(std::filesystem::file_size(customers), size);

    EXPECT_EQ(runCli(demoIn(home, "--reemplazar"), false).exitCode, 0);
    // Replacing the installation leaves the extra file where it was.
    EXPECT_TRUE(std::filesystem::exists(customers + ".mine"));
}

TEST(DemoCommand, AnyPieceOfAnInstallationCountsWhateverItsLetterCase)
{
    // Each piece on its own, in a fresh folder, makes the demo refuse. The names differ in letter
    // case, and each piece keeps its content.
    for (const char* piece : {"GENER1.CNF", "Gener7.cnf", "KALDEX.INI", "Usuarios.def"}) {
        SCOPED_TRACE(piece);
        fixtures::TempDir dir;
        fixtures::writeFile(dir.file(piece), "x");
        EXPECT_EQ(runCli(demoIn(dir.path()), false).exitCode, 1);
        EXPECT_EQ(fixtures::readFile(dir.file(piece)), "x");
    }
    // A folder that holds only an unrelated file is not an installation, so the demo goes ahead.
    fixtures::TempDir empty;
    fixtures::writeFile(empty.file("notas.txt"), "x");
    EXPECT_EQ(runCli(demoIn(empty.path()), false).exitCode, 0);
}
