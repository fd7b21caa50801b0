// The concentrated sales report ("Comisiones": invoices that are not cancelled, totalled by
// salesperson, with the two commission formulas) over the demonstration company of 100 000 invoices
// (KALDEX_BENCH_FACTURAS changes it), against SQLite's GROUP BY over the same rows in the same run.
//
// Kaldex runs the whole engine as the report command does: reads FACTURAE.DBF record by record,
// writes "\tempo\concen.tmp", sorts into "\tempo\orden.tmp" and totals into "\tempo\final.tmp".
// The peer holds the same header rows (the fields the report reads) in a SQLite table on disk and
// answers the same question with one SELECT ... WHERE STATU_F <> 'C' GROUP BY CLVEN_F; it writes
// no work files. Both read from the page cache after the first iteration.
#include "base/fs.h"
#include "demo/demo.h"
#include "reports/definitions.h"
#include "reports/query.h"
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

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

struct Company
{
    Company()
    {
        folder = std::filesystem::temp_directory_path() / ("kaldex-reportes-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "datos");
        std::filesystem::create_directories(folder / "tempo");
        base::FileSystem& fs = base::FileSystem::real();
        demo::fillDemoCompany(fs, (folder / "datos").string(), invoiceCount(), 20240102);

        // The same rows in SQLite: every header, with the fields the report reads.
        check(sqlite3_open((folder / "peer.db").c_str(), &db), db);
        check(sqlite3_exec(db,
                           "CREATE TABLE facturae (CLDOC_F INTEGER, CLVEN_F TEXT, CTOVE_F REAL, FEDOC_F TEXT, "
                           "SUBTO_F REAL, IMTOD_F REAL, STATU_F TEXT)",
                           nullptr, nullptr, nullptr),
              db);
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* insert = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO facturae VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), db);
        auto table = store::openTable(fs, (folder / "datos").string(), "Facturae.dbf", {.tag = "", .readOnly = true});
        for (table->first(); !table->eof(); table->next()) {
            sqlite3_bind_int64(insert, 1, table->integer("CLDOC_F"));
            std::string vendedor = table->text("CLVEN_F");
            sqlite3_bind_text(insert, 2, vendedor.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, table->number("CTOVE_F"));
            std::string fecha = table->text("FEDOC_F");
            sqlite3_bind_text(insert, 4, fecha.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 5, table->number("SUBTO_F"));
            sqlite3_bind_double(insert, 6, table->number("IMTOD_F"));
            std::string status = table->text("STATU_F");
            sqlite3_bind_text(insert, 7, status.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
            ++rows;
        }
        sqlite3_finalize(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    ~Company()
    {
        sqlite3_close(db);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    sqlite3* db = nullptr;
    std::int64_t rows = 0;
};

Company& company()
{
    static Company c;
    return c;
}

void BM_KaldexReporteConcentrado(benchmark::State& state)
{
    Company& c = company();
    base::FileSystem& fs = base::FileSystem::real();
    const reports::ReportDef* def = reports::findReport("ventas-comisiones");
    reports::QueryDefinition query = reports::queryOf(*def);
    auto table = store::openTable(fs, (c.folder / "datos").string(), def->table, {.tag = def->tag, .readOnly = true});
    std::int64_t groups = 0;
    for (auto _ : state) {
        auto result = reports::runQuery(fs, c.folder.string(), *table, query);
        groups = result.resultRecords;
        benchmark::DoNotOptimize(groups);
    }
    state.counters["filas"] = static_cast<double>(c.rows);
    state.counters["grupos"] = static_cast<double>(groups);
    state.SetItemsProcessed(state.iterations() * c.rows);
}
BENCHMARK(BM_KaldexReporteConcentrado)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SqliteGroupBy(benchmark::State& state)
{
    Company& c = company();
    sqlite3_stmt* query = nullptr;
    check(sqlite3_prepare_v2(c.db,
                             "SELECT CLVEN_F, MIN(FEDOC_F), SUM(SUBTO_F), SUM(SUBTO_F * CTOVE_F * 0.01), SUM(IMTOD_F), "
                             "SUM(IMTOD_F * CTOVE_F * 0.01) FROM facturae WHERE STATU_F <> 'C' GROUP BY CLVEN_F "
                             "ORDER BY CLVEN_F",
                             -1, &query, nullptr),
          c.db);
    std::int64_t groups = 0;
    for (auto _ : state) {
        groups = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_double(query, 5));
            ++groups;
        }
        sqlite3_reset(query);
    }
    sqlite3_finalize(query);
    state.counters["filas"] = static_cast<double>(c.rows);
    state.counters["grupos"] = static_cast<double>(groups);
    state.SetItemsProcessed(state.iterations() * c.rows);
}
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
