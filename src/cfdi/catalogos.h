#pragma once
// The authority's catalogues the program checks values against. Its catalogue schema is too large
// to ship and lists tens of thousands of product keys and postal codes, so only the short
// catalogues are held here in full; product/service and unit keys and postal codes are checked
// for their shape.
#include <string>

namespace cfdi {

enum class Catalogo
{
    RegimenFiscal,
    UsoCfdi,
    FormaPago,
    MetodoPago,
    Moneda,
    ObjetoImp,
    Impuesto,
    TipoFactor,
    TipoRelacion,
    Exportacion,
    TipoComprobante,
    MotivoCancelacion,
};

bool enCatalogo(Catalogo c, const std::string& clave);
// The description of a key ("601" → "General de Ley Personas Morales"); "" when unknown.
std::string descripcion(Catalogo c, const std::string& clave);
// Decimals the authority allows for amounts in a currency (2 when the code is unknown).
int decimalesMoneda(const std::string& moneda);

// Shapes of the keys that are not held in full.
bool esRfc(const std::string& rfc);
bool esCodigoPostal(const std::string& cp);
bool esClaveProdServ(const std::string& clave);
bool esClaveUnidad(const std::string& clave);
bool esUuid(const std::string& uuid);

// The RFC as the authority writes it: upper case, without the hyphens and blanks older files
// carry ("abc-800101-xy1" → "ABC800101XY1").
std::string rfcLimpio(const std::string& rfc);

inline constexpr const char* kRfcGenerico = "XAXX010101000";
inline constexpr const char* kRfcExtranjero = "XEXX010101000";

} // namespace cfdi
