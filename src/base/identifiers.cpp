#include "base/identifiers.h"

#include "base/date.h"

#include <algorithm>
#include <array>

namespace base {

namespace {

// Inside the checks "Ñ" is this one byte, so that every position is one character.
constexpr char kEnye = '#';

struct Normalised
{
    std::string text;    // upper case, separators left out, Ñ as kEnye
    std::string refused; // the first character no key may hold (UTF-8), when there is one
};

Normalised normalise(std::string_view in)
{
    Normalised out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == ' ' || c == '-' || c == '\t')
            continue;
        if (c >= 'a' && c <= 'z') {
            out.text += static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '&') {
            out.text += static_cast<char>(c);
        } else if (c == 0xC3 && i + 1 < in.size() &&
                   (static_cast<unsigned char>(in[i + 1]) == 0x91 || static_cast<unsigned char>(in[i + 1]) == 0xB1)) {
            out.text += kEnye;
            ++i;
        } else if (out.refused.empty()) {
            // The whole UTF-8 sequence, so the message shows the character as typed.
            std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            out.refused = std::string(in.substr(i, length));
        }
    }
    return out;
}

std::string shown(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += c == kEnye ? std::string("Ñ") : std::string(1, c);
    return out;
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || c == kEnye;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allOf(std::string_view s, bool (*pred)(char))
{
    return std::all_of(s.begin(), s.end(), pred);
}

int twoDigits(std::string_view s)
{
    return (s[0] - '0') * 10 + (s[1] - '0');
}

// A YYMMDD date of the given century that exists.
bool validDate(std::string_view yymmdd, int century)
{
    if (yymmdd.size() != 6 || !allOf(yymmdd, isDigit))
        return false;
    return isValidDate(Date{century + twoDigits(yymmdd), twoDigits(yymmdd.substr(2)), twoDigits(yymmdd.substr(4))});
}

// Value of a character in a check-digit table; -1 when the table lacks it.
int valueIn(std::string_view table, char c)
{
    auto at = table.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The RFC's table: digits, A-N, &, O-Z, a blank (the padding of a company's RFC), Ñ.
constexpr std::string_view kRfcValues = "0123456789ABCDEFGHIJKLMN&OPQRSTUVWXYZ #";
// The CURP's table: digits, A-N, Ñ, O-Z.
constexpr std::string_view kCurpValues = "0123456789ABCDEFGHIJKLMN#OPQRSTUVWXYZ";

// The names are written with X in the place of Ñ in a CURP, but the table has it.
bool isCurpConsonant(char c)
{
    return isLetter(c) && std::string_view("AEIOU").find(c) == std::string_view::npos;
}

constexpr std::array<std::string_view, 33> kStates = {
    "AS", "BC", "BS", "CC", "CL", "CM", "CS", "CH", "DF", "DG", "GT", "GR", "HG", "JC", "MC", "MN", "MS",
    "NT", "NL", "OC", "PL", "QT", "QR", "SP", "SL", "SR", "TC", "TS", "TL", "VZ", "YN", "ZS", "NE",
};

char rfcDigit(std::string s)
{
    if (s.size() != 11 && s.size() != 12)
        return '?';
    // A company's RFC is one letter shorter: it is weighed as if a blank came first.
    if (s.size() == 11)
        s.insert(s.begin(), ' ');
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        int v = valueIn(kRfcValues, s[i]);
        if (v < 0)
            return '?';
        sum += v * static_cast<int>(13 - i);
    }
    int digit = 11 - sum % 11;
    return digit == 11 ? '0' : digit == 10 ? 'A' : static_cast<char>('0' + digit);
}

char curpDigit(const std::string& s)
{
    if (s.size() != 17)
        return '?';
    int sum = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        int v = valueIn(kCurpValues, s[i]);
        if (v < 0)
            return '?';
        sum += v * static_cast<int>(18 - i);
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

} // namespace

char rfcCheckDigit(std::string_view withoutCheck)
{
    Normalised n = normalise(withoutCheck);
    return n.refused.empty() ? rfcDigit(n.text) : '?';
}

char curpCheckDigit(std::string_view first17)
{
    Normalised n = normalise(first17);
    return n.refused.empty() ? curpDigit(n.text) : '?';
}

std::optional<std::string> rfcProblem(std::string_view text)
{
    Normalised n = normalise(text);
    const std::string& s = n.text;
    if (!n.refused.empty())
        return "El R.F.C. lleva un carácter no permitido: " + n.refused;
    if (s.empty())
        return std::string("El R.F.C. está vacío");
    // The generic keys of sales to the public and to foreigners carry no check digit of theirs.
    if (s == "XAXX010101000" || s == "XEXX010101000")
        return std::nullopt;
    if (s.size() != 12 && s.size() != 13)
        return "El R.F.C. debe tener 12 caracteres (persona moral) o 13 (persona física), y tiene " +
               std::to_string(s.size());
    std::size_t letters = s.size() - 9;
    std::string_view view(s);
    std::string_view name = view.substr(0, letters);
    std::string_view date = view.substr(letters, 6);
    std::string_view homoclave = view.substr(letters + 6, 2);
    char check = s.back();
    if (!std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || c == '&'; }))
        return "Las primeras " + std::to_string(letters) + " posiciones del R.F.C. de una " +
               (letters == 3 ? "persona moral" : "persona física") + " deben ser letras: " + shown(name);
    if (!allOf(date, isDigit))
        return "La fecha del R.F.C. debe ser de seis dígitos (AAMMDD): " + shown(date);
    // Nothing in the key tells the century; 2000 is a leap year as every other year divisible by 4.
    if (!validDate(date, 2000))
        return "La fecha del R.F.C. (AAMMDD) no existe: " + shown(date);
    if (!std::all_of(homoclave.begin(), homoclave.end(), [](char c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); }))
        return "La homoclave del R.F.C. solo lleva letras y dígitos: " + shown(homoclave);
    char expected = rfcDigit(s.substr(0, s.size() - 1));
    if (check != expected)
        return "El dígito verificador del R.F.C. no corresponde: dice " + shown(std::string(1, check)) +
               " y debería ser " + std::string(1, expected);
    return std::nullopt;
}

std::optional<std::string> curpProblem(std::string_view text)
{
    Normalised n = normalise(text);
    const std::string& s = n.text;
    if (!n.refused.empty())
        return "La C.U.R.P. lleva un carácter no permitido: " + n.refused;
    if (s.empty())
        return std::string("La C.U.R.P. está vacía");
    if (s.size() != 18)
        return "La C.U.R.P. debe tener 18 caracteres, y tiene " + std::to_string(s.size());
    std::string_view view(s);
    if (!allOf(view.substr(0, 4), isLetter))
        return "Las primeras cuatro posiciones de la C.U.R.P. deben ser letras: " + shown(view.substr(0, 4));
    if (std::string_view("AEIOUX").find(s[1]) == std::string_view::npos)
        return "La segunda posición de la C.U.R.P. debe ser una vocal (o X): " + shown(view.substr(1, 1));
    std::string_view date = view.substr(4, 6);
    if (!allOf(date, isDigit))
        return "La fecha de nacimiento de la C.U.R.P. debe ser de seis dígitos (AAMMDD): " + shown(date);
    // Position 17 tells the century: a digit before 2000, a letter from 2000 on.
    char differentiator = s[16];
    if (!isDigit(differentiator) && !(differentiator >= 'A' && differentiator <= 'Z'))
        return "La posición 17 de la C.U.R.P. debe ser una letra o un dígito: " + shown(view.substr(16, 1));
    if (!validDate(date, isDigit(differentiator) ? 1900 : 2000))
        return "La fecha de nacimiento de la C.U.R.P. (AAMMDD) no existe: " + shown(date);
    if (s[10] != 'H' && s[10] != 'M' && s[10] != 'X')
        return "El sexo de la C.U.R.P. (posición 11) debe ser H, M o X: " + shown(view.substr(10, 1));
    std::string_view state = view.substr(11, 2);
    if (std::find(kStates.begin(), kStates.end(), state) == kStates.end())
        return "La entidad de nacimiento de la C.U.R.P. no existe: " + shown(state);
    if (!allOf(view.substr(13, 3), isCurpConsonant))
        return "Las posiciones 14 a 16 de la C.U.R.P. deben ser consonantes: " + shown(view.substr(13, 3));
    char check = s[17];
    if (!isDigit(check))
        return "El dígito verificador de la C.U.R.P. debe ser un dígito: " + shown(view.substr(17, 1));
    char expected = curpDigit(s.substr(0, 17));
    if (check != expected)
        return "El dígito verificador de la C.U.R.P. no corresponde: dice " + std::string(1, check) +
               " y debería ser " + std::string(1, expected);
    return std::nullopt;
}

} // namespace base
