#pragma once
// The original string ("cadena original") the seal signs, built from the tree by the same rules
// as the authority's transformation for CFDI 4.0 and its Pagos 2.0 complement: every element in a
// fixed order, a required attribute always ("|" and its value, empty when missing), an optional
// one only when present, each value with its blanks collapsed; "||" opens and closes it.
// Complements the transformation does not treat (the stamp itself) add nothing.
#include "cfdi/nodo.h"

#include <string>

namespace cfdi {

std::string cadenaOriginal(const Nodo& comprobante);

// The original string of the certification stamp (Timbre Fiscal Digital 1.1), printed on the
// paper copy as "cadena original del complemento de certificación digital del SAT".
std::string cadenaTimbre(const Nodo& timbre);

} // namespace cfdi
