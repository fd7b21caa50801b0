// Posting a 20-line movement document through the movement window's posting (a record and a
// stock and average-cost update per line, on the real movement and product tables with their
// production indexes, inside one company transaction: held writes, journal synced, tables
// synced, journal removed). The peer in the same run is SQLite doing the same work on the same
// disk: 20 movement inserts and 20 product updates computing the weighted average, in one
// synced transaction.
#include "base/fs.h"
#include "base/money.h"
#include "inventory/posting.h"
#include "store/catalog.h"
#include "store/table.h"
#include "store/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Product keys run from productKey(0) to productKey(4999), and each document line picks its
// product modulo this count.
constexpr int kProducts = 5000;
constexpr int kLines = 20;

// The offset keeps every key the same width below 900000, so the text order matches the numeric
// order. For example, i = 7 gives "PRD-100007".
std::string productKey(int i)
{
    return "PRD-" + std::to_string(100000 + i);
}

// The folder name includes the process id, so runs at the same time get separate folders. It is
// emptied on creation, so each run starts with no files, and it is removed again when the
// benchmark function returns.
struct Folder
{
    Folder()
    {
        path = std::filesystem::temp_directory_path() / ("kaldex-inv-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Builds the company outside the timed loop. It registers movement type 51, which document() sets
// as its type. It then loads every product with stock 100 and average cost 10 inside one BulkLoad,
// which is ended by finish() before the scope closes.
void makeCompany(const std::string& folder)
{
    base::FileSystem& fs = base::FileSystem::real();
    store::createCompanyTables(fs, folder);
    auto types = store::openTable(fs, folder, "Comovinv.dbf");
    types->append();
    types->setNumber("NUCON_CM", 51);
    types->setText("DECON_CM", "Entrada por Compra");
    types->post();
    auto products = store::openTable(fs, folder, "Inventar.dbf");
    store::BulkLoad load(*products);
    for (int i = 0; i < kProducts; ++i) {
        products->append();
        products->setText("CLPRO_I", productKey(i));
        products->setText("DSCPR_I", "Producto de prueba " + std::to_string(i));
        products->setNumber("EXIST_I", 100);
        products->setNumber("CPROM_I", 10);
        products->post();
    }
    load.finish();
}

inventory::MovementDocument document(int n)
{
    inventory::MovementDocument d;
    d.date = base::Date{2026, 12, 13};
    d.type = 51;
    d.reference = "BENCH";
    for (int line = 0; line < kLines; ++line)
        d.lines.push_back({base::Money::fromUnits(30000), productKey((n * 37 + line * 101) % kProducts), "Producto",
                           base::Money::fromUnits(125000 + line), base::Money()});
    return d;
}

// Only book.post is timed. The company is built before the loop, and the book writes through a
// TransactionalFileSystem wrapped around the real one. Items are counted per line, so throughput
// is lines posted.
void MovementPosting20Lines(benchmark::State& state)
{
    Folder folder;
    makeCompany(folder.path.string());
    store::TransactionalFileSystem fs(base::FileSystem::real());
    inventory::MovementBook book(fs, folder.path.string());
    int n = 0;
    for (auto _ : state) {
        auto posted = book.post(document(++n), {});
        benchmark::DoNotOptimize(posted.number);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The SQLite peer uses a rollback journal deleted at commit, with synchronous=FULL so each COMMIT
// syncs. This matches the synced company transaction it is compared against.
void SqlitePosting20Lines(benchmark::State& state)
{
    Folder folder;
    sqlite3* db = nullptr;
    sqlite3_open((folder.path / "peer.db").string().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                 "CREATE TABLE inventar(clpro TEXT PRIMARY KEY, dscpr TEXT, exist INTEGER, cprom INTEGER);"
                 "CREATE TABLE movinven(cldoc INTEGER, fedoc TEXT, timov INTEGER, clpro TEXT, descr TEXT,"
                 " canti INTEGER, cosun INTEGER, punit INTEGER, nalma INTEGER, refmo TEXT);"
                 "CREATE INDEX imovinv ON movinven(cldoc); CREATE INDEX clpro_mi ON movinven(clpro);"
                 "CREATE INDEX fedoc_mi ON movinven(fedoc);",
                 nullptr, nullptr, nullptr);
    // Products are loaded in one untimed transaction before the loop, so each iteration starts
    // with every product present.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kProducts; ++i)
        sqlite3_exec(
            db, ("INSERT INTO inventar VALUES('" + productKey(i) + "', 'Producto de prueba', 1000000, 100000)").c_str(),
            nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // All four statements are prepared once, so the loop only binds, steps and resets them.
    sqlite3_stmt *last = nullptr, *insert = nullptr, *find = nullptr, *update = nullptr;
    // The next document number is the largest cldoc plus one. coalesce makes the first document 1
    // while the table is empty.
    sqlite3_prepare_v2(db, "SELECT coalesce(max(cldoc), 0) + 1 FROM movinven", -1, &last, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO movinven VALUES(?, '2026-12-13', 51, ?, 'Producto', ?, ?, 0, 1, 'BENCH')", -1,
                       &insert, nullptr);
    sqlite3_prepare_v2(db, "SELECT exist, cprom FROM inventar WHERE clpro = ?", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "UPDATE inventar SET exist = ?, cprom = ? WHERE clpro = ?", -1, &update, nullptr);
    int n = 0;
    for (auto _ : state) {
        ++n;
        // BEGIN IMMEDIATE takes the write lock before max(cldoc) is read. Reading the number, the
        // 20 inserts and the 20 updates then form one write transaction.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_step(last);
        sqlite3_int64 number = sqlite3_column_int64(last, 0);
        sqlite3_reset(last);
        inventory::MovementDocument d = document(n);
        // Per line: insert the movement, read the product's current stock and average, then write
        // the new stock and average. The read must come before the update, because the new average
        // is derived from the old stock and cost.
        for (const auto& line : d.lines) {
            sqlite3_bind_int64(insert, 1, number);
            sqlite3_bind_text(insert, 2, line.product.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 3, line.quantity.units());
            sqlite3_bind_int64(insert, 4, line.cost.units());
            sqlite3_step(insert);
            sqlite3_reset(insert);
            sqlite3_bind_text(find, 1, line.product.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(find);
            base::Money stock = base::Money::fromUnits(sqlite3_column_int64(find, 0));
            base::Money average = base::Money::fromUnits(sqlite3_column_int64(find, 1));
            sqlite3_reset(find);
            // Uses the same weightedAverage as the posting code, so both sides compute the same
            // cost. The new stock is stock plus quantity.
            base::Money newAverage = inventory::weightedAverage(stock, line.quantity, average, line.cost);
            sqlite3_bind_int64(update, 1, (stock + line.quantity).units());
            sqlite3_bind_int64(update, 2, newAverage.units());
            sqlite3_bind_text(update, 3, line.product.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    // Statements are finalized only after the loop, before the connection is closed.
    for (sqlite3_stmt* s : {last, insert, find, update})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(MovementPosting20Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlitePosting20Lines)->Unit(benchmark::kMillisecond);
