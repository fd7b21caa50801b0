/*
 * Reads the records of one table that pass a status, a date and a three-condition filter into a
 * memory buffer of fixed-size records (two key slots, then the column slots), and writes that
 * buffer as the concentrated work file. Depending on the mode, the run stops there, or it sorts
 * record positions by key 1 and streams them to the ordered work file, or it also folds runs of
 * equal key 1 into summed rows for the final file. A type record opens the buffer and an end
 * record with key "*" closes it. Progress goes through the Step helper, which checks the cancel
 * flag on every call, so a cancel surfaces as Cancelled from inside any loop. Sort comparisons use
 * a weight table built once on first use.
 */
#include "reports/query.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/date.h"
#include "base/fs.h"
#include "base/path.h"
#include "store/table.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

namespace reports {

namespace {

// ---- collation of the sort -------------------------------------------------------------------

// Weight of each Windows-1252 character in the sort: letters without case or accent (ñ after n),
// everything else by its code.
struct Collation
{
    // Each weight is the code times 4, which leaves three free values between neighbouring codes
    // for characters that must sort between them.
    std::array<std::uint16_t, 256> weight{};
    Collation()
    {
        // Every byte starts at its own code: 'A' (65) weighs 260 and the blank (32) weighs 128.
        for (int c = 0; c < 256; ++c)
            weight[c] = static_cast<std::uint16_t>(c * 4);
        // Lower case takes the upper-case weight, so 'a' and 'A' both weigh 260 and compare equal.
        for (int c = 'a'; c <= 'z'; ++c)
            weight[c] = weight[c - 'a' + 'A'];
        // Gives each byte of a zero-terminated list the weight of the base letter.
        auto same = [&](const char* bytes, char base) {
            for (const char* p = bytes; *p; ++p)
                weight[static_cast<unsigned char>(*p)] = static_cast<std::uint16_t>(base * 4);
        };
        same("\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5", 'A');
        same("\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB", 'E');
        same("\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF", 'I');
        same("\xD2\xD3\xD4\xD5\xD6\xF2\xF3\xF4\xF5\xF6", 'O');
        same("\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC", 'U');
        same("\xC7\xE7", 'C');
        same("\xDD\xFD\xFF", 'Y');
        // 'N' * 4 + 2 is 314: above N's 312 and below the next code's 316, so these two bytes sort
        // after every N and before the following letter.
        weight[0xD1] = weight[0xF1] = static_cast<std::uint16_t>('N' * 4 + 2);
    }
};

const Collation& collation()
{
    // A function-local static is built on first call and only once, even when threads race to it.
    static const Collation c;
    return c;
}

// Comparison stops after this many positions, so bytes beyond the 101st never affect the order.
constexpr std::size_t kSortKeyWidth = 101;

// The record number in decimal, as the sort compares it.
int compareRecordNumbers(std::int64_t a, std::int64_t b)
{
    // Twenty-four bytes hold any 64-bit value in decimal, at most 19 digits and a sign, so
    // to_chars cannot fail here.
    char ta[24], tb[24];
    auto ea = std::to_chars(ta, ta + sizeof ta, a).ptr;
    auto eb = std::to_chars(tb, tb + sizeof tb, b).ptr;
    // This is a text comparison: 10 against 2 compares '1' with '2', so 10 sorts first, and a
    // prefix sorts before its extensions (1 before 10).
    return std::string_view(ta, static_cast<std::size_t>(ea - ta))
        .compare(std::string_view(tb, static_cast<std::size_t>(eb - tb)));
}

// Compares key texts in Windows-1252 bytes, blank-padded to the sort key's width.
int compareKeys(std::string_view a, std::string_view b)
{
    const auto& w = collation().weight;
    std::uint16_t blank = w[' '];
    // The shorter key is padded with the blank's weight: "AB" equals "AB  ", and "AB" against
    // "AB!" compares 128 with 132, giving -1.
    std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n && i < kSortKeyWidth; ++i) {
        std::uint16_t x = i < a.size() ? w[static_cast<unsigned char>(a[i])] : blank;
        std::uint16_t y = i < b.size() ? w[static_cast<unsigned char>(b[i])] : blank;
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Keys equal over the whole width return 0, and callers then fall back to the record numbers.
    return 0;
}

// ---- the table's fields ------------------------------------------------------------------------

std::string trimmed(std::string text)
{
    // Only blanks are stripped. An all-blank or empty text returns empty.
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Turns a missing field into a QueryError that names it, so no caller has to check for a negative
// index.
int fieldOf(const store::Table& table, const std::string& name)
{
    int index = table.fieldIndex(name);
    if (index < 0)
        throw QueryError("El Campo " + name + " No Existe en la Tabla");
    return index;
}

// The key type of the table's current tag: a number, a date or a text.
store::Value keyValue(const store::Table& table, const std::string& text, bool& numeric)
{
    // Reset first, so the caller reads false when no index matches the current tag.
    numeric = false;
    std::string tag = table.tag();
    // Only the first index whose tag matches, ignoring case, is used. An index expression that is
    // not a plain field name breaks out of the loop, and the key stays text.
    for (const store::IndexDef& index : table.indexes()) {
        if (!base::equalsIgnoreCase(index.tag, tag))
            continue;
        int field = table.fieldIndex(index.expression);
        if (field < 0)
            break;
        const store::FieldDef& def = table.fields()[field];
        if (store::isNumericType(def.type)) {
            numeric = true;
            // The text must parse as a decimal, but the value returned is engineNumber's reading
            // of it as a double.
            auto number = base::Decimal::parse(text);
            if (!number)
                throw QueryError("La Clave " + text + " No es un Número");
            return engineNumber(text).toDouble();
        }
        if (def.type == store::FieldType::Date) {
            auto date = base::parseDateText(text);
            if (!date)
                throw QueryError("La Clave " + text + " No es una Fecha");
            // A date key returns a base::Date and leaves numeric false. runQuery relies on this to
            // compare day counts.
            return *date;
        }
        break;
    }
    // Any other field type, or a tag without a matching index, keeps the raw text.
    return text;
}

std::string cp1252(const std::string& utf8, std::size_t maxChars)
{
    // Truncation happens after conversion and counts Windows-1252 bytes, one per character in that
    // single-byte code page.
    std::string bytes = base::fromUtf8(utf8, base::CodePage::Cp1252);
    if (bytes.size() > maxChars)
        bytes.resize(maxChars);
    return bytes;
}

// Writes a record whose texts are already Windows-1252 bytes.
void putRecord(std::string& out, std::string_view key1, std::string_view key2,
               const std::array<std::string, kColumns>& columns, std::size_t slot)
{
    std::size_t at = out.size();
    // Appends one zero-filled record to out: two key slots of kKeySlot bytes, then kColumns slots
    // of `slot` bytes each.
    out.resize(at + 2 * kKeySlot + kColumns * slot, '\0');
    char* p = out.data() + at;
    base::putShortString(p, kKeySlot, key1);
    base::putShortString(p + kKeySlot, kKeySlot, key2);
    for (int c = 0; c < kColumns; ++c)
        base::putShortString(p + 2 * kKeySlot + slot * c, slot, columns[c]);
}

// Reads a slot as a length byte followed by that many bytes, so a slot's text never exceeds 255
// bytes.
std::string_view slotText(const char* slot)
{
    return {slot + 1, static_cast<unsigned char>(slot[0])};
}

// Holds a reference to the caller's Progress, so it must not outlive it.
struct Step
{
    const Progress& progress;
    const char* caption = kStepWait;
    int shown = -1;
    void at(int percent)
    {
        // The cancel flag is checked on every call, even when the percentage has not changed, so
        // each progress point in the loops is a cancel point.
        if (progress.cancel && progress.cancel->load(std::memory_order_relaxed))
            throw Cancelled();
        // The sink hears only changed percentages, so the calls made every 1024 rows do not repeat
        // a value.
        if (percent != shown && progress.report) {
            shown = percent;
            progress.report(caption, percent);
        }
    }
    void begin(const char* step)
    {
        caption = step;
        // With shown reset to -1, the new step always reports its 0 along with its caption.
        shown = -1;
        at(0);
    }
};

// Two-digit months and days keep date keys in calendar order as text: "2024/03" sorts before
// "2024/10".
std::string pad2(int v)
{
    return v < 10 ? "0" + std::to_string(v) : std::to_string(v);
}

} // namespace

// Every mode other than Sorted and Concentrated, Detailed included, yields "D".
const char* modeCode(Mode mode)
{
    switch (mode) {
    case Mode::Sorted:
        return "DC";
    case Mode::Concentrated:
        return "C";
    default:
        return "D";
    }
}

// Width 9 with no decimals gives "e", and width 10 gives "f". Any type not listed gives "x", the
// same letter runQuery gives an undefined column.
std::string typeLetter(char dbaseType, int decimals, int width)
{
    switch (dbaseType) {
    case 'C':
    case 'L':
    case 'M':
    case '+':
        return "c";
    case 'N':
        // Whole numbers narrow enough for an integer are integers, the rest floats.
        return decimals == 0 && width < 10 ? "e" : "f";
    case 'F':
    case 'O':
        return "f";
    case 'I':
        return "e";
    case 'Y':
        return "$";
    case 'D':
    case '@':
        return "d";
    case 'B':
        return "b";
    case 'G':
        return "g";
    default:
        return "x";
    }
}

// Truncates both keys to 100 Windows-1252 bytes, as runQuery stores them, then applies the same
// collation and record-number fallback that runQuery's sort uses for non-numeric keys.
bool sortsBefore(const std::string& key1a, std::int64_t recordA, const std::string& key1b, std::int64_t recordB)
{
    int c = compareKeys(cp1252(key1a, 100), cp1252(key1b, 100));
    if (c != 0)
        return c < 0;
    return compareRecordNumbers(recordA, recordB) < 0;
}

QueryResult runQuery(base::FileSystem& fs, const std::string& programFolder, store::Table& table,
                     const QueryDefinition& def, const Progress& progress)
{
    QueryResult result;
    Step step{progress};
    step.begin(kStepWait);
    const bool wide = def.wide;
    // The first byte of a slot holds its length, so a column carries at most slot - 1 characters.
    const std::size_t slot = wide ? kWideSlot : kNarrowSlot;
    const std::size_t size = recordSize(wide);
    const std::size_t columnChars = slot - 1;
    auto path = [&](const char* name) { return base::joinPath(programFolder, name); };
    // Work files from an earlier run are removed first, so a failed or cancelled run leaves none
    // of them behind.
    fs.makeDirectories(base::joinPath(programFolder, "tempo"));
    for (const char* name : {kConcenFile, kOrdenFile, kFinalFile})
        if (fs.exists(path(name)))
            fs.remove(path(name));

    // ---- the definition against the table ----
    const auto& fields = table.fields();
    // All field names are resolved before any record is read, so a wrong name throws QueryError
    // before the scan starts.
    const int key1 = fieldOf(table, def.key1);
    const int key2 = def.key2.empty() ? -1 : fieldOf(table, def.key2);
    // Operator 'X' turns the status filter off even when a field is named.
    const bool statusOn = !def.statusField.empty() && def.statusOp != 'X';
    const int status = statusOn ? fieldOf(table, def.statusField) : -1;
    const bool statusNumeric = statusOn && store::isNumericType(fields[status].type);
    const bool dateOn = !def.dateField.empty() && def.dateField != "f" && !(def.dateFrom.empty() && def.dateTo.empty());
    const int dateField = dateOn ? fieldOf(table, def.dateField) : -1;
    long dateFrom = 0, dateTo = 0;
    if (dateOn) {
        auto from = base::parseDateText(def.dateFrom);
        auto to = base::parseDateText(def.dateTo);
        // A bound that is given but does not parse, or parses to an empty date, throws. An empty
        // bound leaves its side open.
        if ((!def.dateFrom.empty() && (!from || from->empty())) || (!def.dateTo.empty() && (!to || to->empty())))
            throw QueryError("Solo se Aceptan Valores de Fecha");
        // Open sides become the extreme long values, so any day count passes on that side.
        dateFrom = def.dateFrom.empty() ? std::numeric_limits<long>::min() : base::dayCount(*from);
        dateTo = def.dateTo.empty() ? std::numeric_limits<long>::max() : base::dayCount(*to);
    }
    // Unused conditions keep -1 and are skipped during the scan.
    std::array<int, 3> conditionField{-1, -1, -1};
    bool anyCondition = false;
    for (int i = 0; i < 3; ++i)
        if (def.conditions[i].used()) {
            conditionField[i] = fieldOf(table, def.conditions[i].field);
            anyCondition = true;
        }

    // A column reads a plain field, an expression with its field names resolved to indexes, or
    // nothing. rate is the conversion's rate field, or -1 when there is none.
    struct Column
    {
        int field = -1;
        std::optional<Expression> expression;
        std::vector<std::pair<std::string, int>> expressionFields;
        int rate = -1;
    };
    std::array<Column, kColumns> columns;
    for (int c = 0; c < kColumns; ++c) {
        const std::string& text = def.columns[c];
        Column& column = columns[c];
        if (text.empty()) {
            result.kinds[c] = "x";
        } else if (Expression::is(text)) {
            column.expression = Expression::parse(text);
            for (const std::string& name : column.expression->fields())
                column.expressionFields.emplace_back(name, fieldOf(table, name));
            result.kinds[c] = "f";
        } else {
            column.field = fieldOf(table, text);
            const store::FieldDef& f = fields[column.field];
            result.kinds[c] = typeLetter(static_cast<char>(f.type), f.decimals, f.width);
        }
        // The override to "c" comes after type detection, which also keeps the column out of the
        // summing step.
        if (!text.empty() && def.ownKind[c])
            result.kinds[c] = "c";
        if (!text.empty() && def.conversions[c].given())
            column.rate = fieldOf(table, def.conversions[c].rateField);
    }

    // ---- reading ----
    std::string concen;
    {
        // The buffer's first record is the type record: both keys are empty and each column holds
        // its type letter.
        std::array<std::string, kColumns> letters;
        for (int c = 0; c < kColumns; ++c)
            letters[c] = result.kinds[c];
        putRecord(concen, "", "", letters, slot);
    }
    std::array<std::string, kColumns> endColumns;
    endColumns.fill("0");

    // With an empty table, the concentrated file holds only the type record, the final file is
    // empty and the ordered file is not written. resultRecords stays 0.
    if (table.recordCount() == 0) {
        writeEncoded(fs, path(kConcenFile), concen);
        writeEncoded(fs, path(kFinalFile), "");
        return result;
    }

    // The destructor cancels the key range on every exit, exceptions included. Its own failure is
    // swallowed, because a destructor that throws during unwinding ends the program.
    struct RangeGuard
    {
        store::Table& table;
        ~RangeGuard()
        {
            try {
                table.cancelRange();
            } catch (...) {
                // The cursor reports its failure at its next use.
            }
        }
    } guard{table};
    // The range is applied only when both ends are given. A reversed range is dropped, not
    // swapped, and the whole table is read.
    if (!def.rangeFrom.empty() && !def.rangeTo.empty()) {
        bool numeric = false;
        store::Value from = keyValue(table, def.rangeFrom, numeric);
        store::Value to = keyValue(table, def.rangeTo, numeric);
        // Numbers compare as doubles and dates as day counts. Any other key compares with the byte
        // order of std::string, not the collation.
        bool ordered =
            numeric ? std::get<double>(from) <= std::get<double>(to)
                    : (std::holds_alternative<base::Date>(from)
                           ? base::dayCount(std::get<base::Date>(from)) <= base::dayCount(std::get<base::Date>(to))
                           : def.rangeFrom <= def.rangeTo);
        if (ordered)
            table.setRange(from, to);
        else
            table.cancelRange();
    } else {
        table.cancelRange();
    }

    step.begin(kStepRead);
    // At least 1, to avoid a division by zero. Because this is the whole table's count, a range
    // can leave the percentage short of 100 until the final at(100).
    const std::int64_t total = std::max<std::int64_t>(1, table.recordCount());
    std::int64_t seen = 0;
    std::array<std::string, kColumns> values;
    // A field read by several columns and expressions of a row is read once.
    std::vector<std::string> textCache(fields.size());
    std::vector<char> cached(fields.size(), 0);
    auto fieldText = [&](int index) -> const std::string& {
        if (!cached[index]) {
            textCache[index] = table.getText(index);
            cached[index] = 1;
        }
        return textCache[index];
    };
    for (table.first(); !table.eof(); table.next()) {
        // The cache is cleared for every record, so values never carry over between rows.
        std::fill(cached.begin(), cached.end(), 0);
        // Progress is reported on every 1024th record: at 2048 of 4096 records it reports 50.
        if ((++seen & 1023) == 0)
            step.at(static_cast<int>(std::min<std::int64_t>(100, seen * 100 / total)));
        if (statusOn) {
            std::string text = trimmed(fieldText(status));
            // A number field compares by value: a balance stored as "0.00" is the status "0".
            bool pass = statusNumeric
                            ? conditionHolds("ftFloat", text, def.statusOp == '!' ? 'X' : def.statusOp, def.statusValue)
                            : statusHolds(text, def.statusOp, def.statusValue);
            if (!pass)
                continue;
        }
        if (dateOn) {
            // A blank date becomes the lowest long, so it passes only when the from side is open
            // (dateFrom is then also the lowest) and its day is not above dateTo.
            long day =
                table.isBlank(dateField) ? std::numeric_limits<long>::min() : base::dayCount(table.getDate(dateField));
            if (day < dateFrom || day > dateTo)
                continue;
        }
        if (anyCondition) {
            bool pass = true;
            // Stops at the first failing condition. Unused slots leave pass unchanged.
            for (int i = 0; i < 3 && pass; ++i) {
                const Condition& cond = def.conditions[i];
                if (conditionField[i] >= 0)
                    pass = conditionHolds(cond.typeName, trimmed(fieldText(conditionField[i])), cond.op, cond.value);
            }
            if (!pass)
                continue;
        }
        std::string k1;
        // A date key is built year first: "2024", "2024/03" or "2024/03/15" by kind. A blank date
        // leaves it empty.
        if (def.key1Kind == KeyKind::Field) {
            k1 = trimmed(fieldText(key1));
        } else if (!table.isBlank(key1)) {
            base::Date d = table.getDate(key1);
            k1 = std::to_string(d.year);
            if (def.key1Kind != KeyKind::Year)
                k1 += "/" + pad2(d.month);
            if (def.key1Kind == KeyKind::Day)
                k1 += "/" + pad2(d.day);
        }
        // An empty key becomes "N.A." and so forms a group of its own.
        if (k1.empty())
            k1 = "N.A.";
        std::string k2 = key2 >= 0 ? trimmed(fieldText(key2)) : std::string();
        for (int c = 0; c < kColumns; ++c) {
            const Column& column = columns[c];
            std::string value;
            if (column.expression) {
                // The evaluator asks for fields by name and the lookup searches this column's
                // list. A name it does not hold yields an empty text.
                value = generalNumber(column.expression->evaluate([&](const std::string& name) {
                    for (const auto& [n, index] : column.expressionFields)
                        if (n == name)
                            return fieldText(index);
                    return std::string();
                }));
            } else if (column.field >= 0) {
                value = trimmed(fieldText(column.field));
            } else {
                value = "0";
            }
            // The conversion combines the column's value with the rate field's number by the
            // column's spec, and the result is formatted again as a number.
            if (column.rate >= 0)
                value = generalNumber(
                    combine(engineNumber(value), def.conversions[c].spec, engineNumber(fieldText(column.rate))));
            // Truncated to slot - 1 bytes, so the text fits after the length byte.
            values[c] = cp1252(value, columnChars);
        }
        putRecord(concen, cp1252(k1, 100), cp1252(k2, 100), values, slot);
        ++result.rowsRead;
    }
    // An end record with key "*" and "0" in every column closes the buffer.
    putRecord(concen, "*", "", endColumns, slot);
    step.at(100);
    writeEncoded(fs, path(kConcenFile), concen);

    // Detailed mode copies the buffer as it stands, so resultRecords is rowsRead + 2, counting the
    // type record and the end record.
    if (def.mode == Mode::Detailed) {
        writeEncoded(fs, path(kFinalFile), concen);
        result.resultRecords = static_cast<std::int64_t>(concen.size() / size);
        return result;
    }

    // ---- sorting ----
    step.begin(kStepSort);
    // count includes the type record and the end record. The sort moves 32-bit positions, not the
    // records themselves.
    const std::size_t count = concen.size() / size;
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // Keys are compared in place, in the records' bytes; record numbers as their decimal text.
    // Keys of a number field (document numbers) go in the order of their values: as texts a
    // consecutive report would run 1, 10, 100, 2. Texts that are no number (the type record, the
    // end record, "N.A.") keep the text order before them.
    const bool numericKey = def.key1Kind == KeyKind::Field && store::isNumericType(fields[key1].type);
    std::vector<std::optional<base::Money>> keyNumbers;
    if (numericKey) {
        keyNumbers.resize(count);
        for (std::size_t r = 0; r < count; ++r) {
            std::string_view key = slotText(concen.data() + r * size);
            // The type record, the end record and "N.A." are not parsed. A key that fails to parse
            // is also left without a number.
            if (!key.empty() && key != "*" && key != "N.A.")
                keyNumbers[r] = base::Money::parse(key);
        }
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (numericKey) {
            const auto& x = keyNumbers[a];
            const auto& y = keyNumbers[b];
            // A key without a number sorts before a key with one. Two keys without numbers fall
            // through to the collation below.
            if (x.has_value() != y.has_value())
                return y.has_value();
            // Equal numbers fall to the buffer positions compared as text: position 10 sorts
            // before position 2.
            if (x && *x != *y)
                return *x < *y;
            if (x)
                return compareRecordNumbers(a, b) < 0;
        }
        int c = compareKeys(slotText(concen.data() + static_cast<std::size_t>(a) * size),
                            slotText(concen.data() + static_cast<std::size_t>(b) * size));
        if (c != 0)
            return c < 0;
        return compareRecordNumbers(a, b) < 0;
    });
    // The sort counts as half of this step, and writing the ordered file as the other half.
    step.at(50);
    // "\tempo\orden.tmp" is written from the read records in their sorted order, a block at a time,
    // followed by three end records; it is never copied whole in memory.
    std::string endBytes;
    putRecord(endBytes, "*", "", endColumns, slot);
    // The sorted records are followed by three copies of one end record.
    const std::size_t records = count + 3;
    // Positions past count all return the single end record, so the trailing copies share its
    // bytes.
    auto recordAt = [&](std::size_t r) -> const char* {
        return r < count ? concen.data() + static_cast<std::size_t>(order[r]) * size : endBytes.data();
    };
    auto writeSorted = [&](const std::string& file) {
        fs.makeDirectories(base::parentFolder(file));
        auto out = fs.open(file, base::OpenMode::Create);
        // Writes go out in blocks of about 1 MiB. The extra `size` reserved lets the record that
        // crosses the threshold be appended without a reallocation. The last block is written
        // however small it is.
        constexpr std::size_t kBlock = 1 << 20;
        std::string block;
        block.reserve(kBlock + size);
        std::uint64_t at = 0;
        for (std::size_t r = 0; r < records; ++r) {
            block.append(recordAt(r), size);
            if (block.size() >= kBlock || r + 1 == records) {
                out->writeAt(at, block.data(), block.size());
                at += block.size();
                block.clear();
            }
        }
        out->flush();
    };
    writeSorted(path(kOrdenFile));
    step.at(100);

    if (def.mode == Mode::Sorted) {
        // Sorted mode writes the final file as a second, identical copy of the ordered file.
        writeSorted(path(kFinalFile));
        result.resultRecords = static_cast<std::int64_t>(records);
        return result;
    }

    // ---- totalling ----
    step.begin(kStepTotal);
    // Only "f" and "e" columns are added up. Every other column keeps the value of the group's
    // first record.
    std::array<bool, kColumns> summable{};
    for (int c = 0; c < kColumns; ++c)
        summable[c] = result.kinds[c] == "f" || result.kinds[c] == "e";
    // An empty or unparsable column counts as zero. A text column therefore shows the group's
    // first record as zero unless that text parses as a number.
    auto numberAt = [&](const char* record, int c) {
        std::string_view text = slotText(record + 2 * kKeySlot + slot * c);
        if (text.empty())
            return base::Money{};
        auto value = base::Money::parse(text);
        return value ? *value : base::Money{};
    };
    std::string final;
    // Every column's total starts from the group's first record.
    const char* group = recordAt(0);
    std::array<base::Money, kColumns> sums;
    for (int c = 0; c < kColumns; ++c)
        sums[c] = numberAt(group, c);
    std::array<std::string, kColumns> texts;
    for (std::size_t r = 1; r < records; ++r) {
        if ((r & 1023) == 0)
            step.at(static_cast<int>(r * 100 / records));
        const char* record = recordAt(r);
        // Group boundaries compare the key 1 bytes exactly, not through the collation.
        if (slotText(record) == slotText(group)) {
            for (int c = 0; c < kColumns; ++c)
                if (summable[c])
                    sums[c] += numberAt(record, c);
            continue;
        }
        // A group is written only when a record with another key follows, so the group still open
        // after the last record is never written. The trailing "*" records make sure the group
        // before them is written.
        for (int c = 0; c < kColumns; ++c)
            texts[c] = generalNumber(sums[c]);
        // Key 2 comes from the group's first record. group points into the buffer or into
        // endBytes, and both live until the function returns.
        putRecord(final, slotText(group), slotText(group + kKeySlot), texts, slot);
        group = record;
        for (int c = 0; c < kColumns; ++c)
            sums[c] = numberAt(group, c);
    }
    step.at(100);
    writeEncoded(fs, path(kFinalFile), final);
    // resultRecords counts only the written groups.
    result.resultRecords = static_cast<std::int64_t>(final.size() / size);
    return result;
}

} // namespace reports
