#pragma once
// The typed conditions of a query and the checks of their values, once for the conditions dialog,
// the command line and the engine.
#include <optional>
#include <string>

namespace reports {

// Operator characters the query takes: "=" equal, "<" less, ">" greater, "X" not equal,
// "Y" less or equal, "Z" greater or equal.
struct Condition
{
    std::string field = "X"; // "X" = unused
    char op = '=';
    std::string value;
    std::string typeName = "ftString"; // from the field catalogue: ftString, ftDate, ftFloat, ftInteger
    bool used() const { return !field.empty() && field != "X"; }
};

// The operators as the dialog shows them ("=", "<", ">", "<>", "<=", ">=") and their characters.
std::optional<char> operatorCode(const std::string& shown);
std::string operatorText(char code);

// The message for a value the field's type does not take, or nothing:
// "Solo se Aceptan Valores Numéricos" (ftFloat), "Solo se Aceptan Valores Numéricos Enteros"
// (ftInteger), "Solo se Aceptan Valores de Fecha" (ftDate).
std::optional<std::string> valueProblem(const std::string& typeName, const std::string& value);

// Whether `left` (the record's field text) stands in the relation `op` to `right` (the
// condition's value), compared by type: dates as dates (an empty one counts as 01/01/1980),
// ftFloat and ftInteger as numbers (no number counts as 0), anything else as texts in
// character-code order. An unknown operator holds nothing.
bool conditionHolds(const std::string& typeName, const std::string& left, char op, const std::string& right);

// The status filter: "=", "!", "<", ">" compare texts; "X" is no filter.
bool statusHolds(const std::string& fieldText, char op, const std::string& value);

// The type name a dBase field has when the field catalogue does not give one.
std::string typeNameOf(char dbaseType, int decimals);

} // namespace reports
