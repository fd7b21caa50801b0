#pragma once
// "Vendedores" (TFormaVendedor): the salesperson catalogue VENDEDOR. It follows the shared
// catalogue behaviour without an edit copy: Change edits the main record itself. Its editors take
// their widths from the table's own field definitions, so tables with other widths work too.
#include "catalogues/catalogue.h"
#include "shell/windownames.h"

namespace catalogues {

const CatalogueSpec& vendedorSpec();

class TFormaVendedor : public CatalogueWindow
{
public:
    static constexpr const char* kClassName = shell::win::kVendedor;
    explicit TFormaVendedor(shell::Session& session);

    // Opening the window on a given key (other windows use it): the tables are opened if the
    // window was never activated, and the key is found exactly. False when there is no such key.
    bool showKey(const std::string& key);

    std::vector<std::string> reports() const override;
    // "Comisiones Detallado", "Comisiones Concentrado", "Listado de Vendedores".
    void Comisiones1Click() { ReportClick(0); }
    void ComisionesConcentrado1Click() { ReportClick(1); }
    void Listadode1Click() { ReportClick(2); }

    store::Table* facturas() { return m_facturas.get(); }

protected:
    void openExtraTables() override;
    void closeExtraTables() override;

private:
    std::unique_ptr<store::Table> m_facturas; // FACTURAE, read only, for the commission reports
};

} // namespace catalogues
