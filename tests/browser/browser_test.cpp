// The catalogue browser: opening a table from the main window, searching by a chosen index,
// filtering, column marks, sums, strip printing, administrator-gated editing, opening the record
// in its window, and the picture mode.
#include "browser/catalogo.h"
#include "browser/filtros.h"
#include "catalogues/busqueda.h"
#include "catalogues/clientes.h"
#include "sql/sqlharness.h"
#include "sql/tipos.h"

#include <gtest/gtest.h>

namespace {

// Drives the catalogue browser through a SqlHarness. Modal windows are scripted by registering a
// handler on h.ui before the call that shows them; the handler fills in the window and presses its
// button.
class BrowserTest : public ::testing::Test
{
protected:
    // Runs a main-window menu command through a member pointer, then returns the browser window
    // the harness holds.
    browser::TFormaCatalogo& browse(void (program::TFormaPrincipal::*command)())
    {
        (program::mainWindow(h.session).*command)();
        return h.window<browser::TFormaCatalogo>();
    }
    // Fetches every remaining chunk first, because rows() holds only what has been read so far;
    // see the 120-record table, which opens with fewer rows.
    std::vector<std::string> keys(browser::TFormaCatalogo& b, int column = 0)
    {
        std::vector<std::string> out;
        while (b.canFetchAfter())
            b.fetchAfter();
        for (int i = 0; i < b.rows().size(); ++i)
            out.push_back(b.rows().row(i).cells[static_cast<std::size_t>(column)]);
        return out;
    }
    // The handler runs when the filter window is shown, for example by BotonOrdenClick. It copies
    // the conditions into the first slots in order and accepts.
    void filter(const std::vector<browser::FilterCondition>& conditions)
    {
        h.ui.onModal(shell::win::kFiltros, [conditions](shell::Window& w) {
            auto& f = static_cast<browser::TFormaFiltros&>(w);
            for (std::size_t i = 0; i < conditions.size(); ++i)
                f.condiciones[i] = conditions[i];
            f.AceptarClick();
        });
    }
    void mark(bool numerico, bool moneda, bool cadena, bool noVisible, bool acumulable)
    {
        // Sets the type window's flags and applies them; DetalleCatalogoTitleClick on a column
        // shows this window.
        h.ui.onModal(shell::win::kTipos, [=](shell::Window& w) {
            auto& t = static_cast<sql::TFormaTipos&>(w);
            t.numerico = numerico;
            t.moneda = moneda;
            t.cadena = cadena;
            t.noVisible = noVisible;
            t.acumulable = acumulable;
            t.AplicarClick();
        });
    }
    // Returns the index of the first column whose field matches, or -1 if none does.
    int column(browser::TFormaCatalogo& b, const std::string& field)
    {
        for (std::size_t i = 0; i < b.columnas.size(); ++i)
            if (b.columnas[i].field == field)
                return static_cast<int>(i);
        return -1;
    }
    SqlHarness h;
};

TEST_F(BrowserTest, OpensTheTableWithTheListedColumnsAndCatalogueTitles)
{
    auto& b = browse(&program::TFormaPrincipal::Clientes2Click);
    EXPECT_EQ(h.ui.shown.back(), shell::win::kCatalogo);
    // The client table of the fixture has four records.
    EXPECT_EQ(b.registros, "Registros  4");
    std::vector<std::string> visible;
    for (const auto& c : b.columnas)
        if (c.visible)
            visible.push_back(c.field);
    EXPECT_EQ(visible, (std::vector<std::string>{"CLCLI_C", "NOMBR_C", "RFCXX_C", "TELEF_C", "SALDO_C"}));
    EXPECT_NE(b.columnas[0].title, "CLCLI_C"); // the catalogue's description
    EXPECT_EQ(keys(b), (std::vector<std::string>{"C0001", "C0002", "C0003", "C0004"}));
    b.TodosCamposClick();
    for (const auto& c : b.columnas)
        EXPECT_TRUE(c.visible);
    // Another command opens another table afresh.
    auto& again = browse(&program::TFormaPrincipal::Facturacin1Click);
    EXPECT_EQ(again.registros, "Registros  120");
    EXPECT_EQ(again.rows().size() < 120, true); // read a chunk at a time
}

TEST_F(BrowserTest, SearchNeedsAnIndexAndGoesToTheNearestKey)
{
    auto& b = browse(&program::TFormaPrincipal::Clientes2Click);
    // Searching before an index is chosen only shows a message.
    b.BotonBuscarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"No se ha Definido un Indicce..."});
    h.ui.onModal(shell::win::kOrdenarPor, [](shell::Window& w) {
        auto& o = static_cast<browser::TFormaOrdenarPor&>(w);
        EXPECT_EQ(o.tags, (std::vector<std::string>{"ICLACLI", "NOMBR_C"}));
        // Picks the second tag, NOMBR_C, so the cursor orders and searches by name.
        o.elegido = 1;
        o.AceptarClick();
    });
    b.BotonIndicesClick();
    EXPECT_EQ(b.cursor() ? b.cursor()->tag() : "", "NOMBR_C");
    h.ui.onModal(shell::win::kBusqueda, [](shell::Window& w) {
        auto& s = static_cast<catalogues::TFormaBusqueda&>(w);
        s.texto = "CAS";
        // 13 is the Enter key, which runs the search; "CAS" lands on the nearest name, that of
        // client C0003.
        s.TextoKeyDown(13);
    });
    b.BotonBuscarClick();
    EXPECT_EQ(b.cursor()->text("CLCLI_C"), "C0003");
}

TEST_F(BrowserTest, FilterConditionsAndTheReceivablesRule)
{
    auto& b = browse(&program::TFormaPrincipal::Facturacin1Click);
    // A document number of 10 or less and client C0001 leave documents 4 and 8. The middle
    // condition has no operator, so it is skipped.
    filter({{"CLDOC_F", "<=", "10", ""}, {"CLDOC_F", "", "999", ""}, {"CLCLI_F", "=", "C0001", ""}});
    b.BotonOrdenClick();
    EXPECT_TRUE(b.filtrado);
    // Numbers compare as numbers (as text "8" would follow "10"); an empty operator is ignored.
    EXPECT_EQ(keys(b), (std::vector<std::string>{"4", "8"}));
    // Dates compare as dates.
    filter({{"FEDOC_F", ">=", "01/12/2026", ""}, {"CLDOC_F", "<", "30", ""}});
    b.BotonOrdenClick();
    EXPECT_EQ(keys(b), (std::vector<std::string>{"11", "23"}));
    // Thirty empty conditions show every record.
    filter({});
    b.BotonOrdenClick();
    EXPECT_EQ(keys(b).size(), 120u);

    auto& cc = browse(&program::TFormaPrincipal::CuentasPorCobrar1Click);
    filter({{"IMCUE_CC", ">", "35", ""}});
    cc.BotonOrdenClick();
    int nufac = column(cc, "NUFAC_CC");
    // The receivables browser keeps its invoice number in NUFAC_CC, so keys are read from that
    // column and not from column 0.
    EXPECT_EQ(keys(cc, nufac), (std::vector<std::string>{"1", "2"}));
}

TEST_F(BrowserTest, WrongFilterValuesAreRefusedInTheFilterWindow)
{
    auto& f = h.window<browser::TFormaFiltros>();
    // The filter window is prepared directly with a table, its fields and their types, without
    // opening a browser.
    f.prepare("Facturae.dbf", {"FEDOC_F", "CLDOC_F"}, {"ftDate", "ftFloat"});
    h.session.show(f);
    f.condiciones[0] = {"FEDOC_F", "=", "31/02/2026", ""};
    f.AceptarClick();
    EXPECT_EQ(h.ui.messages.back(), "Valor Erroneo");
    f.condiciones[0] = {"CLDOC_F", "~", "1", ""};
    f.AceptarClick();
    EXPECT_EQ(h.ui.messages.back(), "Operador Erroneo: ~");
    // A lower-case field name is accepted and resolves to its date type, and the table name is
    // lower-cased. A tag of 1 marks the conditions as accepted.
    f.condiciones[0] = {"fedoc_f", ">", "1/2/2026", ""};
    f.AceptarClick();
    EXPECT_EQ(f.tag, 1);
    EXPECT_EQ(f.condiciones[0].type, "ftDate");
    EXPECT_EQ(f.tabla, "facturae.dbf");
}

TEST_F(BrowserTest, SumsAddFourDecimalValues)
{
    auto products = h.open("Inventar.dbf");
    for (products->first(); !products->eof(); products->next()) {
        products->edit();
        // Product codes compare as text; the rows at or below "P2" get 0.105 and the others 0, and
        // the expected total of 0.21 checks that the sum is exact.
        products->setNumber("CPROM_I", products->text("CLPRO_I") <= "P2" ? 0.105 : 0);
        products->post();
    }
    auto& b = browse(&program::TFormaPrincipal::Inventario2Click);
    // DetalleCatalogoColEnter chooses the column that Sumar1Click adds up; the description column
    // DSCPR_I is refused.
    b.DetalleCatalogoColEnter(column(b, "CPROM_I"));
    b.Sumar1Click();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"La suma es = 0.21"});
    b.DetalleCatalogoColEnter(column(b, "DSCPR_I"));
    b.Sumar1Click();
    EXPECT_EQ(h.ui.messages.back(), "La columna no se puede sumar...");
}

TEST_F(BrowserTest, ColumnMarks)
{
    auto& b = browse(&program::TFormaPrincipal::Clientes2Click);
    int saldo = column(b, "SALDO_C"), nombre = column(b, "NOMBR_C");
    std::string title = b.columnas[static_cast<std::size_t>(saldo)].title;
    // Numeric, currency and accumulable together give the 'm' mark, a new colour and a "+" before
    // the title.
    mark(true, true, false, false, true);
    b.DetalleCatalogoTitleClick(saldo);
    EXPECT_EQ(b.columnas[static_cast<std::size_t>(saldo)].mark, 'm');
    EXPECT_EQ(b.columnas[static_cast<std::size_t>(saldo)].colour, 33023);
    EXPECT_EQ(b.columnas[static_cast<std::size_t>(saldo)].title, "+" + title);
    mark(true, false, false, false, true); // already "+": not twice
    b.DetalleCatalogoTitleClick(saldo);
    EXPECT_EQ(b.columnas[static_cast<std::size_t>(saldo)].title, "+" + title);
    mark(true, false, false, false, false);
    b.DetalleCatalogoTitleClick(nombre);
    // Marking the name column as numeric is refused with a message and leaves its mark blank.
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"La Columna no es Numérico..."});
    EXPECT_EQ(b.columnas[static_cast<std::size_t>(nombre)].mark, ' ');
    mark(false, false, true, false, false);
    b.DetalleCatalogoTitleClick(nombre);
    EXPECT_EQ(b.columnas[static_cast<std::size_t>(nombre)].colour, 16744448);
    mark(false, false, false, true, false);
    b.DetalleCatalogoTitleClick(nombre);
    // The not-visible flag hides the column.
    EXPECT_FALSE(b.columnas[static_cast<std::size_t>(nombre)].visible);
}

TEST_F(BrowserTest, EditingNeedsTheAdministratorKeyAndIsOneTransaction)
{
    auto& b = browse(&program::TFormaPrincipal::Clientes2Click);
    int nombre = column(b, "NOMBR_C"), saldo = column(b, "SALDO_C");
    // An edit is refused while the grid is read-only.
    EXPECT_FALSE(b.editCell(0, nombre, "OTRO"));
    // Queues the password answer for the next administrator prompt; a wrong key keeps the grid
    // read-only.
    h.answerAdministrator("mala");
    b.BotonCambiosClick();
    EXPECT_TRUE(b.soloLectura);
    h.answerAdministrator("admin");
    b.BotonCambiosClick();
    ASSERT_FALSE(b.soloLectura);
    EXPECT_TRUE(b.editCell(0, nombre, "ABARROTES SOL"));
    EXPECT_EQ(b.rows().row(0).cells[static_cast<std::size_t>(nombre)], "ABARROTES SOL");
    // "mucho" is no number for SALDO_C, so the edit is refused and that record keeps its old
    // balance.
    EXPECT_FALSE(b.editCell(1, saldo, "mucho"));
    EXPECT_EQ(h.ui.messages.back(), "Valor Erroneo");
    // Reopens the table to check that the accepted edit was stored and the refused one was not.
    auto c = h.open("Cliente.dbf", "ICLACLI");
    ASSERT_TRUE(c->findKey(std::string("C0001")));
    EXPECT_EQ(c->text("NOMBR_C"), "ABARROTES SOL");
    ASSERT_TRUE(c->findKey(std::string("C0002")));
    EXPECT_EQ(c->text("SALDO_C"), "0.11");
    // Clicking again leaves edit mode and turns the grid read-only once more.
    b.BotonCambiosClick();
    EXPECT_TRUE(b.soloLectura);
}

TEST_F(BrowserTest, OpensTheRecordInItsWindow)
{
    auto& b = browse(&program::TFormaPrincipal::Clientes2Click);
    // Row 2 is the third record, client C0003.
    b.selectRow(2);
    b.DetalleCatalogoDblClick();
    EXPECT_EQ(h.ui.shown.back(), shell::win::kClientes);
    auto& clientes = h.window<catalogues::TFormaClientes>();
    EXPECT_EQ(clientes.mainTable()->text("CLCLI_C"), "C0003");
}

TEST_F(BrowserTest, APurchaseOpensThePurchaseWindowWhateverItIs)
{
    auto purchases = h.open("Comprase.dbf");
    purchases->append();
    purchases->setNumber("CLDOC_O", 7);
    purchases->post();
    // Releases the table before the browser opens the same file.
    purchases.reset();
    auto& b = browse(&program::TFormaPrincipal::Compras2Click);
    b.selectRow(0);
    b.DetalleCatalogoDblClick();
    EXPECT_EQ(h.ui.shown.back(), shell::win::kCompras);
}

TEST_F(BrowserTest, PrintsTheGridInStripsWithAmounts)
{
    auto& b = browse(&program::TFormaPrincipal::Clientes2Click);
    // Queues a PDF target as the answer to the print dialog, written into the harness's folder.
    h.ui.printTargets.push_back({shell::PrintTarget::Kind::Pdf, "", h.dir.file("c.pdf")});
    b.BotonImprimirClick();
    auto texts = h.ui.printout.texts();
    // Amounts are printed in currency form, and names keep their accented letters.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "$99.50"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "CASA ÑANDÚ"), texts.end());
}

TEST_F(BrowserTest, PictureModeShowsFourProductsAndTheBlankPicture)
{
    // Gives the second product a picture file; the products without one show blanco.bmp.
    fixtures::writeFile(h.dir.file("foto2.bmp"), "BM");
    auto& b = browse(&program::TFormaPrincipal::CatlogoconImgenes1Click);
    EXPECT_TRUE(b.panelVisible);
    EXPECT_FALSE(b.gridVisible);
    ASSERT_EQ(b.imagenes.size(), 4u);
    EXPECT_EQ(b.imagenes[0].rows[0], "P1");
    EXPECT_EQ(b.imagenes[1].image, h.dir.file("foto2.bmp"));
    EXPECT_NE(b.imagenes[0].image.find("blanco.bmp"), std::string::npos);
    // Filling the four pictures moves the cursor four records past the first one shown.
    EXPECT_EQ(b.cursor()->text("CLPRO_I"), "P5"); // four records further on
    // Moving forward shows the next four products, starting at P6.
    b.NavegadorClick(true);
    EXPECT_EQ(b.imagenes[0].rows[0], "P6");
    // Clicking the picture panel closes the browser.
    b.PanelClick();
    EXPECT_FALSE(b.visible);
}

} // namespace
