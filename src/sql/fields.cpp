/*
 * Reads a table's field entries from the field catalogue in the program folder, and checks how a
 * condition value must look for a field type name. catalogueEntries finds the table's entry
 * number, then reads items 2, 1, 3 and 4 of each record in that table's block; the type checks use
 * the two private digit scanners below.
 */
#include "sql/fields.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/fieldcatalog.h"
#include "shell/session.h"

#include <cctype>

namespace sql {

namespace {
// A table's block is 50 records wide, but only the 49 records after the block's start are read:
// for t = 2 that is records 101 to 149.
constexpr int kBlock = 50;
constexpr int kFields = 49;
constexpr const char* kUnavailable = "No Disponible";

// True for an optional sign followed by one or more digits: "-12" passes, but "-", "", blanks and
// a point do not.
bool wholeNumber(const std::string& v)
{
    std::size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
    if (i >= v.size())
        return false;
    for (; i < v.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(v[i])))
            return false;
    return true;
}

// An optional sign, then digits with at most one point and at least one digit anywhere: ".5" and
// "5." pass, "." and "1.2.3" do not.
bool number(const std::string& v)
{
    std::size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
    bool digits = false, point = false;
    for (; i < v.size(); ++i) {
        char c = v[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}
} // namespace

std::vector<FieldEntry> catalogueEntries(shell::Session& session, const std::string& tableFile)
{
    std::vector<FieldEntry> out;
    base::FileSystem& fs = session.fs;
    std::string catalogue = base::resolveCaseInsensitive(fs, session.programFolder(), config::kFieldCatalogFile);
    if (!fs.exists(catalogue))
        return out;
    try {
        int t = config::fieldCatalogTableNumber(fs, catalogue, base::toLowerAscii(tableFile));
        if (t < 0)
            return out;
        // Entries are pushed as they are read, so an IoError part way through keeps the entries
        // read before it.
        for (int r = t * kBlock + 1; r < t * kBlock + 1 + kFields; ++r) {
            FieldEntry e;
            e.description = config::fieldCatalogItem(fs, catalogue, r, 2);
            e.name = config::fieldCatalogItem(fs, catalogue, r, 1);
            // An empty description reads back as the field name: both empty is an empty entry.
            if (e.description.empty() || e.description == kUnavailable || e.name.empty())
                continue;
            e.type = config::fieldCatalogItem(fs, catalogue, r, 3);
            e.item4 = config::fieldCatalogItem(fs, catalogue, r, 4);
            out.push_back(std::move(e));
        }
    } catch (const base::IoError& e) {
        // A catalogue that ends inside the table's block ends the list there; a damaged one is
        // said.
        std::string what = e.what();
        if (what.find("dañado") != std::string::npos)
            session.message(what);
    }
    return out;
}

bool isDateType(const std::string& type)
{
    return type == "ftDate" || type == "ftDateTime";
}

bool isNumberType(const std::string& type)
{
    return type == "ftSmallint" || type == "ftInteger" || type == "ftWord" || type == "ftFloat" ||
           type == "ftCurrency" || type == "ftBCD" || type == "ftAutoInc" || type == "ftLargeint";
}

bool valueSuitsType(const std::string& type, const std::string& value)
{
    if (type == "ftSmallint" || type == "ftInteger" || type == "ftWord" || type == "ftAutoInc" || type == "ftLargeint")
        return wholeNumber(value);
    if (type == "ftFloat" || type == "ftCurrency" || type == "ftBCD")
        return number(value);
    if (isDateType(type))
        return !value.empty() && (std::isdigit(static_cast<unsigned char>(value.back())) || value.back() == '/');
    return true;
}

} // namespace sql
