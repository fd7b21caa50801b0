#include "cli/company.h"

#include "base/clock.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "program/empresas.h"
#include "program/principal.h"
#include "program/windows.h"
#include "shell/registry.h"
#include "shell/windownames.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace cli {

namespace {

// Takes "--name value" out of args; empty when absent.
std::optional<std::string> takeOption(std::vector<std::string>& args, const std::string& name)
{
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) {
            std::string value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return value;
        }
    return std::nullopt;
}

} // namespace

Company::Company() : fs(base::FileSystem::real())
{}

std::unique_ptr<Company> openCompany(Context& ctx)
{
    std::optional<std::string> empresa = takeOption(ctx.args, "--empresa");
    std::optional<std::string> clave = takeOption(ctx.args, "--clave");
    if (!clave)
        if (const char* env = std::getenv("KALDEX_CLAVE"))
            clave = env;
    if (!empresa || !clave)
        throw std::runtime_error(
            "Indique la empresa y su clave: --empresa N --clave CLAVE (o la variable KALDEX_CLAVE)");
    int number = 0;
    try {
        std::size_t used = 0;
        number = std::stoi(*empresa, &used);
        if (used != empresa->size())
            number = 0;
    } catch (const std::exception&) {
        number = 0;
    }
    if (number < 1 || number > 999)
        throw std::runtime_error("La Empresa No Existe");

    auto company = std::make_unique<Company>();
    base::FileSystem& fs = company->fs;
    // The program would create a missing start-up file holding the current folder; from a script
    // that only hides a wrong --ini behind a company that "does not exist".
    if (!config::StartupFile(fs, ctx.iniPath).exists())
        throw std::runtime_error("El Archivo de Inicio " + ctx.iniPath + " No Existe (indique otro con --ini ARCHIVO)");
    company->session =
        std::make_unique<shell::Session>(fs, company->ui, base::Clock::system(), ctx.iniPath,
                                         shell::startingFolder(fs, ctx.iniPath, base::currentDirectory()));
    shell::Session& session = *company->session;
    program::installWindows(session);
    auto& companies = session.registry().as<program::TFormaEmpresas>();
    const std::size_t said = company->ui.messages.size();
    companies.empresa = number;
    companies.visible = true;
    companies.FormActivate();
    auto lastMessage = [&](const char* fallback) {
        // What the company screen said is the reason; the caller prints it once, as any error.
        return company->ui.messages.size() > said ? company->ui.messages.back() : std::string(fallback);
    };
    if (!fs.exists(companies.companyFile()))
        throw std::runtime_error(lastMessage("La Empresa No Existe"));
    companies.clave = *clave;
    companies.AceptarClick();
    if (!program::mainWindow(session).enabled)
        throw std::runtime_error(lastMessage("Clave incorrecta"));
    // From here on what the controllers say goes to the person at once.
    company->ui.echo = [](const std::string& text) { std::cerr << text << "\n"; };
    return company;
}

} // namespace cli
