/*
 * Picks the table kind by name: a name ending in .db, in any letter case, is an SQLite scratch
 * table. Anything else is a dBase file, which gains .dbf when its file name has no dot. Values are
 * copied field by field between tables of either kind. Locate matching compares numbers within a
 * small tolerance and text after trimming trailing blanks.
 */
#include "store/table.h"

#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"
#include "store/dbftable.h"
#include "store/keyexpr.h"
#include "store/scratch.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace store {

namespace {

bool isScratchName(const std::string& name)
{
    std::string lower = base::toLowerAscii(name);
    // Example: Arqueo.DB lowers to arqueo.db and is scratch; Cliente.dbf is not.
    return lower.size() >= 3 && lower.compare(lower.size() - 3, 3, ".db") == 0;
}

// A dBase table named without its extension ("Cliente") is its ".dbf" file.
std::string withExtension(const std::string& name)
{
    // Only the last path part counts, so datos.v2/Cliente still becomes datos.v2/Cliente.dbf.
    std::string leaf = base::fileName(name);
    return leaf.find('.') == std::string::npos ? name + ".dbf" : name;
}

std::string trimRight(std::string s)
{
    // All blanks: find_last_not_of gives npos, npos + 1 wraps to 0, and everything is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

bool textMatches(std::string fieldText, std::string wanted, const LocateOptions& options)
{
    fieldText = trimRight(std::move(fieldText));
    if (!options.partial) // a prefix keeps its blanks: "JUAN " must not find "JUANA"
        wanted = trimRight(std::move(wanted));
    if (options.caseInsensitive) {
        fieldText = upperUtf8(fieldText);
        wanted = upperUtf8(wanted);
    }
    // Partial is a prefix test (JUAN finds JUANA); otherwise the whole trimmed values must be
    // equal.
    return options.partial ? fieldText.compare(0, wanted.size(), wanted) == 0 : fieldText == wanted;
}

std::optional<double> parseNumber(const std::string& text)
{
    auto d = base::Decimal::parse(text);
    if (!d)
        return std::nullopt;
    // The value goes to from_chars as Decimal's own normalized text; text that Decimal rejects
    // gives no number.
    std::string normal = d->toString();
    double v = 0;
    std::from_chars(normal.data(), normal.data() + normal.size(), v);
    return v;
}

// Stored numbers went through decimal text (dBase) or ten-thousandths (money): equal within the
// last bits of a double.
bool sameNumber(double a, double b)
{
    // The tolerance is relative, or absolute when |b| is below 1: for b = 1234.5, values within
    // about 1.2e-6 are equal.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// The definition a table of the other kind can hold: dBase files have no money type.
TableDef definitionFor(const std::string& destName, TableDef def)
{
    if (!isScratchName(destName))
        for (FieldDef& f : def.fields)
            if (f.type == FieldType::Money)
                f = {f.name, FieldType::Numeric, 20, 4};
    return def;
}

void copyRecord(const Table& from, Table& to)
{
    // Fields are matched by position, so both tables need the same layout; blank source fields
    // keep the appended record's values.
    for (std::size_t i = 0; i < from.fields().size(); ++i)
        if (!from.isBlank(static_cast<int>(i)))
            copyFieldValue(from, static_cast<int>(i), to, static_cast<int>(i));
}

} // namespace

bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Money:
        return true;
    default:
        return false;
    }
}

void copyFieldValue(const Table& from, int fromField, Table& to, int toField)
{
    if (from.isBlank(fromField)) {
        to.clear(toField);
        return;
    }
    switch (from.fields().at(static_cast<std::size_t>(fromField)).type) {
    case FieldType::Date:
    case FieldType::Timestamp:
        to.setDate(toField, from.getDate(fromField));
        return;
    case FieldType::Logical:
        to.setLogical(toField, from.getLogical(fromField));
        return;
    // Integer types go through int64 so large values stay exact; other numeric types go through
    // double, and the rest go through text.
    case FieldType::Long:
    case FieldType::AutoInc:
        to.setInteger(toField, from.getInteger(fromField));
        return;
    default:
        if (isNumericType(from.fields()[static_cast<std::size_t>(fromField)].type))
            to.setNumber(toField, from.getNumber(fromField));
        else
            to.setText(toField, from.getText(fromField));
    }
}

int Table::fieldIndexOrThrow(const std::string& name) const
{
    int index = fieldIndex(name);
    if (index < 0)
        throw Error(Error::Kind::UnknownField, "No existe el campo " + name + " en la tabla " + base::fileName(path()));
    return index;
}

bool fieldMatches(const Table& table, int field, const Value& value, const LocateOptions& options)
{
    bool numeric = isNumericType(table.fields()[static_cast<std::size_t>(field)].type);
    // An empty value matches only blank fields.
    if (std::holds_alternative<std::monostate>(value))
        return table.isBlank(field);
    if (const auto* number = std::get_if<double>(&value)) {
        if (numeric)
            return sameNumber(table.getNumber(field), *number);
        // A number looked for in a text field matches only when that text parses as a number.
        auto have = parseNumber(table.getText(field));
        return have && sameNumber(*have, *number);
    }
    if (const auto* date = std::get_if<base::Date>(&value))
        return table.getDate(field) == *date;
    if (const auto* flag = std::get_if<bool>(&value))
        return table.getLogical(field) == *flag;
    const std::string& text = std::get<std::string>(value);
    // Exact text against a numeric field compares as numbers, so 5 finds 5.00, and a blank field
    // never matches. Text that does not parse falls through to text comparison.
    if (numeric && !options.partial)
        if (auto wanted = parseNumber(text))
            return !table.isBlank(field) && sameNumber(table.getNumber(field), *wanted);
    return textMatches(table.getText(field), text, options);
}

std::unique_ptr<Table> openTable(base::FileSystem& fs, const std::string& folder, const std::string& name,
                                 const OpenOptions& options)
{
    bool scratch = isScratchName(name);
    std::string path = base::resolveCaseInsensitive(fs, folder, scratch ? name : withExtension(name));
    // A directory with the table's name counts as missing.
    if (!fs.exists(path) || fs.isDirectory(path))
        throw Error(Error::Kind::MissingFile, "No se encuentra el archivo " + path);
    return scratch ? openScratchTable(fs, path, options) : openDbfTable(fs, path, options);
}

std::unique_ptr<Table> createTable(base::FileSystem& fs, const std::string& folder, const std::string& name,
                                   const TableDef& definition)
{
    bool scratch = isScratchName(name);
    // An existing file of another letter case is the same table: replace it, not add a second one.
    std::string path = base::resolveCaseInsensitive(fs, folder, scratch ? name : withExtension(name));
    return scratch ? createScratchTable(fs, path, definition) : createDbfTable(fs, path, definition);
}

void copyTable(Table& source, base::FileSystem& fs, const std::string& destFolder, const std::string& destName,
               std::optional<std::int64_t> limit)
{
    // A pending edit is posted first, so the copy includes it.
    if (source.state() != EditState::Browse)
        source.post();
    std::int64_t saved = source.recNo();
    auto dest = createTable(fs, destFolder, destName, definitionFor(destName, source.definition()));
    bool have;
    // With a limit, copying starts at the current record (recNo 0 means none, so nothing is
    // copied); without one, it starts at the first.
    if (limit) {
        have = source.recNo() != 0;
    } else {
        source.first();
        have = !source.eof();
    }
    // Stops at the limit or the source's end, whichever comes first.
    for (std::int64_t copied = 0; have && (!limit || copied < *limit); ++copied) {
        dest->append();
        copyRecord(source, *dest);
        dest->post();
        source.next();
        have = !source.eof();
    }
    dest->close();
    // The source goes back to its saved record; with none saved, it stays where the copy ended.
    if (saved != 0)
        source.goTo(saved);
}

} // namespace store
