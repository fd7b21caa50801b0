/*
 * Spells a rounded amount in Spanish words in two ways. The traditional path splits the integer
 * into groups of three digits from the right, spells each one with groupWords and puts it in
 * front, then upper-cases only ASCII letters. The standard path splits millions from the rest,
 * builds a word list with standardThousands and standardHundreds, joins it with single blanks and
 * also upper-cases accented letters through upperSpanish. Both paths pick the currency word for
 * one, for whole millions or for anything else, and wrap the result in parentheses.
 */
#include "formats/amountwords.h"

#include "base/codepage.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace formats {

namespace {

// The largest integer part accepted, the top of a signed 32-bit value; it keeps the traditional
// path within four groups of three digits.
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
    // v runs from 0 to 999. For example, 123 in group 1 gives h 1 and r 23, so " ciento" followed
    // by " ventitres". 100 alone gives " cien" in groups 1 to 3, while 101 gives " ciento un".
    int h = v / 100;
    int r = v % 100;
    int t = r / 10;
    int u = r % 10;
    std::string out;
    out += (v == 100 && group >= 1 && group <= 3) ? " cien" : kHundreds[h];
    // Tens words start at 30 because 10 to 29 have their own words; an exact ten such as 40 adds
    // no unit, since units follow only from 31.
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

// ---- standard spelling ---------------------------------------------------------------------------

const char* const kStandardHundreds[] = {"",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
                                         "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};
const char* const kStandardTens[] = {"",          "",        "",        "treinta", "cuarenta",
                                     "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
// A number always stands before a noun here (the currency, "mil", "millones"), so one is "un" and
// twenty-one "veintiún".
const char* const kStandardUnits[] = {"", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
const char* const kStandardTenToTwentyNine[] = {
    "diez",         "once",        "doce",       "trece",       "catorce",    "quince",     "dieciséis",
    "diecisiete",   "dieciocho",   "diecinueve", "veinte",      "veintiún",   "veintidós",  "veintitrés",
    "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};

// The words of 1 to 999.
void standardHundreds(int v, std::vector<std::string>& out)
{
    // v is 1 to 999: 100 alone is "cien", 125 gives "ciento", "veinticinco", and 45 gives
    // "cuarenta", "y", "cinco".
    int h = v / 100;
    int r = v % 100;
    if (v == 100) {
        out.push_back("cien");
        return;
    }
    if (h > 0)
        out.push_back(kStandardHundreds[h]);
    if (r >= 10 && r <= 29) {
        out.push_back(kStandardTenToTwentyNine[r - 10]);
    } else if (r >= 30) {
        out.push_back(kStandardTens[r / 10]);
        if (r % 10 != 0) {
            out.push_back("y");
            out.push_back(kStandardUnits[r % 10]);
        }
    } else if (r > 0) {
        out.push_back(kStandardUnits[r]);
    }
}

// The words of 1 to 999 999: "mil" alone for one thousand.
void standardThousands(int v, std::vector<std::string>& out)
{
    // Thousands above one are spelt before "mil": 1500 gives "mil quinientos" and 21000 gives
    // "veintiún mil".
    int thousands = v / 1000;
    if (thousands > 1)
        standardHundreds(thousands, out);
    if (thousands > 0)
        out.push_back("mil");
    if (v % 1000 > 0)
        standardHundreds(v % 1000, out);
}

// Upper case of the letters of the Spanish alphabet, accented ones included (UTF-8).
std::string upperSpanish(const std::string& text)
{
    std::string out = text;
    // ASCII letters move up by 32. A two-byte sequence led by 0xC3 has its second byte lowered by
    // 0x20 when it is a small letter, and the index skips that byte either way.
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FE are the small letters of U+00C0..U+00DE, but for the sign ÷.
            unsigned char next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
                out[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return out;
}

std::string standardText(std::int64_t n, const std::string& cents, const CurrencyWords& words)
{
    std::vector<std::string> parts;
    // The limit keeps millions at 2147 or less, within standardThousands: 2,500,000 gives "dos
    // millones quinientos mil".
    auto millions = static_cast<int>(n / 1000000);
    auto rest = static_cast<int>(n % 1000000);
    if (n == 0)
        parts.push_back("cero");
    if (millions == 1) {
        parts.push_back("un");
        parts.push_back("millón");
    } else if (millions > 1) {
        standardThousands(millions, parts);
        parts.push_back("millones");
    }
    if (rest > 0)
        standardThousands(rest, parts);

    // One unit takes the singular, a whole number of millions (rest 0) takes afterMillions, and
    // any other amount, zero included, takes the plural. Empty words are skipped so that no double
    // blank appears.
    const std::string& currency = n == 1                        ? words.singular
                                  : (millions > 0 && rest == 0) ? words.afterMillions
                                                                : words.plural;
    for (const std::string& w : {currency, cents + "/100", words.suffix})
        if (!w.empty())
            parts.push_back(w);
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : " ") + p;
    return "(" + upperSpanish(text) + ")";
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

std::string amountInWords(const base::Decimal& amount, const CurrencyWords& words, Spelling spelling)
{
    // Rounding comes first so that the cents have two digits and the range checks see the rounded
    // value; a negative amount that rounds to zero passes.
    base::Decimal cents = amount.rounded(2);
    if (cents.negative && !cents.isZero())
        throw std::range_error("importe negativo");
    // More than 10 digits cannot fit 32 bits; this length test keeps stoll from overflowing before
    // the comparison with kLargest.
    if (cents.integer.size() > 10)
        throw std::range_error("importe fuera de rango");
    std::int64_t n = cents.integer.empty() ? 0 : std::stoll(cents.integer);
    if (n > kLargest)
        throw std::range_error("importe fuera de rango");
    if (spelling == Spelling::Standard)
        return standardText(n, cents.fraction, words);

    std::string text;
    int group = 1;
    for (std::int64_t rest = n; rest > 0; rest /= 1000, ++group)
        text = groupWords(static_cast<int>(rest % 1000), group) + text;
    // Zero yields no group words, so the text is set to "cero " without the leading blank that
    // group words carry.
    if (n == 0)
        text = "cero ";

    // afterMillions follows only when the text ends in "millones": two million reads " dos
    // millones" plus afterMillions, while one million ends in "millón" and takes the plural.
    const std::string& currency = n == 1 ? words.singular : endsWith(text, "ones") ? words.afterMillions : words.plural;
    text += " " + currency + " " + cents.fraction + "/100 " + words.suffix;
    // Only a to z change: accented letters keep their case ("MILLóN"), as the printed texts show.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return "(" + text + ")";
}

std::string amountInWords(double amount, const CurrencyWords& words, Spelling spelling)
{
    return amountInWords(base::Decimal::fromDouble(amount), words, spelling);
}

} // namespace formats
