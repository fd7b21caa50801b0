#include "base/clock.h"
#include "base/fs.h"
#include "base/path.h"
#include "cli/commands.h"
#include "config/settings.h"
#include "program/empresas.h"
#include "program/principal.h"
#include "program/windows.h"
#include "shell/registry.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "shell/windownames.h"
#include "store/transaction.h"

#include <iostream>

namespace cli {

int cmdEntrar(Context& ctx)
{
    const std::string* empresa = option(ctx, "--empresa");
    const std::string* clave = option(ctx, "--clave");
    if (!empresa || !clave) {
        std::cerr << "Uso: kaldex-cli [--ini ARCHIVO] entrar --empresa N --clave CLAVE\n";
        return 2;
    }
    int number = 0;
    try {
        number = std::stoi(*empresa);
    } catch (const std::exception&) {
        number = 0;
    }
    if (number < 1 || number > 999) {
        std::cerr << "La Empresa No Existe\n";
        return 1;
    }

    store::TransactionalFileSystem transactional(base::FileSystem::real());
    base::FileSystem& fs = transactional;
    // The program would create a missing start-up file holding the current folder; from a script
    // that only hides a wrong --ini behind a company that "does not exist".
    if (!config::StartupFile(fs, ctx.iniPath).exists()) {
        std::cerr << "El Archivo de Inicio " << ctx.iniPath << " No Existe (indique otro con --ini ARCHIVO)\n";
        return 1;
    }
    shell::ScriptedUi ui;
    ui.echo = [](const std::string& text) { std::cerr << text << "\n"; };
    shell::Session session(fs, ui, base::Clock::system(), ctx.iniPath,
                           shell::startingFolder(fs, ctx.iniPath, base::currentDirectory()));
    program::installWindows(session);
    auto& companies = session.registry().as<program::TFormaEmpresas>();
    companies.empresa = number;
    companies.visible = true;
    companies.FormActivate();
    // The screen has already said that the company does not exist; nobody would press Aceptar.
    if (!fs.exists(companies.companyFile()))
        return 1;
    companies.clave = *clave;
    companies.AceptarClick();

    program::TFormaPrincipal& main = program::mainWindow(session);
    if (!main.enabled)
        return 1;
    std::cout << session.login.companyName << "\n"
              << (main.usuario.empty() ? std::string("sin usuario") : main.usuario) << "\n";
    return 0;
}

} // namespace cli
