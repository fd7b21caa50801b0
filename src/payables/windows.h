#pragma once
// The payables windows: the document account ("Cuentas X Pagar", TFormaCxPDetalle), the entry
// form of a movement ("Cuentas por Pagar", TFormaCxPagar) and the supplier's accounts ("Consulta
// de Cuentas por Pagar", TFormaConsultaCuePagar), on the account windows the receivables ledger
// defines, given the payables ledger.
#include "receivables/cobranza.h"
#include "receivables/detalle.h"
#include "shell/windownames.h"

#include <optional>

namespace shell {
class WindowCatalog;
}

namespace payables {

const receivables::AccountWindowSpec& cxpDetalleSpec();
const receivables::MovementWindowSpec& cxPagarSpec();
const receivables::QuerySpec& cuePagarSpec();

class TFormaCxPDetalle : public receivables::AccountWindow
{
public:
    static constexpr const char* kClassName = shell::win::kCxPDetalle;
    explicit TFormaCxPDetalle(shell::Session& session) : AccountWindow(session, cxpDetalleSpec()) {}
    // The service other windows call: the account of that purchase.
    bool showDocument(const std::string& purchase) { return showAccount(purchase); }
};

class TFormaCxPagar : public receivables::MovementWindow
{
public:
    static constexpr const char* kClassName = shell::win::kCxPagar;
    explicit TFormaCxPagar(shell::Session& session) : MovementWindow(session, cxPagarSpec()) {}
};

class TFormaConsultaCuePagar : public receivables::PartyAccountsWindow
{
public:
    static constexpr const char* kClassName = shell::win::kConsultaCuePagar;
    explicit TFormaConsultaCuePagar(shell::Session& session) : PartyAccountsWindow(session, cuePagarSpec()) {}

    enum Report
    {
        kConsulta,
        kProveedoresConSaldo,
        kTodosLosProveedores,
        kCuentasDetallado,
    };

    void BitBtn1Click() { DetalleDblClick(); }
    // "Actualiza los Saldos": CARGO_P, ABONO_P and SALDO_P of every supplier from its open
    // charges, optionally only those applied within a period.
    void ActualizalosSaldos1Click(std::optional<receivables::Period> period = std::nullopt);
    void Consulta1Click() { runReport(kConsulta); }
    void ProvedoresconSaldo1Click() { runReport(kProveedoresConSaldo); }
    void TodoslosProveedores1Click() { runReport(kTodosLosProveedores); }
    void ImprimeRango1Click() { runReport(kCuentasDetallado); }

protected:
    void runReport(int report) override;
};

void registerWindows(shell::WindowCatalog& catalog);

} // namespace payables
