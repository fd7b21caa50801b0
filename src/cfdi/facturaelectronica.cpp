/*
 * Drives the "Factura Electrónica" window. Each button checks the typed number, maps `tipo` (0 or
 * 1) to a TipoDocumento and calls a lazily built Facturacion. It turns the results or thrown
 * errors into session messages, then refreshes the shown state and the pending list. The
 * Facturacion is dropped on every activation and on closeTables, so the next call rebuilds it for
 * the current company. The password moves from the `contrasena` field into `m_clave` through the
 * pideClave callback, and the destructor wipes both with OPENSSL_cleanse.
 */
#include "cfdi/facturaelectronica.h"

#include "base/clock.h"
#include "base/date.h"
#include "cfdi/csd.h"
#include "cfdi/facturacion.h"
#include "cfdi/generador.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/error.h"

#include <openssl/crypto.h>

#include <ctime>

namespace cfdi {

TFormaFacturaElectronica::TFormaFacturaElectronica(shell::Session& session)
    : shell::Window(session, kClassName, "Factura Electrónica")
{}

TFormaFacturaElectronica::~TFormaFacturaElectronica()
{
    // The bytes are wiped before the strings release their memory, so the password does not linger
    // in freed memory.
    OPENSSL_cleanse(m_clave.data(), m_clave.size());
    OPENSSL_cleanse(contrasena.data(), contrasena.size());
}

Facturacion& TFormaFacturaElectronica::facturacion()
{
    if (!m_facturacion) {
        // The callback moves a freshly typed password into m_clave and wipes the field. With
        // nothing typed and nothing kept, it sets pideContrasena and returns nullopt; sella reads
        // that flag to tell a missing password from one that failed.
        auto pide = [this]() -> std::optional<std::string> {
            if (!contrasena.empty()) {
                m_clave = contrasena;
                OPENSSL_cleanse(contrasena.data(), contrasena.size());
                contrasena.clear();
            }
            if (m_clave.empty()) {
                pideContrasena = true;
                return std::nullopt;
            }
            return m_clave;
        };
        // The date comes from the document and the time of day from the moment of sealing. For
        // example, a document dated d and sealed at 14:05:09 gets d with 14, 5 and 9.
        auto fecha = [](base::Date d) {
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return fechaHoraCfdi(d, local.tm_hour, local.tm_min, local.tm_sec);
        };
        m_facturacion = std::make_unique<Facturacion>(session().fs, session().dataFolder(), pide, fecha);
    }
    return *m_facturacion;
}

void TFormaFacturaElectronica::FormActivate()
{
    if (fechaPago.empty())
        fechaPago = base::dateText(session().clock.today());
    // The company may have changed since the last activation; the password stays with the
    // session's person.
    m_facturacion.reset();
    try {
        muestraPendientes();
    } catch (const store::Error& e) {
        session().message(e.what());
    }
}

void TFormaFacturaElectronica::closeTables()
{
    m_facturacion.reset();
}

void TFormaFacturaElectronica::TipoChange(int nuevo)
{
    // Any value but 1 falls back to 0 (invoice). The shown state is cleared so it never belongs to
    // the previous document.
    tipo = nuevo == 1 ? 1 : 0;
    estado.clear();
    uuid.clear();
}

std::optional<long> TFormaFacturaElectronica::numeroValido()
{
    char* end = nullptr;
    long n = std::strtol(numero.c_str(), &end, 10);
    // strtol stops at the first non-digit, so "12a" leaves `end` on 'a' and is refused, as are "",
    // "0" and negative numbers.
    if (numero.empty() || *end != '\0' || n <= 0) {
        session().message("Escriba el número del documento");
        return std::nullopt;
    }
    return n;
}

void TFormaFacturaElectronica::muestraPendientes()
{
    pendientes.clear();
    for (const auto& r : facturacion().pendientes())
        pendientes.push_back(r.tipo + " " + std::to_string(r.numero) + "  " + r.estado +
                             (r.mensaje.empty() ? std::string() : "  " + r.mensaje));
}

void TFormaFacturaElectronica::BotonBuscarClick()
{
    auto n = numeroValido();
    if (!n)
        return;
    const TipoDocumento t = tipo == 0 ? TipoDocumento::Factura : TipoDocumento::NotaCredito;
    // Records are keyed by the type's letter and the number; no record shows as "sin CFDI".
    auto r = facturacion().almacen().registro(letraTipo(t), *n);
    estado = r ? r->estado : "sin CFDI";
    uuid = r ? r->uuid : "";
}

void TFormaFacturaElectronica::BotonGenerarClick()
{
    auto n = numeroValido();
    if (!n)
        return;
    const TipoDocumento t = tipo == 0 ? TipoDocumento::Factura : TipoDocumento::NotaCredito;
    sella([&] { return facturacion().genera(t, *n, generico, std::nullopt).archivo; });
}

void TFormaFacturaElectronica::sella(const std::function<std::string()>& genera)
{
    // Cleared first so that afterwards it is true only if the callback asked for the password
    // during this attempt.
    pideContrasena = false;
    try {
        session().message("El CFDI quedó por timbrar: " + genera());
    } catch (const ErrorDatos& e) {
        for (const auto& m : e.mensajes())
            session().message(m);
    } catch (const ErrorSello& e) {
        // A password that did not open the key is forgotten; an empty field asks for it.
        if (!pideContrasena) {
            OPENSSL_cleanse(m_clave.data(), m_clave.size());
            m_clave.clear();
        }
        // When the callback found no password, the person is told to type it. The flag is then set
        // either way, so the field waits for a password after any seal error.
        session().message(pideContrasena ? kMsgContrasena : e.what());
        pideContrasena = true;
    } catch (const store::Error& e) {
        session().message(e.what());
    }
    // Runs after success and failure alike, so the window always shows the document's current
    // state.
    BotonBuscarClick();
    muestraPendientes();
}

void TFormaFacturaElectronica::BotonTimbrarClick()
{
    try {
        for (const auto& line : facturacion().timbra())
            session().message(line);
    } catch (const ErrorDatos& e) {
        for (const auto& m : e.mensajes())
            session().message(m);
    }
    muestraPendientes();
    // The lookup runs only when a number is typed, so stamping alone never triggers numeroValido's
    // prompt.
    if (!numero.empty())
        BotonBuscarClick();
}

void TFormaFacturaElectronica::BotonCancelarClick()
{
    auto n = numeroValido();
    if (!n)
        return;
    const TipoDocumento t = tipo == 0 ? TipoDocumento::Factura : TipoDocumento::NotaCredito;
    if (!session().ui.confirm("¿ Desea solicitar la cancelación del CFDI ante el SAT ?", shell::DefaultAnswer::No))
        return;
    try {
        session().message(facturacion().cancela(letraTipo(t), *n, motivo, sustituto));
    } catch (const ErrorDatos& e) {
        for (const auto& m : e.mensajes())
            session().message(m);
    }
    BotonBuscarClick();
    muestraPendientes();
}

void TFormaFacturaElectronica::BotonPagoClick()
{
    auto n = numeroValido();
    if (!n)
        return;
    if (tipo != 0) {
        session().message("El complemento de pago se emite sobre una factura");
        return;
    }
    // The amount must parse and not be empty, and the date must parse to a non-empty date, before
    // anything is sealed.
    auto monto = Cifra::lee(montoPago);
    auto fecha = base::parseDateText(fechaPago);
    if (!monto || montoPago.empty()) {
        session().message("Escriba el importe del pago");
        return;
    }
    if (!fecha || fecha->empty()) {
        session().message("Escriba la fecha del pago: dd/mm/aaaa");
        return;
    }
    // saldoAnterior and parcialidad stay unset, so the balance and instalment number are derived
    // from earlier payment CFDIs.
    Facturacion::Pago pago;
    pago.factura = *n;
    pago.monto = *monto;
    pago.fecha = *fecha;
    pago.formaPago = formaPago;
    sella([&] { return facturacion().generaPago(pago, std::nullopt).archivo; });
}

void TFormaFacturaElectronica::openOn(int nuevoTipo, long documento)
{
    // TipoChange also clears the shown state; nothing is looked up until Buscar runs.
    TipoChange(nuevoTipo);
    numero = std::to_string(documento);
}

} // namespace cfdi
