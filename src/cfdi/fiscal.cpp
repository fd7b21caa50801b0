/*
 * Keeps a company's fiscal data in its own SQLite file in the data folder and checks fiscal fields
 * against the authority's catalogues. revisaEmisor, revisaCliente and revisaProducto each return
 * one message per wrong field, and an empty list when all are right, so callers can show every
 * problem at once. AlmacenFiscal creates its six tables when missing. It holds the issuer as
 * key/value rows, clients, products and currencies by their own keys, and each CFDI's state in
 * `comprobantes` keyed by type letter and number. Payment CFDIs take their numbers from the type
 * 'P' rows of `comprobantes`, while `pagos` records each payment's invoice and amount for
 * balances.
 */
#include "cfdi/fiscal.h"

#include "base/path.h"
#include "cfdi/catalogos.h"
#include "cfdi/decimal.h"
#include "store/sqlite.h"

#include <map>

namespace cfdi {

using store::sqlite::Statement;

namespace {

// Arguments are kept one per line: none of them may hold a line break.
std::string joinLines(const std::vector<std::string>& v)
{
    // A newline is added only once `out` holds text, so {"a", "b"} gives "a\nb" and an empty list
    // gives "".
    std::string out;
    for (const auto& s : v)
        out += (out.empty() ? "" : "\n") + s;
    return out;
}

// "a\nb" gives {"a", "b"} and "a\n" gives {"a", ""}. Empty text gives no elements, so an empty
// stored argument list reads back empty.
std::vector<std::string> splitLines(const std::string& s)
{
    std::vector<std::string> out;
    if (s.empty())
        return out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = s.find('\n', start);
        out.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            return out;
        start = nl + 1;
    }
}

// Upper-case ASCII, as the authority's catalogue keys are written.
bool upperKey(const std::string& s)
{
    // Only the letters a to z are refused; digits, symbols and empty text pass.
    for (char c : s)
        if (c >= 'a' && c <= 'z')
            return false;
    return true;
}

} // namespace

std::vector<std::string> revisaEmisor(const DatosEmisor& e)
{
    std::vector<std::string> out;
    if (!esRfc(e.rfc))
        out.push_back("El RFC del emisor no es válido: \"" + e.rfc + "\"");
    if (e.nombre.empty())
        out.push_back("Falta el nombre del emisor (como está registrado ante el SAT)");
    if (!enCatalogo(Catalogo::RegimenFiscal, e.regimen))
        out.push_back("El régimen fiscal del emisor no está en el catálogo: \"" + e.regimen + "\"");
    if (!esCodigoPostal(e.codigoPostal))
        out.push_back("El código postal del lugar de expedición debe tener 5 dígitos: \"" + e.codigoPostal + "\"");
    // The code "99" is refused as well as any code outside the catalogue.
    if (!enCatalogo(Catalogo::FormaPago, e.formaPago) || e.formaPago == "99")
        out.push_back("La forma de pago de contado no está en el catálogo: \"" + e.formaPago + "\"");
    return out;
}

std::vector<std::string> revisaCliente(const DatosCliente& c)
{
    std::vector<std::string> out;
    if (c.nombre.empty())
        out.push_back("Falta el nombre fiscal del cliente");
    if (!enCatalogo(Catalogo::RegimenFiscal, c.regimen))
        out.push_back("El régimen fiscal del cliente no está en el catálogo: \"" + c.regimen + "\"");
    if (!esCodigoPostal(c.codigoPostal))
        out.push_back("El código postal fiscal del cliente debe tener 5 dígitos: \"" + c.codigoPostal + "\"");
    // CP01 and CN01 are refused for a client even though the catalogue check is made first.
    if (!enCatalogo(Catalogo::UsoCfdi, c.uso) || c.uso == "CP01" || c.uso == "CN01")
        out.push_back("El uso del CFDI del cliente no está en el catálogo: \"" + c.uso + "\"");
    // A client may leave the payment form empty; only a given one is checked.
    if (!c.formaPago.empty() && (!enCatalogo(Catalogo::FormaPago, c.formaPago) || c.formaPago == "99"))
        out.push_back("La forma de pago del cliente no está en el catálogo: \"" + c.formaPago + "\"");
    return out;
}

std::vector<std::string> revisaProducto(const DatosProducto& p)
{
    std::vector<std::string> out;
    if (!esClaveProdServ(p.claveProdServ))
        out.push_back("La clave de producto o servicio del SAT debe tener 8 dígitos: \"" + p.claveProdServ + "\"");
    // Besides its format, a unit key must contain no lower-case letter.
    if (!esClaveUnidad(p.claveUnidad) || !upperKey(p.claveUnidad))
        out.push_back("La clave de unidad del SAT no es válida: \"" + p.claveUnidad + "\"");
    if (!enCatalogo(Catalogo::ObjetoImp, p.objetoImp))
        out.push_back("El objeto de impuesto no está en el catálogo: \"" + p.objetoImp + "\"");
    return out;
}

AlmacenFiscal::AlmacenFiscal(base::FileSystem& fs, const std::string& dataFolder)
    : m_db(std::make_unique<store::sqlite::Database>(fs, base::joinPath(dataFolder, kArchivoFiscal), true, false))
{
    // Each table is created only when absent, so opening an existing file keeps its data. The
    // (tipo, numero) key of `comprobantes` allows a single record per document.
    m_db->exec("CREATE TABLE IF NOT EXISTS emisor (clave TEXT PRIMARY KEY, valor TEXT NOT NULL);"
               "CREATE TABLE IF NOT EXISTS clientes (clave TEXT PRIMARY KEY, nombre TEXT, regimen TEXT, cp TEXT,"
               " uso TEXT, forma_pago TEXT);"
               "CREATE TABLE IF NOT EXISTS productos (clave TEXT PRIMARY KEY, prodserv TEXT, unidad TEXT,"
               " objeto TEXT);"
               "CREATE TABLE IF NOT EXISTS monedas (nombre TEXT PRIMARY KEY, clave TEXT NOT NULL);"
               "CREATE TABLE IF NOT EXISTS comprobantes (tipo TEXT NOT NULL, numero INTEGER NOT NULL,"
               " estado TEXT NOT NULL, archivo TEXT, uuid TEXT, fecha_timbrado TEXT, mensaje TEXT,"
               " motivo TEXT, sustituto TEXT, PRIMARY KEY (tipo, numero));"
               "CREATE TABLE IF NOT EXISTS pagos (numero INTEGER PRIMARY KEY, factura INTEGER NOT NULL,"
               " monto TEXT NOT NULL);");
}

AlmacenFiscal::~AlmacenFiscal() = default;

std::optional<DatosEmisor> AlmacenFiscal::emisor()
{
    std::map<std::string, std::string> v;
    Statement s(*m_db, "SELECT clave, valor FROM emisor");
    while (s.step())
        v[s.text(0)] = s.text(1);
    // No rows means the issuer was never configured.
    if (v.empty())
        return std::nullopt;
    DatosEmisor e;
    // Keys missing from the table leave DatosEmisor's own defaults in place.
    auto get = [&](const char* k, std::string& out) {
        if (v.count(k))
            out = v[k];
    };
    get("rfc", e.rfc);
    get("nombre", e.nombre);
    get("regimen", e.regimen);
    get("cp", e.codigoPostal);
    get("cer", e.archivoCer);
    get("key", e.archivoKey);
    get("serie_facturas", e.serieFacturas);
    get("serie_notas", e.serieNotas);
    get("serie_pagos", e.seriePagos);
    get("forma_pago", e.formaPago);
    get("programa_timbrado", e.programaTimbrado);
    get("programa_cancelacion", e.programaCancelacion);
    // operator[] yields "" for an absent key, so a missing permite_generico reads as false and a
    // missing argument list as empty.
    e.permiteGenerico = v["permite_generico"] == "S";
    e.argumentosTimbrado = splitLines(v["argumentos_timbrado"]);
    e.argumentosCancelacion = splitLines(v["argumentos_cancelacion"]);
    return e;
}

void AlmacenFiscal::guardaEmisor(const DatosEmisor& e)
{
    // Every field is written, empty ones too, so emisor() afterwards finds each key.
    const std::vector<std::pair<const char*, std::string>> values = {
        {"rfc", e.rfc},
        {"nombre", e.nombre},
        {"regimen", e.regimen},
        {"cp", e.codigoPostal},
        {"cer", e.archivoCer},
        {"key", e.archivoKey},
        {"serie_facturas", e.serieFacturas},
        {"serie_notas", e.serieNotas},
        {"serie_pagos", e.seriePagos},
        {"forma_pago", e.formaPago},
        {"permite_generico", e.permiteGenerico ? "S" : "N"},
        {"programa_timbrado", e.programaTimbrado},
        {"argumentos_timbrado", joinLines(e.argumentosTimbrado)},
        {"programa_cancelacion", e.programaCancelacion},
        {"argumentos_cancelacion", joinLines(e.argumentosCancelacion)},
    };
    // All rows are written inside one transaction and committed together at the end.
    store::sqlite::Transaction tx(*m_db);
    Statement s(*m_db, "INSERT OR REPLACE INTO emisor (clave, valor) VALUES (?, ?)");
    for (const auto& [k, v] : values) {
        // The prepared statement is reset before each new binding so that it can run again.
        s.reset();
        s.bind(1, std::string(k)).bind(2, v);
        s.step();
    }
    s.reset();
    tx.commit();
}

std::optional<DatosCliente> AlmacenFiscal::cliente(const std::string& clave)
{
    Statement s(*m_db, "SELECT nombre, regimen, cp, uso, forma_pago FROM clientes WHERE clave = ?");
    s.bind(1, clave);
    if (!s.step())
        return std::nullopt;
    // The aggregate takes the columns in SELECT order: nombre, regimen, cp, uso, forma_pago.
    return DatosCliente{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)};
}

void AlmacenFiscal::guardaCliente(const std::string& clave, const DatosCliente& c)
{
    Statement s(*m_db, "INSERT OR REPLACE INTO clientes (clave, nombre, regimen, cp, uso, forma_pago)"
                       " VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(1, clave).bind(2, c.nombre).bind(3, c.regimen).bind(4, c.codigoPostal).bind(5, c.uso).bind(6, c.formaPago);
    s.step();
}

std::optional<DatosProducto> AlmacenFiscal::producto(const std::string& clave)
{
    Statement s(*m_db, "SELECT prodserv, unidad, objeto FROM productos WHERE clave = ?");
    s.bind(1, clave);
    if (!s.step())
        return std::nullopt;
    return DatosProducto{s.text(0), s.text(1), s.text(2)};
}

void AlmacenFiscal::guardaProducto(const std::string& clave, const DatosProducto& p)
{
    Statement s(*m_db, "INSERT OR REPLACE INTO productos (clave, prodserv, unidad, objeto) VALUES (?, ?, ?, ?)");
    s.bind(1, clave).bind(2, p.claveProdServ).bind(3, p.claveUnidad).bind(4, p.objetoImp);
    s.step();
}

// A configured row wins, even for "M.N.".
std::optional<std::string> AlmacenFiscal::claveMoneda(const std::string& nombre)
{
    Statement s(*m_db, "SELECT clave FROM monedas WHERE nombre = ?");
    s.bind(1, nombre);
    if (s.step())
        return s.text(0);
    // The national currency needs no configuration: the sales window writes "M.N." for it.
    if (nombre.empty() || nombre == "M.N." || nombre == "MN" || nombre == "MXN")
        return std::string("MXN");
    // Any other currency name without a row has no key.
    return std::nullopt;
}

void AlmacenFiscal::guardaMoneda(const std::string& nombre, const std::string& clave)
{
    Statement s(*m_db, "INSERT OR REPLACE INTO monedas (nombre, clave) VALUES (?, ?)");
    s.bind(1, nombre).bind(2, clave);
    s.step();
}

namespace {

const char* kRegistroColumnas = "SELECT tipo, numero, estado, archivo, uuid, fecha_timbrado, mensaje, motivo,"
                                " sustituto FROM comprobantes";

// Columns are read by position, so they must stay in the order of kRegistroColumnas.
Registro leeRegistro(const Statement& s)
{
    return Registro{
        s.text(0), static_cast<long>(s.integer(1)), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6), s.text(7),
        s.text(8)};
}

} // namespace

std::optional<Registro> AlmacenFiscal::registro(const std::string& tipo, long numero)
{
    Statement s(*m_db, std::string(kRegistroColumnas) + " WHERE tipo = ? AND numero = ?");
    s.bind(1, tipo).bind(2, static_cast<std::int64_t>(numero));
    if (!s.step())
        return std::nullopt;
    return leeRegistro(s);
}

std::optional<Registro> AlmacenFiscal::registroPorUuid(const std::string& uuid)
{
    // Both sides are upper-cased, so a UUID matches whatever case it is typed in.
    Statement s(*m_db, std::string(kRegistroColumnas) + " WHERE upper(uuid) = upper(?)");
    s.bind(1, uuid);
    if (!s.step())
        return std::nullopt;
    return leeRegistro(s);
}

void AlmacenFiscal::guarda(const Registro& r)
{
    // A save for an existing (tipo, numero) replaces every column, so callers pass the whole
    // record, including fields they did not change.
    Statement s(*m_db, "INSERT OR REPLACE INTO comprobantes (tipo, numero, estado, archivo, uuid, fecha_timbrado,"
                       " mensaje, motivo, sustituto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, r.tipo)
        .bind(2, static_cast<std::int64_t>(r.numero))
        .bind(3, r.estado)
        .bind(4, r.archivo)
        .bind(5, r.uuid)
        .bind(6, r.fechaTimbrado)
        .bind(7, r.mensaje)
        .bind(8, r.motivoCancelacion)
        .bind(9, r.sustituto);
    s.step();
}

std::vector<Registro> AlmacenFiscal::registros()
{
    std::vector<Registro> out;
    Statement s(*m_db, std::string(kRegistroColumnas) + " ORDER BY tipo, numero");
    while (s.step())
        out.push_back(leeRegistro(s));
    return out;
}

long AlmacenFiscal::siguientePago()
{
    // With no 'P' rows COALESCE gives 0 and the result is 1; with a highest number of 7 it is 8.
    Statement s(*m_db, "SELECT COALESCE(MAX(numero), 0) + 1 FROM comprobantes WHERE tipo = 'P'");
    s.step();
    return static_cast<long>(s.integer(0));
}

AlmacenFiscal::PagosPrevios AlmacenFiscal::pagosDe(long factura)
{
    // Amounts are kept as decimal text and added here, never as floating point.
    Statement s(*m_db, "SELECT monto FROM pagos WHERE factura = ?");
    s.bind(1, static_cast<std::int64_t>(factura));
    PagosPrevios out;
    Cifra suma;
    // Every row is counted, but an amount that does not parse adds zero. For example, "100.50" and
    // "49.50" give cuantos 2 and a sum of 150.
    while (s.step()) {
        ++out.cuantos;
        suma += Cifra::lee(s.text(0)).value_or(Cifra{});
    }
    out.suma = suma.textoCorto();
    return out;
}

void AlmacenFiscal::registraPago(long pago, long factura, const std::string& monto)
{
    // Rows are keyed by payment number, so recording the same payment again replaces its invoice
    // and amount instead of adding a row.
    Statement s(*m_db, "INSERT OR REPLACE INTO pagos (numero, factura, monto) VALUES (?, ?, ?)");
    s.bind(1, static_cast<std::int64_t>(pago)).bind(2, static_cast<std::int64_t>(factura)).bind(3, monto);
    s.step();
}

} // namespace cfdi
