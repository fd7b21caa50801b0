#pragma once
// The query engine: reads one table record by record into "\tempo\concen.tmp", then, by mode,
// leaves the rows as read ("D"), sorts them by key 1 into "\tempo\orden.tmp" ("DC") or sorts and
// totals them by key 1 ("C"); the result is "\tempo\final.tmp". The engine runs without a window:
// its caller hands a progress sink (step caption, 0..100) and may cancel through a flag, so the
// desktop program runs it off the screen's thread.
#include "reports/condition.h"
#include "reports/expression.h"
#include "reports/workfile.h"

#include <array>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

namespace base {
class FileSystem;
}
namespace store {
class Table;
}

namespace reports {

enum class Mode
{
    Detailed,     // "D": rows as read
    Sorted,       // "DC": rows sorted by key 1
    Concentrated, // "C": rows sorted and totalled by key 1
};
const char* modeCode(Mode mode);

// What key 1 holds: the field's text, or the year-first day, month or year of a date field, so
// that the text order the engine sorts by is the calendar's.
enum class KeyKind
{
    Field,
    Day,   // "2024/03/15"
    Month, // "2024/03"
    Year,  // "2024"
};

struct QueryDefinition
{
    // Keys of the table's current tag; read only when both are given and from ≤ to (compared as
    // the tag's keys compare: numbers as numbers, texts as texts).
    std::string rangeFrom, rangeTo;
    Mode mode = Mode::Detailed;
    // Status filter: the record passes when its field's text relates to the value by the
    // operator ("=", "!", "<", ">"); "X" or an empty field is no filter.
    std::string statusField;
    char statusOp = 'X';
    std::string statusValue;
    // Date filter, "dd/MM/yyyy" ends included; none when the field is "f" or empty, or both
    // dates are empty.
    std::string dateField = "f";
    std::string dateFrom, dateTo;
    std::array<Condition, 3> conditions;
    std::string key1;
    KeyKind key1Kind = KeyKind::Field;
    std::string key2;
    // Field names, expressions beginning with "&", or empty (an undefined column).
    std::array<std::string, kColumns> columns;
    std::array<Conversion, kColumns> conversions;
    // Columns that keep their own kind (titles marked "-"): shown as they read, never summed.
    std::array<bool, kColumns> ownKind{};
    std::string title;
    bool wide = false; // the 530-byte form of the customer and salesperson lists
};

// Steps of the run, as the progress window's caption shows them.
inline constexpr const char* kStepWait = "Espere por Favor";
inline constexpr const char* kStepRead = "Leyendo Datos";
inline constexpr const char* kStepSort = "Ordenando Datos";
inline constexpr const char* kStepTotal = "Concentrando Datos";

struct Progress
{
    std::function<void(const std::string& step, int percent)> report;
    const std::atomic<bool>* cancel = nullptr;
};

// The run was cancelled through the flag; no result file is left.
class Cancelled : public std::runtime_error
{
public:
    Cancelled() : std::runtime_error("Consulta Cancelada") {}
};

// A definition the table cannot run (a field it does not have): the message names the field.
class QueryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct QueryResult
{
    std::array<std::string, kColumns> kinds; // the type letters of the columns
    std::int64_t rowsRead = 0;               // records that passed the filters
    std::int64_t resultRecords = 0;          // records of "\tempo\final.tmp"
};

// The type letter of a dBase field type (Part of the work-file layout): "c", "e", "f", "d", ...
std::string typeLetter(char dbaseType, int decimals, int width);

// Runs the query over `table` (positioned on the tag whose keys the range names) and writes the
// three work files below `programFolder`. The key range is cancelled afterwards. Throws
// QueryError, Cancelled, base::IoError (work files) or store::Error (the table).
QueryResult runQuery(base::FileSystem& fs, const std::string& programFolder, store::Table& table,
                     const QueryDefinition& definition, const Progress& progress = {});

// The sort of "\tempo\orden.tmp" (keys of a number field go by value, after the keys that are no
// number; the rest as follows): key 1 blank-padded to 101 characters and followed by the
// record's number in decimal, in a case- and accent-insensitive order; equal keys therefore fall
// to the record numbers compared as text (record 10 before record 2). True when a sorts first.
bool sortsBefore(const std::string& key1a, std::int64_t recordA, const std::string& key1b, std::int64_t recordB);

} // namespace reports
