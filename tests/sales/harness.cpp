/*
 * Builds a scratch company on disk for the sales tests and drives the sales window as a user
 * would. The constructor makes an installation, creates the company tables and installs the
 * windows. Every later helper reopens tables through open, so each reads what the window last
 * posted. Fixture helpers append customers, products and a salesperson directly, while typeLine
 * and sell replay keystrokes through the window. The readers flatten rows to colon-joined text,
 * and snapshot and takeMessages let a test check that a refused action wrote nothing and said
 * exactly what it should.
 */
#include "harness.h"

#include "base/path.h"
#include "config/settings.h"
#include "program/windows.h"
#include "sales/types.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "store/catalog.h"

#include <algorithm>
#include <filesystem>

namespace salestest {

namespace key = shell::key;

SalesHarness::SalesHarness()
    : inst(fixtures::makeInstallation(dir.path())), session(fs, ui, clock, inst.iniPath, inst.programFolder)
{
    store::createCompanyTables(fs, inst.dataFolder);
    program::installWindows(session);
    session.registry().main().usuario = "0";
}

sales::TFormaFactura& SalesHarness::factura(const std::string& kind)
{
    auto& w = session.registry().as<sales::TFormaFactura>();
    w.usuario = "0";
    session.show(w);
    // Each call sets user "0", shows the window and switches it to the named kind before returning
    // it.
    w.BaseChange(sales::kindOfName(kind));
    return w;
}

std::unique_ptr<store::Table> SalesHarness::open(const std::string& file, const std::string& tag)
{
    store::OpenOptions options;
    // The tag picks the index that findKey searches.
    options.tag = tag;
    return store::openTable(fs, inst.dataFolder, file, options);
}

void SalesHarness::addProducts(const std::vector<Product>& products)
{
    auto t = open("Inventar.dbf");
    for (const Product& p : products) {
        t->append();
        t->setText("CLPRO_I", p.key);
        t->setText("DSCPR_I", "Producto " + p.key);
        t->setText("UMEDI_I", "PZA");
        t->setNumber("EXIST_I", p.stock);
        t->setText("PPUBL_I", p.price);
        t->setText("CPROM_I", p.cost);
        t->setText("LIPRO_I", p.line);
        const char* prices[] = {"PLIS2_I", "PLIS3_I", "PLIS4_I", "PMINI_I"};
        // Prices beyond the fourth are ignored.
        for (std::size_t i = 0; i < p.otherPrices.size() && i < 4; ++i)
            t->setText(prices[i], p.otherPrices[i]);
        t->post();
    }
}

void SalesHarness::addCustomers(const std::vector<Customer>& customers)
{
    auto t = open("Cliente.dbf");
    for (const Customer& c : customers) {
        t->append();
        t->setText("CLCLI_C", c.key);
        t->setText("NOMBR_C", c.name);
        t->setText("DIREC_C", "Calle " + c.key);
        t->setText("POBLA_C", "Puebla");
        t->setText("RFCXX_C", "XAXX010101000");
        t->setNumber("DCRED_C", c.creditDays);
        t->post();
    }
}

void SalesHarness::addSalesperson(const std::string& k, const std::string& commission)
{
    auto t = open("Vendedor.dbf");
    t->append();
    t->setText("CLVEN_V", k);
    t->setText("NOMBR_V", "Vendedor " + k);
    t->setText("COMIS_V", commission);
    t->post();
}

void SalesHarness::setCompanyLine(int line, const std::string& value)
{
    auto lines = config::readTextLines(fs, inst.companyFile).value();
    // Lines count from 1; a shorter file is padded with empty lines before the value goes in.
    lines.resize(std::max<std::size_t>(lines.size(), static_cast<std::size_t>(line)));
    lines[static_cast<std::size_t>(line - 1)] = value;
    config::writeTextLines(fs, inst.companyFile, lines);
}

void SalesHarness::typeLine(sales::TFormaFactura& w, const Typed& line)
{
    if (!w.gridFocused)
        w.EnterGrid();
    auto& g = w.grid();
    auto cell = [&](const std::string& text) {
        // Empty text only presses Enter, keeping whatever the cell already holds.
        if (!text.empty())
            g.setCell(text);
        g.keyDown(key::kEnter);
    };
    cell(line.quantity);
    cell(line.key);
    g.keyDown(key::kEnter); // the description, as the product left it
    cell(line.discount);
    cell(line.price);
    // Down starts the next line, so calls can follow one another.
    g.keyDown(key::kDown);
}

std::int64_t SalesHarness::sell(const std::string& kind, const std::string& customer, const std::vector<Typed>& lines,
                                const std::map<std::string, std::string>& header)
{
    auto& w = factura(kind);
    w.BotonNuevoClick();
    w.EnterHeader(2);
    w.setHeaderText(2, customer);
    w.HeaderKeyDown(key::kEnter);
    // Header values are put after the customer's Enter, so they replace anything the customer
    // lookup filled in.
    for (const auto& [field, value] : header)
        w.putHeaderText(field, value);
    for (const Typed& line : lines)
        typeLine(w, line);
    w.BotonGuardarClick();
    // A save that stays open is reported, but the last posted number is still returned.
    EXPECT_EQ(w.mode(), documents::Mode::Browsing) << "the save did not end";
    return w.lastPosted.number;
}

std::string SalesHarness::productText(const std::string& k, const std::string& field)
{
    auto t = open("Inventar.dbf", "ICLPRO");
    // A missing key gives "?" instead of failing.
    if (!t->findKey(store::Value{k}))
        return "?";
    return t->text(field);
}

std::string SalesHarness::customerText(const std::string& k, const std::string& field)
{
    auto t = open("Cliente.dbf", "ICLACLI");
    if (!t->findKey(store::Value{k}))
        return "?";
    return t->text(field);
}

std::vector<std::string> SalesHarness::rows(const std::string& file, const std::string& fields)
{
    std::vector<std::string> names;
    // Splits on commas: "a,b" yields a and b, and the <= bound keeps a final empty name after a
    // trailing comma.
    for (std::size_t from = 0; from <= fields.size();) {
        std::size_t comma = std::min(fields.find(',', from), fields.size());
        names.push_back(fields.substr(from, comma - from));
        from = comma + 1;
    }
    std::vector<std::string> out;
    auto t = open(file);
    // The recNo() check stops at once on a table with no current record.
    for (t->first(); t->recNo() != 0 && !t->eof(); t->next()) {
        std::string row;
        for (std::size_t i = 0; i < names.size(); ++i)
            row += (i ? ":" : "") + t->text(names[i]);
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> SalesHarness::movements()
{
    return rows("Movinven.dbf", "CLDOC_MI,TIMOV_MI,CLPRO_MI,CANTI_MI,REFMO_MI");
}

std::vector<std::string> SalesHarness::receivables()
{
    return rows("Cucobrar.dbf", "NUFAC_CC,IMCUE_CC,SALDO_CC,STATU_CC");
}

std::map<std::string, std::string> SalesHarness::snapshot()
{
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(inst.dataFolder))
        // The company lock file is made by the first transaction and never holds anything.
        if (entry.is_regular_file() && entry.path().filename() != store::kCompanyLockName)
            out[entry.path().filename().string()] = fixtures::readFile(entry.path().string());
    return out;
}

std::vector<std::string> SalesHarness::takeMessages()
{
    std::vector<std::string> out;
    // Swapping hands back the collected messages and leaves the list empty for the next check.
    out.swap(ui.messages);
    return out;
}

} // namespace salestest
