// The movement window driven as the person drives it, through the scripted Ui, on a company with
// real tables: starting a document reserves its number, lines are built column by column,
// Guardar validates and posts, browsing shows groups and removes placeholders, and closing asks.
#include "catalogues/busqueda.h"
#include "catalogues/eleccion.h"
#include "config/settings.h"
#include "config/users.h"
#include "formats/shipped.h"
#include "inventory/company.h"
#include "inventory/movimientos.h"
#include "program/harness.h"
#include "shell/keycodes.h"

#include <gtest/gtest.h>

namespace {

using inventory::TFormaMovimientosInventario;
using W = TFormaMovimientosInventario;
namespace key = shell::key;

struct MovHarness : Harness
{
    // Writes movin.des with a pair of help lines for each header field in header order; entering a
    // field puts the first line of its pair in uno, as the tests check.
    MovHarness()
    {
        invtest::createTables(inst);
        invtest::addTypes(inst.dataFolder, invtest::standardTypes());
        invtest::addProducts(inst.dataFolder, invtest::standardProducts());
        fixtures::writeFile(inst.programFolder + "/movin.des", "fecha 1\r\nfecha 2\r\nnumero 1\r\nnumero 2\r\n"
                                                               "contra 1\r\ncontra 2\r\nalmacen 1\r\nalmacen 2\r\n"
                                                               "referencia 1\r\nreferencia 2\r\ntipo 1\r\ntipo 2\r\n");
        login("admin");
        ui.messages.clear();
    }

    // The user is set before show so the window's rights check sees it; "0" is the default user,
    // the rights test passes another.
    W& window(const std::string& user = "0")
    {
        W& w = session.registry().as<W>();
        w.usuario = user;
        session.show(w);
        return w;
    }

    // Types a line the way the person does: quantity, Enter, key, Enter (the product fills the
    // description, cost and price and the cursor goes to the cost), Enter, Enter (the amount, back
    // to the quantity), Down for the next line.
    void typeLine(W& w, const std::string& quantity, const std::string& product)
    {
        // Starts from the quantity of the current row, so each call types onto the fresh row the
        // previous Down opened; a failing ASSERT ends only this helper.
        w.moveToCell(w.grid().row(), W::kCantidad);
        ASSERT_TRUE(w.setCell(quantity));
        w.DetalleKeyDown(key::kEnter);
        ASSERT_TRUE(w.setCell(product));
        w.DetalleKeyDown(key::kEnter);
        ASSERT_EQ(w.grid().column(), W::kCosto);
        w.DetalleKeyDown(key::kEnter);
        w.DetalleKeyDown(key::kEnter);
        ASSERT_EQ(w.grid().column(), W::kCantidad);
        w.DetalleKeyDown(key::kDown);
    }

    void header(W& w, const std::string& type, const std::string& reference)
    {
        w.setHeader(W::kTipo, type);
        w.setHeader(W::kReferencia, reference);
    }

    double stock(const std::string& product)
    {
        // Opened on the ICLPRO tag so findKey can find the product; a missing product is reported,
        // and the value is still read.
        auto t = invtest::open(inst.dataFolder, "Inventar.dbf", "ICLPRO");
        EXPECT_TRUE(t->findKey(store::Value(product)));
        return t->number("EXIST_I");
    }

    std::vector<std::string> movements()
    {
        auto t = invtest::open(inst.dataFolder, "Movinven.dbf");
        std::vector<std::string> out;
        // One string per record as number:product:quantity:type, so a reserved placeholder reads
        // with empty product and type and quantity 0.000.
        for (t->first(); !t->eof(); t->next())
            out.push_back(t->text("CLDOC_MI") + ":" + t->text("CLPRO_MI") + ":" + t->text("CANTI_MI") + ":" +
                          t->text("TIMOV_MI"));
        return out;
    }
};

TEST(MovimientosWindow, NuevoReservesTheNumberAndGuardarPostsTheLines)
{
    MovHarness h;
    W& w = h.window();
    EXPECT_TRUE(w.nuevoEnabled());
    EXPECT_FALSE(w.guardarEnabled());
    EXPECT_TRUE(w.consulta.empty()) << "no movement yet";

    // Nuevo writes a placeholder record carrying the new number at once, which is what reserves it
    // against other workstations.
    w.BotonNuevoClick();
    ASSERT_TRUE(w.entering());
    EXPECT_EQ(w.EditCLDOC_MI, "1") << "the first movement ever is number 1";
    EXPECT_EQ(w.EditFEDOC_MI, "12/12/2026");
    EXPECT_EQ(w.EditAlmacen, 1);
    EXPECT_FALSE(w.nuevoEnabled());
    EXPECT_FALSE(w.browseEnabled());
    EXPECT_EQ(h.movements(), (std::vector<std::string>{"1::0.000:"})) << "the number is on disk at once";
    EXPECT_EQ(w.focusIndex, W::kFecha);
    EXPECT_EQ(w.uno, "fecha 1");

    // Worked: 5 × 45.0000 = 225.00, so while typing the amount uses the public price.
    h.typeLine(w, "5", "FER-0019");
    // The Down at the end of typeLine opens an empty row, hence two rows after one line.
    ASSERT_EQ(w.grid().rowCount(), 2);
    EXPECT_EQ(w.grid().cell(0, W::kDescripcion), "Martillo de uña 16 oz");
    EXPECT_EQ(w.grid().cell(0, W::kCosto), "29.5000") << "the last cost";
    EXPECT_EQ(w.grid().cell(0, W::kPrecio), "45.0000") << "the public price";
    EXPECT_EQ(w.grid().cell(0, W::kImporte), "225.00");
    h.typeLine(w, "2.5", "PIN-0100");

    // Guardar without a type: nothing written, the lines stay.
    w.BotonGuardarClick();
    EXPECT_EQ(h.ui.messages, (std::vector<std::string>{"No se puede Guardar faltan datos"}));
    EXPECT_TRUE(w.entering());
    EXPECT_EQ(w.grid().rowCount(), 3);
    EXPECT_EQ(h.stock("FER-0019"), 10);

    h.header(w, "52", "AJUSTE 7");
    EXPECT_EQ(w.TIPMOV, "Entrada por Ajuste");
    h.ui.messages.clear();
    w.BotonGuardarClick();
    EXPECT_TRUE(h.ui.messages.empty()) << h.ui.messages.front();
    EXPECT_FALSE(w.entering());
    EXPECT_EQ(h.movements(), (std::vector<std::string>{"1:FER-0019:5.000:52", "1:PIN-0100:2.500:52"}))
        << "the reserved record became the first line; the empty third line was skipped";
    // Type 52 adds stock: 10 + 5 = 15 and 4 + 2.5 = 6.5.
    EXPECT_EQ(h.stock("FER-0019"), 15);
    EXPECT_EQ(h.stock("PIN-0100"), 6.5);
    EXPECT_EQ(w.grid().rowCount(), 0) << "the scratch table is emptied";
    ASSERT_EQ(w.consulta.size(), 2u) << "the browse grid shows the document saved";
    EXPECT_EQ(w.EditCLDOC_MI, "1");
    EXPECT_EQ(w.EditREFMO_MI, "AJUSTE 7");
    // Worked: 2.5 × 860 (PIN-0100's last cost) = 2150.00 in the browse grid.
    EXPECT_EQ(w.consulta[1].cells[W::kImporte], "2150.00") << "entries are valued at cost";

    w.BotonNuevoClick();
    EXPECT_EQ(w.EditCLDOC_MI, "2");
}

TEST(MovimientosWindow, LinesAreRefusedWhereTheyAreTyped)
{
    MovHarness h;
    W& w = h.window();
    w.BotonNuevoClick();
    w.moveToCell(0, W::kCantidad);

    // Negative quantities would be taken for leftovers when browsing.
    EXPECT_FALSE(w.setCell("-3"));
    // Text that is not a number gets the invalid-value message rather than the negative-quantity
    // one.
    EXPECT_FALSE(w.setCell("tres"));
    EXPECT_EQ(h.ui.messages,
              (std::vector<std::string>{"La cantidad no puede ser negativa", "Valor no Valido Revise Por Favor"}));
    h.ui.messages.clear();

    // The key column with no quantity goes back to the quantity.
    w.DetalleKeyDown(key::kEnter);
    EXPECT_EQ(w.grid().column(), W::kCantidad);

    ASSERT_TRUE(w.setCell("1"));
    w.DetalleKeyDown(key::kEnter);
    EXPECT_EQ(w.grid().column(), W::kClave);
    // A 31-character key is refused when typed, with the message built by longKeyMessage.
    EXPECT_FALSE(w.setCell(std::string(31, 'X')));
    ASSERT_TRUE(w.setCell("FER-001"));
    w.DetalleKeyDown(key::kEnter);
    // FER-001 is not matched as a prefix of FER-0019, so the cursor stays on the key.
    EXPECT_EQ(w.grid().column(), W::kClave) << "an unknown product keeps the line on its key";
    EXPECT_EQ(h.ui.messages, (std::vector<std::string>{inventory::longKeyMessage(std::string(31, 'X')),
                                                       "El Producto No Se encuenta"}));
}

TEST(MovimientosWindow, HeaderInputsWalkAndRefuseAnEmptyTypeOrReference)
{
    MovHarness h;
    W& w = h.window();
    w.BotonNuevoClick();
    // Four Enters walk from the date to the reference, following the same field order as the help
    // file pairs.
    for (int i = 0; i < 4; ++i)
        w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.focusIndex, W::kReferencia);
    EXPECT_EQ(w.uno, "referencia 1");
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.focusIndex, W::kReferencia) << "the cursor stays";
    w.setHeader(W::kReferencia, "REF");
    // Down moves on from the reference once it has text; Enter on an empty type and on type 99
    // each give the missing-type message.
    w.HeaderKeyDown(key::kDown);
    EXPECT_EQ(w.focusIndex, W::kTipo);
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.focusIndex, W::kTipo);
    w.setHeader(W::kTipo, "99");
    w.HeaderKeyDown(key::kEnter);
    EXPECT_EQ(w.focusIndex, W::kTipo) << "a type the catalogue does not have";
    EXPECT_EQ(h.ui.messages, (std::vector<std::string>{"Falta Referencia", "No Existe Tipo de Movimiento",
                                                       "No Existe Tipo de Movimiento"}));

    // F2 picks a type from the catalogue's list.
    h.ui.onModal(shell::win::kEleccion, [](shell::Window& win) {
        auto& choice = static_cast<catalogues::TFormaEleccion&>(win);
        ASSERT_EQ(choice.choices.size(), invtest::standardTypes().size());
        EXPECT_EQ(choice.choices[0], "1 Salida por Factura");
        // Index 5 of the choices sorted by number is type 52.
        choice.ListaClick(5); // sorted by number: 1 3 5 20 51 52 ...
        choice.AceptarClick();
    });
    w.HeaderKeyDown(key::kF2);
    EXPECT_EQ(w.EditTIMOV_MI, "52");
    EXPECT_EQ(w.TIPMOV, "Entrada por Ajuste");
    w.HeaderKeyDown(key::kEnter);
    // kHeaderCount as focus index means the cursor left the header for the grid.
    EXPECT_EQ(w.focusIndex, W::kHeaderCount) << "Enter in the type goes to the lines";
    EXPECT_EQ(w.grid().column(), W::kCantidad) << "on the key column, which sends an empty quantity back";
}

TEST(MovimientosWindow, StockRulesApplyThroughTheWindow)
{
    MovHarness h;
    W& w = h.window();
    // An exit larger than the stock leaves 0.
    w.BotonNuevoClick();
    // An exit of 7 from a stock of 4 leaves 0, not a negative stock.
    h.typeLine(w, "7", "PIN-0100");
    h.header(w, "1", "SALIDA");
    w.BotonGuardarClick();
    EXPECT_EQ(h.stock("PIN-0100"), 0);
    // An entry of type 51 averages.
    w.BotonNuevoClick();
    h.typeLine(w, "10", "FER-0019");
    // The first line's cost is changed to 32 before saving, so the purchase brings in a cost
    // different from the stored average of 28.
    w.moveToCell(0, W::kCosto);
    ASSERT_TRUE(w.setCell("32"));
    h.header(w, "51", "COMPRA");
    w.BotonGuardarClick();
    auto t = invtest::open(h.inst.dataFolder, "Inventar.dbf", "ICLPRO");
    ASSERT_TRUE(t->findKey(store::Value(std::string("FER-0019"))));
    EXPECT_EQ(t->number("EXIST_I"), 20);
    EXPECT_EQ(t->number("CPROM_I"), 30) << "(10*28 + 10*32) / 20";
}

TEST(MovimientosWindow, ClosingAsksAndNoLeavesThePlaceholderForTheNextBrowse)
{
    MovHarness h;
    W& w = h.window();
    w.BotonNuevoClick();
    h.typeLine(w, "1", "FER-0019");
    h.header(w, "52", "R");
    w.BotonGuardarClick();

    w.BotonNuevoClick();
    h.typeLine(w, "3", "FER-0020");
    // saveAnswers is the answer to the close question: 3 keeps the window open, 2 closes without
    // posting, 1 posts, as the checks after each show.
    h.ui.saveAnswers = {3};
    EXPECT_FALSE(w.FormCloseQuery()) << "Cancelar keeps the document open";
    EXPECT_TRUE(w.entering());
    EXPECT_EQ(w.grid().rowCount(), 2);
    h.ui.saveAnswers = {2};
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_FALSE(w.entering());
    // Answering 2 leaves document 2's placeholder on disk with no lines.
    EXPECT_EQ(h.movements(), (std::vector<std::string>{"1:FER-0019:1.000:52", "2::0.000:"}));

    // Going to the last group deletes the placeholder and shows document 1, so the next Nuevo
    // reuses number 2.
    w.BotonultimoClick();
    EXPECT_EQ(h.movements(), (std::vector<std::string>{"1:FER-0019:1.000:52"})) << "the placeholder is gone";
    EXPECT_EQ(w.EditCLDOC_MI, "1") << "browsing passes over a group that was only a placeholder";

    // Si posts.
    w.BotonNuevoClick();
    EXPECT_EQ(w.EditCLDOC_MI, "2");
    h.typeLine(w, "3", "FER-0020");
    h.header(w, "52", "R");
    h.ui.saveAnswers = {1};
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(h.stock("FER-0020"), 3);
}

TEST(MovimientosWindow, WithoutRight35NoDocumentStarts)
{
    MovHarness h;
    W& w = h.window("1"); // Mostrador: only right 2
    w.BotonNuevoClick();
    EXPECT_FALSE(w.entering());
    EXPECT_EQ(h.ui.messages, (std::vector<std::string>{config::kMsgNoAccess}));
    EXPECT_TRUE(h.movements().empty());
}

TEST(MovimientosWindow, BrowsesGroupsByNumberProductAndDateWithTotals)
{
    MovHarness h;
    W& w = h.window();
    struct Doc
    {
        const char* type;
        const char* date;
        std::vector<std::pair<const char*, const char*>> lines;
    };
    // Three documents with five lines in all, over two dates, so each browse order has groups of
    // different sizes.
    const Doc docs[] = {
        {"57", "01/12/2026", {{"10", "FER-0019"}, {"4", "FER-0020"}}},
        {"1", "05/12/2026", {{"3", "FER-0019"}}},
        {"52", "05/12/2026", {{"2", "FER-0020"}, {"1", "FER-0019"}}},
    };
    for (const Doc& d : docs) {
        w.BotonNuevoClick();
        w.setHeader(W::kFecha, d.date);
        for (const auto& [q, p] : d.lines)
            h.typeLine(w, q, p);
        h.header(w, d.type, "R");
        w.BotonGuardarClick();
    }
    ASSERT_EQ(h.movements().size(), 5u);

    // After CalculaCantidad1Click each group shows entry, exit and stock totals for that group
    // alone.
    w.CalculaCantidad1Click();
    w.BotonprimeroClick();
    EXPECT_EQ(w.EditCLDOC_MI, "1");
    EXPECT_EQ(w.consulta.size(), 2u);
    // Document 1 is type 57: entries 10 + 4 = 14; document 2 later shows stock −3.00 from its exit
    // of 3 alone.
    EXPECT_EQ(w.Entradas, "Entradas 14.00");
    EXPECT_EQ(w.Salidas, "Salidas 0.00");
    EXPECT_EQ(w.Existencias, "Existencias 14.00");
    EXPECT_EQ(w.TIPMOV, "") << "an initial inventory shows its type only in the initial-inventory view";
    w.VerInventarioInicial1Click();
    w.BotonprimeroClick();
    EXPECT_EQ(w.TIPMOV, "Inventario Inicial");
    w.BotonsiguienteClick();
    EXPECT_EQ(w.EditCLDOC_MI, "2");
    EXPECT_EQ(w.Existencias, "Existencias -3.00");
    w.BotonsiguienteClick();
    EXPECT_EQ(w.EditCLDOC_MI, "3");
    w.BotonsiguienteClick();
    EXPECT_EQ(w.EditCLDOC_MI, "3") << "the last group stays";
    w.BotonanteriorClick();
    EXPECT_EQ(w.EditCLDOC_MI, "2");

    w.PorProducto1Click();
    // FER-0019 by product: entries 10 + 1 = 11 and an exit of 3.
    ASSERT_EQ(w.consulta.size(), 3u) << "every movement of FER-0019";
    EXPECT_EQ(w.Entradas, "Entradas 11.00");
    EXPECT_EQ(w.Salidas, "Salidas 3.00");
    w.BotonsiguienteClick();
    ASSERT_EQ(w.consulta.size(), 2u);
    EXPECT_EQ(w.consulta[0].cells[W::kClave], "FER-0020");

    w.PorFecha1Click();
    // The first date holds one document of two lines; the last date holds two documents with three
    // lines.
    EXPECT_EQ(w.consulta.size(), 2u) << "01/12/2026";
    w.BotonultimoClick();
    EXPECT_EQ(w.consulta.size(), 3u) << "05/12/2026 holds two documents";

    // Buscar on the current order: the nearest date at or after the text.
    h.ui.onModal(shell::win::kBusqueda, [](shell::Window& win) {
        auto& b = static_cast<catalogues::TFormaBusqueda&>(win);
        b.texto = "02/12/2026";
        b.TextoKeyDown(key::kEnter);
    });
    w.PorFecha1Click();
    // Buscar lands on the first date at or after the typed one; text that is not a date gives the
    // search-error message.
    w.BotonBuscarClick();
    EXPECT_EQ(w.EditFEDOC_MI, "05/12/2026");
    h.ui.onModal(shell::win::kBusqueda, [](shell::Window& win) {
        auto& b = static_cast<catalogues::TFormaBusqueda&>(win);
        b.texto = "no es fecha";
        b.TextoKeyDown(key::kEnter);
    });
    w.BotonBuscarClick();
    EXPECT_EQ(h.ui.messages.back(), "Ocurrio un Error al Hacer la Busqueda");
}

TEST(MovimientosWindow, APostingThatCannotWriteKeepsTheDocumentOpen)
{
    MovHarness h;
    W& w = h.window();
    w.BotonNuevoClick();
    h.typeLine(w, "4", "FER-0019");
    h.header(w, "52", "R");
    // Another process holds the company lock for the whole attempt: the person is asked to retry
    // and gives up.
    store::TransactionalFileSystem other(base::FileSystem::real());
    // Holding the company lock from a second file system makes the post fail; the false answer
    // declines the retry, so stock stays 10.
    other.begin(h.inst.dataFolder, 0);
    h.ui.confirmAnswers = {false};
    w.BotonGuardarClick();
    other.abort();
    EXPECT_TRUE(w.entering());
    ASSERT_EQ(h.ui.confirmations.size(), 1u);
    EXPECT_NE(h.ui.confirmations[0].find("¿Reintentar?"), std::string::npos);
    EXPECT_EQ(h.stock("FER-0019"), 10);
    // With the lock released the same document posts: 10 + 4 = 14.
    w.BotonGuardarClick();
    EXPECT_FALSE(w.entering());
    EXPECT_EQ(h.stock("FER-0019"), 14);
}

} // namespace

namespace {

TEST(MovimientosWindow, BrowsingShowsWhatAnotherWorkstationSaved)
{
    MovHarness h;
    W& w = h.window();
    w.BotonNuevoClick();
    h.typeLine(w, "1", "FER-0019");
    h.header(w, "52", "AQUI");
    w.BotonGuardarClick();

    store::TransactionalFileSystem fs(base::FileSystem::real());
    // Posting through a separate MovementBook takes the next number, 2; BotonultimoClick rereads
    // the table, so the window shows it.
    inventory::MovementBook other(fs, h.inst.dataFolder);
    inventory::MovementDocument d;
    d.date = base::Date{2026, 12, 12};
    d.type = 1;
    d.reference = "ALLA";
    d.lines.push_back({base::Money::fromUnits(20000), "FER-0020", "", {}, {}});
    ASSERT_EQ(other.post(d, {}).number, 2);

    w.BotonultimoClick();
    EXPECT_EQ(w.EditCLDOC_MI, "2");
    EXPECT_EQ(w.EditREFMO_MI, "ALLA");
}

} // namespace

namespace {

TEST(MovimientosWindow, PrintsTheDocumentShownThroughItsFormat)
{
    MovHarness h;
    // Rewrites the company file keeping its current lines, using defaults for any missing, and
    // sets entry 17 to the format file name.
    auto setFormatLine = [&](const std::string& value) {
        config::CompanyLines lines = config::defaultCompanyLines(h.inst.dataFolder);
        auto current = config::readTextLines(h.fs, h.inst.companyFile);
        for (std::size_t i = 0; current && i < current->size() && i < lines.size(); ++i)
            lines[i] = (*current)[i];
        lines[17] = value;
        config::writeCompanyFile(h.fs, h.inst.companyFile, lines);
    };
    formats::installShippedFormats(base::FileSystem::real(), h.inst.programFolder);
    W& w = h.window();
    w.BotonNuevoClick();
    h.typeLine(w, "2", "FER-0019");
    h.typeLine(w, "1", "PIN-0100");
    h.header(w, "52", "AJUSTE 9");
    w.BotonGuardarClick();

    setFormatLine("movinv.fmt");
    shell::PrintTarget printer;
    printer.kind = shell::PrintTarget::Kind::Printer;
    h.ui.printTargets = {printer};
    // With a printer target, printing yields one job named after the document, and its texts
    // joined with | contain both product keys.
    w.BotonImprimirClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{});
    ASSERT_EQ(h.ui.printDocuments, (std::vector<std::string>{"movimiento 1"}));
    std::string printed;
    for (const auto& t : h.ui.printout.texts())
        printed += t + "|";
    EXPECT_NE(printed.find("FER-0019"), std::string::npos) << printed;
    EXPECT_NE(printed.find("PIN-0100"), std::string::npos) << printed;

    setFormatLine("no-hay.fmt");
    // A format file that does not exist gives one message starting with "El Formato " and running
    // the name straight into "No Existe".
    w.BotonPreliminarClick();
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].rfind("El Formato ", 0), 0u);
    EXPECT_NE(h.ui.messages[0].find("no-hay.fmtNo Existe"), std::string::npos) << h.ui.messages[0];
}

} // namespace
