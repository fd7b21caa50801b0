/*
 * Implements the purchase window. It turns the header texts and grid rows into a PurchaseDocument
 * and back, applies the supplier, product and currency rules as the user moves through fields and
 * columns, and keeps m_totals up to date from the line values and the three header percents. Every
 * write to company data (save, delete, payables charge, observations) goes through inTransaction,
 * which opens a store::Transaction and a PurchasePosting and commits only when the body returns
 * without throwing. writeSnapshot records the screen to scratch files before a change, before a
 * receipt's deletion and before an order becomes a receipt.
 */
#include "purchases/compras.h"

#include "base/codepage.h"
#include "base/date.h"
#include "base/fs.h"
#include "base/path.h"
#include "catalogues/catalogue.h"
#include "catalogues/lookup.h"
#include "config/settings.h"
#include "currencies/monedafile.h"
#include "formats/interpreter.h"
#include "payables/windows.h"
#include "purchases/bufer.h"
#include "purchases/cargo.h"
#include "purchases/types.h"
#include "reports/runner.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/error.h"
#include "store/transaction.h"

namespace purchases {

const char* const kMsgNoNumber = "Falta el Número de Documento";
const char* const kMsgSupplierMissing = "No existe";
const char* const kMsgProductMissing = "El Producto No Se encuenta";
const char* const kMsgHasPayments = "La Compra no puede Eliminarse porque Tiene Movimientos";
const char* const kMsgConfirmDelete = "Esta Seguro de Eliminar este Registro ?";
const char* const kMsgChargeExists = "La Cuenta ya Existe No es Posible Generarla";

namespace {

using documents::HeaderKind;

// Name, address and town copied from the supplier are cut to this width with base::utf8Left.
constexpr std::size_t kLabelWidth = 60;
// The currency offered when the currency file gives no names; preparePrint also keeps the peso's
// words for it.
constexpr const char* kNationalCurrency = "M.N.";
constexpr const char* kHelpLines = "compra.des";

// A blank field and a text Money::parse rejects both read as zero, so "   " gives 0; an unknown
// field name throws through fieldIndexOrThrow.
Money moneyOf(const store::Table& t, const char* field)
{
    int f = t.fieldIndexOrThrow(field);
    return t.isBlank(f) ? Money() : Money::parse(t.getText(f)).value_or(Money());
}

void setMoney(store::Table& t, const char* field, Money m)
{
    t.setNumber(field, m.toDouble());
}

// Only spaces are stripped, at both ends: "  A1 " gives "A1", and an all-space text gives "".
std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

} // namespace

// Built once as a function-local static and shared by every window. The header entries' order
// gives the 1-based HeaderPosition numbers (1 CLDOC_O through 11 MONED_O), and the columns' order
// gives the Column values (0 CANTIDAD through 5 IMPORTE), so both must be reordered together.
const documents::DocumentSpec& comprasSpec()
{
    static const documents::DocumentSpec spec{
        .className = shell::win::kCompras,
        .caption = "Compras",
        .kinds = purchaseKinds(),
        .numberField = "CLDOC_O",
        .numberTag = "ICOMENC",
        .lineNumberField = "CLDOC_OD",
        .lineTag = "ICOMDET",
        .header =
            {
                {"EditCLDOC_O", "CLDOC_O", "Documento", HeaderKind::Number},
                {"EditCLPRV_O", "CLPRV_O", "Clave del Proveedor"},
                {"EditFEDOC_O", "FEDOC_O", "Fecha de Documento", HeaderKind::Date},
                {"EditFEREC_O", "FEREC_O", "Fecha de Recepción", HeaderKind::Date},
                {"EditFEPAG_O", "FEPAG_O", "Fecha de Pago", HeaderKind::Date},
                {"EditTIMPU_O", "TIMPU_O", "Total de Impuesto", HeaderKind::Number},
                {"EditDTOTA_O", "DTOTA_O", "Descuento Total", HeaderKind::Number},
                {"EditDFINT_O", "DFINT_O", "Descuento Financiero", HeaderKind::Number},
                {"EditTINDI_O", "TINDI_O", "Indirectos", HeaderKind::Number},
                {"EditNALMA_O", "NALMA_O", "Referencia", HeaderKind::Number},
                {"EditDIVIS_O", "MONED_O", "Moneda:", HeaderKind::List, false},
                {"Nombre", "NOMBR_O", "Nombre", HeaderKind::Label, false},
                {"Direccion", "DIREC_O", "Dirección", HeaderKind::Label, false},
                {"Poblacion", "POBLA_O", "Población", HeaderKind::Label, false},
            },
        .scratchFile = "Detacomp.db",
        .columns =
            {
                {"CANTIDAD", "Cantidad", 3},
                {"CLAVE", "Clave"},
                {"PRODUCTO", "Producto"},
                {"DESCUENTO", "Descuento", 2},
                {"PRECIO", "Precio", 4},
                {"IMPORTE", "Importe", 2, true},
            },
        .rightNew = kRightNew,
        .rightChange = kRightChange,
        .msgNoNumber = kMsgNoNumber,
    };
    return spec;
}

TFormaCompras::TFormaCompras(shell::Session& session) : DocumentWindow(session, comprasSpec())
{}

// ---- document texts -------------------------------------------------------------------------

PurchaseDocument TFormaCompras::document()
{
    // Header entries with an empty field name are skipped. IMPORTE is not carried into the lines:
    // the posting computes amounts again from quantity, cost and discount.
    PurchaseDocument doc;
    doc.code = currentKind().code;
    doc.number = number();
    for (int i = 1; i <= headerCount(); ++i)
        if (headerField(i).field[0])
            doc.header.emplace_back(headerField(i).field, headerText(i));
    documents::LineGrid& g = grid();
    for (int row = 0; row < g.rowCount(); ++row) {
        store::Table& t = g.line(row);
        doc.lines.push_back({moneyOf(t, "CANTIDAD"), trimmed(t.text("CLAVE")), t.text("PRODUCTO"), moneyOf(t, "PRECIO"),
                             moneyOf(t, "DESCUENTO")});
    }
    return doc;
}

// Header texts are written by field name, so a field the window lacks is simply not shown. The
// grid is cleared and refilled, then reloaded and placed on the first cell before the totals are
// recomputed.
void TFormaCompras::load(const PurchaseDocument& doc)
{
    for (const auto& [field, value] : doc.header)
        putHeaderText(field, value);
    documents::LineGrid& g = grid();
    g.clear();
    store::Table& t = g.table();
    for (const PurchaseLine& line : doc.lines) {
        t.append();
        setMoney(t, "CANTIDAD", line.quantity);
        t.setText("CLAVE", line.key);
        t.setText("PRODUCTO", line.description);
        setMoney(t, "PRECIO", line.unitCost);
        setMoney(t, "DESCUENTO", line.discount);
        // The amount is derived from the line, not taken from the document, so a loaded line
        // always shows a consistent IMPORTE.
        setMoney(t, "IMPORTE", lineAmount(line.quantity, line.unitCost, line.discount));
        t.post();
    }
    g.reload();
    g.place(0, 0);
    recomputeTotals();
}

// Maps the stored detail fields onto the grid columns. The detail record stores no amount
// (writeDocument writes none), so IMPORTE is derived here.
void TFormaCompras::showStoredLine(const documents::StoredRecord& stored, store::Table& line)
{
    Money quantity = stored.money("CANTI_OD");
    Money cost = stored.money("CUNIT_OD");
    Money discount = stored.money("PODES_OD");
    setMoney(line, "CANTIDAD", quantity);
    line.setText("CLAVE", stored.text("CLPRO_OD"));
    line.setText("PRODUCTO", stored.text("DESCR_OD"));
    setMoney(line, "PRECIO", cost);
    setMoney(line, "DESCUENTO", discount);
    setMoney(line, "IMPORTE", lineAmount(quantity, cost, discount));
}

void TFormaCompras::recomputeTotals()
{
    documents::LineGrid& g = grid();
    // With no grid attached the totals go to zero and no header text is touched.
    if (!g.attached()) {
        m_totals = {};
        return;
    }
    // When panelEnabled is set, blank tax and discount fields are filled with "0" before their
    // values are read.
    if (panelEnabled)
        for (const char* f : {"TIMPU_O", "DTOTA_O", "DFINT_O"})
            if (trimmed(headerText(f)).empty())
                putHeaderText(f, "0");
    std::vector<LineValues> values;
    for (int row = 0; row < g.rowCount(); ++row) {
        store::Table& t = g.line(row);
        values.push_back({moneyOf(t, "CANTIDAD"), moneyOf(t, "PRECIO"), moneyOf(t, "DESCUENTO")});
    }
    // The percents go in the order document discount, financial discount, tax, which is the order
    // PurchaseDocument::percents uses, so the screen and the posting reach the same totals.
    m_totals = computeTotals(
        values, {decimalOf(headerText("DTOTA_O")), decimalOf(headerText("DFINT_O")), decimalOf(headerText("TIMPU_O"))});
    // The amounts are rewritten only in an editable grid, and only for rows whose stored IMPORTE
    // differs, so unchanged rows are never put into edit. m_totals.amounts is indexed by row, one
    // entry per value pushed above.
    if (g.editable) {
        for (int row = 0; row < g.rowCount(); ++row) {
            store::Table& t = g.line(row);
            Money amount = m_totals.amounts[static_cast<std::size_t>(row)];
            if (moneyOf(t, "IMPORTE") == amount)
                continue;
            t.edit();
            setMoney(t, "IMPORTE", amount);
            t.post();
        }
    }
    if (g.rowCount() > 0)
        g.current();
}

std::vector<std::pair<std::string, std::string>> TFormaCompras::labels() const
{
    return {
        {"EtiSubtotal", shell::screenAmount(m_totals.subtotal.toDouble())},
        {"EtiImpuesto", shell::screenAmount(m_totals.tax.toDouble())},
        {"EtiTotal", shell::screenAmount(m_totals.total.toDouble())},
    };
}

void TFormaCompras::documentStarted()
{
    // Defaults for a new document: today's date, warehouse 1, and the first currency. currencyList
    // never returns an empty list, so front() always has an element.
    putHeaderText("FEDOC_O", base::dateText(session().clock.today()));
    putHeaderText("NALMA_O", "1");
    std::vector<std::string> currencies = currencyList();
    putHeaderText("MONED_O", currencies.front());
}

void TFormaCompras::documentShown()
{
    // A newly shown document starts with no help lines.
    uno.clear();
    dos.clear();
}

bool TFormaCompras::mayChange()
{
    // A change is always allowed; the screen is snapshotted first.
    writeSnapshot();
    return true;
}

// ---- header rules ---------------------------------------------------------------------------

bool TFormaCompras::lookUpSupplier()
{
    // A findKey hit is accepted only when the trimmed CLAVE_P equals the typed key exactly, and an
    // empty key is never found.
    std::string key = trimmed(headerText("CLPRV_O"));
    std::unique_ptr<store::Table> suppliers;
    bool found = false;
    try {
        suppliers = openData("Proveedo.dbf", "ICLAPRO");
        found = !key.empty() && suppliers->findKey(store::Value{key}) && trimmed(suppliers->text("CLAVE_P")) == key;
    } catch (const store::Error& e) {
        message(e.what());
        return false;
    }
    // With no such supplier the three labels are blanked and the focus goes back to the supplier
    // field.
    if (!found) {
        message(kMsgSupplierMissing);
        for (const char* f : {"NOMBR_O", "DIREC_O", "POBLA_O"})
            putHeaderText(f, "");
        focusIndex = kPosSupplier;
        return false;
    }
    const std::pair<const char*, const char*> copies[] = {
        {"NOMBR_O", "NOMBR_P"}, {"DIREC_O", "DIREC_P"}, {"POBLA_O", "POBLA_P"}};
    // Each label is cut to kLabelWidth.
    for (const auto& [to, from] : copies)
        putHeaderText(to, base::utf8Left(suppliers->text(from), kLabelWidth));
    return true;
}

void TFormaCompras::openSupplierLookup()
{
    // If the lookup window is not registered, F2 does nothing.
    auto* lookup = dynamic_cast<catalogues::LookupWindow*>(session().registry().find(shell::win::kConProvee));
    if (!lookup)
        return;
    lookup->startAt(headerText("CLPRV_O"));
    // tag is reset before showing, and 1 afterwards means a key was picked; it is reset again so
    // the next opening starts clean.
    lookup->tag = 0;
    session().showModal(*lookup);
    bool picked = lookup->tag == 1;
    lookup->tag = 0;
    if (!picked)
        return;
    // The picked key goes into the supplier field and is then looked up, which fills the name,
    // address and town.
    setHeaderText(kPosSupplier, lookup->pickedKey);
    lookUpSupplier();
}

void TFormaCompras::headerEntered(int index)
{
    uno.clear();
    dos.clear();
    try {
        std::string folder = session().programFolder();
        std::string name = base::fileName(base::resolveCaseInsensitive(session().fs, folder, kHelpLines));
        if (auto help = config::helpLines(session().fs, folder, name, 2 * index - 1)) {
            uno = help->first;
            dos = help->second;
        }
    } catch (const std::exception&) {
        // No help file: the lines stay empty.
    }
    // The document date comes as today's when the field is entered empty; a date already there
    // (a receipt being changed) is kept.
    if (index == kPosDocumentDate && trimmed(headerText(index)).empty())
        putHeaderText("FEDOC_O", base::dateText(session().clock.today()));
}

// Leaving the supplier succeeds only when it exists. An empty currency takes the first one
// offered.
bool TFormaCompras::headerExited(int index)
{
    if (index == kPosSupplier)
        return lookUpSupplier();
    if (index == kPosCurrency && trimmed(headerText(index)).empty())
        putHeaderText("MONED_O", currencyList().front());
    return true;
}

bool TFormaCompras::headerKey(int index, int key)
{
    // Returning true marks the key as handled: F2 on the supplier opens the lookup, and Enter on
    // the warehouse (position 10) moves into the grid.
    if (index == kPosSupplier && key == documents::keys::kF2) {
        openSupplierLookup();
        return true;
    }
    if (index == kPosWarehouse && key == documents::keys::kEnter) {
        EnterGrid();
        return true;
    }
    return false;
}

std::vector<std::string> TFormaCompras::currencyList() const
{
    // Names are trimmed and blank ones dropped. Any exception, or a file with no names, leaves
    // "M.N." alone, so callers may always use front().
    std::vector<std::string> names;
    try {
        for (const std::string& name : currencies::currencyNames(session().fs, dataFolder()))
            if (!trimmed(name).empty())
                names.push_back(trimmed(name));
    } catch (const std::exception&) {
        // No currency file to read: national money alone.
    }
    if (names.empty())
        names.push_back(kNationalCurrency);
    return names;
}

std::vector<std::string> TFormaCompras::listOf(int index) const
{
    // Only the currency position offers a list.
    return index == kPosCurrency ? currencyList() : std::vector<std::string>{};
}

// ---- line rules -----------------------------------------------------------------------------

void TFormaCompras::currentAmount(documents::LineGrid& g)
{
    // Refreshes the current row's IMPORTE and edits the row only when the value changed.
    store::Table& line = g.current();
    Money amount = lineAmount(moneyOf(line, "CANTIDAD"), moneyOf(line, "PRECIO"), moneyOf(line, "DESCUENTO"));
    if (moneyOf(line, "IMPORTE") == amount)
        return;
    line.edit();
    setMoney(line, "IMPORTE", amount);
    line.post();
}

std::optional<int> TFormaCompras::columnEntered(documents::LineGrid& g, int column)
{
    store::Table& line = g.current();
    switch (column) {
    case kCantidad:
        recomputeTotals();
        return std::nullopt;
    case kClave:
        if (line.isBlank(line.fieldIndexOrThrow("CANTIDAD")))
            return kCantidad;
        return std::nullopt;
    case kProducto: {
        if (line.isBlank(line.fieldIndexOrThrow("CANTIDAD")))
            return kCantidad;
        std::string key = trimmed(line.text("CLAVE"));
        std::unique_ptr<store::Table> products;
        bool found = false;
        try {
            products = openData("Inventar.dbf", "ICLPRO");
            found = !key.empty() && products->findKey(store::Value{key}) && trimmed(products->text("CLPRO_I")) == key;
        } catch (const store::Error& e) {
            message(e.what());
            return kClave;
        }
        if (!found) {
            message(kMsgProductMissing);
            return kClave;
        }
        Money cost = moneyOf(*products, "ULCOS_I");
        line.edit();
        line.setText("PRODUCTO", products->text("DSCPR_I"));
        setMoney(line, "PRECIO", cost);
        setMoney(line, "IMPORTE", lineAmount(moneyOf(line, "CANTIDAD"), cost, moneyOf(line, "DESCUENTO")));
        line.post();
        return kDescuento;
    }
    case kImporte:
        currentAmount(g);
        recomputeTotals();
        return kCantidad;
    default:
        return std::nullopt;
    }
}

// Leaving any column that feeds the amount refreshes it.
void TFormaCompras::columnLeft(documents::LineGrid& g, int column)
{
    if (column == kCantidad || column == kDescuento || column == kPrecio)
        currentAmount(g);
}

// ---- saving ---------------------------------------------------------------------------------

bool TFormaCompras::inTransaction(const std::function<void(PurchasePosting&)>& body)
{
    // Each attempt opens a fresh transaction and posting and commits only after body returns. On a
    // Locked error the user may retry (default Yes), and the whole body runs again from scratch.
    // Any other failure, or a declined retry, shows the message and returns false without commit.
    for (;;) {
        try {
            store::Transaction change(session().fs, dataFolder());
            PurchasePosting posting(session().fs, dataFolder(), kind());
            body(posting);
            change.commit();
            return true;
        } catch (const store::Error& e) {
            if (e.kind() == store::Error::Kind::Locked &&
                session().ui.confirm(std::string(e.what()) + " ¿Reintentar?", shell::DefaultAnswer::Yes))
                continue;
            message(e.what());
            return false;
        } catch (const std::exception& e) {
            // Non-engine exceptions carry the common posting-error prefix.
            message(std::string(documents::kMsgPostError) + ": " + e.what());
            return false;
        }
    }
}

bool TFormaCompras::saveDocument()
{
    // A blank currency is filled before the document is built, so MONED_O is always stored.
    if (trimmed(headerText("MONED_O")).empty())
        putHeaderText("MONED_O", currencyList().front());
    PurchaseDocument doc = document();
    Posted posted;
    bool isNew = mode() == documents::Mode::New;
    // The number shown before saving: the record postChange rewrites. postNew may give the new
    // document another number, which is put back into CLDOC_O after the commit.
    std::int64_t original = number();
    if (!inTransaction([&](PurchasePosting& posting) {
            posted = isNew ? posting.postNew(doc) : posting.postChange(doc, original);
        }))
        return false;
    lastPosted = posted;
    putHeaderText("CLDOC_O", std::to_string(posted.number));
    return true;
}

void TFormaCompras::writeSnapshot()
{
    // Header texts are trimmed into their slots. Line amounts are recomputed rather than read from
    // the grid. The folder is scratchFolder, or the program folder when that is empty. A write
    // failure is ignored.
    SnapshotHeader h;
    const std::pair<HeaderSlot, const char*> slots[] = {
        {kSlotNumber, "CLDOC_O"},       {kSlotSupplier, "CLPRV_O"},    {kSlotName, "NOMBR_O"},
        {kSlotAddress, "DIREC_O"},      {kSlotTown, "POBLA_O"},        {kSlotDocumentDate, "FEDOC_O"},
        {kSlotReceivedDate, "FEREC_O"}, {kSlotPaymentDate, "FEPAG_O"}, {kSlotTax, "TIMPU_O"},
        {kSlotDiscount, "DTOTA_O"},     {kSlotFinancial, "DFINT_O"},   {kSlotIndirects, "TINDI_O"},
        {kSlotWarehouse, "NALMA_O"}};
    for (const auto& [slot, field] : slots)
        h[static_cast<std::size_t>(slot)] = trimmed(headerText(field));
    std::vector<SnapshotLine> lines;
    for (const PurchaseLine& l : document().lines)
        lines.push_back({l.quantity.toDouble(), l.key, l.description, l.unitCost.toDouble(), l.discount.toDouble(),
                         lineAmount(l.quantity, l.unitCost, l.discount).toDouble()});
    try {
        purchases::writeSnapshot(session().fs, scratchFolder.empty() ? session().programFolder() : scratchFolder, h,
                                 lines);
    } catch (const std::exception&) {
        // The snapshot is a record of the screen; no rule reads it back.
    }
}

// ---- deleting, the payables charge ---------------------------------------------------------

bool TFormaCompras::receiptShown() const
{
    // Only receipts (kinds whose rules post) offer the payables and observation commands, and only
    // while browsing a document.
    return mode() == documents::Mode::Browsing && hasDocument() && rulesOf(currentKind().code).posts;
}

void TFormaCompras::Eliminar1Click()
{
    // Needs browsing mode, a document and the delete right.
    if (mode() != documents::Mode::Browsing || !hasDocument() || !rightOf(kRightDelete))
        return;
    std::int64_t n = number();
    bool receipt = rulesOf(currentKind().code).posts;
    // For a receipt, payments are checked under lock before the confirmation, so a paid receipt is
    // refused without asking. The posting checks again inside the transaction.
    if (receipt) {
        bool paid = false;
        try {
            underLock([&] {
                Payables payables(session().fs, dataFolder());
                paid = payables.hasPayments(n);
            });
        } catch (const store::Error& e) {
            message(e.what());
            return;
        }
        if (paid) {
            message(kMsgHasPayments);
            return;
        }
    }
    // The confirmation defaults to No.
    if (!session().ui.confirm(kMsgConfirmDelete, shell::DefaultAnswer::No))
        return;
    if (receipt)
        writeSnapshot();
    DeleteOutcome outcome = DeleteOutcome::NotFound;
    if (!inTransaction([&](PurchasePosting& posting) { outcome = posting.remove(n); }))
        return;
    // Payments recorded between the first check and the transaction still stop the deletion; the
    // window returns to the document. NotFound falls through like Deleted.
    if (outcome == DeleteOutcome::HasPayments) {
        message(kMsgHasPayments);
        returnTo(n);
        return;
    }
    // The document now shown is the next one in number order (or the last one).
    showAt([n](store::Table& h) {
        // Lands on the nearest document at or after n. When the search finds nothing or passes the
        // end, the last document is shown.
        h.findNearest(store::Value{static_cast<double>(n)});
        if (h.recNo() == 0 || h.eof())
            h.last();
        return true;
    });
}

void TFormaCompras::GenerarCuentaporPagar1Click()
{
    // A false result from generatePayable (a charge already there, or the document not read) shows
    // kMsgChargeExists.
    if (!receiptShown())
        return;
    std::int64_t n = number();
    bool made = false;
    if (!inTransaction([&](PurchasePosting& posting) { made = posting.generatePayable(n); }))
        return;
    if (!made)
        message(kMsgChargeExists);
}

void TFormaCompras::BotonPagosClick()
{
    // Needs a receipt on screen and the payables right.
    if (!receiptShown() || !rightOf(kRightPayables))
        return;
    showPayables(number());
}

void TFormaCompras::showPayables(std::int64_t number)
{
    // The payables detail window opens modally on the account named by the purchase number as
    // text.
    auto& account = session().registry().as<payables::TFormaCxPDetalle>();
    account.showAccount(std::to_string(number));
    session().showModal(account);
}

void TFormaCompras::runReport(int report)
{
    // The general query window over purchases is not built yet; the consecutive report is a
    // declared one of the report engine.
    if (report == 1)
        reports::runReport(session(), "compras-consecutivo");
    else
        message(catalogues::kMsgNoReports);
}

// ---- totals, order to receipt, observations, printing ---------------------------------------

void TFormaCompras::SpeedButton1Click()
{
    // Totals are recomputed before the breakdown is built. The amount in words uses the peso's
    // words unless preparePrint swaps in the document currency's, with the company's spelling. A
    // failure leaves the words empty.
    recomputeTotals();
    breakdown = {
        {"SubTotal", shell::screenAmount(m_totals.subtotal.toDouble())},
        {"Descuento Comercial", shell::screenAmount(m_totals.documentDiscount.toDouble())},
        {"Descuento Financiero", shell::screenAmount(m_totals.financialDiscount.toDouble())},
        {"I.V.A.", shell::screenAmount(m_totals.tax.toDouble())},
        {"TOTAL", shell::screenAmount(m_totals.total.toDouble())},
    };
    documents::PrintJob job;
    job.words = formats::pesoWords();
    preparePrint(job);
    formats::Spelling spelling = formats::companySpelling(session().fs, session().login.companyFile);
    try {
        breakdownWords = formats::amountInWords(m_totals.total.toDecimal(), job.words, spelling);
    } catch (const std::exception&) {
        breakdownWords.clear();
    }
}

bool TFormaCompras::generateEnabled() const
{
    // Offered only while browsing a document whose kind names a kind it generates.
    return mode() == documents::Mode::Browsing && hasDocument() && !currentKind().generates.empty();
}

void TFormaCompras::Recepcin1Click()
{
    if (!generateEnabled())
        return;
    // The target is the first kind in generates; an unknown name stops here.
    int to = kindOfName(currentKind().generates.front());
    if (to < 0)
        return;
    writeSnapshot();
    // The order is captured before BaseChange and BotonNuevoClick replace the screen. If the new
    // document did not start, nothing is loaded.
    PurchaseDocument order = document();
    BaseChange(to);
    BotonNuevoClick();
    if (mode() != documents::Mode::New)
        return;
    // The supplier, the three dates and the four amounts go with the goods; the number, the
    // status and the totals are the receipt's own.
    static const char* const kCopied[] = {"CLPRV_O", "NOMBR_O", "DIREC_O", "POBLA_O", "FEDOC_O", "FEREC_O", "FEPAG_O",
                                          "TIMPU_O", "DTOTA_O", "DFINT_O", "TINDI_O", "NALMA_O", "MONED_O"};
    PurchaseDocument copy;
    // Only non-empty order texts are copied, so documentStarted's defaults (date, warehouse,
    // currency) stay where the order had none. The number is not copied.
    for (const char* f : kCopied)
        if (!trimmed(order.text(f)).empty())
            copy.set(f, order.text(f));
    copy.lines = order.lines;
    // load recomputes the totals for the copied lines.
    load(copy);
}

std::string TFormaCompras::observaciones()
{
    // Only kinds with payment set have observations. The read happens under lock, and an engine
    // error gives an empty text.
    if (!hasDocument() || !currentKind().payment)
        return {};
    std::string text;
    std::int64_t n = number();
    try {
        underLock([&] {
            auto remarks = openData("compobs.dbf", "CLDOC_CO");
            if (remarks->findKey(store::Value{static_cast<double>(n)}))
                text = remarks->text("OBSER_CO");
        });
    } catch (const store::Error&) {
    }
    return text;
}

bool TFormaCompras::guardarObservaciones(const std::string& text)
{
    if (!receiptShown())
        return false;
    std::int64_t n = number();
    // Runs in a company transaction even though the posting is not used. An existing record for
    // the number is edited; otherwise one is appended with the number.
    return inTransaction([&](PurchasePosting&) {
        auto remarks = openData("compobs.dbf", "CLDOC_CO");
        if (remarks->findKey(store::Value{static_cast<double>(n)})) {
            remarks->edit();
        } else {
            remarks->append();
            remarks->setInteger("CLDOC_CO", n);
        }
        remarks->setText("OBSER_CO", text);
        remarks->post();
    });
}

void TFormaCompras::preparePrint(documents::PrintJob& job)
{
    // The peso's words stay for an empty currency or for "M.N.".
    std::string name = trimmed(headerText("MONED_O"));
    if (name.empty() || name == kNationalCurrency)
        return;
    try {
        // The currency must appear in the currency file before its four words are read and
        // limited; any exception keeps the peso's words.
        for (const std::string& known : currencies::currencyNames(session().fs, dataFolder()))
            if (trimmed(known) == name) {
                auto w = currencies::currencyWords(session().fs, dataFolder(), name);
                job.words = formats::limitCurrencyWords({w[0], w[1], w[2], w[3]});
                return;
            }
    } catch (const std::exception&) {
        // The peso's words stay.
    }
}

} // namespace purchases
