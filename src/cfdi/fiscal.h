#pragma once
// Fiscal data the dBase tables have no room for, kept beside them in a database of our own
// ("kaldex_cfdi.db" in the company's data folder) so the existing files keep their layout: the
// company's own data as issuer, the customers' and products' fiscal data by their keys, the ISO
// codes of the currency names, and what became of each CFDI (queued, stamped with its UUID,
// refused, cancellation requested). Nothing secret is stored: the CSD key's password never is.
#include "base/fs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace store::sqlite {
class Database;
}

namespace cfdi {

inline constexpr const char* kArchivoFiscal = "kaldex_cfdi.db";

struct DatosEmisor
{
    std::string rfc;
    std::string nombre;       // as registered with the authority
    std::string regimen;      // c_RegimenFiscal
    std::string codigoPostal; // place of issue
    std::string archivoCer;   // path of the CSD certificate (.cer)
    std::string archivoKey;   // path of the CSD private key (.key)
    std::string serieFacturas = "F";
    std::string serieNotas = "NC";
    std::string seriePagos = "P";
    std::string formaPago = "03"; // payment form of invoices paid at once, when the customer has none
    bool permiteGenerico = false; // documents of customers/products without fiscal data may go out generic
    // The provider's stamping tool: a program and its arguments, where an argument "{entrada}" is
    // replaced by the sealed XML's path and "{salida}" by the path the stamped XML is to be
    // written to. Run directly, never through a shell.
    std::string programaTimbrado;
    std::vector<std::string> argumentosTimbrado;
    // The same for cancellation requests: "{uuid}", "{motivo}", "{sustituto}", "{rfc}",
    // "{salida}" (the acknowledgement file).
    std::string programaCancelacion;
    std::vector<std::string> argumentosCancelacion;
};

struct DatosCliente
{
    std::string nombre;       // name as registered (without the company type)
    std::string regimen;      // c_RegimenFiscal
    std::string codigoPostal; // fiscal address postal code
    std::string uso;          // c_UsoCFDI
    std::string formaPago;    // c_FormaPago used for invoices paid at once; "" = company's
};

struct DatosProducto
{
    std::string claveProdServ; // c_ClaveProdServ (8 digits)
    std::string claveUnidad;   // c_ClaveUnidad
    std::string objetoImp = "02";
};

// Shape checks with the messages the person reads, one per wrong field.
std::vector<std::string> revisaEmisor(const DatosEmisor& e);
std::vector<std::string> revisaCliente(const DatosCliente& c);
std::vector<std::string> revisaProducto(const DatosProducto& p);

// What became of one CFDI.
struct Registro
{
    std::string tipo;    // "I", "E", "P"
    long numero = 0;     // the document's number (payments: the collection's sequence)
    std::string estado;  // see kEstado*
    std::string archivo; // path of the XML, relative to the data folder
    std::string uuid;
    std::string fechaTimbrado;
    std::string mensaje; // why it was refused, for the person
    std::string motivoCancelacion;
    std::string sustituto; // UUID replacing a cancelled one
};

inline constexpr const char* kEstadoPorTimbrar = "por timbrar";
inline constexpr const char* kEstadoTimbrado = "timbrado";
inline constexpr const char* kEstadoRechazado = "rechazado";
inline constexpr const char* kEstadoCancelacionPendiente = "cancelación pendiente";
inline constexpr const char* kEstadoCancelado = "cancelado";

class AlmacenFiscal
{
public:
    AlmacenFiscal(base::FileSystem& fs, const std::string& dataFolder);
    ~AlmacenFiscal();

    std::optional<DatosEmisor> emisor();
    void guardaEmisor(const DatosEmisor& e);

    std::optional<DatosCliente> cliente(const std::string& clave);
    void guardaCliente(const std::string& clave, const DatosCliente& c);
    std::optional<DatosProducto> producto(const std::string& clave);
    void guardaProducto(const std::string& clave, const DatosProducto& p);

    // The ISO code of a currency name of the currency file ("M.N." → "MXN"); nothing when the
    // name has no code yet.
    std::optional<std::string> claveMoneda(const std::string& nombre);
    void guardaMoneda(const std::string& nombre, const std::string& clave);

    std::optional<Registro> registro(const std::string& tipo, long numero);
    std::optional<Registro> registroPorUuid(const std::string& uuid);
    void guarda(const Registro& r);
    std::vector<Registro> registros(); // every one, by type and number
    long siguientePago();              // the next payment CFDI's number
    // The payment CFDIs issued for an invoice: their count and the sum of their amounts.
    struct PagosPrevios
    {
        int cuantos = 0;
        std::string suma = "0"; // decimal text
    };
    PagosPrevios pagosDe(long factura);
    void registraPago(long pago, long factura, const std::string& monto);

private:
    std::unique_ptr<store::sqlite::Database> m_db;
};

} // namespace cfdi
