#pragma once
// The verification QR code of the printed CFDI: the authority's verification address with the
// stamp's UUID, issuer and receiver RFC, the total and the last eight characters of the seal,
// encoded by libqrencode.
#include "cfdi/nodo.h"

#include <string>
#include <vector>

namespace cfdi {

inline constexpr const char* kUrlVerificacion = "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx";

// The address for a stamped CFDI; "" when it has no stamp. The total is written with up to six
// decimals, trailing zeros dropped but one kept ("1000.0", "3327.01"); '&' in an RFC is escaped.
std::string urlVerificacion(const Nodo& comprobante);

// The QR symbol of a text: `lado` × `lado` modules, row by row, true for a dark module.
struct MatrizQr
{
    int lado = 0;
    std::vector<bool> modulos;
    bool oscuro(int x, int y) const { return modulos[static_cast<std::size_t>(y * lado + x)]; }
};
// Error correction level M; std::runtime_error when the text does not fit a symbol.
MatrizQr codigoQr(const std::string& texto);

// The symbol as a monochrome BMP image (one pixel per module and a quiet zone of four modules),
// for canvases that draw images.
std::string bmpQr(const MatrizQr& m);

} // namespace cfdi
