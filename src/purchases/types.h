#pragma once
// The three purchase documents as data: their tables, print format line, what Generar produces
// from them and whether saving one is a receipt (stock, costs, movements, the payables charge and
// the supplier's balance) or only its own header and lines. The window, the posting and
// kaldex-cli read this one table.
#include "documents/document.h"

#include <string>
#include <vector>

namespace purchases {

inline constexpr const char* kReceipt = "Recepción";
inline constexpr const char* kOrder = "Orden de Compra";
inline constexpr const char* kReturn = "Devolución de Compra";

struct TypeRules
{
    char code = ' ';          // R O D
    const char* cliName = ""; // "recepcion", as kaldex-cli names it
    bool posts = false;       // a receipt: stock, costs, movements, payables, supplier
};

// The document kinds of the window, in selector order (the receipt first: the default).
const std::vector<documents::DocumentKind>& purchaseKinds();
const TypeRules& rulesOf(char code);
// The kind index of a type code / a kaldex-cli name / a selector text; -1 when none.
int kindOfCode(char code);
int kindOfCliName(const std::string& name);
int kindOfName(const std::string& name);

} // namespace purchases
