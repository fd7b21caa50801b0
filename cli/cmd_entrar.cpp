/*
 * Opens the company session and prints the company name, then the main window's user, or "sin
 * usuario" when that user is blank.
 */
#include "cli/commands.h"
#include "cli/company.h"
#include "program/principal.h"
#include "program/windows.h"

#include <iostream>

namespace cli {

int cmdEntrar(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    const program::TFormaPrincipal& main = program::mainWindow(*company->session);
    std::cout << company->session->login.companyName << "\n"
              << (main.usuario.empty() ? std::string("sin usuario") : main.usuario) << "\n";
    return 0;
}

} // namespace cli
