/*
 * Costing window that totals the inventory movements in a product or date range. ensureOpen opens
 * MOVINVEN.DBF under the tag of the chosen order (product or date) and INVENTAR.dbf by product
 * key, both read-only, and opens them again when the session's data folder changes. The radio
 * buttons switch the order tag. Calcular computes over De to Hasta, and the product navigator
 * computes for one product key. compute rebuilds Detalle from its title row and the totals from
 * zero on each call, and it cancels any range it set once the walk ends.
 */
#include "inventory/costeo.h"

#include "base/date.h"
#include "base/formatfloat.h"
#include "catalogues/catalogue.h"
#include "catalogues/grid.h"
#include "inventory/stock.h"
#include "shell/session.h"

namespace inventory {

namespace {

// The one mask used for all five totals: thousands separators and two decimals.
constexpr const char* kAmount = "###,###,##0.00";
// Row 0 of Detalle; compute fills columns 1 to 4 and 6 of each movement row.
const TFormaCosteo::Row kTitles = {"",         "Fecha",     "Documento", "Producto",
                                   "Entradas", "T. Compra", "Salidas",   "T. Venta"};

// A blank field reads as zero Money, so getNumber is never asked for an empty amount.
base::Money money(const store::Table& t, const char* field)
{
    int f = t.fieldIndexOrThrow(field);
    return t.isBlank(f) ? base::Money() : base::Money::fromDouble(t.getNumber(f));
}

} // namespace

TFormaCosteo::TFormaCosteo(shell::Session& session) : Window(session, kClassName, "Costeo")
{
    Detalle.push_back(kTitles);
}

TFormaCosteo::~TFormaCosteo() = default;

bool TFormaCosteo::ensureOpen()
{
    std::string data = session().dataFolder();
    // The tables stay open across calls while the data folder is unchanged.
    if (m_movements && data == m_folder)
        return true;
    closeTables();
    try {
        // An empty data folder goes through the same catch as a failed open, so both give one
        // message and leave no table open.
        if (data.empty())
            throw store::Error(store::Error::Kind::MissingFile, catalogues::kMsgOpenError);
        store::OpenOptions options;
        options.readOnly = true;
        // m_byProduct chooses the tag, so a reopen keeps the order the person last picked.
        options.tag = m_byProduct ? "CLPRO_MI" : "FEDOC_MI";
        m_movements = store::openTable(session().fs, data, "MOVINVEN.DBF", options);
        options.tag = "ICLPRO";
        m_products = store::openTable(session().fs, data, "INVENTAR.dbf", options);
        // m_folder is set only after both tables have opened.
        m_folder = data;
    } catch (const std::exception&) {
        closeTables();
        session().message(catalogues::kMsgOpenError);
        return false;
    }
    return true;
}

void TFormaCosteo::FormActivate()
{
    ensureOpen();
}

void TFormaCosteo::closeTables()
{
    m_movements.reset();
    m_products.reset();
}

void TFormaCosteo::RadioButton1Click()
{
    m_byProduct = true;
    // The tag changes at once only when the table is open; otherwise ensureOpen applies
    // m_byProduct when it opens it.
    if (m_movements)
        catalogues::tableStep(session(), "", [&] { m_movements->setTag("CLPRO_MI"); });
}

void TFormaCosteo::RadioButton2Click()
{
    m_byProduct = false;
    if (m_movements)
        catalogues::tableStep(session(), "", [&] { m_movements->setTag("FEDOC_MI"); });
}

void TFormaCosteo::BitBtn1Click()
{
    if (ensureOpen())
        compute();
}

void TFormaCosteo::DBNavigator1Click(int button)
{
    if (!ensureOpen())
        return;
    bool moved = catalogues::tableStep(session(), "", [&] {
        store::Table& p = *m_products;
        // Any button number above 2 acts as last.
        switch (button) {
        case 0:
            p.first();
            break;
        case 1:
            p.prior();
            break;
        case 2:
            p.next();
            break;
        default:
            p.last();
            break;
        }
        // eof and bof together mean an empty table, and producto becomes empty.
        producto = p.eof() && p.bof() ? std::string() : p.text("CLPRO_I");
    });
    if (!moved)
        return;
    // Both bounds become the product's key, so in product order the range holds that one product.
    De = producto;
    Hasta = producto;
    compute();
}

void TFormaCosteo::compute()
{
    // Detalle goes back to the title row and the four totals to zero on every run, so nothing
    // carries over from the previous run.
    Detalle.assign(1, kTitles);
    entryValue = salesValue = entryQuantity = exitQuantity = base::Money();
    auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
    store::Table& t = *m_movements;
    // A range is set only when both bounds are non-blank; with either one blank every movement is
    // counted.
    bool ranged = !blank(De) && !blank(Hasta);
    if (ranged) {
        if (m_byProduct) {
            // A key typed whole is a key, not the start of longer ones.
            std::string to = catalogues::fullKey(t, "CLPRO_MI", Hasta);
            if (!catalogues::tableStep(session(), "", [&] { t.setRange(store::Value(De), store::Value(to)); }))
                return;
        } else {
            // In date order both bounds must parse to non-empty dates; otherwise the person gets a
            // message and no walk takes place.
            auto from = base::parseDateText(De);
            auto to = base::parseDateText(Hasta);
            if (!from || !to || from->empty() || to->empty()) {
                session().message(catalogues::kMsgInvalidValue);
                return;
            }
            if (!catalogues::tableStep(session(), "", [&] { t.setRange(store::Value(*from), store::Value(*to)); }))
                return;
        }
    }
    catalogues::tableStep(session(), "", [&] {
        for (t.first(); !t.eof(); t.next()) {
            base::Money quantity = money(t, "CANTI_MI");
            if (quantity == base::Money())
                continue;
            Row row;
            int date = t.fieldIndexOrThrow("FEDOC_MI");
            row[1] = t.isBlank(date) ? std::string() : base::dateText(t.getDate(date));
            row[2] = t.text("CLDOC_MI");
            row[3] = t.text("CLPRO_MI");
            std::string shown = t.text("CANTI_MI");
            // A blank type reads as 0; isEntryType chooses the column and the totals the record
            // adds to.
            int type = static_cast<int>(t.isBlank(t.fieldIndexOrThrow("TIMOV_MI")) ? 0 : t.integer("TIMOV_MI"));
            if (isEntryType(type)) {
                row[4] = shown;
                // An entry is valued at its own unit cost: quantity 3 at COSUN_MI 10.50 adds 31.50
                // to entryValue and 3 to entryQuantity.
                entryValue += quantity * money(t, "COSUN_MI").toDouble();
                entryQuantity += quantity;
            } else {
                row[6] = shown;
                // Any type that is not an entry counts as a sale, valued at its unit price
                // PUNIT_MI.
                salesValue += quantity * money(t, "PUNIT_MI").toDouble();
                exitQuantity += quantity;
            }
            Detalle.push_back(row);
        }
    });
    CostoVentas = "Costo de Ventas $" + base::formatFloat(entryValue, kAmount);
    VentasNetas = "Ventas Netas $" + base::formatFloat(salesValue, kAmount);
    // Profit is sales minus the value of the entries: 50.00 of sales against 31.50 gives "Utilidad
    // $18.50".
    Utilidad = "Utilidad $" + base::formatFloat(salesValue - entryValue, kAmount);
    Entradas = "Entradas " + base::formatFloat(entryQuantity, kAmount);
    Salidas = "Salidas " + base::formatFloat(exitQuantity, kAmount);
    // The range is removed at the end, so the next compute or navigator step starts on the whole
    // table.
    if (ranged)
        catalogues::tableStep(session(), "", [&] { t.cancelRange(); });
}

} // namespace inventory
