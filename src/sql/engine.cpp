/*
 * Exposes the company's table files to SQLite as read-only virtual tables, so a typed SQL text can
 * be run over them and its rows read as text and numbers. Engine::query first scans the text for
 * names of company tables and attaches each one as a temp virtual table, at most once per engine.
 * It then prepares the statement under an authorizer that lets only reads through, checks that
 * exactly one read-only statement was given, binds the parameters and hands the statement to a
 * Result. In the module, xBestIndex picks at most one tagged column and encodes its bounds in
 * idxNum; xFilter decodes that to narrow the file to a key range, or otherwise reads the whole
 * file. SQLite's errors are thrown as Error, with the common messages put into Spanish.
 */
#include "sql/engine.h"

#include "base/date.h"
#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"
#include "store/catalog.h"
#include "store/sqlite.h"
#include "store/table.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace sql {

namespace {

// The name the virtual-table module is registered under in the constructor; attach() writes it
// after USING in every CREATE VIRTUAL TABLE.
constexpr const char* kModuleName = "kaldex_dbf";

// ---- column kinds -----------------------------------------------------------------------------

ColumnKind kindOf(const store::FieldDef& f)
{
    // Numeric and Float fields are Real only when they have decimals. For example, a numeric field
    // with 0 decimals reads as Integer and one with 2 reads as Real. Any type not listed here is
    // read as text.
    switch (f.type) {
    case store::FieldType::Numeric:
    case store::FieldType::Float:
        return f.decimals > 0 ? ColumnKind::Real : ColumnKind::Integer;
    case store::FieldType::Long:
    case store::FieldType::AutoInc:
        return ColumnKind::Integer;
    case store::FieldType::Double:
    case store::FieldType::Money:
        return ColumnKind::Real;
    case store::FieldType::Date:
        return ColumnKind::Date;
    default:
        return ColumnKind::Text;
    }
}

// The declared type keeps SQLite's affinity (INTEGER, REAL, TEXT) and tells the result which
// field a column came from: "REAL(2)" has two decimals, "DATETEXT" holds dates.
std::string declaredType(ColumnKind kind, int decimals)
{
    switch (kind) {
    case ColumnKind::Integer:
        return "INTEGER";
    case ColumnKind::Real:
        // For example, a Real column with 2 decimals declares "REAL(2)". Result's constructor
        // reads this back from sqlite3_column_decltype to learn the decimals.
        return "REAL(" + std::to_string(decimals) + ")";
    case ColumnKind::Date:
        return "DATETEXT";
    default:
        return "TEXT";
    }
}

// Zero-padded year-month-day: year 2021, month 3, day 5 gives "2021-03-05", so dates with
// four-digit years compare as text in time order.
std::string isoDate(base::Date d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::optional<base::Date> parseIsoDate(const std::string& s)
{
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // Only a ten-character text with exactly three numbers passes. Any character after the day
    // fills %c and makes sscanf return 4: "2021-3-051" is refused that way.
    if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    base::Date date{y, m, d};
    // A well-formed text that base::isValidDate does not accept also gives no date.
    if (!base::isValidDate(date))
        return std::nullopt;
    return date;
}

bool isAscii(const std::string& s)
{
    // True only when every byte is printable ASCII. A control character or any byte of a multibyte
    // UTF-8 sequence makes it false; an empty string is true.
    for (unsigned char c : s)
        if (c >= 0x80 || c < 0x20)
            return false;
    return true;
}

// ---- the virtual table ------------------------------------------------------------------------

struct VTable
{
    // Must stay the first member: SQLite hands back this sqlite3_vtab pointer, and the callbacks
    // reinterpret_cast it to VTable.
    sqlite3_vtab base{};
    Engine* engine = nullptr;
    // Each cursor reopens the file by this name in xOpen.
    std::string fileName; // as the catalogue names it
    std::vector<store::FieldDef> fields;
    std::vector<ColumnKind> kinds;
    // Filled in xCreate with the first tag that has no FOR expression and whose expression equals
    // the field name, ignoring case. Only columns with a tag can get bounds in xBestIndex.
    std::vector<std::string> tagOf; // per column: a tag whose whole key is that field, or ""
    // The record count at creation, at least 1, used only for cost estimates. The 1000 holds only
    // until xCreate replaces it.
    double rows = 1000;
};

struct VCursor
{
    sqlite3_vtab_cursor base{};
    // Each cursor owns its own read-only open of the file, so two scans of one table (a self-join)
    // keep separate positions.
    std::unique_ptr<store::Table> table;
};

// idxNum: (column + 1) << 3 | 1 equality | 2 low bound | 4 high bound; 0 = read the whole file.
constexpr int kEq = 1, kLow = 2, kHigh = 4;

void setError(sqlite3_vtab* vt, const std::string& message)
{
    // Any earlier message is freed first; SQLite reports zErrMsg and frees it itself.
    sqlite3_free(vt->zErrMsg);
    vt->zErrMsg = sqlite3_mprintf("%s", message.c_str());
}

std::unique_ptr<store::Table> openForReading(Engine& engine, const std::string& fileName)
{
    store::OpenOptions options;
    options.readOnly = true;
    // Always read-only, from the engine's data folder through its file system.
    return store::openTable(engine.fs(), engine.dataFolder(), fileName, options);
}

int xCreate(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err)
{
    auto* engine = static_cast<Engine*>(aux);
    // The only argument is the table's position in the company catalogue, written by attach().
    if (argc < 4) {
        *err = sqlite3_mprintf("falta la tabla");
        return SQLITE_ERROR;
    }
    // SQLite puts module, database and table names in argv[0..2], so argv[3] is the number
    // attach() wrote in parentheses. For example, "USING kaldex_dbf(5)" picks the sixth entry of
    // companyTables().
    int index = std::atoi(argv[3]);
    const auto& tables = store::companyTables();
    if (index < 0 || index >= static_cast<int>(tables.size())) {
        *err = sqlite3_mprintf("tabla desconocida");
        return SQLITE_ERROR;
    }
    // Held in a unique_ptr so every error return frees it. It is released to SQLite only after the
    // schema is declared.
    auto vt = std::make_unique<VTable>();
    vt->engine = engine;
    vt->fileName = tables[static_cast<std::size_t>(index)].fileName;
    try {
        auto table = openForReading(*engine, vt->fileName);
        vt->fields = table->fields();
        // An empty file still counts as one row, so log2 and the divisions in xBestIndex stay
        // meaningful.
        vt->rows = static_cast<double>(std::max<std::int64_t>(table->recordCount(), 1));
        std::vector<store::IndexDef> tags = table->indexes();
        for (const auto& f : vt->fields) {
            vt->kinds.push_back(kindOf(f));
            std::string tag;
            for (const auto& t : tags) {
                if (t.forExpression.empty() && base::equalsIgnoreCase(t.expression, f.name)) {
                    tag = t.tag;
                    break;
                }
            }
            vt->tagOf.push_back(tag);
        }
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    // Columns follow the file's field order with quoted names. A field with 2 decimals declares
    // REAL(2); SQLite ignores the table name x.
    std::string schema = "CREATE TABLE x(";
    for (std::size_t i = 0; i < vt->fields.size(); ++i) {
        if (i)
            schema += ", ";
        schema += store::sqlite::quoteIdentifier(vt->fields[i].name) + " " +
                  declaredType(vt->kinds[i], vt->fields[i].decimals);
    }
    schema += ")";
    int rc = sqlite3_declare_vtab(db, schema.c_str());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    *out = &vt.release()->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* vt)
{
    // Also serves as xDestroy: there is nothing on disk to remove.
    delete reinterpret_cast<VTable*>(vt);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab* base, sqlite3_index_info* info)
{
    auto* vt = reinterpret_cast<VTable*>(base);
    // Per indexed column: which constraints it has.
    struct Use
    {
        int eq = -1, low = -1, high = -1;
    };
    // One entry per column. When several constraints of one kind name a column, the last one wins.
    std::vector<Use> uses(vt->fields.size());
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // Skips constraints SQLite cannot evaluate yet, the rowid (iColumn -1) and columns without
        // a tag.
        if (!c.usable || c.iColumn < 0 || static_cast<std::size_t>(c.iColumn) >= vt->fields.size())
            continue;
        if (vt->tagOf[static_cast<std::size_t>(c.iColumn)].empty())
            continue;
        // Keys are kept in byte order: a condition under another collation cannot use them.
        const char* coll = sqlite3_vtab_collation(info, i);
        if (coll && !base::equalsIgnoreCase(coll, "BINARY"))
            continue;
        Use& u = uses[static_cast<std::size_t>(c.iColumn)];
        switch (c.op) {
        case SQLITE_INDEX_CONSTRAINT_EQ:
            u.eq = i;
            break;
        case SQLITE_INDEX_CONSTRAINT_GT:
        case SQLITE_INDEX_CONSTRAINT_GE:
            u.low = i;
            break;
        case SQLITE_INDEX_CONSTRAINT_LT:
        case SQLITE_INDEX_CONSTRAINT_LE:
            u.high = i;
            break;
        default:
            break;
        }
    }
    // Reading the file costs a record each; a key is found in a few node reads and its range
    // holds a part of the records, so any usable tag beats the scan, even on a small table.
    int best = -1;
    // The scan cost is the bar each candidate must beat. With rows = 1000, equality costs 1 +
    // log2(1001) ≈ 11, two bounds 2 + 100 = 102, one bound 3 + 333 ≈ 336 and the scan 1010. An
    // equality on any column therefore beats a range on another.
    double bestCost = vt->rows + 10;
    int bestFlags = 0;
    for (std::size_t col = 0; col < uses.size(); ++col) {
        const Use& u = uses[col];
        double cost = vt->rows + 10;
        int flags = 0;
        if (u.eq >= 0) {
            cost = 1 + std::log2(vt->rows + 1);
            flags = kEq;
        } else if (u.low >= 0 && u.high >= 0) {
            cost = 2 + vt->rows / 10;
            flags = kLow | kHigh;
        } else if (u.low >= 0 || u.high >= 0) {
            cost = 3 + vt->rows / 3;
            flags = u.low >= 0 ? kLow : kHigh;
        }
        // A strict comparison: on equal cost the earlier column is kept.
        if (flags && cost < bestCost) {
            best = static_cast<int>(col);
            bestCost = cost;
            bestFlags = flags;
        }
    }
    info->estimatedCost = bestCost;
    // No usable tag: idxNum 0 tells xFilter to read the whole file.
    if (best < 0) {
        info->idxNum = 0;
        info->estimatedRows = static_cast<sqlite3_int64>(vt->rows);
        return SQLITE_OK;
    }
    const Use& u = uses[static_cast<std::size_t>(best)];
    // Arguments are numbered from 1 in the fixed order equality, low, high; xFilter takes argv in
    // the same order.
    int arg = 1;
    // SQLite checks every condition again on the rows it is given (omit stays 0): the tag only
    // narrows the records read, so a bound that cannot be used exactly still answers right.
    if (bestFlags & kEq)
        info->aConstraintUsage[u.eq].argvIndex = arg++;
    if (bestFlags & kLow)
        info->aConstraintUsage[u.low].argvIndex = arg++;
    if (bestFlags & kHigh)
        info->aConstraintUsage[u.high].argvIndex = arg++;
    // For example, column 2 with both bounds gives (3 << 3) | 6 = 30, and xFilter recovers (30 >>
    // 3) - 1 = 2.
    info->idxNum = ((best + 1) << 3) | bestFlags;
    // An equality is guessed at 4 rows; a range reuses its cost as its row count.
    info->estimatedRows = (bestFlags & kEq) ? 4 : static_cast<sqlite3_int64>(bestCost);
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab* base, sqlite3_vtab_cursor** out)
{
    auto* vt = reinterpret_cast<VTable*>(base);
    auto cur = std::make_unique<VCursor>();
    try {
        cur->table = openForReading(*vt->engine, vt->fileName);
    } catch (const std::exception& e) {
        setError(base, e.what());
        return SQLITE_ERROR;
    }
    *out = &cur.release()->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* c)
{
    delete reinterpret_cast<VCursor*>(c);
    return SQLITE_OK;
}

// The key value a bound gives for the column's tag, or nothing when the value cannot be turned
// into one (the whole file is read then).
std::optional<store::Value> keyValue(ColumnKind kind, sqlite3_value* v, bool isRange)
{
    int type = sqlite3_value_type(v);
    // A NULL bound gives no key. SQLite's own check of the condition still finds no row, since a
    // comparison with NULL is never true.
    if (type == SQLITE_NULL)
        return std::nullopt;
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Real: {
        // Numbers of either storage class become a double key, for Integer columns too.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return store::Value(sqlite3_value_double(v));
        // A text compared with a number column is read as a number (the column's affinity).
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        if (!t)
            return std::nullopt;
        char* end = nullptr;
        double d = std::strtod(t, &end);
        // The whole text must be a number: "" stops at its start and "12abc" leaves a tail, so
        // both give no key.
        if (end == t || *end != '\0')
            return std::nullopt;
        return store::Value(d);
    }
    case ColumnKind::Date: {
        // Only text in the form xColumn writes (YYYY-MM-DD) becomes a date key; a number compared
        // with a date column gives none.
        if (type != SQLITE_TEXT)
            return std::nullopt;
        auto d = parseIsoDate(reinterpret_cast<const char*>(sqlite3_value_text(v)));
        if (!d)
            return std::nullopt;
        return store::Value(*d);
    }
    case ColumnKind::Text: {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        if (!t)
            return std::nullopt;
        std::string s(t);
        // Keys compare as code-page bytes, SQL text as UTF-8: below 0x80 both orders agree, so a
        // range bound is used only then. An equal value is a prefix of the key either way.
        if (isRange && !isAscii(s))
            return std::nullopt;
        return store::Value(s);
    }
    default:
        return std::nullopt;
    }
}

int xFilter(sqlite3_vtab_cursor* c, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* cur = reinterpret_cast<VCursor*>(c);
    auto* vt = reinterpret_cast<VTable*>(c->pVtab);
    store::Table& t = *cur->table;
    try {
        t.cancelRange();
        int col = (idxNum >> 3) - 1;
        std::optional<store::Value> low, high;
        if (col >= 0) {
            ColumnKind kind = vt->kinds[static_cast<std::size_t>(col)];
            int arg = 0;
            // An equality sets both ends to the same key, so the range is exactly the records with
            // that key. arg < argc guards against SQLite passing fewer values than flagged.
            if ((idxNum & kEq) && arg < argc) {
                low = keyValue(kind, argv[arg++], false);
                high = low;
            }
            if ((idxNum & kLow) && arg < argc)
                low = keyValue(kind, argv[arg++], true);
            if ((idxNum & kHigh) && arg < argc)
                high = keyValue(kind, argv[arg++], true);
        }
        // The tag is used when at least one end has a key; an end without one is passed as a
        // default store::Value.
        if (col >= 0 && (low || high)) {
            t.setTag(vt->tagOf[static_cast<std::size_t>(col)]);
            try {
                t.setRange(low.value_or(store::Value{}), high.value_or(store::Value{}));
                // A record number of 0 counts as no current record, as in xEof. Each record the
                // cursor lands on is counted through the engine: the first one here, the rest in
                // xNext.
                if (!t.eof() && t.recNo() != 0)
                    vt->engine->countRow();
                return SQLITE_OK;
            } catch (const store::Error&) {
                // A value the key cannot hold (a text outside the code page): read it all.
                t.cancelRange();
            }
        }
        // The whole file in record order, with no tag.
        t.setTag("");
        t.first();
        if (!t.eof() && t.recNo() != 0)
            vt->engine->countRow();
    } catch (const std::exception& e) {
        setError(c->pVtab, e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* c)
{
    auto* cur = reinterpret_cast<VCursor*>(c);
    try {
        cur->table->next();
        if (!cur->table->eof())
            reinterpret_cast<VTable*>(c->pVtab)->engine->countRow();
    } catch (const std::exception& e) {
        setError(c->pVtab, e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* c)
{
    auto* cur = reinterpret_cast<VCursor*>(c);
    // The scan ends at end of file, or when no record is current (record number 0).
    return cur->table->eof() || cur->table->recNo() == 0;
}

int xColumn(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int col)
{
    auto* cur = reinterpret_cast<VCursor*>(c);
    auto* vt = reinterpret_cast<VTable*>(c->pVtab);
    const store::Table& t = *cur->table;
    try {
        ColumnKind kind = vt->kinds[static_cast<std::size_t>(col)];
        // Blank number and date fields become SQL NULL rather than 0 or an invalid date. A blank
        // text field is returned as its text.
        if (kind != ColumnKind::Text && t.isBlank(col)) {
            sqlite3_result_null(ctx);
            return SQLITE_OK;
        }
        switch (kind) {
        case ColumnKind::Integer:
            sqlite3_result_int64(ctx, t.getInteger(col));
            break;
        case ColumnKind::Real:
            sqlite3_result_double(ctx, t.getNumber(col));
            break;
        case ColumnKind::Date: {
            std::string s = isoDate(t.getDate(col));
            // SQLITE_TRANSIENT makes SQLite copy the text, because s dies at the end of this case.
            sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            std::string s = t.getText(col);
            sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    } catch (const std::exception& e) {
        // A read error becomes an error result for this value, which stops the statement.
        sqlite3_result_error(ctx, e.what(), -1);
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid)
{
    *rowid = reinterpret_cast<VCursor*>(c)->table->recNo();
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module m{};
    // Version 1: SQLite reads only the first-version callbacks.
    m.iVersion = 1;
    m.xCreate = xCreate;
    // Creating and connecting do the same work: read the catalogue entry and declare the schema.
    m.xConnect = xCreate;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    // No xUpdate: the tables cannot be written through SQL.
    return m;
}

// Built once with static storage: sqlite3_create_module keeps this pointer for the life of the
// database.
const sqlite3_module kModule = makeModule();

// ---- messages -----------------------------------------------------------------------------------

const char* actionWord(int action)
{
    // The word put into a refusal message: "de transacción" completes "la instrucción ... no está
    // permitida". Every action not listed, the CREATE actions among them, reads as CREATE.
    switch (action) {
    case SQLITE_INSERT:
        return "INSERT";
    case SQLITE_UPDATE:
        return "UPDATE";
    case SQLITE_DELETE:
        return "DELETE";
    case SQLITE_ATTACH:
        return "ATTACH";
    case SQLITE_DETACH:
        return "DETACH";
    case SQLITE_PRAGMA:
        return "PRAGMA";
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return "de transacción";
    case SQLITE_ALTER_TABLE:
        return "ALTER";
    case SQLITE_ANALYZE:
        return "ANALYZE";
    case SQLITE_REINDEX:
        return "REINDEX";
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
        return "DROP";
    default:
        return "CREATE";
    }
}

// The instruction of a text that would change a table: its first INSERT, UPDATE, DELETE or REPLACE.
std::string writeVerb(const std::string& text);

bool startsWith(const std::string& s, const char* prefix)
{
    // rfind from position 0 matches only at the very start.
    return s.rfind(prefix, 0) == 0;
}

// SQLite's message in Spanish, for the errors a person writing a query meets.
std::string translate(const std::string& m)
{
    struct Pattern
    {
        const char* english;
        const char* spanish;
    };
    static const Pattern patterns[] = {
        {"no such table: ", "No existe la tabla "},
        {"no such column: ", "No existe el campo "},
        {"no such function: ", "No existe la función "},
        {"ambiguous column name: ", "El nombre de campo es ambiguo: "},
        {"misuse of aggregate function ", "Uso incorrecto de la función de agregado "},
        {"misuse of aggregate: ", "Uso incorrecto de la función de agregado "},
        {"wrong number of arguments to function ", "Número incorrecto de argumentos de la función "},
        {"unknown database ", "No existe la base de datos "},
    };
    // The first matching prefix wins and the rest of SQLite's message is appended, so "no such
    // column: saldo" becomes "No existe el campo saldo".
    for (const auto& p : patterns)
        if (startsWith(m, p.english))
            return p.spanish + m.substr(std::strlen(p.english));
    if (startsWith(m, "near \"")) {
        auto end = m.find("\": syntax error");
        if (end != std::string::npos)
            return "Error de sintaxis cerca de \"" + m.substr(6, end - 6) + "\"";
    }
    if (m == "incomplete input")
        return "La instrucción SQL está incompleta";
    if (startsWith(m, "unrecognized token: "))
        return "Símbolo no reconocido: " + m.substr(20);
    if (m.find("SELECTs to the left and right of") != std::string::npos)
        return "Las consultas unidas deben tener el mismo número de columnas";
    if (m == "not an error")
        return "Error desconocido";
    // A message not listed passes through in English.
    return m;
}

} // namespace

// ---- table names in the text ---------------------------------------------------------------------

std::vector<std::string> candidateTableNames(const std::string& text)
{
    // Every word or quoted name outside string literals and comments, keywords included, in order
    // of appearance and with duplicates kept.
    std::vector<std::string> names;
    std::size_t i = 0, n = text.size();
    // Reads from the opening character up to its closing one. Inside quotes or backticks a doubled
    // closer stands for one ("a""b" gives a"b), but ']' has no escape. An unclosed name runs to
    // the end of the text.
    auto quoted = [&](char close) {
        std::string out;
        ++i;
        while (i < n) {
            if (text[i] == close) {
                if (close != ']' && i + 1 < n && text[i + 1] == close) {
                    out += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            out += text[i++];
        }
        return out;
    };
    while (i < n) {
        char c = text[i];
        if (c == '\'') {
            // The literal is consumed by the same rules, so a quote or word inside it names
            // nothing.
            quoted('\''); // a string literal names nothing
        } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            auto end = text.find("*/", i + 2);
            // An unclosed block comment hides the rest of the text.
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '"' || c == '`') {
            names.push_back(quoted(c));
        } else if (c == '[') {
            names.push_back(quoted(']'));
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = i;
            // '$' is allowed after the first character.
            while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '$'))
                ++i;
            names.push_back(text.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return names;
}

namespace {
std::string writeVerb(const std::string& text)
{
    // The first INSERT, UPDATE, DELETE or REPLACE among all words, in upper case; "de cambio" when
    // there is none.
    for (const auto& word : candidateTableNames(text)) {
        std::string upper = base::toUpperAscii(word);
        if (upper == "INSERT" || upper == "UPDATE" || upper == "DELETE" || upper == "REPLACE")
            return upper;
    }
    return "de cambio";
}
} // namespace

// ---- the engine -----------------------------------------------------------------------------------

int authorize(void* self, int action, const char* a, const char* b, const char*, const char*)
{
    auto* engine = static_cast<Engine*>(self);
    // Only selects, column reads, function calls and recursive queries pass. Any other action is
    // denied and remembered, so query() can name it.
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        engine->m_deniedAction = action;
        // The first detail SQLite gives, else the second, else empty.
        engine->m_deniedDetail = a ? a : (b ? b : "");
        return SQLITE_DENY;
    }
}

Engine::Engine(base::FileSystem& fs, std::string dataFolder) : m_fs(fs), m_dataFolder(std::move(dataFolder))
{
    // A private database in memory: there is no file SQL could write to.
    m_db = std::make_unique<store::sqlite::Database>(base::FileSystem::real(), ":memory:", true, false);
    sqlite3* db = m_db->handle();
    // Defensive mode, and neither extensions nor triggers can be loaded or run on this handle.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // A double-quoted name is a table or a field, never a text: a misspelt field must fail, not
    // compare with its own name.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // With a limit of 0, no other database can be attached even if the authorizer were bypassed.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // this travels as the module's aux pointer, so xCreate reaches the engine.
    int rc = sqlite3_create_module(db, kModuleName, &kModule, this);
    if (rc != SQLITE_OK)
        fail(rc, "");
}

Engine::~Engine() = default;

void Engine::fail(int rc, const std::string& context) const
{
    // Always throws. When the handle holds no message (rc OK or empty text), the generic text for
    // rc is used; a context replaces the default prefix.
    std::string detail = translate(sqlite3_errmsg(m_db->handle()));
    if (rc == SQLITE_OK || detail.empty())
        detail = sqlite3_errstr(rc);
    throw Error(Error::Kind::Query, context.empty() ? "Error en la consulta SQL: " + detail : context + ": " + detail);
}

namespace {

std::string normalizedFolder(std::string path)
{
    // Backslashes become slashes and trailing slashes go, but a lone "/" stays: "C:\\datos\\"
    // gives "C:/datos".
    for (char& c : path)
        if (c == '\\')
            c = '/';
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool endsWithDbf(const std::string& name)
{
    // Longer than four characters, so ".dbf" alone is not a table name.
    return name.size() > 4 && base::equalsIgnoreCase(name.substr(name.size() - 4), ".dbf");
}

// The position of a company table in the catalogue; -1 when it is none of them.
int companyTableIndex(const std::string& fileOrBase)
{
    const auto& tables = store::companyTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto& t = tables[i];
        // Found by full file name or by base name, both ignoring case.
        if (base::equalsIgnoreCase(t.fileName, fileOrBase) || base::equalsIgnoreCase(t.baseName(), fileOrBase))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

void Engine::attachTables(const std::string& text)
{
    for (const std::string& name : candidateTableNames(text)) {
        // A word that is no catalogue name (SELECT, a field, an alias) is skipped silently here
        // and left to SQLite.
        if (name.empty())
            continue;
        std::string lower = base::toLowerAscii(name);
        bool known = false;
        // Names are kept in lower case because SQLite names ignore case: "PROVEEDO" and "proveedo"
        // are attached once, and a second CREATE of the same name would fail.
        for (const auto& a : m_attached)
            known = known || a == lower;
        if (known)
            continue;
        if (endsWithDbf(name)) {
            std::string normalized = normalizedFolder(name);
            auto slash = normalized.rfind('/');
            std::string file = slash == std::string::npos ? normalized : normalized.substr(slash + 1);
            if (slash != std::string::npos) {
                std::string folder = normalized.substr(0, slash);
                std::string data = normalizedFolder(m_dataFolder);
                // Both folders are normalized first. "C:\\datos\\proveedo.dbf" with data folder
                // "c:/datos/" matches, while "otra/proveedo.dbf" is refused.
                if (folder != data && !base::equalsIgnoreCase(folder, data))
                    throw Error(Error::Kind::Table,
                                "La tabla \"" + name + "\" no está en la carpeta de datos de la empresa");
            }
            int index = companyTableIndex(file);
            if (index < 0)
                throw Error(Error::Kind::Table, "La tabla \"" + name + "\" no es una tabla de la empresa");
            attach(name, index);
        } else if (int index = companyTableIndex(name); index >= 0) {
            attach(name, index);
        }
    }
}

void Engine::attach(const std::string& name, int catalogueIndex)
{
    // The name is quoted as an identifier and the module gets only the catalogue position, so
    // nothing of the text reaches the definition unquoted.
    std::string create = "CREATE VIRTUAL TABLE temp." + store::sqlite::quoteIdentifier(name) + " USING " + kModuleName +
                         "(" + std::to_string(catalogueIndex) + ")";
    char* err = nullptr;
    int rc = sqlite3_exec(m_db->handle(), create.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw Error(Error::Kind::Table, "No se puede abrir la tabla " + name + ": " + why);
    }
    // Recorded only after creation succeeds, so a failed name is tried again on the next query.
    m_attached.push_back(base::toLowerAscii(name));
}

std::unique_ptr<Result> Engine::query(const std::string& text, const std::vector<Param>& params)
{
    attachTables(text);
    sqlite3* db = m_db->handle();
    // Cleared before preparing, so a denial from an earlier query is never reported.
    m_deniedAction = 0;
    // The authorizer is consulted while preparing, so it must be set before the prepare.
    sqlite3_set_authorizer(db, authorize, this);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &stmt, &tail);
    // Clears the authorizer on every way out of query(), including the throws from refuse and
    // fail.
    struct Unset
    {
        sqlite3* db;
        ~Unset() { sqlite3_set_authorizer(db, nullptr, nullptr); }
    } unset{db};
    auto refuse = [&](const std::string& what) {
        sqlite3_finalize(stmt);
        throw Error(Error::Kind::Refused, what);
    };
    if (rc != SQLITE_OK) {
        // Masked to the primary code, since extended codes keep it in the low byte.
        if ((rc & 0xFF) == SQLITE_AUTH && m_deniedAction != 0)
            refuse(std::string("Los Reportes SQL sólo consultan datos: la instrucción ") + actionWord(m_deniedAction) +
                   " no está permitida");
        // A change aimed at a company table meets the virtual table first, which has no way to
        // write: the same refusal, naming the instruction.
        if (std::string(sqlite3_errmsg(db)).find("may not be modified") != std::string::npos)
            refuse("Los Reportes SQL sólo consultan datos: la instrucción " + writeVerb(text) + " no está permitida");
        fail(rc, "");
    }
    // A text of only blanks or comments prepares to no statement.
    if (!stmt)
        throw Error(Error::Kind::Query, "No hay ninguna instrucción SQL que ejecutar");
    // What follows the first statement must be nothing but blanks and comments.
    if (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        int rc2 = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
        // Anything that prepares to a statement, or fails to prepare, counts as a second one:
        // "SELECT 1; -- fin" runs, while "SELECT 1; SELECT 2" is refused.
        bool more = rc2 != SQLITE_OK || next != nullptr;
        sqlite3_finalize(next);
        if (more)
            refuse("Sólo se puede ejecutar una instrucción SQL a la vez");
    }
    // A last check on the prepared statement itself, after the authorizer and the error text.
    if (!sqlite3_stmt_readonly(stmt))
        refuse("Los Reportes SQL sólo consultan datos: la instrucción no está permitida");
    // Bound by position from 1 in vector order; a Param holding none of the three types is bound
    // as NULL.
    for (std::size_t i = 0; i < params.size(); ++i) {
        int at = static_cast<int>(i + 1);
        const Param& p = params[i];
        if (std::holds_alternative<std::int64_t>(p))
            sqlite3_bind_int64(stmt, at, std::get<std::int64_t>(p));
        else if (std::holds_alternative<double>(p))
            sqlite3_bind_double(stmt, at, std::get<double>(p));
        else if (std::holds_alternative<std::string>(p)) {
            const auto& s = std::get<std::string>(p);
            // Copied by SQLite, so the caller's vector need not outlive the Result.
            sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        } else
            sqlite3_bind_null(stmt, at);
    }
    // The Result owns the statement from here and finalizes it.
    return std::unique_ptr<Result>(new Result(*this, stmt));
}

// ---- results ------------------------------------------------------------------------------------

Result::Result(Engine& engine, sqlite3_stmt* stmt) : m_engine(engine), m_stmt(stmt)
{
    // Names and kinds are read once. A column with no declared type (an expression) keeps
    // ColumnInfo's defaults.
    int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        ColumnInfo info;
        const char* name = sqlite3_column_name(stmt, i);
        info.name = name ? name : "";
        // A column taken straight from a table keeps the kind of its field.
        const char* decl = sqlite3_column_decltype(stmt, i);
        if (decl) {
            std::string d = decl;
            if (d == "INTEGER")
                info.kind = ColumnKind::Integer;
            else if (d.rfind("REAL(", 0) == 0) {
                info.kind = ColumnKind::Real;
                // "REAL(2)" gives atoi("2)") = 2.
                info.decimals = std::atoi(d.c_str() + 5);
            } else if (d == "DATETEXT")
                info.kind = ColumnKind::Date;
            else
                info.kind = ColumnKind::Text;
        }
        m_columns.push_back(info);
    }
}

Result::~Result()
{
    sqlite3_finalize(m_stmt);
}

bool Result::next()
{
    // True for each row and false at the end. Any other code resets the statement and throws
    // through fail, which never returns.
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_engine.fail(rc, "");
}

bool Result::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool Result::isNumber(int column) const
{
    int t = sqlite3_column_type(m_stmt, column);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

std::string Result::text(int column) const
{
    // Only floats are reformatted. Integers and text use SQLite's text, and NULL gives an empty
    // string.
    if (sqlite3_column_type(m_stmt, column) == SQLITE_FLOAT) {
        const ColumnInfo& info = m_columns[static_cast<std::size_t>(column)];
        double v = sqlite3_column_double(m_stmt, column);
        // A field's amount with the field's decimals, rounded on its decimal value.
        if (info.kind == ColumnKind::Real && info.decimals >= 0 && info.decimals <= 4 && std::fabs(v) < 9e14)
            return base::Money::fromDouble(v).toString(info.decimals);
        // Shortest text that reads back as the same number, without an exponent.
        char buf[64];
        // The first precision that reads back equal wins: 0.1 stops at "%.1f" as "0.1". A value
        // still unequal at 17 keeps the 17-digit text.
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*f", precision, v);
            if (std::strtod(buf, nullptr) == v)
                break;
        }
        std::string s = buf;
        // Trailing zeros go, but one digit stays after the point: 3.0 prints "3.0" at precision 1
        // and is kept as it is.
        while (s.size() > 1 && s.back() == '0' && s.find('.') != std::string::npos && s[s.size() - 2] != '.')
            s.pop_back();
        return s;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The byte count keeps any zero bytes inside the text.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

double Result::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::int64_t Result::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

} // namespace sql
