// The SQL facility over the demo company's invoices (100 000 by default; KALDEX_BENCH_FACTURAS
// changes it) against SQLite answering the same queries over a copy of the same rows in one of
// its own tables with an index on the invoice number, in the same run.
//
// - KeyLookup: SELECT ... WHERE CLDOC_F = ? (one invoice by its number): Kaldex walks the
//   INUMENC tag of Facturae.mdx; SQLite its index. The counter "leidos" is the records the
//   virtual table handed over per query: 1 shows the index answered, not a scan.
// - KeyRange: WHERE CLDOC_F BETWEEN ? AND ? + 99 (a hundred invoices).
// - Scan: a condition on an amount (no index on either side): the whole table is read.
// Each iteration prepares, binds, steps and finalizes one statement on both sides.
#include "base/fs.h"
#include "demo/demo.h"
#include "sql/engine.h"
#include "store/table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

int invoiceCount()
{
    const char* n = std::getenv("KALDEX_BENCH_FACTURAS");
    return n ? std::atoi(n) : 100000;
}

struct Company
{
    Company()
    {
        folder = std::filesystem::temp_directory_path() / ("kaldex-sql-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        base::FileSystem& fs = base::FileSystem::real();
        demo::fillDemoCompany(fs, folder.string(), invoiceCount(), 20240102);
        // The peer: the same invoice headers in SQLite, indexed on the number.
        std::string copy = (folder / "facturae.sqlite").string();
        if (sqlite3_open(copy.c_str(), &peer) != SQLITE_OK)
            throw std::runtime_error("sqlite");
        sqlite3_exec(peer,
                     "CREATE TABLE facturae(CLDOC_F INTEGER, CLCLI_F TEXT, NOMBR_F TEXT, FEDOC_F TEXT, "
                     "IMTOD_F REAL, STATU_F TEXT); BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(peer, "INSERT INTO facturae VALUES (?,?,?,?,?,?)", -1, &ins, nullptr);
        auto t = store::openTable(fs, folder.string(), "Facturae.dbf", {.tag = "", .readOnly = true});
        for (t->first(); !t->eof(); t->next()) {
            sqlite3_bind_int64(ins, 1, t->integer("CLDOC_F"));
            std::string cli = t->text("CLCLI_F"), nom = t->text("NOMBR_F"), fe = t->text("FEDOC_F"),
                        st = t->text("STATU_F");
            sqlite3_bind_text(ins, 2, cli.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, nom.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 4, fe.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 5, t->number("IMTOD_F"));
            sqlite3_bind_text(ins, 6, st.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
            ++rows;
        }
        sqlite3_finalize(ins);
        sqlite3_exec(peer, "COMMIT; CREATE INDEX inumenc ON facturae(CLDOC_F)", nullptr, nullptr, nullptr);
        engine = std::make_unique<sql::Engine>(fs, folder.string());
    }
    ~Company()
    {
        engine.reset();
        sqlite3_close(peer);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    sqlite3* peer = nullptr;
    std::unique_ptr<sql::Engine> engine;
    std::int64_t rows = 0;
};

Company& company()
{
    static Company c;
    return c;
}

const char* kLookup = "SELECT CLDOC_F, NOMBR_F, FEDOC_F, IMTOD_F FROM facturae WHERE CLDOC_F = ?";
const char* kRange = "SELECT CLDOC_F, NOMBR_F, FEDOC_F, IMTOD_F FROM facturae WHERE CLDOC_F BETWEEN ?1 AND ?1 + 99";
const char* kScan = "SELECT COUNT(*) FROM facturae WHERE IMTOD_F > ?";

// The number queried in iteration i: spread over the whole table.
std::int64_t numberAt(std::int64_t i, std::int64_t rows)
{
    return 1 + (i * 7919) % std::max<std::int64_t>(rows - 100, 1);
}

void runKaldex(benchmark::State& state, const char* text, bool scan)
{
    Company& c = company();
    std::int64_t i = 0, got = 0;
    c.engine->resetRowsRead();
    for (auto _ : state) {
        sql::Param p = scan ? sql::Param(50000.0) : sql::Param(numberAt(i++, c.rows));
        auto r = c.engine->query(text, {p});
        while (r->next()) {
            benchmark::DoNotOptimize(r->text(1));
            ++got;
        }
    }
    state.counters["filas"] = benchmark::Counter(static_cast<double>(got), benchmark::Counter::kAvgIterations);
    state.counters["leidos"] =
        benchmark::Counter(static_cast<double>(c.engine->rowsRead()), benchmark::Counter::kAvgIterations);
}

void runSqlite(benchmark::State& state, const char* text, bool scan)
{
    Company& c = company();
    std::int64_t i = 0, got = 0;
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(c.peer, text, -1, &s, nullptr);
        if (scan)
            sqlite3_bind_double(s, 1, 50000.0);
        else
            sqlite3_bind_int64(s, 1, numberAt(i++, c.rows));
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
            ++got;
        }
        sqlite3_finalize(s);
    }
    state.counters["filas"] = benchmark::Counter(static_cast<double>(got), benchmark::Counter::kAvgIterations);
}

void BM_Kaldex_KeyLookup(benchmark::State& s)
{
    runKaldex(s, kLookup, false);
}
void BM_SQLite_KeyLookup(benchmark::State& s)
{
    runSqlite(s, kLookup, false);
}
void BM_Kaldex_KeyRange(benchmark::State& s)
{
    runKaldex(s, kRange, false);
}
void BM_SQLite_KeyRange(benchmark::State& s)
{
    runSqlite(s, kRange, false);
}
void BM_Kaldex_Scan(benchmark::State& s)
{
    runKaldex(s, kScan, true);
}
void BM_SQLite_Scan(benchmark::State& s)
{
    runSqlite(s, kScan, true);
}

BENCHMARK(BM_Kaldex_KeyLookup);
BENCHMARK(BM_SQLite_KeyLookup);
BENCHMARK(BM_Kaldex_KeyRange);
BENCHMARK(BM_SQLite_KeyRange);
BENCHMARK(BM_Kaldex_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLite_Scan)->Unit(benchmark::kMillisecond);

} // namespace
