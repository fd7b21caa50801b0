#pragma once
// A posted sales document as the CFDI needs it, and the one reader that takes it from the dBase
// header and line tables (the invoice and credit-note layouts every header and line table
// shares). The sales windows can hand a document they hold to the generator the same way.
#include "base/date.h"
#include "base/fs.h"
#include "cfdi/decimal.h"

#include <optional>
#include <string>
#include <vector>

namespace cfdi {

inline constexpr const char* kClaveComentario = "COMENTARIO";

struct LineaDocumento
{
    std::string clave;       // CLPRO_FD
    std::string descripcion; // DEPRO_FD
    std::string unidad;      // UNIDA_FD
    Cifra cantidad;          // CANTI_FD
    Cifra precio;            // PUNPR_FD, unit price in the document's currency
    Cifra descuento;         // PDES1_FD, percent of the line
    bool comentario() const { return clave == kClaveComentario; }
};

enum class TipoDocumento
{
    Factura,     // Facturae / FacturaD, CFDI type I
    NotaCredito, // Credito / CreditoD, CFDI type E
};

struct Documento
{
    TipoDocumento tipo = TipoDocumento::Factura;
    long numero = 0;           // CLDOC_F
    std::string cliente;       // CLCLI_F
    std::string nombre;        // NOMBR_F
    std::string rfc;           // RFCXX_F
    std::string codigoPostal;  // CPXXX_F
    base::Date fecha;          // FEDOC_F
    int diasCredito = 0;       // CONDI_F
    Cifra iva;                 // IMIM1_F, percent
    Cifra descuentoComercial;  // DECOT_F, percent
    Cifra descuentoFinanciero; // DESFI_F, percent
    std::string moneda;        // NOMDI_F, the currency's name in the currency file ("M.N.")
    Cifra tipoCambio;          // DIVIS_F
    std::string referencia;    // CLPED_F: on a credit note, the number of its invoice
    std::string estado;        // STATU_F: "C" cancelled
    Cifra total;               // IMTOD_F
    std::vector<LineaDocumento> lineas;
};

const char* nombreTipo(TipoDocumento t); // "Factura", "Nota de Crédito"
const char* letraTipo(TipoDocumento t);  // "I", "E"
// "factura"/"I" and "nota"/"E" (any case) as typed on the command line.
std::optional<TipoDocumento> tipoDesdeTexto(const std::string& text);

// Reads document `numero` from the data folder's tables. Nothing when the header is missing;
// store::Error when a table cannot be read.
std::optional<Documento> leeDocumento(base::FileSystem& fs, const std::string& dataFolder, TipoDocumento tipo,
                                      long numero);
// The numbers of the documents dated within [desde, hasta], in number order.
std::vector<long> documentosDelPeriodo(base::FileSystem& fs, const std::string& dataFolder, TipoDocumento tipo,
                                       base::Date desde, base::Date hasta);

} // namespace cfdi
