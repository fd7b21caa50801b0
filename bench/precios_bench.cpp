// Price maintenance over the products: +10 % on the five prices of every product (and of the half
// that passes a date condition), inside one company transaction, with every .mdx tag kept current
// by the engine. Peers in the same run: SQLite doing the same update of the same rows in one
// synced transaction, and plain reading of the table (the prices of every product through the
// cursor). Sizes: the demo company's products (3 000) and 100 000.
#include "base/fs.h"
#include "prices/priceupdate.h"
#include "store/catalog.h"
#include "store/table.h"
#include "store/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::string productKey(int i)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "P%06d", i);
    return buffer;
}

double basePrice(int i)
{
    return 10 + (i * 37 % 9000) / 7.0;
}

// A data folder with `count` products in shuffled key order, made once per size and run.
struct Folders
{
    ~Folders()
    {
        for (const auto& [count, dir] : made)
            std::filesystem::remove_all(dir);
    }
    std::map<int, std::string> made;
};

const std::string& folder(int count)
{
    static Folders folders;
    std::map<int, std::string>& made = folders.made;
    auto it = made.find(count);
    if (it != made.end())
        return it->second;
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("kaldex_bench_precios_" + std::to_string(::getpid()) + "_" + std::to_string(count)))
                          .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    base::FileSystem& fs = base::FileSystem::real();
    auto table = store::createTable(fs, dir, "Inventar.dbf", store::definitionOf(*store::findTable("Inventar.dbf")));
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    table->beginBulk(); // ended by the close
    for (int i : order) {
        table->append();
        table->setText("CLPRO_I", productKey(i));
        table->setText("DSCPR_I", "Producto de ferretería número " + std::to_string(i * 7919 % count));
        table->setText("LIPRO_I", i % 2 ? "HERR" : "PINT");
        for (int p = 0; p < prices::kPriceCount; ++p)
            table->setNumber(prices::kPriceFields[static_cast<std::size_t>(p)], basePrice(i) + p);
        table->setDate("FEULC_I", base::Date{2026, 1 + i % 12, 1 + i % 28});
        table->post();
    }
    table->close();
    return made.emplace(count, dir).first->second;
}

void Update(benchmark::State& state, bool halfByDate)
{
    const int count = static_cast<int>(state.range(0));
    const std::string& dir = folder(count);
    store::TransactionalFileSystem fs(base::FileSystem::real());
    prices::PriceChange change;
    change.percentage = true;
    change.amounts.fill(base::Money::fromUnits(10 * base::Money::kScale));
    if (halfByDate)
        change.conditions = {{"FEULC_I", ">=", "01/07/2026", "ftDate"}};
    std::int64_t changed = 0;
    for (auto _ : state) {
        store::Transaction tx(fs, dir);
        auto products = store::openTable(fs, dir, "Inventar.dbf", {});
        changed = prices::applyPriceChange(*products, change);
        products.reset();
        tx.commit();
    }
    state.counters["productos"] = static_cast<double>(changed);
    state.SetItemsProcessed(state.iterations() * count);
}

void PriceUpdateAll(benchmark::State& state)
{
    Update(state, false);
}
void PriceUpdateHalfByDate(benchmark::State& state)
{
    Update(state, true);
}

// The prices of every product read through the cursor, nothing written.
void PlainRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string& dir = folder(count);
    base::FileSystem& fs = base::FileSystem::real();
    double sum = 0;
    for (auto _ : state) {
        auto products = store::openTable(fs, dir, "Inventar.dbf", {});
        std::array<int, prices::kPriceCount> fields{};
        for (std::size_t p = 0; p < fields.size(); ++p)
            fields[p] = products->fieldIndexOrThrow(prices::kPriceFields[p]);
        for (products->first(); !products->eof(); products->next())
            for (int f : fields)
                sum += products->getNumber(f);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * count);
}

// SQLite: the same rows (key and description indexed, as the two tags), the same update in one
// transaction, synced as the company transaction is.
void SqliteUpdate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::string dir = folder(count);
    std::string path = dir + "/peer.db";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                 "CREATE TABLE inv(clave TEXT, descr TEXT, linea TEXT, fecha TEXT,"
                 " p1 REAL, p2 REAL, p3 REAL, p4 REAL, p5 REAL);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO inv VALUES(?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (int i = 0; i < count; ++i) {
        std::string key = productKey(i), descr = "Producto de ferretería número " + std::to_string(i * 7919 % count);
        char date[16];
        std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, descr.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, i % 2 ? "HERR" : "PINT", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, date, -1, SQLITE_TRANSIENT);
        for (int p = 0; p < prices::kPriceCount; ++p)
            sqlite3_bind_double(insert, 5 + p, basePrice(i) + p);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "CREATE INDEX inv_clave ON inv(clave); CREATE INDEX inv_descr ON inv(descr); COMMIT", nullptr,
                 nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db,
                     "BEGIN; UPDATE inv SET p1 = round(p1 * 1.1, 2), p2 = round(p2 * 1.1, 2),"
                     " p3 = round(p3 * 1.1, 2), p4 = round(p4 * 1.1, 2), p5 = round(p5 * 1.1, 2); COMMIT",
                     nullptr, nullptr, nullptr);
    }
    state.counters["productos"] = static_cast<double>(sqlite3_changes(db));
    sqlite3_close(db);
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * count);
}

// Each run raises the prices again: a few iterations keep them far from the fields' width.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(3000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(PriceUpdateAll)->Apply(sizes);
BENCHMARK(PriceUpdateHalfByDate)->Apply(sizes);
BENCHMARK(SqliteUpdate)->Apply(sizes);
BENCHMARK(PlainRead)->Apply(sizes);
