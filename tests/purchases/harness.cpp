/*
 * Builds a company on disk with real tables and the program's windows, then works the purchase
 * window only through the handlers that keys and clicks reach. Products and suppliers are appended
 * straight into the tables. enter, change and remove go through the window: Nuevo or Modificar,
 * the header, the typed lines and Guardar. The reads reopen a table on every call, so they see
 * only what was posted, and snapshot compares whole files. Messages pile up in the scripted UI
 * until takeMessages drains them.
 */
#include "harness.h"

#include "config/settings.h"
#include "program/windows.h"
#include "purchases/types.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "store/catalog.h"

#include <algorithm>
#include <filesystem>

namespace purchasetest {

namespace key = shell::key;

// The initializer list depends on the header's member order: dir comes before inst, and faults,
// fs, ui and clock come before session, which uses them.
PurchaseHarness::PurchaseHarness()
    : inst(fixtures::makeInstallation(dir.path())), session(fs, ui, clock, inst.iniPath, inst.programFolder)
{
    store::createCompanyTables(fs, inst.dataFolder);
    program::installWindows(session);
    session.registry().main().usuario = "0";
}

purchases::TFormaCompras& PurchaseHarness::compras(const std::string& kind)
{
    // The user is reset to "0" on every call because tests may clear it on the window, and the
    // kind is switched only after the window is shown.
    auto& w = session.registry().as<purchases::TFormaCompras>();
    w.usuario = "0";
    session.show(w);
    w.BaseChange(purchases::kindOfName(kind));
    return w;
}

std::unique_ptr<store::Table> PurchaseHarness::open(const std::string& file, const std::string& tag)
{
    store::OpenOptions options;
    options.tag = tag;
    return store::openTable(fs, inst.dataFolder, file, options);
}

void PurchaseHarness::addProducts(const std::vector<Product>& products)
{
    auto t = open("Inventar.dbf");
    for (const Product& p : products) {
        t->append();
        t->setText("CLPRO_I", p.key);
        t->setText("DSCPR_I", "Producto " + p.key);
        t->setText("EXIST_I", p.stock);
        t->setText("ULCOS_I", p.lastCost);
        t->setText("CPROM_I", p.average);
        t->post();
    }
}

void PurchaseHarness::addSupplier(const std::string& k, const std::string& name)
{
    auto t = open("Proveedo.dbf");
    t->append();
    t->setText("CLAVE_P", k);
    t->setText("NOMBR_P", name);
    t->setText("DIREC_P", "Calle " + k);
    t->setText("POBLA_P", "Monterrey");
    t->post();
}

void PurchaseHarness::setCompanyLine(int line, const std::string& value)
{
    auto lines = config::readTextLines(fs, inst.companyFile).value();
    lines.resize(std::max<std::size_t>(lines.size(), static_cast<std::size_t>(line)));
    lines[static_cast<std::size_t>(line - 1)] = value;
    config::writeTextLines(fs, inst.companyFile, lines);
}

void PurchaseHarness::typeLine(purchases::TFormaCompras& w, const Typed& line)
{
    // The grid is entered only once, so each later line starts on the row that the previous Down
    // reached.
    if (!w.gridFocused)
        w.EnterGrid();
    auto& g = w.grid();
    auto cell = [&](const std::string& text) {
        // An empty text leaves the cell as the window filled it, so an empty cost keeps the
        // product's last cost.
        if (!text.empty())
            g.setCell(text);
        g.keyDown(key::kEnter);
    };
    cell(line.quantity);
    cell(line.key); // the product comes; the cursor waits on the discount
    cell(line.discount);
    cell(line.cost); // the amount, and back to the quantity
    g.keyDown(key::kDown);
}

std::int64_t PurchaseHarness::enter(const std::string& kind, const std::string& supplier,
                                    const std::vector<Typed>& lines, const std::map<std::string, std::string>& header)
{
    auto& w = compras(kind);
    w.BotonNuevoClick();
    w.EnterHeader(purchases::kPosSupplier);
    w.setHeaderText(purchases::kPosSupplier, supplier);
    w.HeaderKeyDown(key::kEnter);
    // Header values are put after the supplier lookup, so they override anything it filled.
    for (const auto& [field, value] : header)
        w.putHeaderText(field, value);
    for (const Typed& line : lines)
        typeLine(w, line);
    w.BotonGuardarClick();
    // When Guardar is refused the window stays out of Browsing, and the caller gets 0.
    if (w.mode() != documents::Mode::Browsing)
        return 0;
    return w.lastPosted.number;
}

void PurchaseHarness::change(const std::string& kind, std::int64_t number, const std::vector<Typed>& lines,
                             const std::map<std::string, std::string>& header)
{
    auto& w = compras(kind);
    // In a helper, a failed ASSERT returns only from this function, and the calling test goes on.
    ASSERT_TRUE(w.showNumber(number));
    w.BotonCambiosClick();
    ASSERT_EQ(w.mode(), documents::Mode::Changing);
    for (const auto& [field, value] : header)
        w.putHeaderText(field, value);
    // The grid is emptied and the flag reset so that typeLine enters the grid again and writes
    // from the first row.
    w.grid().clear();
    w.gridFocused = false;
    for (const Typed& line : lines)
        typeLine(w, line);
    w.BotonGuardarClick();
    ASSERT_EQ(w.mode(), documents::Mode::Browsing);
}

void PurchaseHarness::remove(const std::string& kind, std::int64_t number, bool asked)
{
    auto& w = compras(kind);
    ASSERT_TRUE(w.showNumber(number));
    // With asked false nothing is queued, for deletions that are refused before any question.
    if (asked)
        ui.confirmAnswers.push_back(true);
    w.Eliminar1Click();
}

std::string PurchaseHarness::productText(const std::string& k, const std::string& field)
{
    auto t = open("Inventar.dbf", "ICLPRO");
    // "?" marks a missing key, so it can be told apart from an empty field.
    if (!t->findKey(store::Value{k}))
        return "?";
    return t->text(field);
}

std::string PurchaseHarness::supplierText(const std::string& k, const std::string& field)
{
    auto t = open("Proveedo.dbf", "ICLAPRO");
    if (!t->findKey(store::Value{k}))
        return "?";
    return t->text(field);
}

std::vector<std::string> PurchaseHarness::rows(const std::string& file, const std::string& fields)
{
    std::vector<std::string> names;
    // Splits on commas. For "A,B" the first comma is at 1, giving A. The next find returns npos,
    // clamped to the size 3, giving B, and from becomes 4, which ends the loop. A trailing comma
    // adds an empty name.
    for (std::size_t from = 0; from <= fields.size();) {
        std::size_t comma = std::min(fields.find(',', from), fields.size());
        names.push_back(fields.substr(from, comma - from));
        from = comma + 1;
    }
    std::vector<std::string> out;
    auto t = open(file);
    // A recNo() of 0 is taken as an empty table and yields no rows.
    for (t->first(); t->recNo() != 0 && !t->eof(); t->next()) {
        std::string row;
        for (std::size_t i = 0; i < names.size(); ++i)
            row += (i ? ":" : "") + t->text(names[i]);
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> PurchaseHarness::movements()
{
    return rows("Movinven.dbf", "CLDOC_MI,TIMOV_MI,CLPRO_MI,CANTI_MI,COSUN_MI,PUNIT_MI,REFMO_MI,BANAF_MI");
}

std::vector<std::string> PurchaseHarness::payables()
{
    return rows("Cuepagar.dbf", "NUCOM_CP,STATU_CP,IMCUE_CP,SALDO_CP,OPERA_CP");
}

std::map<std::string, std::string> PurchaseHarness::snapshot()
{
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(inst.dataFolder))
        if (entry.is_regular_file() && entry.path().filename() != store::kCompanyLockName)
            out[entry.path().filename().string()] = fixtures::readFile(entry.path().string());
    return out;
}

std::vector<std::string> PurchaseHarness::takeMessages()
{
    std::vector<std::string> out;
    // Swapping empties the UI's list, so each call returns only the messages since the last call.
    out.swap(ui.messages);
    return out;
}

} // namespace purchasetest
