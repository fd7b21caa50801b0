#pragma once
// The verification QR code of the printed CFDI: the authority's verification address with the
// stamp's UUID, issuer and receiver RFC, the total and the last eight characters of the seal,
// which the format language's "codigoqr" keyword draws.
#include "cfdi/nodo.h"

#include <map>
#include <string>

namespace cfdi {

inline constexpr const char* kUrlVerificacion = "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx";

// The address for a stamped CFDI; "" when it has no stamp. The total is written with up to six
// decimals, trailing zeros dropped but one kept ("1000.0", "3327.01"); '&' in an RFC is escaped.
std::string urlVerificacion(const Nodo& comprobante);

// What the printed representation shows of a stamped CFDI, by the names the format language's
// "fiscal" keyword uses: uuid, fechatimbrado, nocertificado, nocertificadosat, rfcprovcertif,
// sellocfd, sellosat, cadenasat (the stamp's original string), qr (the verification address),
// and serie, folio, metodopago, formapago, usocfdi, regimen. Empty for a CFDI without stamp.
std::map<std::string, std::string> datosImpresos(const Nodo& comprobante);

} // namespace cfdi
