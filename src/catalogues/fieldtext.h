#pragma once
// How a field of a table reads and writes as the text of an editor or a grid cell: characters as
// they are (trailing blanks dropped), numbers with the field's decimals, dates as "dd/MM/yyyy";
// a field a screen shows as an amount reads "$1,500.00".
// Every catalogue editor and every grid goes through these, so a value looks the same everywhere.
#include "store/table.h"

#include <optional>
#include <string>

namespace catalogues {

// The text a person sees for field `field` of the current record ("" for a blank value).
std::string displayText(const store::Table& table, int field);
// An amount field as the screens show it ("$1,500.00"; "" for a blank value), and the characters
// its longest form takes ("-$999,999,999.99").
std::string amountText(const store::Table& table, int field);
constexpr int kAmountWidth = 16;
// The plain number ("1500.5") of an amount typed in its screen form or as a number ("" for a blank
// text); nullopt when the text is no amount.
std::optional<std::string> amountValue(const std::string& text);
// Reads `text` as a value of the field's type and assigns it to the record in edit state. False,
// with nothing assigned, when the text is no value of that type (letters in a number, a day that
// does not exist). An empty text blanks the field.
bool assignText(store::Table& table, int field, const std::string& text);
// The value a search or a lookup hands the engine for a typed text in that field: text as typed,
// a number for numeric fields, a date for date fields; nullopt when the text is no such value.
std::optional<store::Value> searchValue(const store::FieldDef& field, const std::string& text);
// Characters an editor of the field takes, so that nothing typed is cut when it is stored: the
// width the table declares, 10 for a date ("dd/MM/yyyy"); 0 (no limit) for a memo.
int editWidth(const store::FieldDef& field);
// "dd/MM/yyyy" with an existing day; nullopt otherwise.
std::optional<base::Date> parseDate(const std::string& text);
// Blanks at the end cut off (dBase pads character fields with them).
std::string trimRight(std::string text);

} // namespace catalogues
