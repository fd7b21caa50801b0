#pragma once
// "Factura Electrónica": the CFDI of a posted invoice or credit note from the desktop: its state
// and UUID, generating and sealing it into the queue, running the stamping tool over the queue,
// the list of what is pending or refused, and the cancellation request. The CSD key's password is
// typed in the window's own password field the first time a seal needs it and kept in this
// controller's memory for the rest of the session; it is never written anywhere.
#include "cfdi/documento.h"
#include "cfdi/fiscal.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cfdi {

class Facturacion;

class TFormaFacturaElectronica : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kFacturaElectronica;
    explicit TFormaFacturaElectronica(shell::Session& session);
    ~TFormaFacturaElectronica() override;

    void FormActivate() override;
    void closeTables() override;

    // 0 invoice, 1 credit note.
    void TipoChange(int nuevo);
    // Shows the state of document `numero` (estado, uuid).
    void BotonBuscarClick();
    void BotonGenerarClick();
    void BotonTimbrarClick();
    // motivo and sustituto as typed.
    void BotonCancelarClick();
    // The payment CFDI (Pagos 2.0) of a payment on the invoice `numero`: montoPago in the
    // invoice's currency, received on fechaPago (dd/mm/aaaa), in the form formaPago.
    void BotonPagoClick();
    // The window on one document, as the sales window opens it (0 invoice, 1 credit note).
    void openOn(int nuevoTipo, long documento);
    void BotonCerrarClick() { close(); }

    int tipo = 0;
    std::string numero;
    bool generico = false;
    std::string motivo = "02";
    std::string sustituto;
    std::string montoPago;
    std::string fechaPago; // today's date when the window opens
    std::string formaPago = "03";
    // The password field: what the person typed, taken by the next seal.
    std::string contrasena;

    // Shown.
    std::string estado; // "sin CFDI", "por timbrar", "timbrado"...
    std::string uuid;
    std::vector<std::string> pendientes; // one line per queued, refused or cancelling CFDI
    bool pideContrasena = false;         // the password field is waiting for the password

    static constexpr const char* kMsgContrasena =
        "Escriba la contraseña de la llave privada (CSD) y vuelva a intentarlo";

private:
    Facturacion& facturacion();
    std::optional<long> numeroValido();
    // Runs a step that seals a CFDI, with the messages a refusal or a password gives.
    void sella(const std::function<std::string()>& genera);
    void muestraPendientes();
    std::unique_ptr<Facturacion> m_facturacion;
    std::string m_clave; // the password once it opened the key, for the session
};

} // namespace cfdi
