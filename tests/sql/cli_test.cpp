// kaldex-cli sql: the result as tab-separated text on standard output or in a file, refusals in
// Spanish on standard error with exit status 1.
#include "fixtures/fixtures.h"
#include "sql/sqlharness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

// Run holds one process's exit status, everything it wrote to standard output, and the standard
// error text read back from a file once it has ended.
struct Run
{
    int status;
    std::string out;
    std::string err;
};

// The string is wrapped in single quotes for the shell, and each embedded single quote becomes
// '\'' (close, escaped quote, reopen), so O'HARA is passed as 'O'\''HARA' and reaches the program
// unchanged.
std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Builds one shell command: the CLI path, the harness's ini file, company 1 and key admin, then
// each argument quoted on its own. Standard error is redirected to stderr.txt in the harness
// folder and read only after pclose has waited for the process.
Run cli(SqlHarness& h, const std::vector<std::string>& args)
{
    std::string errFile = h.dir.file("stderr.txt");
    std::string command =
        std::string(KALDEX_CLI_PATH) + " --ini " + quote(h.inst.iniPath) + " --empresa 1 --clave admin";
    for (const auto& a : args)
        command += " " + quote(a);
    command += " 2>" + quote(errFile);
    Run r;
    FILE* p = popen(command.c_str(), "r");
    std::array<char, 4096> buf{};
    // Standard output is drained in 4096-byte chunks until fread returns zero.
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p))
        r.out.append(buf.data(), n);
    // pclose returns a wait status, and WEXITSTATUS takes the exit code from it, the 0 or 1 that
    // the tests compare.
    r.status = WEXITSTATUS(pclose(p));
    r.err = fixtures::readFile(errFile);
    return r;
}

TEST(SqlCli, PrintsTheResultWithAHeaderLine)
{
    SqlHarness h(5);
    auto r = cli(h, {"sql", "selecciona CLDOC_F, IMTOD_F desde \"facturae.dbf\" cuando CLDOC_F >= 4"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Trailing newlines are trimmed before comparing, so the expected text is the header line and
    // then one tab-separated row per invoice, with amounts to two decimals.
    EXPECT_EQ(r.out.substr(0, r.out.find_last_not_of('\n') + 1), "CLDOC_F\tIMTOD_F\n4\t6.00\n5\t7.50");
    std::string out = h.dir.file("r.tsv");
    // With --tsv the result goes to the named file, and standard output stays empty.
    r = cli(h, {"sql", "SELECT COUNT(*) AS clientes FROM cliente", "--tsv", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    std::string file = fixtures::readFile(out);
    EXPECT_EQ(file.substr(0, file.find_last_not_of('\n') + 1), "clientes\n4");
}

TEST(SqlCli, RefusalsAndErrorsAreSpanishWithStatusOne)
{
    SqlHarness h(5);
    struct Case
    {
        const char* text;
        const char* err;
    };
    const Case cases[] = {
        {"UPDATE cliente SET SALDO_C = 0",
         "Los Reportes SQL sólo consultan datos: la instrucción UPDATE no está permitida"},
        {"SELECT 1; DROP TABLE cliente", "Sólo se puede ejecutar una instrucción SQL a la vez"},
        {"SELECT X FROM cliente", "Error en la consulta SQL: No existe el campo X"},
    };
    for (const auto& c : cases) {
        auto r = cli(h, {"sql", c.text});
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // Every statement was refused, so the customer table still holds its four records.
    EXPECT_EQ(h.open("Cliente.dbf")->recordCount(), 4);
}

} // namespace
