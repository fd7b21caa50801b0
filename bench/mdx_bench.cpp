// The production index against SQLite doing the same work on the same rows, in the same run.
// Each benchmark times both and reports mdx_ms, sqlite_ms and ratio = mdx / sqlite (below 1:
// the .mdx is faster). Targets: lookups and range scans at ratio <= 1, bulk builds <= 1.5.
//
// The rows: 1 000 000 customers with a 20-character name (about 400 000 distinct values) and an
// amount in cents. The .mdx works on a real file in the temporary folder; SQLite on a database
// there with an index on the same column, synchronous=OFF (neither side syncs) and a 20 MB page
// cache, about what the node cache holds. SQLite also writes the table row on every insert, which
// the .mdx leaves to the table file.
#include "base/fs.h"
#include "store/keyexpr.h"
#include "store/mdx.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// There are 1 000 000 rows with record numbers 1 to kRows. Every name key is exactly kKeyLength
// characters.
constexpr std::uint32_t kRows = 1000000;
constexpr int kKeyLength = 20;
// Per repetition: 100 000 exact lookups, 1000 range scans of up to 100 entries each, and 100 000
// inserts into both tags.
constexpr int kLookups = 100000;
constexpr int kScans = 1000;
constexpr int kScanLength = 100;
constexpr int kInserts = 100000;

using Clock = std::chrono::steady_clock;

// Returns the elapsed time since start in milliseconds, as a fraction.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Builds two of 28 surnames plus a number below 500, giving at most 28*28*500 = 392 000
// combinations, so a million rows repeat names. resize pads with spaces to 20: "CRUZ DIAZ 7" gets
// nine trailing spaces. It also cuts longer ones: "HERNANDEZ RODRIGUEZ 12" becomes "HERNANDEZ
// RODRIGUEZ ", which merges all numbers for that pair.
std::string makeName(std::mt19937& rng)
{
    static const char* surnames[] = {"GARCIA",  "HERNANDEZ", "LOPEZ",  "MARTINEZ", "GONZALEZ",  "PEREZ",   "RODRIGUEZ",
                                     "SANCHEZ", "RAMIREZ",   "CRUZ",   "FLORES",   "GOMEZ",     "MORALES", "VAZQUEZ",
                                     "REYES",   "JIMENEZ",   "TORRES", "DIAZ",     "GUTIERREZ", "RUIZ",    "MENDOZA",
                                     "AGUILAR", "ORTIZ",     "MORENO", "CASTILLO", "ROMERO",    "ALVAREZ", "MENDEZ"};
    std::string name = surnames[rng() % std::size(surnames)];
    name += ' ';
    name += surnames[rng() % std::size(surnames)];
    name += ' ';
    name += std::to_string(rng() % 500);
    name.resize(kKeyLength, ' ');
    return name;
}

// Treats SQLITE_OK, SQLITE_DONE and SQLITE_ROW as success. Any other code throws with the
// connection's message and the given label.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const std::string& sql)
{
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// Owns one prepared statement and finalizes it when the Statement goes out of scope. In the insert
// benchmark this finalizes inside the transaction, before COMMIT.
struct Statement
{
    Statement(sqlite3* db, const char* sql) : db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

// Rows, the SQLite table and a built .mdx, made once for every benchmark.
struct World
{
    std::string folder;
    // names[r] and amounts[r] belong to row r + 1. That is both the SQLite id and the .mdx record
    // number.
    std::vector<std::string> names;
    std::vector<double> amounts;
    sqlite3* db = nullptr;

    // Rows come from a fixed seed, so every run uses the same data. The table is loaded in one
    // transaction with no index on nombre or saldo: bulkBuild builds and drops its own, and
    // Indexed adds the lasting ones.
    World()
    {
        folder = (std::filesystem::temp_directory_path() / "kaldex-mdx-bench").string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::mt19937 rng(1234);
        names.reserve(kRows);
        amounts.reserve(kRows);
        for (std::uint32_t r = 0; r < kRows; ++r) {
            names.push_back(makeName(rng));
            amounts.push_back(static_cast<double>(rng() % 100000000) / 100.0);
        }
        check(sqlite3_open((folder + "/bench.db").c_str(), &db), db, "open");
        exec(db, "PRAGMA synchronous=OFF");
        // A negative cache_size is in KiB, so -20000 gives about 20 MB of page cache.
        exec(db, "PRAGMA cache_size=-20000");
        exec(db, "CREATE TABLE clientes(id INTEGER PRIMARY KEY, nombre TEXT, saldo REAL)");
        exec(db, "BEGIN");
        {
            Statement insert(db, "INSERT INTO clientes VALUES(?,?,?)");
            for (std::uint32_t r = 0; r < kRows; ++r) {
                sqlite3_bind_int64(insert.stmt, 1, r + 1);
                // Binds the full 20 characters, trailing spaces included, so SQLite stores the
                // same keys the .mdx indexes. SQLITE_STATIC is valid because names outlives every
                // step.
                sqlite3_bind_text(insert.stmt, 2, names[r].data(), kKeyLength, SQLITE_STATIC);
                sqlite3_bind_double(insert.stmt, 3, amounts[r]);
                check(sqlite3_step(insert.stmt), db, "insert");
                sqlite3_reset(insert.stmt);
            }
        }
        exec(db, "COMMIT");
    }
    ~World()
    {
        sqlite3_close(db);
        std::filesystem::remove_all(folder);
    }

    // Pairs each name with its record number, sorted by key and then by record number. This gives
    // repeated names a fixed order: two rows named alike with record numbers 5 and 2 come out as
    // 2, then 5.
    std::vector<store::IndexEntry> sortedNameEntries() const
    {
        std::vector<store::IndexEntry> entries;
        entries.reserve(kRows);
        for (std::uint32_t r = 0; r < kRows; ++r)
            entries.push_back({names[r], r + 1});
        std::sort(entries.begin(), entries.end(), [](const store::IndexEntry& a, const store::IndexEntry& b) {
            int c = a.key.compare(b.key);
            return c < 0 || (c == 0 && a.recNo < b.recNo);
        });
        return entries;
    }

    std::vector<store::IndexEntry> sortedAmountEntries() const
    {
        std::vector<store::IndexEntry> entries;
        entries.reserve(kRows);
        // Numeric keys go through encodeNumberKey and are then sorted with the same string
        // comparison as names.
        for (std::uint32_t r = 0; r < kRows; ++r)
            entries.push_back({store::encodeNumberKey(amounts[r]), r + 1});
        std::sort(entries.begin(), entries.end(), [](const store::IndexEntry& a, const store::IndexEntry& b) {
            int c = a.key.compare(b.key);
            return c < 0 || (c == 0 && a.recNo < b.recNo);
        });
        return entries;
    }

    // Tag order matters: tag(0) is NOMBRE (character, length 20) and tag(1) is SALDO (numeric).
    // Every caller picks a tag by that position.
    std::unique_ptr<store::MdxFile> createIndex(const std::string& name) const
    {
        store::MdxTagDef byName;
        byName.index.tag = "NOMBRE";
        byName.index.expression = "NOMBRE";
        byName.type = 'C';
        byName.length = kKeyLength;
        store::MdxTagDef byAmount;
        byAmount.index.tag = "SALDO";
        byAmount.index.expression = "SALDO";
        byAmount.type = 'N';
        return store::MdxFile::create(base::FileSystem::real(), folder + "/" + name, {byName, byAmount}, 4, 0x57);
    }
};

// Built on the first call and shared by all benchmarks. Its destructor runs at program exit and
// closes the database before removing the folder.
World& world()
{
    static World w;
    return w;
}

// The manual iteration time is the .mdx time alone, so the reported time column is the .mdx side.
// SQLite appears only as a counter and in the ratio.
void report(benchmark::State& state, double mdxMs, double sqliteMs)
{
    state.SetIterationTime(mdxMs / 1000.0);
    state.counters["mdx_ms"] = mdxMs;
    state.counters["sqlite_ms"] = sqliteMs;
    state.counters["ratio"] = mdxMs / sqliteMs;
}

// Creating the empty file is outside the timer. The timer covers computing and sorting keys, the
// rebuild and the flush. file.reset() runs after the time is taken. The SQLite index is dropped
// before and after, so each iteration builds it from nothing and leaves the table as it was.
void bulkBuild(benchmark::State& state, bool byName)
{
    World& w = world();
    for (auto _ : state) {
        auto file = w.createIndex(byName ? "build_c.mdx" : "build_n.mdx");
        auto start = Clock::now();
        // The keys are computed and sorted here: CREATE INDEX sorts too.
        auto entries = byName ? w.sortedNameEntries() : w.sortedAmountEntries();
        file->tag(byName ? 0 : 1).rebuild(entries);
        file->flush();
        double mdxMs = millisecondsSince(start);
        file.reset();

        exec(w.db, "DROP INDEX IF EXISTS bench_build");
        start = Clock::now();
        exec(w.db,
             byName ? "CREATE INDEX bench_build ON clientes(nombre)" : "CREATE INDEX bench_build ON clientes(saldo)");
        double sqliteMs = millisecondsSince(start);
        exec(w.db, "DROP INDEX bench_build");
        report(state, mdxMs, sqliteMs);
    }
}

void BM_BulkBuildCharacterTag(benchmark::State& state)
{
    bulkBuild(state, true);
}
void BM_BulkBuildNumericTag(benchmark::State& state)
{
    bulkBuild(state, false);
}

// A file with both tags built and the SQLite indexes on the same columns.
struct Indexed
{
    // Built on the first call of indexed(). It builds both tags in one file and adds the SQLite
    // indexes with IF NOT EXISTS, so the lookup, scan and insert benchmarks share one set.
    std::unique_ptr<store::MdxFile> file;
    Indexed()
    {
        World& w = world();
        file = w.createIndex("search.mdx");
        file->tag(0).rebuild(w.sortedNameEntries());
        file->tag(1).rebuild(w.sortedAmountEntries());
        file->flush();
        exec(w.db, "CREATE INDEX IF NOT EXISTS clientes_nombre ON clientes(nombre)");
        exec(w.db, "CREATE INDEX IF NOT EXISTS clientes_saldo ON clientes(saldo)");
    }
};

Indexed& indexed()
{
    static Indexed i;
    return i;
}

// Looks up 100 000 rows chosen with seed 77, the same list on both sides. A hit counts only when
// an entry comes back and its key equals the sought name. Every sought name exists, so a count
// below kLookups on either side stops the benchmark with an error.
void BM_ExactLookups(benchmark::State& state)
{
    World& w = world();
    store::MdxTag& tag = indexed().file->tag(0);
    std::mt19937 rng(77);
    std::vector<std::uint32_t> rows(kLookups);
    for (auto& r : rows)
        r = static_cast<std::uint32_t>(rng() % kRows);
    Statement select(w.db, "SELECT id FROM clientes WHERE nombre = ?");
    for (auto _ : state) {
        std::uint64_t found = 0;
        auto start = Clock::now();
        for (std::uint32_t r : rows) {
            auto e = tag.seek(w.names[r]);
            found += e && e->key == w.names[r];
        }
        double mdxMs = millisecondsSince(start);
        std::uint64_t sqliteFound = 0;
        start = Clock::now();
        for (std::uint32_t r : rows) {
            sqlite3_bind_text(select.stmt, 1, w.names[r].data(), kKeyLength, SQLITE_STATIC);
            // Only the first step is taken: a row means found, and reset drops any further
            // matches.
            sqliteFound += sqlite3_step(select.stmt) == SQLITE_ROW;
            sqlite3_reset(select.stmt);
        }
        double sqliteMs = millisecondsSince(start);
        if (found != kLookups || sqliteFound != kLookups)
            state.SkipWithError("a key was not found");
        report(state, mdxMs, sqliteMs);
    }
}

// Each scan starts at a random row's name and reads at most kScanLength entries. The .mdx loop
// ends early when next returns nothing. The SQLite query asks for the same shape: names from the
// key upward, in order, limited to 100.
void BM_RangeScans(benchmark::State& state)
{
    World& w = world();
    store::MdxTag& tag = indexed().file->tag(0);
    std::mt19937 rng(78);
    std::vector<std::uint32_t> rows(kScans);
    for (auto& r : rows)
        r = static_cast<std::uint32_t>(rng() % kRows);
    Statement select(w.db, "SELECT id, nombre FROM clientes WHERE nombre >= ? ORDER BY nombre LIMIT 100");
    for (auto _ : state) {
        std::uint64_t seen = 0;
        auto start = Clock::now();
        for (std::uint32_t r : rows) {
            auto e = tag.seek(w.names[r]);
            // Reading recNo, and the id on the SQLite side, makes each entry actually be fetched.
            // DoNotOptimize on the sum keeps both loops.
            for (int i = 0; e && i < kScanLength; ++i, e = tag.next(*e))
                seen += e->recNo != 0;
        }
        double mdxMs = millisecondsSince(start);
        std::uint64_t sqliteSeen = 0;
        start = Clock::now();
        for (std::uint32_t r : rows) {
            sqlite3_bind_text(select.stmt, 1, w.names[r].data(), kKeyLength, SQLITE_STATIC);
            while (sqlite3_step(select.stmt) == SQLITE_ROW)
                sqliteSeen += sqlite3_column_int64(select.stmt, 0) != 0;
            sqlite3_reset(select.stmt);
        }
        double sqliteMs = millisecondsSince(start);
        benchmark::DoNotOptimize(seen + sqliteSeen);
        report(state, mdxMs, sqliteMs);
    }
}

// The new names and amounts come from seed 79 and are made before any timing. Both sides insert
// the same rows under the same numbers.
void BM_InsertsWithTwoTags(benchmark::State& state)
{
    World& w = world();
    Indexed& ix = indexed();
    std::mt19937 rng(79);
    std::vector<std::string> names;
    std::vector<double> amounts;
    for (int i = 0; i < kInserts; ++i) {
        names.push_back(makeName(rng));
        amounts.push_back(static_cast<double>(rng() % 100000000) / 100.0);
    }
    // Static across repetitions, so each repetition uses fresh record numbers that miss the
    // existing primary keys. The first uses 1000001 to 1100000, the next starts at 1100001.
    static std::uint32_t nextRow = kRows + 1; // repetitions add rows of their own
    for (auto _ : state) {
        const std::uint32_t firstRow = nextRow;
        nextRow += kInserts;
        auto start = Clock::now();
        {
            // The timer stops after the block, so the flush and the Batch's end of scope both
            // count in the .mdx time.
            store::MdxFile::Batch batch(*ix.file);
            for (int i = 0; i < kInserts; ++i) {
                auto rec = static_cast<std::uint32_t>(firstRow + i);
                ix.file->tag(0).insert(names[static_cast<std::size_t>(i)], rec);
                ix.file->tag(1).insert(store::encodeNumberKey(amounts[static_cast<std::size_t>(i)]), rec);
            }
            ix.file->flush();
        }
        double mdxMs = millisecondsSince(start);

        start = Clock::now();
        // The SQLite time includes BEGIN, preparing the statement and COMMIT. Indexed has already
        // created both column indexes, so each insert writes the row and two index entries.
        exec(w.db, "BEGIN");
        {
            Statement insert(w.db, "INSERT INTO clientes VALUES(?,?,?)");
            for (int i = 0; i < kInserts; ++i) {
                sqlite3_bind_int64(insert.stmt, 1, firstRow + i);
                sqlite3_bind_text(insert.stmt, 2, names[static_cast<std::size_t>(i)].data(), kKeyLength, SQLITE_STATIC);
                sqlite3_bind_double(insert.stmt, 3, amounts[static_cast<std::size_t>(i)]);
                check(sqlite3_step(insert.stmt), w.db, "insert");
                sqlite3_reset(insert.stmt);
            }
        }
        exec(w.db, "COMMIT");
        double sqliteMs = millisecondsSince(start);
        report(state, mdxMs, sqliteMs);
    }
}

} // namespace

// Each benchmark runs its body once with manual time. Its repeated work is inside the body.
BENCHMARK(BM_BulkBuildCharacterTag)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkBuildNumericTag)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactLookups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeScans)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertsWithTwoTags)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
