// The price of all or nothing: a posting of 20 lines (a movement appended per line, the product's
// stock and memo changed) on tables with their production indexes, written straight through and
// inside a company transaction (held writes, journal synced, tables synced, journal removed).
// SQLite doing the same 20 inserts and 20 updates in one transaction on the same disk is the peer.
#include "base/clock.h"
#include "base/fs.h"
#include "store/dbftable.h"
#include "store/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

// A fixed clock, passed to every create and open, so the tables get the same date whenever the
// benchmark runs.
const base::FixedClock kClock{base::Date{2026, 12, 13}};

// Each construction makes a new folder named by process id: Inventa.dbf with 5000 products
// P10000..P14999, and an empty Movinv.dbf with two tags. The destructor deletes the folder.
struct Company
{
    Company()
    {
        folder = std::filesystem::temp_directory_path() / ("kaldex-tx-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        base::FileSystem& fs = base::FileSystem::real();
        store::TableDef products;
        products.fields = {{"CLPRO_I", store::FieldType::Character, 10, 0},
                           {"EXIST_I", store::FieldType::Numeric, 12, 2},
                           {"NOTAS_I", store::FieldType::Memo, 10, 0}};
        store::IndexDef key;
        key.tag = "ICLAPRO";
        key.expression = "CLPRO_I";
        // Unique is kept because the keys 10000+i never repeat.
        key.unique = true;
        products.indexes = {key};
        auto p = store::createDbfTable(fs, path("Inventa.dbf"), products, kClock);
        // Bulk mode covers the 5000 appends and lasts until close().
        p->beginBulk();
        for (int i = 0; i < 5000; ++i) {
            p->append();
            p->setText("CLPRO_I", "P" + std::to_string(10000 + i));
            // A stock of a million keeps the per-line decrement of one far from zero for any
            // realistic iteration count.
            p->setNumber("EXIST_I", 1e6);
            p->post();
        }
        p->close();
        store::TableDef movements;
        movements.fields = {{"CLDOC_MI", store::FieldType::Numeric, 10, 0},
                            {"CLPRO_MI", store::FieldType::Character, 10, 0},
                            {"CANTI_MI", store::FieldType::Numeric, 12, 2}};
        store::IndexDef doc, product;
        doc.tag = "CLDOC_MI";
        doc.expression = "CLDOC_MI";
        product.tag = "CLPRO_MI";
        product.expression = "CLPRO_MI";
        movements.indexes = {doc, product};
        // Created and closed at once, so Posting opens it empty.
        store::createDbfTable(fs, path("Movinv.dbf"), movements, kClock)->close();
    }
    ~Company() { std::filesystem::remove_all(folder); }
    std::string path(const char* name) const { return (folder / name).string(); }
    std::filesystem::path folder;
};

// Product number is (document*37 + line*101) % 5000. Document 1 gives P10037, then P10138 and so
// on. Because 101 shares no factor with 5000, the 20 lines of one posting touch 20 different
// products. Each line appends a movement, then decrements that product's stock.
void postTwentyLines(store::Table& products, store::Table& movements, int document)
{
    for (int line = 0; line < 20; ++line) {
        std::string key = "P" + std::to_string(10000 + (document * 37 + line * 101) % 5000);
        movements.append();
        movements.setNumber("CLDOC_MI", document);
        movements.setText("CLPRO_MI", key);
        movements.setNumber("CANTI_MI", 1);
        movements.post();
        // Positions products on the ICLAPRO tag opened in Posting; every computed key lies in
        // P10000..P14999, so it always exists.
        products.findKey(store::Value(key));
        products.edit();
        products.setNumber("EXIST_I", products.number("EXIST_I") - 1);
        products.post();
    }
}

// A new Company per call, so both variants start from identical fresh files. Tables stay open
// across iterations. Without a Transaction the same TransactionalFileSystem writes straight
// through.
void Posting(benchmark::State& state, bool journal)
{
    Company company;
    store::TransactionalFileSystem fs(base::FileSystem::real());
    auto products = store::openDbfTable(fs, company.path("Inventa.dbf"), {"ICLAPRO"}, kClock);
    auto movements = store::openDbfTable(fs, company.path("Movinv.dbf"), {"CLDOC_MI"}, kClock);
    int document = 0;
    for (auto _ : state) {
        // A new document number each iteration gives new movement keys and a different set of
        // products.
        ++document;
        if (journal) {
            // The transaction lives only inside this block and commits before it ends; the open
            // table handles outlive it.
            store::Transaction tx(fs, company.folder.string());
            postTwentyLines(*products, *movements, document);
            tx.commit();
        } else {
            postTwentyLines(*products, *movements, document);
        }
    }
}

void PostingStraightThrough(benchmark::State& state)
{
    Posting(state, false);
}
void PostingInATransaction(benchmark::State& state)
{
    Posting(state, true);
}

// The same 5000 products and empty movements. PRIMARY KEY stands in for ICLAPRO and the two
// indexes for Movinv's tags. DELETE journal with FULL sync makes each commit synced, like the
// company transaction.
void SqlitePosting(benchmark::State& state)
{
    Company company;
    sqlite3* db = nullptr;
    sqlite3_open(company.path("peer.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                 "CREATE TABLE inv(clave TEXT PRIMARY KEY, exist REAL);"
                 "CREATE TABLE mov(doc INTEGER, clave TEXT, cant REAL);"
                 "CREATE INDEX mov_doc ON mov(doc); CREATE INDEX mov_clave ON mov(clave);",
                 nullptr, nullptr, nullptr);
    // Seeding runs in one transaction so setup is not 5000 synced commits.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < 5000; ++i)
        sqlite3_exec(db, ("INSERT INTO inv VALUES('P" + std::to_string(10000 + i) + "', 1e6)").c_str(), nullptr,
                     nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    // The quantity is the literal 1, matching CANTI_MI in postTwentyLines.
    sqlite3_prepare_v2(db, "INSERT INTO mov VALUES(?, ?, 1)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "UPDATE inv SET exist = exist - 1 WHERE clave = ?", -1, &update, nullptr);
    int document = 0;
    for (auto _ : state) {
        ++document;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int line = 0; line < 20; ++line) {
            // Same formula as postTwentyLines, so both peers update the same products in the same
            // order.
            std::string key = "P" + std::to_string(10000 + (document * 37 + line * 101) % 5000);
            sqlite3_bind_int(insert, 1, document);
            sqlite3_bind_text(insert, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            sqlite3_bind_text(update, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(PostingStraightThrough)->Unit(benchmark::kMillisecond);
BENCHMARK(PostingInATransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlitePosting)->Unit(benchmark::kMillisecond);
