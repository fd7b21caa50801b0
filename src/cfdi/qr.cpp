/*
 * Derives what the printed CFDI shows from its stamp: the verification address drawn as the QR
 * code, and a table of named fiscal values. Both functions start from the TimbreFiscalDigital
 * under cfdi:Complemento and return empty when it is absent. datosImpresos reuses urlVerificacion
 * and cadenaTimbre for its two derived entries.
 */
#include "cfdi/qr.h"

#include "cfdi/cadena.h"
#include "cfdi/decimal.h"

#include <memory>
#include <stdexcept>

namespace cfdi {

std::string urlVerificacion(const Nodo& c)
{
    const Nodo* tfd = c.busca("cfdi:Complemento/tfd:TimbreFiscalDigital");
    if (!tfd)
        return {};
    auto rfc = [](const std::string& r) {
        std::string out;
        for (char ch : r)
            out += ch == '&' ? std::string("&amp;") : std::string(1, ch);
        return out;
    };
    std::string total = c.valor("Total");
    // A Total that parses is rewritten with six decimals and then trimmed to keep one digit after
    // the point, so "1000" becomes "1000.000000" and then "1000.0". A Total that does not parse
    // goes in as written.
    if (auto t = Cifra::lee(total)) {
        total = t->texto(6);
        while (total.size() > 1 && total.back() == '0' && total[total.size() - 2] != '.')
            total.pop_back();
    }
    const std::string sello = c.valor("Sello");
    return std::string(kUrlVerificacion) + "?id=" + tfd->valor("UUID") +
           "&re=" + rfc(c.hijo("cfdi:Emisor") ? c.hijo("cfdi:Emisor")->valor("Rfc") : "") +
           "&rr=" + rfc(c.hijo("cfdi:Receptor") ? c.hijo("cfdi:Receptor")->valor("Rfc") : "") + "&tt=" + total +
           "&fe=" + (sello.size() > 8 ? sello.substr(sello.size() - 8) : sello);
}

std::map<std::string, std::string> datosImpresos(const Nodo& c)
{
    const Nodo* tfd = c.busca("cfdi:Complemento/tfd:TimbreFiscalDigital");
    if (!tfd)
        return {};
    return {
        {"uuid", tfd->valor("UUID")},
        {"fechatimbrado", tfd->valor("FechaTimbrado")},
        {"nocertificado", c.valor("NoCertificado")},
        {"nocertificadosat", tfd->valor("NoCertificadoSAT")},
        {"rfcprovcertif", tfd->valor("RfcProvCertif")},
        {"sellocfd", c.valor("Sello")},
        {"sellosat", tfd->valor("SelloSAT")},
        {"cadenasat", cadenaTimbre(*tfd)},
        {"qr", urlVerificacion(c)},
        {"serie", c.valor("Serie")},
        {"folio", c.valor("Folio")},
        {"metodopago", c.valor("MetodoPago")},
        {"formapago", c.valor("FormaPago")},
        {"usocfdi", c.hijo("cfdi:Receptor") ? c.hijo("cfdi:Receptor")->valor("UsoCFDI") : ""},
        {"regimen", c.hijo("cfdi:Emisor") ? c.hijo("cfdi:Emisor")->valor("RegimenFiscal") : ""},
    };
}

} // namespace cfdi
