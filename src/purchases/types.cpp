/*
 * Holds the purchase kinds and the per-code rules as two static tables joined by the type code;
 * each lookup scans them in order and returns an index into purchaseKinds(), or -1.
 */
#include "purchases/types.h"

#include <array>

namespace purchases {

const std::vector<documents::DocumentKind>& purchaseKinds()
{
    // Built once on first call. The receipt comes first, so index 0 is the default; only the order
    // names a kind it generates, and only the receipt sets payment.
    static const std::vector<documents::DocumentKind> kinds = {
        {.name = kReceipt,
         .headerFile = "Comprase.dbf",
         .lineFile = "Comprasd.dbf",
         .formatLine = 28,
         .code = 'R',
         .payment = true},
        {.name = kOrder,
         .headerFile = "Ordencom.dbf",
         .lineFile = "Ordendet.dbf",
         .formatLine = 29,
         .code = 'O',
         .generates = {kReceipt}},
        {.name = kReturn, .headerFile = "DevolCom.dbf", .lineFile = "Devoldet.dbf", .formatLine = 30, .code = 'D'},
    };
    return kinds;
}

namespace {
const std::array<TypeRules, 3> kRules = {{
    {'R', "recepcion", true},
    {'O', "orden", false},
    {'D', "devolucion", false},
}};
} // namespace

const TypeRules& rulesOf(char code)
{
    for (const TypeRules& r : kRules)
        if (r.code == code)
            return r;
    // Falls back to the order's rules, whose posts is false.
    return kRules[1]; // a code no type has writes header and lines only
}

int kindOfCode(char code)
{
    const auto& kinds = purchaseKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].code == code)
            return static_cast<int>(i);
    return -1;
}

int kindOfCliName(const std::string& name)
{
    for (const TypeRules& r : kRules)
        if (name == r.cliName)
            return kindOfCode(r.code);
    return -1;
}

int kindOfName(const std::string& name)
{
    const auto& kinds = purchaseKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (name == kinds[i].name)
            return static_cast<int>(i);
    return -1;
}

} // namespace purchases
