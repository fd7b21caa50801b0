// Rebuilding every index of a large company, as "reindexa" does it (each table detached, its
// tags built into a new .mdx inside a company transaction: journal, held writes, syncs), against
// the peers measured in the same run: reading every table file once, and reading every value of
// every record once through the engine (what any rebuild has to do at least once per table).
//
// The company is the demonstration company with KALDEX_BENCH_INVOICES invoices (100 000 unless
// set; every other kind of document scales with it), built once in a temporary folder.
#include "base/fs.h"
#include "base/path.h"
#include "demo/demo.h"
#include "maintenance/indexlist.h"
#include "maintenance/rebuild.h"
#include "store/dbftable.h"
#include "store/transaction.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

int invoices()
{
    const char* v = std::getenv("KALDEX_BENCH_INVOICES");
    return v ? std::atoi(v) : 100000;
}

struct LargeCompany
{
    LargeCompany()
    {
        folder =
            (std::filesystem::temp_directory_path() / ("kaldex-reindexa-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        demo::fillDemoCompany(base::FileSystem::real(), folder, invoices(), 20240102);
        lines = maintenance::catalogueIndexLines();
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            bytes += static_cast<std::int64_t>(e.file_size());
            if (base::toLowerAscii(e.path().extension().string()) == ".dbf")
                tables.push_back(e.path().filename().string());
        }
    }
    ~LargeCompany() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::vector<maintenance::IndexLine> lines;
    std::vector<std::string> tables;
    std::int64_t bytes = 0;
};

LargeCompany& company()
{
    static LargeCompany c;
    return c;
}

void BM_ReadEveryFileOnce(benchmark::State& state)
{
    LargeCompany& c = company();
    std::int64_t read = 0;
    for (auto _ : state) {
        for (const auto& e : std::filesystem::directory_iterator(c.folder)) {
            std::string bytes = base::FileSystem::real().readAll(e.path().string());
            read += static_cast<std::int64_t>(bytes.size());
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetBytesProcessed(read);
}

void BM_ReadEveryRecordOnce(benchmark::State& state)
{
    LargeCompany& c = company();
    std::int64_t records = 0;
    for (auto _ : state) {
        for (const std::string& name : c.tables) {
            store::OpenOptions readOnly;
            readOnly.readOnly = true;
            auto t = store::openDbfTable(base::FileSystem::real(), c.folder + "/" + name, readOnly);
            const int fields = static_cast<int>(t->fields().size());
            for (t->first(); !t->eof(); t->next()) {
                for (int f = 0; f < fields; ++f)
                    benchmark::DoNotOptimize(t->getText(f));
                ++records;
            }
        }
    }
    state.SetItemsProcessed(records);
}

void BM_RebuildEveryIndex(benchmark::State& state)
{
    LargeCompany& c = company();
    store::TransactionalFileSystem fs(base::FileSystem::real());
    std::int64_t tags = 0;
    for (auto _ : state) {
        for (const auto& group : maintenance::groupByTable(c.lines)) {
            auto r = maintenance::rebuildTable(fs, c.folder, group.table, maintenance::tagsOf(group.lines));
            if (!r.ok()) {
                state.SkipWithError(("no se reconstruyó " + group.table + ": " + r.error).c_str());
                return;
            }
            tags += static_cast<std::int64_t>(group.lines.size());
        }
    }
    state.SetItemsProcessed(tags);
    state.counters["tags"] = static_cast<double>(c.lines.size());
    state.counters["MB"] = static_cast<double>(c.bytes) / 1e6;
}

BENCHMARK(BM_ReadEveryFileOnce)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadEveryRecordOnce)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RebuildEveryIndex)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
