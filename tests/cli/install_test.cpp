// The programs installed by "cmake --install": kaldex-cli finds the files it ships with from its
// own place, never from the source tree it was built from.
#include "base/fs.h"
#include "cli_run.h"
#include "fixtures/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

int shell(const std::string& command)
{
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Runs a program with the output of both streams.
CliResult runProgram(const std::string& command)
{
    CliResult run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(InstalledProgram, CreatesADemoFromTheFilesInstalledBesideIt)
{
    fixtures::TempDir dir;
    base::FileSystem& disk = base::FileSystem::real();
    const std::string prefix = dir.file("opt/kaldex");
    for (const char* component : {"cli", "data"})
        ASSERT_EQ(shell(quoted(KALDEX_CMAKE_COMMAND) + " --install " + quoted(KALDEX_BUILD_DIR) + " --prefix " +
                        quoted(prefix) + " --component " + component),
                  0)
            << component;
    const std::string program = prefix + "/bin/kaldex-cli";
    ASSERT_TRUE(disk.exists(program));
    EXPECT_TRUE(disk.exists(prefix + "/share/kaldex/consulta/factura.fmt"));
    EXPECT_TRUE(disk.exists(prefix + "/share/kaldex/ayuda/describe.txt"));

    CliResult demo = runProgram(quoted(program) + " demo " + quoted(dir.file("empresa")) + " --registros 20");
    EXPECT_EQ(demo.exitCode, 0) << demo.output;
    EXPECT_TRUE(disk.exists(dir.file("empresa/consulta/factura.fmt")));
    EXPECT_TRUE(disk.exists(dir.file("empresa/clientes.des")));
    EXPECT_TRUE(disk.exists(dir.file("empresa/ayuda/describe.des")));

    // Without its share/kaldex the installed program names the folder it looked in; the copy in
    // the sources it was built from is not its business.
    std::filesystem::rename(prefix + "/share", prefix + "/share-aparte");
    CliResult missing = runProgram(quoted(program) + " demo " + quoted(dir.file("otra")));
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_NE(missing.output.find(prefix + "/share/kaldex"), std::string::npos) << missing.output;
    EXPECT_EQ(missing.output.find(KALDEX_SOURCE_DIR), std::string::npos) << missing.output;
}

} // namespace
