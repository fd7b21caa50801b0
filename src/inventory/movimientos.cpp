#include "inventory/movimientos.h"

#include "base/codepage.h"
#include "base/date.h"
#include "base/formatfloat.h"
#include "base/path.h"
#include "catalogues/busqueda.h"
#include "catalogues/catalogue.h"
#include "catalogues/fieldtext.h"
#include "catalogues/grid.h"
#include "catalogues/lookup.h"
#include "config/settings.h"
#include "config/users.h"
#include "formats/impresion.h"
#include "formats/interpreter.h"
#include "inventory/comovinv.h"
#include "reports/runner.h"
#include "shell/access.h"
#include "shell/change.h"
#include "shell/help.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/catalog.h"
#include "store/dbfshared.h"
#include "store/error.h"
#include "store/table.h"

#include <algorithm>

namespace inventory {

namespace {

namespace key = shell::key;

// Holds the lines being typed; it is created in the program folder, not in the data folder.
constexpr const char* kScratchFile = "Detaminv.db";
constexpr int kFormatLine = 18; // the movement format's file, below "\consulta\"
// EnterHeader asks this file for the help pair at 2*input+1, so input 0 asks for 1 and input 2 for
// 5.
constexpr const char* kHelpLines = "movin.des";

// Blank text is zero; any other text goes to Money::parse, whose empty result setCell reports as
// an invalid value.
std::optional<Money> amount(const std::string& text)
{
    if (text.find_first_not_of(' ') == std::string::npos)
        return Money();
    return Money::parse(text);
}

std::string amountText(Money m, int decimals)
{
    return m.toString(decimals);
}

Money fieldMoney(const store::Table& t, const char* field)
{
    int f = t.fieldIndexOrThrow(field);
    return t.isBlank(f) ? Money() : Money::fromDouble(t.getNumber(f));
}

} // namespace

// Same order as the grid's six fields and as the kCantidad to kImporte column indices used below.
const char* const TFormaMovimientosInventario::kColumnTitles[kColumnCount] = {"Cantidad", "Clave",  "Descripción",
                                                                              "Costo",    "Precio", "Importe"};

TFormaMovimientosInventario::TFormaMovimientosInventario(shell::Session& session)
    : Window(session, kClassName, "Movimientos al Inventario"), m_grid({{"CANTIDAD", "Cantidad", -1, false},
                                                                        {"CLAVE", "Clave", -1, false},
                                                                        {"DESCRIPCION", "Descripción", -1, false},
                                                                        {"COSTO", "Costo", 4, false},
                                                                        {"PRECIO", "Precio", 4, false},
                                                                        {"IMPORTE", "Importe", 2, true}})
{
    // The window supplies the grid's rules: nextColumn, columnLeft, columnEntered and keyDown
    // below take the LineGrid that calls them.
    m_grid.setRules(this);
}

TFormaMovimientosInventario::~TFormaMovimientosInventario() = default;

// ---- tables -------------------------------------------------------------------------------------

bool TFormaMovimientosInventario::ensureOpen()
{
    std::string data = session().dataFolder();
    // The book and the scratch grid are kept while the data folder is unchanged.
    if (m_book && data == m_dataFolder)
        return true;
    // Both are dropped before the reopen, so a failure leaves neither half open.
    m_book.reset();
    m_grid.detach();
    try {
        if (data.empty())
            throw store::Error(store::Error::Kind::MissingFile, catalogues::kMsgOpenError);
        m_book = std::make_unique<MovementBook>(session().fs, data);
        m_dataFolder = data;
        // The lines being entered are the window's own: the scratch table is made anew (an old
        // or damaged one never stops the window from opening).
        const store::TableSpec* scratch = store::findTable(kScratchFile);
        // The scratch definition comes from the table catalogue; if it is not listed there, that
        // counts as a missing file.
        if (!scratch)
            throw store::Error(store::Error::Kind::MissingFile, kScratchFile);
        m_grid.attach(
            store::createTable(session().fs, session().programFolder(), kScratchFile, store::definitionOf(*scratch)));
    } catch (const std::exception&) {
        m_book.reset();
        m_grid.detach();
        session().message(catalogues::kMsgOpenError);
        return false;
    }
    return true;
}

void TFormaMovimientosInventario::FormActivate()
{
    // first is true when no book was open before this activation.
    bool first = !m_book;
    if (!ensureOpen())
        return;
    // Only on the first activation, and never during an entry, is the scratch emptied and the last
    // document shown; later activations keep the view as it was.
    if (first && !entering()) {
        emptyScratch();
        browse(Move::Last);
    }
}

void TFormaMovimientosInventario::closeTables()
{
    // Closing drops the reservation with the tables, so an entry in progress ends here.
    m_reservation.reset();
    m_book.reset();
    m_grid.detach();
    consulta.clear();
}

void TFormaMovimientosInventario::emptyScratch()
{
    if (m_grid.attached())
        catalogues::tableStep(session(), catalogues::kMsgPostError, [&] { m_grid.clear(); });
    // The grid becomes read-only even when no scratch table is attached.
    m_grid.editable = false;
}

// ---- starting and posting a document ------------------------------------------------------------

void TFormaMovimientosInventario::BotonNuevoClick()
{
    if (!nuevoEnabled())
        return;
    // A new document switches to number order, so post can afterwards find the saved document by
    // its number.
    m_order = Order::Number;
    if (!shell::hasRight(session(), usuario, config::rights::add(config::rights::kMovInventario)))
        return;
    base::Date today = session().clock.today();
    try {
        // retryWhileBusy repeats the reservation while the files are busy; a Locked error shows
        // its own text, and any other failure shows the generic post message.
        shell::retryWhileBusy(session(), [&] { m_reservation = m_book->reserve(today); });
    } catch (const store::Error& e) {
        session().message(e.kind() == store::Error::Kind::Locked ? e.what() : catalogues::kMsgPostError);
        return;
    } catch (const std::exception&) {
        session().message(catalogues::kMsgPostError);
        return;
    }
    // Old consulta rows and scratch lines are cleared, and one blank line is appended so entry
    // starts on a row.
    consulta.clear();
    emptyScratch();
    m_grid.editable = true;
    catalogues::tableStep(session(), catalogues::kMsgPostError, [&] { m_grid.appendLine(); });
    // The number is the reservation's; setHeader ignores kNumero, so it cannot be typed over.
    EditCLDOC_MI = std::to_string(m_reservation->number);
    EditFEDOC_MI = base::dateText(today);
    // The warehouse starts at 1, the lowest value setHeader accepts.
    EditAlmacen = 1;
    EditCLPRO_MI.clear();
    EditREFMO_MI.clear();
    EditTIMOV_MI.clear();
    TIPMOV.clear();
    // Focus starts on the date and its help lines are loaded.
    EnterHeader(kFecha);
}

void TFormaMovimientosInventario::BotonGuardarClick()
{
    if (!entering())
        return;
    post();
}

bool TFormaMovimientosInventario::post()
{
    auto date = base::parseDateText(EditFEDOC_MI);
    auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
    // Date, number and type must all be present, and the date must parse to a non-empty date.
    if (blank(EditFEDOC_MI) || !date || date->empty() || blank(EditCLDOC_MI) || blank(EditTIMOV_MI)) {
        session().message(kMsgMissingData);
        return false;
    }
    MovementDocument document;
    document.date = *date;
    try {
        // std::stoi throws on text with no leading number, e.g. "abc", which gives kMsgNoType;
        // "12x" reads as 12.
        document.type = std::stoi(EditTIMOV_MI);
    } catch (const std::exception&) {
        session().message(kMsgNoType);
        return false;
    }
    // A type missing from the catalogue becomes -1, which the next check reports; a failed read
    // returns here after its own message.
    if (!catalogues::tableStep(session(), catalogues::kMsgOpenError,
                               [&] { document.type = m_book->typeDescription(document.type) ? document.type : -1; }))
        return false;
    if (document.type == -1) {
        session().message(kMsgNoType);
        return false;
    }
    document.counterpart = EditCLPRO_MI;
    document.warehouse = EditAlmacen;
    document.reference = EditREFMO_MI;
    bool read = catalogues::tableStep(session(), catalogues::kMsgPostError, [&] {
        // postPending writes the line still being edited into the scratch table before the loop
        // reads the rows.
        m_grid.postPending();
        for (int row = 0; row < m_grid.rowCount(); ++row) {
            store::Table& line = m_grid.line(row);
            DocumentLine l;
            // Every grid row is copied, blank ones included; the book receives them all.
            l.quantity = fieldMoney(line, "CANTIDAD");
            l.product = line.text("CLAVE");
            l.description = line.text("DESCRIPCION");
            l.cost = fieldMoney(line, "COSTO");
            l.price = fieldMoney(line, "PRECIO");
            document.lines.push_back(l);
        }
    });
    if (!read)
        return false;
    Posted posted;
    try {
        // InvalidOperation and Locked errors carry a message meant for the person, so their text
        // is shown; any other failure gets the generic message.
        shell::retryWhileBusy(session(), [&] { posted = m_book->post(document, *m_reservation); });
    } catch (const store::Error& e) {
        // Nothing of the document reached the files; it stays open to try again.
        session().message(e.kind() == store::Error::Kind::InvalidOperation || e.kind() == store::Error::Kind::Locked
                              ? e.what()
                              : catalogues::kMsgPostError);
        return false;
    } catch (const std::exception&) {
        session().message(catalogues::kMsgPostError);
        return false;
    }
    // The book may save under a number other than the reserved one; the person learns the number
    // used, but only when lines were written.
    if (posted.lines > 0 && posted.number != m_reservation->number)
        session().message(kMsgSavedWithAnotherNumber + std::to_string(posted.number));
    // Kept before finishEntering clears the header.
    std::int64_t shown = posted.number;
    finishEntering();
    // When reopenAfterSave says so, the book is rebuilt; if that fails, m_book stays empty and the
    // browse below is skipped.
    if (catalogues::reopenAfterSave(session())) {
        m_book.reset();
        ensureOpen();
    }
    // The browse grid shows the document just saved (or the group before it, when nothing of it
    // was written).
    if (m_book) {
        catalogues::tableStep(session(), "", [&] {
            store::Table& t = m_book->movements();
            t.setTag(orderTag());
            t.cancelRange();
            // The document is sought by number only in number order; any other order, or a number
            // not found, falls back to the last record.
            if (!t.findKey(store::Value(static_cast<double>(shown))) || m_order != Order::Number)
                t.last();
        });
        // A group made only of placeholders shows nothing, so browsing steps back to the previous
        // group.
        if (!showGroup())
            browse(Move::Prior);
    }
    return true;
}

void TFormaMovimientosInventario::finishEntering()
{
    m_reservation.reset();
    emptyScratch();
    clearHeader();
    focusIndex = kFecha;
}

void TFormaMovimientosInventario::clearHeader()
{
    EditFEDOC_MI.clear();
    EditCLDOC_MI.clear();
    EditCLPRO_MI.clear();
    EditREFMO_MI.clear();
    EditTIMOV_MI.clear();
    TIPMOV.clear();
    EditAlmacen = 1;
}

bool TFormaMovimientosInventario::FormCloseQuery()
{
    if (!entering())
        return true;
    // 1 saves and closes only if the post succeeds, 2 discards the entry, and any other answer
    // keeps the window open.
    switch (session().ui.askSaveChanges()) {
    case 1:
        if (!post())
            return false;
        return true;
    case 2:
        // The reserved record keeps quantity 0 and goes at the next browse.
        finishEntering();
        return true;
    default:
        return false;
    }
}

// Closing the tables asks the same question as closing the window.
bool TFormaMovimientosInventario::mayCloseTables()
{
    return FormCloseQuery();
}

void TFormaMovimientosInventario::BotonSalirClick()
{
    if (FormCloseQuery()) {
        // The scratch lines are emptied only after the close has been allowed.
        emptyScratch();
        close();
    }
}

// ---- header -------------------------------------------------------------------------------------

std::string TFormaMovimientosInventario::headerText(int input) const
{
    switch (input) {
    case kFecha:
        return EditFEDOC_MI;
    case kNumero:
        return EditCLDOC_MI;
    case kContraparte:
        return EditCLPRO_MI;
    case kAlmacen:
        return std::to_string(EditAlmacen);
    case kReferencia:
        return EditREFMO_MI;
    case kTipo:
        return EditTIMOV_MI;
    }
    // An input outside the six gives empty text.
    return {};
}

void TFormaMovimientosInventario::setHeader(int input, const std::string& text)
{
    // The header takes typed text only during an entry.
    if (!entering())
        return;
    switch (input) {
    case kFecha:
        EditFEDOC_MI = text;
        break;
    case kContraparte:
        // The counterpart and the reference are cut by utf8Left to kHeaderTextWidth.
        EditCLPRO_MI = base::utf8Left(text, kHeaderTextWidth);
        break;
    case kAlmacen:
        try {
            // "0" becomes 1 and anything above kMaxWarehouse becomes kMaxWarehouse; text with no
            // leading number leaves the previous warehouse.
            int n = std::stoi(text);
            EditAlmacen = std::clamp(n, 1, kMaxWarehouse);
        } catch (const std::exception&) {
        }
        break;
    case kReferencia:
        EditREFMO_MI = base::utf8Left(text, kHeaderTextWidth);
        break;
    case kTipo:
        EditTIMOV_MI = text;
        // The description is refreshed on every change, so leaveHeader can tell whether the type
        // exists.
        showTypeDescription();
        break;
    default:
        break; // the number is the reservation's
    }
}

void TFormaMovimientosInventario::showTypeDescription()
{
    // Cleared first, so a type that does not parse or is not found leaves it empty, which
    // leaveHeader treats as no type.
    TIPMOV.clear();
    if (!m_book)
        return;
    try {
        int type = std::stoi(EditTIMOV_MI);
        catalogues::tableStep(session(), "", [&] { TIPMOV = m_book->typeDescription(type).value_or(""); });
    } catch (const std::exception&) {
    }
}

void TFormaMovimientosInventario::EnterHeader(int input)
{
    // Inputs outside the header are ignored.
    if (input < 0 || input >= kHeaderCount)
        return;
    focusIndex = input;
    std::string programFolder = session().programFolder();
    std::string error;
    try {
        // Any failure to find or read the help file clears both lines instead of stopping the
        // focus change.
        std::string name = base::fileName(base::resolveCaseInsensitive(session().fs, programFolder, kHelpLines));
        if (auto help = config::helpLines(session().fs, programFolder, name, 2 * input + 1, &error)) {
            uno = help->first;
            dos = help->second;
        } else {
            uno.clear();
            dos.clear();
        }
    } catch (const std::exception&) {
        uno.clear();
        dos.clear();
    }
}

bool TFormaMovimientosInventario::leaveHeader(int input)
{
    auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
    // The type needs text and a found description, and the reference must not be blank; every
    // other input can always be left.
    if (input == kTipo && (blank(EditTIMOV_MI) || TIPMOV.empty())) {
        session().message(kMsgNoType);
        return false;
    }
    if (input == kReferencia && blank(EditREFMO_MI)) {
        session().message(kMsgNoReference);
        return false;
    }
    return true;
}

void TFormaMovimientosInventario::moveHeader(int to)
{
    if (!leaveHeader(focusIndex))
        return;
    // Wraps around: moving up from input 0 lands on kHeaderCount-1, and moving down from the last
    // input lands on 0.
    EnterHeader((to + kHeaderCount) % kHeaderCount);
}

void TFormaMovimientosInventario::HeaderKeyDown(int k)
{
    // focusIndex equal to kHeaderCount means the grid has the focus.
    if (!entering() || focusIndex >= kHeaderCount)
        return;
    if (k == key::kF2) {
        if (focusIndex == kContraparte)
            lookupCounterpart();
        else if (focusIndex == kTipo)
            lookupType();
        return;
    }
    // Enter on the type, once it passes the check, leaves the header for the Clave column of the
    // current row, or of row 0.
    if (k == key::kEnter && focusIndex == kTipo) {
        if (!leaveHeader(kTipo))
            return;
        focusIndex = kHeaderCount;
        moveToCell(m_grid.rowCount() > 0 ? m_grid.row() : 0, kClave);
        return;
    }
    if (k == key::kEnter || k == key::kDown)
        moveHeader(focusIndex + 1);
    else if (k == key::kUp)
        moveHeader(focusIndex - 1);
}

void TFormaMovimientosInventario::lookupCounterpart()
{
    // Without a registered lookup window, F2 does nothing.
    auto* lookup = dynamic_cast<catalogues::LookupWindow*>(session().registry().find(shell::win::kConProvee));
    if (!lookup)
        return;
    lookup->startAt(EditCLPRO_MI);
    session().showModal(*lookup);
    if (lookup->tag == 1)
        EditCLPRO_MI = base::utf8Left(lookup->pickedKey, kHeaderTextWidth);
}

void TFormaMovimientosInventario::lookupType()
{
    // A type that does not parse starts the pick list at 0.
    int current = 0;
    try {
        current = std::stoi(EditTIMOV_MI);
    } catch (const std::exception&) {
    }
    if (auto chosen = chooseMovementType(session(), m_dataFolder, current)) {
        EditTIMOV_MI = std::to_string(*chosen);
        showTypeDescription();
    }
}

// ---- line grid ----------------------------------------------------------------------------------

bool TFormaMovimientosInventario::setCell(const std::string& text)
{
    // Only during an entry, with an editable grid that has at least one row.
    if (!entering() || !m_grid.editable || m_grid.rowCount() == 0)
        return false;
    int column = m_grid.column();
    if (column == kCantidad || column == kCosto || column == kPrecio) {
        auto m = amount(text);
        if (!m) {
            session().message(catalogues::kMsgInvalidValue);
            return false;
        }
        // Only the quantity is checked for sign; cost and price take any amount that parses.
        if (column == kCantidad && *m < Money()) {
            session().message(kMsgNegativeQuantity);
            return false;
        }
    }
    // The key length is checked by fitsMovementKey before anything is written.
    if (column == kClave && !fitsMovementKey(text)) {
        session().message(longKeyMessage(text));
        return false;
    }
    bool written = false;
    // written stays false when the step throws.
    catalogues::tableStep(session(), catalogues::kMsgPostError, [&] { written = m_grid.setCell(text); });
    return written;
}

void TFormaMovimientosInventario::moveToCell(int row, int column)
{
    if (!entering())
        return;
    // Focus passes to the grid, so header keys stop acting.
    focusIndex = kHeaderCount;
    catalogues::tableStep(session(), catalogues::kMsgPostError, [&] { m_grid.moveTo(row, column); });
}

void TFormaMovimientosInventario::DetalleKeyDown(int k)
{
    if (!entering())
        return;
    focusIndex = kHeaderCount;
    catalogues::tableStep(session(), catalogues::kMsgPostError, [&] { m_grid.keyDown(k); });
}

// kCosto goes to kPrecio, and kPrecio wraps to kCantidad, so the cursor never lands on kImporte.
int TFormaMovimientosInventario::nextColumn(documents::LineGrid&, int column)
{
    // The amount is computed, never typed: from the price back to the quantity.
    return column >= kPrecio ? kCantidad : column + 1;
}

void TFormaMovimientosInventario::computeAmount(store::Table& line)
{
    // The amount is quantity times price, e.g. 4 × 2.50 = 10.00, written into the scratch line
    // with its own edit and post.
    Money importe = fieldMoney(line, "CANTIDAD") * fieldMoney(line, "PRECIO").toDouble();
    line.edit();
    line.setNumber("IMPORTE", importe.toDouble());
    line.post();
}

void TFormaMovimientosInventario::columnLeft(documents::LineGrid& grid, int column)
{
    // Leaving the price recomputes the amount.
    if (column == kPrecio)
        computeAmount(grid.current());
}

std::optional<int> TFormaMovimientosInventario::columnEntered(documents::LineGrid& grid, int column)
{
    store::Table& line = grid.current();
    // A line with no quantity sends the cursor back to the quantity when it enters Clave or
    // Descripción.
    bool noQuantity = line.isBlank(line.fieldIndexOrThrow("CANTIDAD"));
    if (column == kClave)
        return noQuantity ? std::optional<int>(kCantidad) : std::nullopt;
    if (column == kDescripcion) {
        if (noQuantity)
            return kCantidad;
        std::string productKey = line.text("CLAVE");
        // The product is looked up when the cursor enters the description; an unknown key sends it
        // back to Clave.
        if (!m_book->findProduct(productKey)) {
            session().message(kMsgProductNotFound);
            return kClave;
        }
        // The description, the last cost ULCOS_I and the public price PPUBL_I are copied into the
        // line, and the cursor goes to the cost so they can be changed.
        store::Table& p = m_book->products();
        line.edit();
        line.setText("DESCRIPCION", p.text("DSCPR_I"));
        line.setNumber("COSTO", fieldMoney(p, "ULCOS_I").toDouble());
        line.setNumber("PRECIO", fieldMoney(p, "PPUBL_I").toDouble());
        line.post();
        return kCosto;
    }
    // Entering the amount column recomputes it.
    if (column == kImporte)
        computeAmount(line);
    return std::nullopt;
}

bool TFormaMovimientosInventario::keyDown(documents::LineGrid& grid, int k)
{
    // Only F2 on the Clave column is handled here; false leaves every other key to the grid.
    if (k != key::kF2 || grid.column() != kClave)
        return false;
    auto* lookup = dynamic_cast<catalogues::LookupWindow*>(session().registry().find(shell::win::kConProduct));
    // The key counts as handled even without a lookup window.
    if (!lookup)
        return true;
    lookup->startAt(grid.current().text("CLAVE"));
    session().showModal(*lookup);
    // The picked key goes through setCell, so the same length check applies.
    if (lookup->tag == 1)
        setCell(lookup->pickedKey);
    return true;
}

// ---- browsing -----------------------------------------------------------------------------------

std::string TFormaMovimientosInventario::orderTag() const
{
    // Each order has its own tag; number order uses IMOVINV.
    switch (m_order) {
    case Order::Product:
        return "CLPRO_MI";
    case Order::Date:
        return "FEDOC_MI";
    default:
        return "IMOVINV";
    }
}

store::Value TFormaMovimientosInventario::groupKey(store::Table& t) const
{
    switch (m_order) {
    case Order::Product:
        // fullKey makes a product key match only itself, not the start of longer keys.
        return store::Value(catalogues::fullKey(t, "CLPRO_MI", t.text("CLPRO_MI")));
    case Order::Date: {
        int f = t.fieldIndexOrThrow("FEDOC_MI");
        // A blank date groups under an empty string.
        return t.isBlank(f) ? store::Value(std::string()) : store::Value(t.getDate(f));
    }
    default:
        // A blank number groups as 0.
        return store::Value(
            static_cast<double>(t.isBlank(t.fieldIndexOrThrow("CLDOC_MI")) ? 0 : t.integer("CLDOC_MI")));
    }
}

void TFormaMovimientosInventario::restrictToGroup()
{
    store::Table& t = m_book->movements();
    store::Value k = groupKey(t);
    // The range runs from the key to the same key, so the group is every record that shares the
    // current record's key.
    t.setRange(k, k);
}

void TFormaMovimientosInventario::showNothing()
{
    // Clears the lines, the header and the three total labels.
    consulta.clear();
    clearHeader();
    Entradas.clear();
    Salidas.clear();
    Existencias.clear();
}

void TFormaMovimientosInventario::browse(Move move)
{
    // No browsing while a document is being entered.
    if (!m_book || entering())
        return;
    bool ok = catalogues::tableStep(session(), catalogues::kMsgEditError, [&] {
        // Other workstations may have saved documents since the table was last read.
        store::dbf::reloadOpenFiles(session().fs);
        store::Table& t = m_book->movements();
        if (t.tag() != orderTag())
            t.setTag(orderTag());
        // From the last record of the group shown, one record on, then that record's group; a
        // group left empty by its placeholders is passed over in the same direction.
        bool positioned = !(t.eof() && t.bof()) && t.recNo() != 0;
        // Next jumps to the last record of the group in range and Prior to its first, so one step
        // leaves the group.
        if (positioned && (move == Move::Next || move == Move::Prior)) {
            if (move == Move::Next)
                t.last();
            else
                t.first();
        }
        // The range is dropped before the step, so the step can reach the neighbouring group.
        t.cancelRange();
        // The guard bounds the number of placeholder-only groups passed over in one call.
        for (int guard = 0; guard < 100000; ++guard) {
            switch (move) {
            case Move::First:
                t.first();
                break;
            case Move::Last:
                t.last();
                break;
            case Move::Next:
                if (positioned)
                    t.next();
                break;
            case Move::Prior:
                if (positioned)
                    t.prior();
                break;
            }
            // An empty table shows nothing.
            if (t.eof() && t.bof()) {
                showNothing();
                return;
            }
            // Stops once a group is shown, or when the step has run off the table in its
            // direction.
            bool atEnd = (move == Move::Next && t.eof()) || (move == Move::Prior && t.bof());
            if (showGroup() || atEnd)
                return;
            // The group was only placeholders: go on from where the cursor now stands.
            if (move == Move::First)
                move = Move::Next;
            else if (move == Move::Last)
                move = Move::Prior;
            positioned = !(t.eof() && t.bof()) && t.recNo() != 0;
        }
    });
    // A failure anywhere in the step leaves the window blank.
    if (!ok)
        showNothing();
}

bool TFormaMovimientosInventario::showGroup()
{
    store::Table& t = m_book->movements();
    if (t.eof() && t.bof())
        return false;
    restrictToGroup();
    consulta.clear();
    Line shown;
    std::optional<MovementLine> head;
    // The cursor moves on with next() only for a kept record; after remove() the loop reads the
    // cursor where the removal left it.
    for (t.first(); !t.eof();) {
        // A line of quantity 0 is what an unsaved document left behind.
        if (isPlaceholder(t)) {
            t.remove();
            continue;
        }
        MovementLine line = readMovement(t);
        Line row;
        // The quantity uses kQuantityDecimals, cost and price four decimals, and the amount two.
        row.cells[kCantidad] = amountText(line.quantity, kQuantityDecimals);
        row.cells[kClave] = line.product;
        row.cells[kDescripcion] = line.description;
        row.cells[kCosto] = amountText(line.unitCost, 4);
        row.cells[kPrecio] = amountText(line.unitPrice, 4);
        // Type 0 shows no amount; types above 49 are valued at unit cost and the rest at unit
        // price, e.g. type 50 with quantity 2 and cost 7.25 shows 14.50.
        if (line.type != 0) {
            Money importe = line.quantity * (line.type > 49 ? line.unitCost : line.unitPrice).toDouble();
            row.cells[kImporte] = amountText(importe, 2);
        }
        consulta.push_back(row);
        // The first kept line supplies the header fields.
        if (!head)
            head = line;
        t.next();
    }
    if (!head) {
        // Every record of the group was a placeholder; the cursor stands where the removal left it.
        t.cancelRange();
        return false;
    }
    // The cursor returns to the group's first record, where the range still holds.
    t.first();
    EditCLDOC_MI = std::to_string(head->number);
    EditFEDOC_MI = base::dateText(head->date);
    EditCLPRO_MI = head->counterpart;
    EditREFMO_MI = head->reference;
    EditTIMOV_MI = std::to_string(head->type);
    // An initial inventory shows its warehouse and type only in the initial-inventory view; the
    // description of the document shown before never stands beside it.
    TIPMOV.clear();
    if (head->type != kInitialInventoryType || verInventarioInicial) {
        EditAlmacen = head->warehouse;
        TIPMOV = m_book->typeDescription(head->type).value_or("");
    }
    // The totals are recomputed on each shown group only while the toggle is on.
    if (calculaCantidad)
        calcula();
    return true;
}

void TFormaMovimientosInventario::calcula()
{
    if (!m_book)
        return;
    Money entries, exits;
    catalogues::tableStep(session(), catalogues::kMsgEditError, [&] {
        store::Table& t = m_book->movements();
        if (t.eof() && t.bof())
            return;
        // The record shown is remembered and restored after the walk; if it cannot be reached, the
        // cursor goes to the first record.
        std::int64_t shown = t.recNo();
        for (t.first(); !t.eof();) {
            // Walks the table under whatever range is set, removing placeholders and records with
            // a blank number.
            if (isPlaceholder(t) || t.isBlank(t.fieldIndexOrThrow("CLDOC_MI"))) {
                t.remove();
                continue;
            }
            Money q = fieldMoney(t, "CANTI_MI");
            // Types above 50 count as entries and all others as exits; 10 in and 4 out give
            // "Existencias 6.00".
            if (t.integer("TIMOV_MI") > 50)
                entries += q;
            else
                exits += q;
            t.next();
        }
        if (!t.goTo(shown))
            t.first();
    });
    Entradas = "Entradas " + base::formatFloat(entries, "###,##0.00");
    Salidas = "Salidas " + base::formatFloat(exits, "###,##0.00");
    Existencias = "Existencias " + base::formatFloat(entries - exits, "###,##0.00");
}

void TFormaMovimientosInventario::BotonprimeroClick()
{
    browse(Move::First);
}
void TFormaMovimientosInventario::BotonanteriorClick()
{
    browse(Move::Prior);
}
void TFormaMovimientosInventario::BotonsiguienteClick()
{
    browse(Move::Next);
}
void TFormaMovimientosInventario::BotonultimoClick()
{
    browse(Move::Last);
}

void TFormaMovimientosInventario::PorProducto1Click()
{
    // The order changes only when browsing is allowed, and it always restarts at the first group.
    if (!browseEnabled())
        return;
    m_order = Order::Product;
    browse(Move::First);
}
void TFormaMovimientosInventario::PorNmerodeMovimiento1Click()
{
    if (!browseEnabled())
        return;
    m_order = Order::Number;
    browse(Move::First);
}
void TFormaMovimientosInventario::PorFecha1Click()
{
    if (!browseEnabled())
        return;
    m_order = Order::Date;
    browse(Move::First);
}

void TFormaMovimientosInventario::BotonMailClick()
{
    if (browseEnabled())
        calcula();
}

void TFormaMovimientosInventario::CalculaCantidad1Click()
{
    // Turning the toggle on recomputes at once; turning it off leaves the last labels.
    calculaCantidad = !calculaCantidad;
    if (calculaCantidad && browseEnabled())
        calcula();
}

void TFormaMovimientosInventario::VerInventarioInicial1Click()
{
    // Takes effect at the next group shown.
    verInventarioInicial = !verInventarioInicial;
}

void TFormaMovimientosInventario::BotonBuscarClick()
{
    if (!browseEnabled())
        return;
    auto& search = session().registry().as<catalogues::TFormaBusqueda>();
    session().showModal(search);
    if (search.tag != 1)
        return;
    std::string text = search.texto;
    bool ok = catalogues::tableStep(session(), kMsgSearchError, [&] {
        store::dbf::reloadOpenFiles(session().fs);
        store::Table& t = m_book->movements();
        if (t.tag() != orderTag())
            t.setTag(orderTag());
        t.cancelRange();
        // The search text is read by the order: as a number, as a date or as a product key; a
        // number or date that does not parse throws, so tableStep shows kMsgSearchError.
        switch (m_order) {
        case Order::Number: {
            auto n = Money::parse(text);
            if (!n)
                throw store::Error(store::Error::Kind::InvalidOperation, kMsgSearchError);
            t.findNearest(store::Value(n->toDouble()));
            break;
        }
        case Order::Date: {
            auto d = base::parseDateText(text);
            if (!d || d->empty())
                throw store::Error(store::Error::Kind::InvalidOperation, kMsgSearchError);
            t.findNearest(store::Value(*d));
            break;
        }
        case Order::Product:
            t.findNearest(store::Value(text));
            break;
        }
        // If the nearest group holds only placeholders, the window shows nothing.
        if (!showGroup())
            showNothing();
    });
    if (!ok)
        showNothing();
}

// ---- printing -----------------------------------------------------------------------------------

std::string TFormaMovimientosInventario::formatFile()
{
    auto line = session().companyLine(kFormatLine);
    if (!line)
        return {};
    std::string path = base::joinPath(base::joinPath(session().programFolder(), "consulta"), *line);
    base::FileSystem& fs = session().fs;
    std::string found = base::resolveCaseInsensitive(fs, path);
    // A blank name, a missing file or a folder gives the message, which shows the path as built,
    // before the case lookup.
    if (line->empty() || !fs.exists(found) || fs.isDirectory(found)) {
        session().message("El Formato " + path + "No Existe");
        return {};
    }
    return found;
}

void TFormaMovimientosInventario::printShown(bool preview)
{
    // Only while browsing, and only when lines are shown.
    if (!browseEnabled() || consulta.empty())
        return;
    std::string format = formatFile();
    if (format.empty())
        return;
    formats::Interpreter interpreter(session());
    interpreter.setCurrencyWords(formats::pesoWords());
    store::Table& detail = m_book->movements();
    // The record shown, used both to place the header table and to restore the detail cursor.
    std::int64_t shown = detail.recNo();
    // The header is the movement shown, read through a table of its own so that the detail loop
    // can walk the document's lines.
    auto runOn = [&](shell::Canvas* printer) {
        store::OpenOptions options;
        options.tag = orderTag();
        options.readOnly = true;
        // A header table is opened read-only for each run, with the same tag and on the shown
        // record; detail.first() goes to the group's first line because its range is still set.
        auto header = store::openTable(session().fs, m_dataFolder, "Movinven.dbf", options);
        header->goTo(shown);
        detail.first();
        if (printer)
            interpreter.print(*header, detail, format, *printer);
        else
            interpreter.preview(*header, detail, format);
    };
    formats::PrintRun run;
    run.document = "movimiento " + EditCLDOC_MI;
    run.preview = [&] { runOn(nullptr); };
    run.print = [&](shell::Canvas& printer) { runOn(&printer); };
    // After printing or preview, the detail cursor returns to the record shown.
    run.restore = [&] { detail.goTo(shown); };
    formats::printDocument(session(), run, preview);
}

void TFormaMovimientosInventario::BotonImprimirClick()
{
    printShown(false);
}

void TFormaMovimientosInventario::BotonPreliminarClick()
{
    printShown(true);
}

// ---- the rest of the menu -----------------------------------------------------------------------

void TFormaMovimientosInventario::notWired(const char* text)
{
    session().message(text);
}

void TFormaMovimientosInventario::Entradas1Click()
{
    movementReport(0);
}

void TFormaMovimientosInventario::Salidas1Click()
{
    movementReport(1);
}

void TFormaMovimientosInventario::movementReport(int index)
{
    if (entering())
        return;
    // After a report the window shows the first document again.
    if (reports::runReportOf(session(), "Movimientos", index))
        BotonprimeroClick();
}

void TFormaMovimientosInventario::Consultas1Click()
{
    notWired(catalogues::kMsgNoReports);
}

void TFormaMovimientosInventario::Utilidad1Click()
{
    // Shows the costing window when one is registered.
    if (shell::Window* costeo = session().registry().find(shell::win::kCosteo))
        session().show(*costeo);
}

void TFormaMovimientosInventario::Temas1Click()
{
    // The help path is joined with a backslash-separated part.
    shell::showHelpFile(session(), base::joinPath(session().programFolder(), "\\ayuda\\movinv.rtf"));
}

} // namespace inventory
