#pragma once
// From a posted document to the CFDI 4.0 tree, and its seal.
//
// Amounts follow the authority's rules for the document's currency: each concept's Importe is
// quantity × unit value rounded to the currency's decimals; its Descuento is the line's discount
// plus its share of the document's commercial and financial discounts (the two percents applied
// one after the other on the lines' sum, as the sales window computes them, the amount then
// spread over the lines in proportion to their net amounts, the cents left by rounding going to
// the largest line); each tax is its base (Importe − Descuento) times the rate, rounded per
// concept; the document's tax totals are the sums of the concepts' per rate, and Total is
// SubTotal − Descuento + taxes. The CFDI's total may therefore differ by cents from the total the
// window stored, which taxes the discounted sum once.
#include "cfdi/documento.h"
#include "cfdi/fiscal.h"
#include "cfdi/nodo.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cfdi {

class Certificado;
class LlavePrivada;

// Data the CFDI needs and does not have, or has wrong: one message per field, nothing generated.
class ErrorDatos : public std::runtime_error
{
public:
    explicit ErrorDatos(std::vector<std::string> mensajes);
    const std::vector<std::string>& mensajes() const { return m_mensajes; }

private:
    std::vector<std::string> m_mensajes;
};

// The defaults a document of a customer or product without fiscal data takes when the company
// allows generic documents and the person asks for one.
inline constexpr const char* kUsoGenerico = "S01";
inline constexpr const char* kRegimenGenerico = "616";
inline constexpr const char* kProdServGenerico = "01010101";
inline constexpr const char* kUnidadGenerica = "H87";
// Concepts of credit notes written as a comment line (a bonus): "services of invoicing" and
// "activity", as the authority's filling guide asks for discounts and bonuses.
inline constexpr const char* kProdServBonificacion = "84111506";
inline constexpr const char* kUnidadBonificacion = "ACT";

struct Entrada
{
    Documento documento;
    DatosEmisor emisor;
    std::optional<DatosCliente> cliente;
    std::map<std::string, DatosProducto> productos; // by product key; missing keys have none
    std::optional<std::string> moneda;              // ISO code of the document's currency name
    std::string fechaHora;                          // "yyyy-mm-ddThh:mm:ss"
    std::string uuidRelacionado;                    // credit notes: the invoice's UUID
    bool generico = false;                          // the person asked for generic defaults
};

// The unsealed CFDI (NoCertificado, Certificado and Sello empty). ErrorDatos when data is
// missing or wrong.
Nodo generaComprobante(const Entrada& entrada);

// Seals a CFDI: checks that the key belongs to the certificate, that the certificate is the
// issuer's and valid on the CFDI's date (never today's), then fills NoCertificado, Certificado
// and Sello. ErrorSello with the message otherwise, the tree left unsealed.
void sella(Nodo& comprobante, const Certificado& cer, const LlavePrivada& key);

// Date and time as the CFDI writes them.
std::string fechaHoraCfdi(base::Date d, int hora, int minuto, int segundo);

} // namespace cfdi
