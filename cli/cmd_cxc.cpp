// kaldex-cli cxc: receivables from the command line. A payment is entered through the account
// window and its entry form, as the person does it (rights, checks, one company transaction); the
// customer statement is written as TSV.
#include "base/date.h"
#include "cli/accounts.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "program/principal.h"
#include "program/windows.h"
#include "shell/registry.h"
#include "shell/windownames.h"
#include "tabular/grid.h"

#include <iostream>
#include <regex>
#include <stdexcept>

namespace cli {

namespace accounts {

namespace {

// Converts a date as the ledger entry stores it into AAAA-MM-DD for the TSV. Text that
// base::parseDateText rejects, or that parses to an empty date, gives an empty cell instead of an
// error, so a movement without a due date still prints.
std::string isoDate(const std::string& text)
{
    auto d = base::parseDateText(text);
    if (!d || d->empty())
        return "";
    // Eleven bytes hold the ten characters of AAAA-MM-DD (four year digits, two dashes, two month
    // digits, two day digits) plus the terminating null.
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", d->year, d->month, d->day);
    return out;
}

// Works in the other direction from isoDate: the command line's AAAA-MM-DD becomes the text the
// entry form's applied-date field takes, through base::dateText. The regex checks only the shape,
// and base::isValidDate then rejects a month 13 or a day past the end of its month. Each case
// throws with its own message.
std::string screenDate(const std::string& iso)
{
    // Static, so the pattern is compiled once per process. regex_match has to match the whole
    // string, so any text before or after the date is rejected.
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(iso, m, form))
        throw std::runtime_error("La fecha \"" + iso + "\" no es válida; escríbala como AAAA-MM-DD");
    base::Date d{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
    if (!base::isValidDate(d))
        throw std::runtime_error("La fecha \"" + iso + "\" no existe");
    return base::dateText(d);
}

} // namespace

// Drives the account window as a person would. It shows the account of the document number, checks
// that the concept exists in the window's book and is a credit concept, then presses Nuevo and
// fills in the modal entry form that the click opens. Every check that fails throws before the
// form is touched.
void enterPayment(Company& company, receivables::AccountWindow& detail, const std::string& entryClass,
                  const Payment& payment, const char* missingAccount)
{
    shell::Session& session = *company.session;
    // A false return means there is no account for that document; the error is missingAccount
    // followed by the number.
    if (!detail.showAccount(payment.number))
        throw std::runtime_error(missingAccount + payment.number);
    auto* book = detail.book();
    auto found = book->findConcept(payment.conceptNumber);
    if (!found)
        throw std::runtime_error(std::string(receivables::kMsgConcept) + ": " + payment.conceptNumber);
    // Only concepts of type "A" are accepted. Any other type is refused before the form opens, and
    // the message carries the concept's text.
    if (found->type != "A")
        throw std::runtime_error("El Concepto " + payment.conceptNumber + " (" + found->text + ") No es un Abono");
    // Without --fecha the session clock's today is used. Otherwise screenDate validates the date
    // and converts it, and it throws before any window changes.
    std::string applied = payment.date.empty() ? base::dateText(session.clock.today()) : screenDate(payment.date);

    // The handler is registered before BotonNuevoClick because the entry form opens modally inside
    // that click. The flags carry the outcome out of the lambda, which captures by reference and
    // runs during the click, while these locals are still alive.
    bool shown = false, accepted = false;
    company.ui.onModal(entryClass, [&](shell::Window& window) {
        auto& entry = dynamic_cast<receivables::MovementWindow&>(window);
        shown = true;
        // ExitField runs the kind field's rule before the amount and date are typed, as when the
        // person leaves the field.
        entry.setText(receivables::MovementWindow::kKind, found->number);
        entry.ExitField(receivables::MovementWindow::kKind);
        entry.setText(receivables::MovementWindow::kAmount, payment.amount);
        entry.setText(receivables::MovementWindow::kApplied, applied);
        // If the form does not accept the movement it stays visible, and BotonNoClick closes it so
        // that the modal call returns.
        entry.BotonSiClick();
        accepted = entry.accepted;
        if (entry.visible)
            entry.BotonNoClick();
    });
    detail.BotonNuevoClick();
    // Fails if the click never opened the form or if the form did not accept the movement; in
    // either case nothing is printed.
    if (!shown || !accepted)
        throw std::runtime_error("No se registró el movimiento");
    // The balance and state are read from the account window after the click, together with the
    // spec's word for the document and its number.
    std::cout << detail.spec().numberWord << payment.number << "  Saldo " << detail.saldo << "  " << detail.estado
              << "\n";
}

// Writes one TSV row for each entry of each account in the party's statement. Field names come
// from the ledger spec by stem, so the same code serves whichever ledger the window belongs to.
void writeStatement(receivables::PartyAccountsWindow& window)
{
    receivables::Statement s = window.statement();
    const receivables::LedgerSpec& l = window.spec().ledger;
    auto f = [&](const char* stem) { return l.field(stem); };
    tabular::Grid grid;
    grid.columns = {{"Documento", tabular::Kind::Text},     {"Movimiento", tabular::Kind::Text},
                    {"Concepto", tabular::Kind::Text},      {"Número", tabular::Kind::Text},
                    {"Fecha de Pago", tabular::Kind::Date}, {"Vencimiento", tabular::Kind::Date},
                    {"Cargo", tabular::Kind::Number},       {"Abono", tabular::Kind::Number},
                    {"Saldo", tabular::Kind::Number}};
    for (const receivables::Account& a : s.accounts)
        for (const receivables::Entry& e : a.entries) {
            // The Saldo cell is filled only on rows whose TIMOV equals the ledger's mainKind, and
            // it holds the account's total balance. Rows of any other kind leave it empty.
            bool main = e.text(f("TIMOV")) == l.mainKind;
            grid.rows.push_back({a.number, e.text(f("TIMOV")), e.text(f("CONCE")), e.text(f("NUDOC")),
                                 isoDate(e.text(f("FEAPL"))), isoDate(e.text(f("FEVEN"))),
                                 e.money(f("CARGO")).toString(2), e.money(f("ABONO")).toString(2),
                                 main ? a.totals.balance.toString(2) : ""});
        }
    tabular::writeTsv(grid, std::cout);
}

// Shared by cxc and cxp; the command supplies the menu handlers, window names, default concept and
// messages. abono needs exactly three positional arguments (order, document, amount) and estado
// needs exactly two. Any other order or count throws the usage text before the company is opened.
int runLedgerCommand(Context& ctx, const LedgerCommand& command)
{
    std::vector<std::string> args = positional(ctx, {"--concepto", "--fecha", "--empresa", "--clave"});
    if (args.empty() || (args[0] == "abono" && args.size() != 3) || (args[0] == "estado" && args.size() != 2) ||
        (args[0] != "abono" && args[0] != "estado"))
        throw std::runtime_error(command.usage);
    auto company = openCompany(ctx);
    shell::Session& session = *company->session;
    auto& principal = program::mainWindow(session);
    if (args[0] == "abono") {
        (principal.*command.openAccount)();
        auto& detail = dynamic_cast<receivables::AccountWindow&>(session.registry().get(command.accountWindow));
        if (!detail.visible)
            throw std::runtime_error(command.noAccess);
        const std::string* conceptOption = option(ctx, "--concepto");
        const std::string* date = option(ctx, "--fecha");
        // The Payment fields in order are the document number, the amount, the concept (--concepto
        // or the command's default) and the date (empty means today).
        enterPayment(*company, detail, command.entryWindow,
                     {args[1], args[2], conceptOption ? *conceptOption : command.defaultConcept, date ? *date : ""},
                     command.missingAccount);
        return 0;
    }
    (principal.*command.openParties)();
    auto& window = dynamic_cast<receivables::PartyAccountsWindow&>(session.registry().get(command.partyWindow));
    if (!window.visible)
        throw std::runtime_error(command.noAccess);
    // A false return means the party was not found, and the message reads prefix, code, "No
    // Existe".
    if (!window.showParty(args[1]))
        throw std::runtime_error(command.unknownParty + args[1] + " No Existe");
    writeStatement(window);
    return 0;
}

} // namespace accounts

int cmdCxc(Context& ctx)
{
    static const accounts::LedgerCommand command{
        "Uso: kaldex-cli --empresa N --clave CLAVE cxc ORDEN\n"
        "  abono FACTURA IMPORTE [--concepto C] [--fecha AAAA-MM-DD]   registra un abono\n"
        "  estado CLIENTE                                              estado de cuenta (TSV)",
        &program::TFormaPrincipal::xFactura1Click,
        shell::win::kCxCDetalle,
        shell::win::kCuCobra,
        "2",
        "No Existe la Cuenta por Cobrar de la Factura ",
        &program::TFormaPrincipal::xCliente1Click,
        shell::win::kConsultaCobranza,
        "El Cliente ",
        "No se Tiene Acceso a las Cuentas por Cobrar"};
    return accounts::runLedgerCommand(ctx, command);
}

} // namespace cli
