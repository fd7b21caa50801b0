#pragma once
// Small routines every window uses: the message box rule, number and date checks, month names,
// comparison codes, the regional formats the program fixes for itself.
#include <optional>
#include <string>

namespace shell {

class Ui;

// The "Mensaje" box: a text shorter than ten characters gets nine blanks appended; showing it
// sounds the system alert and 101 plain beeps.
void showMessage(Ui& ui, const std::string& text);
// The text as the box shows it.
std::string messageText(const std::string& text);

// An amount with the picture "###########0.00" (halves away from zero).
std::string formatAmount(double amount);
// An amount as the screens show it: "$" and the picture "###,###,##0.00" ("$1,500.00"), the
// digits padded with blanks on the left to `digitsWidth` characters ("$      1,500.00" for 14).
std::string screenAmount(double amount, std::size_t digitsWidth = 0);
// The amount of a text typed as one: the screen form ("$1,500.00", "-$3.50") or a plain number
// ("1500.5"); nullopt for anything else.
std::optional<double> parseScreenAmount(const std::string& text);
// 'a'..'z' (and the other characters between 'A' and 'z') upper-cased; others unchanged.
char toUpperLetter(char c);
// The text's integer value, or -1 when it is not a valid integer.
long long parseInteger(const std::string& text);
// Strict conversion used for the Usuario label: nullopt unless the whole text is an integer.
std::optional<long long> strictInteger(const std::string& text);
// For a non-empty text: its last character is a digit.
bool allDigits(const std::string& text);
// For a non-empty text: its last character is a digit or '.'.
bool digitsOrPoint(const std::string& text);
// A ten-character "dd/mm/yyyy" text: parts 1-2, 4-5, 7-10 are integers ('_' at 7 and 8 read as
// '0') and the year is not negative. No range check of day or month.
bool dateTextCheck(const std::string& text);
// "=" 61, "<" 60, ">" 62, "<>" 88, "<=" 89, ">=" 90, "&" 87; other texts leave `code` as it is.
void comparisonCode(const std::string& op, int& code);
// 1..12 → "Enero".."Diciembre" ("julio" in lower case, as stored reports expect); others leave
// `target` unchanged.
void monthName(int month, std::string& target);
// The engine's field type number → 'c', 'e', 'w', 'f', '$', 'd', 'b', 'g' or 'x'.
char fieldTypeLetter(int engineType);

} // namespace shell
