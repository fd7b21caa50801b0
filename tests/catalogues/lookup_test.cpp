// Lookups and the rows a grid reads through the cursor.
#include "catalogues/grid.h"
#include "catalogues/lookup.h"
#include "harness.h"
#include "shell/windownames.h"

#include <cstdio>

using cattest::CatalogueHarness;
namespace keys = catalogues::keys;

namespace {

// Builds the zero-padded keys the tests sort on. For example, key(7) gives "K0007". The buffer of
// 8 holds "K", four digits and the terminator for any value from 0 to 9999.
std::string key(int i)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "K%04d", i);
    return buffer;
}

// Collects column 0 of each loaded row in grid order. The tests compare this list against the key
// order the tag gives.
std::vector<std::string> firstCells(const catalogues::GridRows& rows)
{
    std::vector<std::string> out;
    for (int i = 0; i < rows.size(); ++i)
        out.push_back(rows.row(i).cells[0]);
    return out;
}

} // namespace

TEST(GridRows, ReadsAroundTheCurrentRecordAndMoreAsTheGridScrolls)
{
    CatalogueHarness h;
    std::vector<cattest::Customer> many;
    // Appending from 999 down to 0 puts K0999 first on disk. The tag then has to give K0000 first
    // in the grid.
    for (int i = 999; i >= 0; --i) // physical order reversed, so the tag order matters
        many.push_back({key(i), "Cliente " + std::to_string(i)});
    h.addCustomers(many);
    auto t = h.open("Cliente.dbf", "ICLACLI");
    catalogues::GridRows rows({{"CLCLI_C", "Clave", 6}, {"NOMBR_C", "Nombre", 30}});

    // Places the cursor on K0500, mid-file. The load that follows then has rows on both sides of
    // it to read.
    ASSERT_TRUE(t->findKey(store::Value{key(500)}));
    std::int64_t current = t->recNo();
    rows.load(*t);
    EXPECT_EQ(t->recNo(), current) << "reading rows leaves the cursor where it was";
    // The grid fills with a window around the cursor, not with the whole file of 1000 records.
    EXPECT_LT(rows.size(), 200) << "only the rows around the record are read";
    int at = rows.rowOf(current);
    ASSERT_GE(at, 0);
    EXPECT_EQ(rows.row(at).cells[1], "Cliente 500");
    EXPECT_FALSE(rows.atStart());
    EXPECT_FALSE(rows.atEnd());

    // Each fetch returns how many rows it added. A return of 0 means that edge of the tag has been
    // reached, so both loops end with every record loaded.
    while (rows.fetchAfter(*t, catalogues::GridRows::kChunk) > 0) {
    }
    while (rows.fetchBefore(*t, catalogues::GridRows::kChunk) > 0) {
    }
    EXPECT_TRUE(rows.atStart());
    EXPECT_TRUE(rows.atEnd());
    std::vector<std::string> expected;
    for (int i = 0; i < 1000; ++i)
        expected.push_back(key(i));
    EXPECT_EQ(firstCells(rows), expected);
    EXPECT_EQ(t->recNo(), current);

    // An empty range gives no rows.
    t->setRange(store::Value{std::string("X")}, store::Value{std::string("X")});
    rows.load(*t);
    EXPECT_EQ(rows.size(), 0);
}

TEST(ConClientes, TypingMovesToTheNearestKeyAndEnterPicks)
{
    CatalogueHarness h;
    std::vector<cattest::Customer> many;
    for (int i = 0; i < 300; ++i)
        many.push_back({key(i), "Cliente " + std::to_string(i)});
    h.addCustomers(many);
    auto& lookup = h.window<catalogues::TFormaConClientes>();
    // The handler runs while the lookup is modal. Every step inside it happens before showModal
    // returns.
    h.ui.onModal(shell::win::kConClientes, [&](shell::Window&) {
        // The lookup defines six columns.
        EXPECT_EQ(lookup.rows().columns().size(), 6u);
        EXPECT_EQ(lookup.rows().row(lookup.currentRow()).cells[0], key(0));
        // Typing jumps to the first key at or after the text. "K025" lands on K0250, and "K002"
        // then goes back to K0020.
        lookup.BuscaChange("K025");
        EXPECT_EQ(lookup.rows().row(lookup.currentRow()).cells[0], key(250));
        lookup.BuscaChange("K002");
        EXPECT_EQ(lookup.rows().row(lookup.currentRow()).cells[0], key(20));
        // A double click picks the current row and closes the dialog. The pick is then read once
        // showModal returns.
        lookup.GridDblClick();
    });
    h.session.showModal(lookup);
    EXPECT_EQ(lookup.tag, 1);
    EXPECT_EQ(lookup.picked.key, key(20));
    EXPECT_EQ(lookup.picked.name, "Cliente 20");
}

TEST(ConClientes, AddsAndChangesACustomerInPlace)
{
    CatalogueHarness h;
    h.addCustomers({{"C01", "Uno"}});
    auto& lookup = h.window<catalogues::TFormaConClientes>();
    h.ui.onModal(shell::win::kConClientes, [&](shell::Window&) {
        // A new entry appears as an extra row in the grid, so one customer shows two rows.
        lookup.BotonNuevoClick();
        ASSERT_TRUE(lookup.editing());
        EXPECT_EQ(lookup.rows().size(), 2);
        // Only the name is filled. The save is refused with the first expected message, and the
        // unsaved row leaves the grid.
        lookup.setCell(1, "Sin clave");
        lookup.BotonGuardarClick();
        EXPECT_FALSE(lookup.editing()) << "back to the grid";
        EXPECT_EQ(lookup.rows().size(), 1);

        lookup.BotonNuevoClick();
        lookup.setCell(0, "C01");
        // C01 already exists. The window stays in entry, and the second expected message is
        // recorded.
        lookup.BotonGuardarClick();
        EXPECT_TRUE(lookup.editing());
        EXPECT_EQ(h.keys("Cliente.dbf", "ICLACLI", "CLCLI_C"), std::vector<std::string>{"C01"})
            << "a refused key is not written, not even for a moment";
        EXPECT_EQ(lookup.rows().row(lookup.currentRow()).cells[0], "C01") << "the row being entered stays";
        lookup.setCell(0, "C02");
        lookup.setCell(1, "Dos");
        lookup.BotonGuardarClick();
        EXPECT_FALSE(lookup.editing());
        EXPECT_EQ(lookup.rows().size(), 2);

        // While changing, column 0 (the key) refuses edits. Other columns, such as the address in
        // column 2, are accepted.
        lookup.BotonCambiosClick();
        EXPECT_FALSE(lookup.setCell(0, "C03")) << "the key of a customer is not changed here";
        lookup.setCell(2, "Av. Juárez 10");
        lookup.BotonGuardarClick();
        // Enter picks the record just changed. That is why picked holds C02 with its new address.
        lookup.GridKeyDown(keys::kEnter);
    });
    h.session.showModal(lookup);
    EXPECT_EQ(h.takeMessages(), (std::vector<std::string>{"FALTAN DATOS EN LA ALTA DE CLIENTE",
                                                          "La Clave ya Existe Es Necesario Cambiarla"}));
    EXPECT_EQ(lookup.picked.key, "C02");
    EXPECT_EQ(lookup.picked.direc, "Av. Juárez 10");
    // The tables are closed before the file is read through its own handle.
    lookup.closeTables();
    EXPECT_EQ(h.keys("Cliente.dbf", "ICLACLI", "CLCLI_C"), (std::vector<std::string>{"C01", "C02"}));
}

TEST(ConCxC, ListsTheInvoicesOfOneCustomer)
{
    CatalogueHarness h;
    // C10 begins with C1. It is there to show that the list filters on the exact customer key, not
    // on a prefix.
    h.addInvoice(7, "C1", 100);
    h.addInvoice(3, "C10", 50);
    h.addInvoice(2, "C1", 25.5);
    auto& lookup = h.window<catalogues::TFormaConCxC>();
    lookup.setCustomer("C1");
    h.ui.onModal(shell::win::kConCxC, [&](shell::Window&) {
        ASSERT_EQ(lookup.rows().size(), 2);
        // Rows come in invoice-number order, so invoice 2 is row 0. Its 100 total is shown with
        // two decimals in column 5.
        EXPECT_EQ(lookup.rows().row(0).cells[1], "2");
        EXPECT_EQ(lookup.rows().row(1).cells[5], "100.00");
        // Row 1 is invoice 7, which becomes the picked invoice.
        lookup.selectRow(1);
        lookup.GridKeyDown(keys::kEnter);
    });
    h.session.showModal(lookup);
    EXPECT_EQ(lookup.picked.key, "C1");
    EXPECT_EQ(lookup.picked.invoice, "7");
}
