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

    std::vector<std::string> reports() const override;
    // "Comisiones Detallado", "Comisiones Concentrado", "Listado de Vendedores".
    void Comisiones1Click() { ReportClick(0); }
    void ComisionesConcentrado1Click() { ReportClick(1); }
    void Listadode1Click() { ReportClick(2); }

    store::Table* facturas() { return m_facturas.get(); }

protected:
    // The reports of the Reportes menu, through the report engine.
    void runReport(int index) override;
    void openExtraTables() override;
    // Opened on a key for another window, the window starts with Save and Print off.
    void openedForKey() override;
    void closeExtraTables() override;

private:
    std::unique_ptr<store::Table> m_facturas; // FACTURAE, read only, for the commission reports
};

} // namespace catalogues
