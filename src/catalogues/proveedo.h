#pragma once
// "Proveedores" (TFormaProveedo): the supplier catalogue PROVEEDO. Changes are made on the
// one-record copy ProvAux.dbf and written back field by field; the balance fields that purchases
// and payments move are never rolled back by a Save. Shows the accumulated charges and credits,
// refuses to delete a supplier with a balance, opens the supplier's contacts, offers the saved
// queries of the supplier table and sums the supplier's purchases by month for the chart.
#include "catalogues/catalogue.h"
#include "catalogues/contactos.h"
#include "catalogues/identificadores.h"
#include "catalogues/lookup.h"
#include "config/reportlist.h"
#include "shell/windownames.h"

#include <array>

namespace catalogues {

const CatalogueSpec& proveedoSpec();

// The purchases of one supplier by month of the document date, all years together.
struct MonthlyPurchases
{
    std::array<double, 12> months{}; // January first
    // The height of the chart: the largest month rounded to a whole number (0 without purchases).
    double scale = 0;
    bool operator==(const MonthlyPurchases&) const = default;
};
// The bars' captions, January first ("Ene" ... "Dic").
const std::array<const char*, 12>& monthLabels();
// Sums IMDOC_O of the purchase headers (ComprasE) of `supplier` by the month of FEDOC_O. The
// table must be in the supplier order (tag CLPRV_O); its range is the supplier's afterwards.
MonthlyPurchases monthlyPurchases(store::Table& purchases, const std::string& supplier);

// What the query window is opened with from the supplier window.
struct QueryRequest
{
    std::string table;    // "proveedo.dbf", in the data folder
    std::string tag;      // "ICLAPRO"
    std::string from, to; // the first and the last supplier keys
    std::string counter;  // "0"
    std::string list;     // "proveedo.for" of "\report"
    std::vector<config::ReportListEntry> offered;
};

class TFormaProveedo : public CatalogueWindow
{
public:
    static constexpr const char* kClassName = shell::win::kProveedo;
    explicit TFormaProveedo(shell::Session& session);

    // "Contactos": the contacts of the supplier on screen.
    void SpeedButton1Click();
    // "Consultas": the saved queries of the supplier table, in the query window.
    void Consultas1Click();
    // The person turned to the chart page (1) or back to the data (0): the purchases of the
    // supplier on screen are summed for the chart.
    void FolderChange(int page);
    // Saldos and "Cargos, Abonos y Saldo" of the Reportes menu.
    void Saldos1Click() { ReportClick(0); }
    void CargosAbonosSaldo1Click() { ReportClick(1); }

    std::vector<std::string> summary() const override { return {cargo, abono}; }
    std::vector<std::string> reports() const override;
    std::vector<Command> commands() override;
    // "Gráfica": turns to the chart page, or back to the data.
    void Grafica1Click() { FolderChange(folder == 1 ? 0 : 1); }

    std::string cargo; // "Cargos $ ..."
    std::string abono; // "Abonos $ ..."
    int folder = 0;    // the page on screen: 0 data, 1 chart
    MonthlyPurchases compras;
    std::string graficaTitulo; // the chart's title: the supplier on screen
    QueryRequest consulta;     // what the query window was last opened with

    store::Table* comprasE() { return m_compras.get(); }

    static constexpr const char* kMsgHasBalance = "No Es Posible Eliminar un Proveedor con Saldo";
    static constexpr const char* kQueryList = "proveedo.for";

protected:
    // The reports of the Reportes menu, through the report engine.
    void runReport(int index) override;
    void openExtraTables() override;
    void closeExtraTables() override;
    std::optional<std::string> deleteRefusal() override;
    void recordChanged() override;
    void fieldExited(int index) override;

private:
    void sumPurchases();

    std::unique_ptr<store::Table> m_compras; // ComprasE, read only, supplier order
    IdentifierWarnings m_warnings;
};

// "Contactos del Proveedor": the contacts of one supplier (ContProv.dbf).
class TFormaContactosProveedor : public ContactsWindow
{
public:
    static constexpr const char* kClassName = shell::win::kContactosProveedor;
    explicit TFormaContactosProveedor(shell::Session& session);
};

// "Consulta de Proveedores": picks a supplier key for the product, purchase, movement and
// payables windows (F2 in their supplier field).
class TFormaConProvee : public LookupWindow
{
public:
    static constexpr const char* kClassName = shell::win::kConProvee;
    explicit TFormaConProvee(shell::Session& session);
    struct Picked
    {
        std::string key;   // CLAVE_P
        std::string name;  // NOMBR_P
        std::string direc; // DIREC_P
        std::string pobla; // POBLA_P
        std::string rfc;   // RFCXX_P
        double dcred = 0;  // DCRED_P: credit days, for a purchase's payment date
    } picked;

protected:
    void takePick(const store::Table& table) override;
};

} // namespace catalogues
