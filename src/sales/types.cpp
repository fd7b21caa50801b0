/*
 * Holds the sales document types as two static tables, one of the window's kinds in selector order
 * and one of posting rules keyed by type code, plus the lookups between codes, kaldex-cli names,
 * selector texts and kind indices.
 */
#include "sales/types.h"

#include <array>

namespace sales {

const std::vector<documents::DocumentKind>& salesKinds()
{
    // Built once on first call; the position of each entry is the kind index that the lookups
    // return and SalesPosting takes.
    static const std::vector<documents::DocumentKind> kinds = {
        {.name = "Factura",
         .headerFile = "Facturae.dbf",
         .lineFile = "FacturaD.dbf",
         .formatLine = 14,
         .code = 'F',
         .generates = {"Devolución", "Nota de Crédito"},
         .payment = true},
        {.name = "Remisión",
         .headerFile = "Remision.dbf",
         .lineFile = "RemisioD.dbf",
         .formatLine = 15,
         .code = 'R',
         .generates = {"Factura", "Devolución"}},
        {.name = "Pedido",
         .headerFile = "Pedido.dbf",
         .lineFile = "PedidoD.dbf",
         .formatLine = 16,
         .code = 'P',
         .generates = {"Remisión", "Factura"}},
        {.name = "Cotización",
         .headerFile = "Cotizaci.dbf",
         .lineFile = "CotizacD.dbf",
         .formatLine = 17,
         .code = 'C',
         .generates = {"Pedido", "Remisión", "Factura"}},
        {.name = "Devolución", .headerFile = "Devoluc.dbf", .lineFile = "DevolucD.dbf", .formatLine = 17, .code = 'D'},
        {.name = "Nota de Crédito",
         .headerFile = "Credito.dbf",
         .lineFile = "CreditoD.dbf",
         .formatLine = 17,
         .code = 'N',
         .inSelector = false},
    };
    return kinds;
}

namespace {
// Columns follow TypeRules: code, kaldex-cli name, movement type, takes stock, returns goods,
// receivable; only the F row charges the customer.
const std::array<TypeRules, 6> kRules = {{
    {'F', "factura", 1, true, false, true},
    {'R', "remision", 3, true, false, false},
    {'P', "pedido", 0, false, false, false},
    {'C', "cotizacion", 0, false, false, false},
    {'D', "devolucion", 2, false, true, false},
    {'N', "nota", 0, false, false, false},
}};
} // namespace

const TypeRules& rulesOf(char code)
{
    for (const TypeRules& r : kRules)
        if (r.code == code)
            return r;
    // Row 2 is the 'P' row, with every flag off and movement type 0; reordering kRules changes
    // this fallback.
    return kRules[2]; // a code no type has writes header and lines only
}

int kindOfCode(char code)
{
    const auto& kinds = salesKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].code == code)
            return static_cast<int>(i);
    return -1;
}

int kindOfCliName(const std::string& name)
{
    // The name is matched exactly and mapped through its code, so "nota" reaches the credit-note
    // kind that the selector hides.
    for (const TypeRules& r : kRules)
        if (name == r.cliName)
            return kindOfCode(r.code);
    return -1;
}

int kindOfName(const std::string& name)
{
    const auto& kinds = salesKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (name == kinds[i].name)
            return static_cast<int>(i);
    return -1;
}

} // namespace sales
