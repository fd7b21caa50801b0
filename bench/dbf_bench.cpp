// The dBase engine against shapelib (a plain C .dbf library) and SQLite doing the same work on
// the same rows: a table shaped like an invoice header (29 character, numeric and date fields),
// 1 000 000 records by default. Prints each engine's time and Kaldex's time as a ratio of the
// others' (below 1: Kaldex is faster).
//
//   KALDEX_BENCH_RECORDS  number of records (default 1000000)
//   KALDEX_BENCH_DIR      where the files are generated (default: the temporary folder); files
//                         of the right size found there are reused
#include "base/fs.h"
#include "store/dbftable.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

// GCC 12 warns about short string literals assigned to strings in inlined code (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using store::FieldType;

// Field order is what everything in this file relies on. Row, makeRow, the fill and read loops and
// the SQLite column order all address fields by position 0 to 28. kSaldo and kStatus name
// positions in this list.
const std::vector<store::FieldDef> kFields = {
    {"CLDOC_C", FieldType::Character, 10, 0}, {"SERIE_C", FieldType::Character, 3, 0},
    {"FOLIO_N", FieldType::Numeric, 10, 0},   {"FECHA_D", FieldType::Date, 8, 0},
    {"CLCLI_C", FieldType::Character, 10, 0}, {"NOMBR_C", FieldType::Character, 50, 0},
    {"RFC_C", FieldType::Character, 13, 0},   {"DIREC_C", FieldType::Character, 50, 0},
    {"COLON_C", FieldType::Character, 30, 0}, {"CIUDA_C", FieldType::Character, 30, 0},
    {"ESTAD_C", FieldType::Character, 20, 0}, {"CP_C", FieldType::Character, 5, 0},
    {"VENDE_C", FieldType::Character, 5, 0},  {"MONED_C", FieldType::Character, 3, 0},
    {"TCAMB_N", FieldType::Numeric, 10, 4},   {"SUBTO_N", FieldType::Numeric, 14, 2},
    {"DESCU_N", FieldType::Numeric, 14, 2},   {"IVA_N", FieldType::Numeric, 14, 2},
    {"IEPS_N", FieldType::Numeric, 14, 2},    {"TOTAL_N", FieldType::Numeric, 14, 2},
    {"SALDO_N", FieldType::Numeric, 14, 2},   {"VENCE_D", FieldType::Date, 8, 0},
    {"PLAZO_N", FieldType::Numeric, 4, 0},    {"STATU_C", FieldType::Character, 1, 0},
    {"CANCE_D", FieldType::Date, 8, 0},       {"USUAR_C", FieldType::Character, 10, 0},
    {"OBSER_C", FieldType::Character, 40, 0}, {"FPAGO_C", FieldType::Character, 20, 0},
    {"UUID_C", FieldType::Character, 36, 0},
};
// These are the positions of SALDO_N and STATU_C in kFields, used by the update benchmarks; they
// must follow any reordering of kFields.
constexpr int kSaldo = 20;
constexpr int kStatus = 23;

// These are the pools makeRow picks from with its seeded generator.
const char* const kNames[] = {
    "Comercializadora del Norte SA de CV", "Abarrotes Hernández",        "Ferretería La Llave",
    "Distribuidora Peña y Hijos",          "María Guadalupe López Ruiz", "Papelería El Ángel"};
const char* const kCities[] = {"Monterrey", "Guadalajara", "Puebla", "Querétaro", "Mérida", "León"};
const char* const kStates[] = {"Nuevo León", "Jalisco", "Puebla", "Querétaro", "Yucatán", "Guanajuato"};

// The values of row i (1-based), as text for character fields and numbers for the others.
struct Row
{
    // Each position is filled in only the array that matches the field's type in kFields; the
    // other two arrays keep their defaults there.
    std::string text[29];
    double number[29] = {};
    base::Date date[29];
};

// Seeding with i makes row i identical on every call, so the dBase file, the SQLite table and the
// append benchmarks all get the same values. The rng() calls must keep their order, because each
// call shifts every value drawn after it.
Row makeRow(std::uint32_t i)
{
    std::mt19937 rng(i);
    Row r;
    // The lambda takes the array by reference, so sizeof still sees the whole array and the index
    // stays in range.
    auto pick = [&](auto& list) { return std::string(list[rng() % (sizeof list / sizeof list[0])]); };
    char buf[64];
    // The document key is padded to nine digits: row 42 gives "F000000042", ten characters, which
    // is the width of CLDOC_C.
    std::snprintf(buf, sizeof buf, "F%09u", i);
    r.text[0] = buf;
    r.text[1] = "A";
    r.number[2] = i;
    // The year cycles from 2015 to 2024 with i. Days stop at 28, so every month gives a valid
    // date.
    r.date[3] =
        base::Date{2015 + static_cast<int>(i % 10), 1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28)};
    std::snprintf(buf, sizeof buf, "C%05u", static_cast<unsigned>(rng() % 20000));
    r.text[4] = buf;
    r.text[5] = pick(kNames);
    r.text[6] = "XAXX010101000";
    std::snprintf(buf, sizeof buf, "Av. Constitución %u Int. 4", static_cast<unsigned>(rng() % 3000));
    r.text[7] = buf;
    r.text[8] = "Centro";
    r.text[9] = pick(kCities);
    r.text[10] = pick(kStates);
    // 10000 + rng() % 89999 stays between 10000 and 99998, always five digits for the five-wide
    // CP_C.
    r.text[11] = std::to_string(10000 + rng() % 89999);
    std::snprintf(buf, sizeof buf, "V%02u", static_cast<unsigned>(rng() % 99));
    r.text[12] = buf;
    r.text[13] = "MXN";
    r.number[14] = 1.0;
    // The subtotal runs from 0 to 99 999.99, in cents.
    double subtotal = static_cast<double>(rng() % 10000000) / 100.0;
    r.number[15] = subtotal;
    r.number[16] = 0.0;
    // Tax is 16 % rounded to the cent. A subtotal of 123.45 gives 1975.2, which rounds to 1975, so
    // 19.75. The total is subtotal plus tax.
    r.number[17] = std::round(subtotal * 16.0) / 100.0;
    r.number[18] = 0.0;
    r.number[19] = subtotal + r.number[17];
    // About one row in three has a zero balance; the rest owe the whole total.
    r.number[20] = (rng() % 3 == 0) ? 0.0 : r.number[19];
    r.date[21] = r.date[3];
    r.number[22] = 30;
    r.text[23] = "V";
    // CANCE_D gets an empty date. dateText turns it into an empty string for shapelib.
    r.date[24] = base::Date{};
    r.text[25] = "ADMIN";
    // About one row in four has a note; the rest leave OBSER_C empty.
    r.text[26] = (rng() % 4 == 0) ? "Entrega en almacén" : "";
    r.text[27] = "Transferencia";
    r.text[28] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    return r;
}

// An unset variable gives 1 000 000 records. strtoul returns 0 for text that is not a number.
std::uint32_t recordCount()
{
    const char* env = std::getenv("KALDEX_BENCH_RECORDS");
    return env ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 10)) : 1000000u;
}

constexpr int kRandomOps = 100000;
constexpr int kAppends = 100000;

// The folder is created on every call, so callers can write into it straight away.
std::string benchDir()
{
    const char* env = std::getenv("KALDEX_BENCH_DIR");
    std::string dir = env ? env : (std::filesystem::temp_directory_path() / "kaldex-bench").string();
    std::filesystem::create_directories(dir);
    return dir;
}

std::string dbfPath()
{
    return benchDir() + "/FACTURAS.DBF";
}
std::string sqlitePath()
{
    return benchDir() + "/facturas.sqlite";
}

// Writes row r into the current record one field at a time. Date is the only type left for the
// default branch, since kFields uses just three types.
void fillKaldexRecord(store::Table& t, const Row& r)
{
    for (int f = 0; f < 29; ++f) {
        switch (kFields[f].type) {
        case FieldType::Character:
            t.setText(f, r.text[f]);
            break;
        case FieldType::Numeric:
            t.setNumber(f, r.number[f]);
            break;
        default:
            t.setDate(f, r.date[f]);
        }
    }
}

// Shapelib takes dates as text. An empty date becomes "", and any other becomes YYYYMMDD: year
// 2019, month 3, day 7 gives "20190307".
std::string dateText(base::Date d)
{
    if (d.empty())
        return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    return buf;
}

// Aborts if the file cannot be opened. WAL mode with synchronous NORMAL is set on every connection
// this returns.
sqlite3* openSqlite(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    return db;
}

// Stops the whole run with SQLite's message on any failure, so a broken setup is never timed.
void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::abort();
    }
}

// Drops any earlier table of that name and creates one column per field, in kFields order.
// Character fields become TEXT, dates become INTEGER holding YYYYMMDD, and numbers become REAL.
void createSqliteTable(sqlite3* db, const std::string& name)
{
    std::string sql = "DROP TABLE IF EXISTS " + name + "; CREATE TABLE " + name + " (";
    for (int f = 0; f < 29; ++f)
        sql += std::string(f ? ", " : "") + kFields[f].name +
               (kFields[f].type == FieldType::Character ? " TEXT"
                : kFields[f].type == FieldType::Date    ? " INTEGER"
                                                        : " REAL");
    exec(db, sql + ")");
}

// Inserts rows from to from + count - 1 in one transaction through one prepared statement with 29
// placeholders. On a freshly created table with from = 1, the rowids come out 1 to count, the same
// numbers as the dBase records.
void insertSqliteRows(sqlite3* db, const std::string& name, std::uint32_t from, std::uint32_t count)
{
    std::string sql = "INSERT INTO " + name + " VALUES (";
    for (int f = 0; f < 29; ++f)
        sql += f ? ",?" : "?";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &st, nullptr);
    exec(db, "BEGIN");
    for (std::uint32_t i = from; i < from + count; ++i) {
        Row r = makeRow(i);
        for (int f = 0; f < 29; ++f) {
            // Dates are bound as one integer: 2019-03-07 gives 2019*10000 + 3*100 + 7 = 20190307.
            if (kFields[f].type == FieldType::Character)
                sqlite3_bind_text(st, f + 1, r.text[f].c_str(), static_cast<int>(r.text[f].size()), SQLITE_TRANSIENT);
            else if (kFields[f].type == FieldType::Numeric)
                sqlite3_bind_double(st, f + 1, r.number[f]);
            else
                sqlite3_bind_int(st, f + 1, r.date[f].year * 10000 + r.date[f].month * 100 + r.date[f].day);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(st);
}

// Generates the shared files once (or reuses them).
void prepare()
{
    // The work runs once per process. Every benchmark calls prepare() before its timed loop, so
    // the first caller pays for the build untimed.
    static bool done = false;
    if (done)
        return;
    done = true;
    std::uint32_t n = recordCount();
    bool reuse = false;
    // Reuse only checks that both files exist and that the dBase file holds n records. After a
    // change to kFields or makeRow, the old files in the folder must be deleted by hand.
    if (std::filesystem::exists(dbfPath()) && std::filesystem::exists(sqlitePath())) {
        auto t = store::openDbfTable(base::FileSystem::real(), dbfPath(), {});
        reuse = t->recordCount() == n;
    }
    if (reuse)
        return;
    std::fprintf(stderr, "generating %u records in %s ...\n", n, benchDir().c_str());
    store::TableDef def;
    def.fields = kFields;
    auto t = store::createDbfTable(base::FileSystem::real(), dbfPath(), def);
    t->beginBulk();
    for (std::uint32_t i = 1; i <= n; ++i) {
        t->append();
        fillKaldexRecord(*t, makeRow(i));
        t->post();
    }
    t->close(); // ends the bulk scope
    // The SQLite file is rebuilt whenever the dBase file is, so the two hold the same rows.
    std::filesystem::remove(sqlitePath());
    sqlite3* db = openSqlite(sqlitePath());
    createSqliteTable(db, "facturas");
    insertSqliteRows(db, "facturas", 1, n);
    sqlite3_close(db);
}

// Seed 42 gives every engine and every run the same list of 100 000 record numbers, each between 1
// and recordCount().
std::vector<std::uint32_t> randomRecords()
{
    std::mt19937 rng(42);
    std::vector<std::uint32_t> out(kRandomOps);
    for (auto& r : out)
        r = 1 + rng() % recordCount();
    return out;
}

// Reads up to eight leading digits and stops at the first non-digit. A blank date gives 0, and
// "20190307" gives 20190307, whose % 100 is the day, 7.
int parseDate8(const char* s)
{
    int v = 0;
    for (int i = 0; i < 8 && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// ---- full scan, every field -------------------------------------------------------------------

void readKaldexRecord(const store::Table& t, std::size_t& sum)
{
    // Each field is read and folded into sum: text by its length, numbers truncated, dates by
    // their day. This keeps every read from being skipped and has the three engines sum comparable
    // values.
    for (int f = 0; f < 29; ++f) {
        switch (kFields[f].type) {
        case FieldType::Character:
            sum += t.getText(f).size();
            break;
        case FieldType::Numeric:
            sum += static_cast<std::size_t>(t.getNumber(f));
            break;
        default:
            sum += static_cast<std::size_t>(t.getDate(f).day);
        }
    }
}

// Shapelib rows are 0-based. Dates come back as text, which parseDate8 turns into YYYYMMDD so that
// % 100 yields the day as on the other engines.
void readShapelibRecord(DBFHandle h, int i, std::size_t& sum)
{
    for (int f = 0; f < 29; ++f) {
        switch (kFields[f].type) {
        case FieldType::Character:
            sum += std::strlen(DBFReadStringAttribute(h, i, f));
            break;
        case FieldType::Numeric:
            sum += static_cast<std::size_t>(DBFReadDoubleAttribute(h, i, f));
            break;
        default:
            sum += static_cast<std::size_t>(parseDate8(DBFReadStringAttribute(h, i, f)) % 100);
        }
    }
}

void readSqliteRow(sqlite3_stmt* st, std::size_t& sum)
{
    for (int f = 0; f < 29; ++f) {
        switch (kFields[f].type) {
        case FieldType::Character:
            // Text counts its length in bytes, plus one when sqlite3_column_text returns null.
            sum += static_cast<std::size_t>(sqlite3_column_bytes(st, f)) + (sqlite3_column_text(st, f) ? 0 : 1);
            break;
        case FieldType::Numeric:
            sum += static_cast<std::size_t>(sqlite3_column_double(st, f));
            break;
        default:
            // Dates are stored as YYYYMMDD integers, so % 100 is the day.
            sum += static_cast<std::size_t>(sqlite3_column_int(st, f) % 100);
        }
    }
}

void scanKaldex(benchmark::State& state)
{
    prepare();
    // All three scan benchmarks open the file inside the loop, so each run's time includes the
    // open.
    for (auto _ : state) {
        store::OpenOptions o;
        o.readOnly = true;
        auto t = store::openDbfTable(base::FileSystem::real(), dbfPath(), o);
        std::size_t sum = 0;
        // first, eof and next walk every record in file order.
        for (t->first(); !t->eof(); t->next())
            readKaldexRecord(*t, sum);
        benchmark::DoNotOptimize(sum);
    }
    // Items count records read, recordCount() per iteration.
    state.SetItemsProcessed(state.iterations() * recordCount());
}

void scanShapelib(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        DBFHandle h = DBFOpen(dbfPath().c_str(), "rb");
        std::size_t sum = 0;
        int n = DBFGetRecordCount(h);
        for (int i = 0; i < n; ++i)
            readShapelibRecord(h, i, sum);
        DBFClose(h);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * recordCount());
}

void scanSqlite(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        sqlite3* db = openSqlite(sqlitePath());
        sqlite3_stmt* st = nullptr;
        // SELECT * returns columns in creation order, which is kFields order, so readSqliteRow can
        // address them by field position.
        sqlite3_prepare_v2(db, "SELECT * FROM facturas", -1, &st, nullptr);
        std::size_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            readSqliteRow(st, sum);
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * recordCount());
}

// ---- random read by record number -------------------------------------------------------------

void randomKaldex(benchmark::State& state)
{
    prepare();
    // The list is built before timing. Each iteration reopens the file and visits the same 100 000
    // records in the same order.
    auto records = randomRecords();
    for (auto _ : state) {
        store::OpenOptions o;
        o.readOnly = true;
        auto t = store::openDbfTable(base::FileSystem::real(), dbfPath(), o);
        std::size_t sum = 0;
        for (std::uint32_t r : records) {
            // goTo takes 1-based record numbers, the same as randomRecords() produces.
            t->goTo(r);
            readKaldexRecord(*t, sum);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRandomOps);
}

void randomShapelib(benchmark::State& state)
{
    prepare();
    auto records = randomRecords();
    for (auto _ : state) {
        DBFHandle h = DBFOpen(dbfPath().c_str(), "rb");
        std::size_t sum = 0;
        // Shapelib counts rows from 0, so record r is row r - 1.
        for (std::uint32_t r : records)
            readShapelibRecord(h, static_cast<int>(r) - 1, sum);
        DBFClose(h);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRandomOps);
}

void randomSqlite(benchmark::State& state)
{
    prepare();
    auto records = randomRecords();
    for (auto _ : state) {
        sqlite3* db = openSqlite(sqlitePath());
        sqlite3_stmt* st = nullptr;
        // The record number is used as the rowid, which insertSqliteRows made equal to the dBase
        // record number.
        sqlite3_prepare_v2(db, "SELECT * FROM facturas WHERE rowid = ?", -1, &st, nullptr);
        std::size_t sum = 0;
        for (std::uint32_t r : records) {
            sqlite3_bind_int64(st, 1, r);
            // A record number with no matching row adds nothing to sum.
            if (sqlite3_step(st) == SQLITE_ROW)
                readSqliteRow(st, sum);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRandomOps);
}

// ---- update in place --------------------------------------------------------------------------

void updateKaldex(benchmark::State& state)
{
    prepare();
    auto records = randomRecords();
    for (auto _ : state) {
        // Unlike the read benchmarks, the file is opened writable. Each record is edited and
        // posted in turn, and the close at the end of the iteration is part of the timed work.
        auto t = store::openDbfTable(base::FileSystem::real(), dbfPath(), {});
        for (std::uint32_t r : records) {
            t->goTo(r);
            t->edit();
            // A record gets the same value on every iteration (record 123456 gets 456.25), so
            // repeated iterations write identical data.
            t->setNumber(kSaldo, static_cast<double>(r % 1000) + 0.25);
            t->setText(kStatus, "P");
            t->post();
        }
        t->close();
    }
    state.SetItemsProcessed(state.iterations() * kRandomOps);
}

void updateShapelib(benchmark::State& state)
{
    prepare();
    auto records = randomRecords();
    for (auto _ : state) {
        DBFHandle h = DBFOpen(dbfPath().c_str(), "rb+");
        for (std::uint32_t r : records) {
            // rb+ opens the existing file for update. Shapelib writes each field straight into row
            // r - 1, with no edit or post step.
            DBFWriteDoubleAttribute(h, static_cast<int>(r) - 1, kSaldo, static_cast<double>(r % 1000) + 0.25);
            DBFWriteStringAttribute(h, static_cast<int>(r) - 1, kStatus, "P");
        }
        DBFClose(h);
    }
    state.SetItemsProcessed(state.iterations() * kRandomOps);
}

void updateSqlite(benchmark::State& state)
{
    prepare();
    auto records = randomRecords();
    for (auto _ : state) {
        sqlite3* db = openSqlite(sqlitePath());
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE facturas SET SALDO_N = ?, STATU_C = 'P' WHERE rowid = ?", -1, &st, nullptr);
        // All 100 000 updates share one transaction, so each iteration commits only once.
        exec(db, "BEGIN");
        for (std::uint32_t r : records) {
            sqlite3_bind_double(st, 1, static_cast<double>(r % 1000) + 0.25);
            sqlite3_bind_int64(st, 2, r);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        exec(db, "COMMIT");
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRandomOps);
}

// ---- append -----------------------------------------------------------------------------------

void appendKaldex(benchmark::State& state)
{
    prepare();
    // Rows are generated before timing, so the loop measures only writing them; the shapelib
    // append does the same.
    std::vector<Row> rows;
    for (int i = 1; i <= kAppends; ++i)
        rows.push_back(makeRow(static_cast<std::uint32_t>(i)));
    store::TableDef def;
    def.fields = kFields;
    std::string path = benchDir() + "/ALTAS.DBF";
    for (auto _ : state) {
        // createDbfTable runs again in every iteration, on the same ALTAS.DBF path.
        auto t = store::createDbfTable(base::FileSystem::real(), path, def);
        store::BulkLoad bulk(*t);
        for (const Row& r : rows) {
            t->append();
            fillKaldexRecord(*t, r);
            t->post();
        }
        bulk.finish();
        t->close();
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}

void appendShapelib(benchmark::State& state)
{
    prepare();
    std::vector<Row> rows;
    for (int i = 1; i <= kAppends; ++i)
        rows.push_back(makeRow(static_cast<std::uint32_t>(i)));
    std::string path = benchDir() + "/altas_shp.dbf";
    for (auto _ : state) {
        // Fields are added in kFields order. FieldType is cast straight to the char that shapelib
        // takes as the native field type.
        DBFHandle h = DBFCreateEx(path.c_str(), "LDID/87");
        for (const store::FieldDef& f : kFields)
            DBFAddNativeFieldType(h, f.name.c_str(), static_cast<char>(f.type), f.width, f.decimals);
        // i is the 0-based row being written. It grows by one per row, so rows are added in order.
        int i = 0;
        for (const Row& r : rows) {
            for (int f = 0; f < 29; ++f) {
                if (kFields[f].type == FieldType::Character)
                    DBFWriteStringAttribute(h, i, f, r.text[f].c_str());
                else if (kFields[f].type == FieldType::Numeric)
                    DBFWriteDoubleAttribute(h, i, f, r.number[f]);
                else
                    DBFWriteStringAttribute(h, i, f, dateText(r.date[f]).c_str());
            }
            ++i;
        }
        DBFClose(h);
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}

void appendSqlite(benchmark::State& state)
{
    prepare();
    // Unlike the other two append benchmarks, makeRow runs inside the timed loop here, within
    // insertSqliteRows. The altas table is dropped and recreated in the shared SQLite file on
    // every iteration.
    for (auto _ : state) {
        sqlite3* db = openSqlite(sqlitePath());
        createSqliteTable(db, "altas");
        insertSqliteRows(db, "altas", 1, kAppends);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}

// Collects the time of each run to print the ratios after the usual report. Wall time includes
// waiting for the disk; CPU time is the engines' own work.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Passes the runs to the console output first, then records each run's wall and CPU time under
    // its kind of work and its engine.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            std::string name = r.benchmark_name();
            // Names look like "scan/kaldex/iterations:3/real_time". op is the text before the
            // first slash and engine the text up to the second, here "scan" and "kaldex". Dividing
            // by 1e3 gives the seconds that printRatios prints.
            std::size_t slash = name.find('/');
            std::string op = name.substr(0, slash);
            std::string engine = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            // Reported in milliseconds per iteration.
            m_times[op][engine] = {r.GetAdjustedRealTime() / 1e3, r.GetAdjustedCPUTime() / 1e3};
        }
    }
    // Prints one line per kind of work, in the map's alphabetical order: append, random, scan,
    // update.
    void printRatios() const
    {
        std::printf("\nseconds per run (wall / cpu) and Kaldex's time as a ratio of the others'\n");
        std::printf("%-7s %15s %15s %15s %17s %17s\n", "work", "kaldex", "shapelib", "sqlite", "kaldex/shapelib",
                    "kaldex/sqlite");
        for (const auto& [op, engines] : m_times) {
            auto get = [&](const char* e) {
                auto it = engines.find(e);
                // An engine with no run, for example one left out by --benchmark_filter, counts as
                // zero times.
                return it == engines.end() ? Times{} : it->second;
            };
            Times k = get("kaldex"), s = get("shapelib"), q = get("sqlite");
            // A zero divisor gives a ratio of 0, so a missing engine prints 0 rather than dividing
            // by zero.
            auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
            std::printf("%-7s %7.3f/%7.3f %7.3f/%7.3f %7.3f/%7.3f %8.2f/%8.2f %8.2f/%8.2f\n", op.c_str(), k.wall, k.cpu,
                        s.wall, s.cpu, q.wall, q.cpu, ratio(k.wall, s.wall), ratio(k.cpu, s.cpu), ratio(k.wall, q.wall),
                        ratio(k.cpu, q.cpu));
        }
    }

private:
    // Holds the wall and CPU seconds of one run.
    struct Times
    {
        double wall = 0;
        double cpu = 0;
    };
    // Times are stored by kind of work, then by engine name.
    std::map<std::string, std::map<std::string, Times>> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // Every benchmark gets milliseconds, exactly the given number of iterations, and wall-clock
    // timing. The ratios therefore compare elapsed time over a fixed amount of work.
    auto reg = [](const char* name, void (*fn)(benchmark::State&), int iterations) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    };
    reg("scan/kaldex", scanKaldex, 3);
    reg("scan/shapelib", scanShapelib, 3);
    reg("scan/sqlite", scanSqlite, 3);
    reg("random/kaldex", randomKaldex, 3);
    reg("random/shapelib", randomShapelib, 3);
    reg("random/sqlite", randomSqlite, 3);
    reg("update/kaldex", updateKaldex, 3);
    reg("update/shapelib", updateShapelib, 3);
    reg("update/sqlite", updateSqlite, 3);
    reg("append/kaldex", appendKaldex, 3);
    reg("append/shapelib", appendShapelib, 3);
    reg("append/sqlite", appendSqlite, 3);
    // Parses the command-line flags, such as filters, before any benchmark runs.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios print after all runs, once every engine of every kind of work has been collected.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
