#include "formats/amountwords.h"

#include "base/codepage.h"

#include <cstdint>
#include <stdexcept>

namespace formats {

namespace {

constexpr std::int64_t kLargest = 2147483647;

const char* const kHundreds[] = {"",
                                 " ciento",
                                 " doscientos",
                                 " trescientos",
                                 " cuatrocientos",
                                 " quinientos",
                                 " seiscientos",
                                 " setecientos",
                                 " ochocientos",
                                 " novecientos"};
const char* const kTens[] = {"",           "",         "",         " treinta", " cuarenta",
                             " cincuenta", " sesenta", " setenta", " ochenta", " noventa"};
// The irregular words of 10 to 29 ("ventitres" is the spelling invoices have always carried).
const char* const kTenToTwentyNine[] = {" diez",        " once",       " doce",        " trece",      " catorce",
                                        " quince",      " dieciseis",  " diecisiete",  " dieciocho",  " diecinueve",
                                        " veinte",      " veintiun",   " veintidos",   " ventitres",  " veinticuatro",
                                        " veinticinco", " veintiseis", " veintisiete", " veintiocho", " veintinueve"};
const char* const kUnitsAfterTens[] = {"",         " y un",   " y dos",   " y tres", " y cuatro",
                                       " y cinco", " y seis", " y siete", " y ocho", " y nueve"};
const char* const kUnits[] = {"", " un", " dos", " tres", " cuatro", " cinco", " seis", " siete", " ocho", " nueve"};

// Words of one group of three digits; groups count from the right: 1 units, 2 thousands,
// 3 millions, 4 thousands of millions.
std::string groupWords(int v, int group)
{
    int h = v / 100;
    int r = v % 100;
    int t = r / 10;
    int u = r % 10;
    std::string out;
    out += (v == 100 && group >= 1 && group <= 3) ? " cien" : kHundreds[h];
    if (r >= 30)
        out += kTens[t];
    if (r >= 10 && r <= 29)
        out += kTenToTwentyNine[r - 10];
    if (r >= 31)
        out += kUnitsAfterTens[u];
    if (r <= 9)
        out += kUnits[u];
    // The millions group names its scale even when empty: 1,000,000,000 reads "un mil millones".
    if (group == 2 && v > 0)
        out += " mil";
    else if (group == 3)
        out += v == 1 ? " millón" : " millones";
    else if (group == 4)
        out += " mil";
    return out;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

CurrencyWords pesoWords()
{
    return {"peso", "de pesos", "pesos", "M.N."};
}

CurrencyWords limitCurrencyWords(CurrencyWords words)
{
    for (std::string* w : {&words.singular, &words.afterMillions, &words.plural, &words.suffix})
        *w = base::utf8Left(*w, 30);
    return words;
}

std::string amountInWords(const base::Decimal& amount, const CurrencyWords& words)
{
    base::Decimal cents = amount.rounded(2);
    if (cents.negative && !cents.isZero())
        throw std::range_error("importe negativo");
    if (cents.integer.size() > 10)
        throw std::range_error("importe fuera de rango");
    std::int64_t n = cents.integer.empty() ? 0 : std::stoll(cents.integer);
    if (n > kLargest)
        throw std::range_error("importe fuera de rango");

    std::string text;
    int group = 1;
    for (std::int64_t rest = n; rest > 0; rest /= 1000, ++group)
        text = groupWords(static_cast<int>(rest % 1000), group) + text;
    if (n == 0)
        text = "cero ";

    const std::string& currency = n == 1 ? words.singular : endsWith(text, "ones") ? words.afterMillions : words.plural;
    text += " " + currency + " " + cents.fraction + "/100 " + words.suffix;
    // Only a to z change: accented letters keep their case ("MILLóN"), as the printed texts show.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return "(" + text + ")";
}

std::string amountInWords(double amount, const CurrencyWords& words)
{
    return amountInWords(base::Decimal::fromDouble(amount), words);
}

} // namespace formats
