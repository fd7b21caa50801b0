#pragma once
// The Mexican tax registry key (RFC) and population registry key (CURP): their shape, the date
// inside them and their check digit, as the tax and population authorities publish them.
//
// RFC, 12 characters for a company (persona moral) or 13 for a person (persona física):
//
//   POSITIONS  WHAT
//   1-3 / 1-4  letters of the name (A-Z, Ñ, &)
//   next 6     date of birth or incorporation, YYMMDD
//   next 2     homoclave (letters and digits)
//   last       check digit: 0-9 or A
//
// CURP, 18 characters:
//
//   POSITION   WHAT
//   1-4        letters of the name (the second a vowel, or X)
//   5-10       date of birth, YYMMDD
//   11         sex: H, M (or X)
//   12-13      state of birth (two letters of the official list; NE born abroad)
//   14-16      inner consonants of the names
//   17         a digit for those born before 2000, a letter from 2000 on
//   18         check digit 0-9
//
// Texts are UTF-8. Lower case is read as upper case, and blanks or hyphens between the parts
// ("GODE-561231-GR8") are left out, as people often write them.
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Why `text` is no valid RFC, in words for the person; nullopt when it is valid. The generic
// RFCs of the public at large (XAXX010101000) and of foreigners (XEXX010101000) are valid.
std::optional<std::string> rfcProblem(std::string_view text);
// Why `text` is no valid CURP; nullopt when it is valid.
std::optional<std::string> curpProblem(std::string_view text);

// The check digit of an RFC given without it: 11 characters (a company) or 12 (a person), in
// upper case ASCII, '&' or "Ñ". '?' when a character has no value in the table.
char rfcCheckDigit(std::string_view withoutCheck);
// The check digit of the first 17 characters of a CURP; '?' when a character has no value.
char curpCheckDigit(std::string_view first17);

} // namespace base
