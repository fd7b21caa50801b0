// Scratch tables hold the lines of the document being edited; a few thousand lines must load,
// walk and search without a pause the person would notice.
#include "store/scratch.h"
#include "base/fs.h"
#include "store/keyexpr.h"

#include <benchmark/benchmark.h>

using namespace store;

namespace {

// Fields are addressed by position in the rest of this file: CANTIDAD 0, CLAVE 1, PRODUCTO 2,
// PRECIO 3, IMPORTE 4. The one tag, ICLAVE on CLAVE, is the one OpenByTagAndFindKeys opens by
// name.
TableDef linesDef()
{
    TableDef def;
    def.fields = {{"CANTIDAD", FieldType::Numeric, 12, 4},
                  {"CLAVE", FieldType::Character, 30, 0},
                  {"PRODUCTO", FieldType::Character, 60, 0},
                  {"PRECIO", FieldType::Money, 0, 4},
                  {"IMPORTE", FieldType::Money, 0, 4}};
    def.indexes = {{"ICLAVE", "CLAVE", false, false, {}}};
    return def;
}

// Creates "/prog/Deta.db" on the given file system and fills it. Keys are (i*7919) % 100000; 7919
// shares no factor with 100000, so they stay distinct below 100000 rows (i=2 gives PROD-15838).
// IMPORTE starts as CANTIDAD*PRECIO (i=3 gives 37.0368). The table is returned open.
std::unique_ptr<Table> filled(base::FileSystem& fs, int rows)
{
    auto t = createScratchTable(fs, "/prog/Deta.db", linesDef());
    for (int i = 0; i < rows; ++i) {
        t->append();
        t->setNumber(0, i % 17);
        t->setText(1, "PROD-" + std::to_string((i * 7919) % 100000));
        t->setText(2, "Producto de prueba número " + std::to_string(i));
        t->setNumber(3, 12.3456);
        t->setNumber(4, (i % 17) * 12.3456);
        t->post();
    }
    return t;
}

void AppendLines(benchmark::State& state)
{
    for (auto _ : state) {
        // A new memory file system each iteration, so every create starts from nothing and the
        // timing covers creation, appends and teardown.
        base::MemoryFileSystem fs;
        filled(fs, static_cast<int>(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendLines)->Arg(3000)->Unit(benchmark::kMillisecond);

void AppendLinesOnDisk(benchmark::State& state)
{
    std::string dir = "/tmp/kaldex-bench-" + std::to_string(::getpid());
    base::FileSystem::real().makeDirectories(dir);
    for (auto _ : state) {
        // Only CLAVE is set, so the timing is mostly the disk writes of each post rather than
        // field filling.
        auto t = createScratchTable(base::FileSystem::real(), dir + "/Deta.db", linesDef());
        for (int i = 0; i < state.range(0); ++i) {
            t->append();
            t->setText(1, "PROD-" + std::to_string(i));
            t->post();
        }
    }
    base::FileSystem::real().remove(dir + "/Deta.db");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendLinesOnDisk)->Arg(3000)->Unit(benchmark::kMillisecond);

void WalkAndRecomputeLines(benchmark::State& state)
{
    base::MemoryFileSystem fs;
    // Built once outside the loop so only the walk is timed; IMPORTE is recomputed from unchanged
    // CANTIDAD and PRECIO, so every iteration writes the same values.
    auto t = filled(fs, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The totals pass: every line posted again, in table order.
        for (t->first(); !t->eof(); t->next()) {
            t->edit();
            t->setNumber(4, t->getNumber(0) * t->getNumber(3));
            t->post();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WalkAndRecomputeLines)->Arg(3000)->Unit(benchmark::kMillisecond);

void OpenByTagAndFindKeys(benchmark::State& state)
{
    base::MemoryFileSystem fs;
    // Written and closed once, so each iteration times a fresh open by tag plus the lookups alone.
    filled(fs, static_cast<int>(state.range(0)))->close();
    for (auto _ : state) {
        OpenOptions o;
        o.tag = "ICLAVE";
        auto t = openScratchTable(fs, "/prog/Deta.db", o);
        // Uses the same formula as filled(), so with 3000 rows all 100 keys (rows 0 to 99) exist
        // and every search is a hit.
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(t->findKey(std::string("PROD-") + std::to_string((i * 7919) % 100000)));
    }
}
BENCHMARK(OpenByTagAndFindKeys)->Arg(3000)->Unit(benchmark::kMillisecond);

void EvaluateKey(benchmark::State& state)
{
    std::vector<FieldDef> fields = {{"CLDOC_F", FieldType::Numeric, 10, 0},
                                    {"FEDOC_F", FieldType::Date, 8, 0},
                                    {"NOMBR_F", FieldType::Character, 60, 0}};
    KeyExpression k = KeyExpression::parse("STR(CLDOC_F,10)+DTOS(FEDOC_F)+UPPER(NOMBR_F)", fields);
    // Returns the same values for any field index, so the timing is the expression evaluation, not
    // record access; the text has bytes above 127, so UPPER also meets non-ASCII input.
    struct Record : KeySource
    {
        std::string rawText(int) const override
        {
            return "Compa\xF1\xED"
                   "a de prueba";
        }
        double number(int) const override { return 123456; }
        base::Date date(int) const override { return {2024, 1, 15}; }
        bool logical(int) const override { return false; }
    } record;
    for (auto _ : state)
        benchmark::DoNotOptimize(k.evaluate(record));
}
BENCHMARK(EvaluateKey);

} // namespace
