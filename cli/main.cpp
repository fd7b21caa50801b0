/*
 * Parses the kaldex-cli command line and hands it to one sub-command from a fixed table. main
 * takes --ini out of the arguments, passes --empresa and --clave on in ctx.args for openCompany to
 * remove, and calls the matching command with the rest. option, flag and positional are the
 * helpers the commands use to read those remaining arguments. Exit code 2 means a wrong command
 * line; 1 means a command threw, and its message is printed once on stderr.
 */
#include "cli/commands.h"
#include "config/settings.h"

#include <cstring>
#include <iostream>
#include <map>

namespace cli {

// Only the first occurrence counts. A name in the last place has no value after it, so it returns
// nullptr as if absent. The pointer refers into ctx.args.
const std::string* option(const Context& ctx, const std::string& name)
{
    for (std::size_t i = 0; i + 1 < ctx.args.size(); ++i)
        if (ctx.args[i] == name)
            return &ctx.args[i + 1];
    return nullptr;
}

// True for the bare word anywhere. Together with option, this tells "--tsv" given last without a
// value (flag true, option null) apart from no "--tsv" at all.
bool flag(const Context& ctx, const std::string& name)
{
    for (const auto& a : ctx.args)
        if (a == name)
            return true;
    return false;
}

// Drops each listed option together with the word after it, and drops every other word starting
// with "--" on its own. With {"--tag"}, "lista a.dbf --tag N --recno" keeps lista and a.dbf. An
// option missing from the list leaves its value behind as a positional word.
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

// One sub-command: the word that selects it, the function that runs it, and the argument summary
// that usage prints.
struct Command
{
    const char* name;
    int (*run)(cli::Context&);
    const char* usage; // after the command's name
};

// One line per command, so that commands added side by side never touch each other's lines.
const Command kCommands[] = {
    {"entrar", cli::cmdEntrar, "abre la empresa y muestra su nombre y usuario"},
    {"demo", cli::cmdDemo, "DIR [--clave CLAVE] [--registros N]  crea una instalación de demostración"},
    {"tabla", cli::cmdTabla, "info|lista|busca ARCHIVO ...  inspecciona una tabla dBase"},
    {"formato", cli::cmdFormato, "FORMATO --tabla ARCHIVO.dbf ... (--vista SALIDA | --pdf SALIDA.pdf)"},
    {"letras", cli::cmdLetras, "IMPORTE [P1 P2 P3 P4]  escribe un importe con letra"},
    {"divisa", cli::cmdDivisa, "lista|pon|nuevo|tipo|diario|actualiza|promedio ...  divisas y su valor diario"},
    {"precios", cli::cmdPrecios, "[PRECIO...] (--importe X | --porcentaje P) [--condicion \"CAMPO OP VALOR\"]..."},
    {"valida", cli::cmdValida, "rfc|curp VALOR  revisa un R.F.C. o una C.U.R.P."},
    {"proveedor", cli::cmdProveedor, "muestra|alta|cambia|elimina|contacto|compras|consultas ...  proveedores"},
    {"producto", cli::cmdProducto, "muestra|lista ...  productos"},
    {"reindexa", cli::cmdReindexa, "[TABLA]  reconstruye los índices (todos, o los de una tabla)"},
    {"verifica", cli::cmdVerifica, "lee todos los registros y reconstruye los índices"},
    {"respalda", cli::cmdRespalda, "DESTINO  respalda la empresa en una carpeta o un archivo .zip"},
    {"restaura", cli::cmdRestaura, "ORIGEN  restaura un respaldo (carpeta o archivo .zip)"},
    {"documento", cli::cmdDocumento,
     "alta TIPO ARCHIVO.json | muestra|cancela|borra TIPO NUM | genera TIPO NUM DESTINO  documentos de venta"},
    {"movimiento", cli::cmdMovimiento,
     "alta ARCHIVO.json | muestra NUM  registra o muestra un movimiento al inventario"},
    {"existencias", cli::cmdExistencias, "[--producto CLAVE]  existencias y costo promedio de los productos"},
    {"compra", cli::cmdCompra, "alta TIPO ARCHIVO.json | muestra|borra TIPO NUM | genera orden NUM recepcion  compras"},
    {"reporte", cli::cmdReporte,
     "[NOMBRE [--desde K --hasta K] [--inicio AAAA-MM-DD --final AAAA-MM-DD] [--condicion CAMPO=VALOR ...] "
     "(--tsv SALIDA | --xlsx SALIDA | --pdf SALIDA | --png SALIDA | --exporta)]  reportes"},
    {"sql", cli::cmdSql, "\"SELECT ...\" [--tsv SALIDA]  consulta SQL de sólo lectura sobre las tablas de la empresa"},
    {"cfdi", cli::cmdCfdi, "ORDEN ...  facturas electrónicas (kaldex-cli cfdi para ver las órdenes)"},
    {"cxc", cli::cmdCxc, "abono FACTURA IMPORTE [--concepto C] [--fecha AAAA-MM-DD] | estado CLIENTE  cuentas por cobrar"},
    {"cxp", cli::cmdCxp, "abono DOCUMENTO IMPORTE [--concepto C] [--fecha AAAA-MM-DD] | estado PROVEEDOR  cuentas por pagar"},
    {"documento", cli::cmdDocumento, "alta TIPO ARCHIVO.json | muestra|cancela|borra TIPO NUM | genera TIPO NUM DESTINO  documentos de venta"},
};

// Prints the general syntax and one line per table entry, then returns 2, the exit code for a
// wrong command line.
int usage()
{
    std::cerr << "Uso: kaldex-cli [--ini ARCHIVO] [--empresa N --clave CLAVE] ORDEN [argumentos]\n"
                 "  (la clave también puede darse en la variable KALDEX_CLAVE)\n"
                 "Órdenes:\n";
    for (const Command& c : kCommands)
        std::cerr << "  " << c.name << " " << c.usage << "\n";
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
        // A run option without its value is a wrong command line.
        if (i + 1 >= argc)
            return usage();
        if (std::strcmp(argv[i], "--ini") == 0)
            ctx.iniPath = argv[i + 1];
        else {
            // --empresa and --clave are not read here; they are kept in ctx.args for openCompany,
            // which finds them wherever they stand.
            ctx.args.push_back(argv[i]);
            ctx.args.push_back(argv[i + 1]);
        }
        i += 2;
    }
    if (i >= argc)
        return usage();
    std::string command = argv[i++];
    for (; i < argc; ++i) {
        // After the command's name only --ini is taken out. --empresa and --clave given here stay
        // with the rest of the arguments, and a final --ini with no value is passed to the command
        // as a plain word.
        if (std::strcmp(argv[i], "--ini") == 0 && i + 1 < argc) {
            ctx.iniPath = argv[++i];
            continue;
        }
        ctx.args.push_back(argv[i]);
    }
    const Command* found = nullptr;
    // The loop does not stop at a match, so when entries share a name the last one is used.
    for (const Command& c : kCommands)
        if (command == c.name)
            found = &c;
    if (!found)
        return usage();
    // Any std::exception a command throws, such as openCompany's messages, becomes its text on
    // stderr and exit code 1.
    try {
        return found->run(ctx);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
