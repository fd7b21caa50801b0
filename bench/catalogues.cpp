// A customer lookup over 100 000 customers: what it costs to open the table in key order and
// show the first screen of rows, and to jump to the nearest key as the person types.
#include "base/fs.h"
#include "base/path.h"
#include "catalogues/grid.h"
#include "store/catalog.h"
#include "store/table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kCustomers = 100000;

// Zero-padding to five digits makes text order match numeric order for every key below 100 000:
// key(42) is "00042" and sorts before key(100), "00100".
std::string key(int i)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%05d", i);
    return buffer;
}

// A data folder holding a customer table with kCustomers records in shuffled key order, made
// once per run.
const std::string& folder()
{
    // The static's initializer runs only on the first call. Every benchmark below calls folder()
    // before its timed loop, so building the table is never timed and all of them share one file.
    // remove_all first clears whatever an earlier run left in the folder.
    static const std::string path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "kaldex_bench_catalogues").string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        base::FileSystem& fs = base::FileSystem::real();
        const store::TableSpec* spec = store::findTable("Cliente.dbf");
        auto table = store::createTable(fs, dir, "Cliente.dbf", store::definitionOf(*spec));
        std::vector<int> order(kCustomers);
        for (int i = 0; i < kCustomers; ++i)
            order[static_cast<std::size_t>(i)] = i;
        // The fixed seed gives the same shuffle on every run, so the file's record order differs
        // from key order but never changes between runs.
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        table->beginBulk(); // ended by the close
        for (int i : order) {
            table->append();
            table->setText("CLCLI_C", key(i));
            table->setText("NOMBR_C", "Cliente número " + std::to_string(i));
            table->setText("DIREC_C", "Av. Insurgentes Sur " + std::to_string(i % 3000));
            table->setText("POBLA_C", "Ciudad de México");
            table->setText("RFCXX_C", "XAXX010101000");
            // Balances cycle through 0 to 976; customer 1000 gets 1000 % 977 = 23.
            table->setNumber("SALDO_C", i % 977);
            table->post();
        }
        table->close();
        return dir;
    }();
    return path;
}

// Each entry holds a field name, its column title and a size. CPXXX_C is shown, but folder() never
// fills it.
const std::vector<catalogues::GridColumn> kColumns = {{"CLCLI_C", "Clave", 6},      {"NOMBR_C", "Nombre", 35},
                                                      {"DIREC_C", "Direccion", 30}, {"POBLA_C", "Poblacion", 20},
                                                      {"RFCXX_C", "R.F.C.", 15},    {"CPXXX_C", "Código Postal", 6}};

void OpenLookupAndShowFirstRows(benchmark::State& state)
{
    const std::string& dir = folder();
    // Each iteration reopens the table with the ICLACLI tag and builds a fresh GridRows, so the
    // open is timed along with the first load.
    for (auto _ : state) {
        store::OpenOptions options;
        options.tag = "ICLACLI";
        auto table = store::openTable(base::FileSystem::real(), dir, "Cliente.dbf", options);
        catalogues::GridRows rows(kColumns);
        rows.load(*table);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(OpenLookupAndShowFirstRows)->Unit(benchmark::kMillisecond);

void TypeAKeyAndShowItsRows(benchmark::State& state)
{
    // The table is opened once outside the loop, so only the search and the load are timed.
    store::OpenOptions options;
    options.tag = "ICLACLI";
    auto table = store::openTable(base::FileSystem::real(), folder(), "Cliente.dbf", options);
    catalogues::GridRows rows(kColumns);
    std::mt19937 random(11);
    for (auto _ : state) {
        // A random customer's key cut to four characters acts as a partly typed key: customer
        // 12345 gives "1234". findNearest positions the table from that prefix, and load reads
        // rows from there.
        table->findNearest(store::Value{key(static_cast<int>(random() % kCustomers)).substr(0, 4)});
        rows.load(*table);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(TypeAKeyAndShowItsRows)->Unit(benchmark::kMicrosecond);

void ScrollAScreenFurther(benchmark::State& state)
{
    store::OpenOptions options;
    options.tag = "ICLACLI";
    auto table = store::openTable(base::FileSystem::real(), folder(), "Cliente.dbf", options);
    catalogues::GridRows rows(kColumns);
    // The first screen is loaded before timing, so each iteration measures one fetch of kChunk
    // more rows.
    rows.load(*table);
    for (auto _ : state) {
        // A return of zero means nothing more came back. The table is rewound and the first screen
        // reloaded so the loop can keep going, and that rewind is timed with the rest.
        if (rows.fetchAfter(*table, catalogues::GridRows::kChunk) == 0) {
            table->first();
            rows.load(*table);
        }
    }
}
BENCHMARK(ScrollAScreenFurther)->Unit(benchmark::kMicrosecond);

} // namespace
