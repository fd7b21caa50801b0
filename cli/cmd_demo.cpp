// kaldex-cli demo DIR [--clave KEY] [--registros N] [--reemplazar]: a complete installation to try the
// program on. An installation already in DIR is kept unless --reemplazar says otherwise.
#include "base/fs.h"
#include "base/path.h"
#include "cli/commands.h"
#include "demo/demo.h"

#include <iostream>

namespace cli {

// Returns 2 on a usage error or a bad --registros value. It returns 1 when createDemo finds an
// installation and replacement was not asked for, and 0 after printing the new installation's
// details.
int cmdDemo(Context& ctx)
{
    std::vector<std::string> args = positional(ctx, {"--clave", "--registros"});
    if (args.size() != 1) {
        std::cerr << "Uso: kaldex-cli demo DIR [--clave CLAVE] [--registros N] [--reemplazar]\n";
        return 2;
    }
    demo::DemoOptions options;
    if (const std::string* key = option(ctx, "--clave"))
        options.adminKey = *key;
    if (const std::string* count = option(ctx, "--registros")) {
        try {
            std::size_t used = 0;
            // The count of characters parsed catches trailing text: "12x" parses as 12 with used 2
            // against a size of 3, and is rejected. Text that is not a number, or is out of range,
            // makes stoi throw. Zero and negatives are rejected too, and every case gets the same
            // message.
            options.documents = std::stoi(*count, &used);
            if (used != count->size() || options.documents < 1)
                throw std::invalid_argument(*count);
        } catch (const std::exception&) {
            std::cerr << "--registros necesita un número entero mayor que cero\n";
            return 2;
        }
    }
    std::string folder = args[0];
    if (folder.empty() || (folder[0] != '/' && folder[0] != '\\' && folder.find(':') == std::string::npos))
        folder = base::joinPath(base::currentDirectory(), folder);

    options.replace = flag(ctx, "--reemplazar");
    demo::DemoCounts counts;
    try {
        counts = demo::createDemo(base::FileSystem::real(), folder, options);
    } catch (const demo::InstallationExists& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    // The administrator key printed is whatever options holds: the --clave value, or DemoOptions'
    // own default.
    std::cout << "Instalación de demostración creada en " << folder << "\n"
              << "Empresa 1: " << demo::kDemoCompanyName << "\n"
              << "Archivo de inicio: " << base::joinPath(folder, demo::kDemoStartupFileName) << " (úselo con --ini)\n"
              << "Clave del administrador: " << options.adminKey << "\n"
              << "Usuario " << demo::kDemoClerkName << ", clave: " << demo::kDemoClerkKey << "\n"
              << counts.customers << " clientes, " << counts.suppliers << " proveedores, " << counts.products
              << " productos, " << counts.invoices << " facturas, " << counts.purchases << " compras, "
              << counts.movements << " movimientos al inventario\n";
    return 0;
}

} // namespace cli
