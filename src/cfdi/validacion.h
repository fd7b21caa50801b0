#pragma once
// The program's own checks of a CFDI before it leaves (and of any CFDI file the person hands
// to `cfdi valida`): required fields, catalogue values, shapes of RFCs, postal codes and keys,
// and every total against its parts with the authority's tolerances. The authority's schemas are
// checked in the tests; these checks are what the program can say in Spanish, naming the field.
#include "cfdi/nodo.h"

#include <string>
#include <vector>

namespace cfdi {

// One message per fault, each naming the element and field ("Concepto 2, Importe: ...").
// Empty when nothing is wrong.
std::vector<std::string> revisaComprobante(const Nodo& comprobante);

// Whether the Sello verifies against the embedded certificate over our original string; the
// message of the fault otherwise ("" when it verifies).
std::string revisaSello(const Nodo& comprobante);

// Every check of a CFDI file's text: that it is XML, its fields and totals, and its seal.
std::vector<std::string> validaXml(const std::string& xml);

} // namespace cfdi
