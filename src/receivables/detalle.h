#pragma once
// The account windows of both ledgers: the detail of one account ("Cuentas X Cobrar",
// TFormaCxCDetalle; "Cuentas X Pagar", TFormaCxPDetalle) and the entry form of one movement
// ("Cuentas por Cobrar", TFormaCuCobra; "Cuentas por Pagar", TFormaCxPagar). The behaviour is one
// (AccountWindow, MovementWindow); each ledger gives its LedgerSpec, its captions and its access
// rights. Nothing is written while a movement is typed: the entry form's Acepta hands the typed
// movement to commitMovement(), which checks it and writes it with the account's balance in one
// company transaction.
#include "receivables/account.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shell {
class Canvas;
}

namespace receivables {

struct AccountColumn
{
    const char* field;
    const char* title;
    bool amount = false;
};

// What differs between the two ledgers' windows.
struct AccountWindowSpec
{
    const LedgerSpec& ledger;
    const char* className;
    const char* caption;
    const char* entryClass;          // the entry form's class name
    std::vector<AccountColumn> grid; // the grid's columns
    const char* numberWord;          // "Factura No. " / "Compra No. "
    const char* partyWord;           // "Cliente " / "Proveedor "
    int module;                      // access-right module (6, 7)
    const char* newCaption;          // "Nueva cuenta"
    const char* changeCaption;       // "Cambios a la cuenta" / "Cambia datos"
    const char* deleteCaption;       // "Deseas borrar la cuenta" / "Elimina cuenta"
};

// The account printout as text lines: heading, column titles and one line per record a column
// every 12 characters, the balance at column 58 and a rule of 80 "-".
std::vector<std::string> accountLines(const AccountWindowSpec& spec, const Account& account, base::Date today);
// Prints text lines on a printer, a line of the 70 of a page each; after line 69 a new page
// starts at line 2.
void printLines(shell::Canvas& canvas, const std::vector<std::string>& lines);
// One grid cell of a record as the window shows it.
std::string cellText(const Entry& entry, const AccountColumn& column);

class MovementWindow;

class AccountWindow : public shell::Window
{
public:
    AccountWindow(shell::Session& session, const AccountWindowSpec& spec);
    ~AccountWindow() override;

    const AccountWindowSpec& spec() const { return m_spec; }
    void FormActivate() override;
    void closeTables() override;

    // ---- events ----
    // The text of "Factura" changed (every change shows the account of that number).
    void FacturaChange(const std::string& text);
    void FacturaExit();
    // Enter moves to the grid.
    void FacturaKeyDown(int key);
    // Previous / next number (not below 1; empty counts as 0).
    void SpeedButton1Click();
    void SpeedButton2Click();
    void selectRow(int row);
    // Enter moves to the next column; F2 in the first column opens the concepts.
    void DetalleKeyDown(int key);
    void BotonNuevoClick();
    void BotonCambiosClick();
    void BotonEliminaClick();
    void BotonImprimeClick();
    void BotonSalirClick();

    // Service for other windows and kaldex-cli: opens the tables when needed and shows the account.
    bool showAccount(const std::string& number);
    // Writes a movement of the account on screen through the same checks and transaction as the
    // entry form; "" when written, else the message (already shown).
    std::string applyMovement(EntryMode mode, std::int64_t recNo, const MovementInput& input);

    // ---- state the view shows ----
    std::string factura;
    std::string claveCliente, fechaAplicacion, fechaVencimiento;
    std::string saldo;  // "$66.00"
    std::string estado; // "Deudor" / "Saldada"
    bool estadoRojo = false;
    std::string tiempo; // due state
    std::vector<std::string> titles() const;
    std::vector<std::vector<std::string>> rows;
    int currentRow = -1;
    int currentColumn = 0;
    bool gridEnabled = false;
    bool gridFocused = false;
    const Account& account() const { return m_account; }
    AccountBook* book() { return m_book.get(); }

protected:
    bool ensureOpen();
    void show();
    void openEntry(EntryMode mode);
    shell::Session& session() const { return Window::session(); }

private:
    bool rightOf(int position);
    const AccountWindowSpec& m_spec;
    std::unique_ptr<AccountBook> m_book;
    std::string m_folder;
    Account m_account;
};

// One editor of the entry form.
struct EntryField
{
    const char* editor; // "EditCLCLI_CC"
    const char* caption;
};

struct MovementWindowSpec
{
    const LedgerSpec& ledger;
    const char* className;
    const char* caption;
    const char* detailClass;
    std::vector<EntryField> fields; // party, kind, number, document, reference, amount, applied, due
    const char* partyLookup;        // the lookup F2 opens on the party ("" = none)
};

class MovementWindow : public shell::Window
{
public:
    enum Field
    {
        kParty = 1,
        kKind,
        kNumber,
        kDocument,
        kReference,
        kAmount,
        kApplied,
        kDue,
    };
    static constexpr int kFieldCount = 8;

    MovementWindow(shell::Session& session, const MovementWindowSpec& spec);
    ~MovementWindow() override;
    const MovementWindowSpec& spec() const { return m_spec; }

    void closeTables() override;

    // Called by the detail window before it shows the form (a movement of the account on screen),
    // or with no owner (the direct entry of the main window: every field open).
    void prepare(AccountWindow* owner, EntryMode mode, std::int64_t recNo, const std::vector<std::string>& texts);
    // False (after the rights message) when the user may not add receivables.
    bool prepareDirect();

    // ---- events ----
    void setText(int field, const std::string& text);
    void EnterField(int field);
    void ExitField(int field);
    // Enter / Down next field, Up previous (wrapping); F2 lookups; F3 today's date.
    void FieldKeyDown(int key);
    void BotonSiClick();
    void BotonNoClick();
    void FormKeyDown(int key);

    // ---- state the view shows ----
    const std::string& text(int field) const { return m_texts.at(static_cast<std::size_t>(field - 1)); }
    bool locked(int field) const;
    std::string conceptText; // beside the kind
    int focusIndex = kKind;
    EntryMode mode() const { return m_mode; }
    bool direct() const { return m_owner == nullptr; }
    // The last Acepta wrote the movement.
    bool accepted = false;

private:
    void lookUpConcept();
    void walk(int step);
    MovementInput input() const;
    const MovementWindowSpec& m_spec;
    AccountWindow* m_owner = nullptr;
    std::unique_ptr<AccountBook> m_directBook;
    EntryMode m_mode = EntryMode::Add;
    std::int64_t m_recNo = 0;
    std::vector<std::string> m_texts;
};

const AccountWindowSpec& cxcDetalleSpec();
const MovementWindowSpec& cuCobraSpec();

class TFormaCxCDetalle : public AccountWindow
{
public:
    static constexpr const char* kClassName = shell::win::kCxCDetalle;
    explicit TFormaCxCDetalle(shell::Session& session) : AccountWindow(session, cxcDetalleSpec()) {}
    void BotonCxCClick() { BotonNuevoClick(); }
};

class TFormaCuCobra : public MovementWindow
{
public:
    static constexpr const char* kClassName = shell::win::kCuCobra;
    explicit TFormaCuCobra(shell::Session& session) : MovementWindow(session, cuCobraSpec()) {}
};

} // namespace receivables
