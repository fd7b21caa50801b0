#pragma once
// The six sales document types as data: their tables, print format line, what Generar produces
// from them, and what saving one does to stock, movements, receivables and the customer's balance.
// The window, the posting and kaldex-cli all read this one table.
#include "documents/document.h"

#include <string>
#include <vector>

namespace sales {

// What saving a new document of a type writes besides its header and lines.
struct TypeRules
{
    char code = ' ';           // F R P C D N
    const char* cliName = "";  // "factura", as kaldex-cli names it
    int movementType = 0;      // TIMOV_MI of its movement lines; 0 = it writes none
    bool takesStock = false;   // its lines leave stock (invoices, delivery notes)
    bool returnsGoods = false; // its lines come back into stock (returns)
    bool receivable = false;   // it charges the customer: a receivable and the balance
};

// The document kinds of the window, in selector order; "Nota de Crédito" comes last and is not
// offered by the selector (credit notes are entered through kaldex-cli).
const std::vector<documents::DocumentKind>& salesKinds();
const TypeRules& rulesOf(char code);
// The kind index of a type code / a kaldex-cli name / a selector text; -1 when none.
int kindOfCode(char code);
int kindOfCliName(const std::string& name);
int kindOfName(const std::string& name);

} // namespace sales
