#pragma once
// A table's fields as the field catalogue describes them for the query windows: the records
// 50t+1..50t+49 of "confcamp.cmp", t being the table's entry number, skipping those whose
// description is empty or "No Disponible". Each entry carries the four items of kinds 1 to 4:
// field name, description, type name ("ftString", "ftFloat", "ftSmallint", "ftDate", ...) and
// the item the catalogue keeps at offset 63 (the width in the shipped catalogue).
#include <string>
#include <vector>

namespace shell {
class Session;
}

namespace sql {

struct FieldEntry
{
    std::string name;        // kind 1
    std::string description; // kind 2
    std::string type;        // kind 3
    std::string item4;       // kind 4
};

// The entries of a table file ("cliente.dbf"); none when the catalogue is missing or does not
// know the table. A damaged catalogue is reported through the session and gives what was read
// before the damage.
std::vector<FieldEntry> catalogueEntries(shell::Session& session, const std::string& tableFile);

// How a condition value must look for a field's type name: "ftSmallint" (and the other whole
// number types) a whole number, "ftFloat" (and currency) a number, "ftDate" a text ending in a
// digit or "/", anything else any text.
bool valueSuitsType(const std::string& type, const std::string& value);
bool isDateType(const std::string& type);
bool isNumberType(const std::string& type);

} // namespace sql
