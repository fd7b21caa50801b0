// Appends through the dBase table cursor with the production index kept current, against SQLite
// inserting the same rows into a table with the same two indexes, in the same run. Reports
// kaldex_ms, sqlite_ms and ratio = kaldex / sqlite (below 1: Kaldex is faster).
//
// Each repetition starts from empty files in the temporary folder: a customers table of six
// fields with the tags NOMBRE (30-character names in random order, many repeated) and SALDO
// (a number), and 100 000 appends inside one bulk scope, the close included (it writes what the
// scope held). SQLite gets the same rows in one transaction with synchronous=OFF (neither side
// syncs), COMMIT included.
//
// BM_SingleSavesWithTwoTags measures the saves a window makes, one record at a time without a
// bulk scope: each post writes its record, the header's count and the touched index blocks
// before it returns. It reports save_us, the time of one save.
#include "base/fs.h"
#include "store/dbftable.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kAppends = 100000;

using Clock = std::chrono::steady_clock;

struct Row
{
    std::string code;
    std::string name;
    std::string rfc;
    std::string city;
    double balance;
    base::Date since;
};

std::vector<Row> makeRows()
{
    static const char* const given[] = {"JUAN", "MARIA", "JOSE", "ANA", "LUIS", "ROSA", "PEDRO", "ELENA", "JORGE"};
    static const char* const family[] = {"GARCIA", "LOPEZ", "PEREZ", "SANCHEZ", "RAMIREZ", "FLORES", "TORRES",
                                         "DIAZ",   "CRUZ",  "REYES", "MORALES", "ORTIZ",   "GOMEZ",  "RUIZ"};
    static const char* const cities[] = {"MONTERREY", "GUADALAJARA", "PUEBLA", "MERIDA", "TOLUCA", "LEON"};
    std::mt19937 rng(2024);
    std::vector<Row> rows;
    rows.reserve(kAppends);
    for (int i = 0; i < kAppends; ++i) {
        Row r;
        r.code = "C" + std::to_string(100000 + i);
        r.name = std::string(family[rng() % std::size(family)]) + " " + family[rng() % std::size(family)] + " " +
                 given[rng() % std::size(given)] + " " + std::to_string(rng() % 300);
        r.rfc = "XAXX" + std::to_string(100000000 + rng() % 900000000);
        r.city = cities[rng() % std::size(cities)];
        r.balance = static_cast<double>(static_cast<long>(rng() % 20000000) - 10000000) / 100.0;
        r.since = base::Date{1990 + static_cast<int>(rng() % 35), 1 + static_cast<int>(rng() % 12),
                             1 + static_cast<int>(rng() % 28)};
        rows.push_back(std::move(r));
    }
    return rows;
}

const std::vector<Row>& rows()
{
    static const std::vector<Row> r = makeRows();
    return r;
}

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

double appendThroughCursor(const std::string& folder, std::size_t count, bool bulk)
{
    store::TableDef def;
    def.fields = {{"CODIGO", store::FieldType::Character, 10, 0}, {"NOMBRE", store::FieldType::Character, 30, 0},
                  {"RFC", store::FieldType::Character, 13, 0},    {"CIUDAD", store::FieldType::Character, 20, 0},
                  {"SALDO", store::FieldType::Numeric, 12, 2},    {"ALTA", store::FieldType::Date, 8, 0}};
    def.indexes = {{"NOMBRE", "NOMBRE", false, false, ""}, {"SALDO", "SALDO", false, false, ""}};
    base::FileSystem& fs = base::FileSystem::real();
    auto start = Clock::now();
    auto t = store::createDbfTable(fs, folder + "/clientes.dbf", def);
    const int code = t->fieldIndex("CODIGO"), name = t->fieldIndex("NOMBRE"), rfc = t->fieldIndex("RFC"),
              city = t->fieldIndex("CIUDAD"), balance = t->fieldIndex("SALDO"), since = t->fieldIndex("ALTA");
    std::optional<store::BulkLoad> scope;
    if (bulk)
        scope.emplace(*t);
    for (std::size_t i = 0; i < count; ++i) {
        const Row& r = rows()[i];
        t->append();
        t->setText(code, r.code);
        t->setText(name, r.name);
        t->setText(rfc, r.rfc);
        t->setText(city, r.city);
        t->setNumber(balance, r.balance);
        t->setDate(since, r.since);
        t->post();
    }
    if (scope)
        scope->finish();
    t->close();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double insertIntoSqlite(const std::string& folder)
{
    sqlite3* db = nullptr;
    auto start = Clock::now();
    check(sqlite3_open((folder + "/clientes.sqlite").c_str(), &db), db, "open");
    exec(db, "PRAGMA synchronous=OFF");
    exec(db, "CREATE TABLE clientes(codigo TEXT, nombre TEXT, rfc TEXT, ciudad TEXT, saldo REAL, alta TEXT)");
    exec(db, "CREATE INDEX nombre ON clientes(nombre)");
    exec(db, "CREATE INDEX saldo ON clientes(saldo)");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO clientes VALUES(?,?,?,?,?,?)", -1, &insert, nullptr), db, "prepare");
    char date[16];
    for (const Row& r : rows()) {
        std::snprintf(date, sizeof date, "%04d%02d%02d", r.since.year, r.since.month, r.since.day);
        sqlite3_bind_text(insert, 1, r.code.data(), static_cast<int>(r.code.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, r.rfc.data(), static_cast<int>(r.rfc.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, r.city.data(), static_cast<int>(r.city.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 5, r.balance);
        sqlite3_bind_text(insert, 6, date, 8, SQLITE_TRANSIENT);
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_AppendsWithTwoTags(benchmark::State& state)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "kaldex-dbf-mdx-bench").string();
    rows(); // generated before the clocks start
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        double kaldexMs = appendThroughCursor(folder, rows().size(), true);
        double sqliteMs = insertIntoSqlite(folder);
        state.SetIterationTime(kaldexMs / 1000.0);
        state.counters["kaldex_ms"] = kaldexMs;
        state.counters["sqlite_ms"] = sqliteMs;
        state.counters["ratio"] = kaldexMs / sqliteMs;
    }
    std::filesystem::remove_all(folder);
}

void BM_SingleSavesWithTwoTags(benchmark::State& state)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "kaldex-dbf-mdx-bench-single").string();
    const auto count = static_cast<std::size_t>(state.range(0));
    rows();
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        double ms = appendThroughCursor(folder, count, false);
        state.SetIterationTime(ms / 1000.0);
        state.counters["save_us"] = ms * 1000.0 / static_cast<double>(count);
    }
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_SingleSavesWithTwoTags)
    ->Arg(20000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendsWithTwoTags)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
