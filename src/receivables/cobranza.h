#pragma once
// The accounts of one customer or supplier: the collections window ("Consuta Cobranzas",
// TFormaConsultaCobranza) and the supplier query ("Consulta de Cuentas por Pagar",
// TFormaConsultaCuePagar) share PartyAccountsWindow: a key, the party's open accounts (main
// records with a balance), the summary over them and the detail window of an account on Enter.
// The balance refresh of the party catalogue ("Actualiza los Saldos") is one routine for both
// ledgers (refreshBalances), each with its own choice of records.
#include "receivables/account.h"
#include "receivables/detalle.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace receivables {

extern const char* const kMsgSettledQuestion; // the question before settled accounts are removed

// Over the open accounts shown: charges = Σ amount, credits = Σ (amount − balance), balance =
// charges − credits, kept at four decimals.
struct PartySummary
{
    base::Money charges;
    base::Money credits;
    base::Money balance;
    void add(const Entry& main, const LedgerSpec& spec);
};

// The main records of the party's accounts whose stored balance is not zero, in ledger order.
std::vector<Entry> openAccounts(AccountBook& book, const std::string& party);

// Which records a balance refresh counts for each party.
enum class RefreshKind
{
    AllRecords,     // every receivable of the customer ("Actualiza los Saldos")
    MainAndPayment, // records of kind "1" or "2" only ("Actualiza Saldos 2")
    OpenCharges,    // the supplier's open charges: kind "51" with a balance
};

struct Period
{
    base::Date from;
    base::Date to;
};

struct PartyFields
{
    const char* charges; // "CARGO_C"
    const char* credits; // "ABONO_C"
    const char* balance; // "SALDO_C"
};

// For every party of the catalogue in key order: charges = Σ amount and credits =
// Σ (amount − balance) over the party's records the kind counts (with a period, only those
// applied within it, both ends included), balance = charges − credits; the three fields are
// written. One company transaction over `fs`; `progress` hears each party's name. Returns how
// many parties were written. Engine errors are thrown (nothing written).
int refreshBalances(base::FileSystem& fs, AccountBook& book, const PartyFields& fields, RefreshKind kind,
                    std::optional<Period> period = std::nullopt,
                    const std::function<void(int, int, const std::string&)>& progress = {});

// A statement: each open document's account and the summary.
struct Statement
{
    std::string title; // statementTitle + today
    std::string party;
    std::string name;
    std::vector<Account> accounts;
    PartySummary summary;
};

struct QuerySpec
{
    const LedgerSpec& ledger;
    const AccountWindowSpec& detail;
    const char* className;
    const char* caption;
    std::vector<AccountColumn> grid;
    const char* nameWord;       // "Nombre  " / "Nombre:  "
    const char* statusBar;      // the help line under the grid
    int module;                 // access right of the window
    const char* statementTitle; // "Reporte de Cuentas por Cobrar Detallado al Día "
};

enum class NavButton
{
    First,
    Prior,
    Next,
    Last,
};

class PartyAccountsWindow : public shell::Window
{
public:
    PartyAccountsWindow(shell::Session& session, const QuerySpec& spec);
    ~PartyAccountsWindow() override;
    const QuerySpec& spec() const { return m_spec; }

    void FormActivate() override;
    void closeTables() override;

    // ---- events ----
    // Enter in the key: the typed party.
    void EditClaveKeyDown(int key);
    void setClave(const std::string& text) { clave = text; }
    // Quick search: the nearest key to the text typed.
    void BotonBuscarClick();
    void NavigatorClick(NavButton button);
    void selectRow(int row);
    // Enter, double click or the button: the detail of the row's account; on return the row
    // and the summary are read again.
    void DetalleDblClick();
    void DetalleKeyDown(int key);

    // Shows the party of that key (kaldex-cli); false when the catalogue has none.
    bool showParty(const std::string& key);
    // The statement of the party on screen: its open accounts with their records, the summary.
    Statement statement();
    std::vector<std::string> statementLines(const Statement& statement);

    // ---- state the view shows ----
    std::string clave;
    std::string nombre; // "Nombre  " + name
    std::string cargos, abonos, saldoTexto;
    std::vector<std::vector<std::string>> rows;
    int currentRow = -1;
    std::vector<std::string> titles() const;
    const PartySummary& summary() const { return m_summary; }
    const std::vector<Entry>& shown() const { return m_open; }
    std::string statusBar() const { return m_spec.statusBar; }

protected:
    bool ensureOpen();
    // Reads the party's open accounts and the summary again.
    void showAccounts();
    AccountBook* book() { return m_book.get(); }
    shell::Session& session() const { return Window::session(); }
    // Shows the current record of the party catalogue.
    void showCurrentParty();
    // A report of the window; the report engine takes them over.
    virtual void runReport(int report);
    bool rightOf(int position);

private:
    const QuerySpec& m_spec;
    std::unique_ptr<AccountBook> m_book;
    std::unique_ptr<store::Table> m_parties;
    std::string m_folder;
    std::vector<Entry> m_open;
    PartySummary m_summary;
};

const QuerySpec& cobranzaSpec();

class TFormaConsultaCobranza : public PartyAccountsWindow
{
public:
    static constexpr const char* kClassName = shell::win::kConsultaCobranza;
    explicit TFormaConsultaCobranza(shell::Session& session);

    // Reports of the "Reportes" menu, in its order, then the query and the chart.
    enum Report
    {
        kTodosLosClientes,
        kClientesConSaldo,
        kClienteDetallado,
        kConsecutivoPorDocumento,
        kConsecutivoPorCliente,
        kCobranzaDetallado,
        kCobranzaConcentrado,
        kConsulta,
        kGraficaImporteSaldo,
        kRefreshedCustomers, // the customers after a balance refresh
    };

    // "Actuali&za los Saldos" and "Actuali&za Saldos 2", optionally for a period.
    void Saldos1Click(std::optional<Period> period = std::nullopt);
    void ActualizaSaldos21Click(std::optional<Period> period = std::nullopt);
    // "E&limina Cuentas Saldadas": removes the current customer's accounts whose balance,
    // recomputed from their records, is zero: the main record with every movement.
    void Compacta1Click();
    // "Im&prime Documentos Detallados": the customer statement on the printer.
    void ImprimeDocumentosDetallados1Click();
    void Consulta1Click() { runReport(kConsulta); }
    void ImporteySaldo1Click() { runReport(kGraficaImporteSaldo); }
    void reportClick(Report report) { runReport(report); }

    // What the last removal took away.
    int removedAccounts = 0;
    int removedRecords = 0;

protected:
    void runReport(int report) override;

private:
    void refresh(RefreshKind kind, std::optional<Period> period);
};

} // namespace receivables
