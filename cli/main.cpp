#include "cli/commands.h"
#include "config/settings.h"

#include <cstring>
#include <iostream>
#include <map>

namespace cli {

const std::string* option(const Context& ctx, const std::string& name)
{
    for (std::size_t i = 0; i + 1 < ctx.args.size(); ++i)
        if (ctx.args[i] == name)
            return &ctx.args[i + 1];
    return nullptr;
}

bool flag(const Context& ctx, const std::string& name)
{
    for (const auto& a : ctx.args)
        if (a == name)
            return true;
    return false;
}

std::vector<std::string> positional(const Context& ctx, const std::vector<std::string>& optionsWithValue)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        bool takesValue = false;
        for (const auto& o : optionsWithValue)
            takesValue = takesValue || a == o;
        if (takesValue) {
            ++i;
            continue;
        }
        if (a.rfind("--", 0) == 0)
            continue;
        out.push_back(a);
    }
    return out;
}

} // namespace cli

namespace {

int usage()
{
    std::cerr << "Uso: kaldex-cli [--ini ARCHIVO] [--empresa N --clave CLAVE] ORDEN [argumentos]\n"
                 "  (la clave también puede darse en la variable KALDEX_CLAVE)\n"
                 "Órdenes:\n"
                 "  entrar                                abre la empresa y muestra su nombre y usuario\n"
                 "  demo DIR [--clave CLAVE] [--registros N]  crea una instalación de demostración\n"
                 "  tabla info|lista|busca ARCHIVO ...     inspecciona una tabla dBase\n"
                 "  formato FORMATO --tabla ARCHIVO.dbf ... (--vista SALIDA | --pdf SALIDA.pdf)\n"
                 "  letras IMPORTE [P1 P2 P3 P4]           escribe un importe con letra\n"
                 "  cfdi ORDEN ...                         facturas electrónicas CFDI 4.0\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    cli::Context ctx;
    ctx.iniPath = config::defaultStartupPath();
    int i = 1;
    // Options that belong to the whole run may come before the command's name.
    while (i < argc && (std::strcmp(argv[i], "--ini") == 0 || std::strcmp(argv[i], "--empresa") == 0 ||
                        std::strcmp(argv[i], "--clave") == 0)) {
        if (i + 1 >= argc)
            return usage();
        if (std::strcmp(argv[i], "--ini") == 0)
            ctx.iniPath = argv[i + 1];
        else {
            ctx.args.push_back(argv[i]);
            ctx.args.push_back(argv[i + 1]);
        }
        i += 2;
    }
    if (i >= argc)
        return usage();
    std::string command = argv[i++];
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ini") == 0 && i + 1 < argc) {
            ctx.iniPath = argv[++i];
            continue;
        }
        ctx.args.push_back(argv[i]);
    }
    static const std::map<std::string, int (*)(cli::Context&)> commands = {
        {"entrar", cli::cmdEntrar},   {"demo", cli::cmdDemo},     {"tabla", cli::cmdTabla},
        {"formato", cli::cmdFormato}, {"letras", cli::cmdLetras}, {"cfdi", cli::cmdCfdi},
    };
    auto it = commands.find(command);
    if (it == commands.end())
        return usage();
    try {
        return it->second(ctx);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
