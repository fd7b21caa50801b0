/*
 * Generates reproducible Mexican names, companies, addresses, phones and e-mail addresses for the
 * demonstration company, together with RFC and CURP identifiers. All randomness comes from Random,
 * a splitmix64 generator whose between and pick give the same choices for the same seed.
 * plainUpper turns accented UTF-8 names into plain capitals, and the identifier builders use its
 * output to take their letters. The final check characters come from the base library's RFC and
 * CURP routines.
 */
#include "demo/people.h"

#include "base/identifiers.h"

#include <cctype>
#include <cstdio>

namespace demo {

namespace {

const std::vector<std::string> kMaleNames = {
    "Juan",    "José",   "Luis",   "Carlos",  "Jorge",  "Miguel", "Alejandro", "Roberto", "Fernando", "Ricardo",
    "Eduardo", "Javier", "Sergio", "Arturo",  "Manuel", "Raúl",   "Héctor",    "Óscar",   "Enrique",  "Alberto",
    "Rafael",  "Martín", "Pedro",  "Antonio", "Daniel", "Víctor", "Andrés",    "Gerardo", "Ramón",    "Ignacio",
};
const std::vector<std::string> kFemaleNames = {
    "María",     "Guadalupe", "Patricia", "Laura",  "Verónica", "Gabriela", "Alejandra", "Claudia",
    "Rosa",      "Adriana",   "Leticia",  "Silvia", "Mónica",   "Teresa",   "Yolanda",   "Araceli",
    "Lucía",     "Fernanda",  "Daniela",  "Sofía",  "Andrea",   "Carmen",   "Beatriz",   "Norma",
    "Margarita", "Rocío",     "Elena",    "Ana",    "Isabel",   "Karina",
};
const std::vector<std::string> kSurnames = {
    "Hernández", "García",   "Martínez",  "López",   "González",  "Pérez",     "Rodríguez", "Sánchez",  "Ramírez",
    "Cruz",      "Flores",   "Gómez",     "Morales", "Vázquez",   "Reyes",     "Jiménez",   "Torres",   "Díaz",
    "Gutiérrez", "Ruiz",     "Mendoza",   "Aguilar", "Ortiz",     "Moreno",    "Castillo",  "Romero",   "Álvarez",
    "Méndez",    "Chávez",   "Rivera",    "Juárez",  "Ramos",     "Domínguez", "Herrera",   "Medina",   "Castro",
    "Vargas",    "Guzmán",   "Velázquez", "Rojas",   "Contreras", "Salazar",   "Luna",      "Ortega",   "Cervantes",
    "Estrada",   "Bautista", "Navarro",   "Ríos",    "Mejía",     "Campos",    "Peña",      "Sandoval", "Orozco",
};
const std::vector<std::string> kStreets = {
    "Av. Juárez",      "Calle 5 de Mayo",  "Av. Reforma",       "Blvd. Hermanos Serdán", "Calle Morelos",
    "Av. Hidalgo",     "Calle Allende",    "Av. Independencia", "Calle Zaragoza",        "Av. Revolución",
    "Calle Madero",    "Blvd. Díaz Ordaz", "Av. Insurgentes",   "Calle Aldama",          "Calle Guerrero",
    "Av. Universidad", "Calle Matamoros",  "Av. Las Torres",    "Calle Iturbide",        "Av. Constitución",
};
const std::vector<std::string> kNeighbourhoods = {
    "Col. Centro",       "Col. La Paz",     "Col. Jardines",    "Col. Industrial",
    "Col. Del Valle",    "Col. San Miguel", "Col. Las Ánimas",  "Col. Santa Cruz",
    "Col. Reforma",      "Col. El Carmen",  "Fracc. Los Pinos", "Col. Obrera",
    "Parque Industrial", "Col. Moderna",    "Col. Bellavista",  "Col. Lomas Verdes",
};
const std::vector<std::string> kCustomerTrades = {
    "Ferretería",
    "Materiales",
    "Construcciones",
    "Tlapalería",
    "Constructora",
    "Instalaciones Eléctricas",
    "Distribuidora",
    "Comercial",
    "Abastecedora",
    "Acabados",
    "Mantenimiento Industrial",
    "Herrería",
};
const std::vector<std::string> kSurnameCompanyForms = {"Grupo", "Hermanos", "Inmobiliaria"};
// The first form appears twice among the four, so half of the generated names end in ", S.A. de
// C.V." and a quarter have no legal form.
const std::vector<std::string> kLegalForms = {", S.A. de C.V.", ", S. de R.L. de C.V.", ", S.A. de C.V.", ""};
// Words that do not count for a company's RFC letters.
const std::vector<std::string> kIgnoredWords = {"DE",   "DEL",  "LA", "LAS",  "LOS", "EL", "Y", "E",
                                                "S.A.", "C.V.", "S.", "R.L.", "S.A", "CV", "SA"};

// between(0, 33) in homoclave reaches each of this string's 34 characters.
const char* const kHomoclave = "123456789ABCDEFGHIJKLMNPQRSTUVWXYZ";

bool isVowel(char c)
{
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

// The search starts at index 1 because the first letter is taken separately. It returns the first
// later letter that is a vowel (or a consonant when vowel is false), or 'X' when there is none.
char firstInternal(const std::string& word, bool vowel)
{
    for (std::size_t i = 1; i < word.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(word[i])) && isVowel(word[i]) == vowel)
            return word[i];
    return 'X';
}

std::string twoDigits(int v)
{
    char buf[4];
    // Only the last two digits are kept: 1987 gives "87" and 5 gives "05".
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

std::string dateDigits(base::Date d)
{
    // A birth on 1987-03-05 gives "870305".
    return twoDigits(d.year) + twoDigits(d.month) + twoDigits(d.day);
}

std::string homoclave(Random& rnd)
{
    std::string s;
    for (int i = 0; i < 2; ++i)
        s += kHomoclave[rnd.between(0, 33)];
    return s;
}

// The four letters shared by a person's RFC and CURP.
std::string personLetters(const Person& p)
{
    std::string s1 = plainUpper(p.surname1), s2 = plainUpper(p.surname2), n = plainUpper(p.firstName);
    // For "Juan Hernández García": H, then the first later vowel E, then G, then J, which gives
    // "HEGJ".
    return std::string{s1[0], firstInternal(s1, true), s2[0], n[0]};
}

} // namespace

std::uint64_t Random::next()
{
    // splitmix64
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Random::between(int low, int high)
{
    if (high <= low)
        return low;
    // The result is low plus the remainder of next() by the span size: between(1, 6) yields 1..6.
    // An empty or inverted range returns low.
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
}

bool Random::chance(int percent)
{
    // chance(55) is true when the draw from 1..100 is at most 55.
    return between(1, 100) <= percent;
}

const std::vector<Place>& places()
{
    static const std::vector<Place> all = {
        {"Puebla", "Pue.", "PL", "72", "222", "CENTRO"},
        {"Ciudad de México", "CDMX", "DF", "06", "55", "CENTRO"},
        {"Guadalajara", "Jal.", "JC", "44", "33", "OCCIDENTE"},
        {"Monterrey", "N.L.", "NL", "64", "81", "NORTE"},
        {"Querétaro", "Qro.", "QT", "76", "442", "BAJIO"},
        {"Toluca", "Méx.", "MC", "50", "722", "CENTRO"},
        {"Aguascalientes", "Ags.", "AS", "20", "449", "BAJIO"},
        {"León", "Gto.", "GT", "37", "477", "BAJIO"},
        {"Tlaxcala", "Tlax.", "TL", "90", "246", "CENTRO"},
        {"Veracruz", "Ver.", "VZ", "91", "229", "GOLFO"},
        {"Oaxaca", "Oax.", "OC", "68", "951", "SUR"},
        {"Mérida", "Yuc.", "YN", "97", "999", "SUR"},
    };
    return all;
}

Person randomPerson(Random& rnd)
{
    Person p;
    p.male = rnd.chance(55);
    p.firstName = rnd.pick(p.male ? kMaleNames : kFemaleNames);
    p.surname1 = rnd.pick(kSurnames);
    p.surname2 = rnd.pick(kSurnames);
    // Days are drawn only from 1..28, so every month gives a real date.
    p.birth = base::Date{rnd.between(1955, 2002), rnd.between(1, 12), rnd.between(1, 28)};
    p.birthPlace = &rnd.pick(places());
    return p;
}

std::string fullName(const Person& p)
{
    return p.firstName + " " + p.surname1 + " " + p.surname2;
}

std::string companyName(Random& rnd, const std::vector<std::string>& trades)
{
    std::string base;
    // There are four name patterns: trade and surname, trade of a city, a surname form and
    // surname, and trade with two surnames.
    switch (rnd.between(0, 3)) {
    case 0:
        base = rnd.pick(trades) + " " + rnd.pick(kSurnames);
        break;
    case 1:
        base = rnd.pick(trades) + " de " + rnd.pick(places()).city;
        break;
    case 2:
        base = rnd.pick(kSurnameCompanyForms) + " " + rnd.pick(kSurnames);
        break;
    default:
        base = rnd.pick(trades) + " " + rnd.pick(kSurnames) + " y " + rnd.pick(kSurnames);
        break;
    }
    return base + rnd.pick(kLegalForms);
}

std::string customerTrade(Random& rnd)
{
    return rnd.pick(kCustomerTrades);
}

std::string plainUpper(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(std::toupper(c));
            continue;
        }
        // Only two-byte sequences led by 0xC3 are translated. Any other non-ASCII byte, and a 0xC3
        // pair outside the listed cases, adds nothing to the output.
        if (c == 0xC3 && i + 1 < utf8.size()) {
            unsigned char d = static_cast<unsigned char>(utf8[++i]) | 0x20; // fold to lower case
            switch (d) {
            case 0xA1:
                out += 'A';
                break;
            case 0xA9:
                out += 'E';
                break;
            case 0xAD:
                out += 'I';
                break;
            case 0xB3:
                out += 'O';
                break;
            case 0xBA:
            case 0xBC:
                out += 'U';
                break;
            case 0xB1:
                out += 'X';
                break;
            default:
                break;
            }
        }
    }
    return out;
}

char rfcCheckDigit(const std::string& rfcWithoutCheck)
{
    return base::rfcCheckDigit(rfcWithoutCheck);
}

char curpCheckDigit(const std::string& curpWithoutCheck)
{
    return base::curpCheckDigit(curpWithoutCheck);
}

std::string personRfc(const Person& p, Random& rnd)
{
    // The RFC is 4 letters, 6 date digits, 2 homoclave characters and the check character, 13 in
    // all.
    std::string s = personLetters(p) + dateDigits(p.birth) + homoclave(rnd);
    return s + rfcCheckDigit(s);
}

std::string companyRfc(const std::string& name, base::Date founded, Random& rnd)
{
    std::vector<std::string> words;
    std::string word;
    std::string upper = plainUpper(name);
    // The appended space flushes the last word. Spaces and commas end a word; other characters
    // that are not letters or dots, digits included, are dropped.
    for (char c : upper + " ") {
        if (c == ' ' || c == ',') {
            // Empty words, such as the one left after a comma followed by a space, are skipped
            // like the listed words.
            bool ignored = word.empty();
            for (const auto& w : kIgnoredWords)
                ignored = ignored || word == w;
            if (!ignored)
                words.push_back(word);
            word.clear();
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '.') {
            word += c;
        }
    }
    std::string letters;
    // "Ferretería García y López, S.A. de C.V." keeps FERRETERIA, GARCIA and LOPEZ and gives
    // "FGL". Two words give the first initial and two letters of the second word ("Grupo Ruiz"
    // gives "GRU"). One word is padded with X up to three letters, and no words give "XXX".
    if (words.size() >= 3)
        letters = {words[0][0], words[1][0], words[2][0]};
    else if (words.size() == 2)
        letters = std::string(1, words[0][0]) + words[1].substr(0, 2);
    else
        letters = (words.empty() ? std::string("XXX") : words[0] + "XX").substr(0, 3);
    std::string s = letters + dateDigits(founded) + homoclave(rnd);
    return s + rfcCheckDigit(s);
}

std::string curp(const Person& p, Random& rnd)
{
    std::string s1 = plainUpper(p.surname1), s2 = plainUpper(p.surname2), n = plainUpper(p.firstName);
    // The 17 characters before the check are the 4 shared letters, 6 date digits, H or M, the
    // 2-letter state and the first internal consonant of each surname and of the first name.
    std::string s = personLetters(p) + dateDigits(p.birth) + (p.male ? "H" : "M") + p.birthPlace->curpState +
                    firstInternal(s1, false) + firstInternal(s2, false) + firstInternal(n, false);
    // The seventeenth character is a digit for births before 2000 and a letter from 2000 on.
    s += p.birth.year < 2000 ? static_cast<char>('0' + rnd.between(0, 9)) : static_cast<char>('A' + rnd.between(0, 25));
    return s + curpCheckDigit(s);
}

std::string streetAddress(Random& rnd)
{
    return rnd.pick(kStreets) + " " + std::to_string(rnd.between(1, 3999));
}

std::string neighbourhood(Random& rnd)
{
    return rnd.pick(kNeighbourhoods);
}

std::string postalCode(const Place& place, Random& rnd)
{
    char buf[8];
    // A prefix "72" and a draw of 45 give "72045".
    std::snprintf(buf, sizeof buf, "%s%03d", place.zipPrefix.c_str(), rnd.between(0, 999));
    return buf;
}

std::string phone(const Place& place, Random& rnd)
{
    // Ten digits in all, grouped as the area code, then the rest in two blocks.
    std::string digits;
    // The local part fills the number up to 10 digits, and its first digit is drawn from 2..9.
    for (std::size_t i = place.areaCode.size(); i < 10; ++i)
        digits += static_cast<char>('0' + (i == place.areaCode.size() ? rnd.between(2, 9) : rnd.between(0, 9)));
    // The last four digits form the final group: "222" gives "222 xxx xxxx" and "55" gives "55
    // xxxx xxxx".
    std::size_t half = digits.size() - 4;
    return place.areaCode + " " + digits.substr(0, half) + " " + digits.substr(half);
}

std::string emailAddress(const std::string& local, const std::string& domainWord)
{
    // Letters and digits are lower-cased. With dots, each run of spaces after some text becomes
    // one dot; every other character is dropped.
    auto clean = [](const std::string& s, bool dots) {
        std::string out;
        for (char c : plainUpper(s)) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else if (c == ' ' && dots && !out.empty() && out.back() != '.')
                out += '.';
        }
        return out;
    };
    return clean(local, true) + "@" + clean(domainWord, false) + ".com.mx";
}

} // namespace demo
