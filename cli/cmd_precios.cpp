// kaldex-cli precios: the bulk price update of the products, through the price maintenance
// window.
#include "base/path.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "prices/precios.h"
#include "shell/registry.h"

#include <iostream>
#include <set>
#include <stdexcept>

namespace cli {

namespace {

// Printed to standard error when neither or both of --importe and --porcentaje are given, and the
// command then ends with 2.
const char* const kUsage =
    "Uso: kaldex-cli precios [PRECIO...] (--importe X | --porcentaje P) [--condicion \"CAMPO OP VALOR\"]...\n"
    "  PRECIO: 1 a 5 o PPUBL_I, PLIS2_I, PLIS3_I, PLIS4_I, PMINI_I (sin PRECIO, los cinco)\n"
    "  OP: =, <, >, <>, <=, >=; las fechas como dd/MM/aaaa\n";

// "FEULC_I>=01/06/2026" or "LIPRO_I = HERR": field, operator, value.
prices::Condition parseCondition(const std::string& text)
{
    // The operator starts at the first '=', '<' or '>' and runs to the next character that is none
    // of them; "FEULC_I>=01/06/2026" gives at 7 and end 9, so field "FEULC_I", op ">=" and value
    // "01/06/2026".
    std::size_t at = text.find_first_of("=<>");
    if (at == std::string::npos)
        throw std::runtime_error("Condición sin Operador: " + text);
    // An operator at the very end, as in "LIPRO_I=", leaves an empty value, which is not refused
    // here.
    std::size_t end = text.find_first_not_of("=<>", at);
    if (end == std::string::npos)
        end = text.size();
    // Only spaces are trimmed, on both sides; a text of nothing but spaces becomes empty.
    auto trim = [](std::string s) {
        std::size_t b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
    };
    prices::Condition c;
    c.field = base::toUpperAscii(trim(text.substr(0, at)));
    c.op = text.substr(at, end - at);
    c.value = trim(text.substr(end));
    // A text such as "=5" or "  <3" has no field once trimmed and is refused.
    if (c.field.empty())
        throw std::runtime_error("Condición sin Campo: " + text);
    return c;
}

// Takes a 1-based number or the field name in any case and returns the 0-based index, so "3" gives
// 2 and "plis4_i" gives 3.
int priceIndex(const std::string& text)
{
    for (int i = 0; i < prices::kPriceCount; ++i)
        if (text == std::to_string(i + 1) ||
            base::equalsIgnoreCase(text, prices::kPriceFields[static_cast<std::size_t>(i)]))
            return i;
    throw std::runtime_error("Precio Desconocido: " + text + " (1 a 5, o PPUBL_I, PLIS2_I, PLIS3_I, PLIS4_I, PMINI_I)");
}

} // namespace

int cmdPrecios(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    shell::Session& session = *company->session;
    const std::string* importe = option(ctx, "--importe");
    const std::string* porcentaje = option(ctx, "--porcentaje");
    if ((importe != nullptr) == (porcentaje != nullptr)) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<prices::Condition> conditions;
    // The bound i + 1 keeps the value in range, and ++i skips the value so it is not read as an
    // option; a trailing --condicion with no value is ignored.
    for (std::size_t i = 0; i + 1 < ctx.args.size(); ++i)
        if (ctx.args[i] == "--condicion")
            conditions.push_back(parseCondition(ctx.args[++i]));
    // The set drops repeats and keeps ascending order, so "1 PPUBL_I" sets the first price once.
    std::set<int> chosen;
    for (const auto& p : positional(ctx, {"--importe", "--porcentaje", "--condicion"}))
        chosen.insert(priceIndex(p));
    if (chosen.empty())
        for (int i = 0; i < prices::kPriceCount; ++i)
            chosen.insert(i);

    auto& w = session.registry().as<prices::TFormaPreciosInventario>();
    session.show(w);
    // The window keeps its own percentage-or-amount toggle, and it is set before any amount is
    // typed.
    if (w.porcentaje != (porcentaje != nullptr))
        w.Label3Click();
    // The same text goes to every chosen price; the first refusal ends with 1, before the
    // conditions are placed or the update is run.
    for (int i : chosen)
        if (!w.setMonto(i, porcentaje ? *porcentaje : *importe))
            return 1;
    // The grid has one row per field, as the window's: one condition per field.
    std::set<std::string> used;
    for (const auto& c : conditions) {
        // A repeated field is refused before any grid row is matched.
        if (!used.insert(c.field).second)
            throw std::runtime_error("Sólo una Condición por Campo: " + c.field);
        bool placed = false;
        for (std::size_t r = 0; r < w.filas.size() && !placed; ++r)
            if (w.filas[r].field == c.field) {
                // Column 2 takes the operator and column 3 the value, in the row whose field
                // matches the uppercased name.
                w.setCell(static_cast<int>(r), 2, c.op);
                w.setCell(static_cast<int>(r), 3, c.value);
                placed = true;
            }
        if (!placed)
            throw std::runtime_error("El Campo " + c.field + " No Está en el Catálogo de Campos del Inventario");
    }
    // The update only runs here; a false result ends with 1 and prints nothing.
    if (!w.BitBtn1Click())
        return 1;
    std::cout << w.changed << (w.changed == 1 ? " producto actualizado" : " productos actualizados") << "\n";
    return 0;
}

} // namespace cli
