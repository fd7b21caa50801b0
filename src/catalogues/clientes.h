#pragma once
// "Clientes" (TFormaClientes): the customer catalogue CLIENTE. Changes are made on the one-record
// copy ClieAuxi.dbf and written back field by field; the balance fields that sales and
// collections move are written back only when nobody changed them meanwhile. Shows the
// accumulated charges and credits, refuses to delete a customer with a balance, and opens the
// customer's contacts.
#include "catalogues/catalogue.h"
#include "catalogues/identificadores.h"
#include "shell/windownames.h"

namespace catalogues {

const CatalogueSpec& clientesSpec();

class TFormaClientes : public CatalogueWindow
{
public:
    static constexpr const char* kClassName = shell::win::kClientes;
    explicit TFormaClientes(shell::Session& session);

    // "Contactos": the contacts of the customer on screen.
    void SpeedButton1Click();
    // The customer's fiscal data for electronic invoices.
    void DatosFiscales1Click();

    std::vector<std::string> summary() const override { return {cargo, abono}; }
    std::vector<std::string> reports() const override;
    std::vector<Command> commands() override;

    std::string cargo; // "Cargos $ ..."
    std::string abono; // "Abonos $ ..."

    static constexpr const char* kMsgHasBalance = "No se puede eliminar cliente con saldo";

protected:
    // The reports of the Reportes menu, through the report engine.
    void runReport(int index) override;
    std::optional<std::string> deleteRefusal() override;
    void recordChanged() override;
    void lookupPicked(int index, shell::Window& lookup) override;
    // Leaving the RFC or the CURP: a key that is not valid is named, and kept.
    void fieldExited(int index) override;

private:
    IdentifierWarnings m_warnings;
};

} // namespace catalogues
