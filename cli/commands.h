#pragma once
// kaldex-cli sub-commands. Each lives in its own file and registers itself in the table of
// cli/main.cpp.
#include "store/table.h"

#include <string>
#include <vector>

namespace cli {

struct Context
{
    std::string iniPath;           // --ini FILE, or the default start-up file
    std::vector<std::string> args; // the arguments after the sub-command's name
};

// Returns the process exit code. Messages for the person go to stderr in Spanish.
int cmdEntrar(Context& ctx);
int cmdDemo(Context& ctx);
int cmdTabla(Context& ctx);
int cmdFormato(Context& ctx);
int cmdLetras(Context& ctx);
int cmdDivisa(Context& ctx);
int cmdPrecios(Context& ctx);
int cmdValida(Context& ctx);
int cmdProveedor(Context& ctx);
int cmdProducto(Context& ctx);
int cmdReindexa(Context& ctx);
int cmdVerifica(Context& ctx);
int cmdRespalda(Context& ctx);
int cmdRestaura(Context& ctx);
int cmdCfdi(Context& ctx);
int cmdDocumento(Context& ctx);
int cmdMovimiento(Context& ctx);
int cmdExistencias(Context& ctx);
int cmdCxc(Context& ctx);
int cmdCxp(Context& ctx);
int cmdCompra(Context& ctx);
int cmdReporte(Context& ctx);
int cmdSql(Context& ctx);

// "--name value" lookup in args; nullptr when absent.
const std::string* option(const Context& ctx, const std::string& name);
bool flag(const Context& ctx, const std::string& name);
// Arguments that are neither options nor option values.
std::vector<std::string> positional(const Context& ctx, const std::vector<std::string>& optionsWithValue);

// A key typed on the command line as a value of the key type of the table's current tag: a number
// for numeric keys, a date (dd/MM/yyyy) for date keys, the text otherwise. A text that is no
// such value throws std::runtime_error with the message for the person.
store::Value keyOfCurrentTag(const store::Table& table, const std::string& text);

} // namespace cli
