#include "program/configuracion.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "config/users.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

#include <optional>
#include <stdexcept>

namespace program {

// Traced cases: "N" and any whole number other than 0 (say "5") give the default, the system menu
// colour. "0" gives {false, "clBlack"}. Any other text, such as "clRed", is kept as the colour
// name without a check.
ColourLine readColourLine(const std::string& line)
{
    if (line == "N")
        return {};
    if (auto n = shell::strictInteger(line)) {
        if (*n != 0)
            return {};
        return {false, "clBlack"};
    }
    return {false, line};
}

namespace {

// "16", "16.5", " 9.50 ": digits with at most one decimal point, blanks around them allowed. The
// windows that read these lines take them as decimal numbers with a point; "16,5" would read as
// 165.
std::optional<double> plainNumber(const std::string& text)
{
    // Only blanks are trimmed; a tab or any other white space fails the character check below.
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos)
        return std::nullopt;
    std::string number = text.substr(begin, end - begin + 1);
    bool digits = false;
    bool point = false;
    for (char c : number) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A lone "." passes the loop but has no digit, so it is rejected here; ".5" and "5." are
    // accepted.
    if (!digits)
        return std::nullopt;
    // The loop lets only digits and one point reach stod. A digit string too large for a double
    // throws out_of_range, which is reported as "not a number" instead of reaching the caller.
    try {
        return std::stod(number);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    // A text of blanks only gives an empty string; otherwise only the outer blanks go, so "  a b "
    // becomes "a b".
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The "SI"/"NO" switches of the General page (lines 1 to 3), named as the page shows them.
struct Switch
{
    int line;
    const char* name;
};
// line is the 1-based file line; problems() and BotonGuardarClick index lines with line - 1.
constexpr Switch kSwitches[] = {
    {1, "Trabajar Bases de Datos Abiertas"},
    {2, "Integración de Ctas. por Cobrar"},
    {3, "Integración de Ctas. por Pagar"},
};

// The number lines and the values they take.
struct NumberLine
{
    int line;
    const char* name;
    double lowest;
    // When false, the lowest value itself is rejected, so Tipo de cambio "0" fails while I.V.A.
    // "0" fits.
    bool lowestAllowed;
    double highest;
    const char* expected;
};
constexpr NumberLine kNumbers[] = {
    {5, "I.V.A.", 0, true, 100, "un porcentaje entre 0 y 100"},
    {6, "Descuento Comercial", 0, true, 100, "un porcentaje entre 0 y 100"},
    {7, "Tipo de cambio", 0, false, 1e9, "un número mayor que cero"},
};

std::string upper(std::string text)
{
    for (char& c : text)
        c = shell::toUpperLetter(c);
    return text;
}

} // namespace

const char* const kMsgSettingsNotSaved = "No se Guardó la Configuración:";

// lines starts as the default company lines, so fields never loaded from a file hold those
// defaults.
TFormaConfiguracionGeneral::TFormaConfiguracionGeneral(shell::Session& session)
    : shell::Window(session, shell::win::kConfiguracionGeneral, "Configuracion General"),
      lines(config::defaultCompanyLines(""))
{}

void TFormaConfiguracionGeneral::FormActivate()
{
    // Each activation goes back to company 1, whatever number was edited last.
    edit0 = "1";
    loadCompany(1);
}

void TFormaConfiguracionGeneral::Edit0Change()
{
    long long n = shell::parseInteger(edit0);
    // A negative number typed with a minus is replaced by "0" and nothing loads. Any value below 1
    // loads nothing. There is no upper bound here; problems() enforces 1 to 999 only when saving.
    if (!edit0.empty() && edit0[0] == '-' && n < 0) {
        edit0 = "0";
        return;
    }
    if (n >= 1)
        loadCompany(static_cast<int>(n));
}

void TFormaConfiguracionGeneral::loadCompany(int number)
{
    shell::Session& s = session();
    std::string path = config::companyFilePath(s.programFolder(), number);
    auto file = config::readTextLines(s.fs, path);
    // A missing file leaves every field as it was, so the previous company's values stay on screen
    // under the new number.
    if (!file) {
        s.message("No Existe La Empresa  " + std::to_string(number));
        return;
    }
    // Lines 1..38 go to their fields; 39 and 40 are read but not applied.
    for (int i = 0; i < 38; ++i) {
        std::string value = i < static_cast<int>(file->size()) ? (*file)[i] : std::string();
        int line = i + 1;
        // Only an exact "S" ticks a box; "s" or "SI" leave it unticked.
        if (line == config::kAmountSpellingLine)
            letraEstandar = value == "S";
        else if (line == 21)
            facturarSinExistencias = value == "S";
        else if (line == 31)
            ventanasEstandar = value == "S";
        else if (line >= 32) {
            ColourLine c = readColourLine(value);
            colours[line - 32].colour = c.systemMenu ? "clMenu" : c.colour;
        }
        // lines keeps the raw text even for boxed lines, which BotonGuardarClick then overwrites
        // from the boxes.
        lines[i] = value;
    }
}

std::vector<std::string> TFormaConfiguracionGeneral::problems() const
{
    std::vector<std::string> out;
    // edit0 is trimmed first, so " 12 " passes, while "0" and "1000" are reported.
    auto number = shell::strictInteger(trimmed(edit0));
    if (!number || *number < 1 || *number > 999)
        out.push_back("Número de Empresa: escriba un número entero del 1 al 999");
    for (const Switch& s : kSwitches) {
        // Case and surrounding blanks are ignored: " si" passes and is saved as "SI".
        std::string value = upper(trimmed(lines[s.line - 1]));
        if (value != "SI" && value != "NO")
            out.push_back(std::string(s.name) + ": escriba SI o NO");
    }
    for (const NumberLine& n : kNumbers) {
        auto value = plainNumber(lines[n.line - 1]);
        // Examples: I.V.A. "16,5" fails the character check, "100.5" exceeds 100 and "16.5" fits.
        // Tipo de cambio must be above 0 and at most 1e9.
        bool fits = value && (n.lowestAllowed ? *value >= n.lowest : *value > n.lowest) && *value <= n.highest;
        if (!fits)
            out.push_back(std::string(n.name) + ": escriba " + n.expected);
    }
    if (trimmed(lines[7]).empty())
        out.push_back("Ruta de Base de Datos: escriba la carpeta de las tablas de la empresa");
    return out;
}

void TFormaConfiguracionGeneral::BotonGuardarClick()
{
    shell::Session& s = session();
    // A company file with a wrong number or switch breaks every window that reads it later, far
    // from here; nothing is written until every field can be read back.
    std::vector<std::string> wrong = problems();
    if (!wrong.empty()) {
        std::string text = kMsgSettingsNotSaved;
        for (const std::string& w : wrong)
            text += "\n" + w;
        s.message(text);
        return;
    }
    // Starting from the fields keeps lines that have no rule of their own in the form they were
    // loaded or typed.
    config::CompanyLines out = lines;
    for (const Switch& sw : kSwitches)
        out[sw.line - 1] = upper(trimmed(lines[sw.line - 1]));
    for (const NumberLine& n : kNumbers)
        out[n.line - 1] = trimmed(lines[n.line - 1]);
    // Unticked, the line keeps what it held before the box existed (an empty line, mostly).
    std::string& spelling = out[config::kAmountSpellingLine - 1];
    if (letraEstandar)
        spelling = "S";
    else if (spelling == "S")
        spelling.clear();
    out[20] = facturarSinExistencias ? "S" : "N";
    out[30] = ventanasEstandar ? "S" : "N";
    for (int i = 0; i < 9; ++i)
        out[31 + i] = colours[i].checked ? colours[i].colour : "N";
    // Line 26 used to keep the users page's key field; a key has no business in a readable
    // settings file, so the line is written empty (no screen reads it).
    out[25].clear();
    out[26] = edit26;
    // problems() has already rejected anything that is not a whole number from 1 to 999, so the
    // optional holds a value here.
    int company = static_cast<int>(*shell::strictInteger(trimmed(edit0)));
    std::string path = config::companyFilePath(s.programFolder(), company);
    // On a write error the message is shown, and edit0 keeps its typed form.
    try {
        config::writeCompanyFile(s.fs, path, out);
    } catch (const base::IoError& e) {
        s.message(e.what());
        return;
    }
    // The number is shown in its plain form; for example, a typed " 5 " becomes "5".
    edit0 = std::to_string(company);
    s.message("La Configuración de la Empresa " + edit0 + " ha sido Guardada");
}

void TFormaConfiguracionGeneral::ColourKeyDown(int box, int key)
{
    // Only key 115 in boxes 0 to 8 opens the dialog; other keys and out-of-range boxes are
    // ignored.
    if (key != 115 || box < 0 || box >= 9)
        return;
    // The dialog starts on the box's current colour; when it returns no value, the colour stays.
    if (auto chosen = session().ui.chooseColor(colours[box].colour))
        colours[box].colour = *chosen;
}

void TFormaConfiguracionGeneral::NumeChange()
{
    // A negative number is reset to 0 and nothing is loaded this time.
    if (nume < 0) {
        nume = 0;
        return;
    }
    shell::Session& s = session();
    config::UsersFile users(s.fs, s.programFolder());
    if (!users.exists()) {
        s.message(config::kMsgNoUsersFile);
        return;
    }
    try {
        // numeMaximum is the last record number, count - 1. A number past it loads nothing and
        // leaves the fields as they were.
        numeMaximum = static_cast<int>(users.count()) - 1;
        if (nume > numeMaximum)
            return;
        config::UserRecord r = users.read(nume);
        edit26 = r.name;
        edit25 = r.key;
        // One character per right, and only 's' grants it. A string shorter than 40 leaves the
        // rest false; for example, "ssn" grants rights 0 and 1.
        for (int i = 0; i < 40; ++i)
            rights[i] = i < static_cast<int>(r.rights.size()) && r.rights[i] == 's';
        usuarioPagina = r.name;
    } catch (const base::IoError& e) {
        s.message(e.what());
    }
}

void TFormaConfiguracionGeneral::BotonNuevoClick()
{
    botonNuevoTag = 1;
    edit26.clear();
    edit25.clear();
}

void TFormaConfiguracionGeneral::BotonCambiosClick()
{
    botonNuevoTag = 0;
}

void TFormaConfiguracionGeneral::BotonGuardaClick()
{
    shell::Session& s = session();
    config::UserRecord r;
    // Rights are written as 40 characters of 's' or 'n', the form NumeChange reads back.
    for (bool granted : rights)
        r.rights += granted ? 's' : 'n';
    // A key cut to fit would no longer be the key the person typed and will type at the login.
    if (base::utf8Length(edit25) > kMaxKeyLength) {
        s.message("La Clave no puede tener más de " + std::to_string(kMaxKeyLength) + " caracteres");
        return;
    }
    // Unlike the key, the name is cut to 60 characters, counted as UTF-8 characters, not bytes.
    r.name = base::utf8Left(edit26, kMaxNameLength);
    r.key = edit25;
    config::UsersFile users(s.fs, s.programFolder());
    try {
        // botonNuevoTag 1, set by BotonNuevoClick, appends a new record; otherwise the record
        // numbered nume is overwritten.
        if (botonNuevoTag == 1) {
            users.append(r);
        } else {
            r.number = nume;
            users.write(nume, r);
        }
    } catch (const base::IoError& e) {
        s.message(e.what());
    }
    // Reset whether or not the write succeeded, so the next save overwrites record nume unless
    // BotonNuevoClick is pressed again.
    botonNuevoTag = 0;
}

void TFormaConfiguracionGeneral::BotonEliminaClick()
{
    shell::Session& s = session();
    // Record 0 cannot be deleted; any other number goes to removeAt, and its errors are shown.
    if (nume == 0) {
        s.message(config::kMsgCannotDeleteUser0);
        return;
    }
    config::UsersFile users(s.fs, s.programFolder());
    try {
        users.removeAt(nume);
    } catch (const base::IoError& e) {
        s.message(e.what());
    }
}

// Button names are compared exactly: "BotonGuarda" gives 58, "BotonGuardar" gives 0.
int TFormaConfiguracionGeneral::helpTopicOf(const std::string& button)
{
    if (button == "BotonElimina")
        return 55;
    if (button == "BotonCambios")
        return 56;
    if (button == "BotonNuevo")
        return 57;
    if (button == "BotonGuarda")
        return 58;
    return 0;
}

} // namespace program
