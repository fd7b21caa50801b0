#include "program/empresas.h"
#include "program/windows.h"
#include "shell/keycodes.h"
#include "store/transaction.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "program/filecheck.h"
#include "program/principal.h"
#include "shell/access.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"

#include <algorithm>

namespace program {

const char* const kProgramTitle = "Kaldex - ";

TFormaEmpresas::TFormaEmpresas(shell::Session& session) : shell::Window(session, shell::win::kEmpresas, "Empresa")
{}

std::string TFormaEmpresas::companyFile() const
{
    // Company files copied from Windows come in any letter case ("GENER1.CNF").
    return base::resolveCaseInsensitive(session().fs, config::companyFilePath(startFolder, empresa));
}

std::optional<std::string> TFormaEmpresas::readLine(int n)
{
    return config::readTextLine(session().fs, companyFile(), n);
}

void TFormaEmpresas::FormCreate()
{
    startFolder = session().currentDirectory;
    rutainicio = readLine(config::line::kDataFolder).value_or(std::string());
}

void TFormaEmpresas::showCompany(bool fromChange)
{
    auto path = readLine(config::line::kDataFolder);
    if (path) {
        rutainicio = *path;
        nombreEmpresa = readLine(config::line::kCompanyName).value_or(std::string());
        return;
    }
    if (fromChange)
        nombreEmpresa = "EMPRESA NO REGISTRADA";
    session().message("La Empresa No Existe");
    rutainicio.clear();
}

void TFormaEmpresas::FormActivate()
{
    tag = 1;
    selectKey = false;
    showCompany(false);
}

void TFormaEmpresas::EmpresaChange()
{
    empresa = std::clamp(empresa, 1, 999);
    showCompany(true);
}

void TFormaEmpresas::ClaveKeyDown(int key)
{
    if (key == shell::key::kEnter)
        AceptarClick();
}

void TFormaEmpresas::AceptarClick()
{
    shell::Session& s = session();
    selectKey = false;
    if (!s.fs.exists(companyFile())) {
        // Opening a company that has no file would leave the program without a data folder.
        nombreEmpresa = "EMPRESA NO REGISTRADA";
        s.message("La Empresa No Existe");
        selectKey = true;
        return;
    }
    int user = shell::userByKey(s, clave);
    if (user >= 0) {
        openCompany();
        s.registry().main().usuario = std::to_string(user);
        close();
        runFileCheck(s);
        usuario = std::to_string(user);
        return;
    }
    // The company's own key opens it without a user. An empty key line never matches: a
    // company with no key set must not open with an empty key.
    std::string companyKey = readLine(config::line::kCompanyKey).value_or(std::string());
    if (!companyKey.empty() && clave == companyKey) {
        openCompany();
        // Without a user the session has no rights; a user number left from an earlier login
        // must not lend its rights to this one.
        s.registry().main().usuario.clear();
        close();
        runFileCheck(s);
        return;
    }
    nombreEmpresa = "EMPRESA SIN REGISTRO";
    s.message("Clave Incorrecta");
    selectKey = true;
}

// A change that a dead process or a lost disk left half-written is undone before any window reads
// a table of the company.
namespace {
void recoverInterruptedChange(shell::Session& s)
{
    const std::string& folder = s.login.dataFolder;
    if (folder.empty() || !s.fs.isDirectory(folder))
        return;
    try {
        if (store::recoverJournal(s.fs, folder))
            s.message(kMsgChangeUndone);
    } catch (const std::exception& e) {
        s.message(std::string(kMsgChangeNotUndone) + e.what());
    }
}
} // namespace

void TFormaEmpresas::openCompany()
{
    shell::Session& s = session();
    TFormaPrincipal& main = mainWindow(s);
    // Only a login moves the program to the company shown: browsing the numbers, or closing the
    // screen, leaves the start-up file (and with it every window's data folder) where it was.
    s.startup.rewrite(startFolder, empresa);
    std::string name = readLine(config::line::kCompanyName).value_or(std::string());
    s.login.programFolder = startFolder;
    s.login.companyFile = companyFile();
    s.login.company = empresa;
    s.login.companyName = name;
    s.login.dataFolder = readLine(config::line::kDataFolder).value_or(std::string());
    s.login.startFolder = startFolder;
    recoverInterruptedChange(s);
    main.enabled = true;
    main.caption = kProgramTitle + name;
    s.ui.refresh(main);
}

} // namespace program
