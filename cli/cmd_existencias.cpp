// kaldex-cli existencias [--producto P]: the stock and average cost of every product (or of one),
// as tab-separated text with a header line, in key order.
#include "cli/commands.h"
#include "cli/company.h"
#include "inventory/stock.h"
#include "store/table.h"

#include <iostream>
#include <stdexcept>

namespace cli {

namespace {

// Formats one numeric field to the given decimal places. A blank field prints as a default Money
// instead of being read as a number, and a field the table lacks throws.
std::string decimals(const store::Table& t, const char* field, int places)
{
    int i = t.fieldIndexOrThrow(field);
    base::Money value = t.isBlank(i) ? base::Money() : base::Money::fromDouble(t.getNumber(i));
    return value.toString(places);
}

void printProduct(const store::Table& t)
{
    std::cout << t.text("CLPRO_I") << '\t' << decimals(t, "EXIST_I", inventory::kQuantityDecimals) << '\t'
              << decimals(t, "CPROM_I", 4) << '\n';
}

} // namespace

int cmdExistencias(Context& ctx)
{
    auto company = openCompany(ctx);
    const std::string* only = option(ctx, "--producto");
    // A positional argument is a usage error, and so is --producto given as a bare flag with no
    // value.
    if (!positional(ctx, {"--producto"}).empty() || (flag(ctx, "--producto") && !only))
        throw std::runtime_error("Uso: kaldex-cli --empresa N --clave K existencias [--producto CLAVE]");
    store::OpenOptions options;
    options.tag = "ICLPRO";
    options.readOnly = true;
    auto products = store::openTable(company->fs, company->session->dataFolder(), "Inventar.dbf", options);
    // The one-product path relies on find leaving the products table on the found record, which
    // printProduct then reads.
    if (only) {
        inventory::ProductStock stock(*products);
        if (!stock.find(*only))
            throw std::runtime_error("El Producto No Se encuenta: " + *only);
        std::cout << "producto\texistencia\tcosto_promedio\n";
        printProduct(*products);
        return 0;
    }
    std::cout << "producto\texistencia\tcosto_promedio\n";
    // Walks the whole table in the ICLPRO tag's order, printing one line per record.
    for (products->first(); !products->eof(); products->next())
        printProduct(*products);
    return 0;
}

} // namespace cli
