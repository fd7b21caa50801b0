#include "program/configuracion.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "config/users.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

namespace program {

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

TFormaConfiguracionGeneral::TFormaConfiguracionGeneral(shell::Session& session)
    : shell::Window(session, shell::win::kConfiguracionGeneral, "Configuracion General"),
      lines(config::defaultCompanyLines(""))
{}

void TFormaConfiguracionGeneral::FormActivate()
{
    edit0 = "1";
    loadCompany(1);
}

void TFormaConfiguracionGeneral::Edit0Change()
{
    long long n = shell::parseInteger(edit0);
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
    if (!file) {
        s.message("No Existe La Empresa  " + std::to_string(number));
        return;
    }
    // Lines 1..38 go to their fields; 39 and 40 are read but not applied.
    for (int i = 0; i < 38; ++i) {
        std::string value = i < static_cast<int>(file->size()) ? (*file)[i] : std::string();
        int line = i + 1;
        if (line == 21)
            facturarSinExistencias = value == "S";
        else if (line == 31)
            ventanasEstandar = value == "S";
        else if (line >= 32) {
            ColourLine c = readColourLine(value);
            colours[line - 32].colour = c.systemMenu ? "clMenu" : c.colour;
        }
        lines[i] = value;
    }
}

void TFormaConfiguracionGeneral::BotonGuardarClick()
{
    shell::Session& s = session();
    config::CompanyLines out = lines;
    out[20] = facturarSinExistencias ? "S" : "N";
    out[30] = ventanasEstandar ? "S" : "N";
    for (int i = 0; i < 9; ++i)
        out[31 + i] = colours[i].checked ? colours[i].colour : "N";
    // Line 26 used to keep the users page's key field; a key has no business in a readable
    // settings file, so the line is written empty (no screen reads it).
    out[25].clear();
    out[26] = edit26;
    std::string path = config::companyFilePath(s.programFolder(), static_cast<int>(shell::parseInteger(edit0)));
    try {
        config::writeCompanyFile(s.fs, path, out);
    } catch (const base::IoError& e) {
        s.message(e.what());
    }
}

void TFormaConfiguracionGeneral::ColourKeyDown(int box, int key)
{
    if (key != 115 || box < 0 || box >= 9)
        return;
    if (auto chosen = session().ui.chooseColor(colours[box].colour))
        colours[box].colour = *chosen;
}

void TFormaConfiguracionGeneral::NumeChange()
{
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
        numeMaximum = static_cast<int>(users.count()) - 1;
        if (nume > numeMaximum)
            return;
        config::UserRecord r = users.read(nume);
        edit26 = r.name;
        edit25 = r.key;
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
    for (bool granted : rights)
        r.rights += granted ? 's' : 'n';
    r.name = base::utf8Left(edit26, 60);
    r.key = base::utf8Left(edit25, 10);
    config::UsersFile users(s.fs, s.programFolder());
    try {
        if (botonNuevoTag == 1) {
            users.append(r);
        } else {
            r.number = nume;
            users.write(nume, r);
        }
    } catch (const base::IoError& e) {
        s.message(e.what());
    }
    botonNuevoTag = 0;
}

void TFormaConfiguracionGeneral::BotonEliminaClick()
{
    shell::Session& s = session();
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
