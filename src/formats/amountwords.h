#pragma once
// The total of a document in letters, the way Mexican invoices print it:
//   ( UN MIL CIEN PESOS 25/100 M.N.)
// The integer part in Spanish words, the currency name, the cents over 100 and a suffix, upper
// case and in parentheses. Every group word begins with a blank, hence the blank after "(".
#include "base/money.h"

#include <string>

namespace formats {

// The four words a currency lends to the amount in words.
struct CurrencyWords
{
    std::string singular;      // after exactly one unit: "peso"
    std::string afterMillions; // after a whole number of millions: "de pesos"
    std::string plural;        // any other amount: "pesos"
    std::string suffix;        // after the cents: "M.N."
};

// How the words are spelt. Traditional is what printed documents have always carried and stays
// the default: "( UN MIL VENTITRES PESOS 00/100 M.N.)", "( UN MILLóN PESOS 00/100 M.N.)". Standard
// is the spelling of the Spanish grammar, chosen per company: "(MIL VEINTITRÉS PESOS 00/100 M.N.)",
// "(UN MILLÓN DE PESOS 00/100 M.N.)": accents on dieciséis, veintiún, veintidós, veintitrés and
// veintiséis, "mil" without "un", "de" after a whole number of millions also after "millón", every
// letter upper case, and single blanks without the blank after "(".
enum class Spelling
{
    Traditional,
    Standard,
};

// The national currency, used when a caller has no currency record at hand.
CurrencyWords pesoWords();

// Each word cut at 30 characters, as the currency record holds them.
CurrencyWords limitCurrencyWords(CurrencyWords words);

// The amount is first rounded to cents. Throws std::range_error for a negative amount or one whose
// integer part does not fit a signed 32-bit value (the caller's line fails).
std::string amountInWords(const base::Decimal& amount, const CurrencyWords& words,
                          Spelling spelling = Spelling::Traditional);
std::string amountInWords(double amount, const CurrencyWords& words, Spelling spelling = Spelling::Traditional);

} // namespace formats
