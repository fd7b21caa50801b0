// The costing window: the movements of a date or product range totalled into cost of the goods
// entered, net sales and profit, read-only.
#include "base/date.h"
#include "fixtures/fixtures.h"
#include "inventory/company.h"
#include "inventory/costeo.h"
#include "program/harness.h"

#include <gtest/gtest.h>

namespace {

using inventory::TFormaCosteo;

// One Movinven.dbf record; lines of one document share the number.
struct Movement
{
    int number;
    const char* date;
    int type;
    const char* product;
    double quantity, cost, price;
};

struct CosteoHarness : Harness
{
    CosteoHarness()
    {
        invtest::createTables(inst);
        invtest::addProducts(inst.dataFolder, invtest::standardProducts());
        // Document 3 has two lines; document 4 has type 0 and quantity 0, and the row counts below
        // show it is never listed.
        const Movement movements[] = {
            {1, "01/12/2026", 57, "FER-0019", 10, 28, 45},    {2, "03/12/2026", 51, "PIN-0100", 2, 800, 1290},
            {3, "05/12/2026", 1, "FER-0019", 3, 28, 45},      {3, "05/12/2026", 1, "PIN-0100", 1, 850, 1290},
            {4, "07/12/2026", 0, "FER-0020", 0, 0, 0}, // a number reserved by a document never saved
            {5, "09/12/2026", 52, "FER-0020", 1.5, 12, 19.9},
        };
        auto t = invtest::open(inst.dataFolder, "Movinven.dbf");
        for (const Movement& m : movements) {
            t->append();
            t->setNumber("CLDOC_MI", m.number);
            t->setDate("FEDOC_MI", *base::parseDateText(m.date));
            t->setNumber("TIMOV_MI", m.type);
            t->setText("CLPRO_MI", m.product);
            t->setNumber("CANTI_MI", m.quantity);
            t->setNumber("COSUN_MI", m.cost);
            t->setNumber("PUNIT_MI", m.price);
            t->post();
        }
        login("admin");
    }
    TFormaCosteo& window()
    {
        auto& w = session.registry().as<TFormaCosteo>();
        session.show(w);
        return w;
    }
};

TEST(CosteoWindow, TotalsTheRangeOfTheChosenOrder)
{
    CosteoHarness h;
    // Snapshot of the movement file, compared byte for byte at the end.
    const std::string before = fixtures::readFile(h.inst.dataFolder + "/Movinven.dbf");
    TFormaCosteo& w = h.window();
    struct Case
    {
        const char* name;
        bool byProduct;
        const char* from;
        const char* to;
        std::size_t rows; // title row included
        const char* cost;
        const char* sales;
        const char* profit;
        const char* entries;
        const char* exits;
    };
    // Worked for everything: entries at cost 10×28 + 2×800 + 1.5×12 = 1898, sales 3×45 + 1×1290 =
    // 1425, profit 1425 − 1898 = −473, entry quantities 13.5, exit quantities 4, and six rows: the
    // title plus the five movements other than the placeholder.
    const Case cases[] = {
        {"everything", false, "", "", 6, "Costo de Ventas $1,898.00", "Ventas Netas $1,425.00", "Utilidad $-473.00",
         "Entradas 13.50", "Salidas 4.00"},
        {"one bound empty takes everything", false, "05/12/2026", "", 6, "Costo de Ventas $1,898.00",
         "Ventas Netas $1,425.00", "Utilidad $-473.00", "Entradas 13.50", "Salidas 4.00"},
        {"dates", false, "02/12/2026", "05/12/2026", 4, "Costo de Ventas $1,600.00", "Ventas Netas $1,425.00",
         "Utilidad $-175.00", "Entradas 2.00", "Salidas 4.00"},
        {"only entries", false, "08/12/2026", "31/12/2026", 2, "Costo de Ventas $18.00", "Ventas Netas $0.00",
         "Utilidad $-18.00", "Entradas 1.50", "Salidas 0.00"},
        {"nothing in range", false, "01/01/2027", "31/01/2027", 1, "Costo de Ventas $0.00", "Ventas Netas $0.00",
         "Utilidad $0.00", "Entradas 0.00", "Salidas 0.00"},
        {"one product", true, "FER-0019", "FER-0019", 3, "Costo de Ventas $280.00", "Ventas Netas $135.00",
         "Utilidad $-145.00", "Entradas 10.00", "Salidas 3.00"},
        {"a key is not a prefix", true, "FER-001", "FER-001", 1, "Costo de Ventas $0.00", "Ventas Netas $0.00",
         "Utilidad $0.00", "Entradas 0.00", "Salidas 0.00"},
        {"products", true, "FER-0020", "PIN-0100", 4, "Costo de Ventas $1,618.00", "Ventas Netas $1,290.00",
         "Utilidad $-328.00", "Entradas 3.50", "Salidas 1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the cases, RadioButton1 orders by product and RadioButton2 by date; each pass sets
        // the bounds and recalculates with BitBtn1Click.
        if (c.byProduct)
            w.RadioButton1Click();
        else
            w.RadioButton2Click();
        w.De = c.from;
        w.Hasta = c.to;
        w.BitBtn1Click();
        ASSERT_EQ(w.Detalle.size(), c.rows);
        EXPECT_EQ(w.Detalle[0][1], "Fecha");
        EXPECT_EQ(w.Detalle[0][5], "T. Compra");
        EXPECT_EQ(w.CostoVentas, c.cost);
        EXPECT_EQ(w.VentasNetas, c.sales);
        EXPECT_EQ(w.Utilidad, c.profit);
        EXPECT_EQ(w.Entradas, c.entries);
        EXPECT_EQ(w.Salidas, c.exits);
    }
    // A row: date, document, product, and the quantity under its side.
    w.RadioButton2Click();
    w.De = "05/12/2026";
    w.Hasta = "05/12/2026";
    w.BitBtn1Click();
    // The single date holds document 3's two lines plus the title row.
    ASSERT_EQ(w.Detalle.size(), 3u);
    EXPECT_EQ(w.Detalle[1][1], "05/12/2026");
    EXPECT_EQ(w.Detalle[1][2], "3");
    EXPECT_EQ(w.Detalle[1][3], "FER-0019");
    // An exit leaves the entry column empty and puts its quantity, with three decimals, in the
    // exit column.
    EXPECT_EQ(w.Detalle[1][4], "");
    EXPECT_EQ(w.Detalle[1][6], "3.000");

    // The product navigator puts the product in both bounds.
    w.RadioButton1Click();
    // The navigator step lands on PIN-0100 and recalculates at once without BitBtn1Click: two
    // movements plus the title, sales 1290.
    w.DBNavigator1Click(3);
    EXPECT_EQ(w.De, "PIN-0100");
    EXPECT_EQ(w.Hasta, "PIN-0100");
    EXPECT_EQ(w.Detalle.size(), 3u);
    EXPECT_EQ(w.VentasNetas, "Ventas Netas $1,290.00");

    h.ui.messages.clear();
    w.RadioButton2Click();
    // An impossible day in the lower bound gives the invalid-value message instead of a result.
    w.De = "32/12/2026";
    w.Hasta = "01/01/2027";
    w.BitBtn1Click();
    EXPECT_EQ(h.ui.messages, (std::vector<std::string>{"Valor no Valido Revise Por Favor"}));
    EXPECT_EQ(fixtures::readFile(h.inst.dataFolder + "/Movinven.dbf"), before) << "costing changes nothing";
}

} // namespace
