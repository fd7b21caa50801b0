#pragma once
// The electronic-invoice work of a company, for the command line and the windows alike:
// configuring the issuer, generating and sealing the CFDI of a posted document, the queue "por
// timbrar" in the company's folder with the provider's stamping tool, payments and cancellations.
//
// The CSD key's password is asked through `pideClave` the first time a seal is needed and then
// kept in this object's memory only (the windows keep one object per session); a wrong password
// is forgotten at once.
#include "base/date.h"
#include "base/fs.h"
#include "cfdi/documento.h"
#include "cfdi/fiscal.h"
#include "cfdi/nodo.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cfdi {

class Certificado;
class LlavePrivada;

// Folders below the data folder.
inline constexpr const char* kCarpetaPorTimbrar = "cfdi/por_timbrar";
inline constexpr const char* kCarpetaTimbrados = "cfdi/timbrados";
inline constexpr const char* kCarpetaCancelaciones = "cfdi/cancelaciones";

class Facturacion
{
public:
    using PideClave = std::function<std::optional<std::string>()>;
    // The CFDI's date and time for a document dated `d` (the windows use the time of day).
    using FechaHora = std::function<std::string(base::Date)>;

    Facturacion(base::FileSystem& fs, std::string dataFolder, PideClave pideClave, FechaHora fechaHora);
    ~Facturacion();

    AlmacenFiscal& almacen() { return *m_almacen; }

    // Checks the issuer's data and its CSD (readable, of this RFC) and stores it. ErrorDatos
    // naming every wrong field; nothing stored then.
    void configura(const DatosEmisor& e);

    struct Generado
    {
        Nodo comprobante;
        std::string xml;
        std::string archivo; // where it was written
    };
    // Generates, seals and checks the CFDI of a posted document. Without `salida` the XML joins
    // the queue "por timbrar" (a document already stamped is refused); with it, the XML is only
    // written there. ErrorDatos / ErrorSello with the message; nothing is written then.
    Generado genera(TipoDocumento tipo, long numero, bool generico, const std::optional<std::string>& salida);

    // The CFDI of a collection applied to a stamped invoice paid in instalments (Pagos 2.0).
    struct Pago
    {
        TipoDocumento tipo = TipoDocumento::Factura;
        long factura = 0;
        base::Date fecha;
        std::string formaPago = "03";
        Cifra monto; // in the invoice's currency
        // The invoice's balance before the payment and the instalment's number; when not given,
        // the invoice's total less the payment CFDIs issued for it before, and one more than
        // their count.
        std::optional<Cifra> saldoAnterior;
        std::optional<int> parcialidad;
    };
    Generado generaPago(const Pago& pago, const std::optional<std::string>& salida);

    // Everything not stamped yet, and what was refused.
    std::vector<Registro> pendientes();

    // Runs the stamping tool over the queue, and the cancellation tool over the cancellations
    // still pending. One line per document for the person.
    std::vector<std::string> timbra();

    // Records a cancellation request of a stamped CFDI and runs the cancellation tool when one
    // is configured (else the request waits for the next timbra). `motivo` is the authority's
    // reason code; "01" needs the replacing UUID.
    std::string cancela(const std::string& tipo, long numero, const std::string& motivo, const std::string& sustituto);

    // The stamped XML of a document, when it has one.
    std::optional<Nodo> timbrado(const std::string& tipo, long numero);
    // What the printed document shows of its stamp (formats::Interpreter::setFiscalData); empty
    // for a document without one, which then prints as before.
    std::map<std::string, std::string> datosParaImprimir(TipoDocumento tipo, long numero);
    // The same for a window printing a document of a company that may never have issued a CFDI:
    // nothing (and no fiscal file made) when it has none.
    static std::map<std::string, std::string> datosParaImprimir(base::FileSystem& fs, const std::string& dataFolder,
                                                                TipoDocumento tipo, long numero);
    // What the sales window shows of a document's CFDI: "Folio fiscal: UUID" once stamped, the
    // state otherwise ("CFDI por timbrar", "CFDI rechazado", ...); empty for a document without one.
    static std::string leyenda(base::FileSystem& fs, const std::string& dataFolder, TipoDocumento tipo, long numero);

private:
    struct Sello;
    Sello& sello(const DatosEmisor& e);
    std::string ruta(const std::string& relative) const;
    std::string enviaCancelacion(Registro r, const DatosEmisor& emisor);
    void escribe(const std::string& relative, const std::string& text);
    Generado termina(Nodo c, const DatosEmisor& e, const std::string& tipo, long numero,
                     const std::optional<std::string>& salida);

    base::FileSystem& m_fs;
    std::string m_dataFolder;
    PideClave m_pideClave;
    FechaHora m_fechaHora;
    std::unique_ptr<AlmacenFiscal> m_almacen;
    std::unique_ptr<Sello> m_sello;
};

} // namespace cfdi
