// The sales window driven from the keyboard alone: open it from the main window, walk the header,
// type two lines in the grid, save, and find the invoice on disk.
#include "guitest.h"

#include "sales/salesview.h"

#include "base/fs.h"
#include "demo/demo.h"
#include "sales/factura.h"
#include "store/catalog.h"
#include "store/table.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>

namespace {

// Builds the shop by writing straight into the real table files under the harness's data folder
// before the session starts, so the sales window finds a customer and two products as stored data;
// each record is append, set fields, then post.
void installShop(GuiHarness& h)
{
    base::FileSystem& fs = base::FileSystem::real();
    store::createCompanyTables(fs, h.inst.dataFolder);
    demo::installProgramFiles(fs, h.inst.programFolder);
    auto customers = store::openTable(fs, h.inst.dataFolder, "Cliente.dbf");
    customers->append();
    customers->setText("CLCLI_C", "C1");
    customers->setText("NOMBR_C", "Ferretería La Paz");
    customers->setText("DIREC_C", "Av. Juárez 12");
    customers->setText("POBLA_C", "Puebla");
    customers->setNumber("DCRED_C", 30);
    customers->post();
    auto products = store::openTable(fs, h.inst.dataFolder, "Inventar.dbf");
    // The two products differ only in key, description and price, and both get 500 in stock, so
    // selling 2 hammers later leaves 498 on disk.
    for (const auto& [key, price] : {std::pair{"MART-01", "185.50"}, std::pair{"CLAV-10", "0.85"}}) {
        products->append();
        products->setText("CLPRO_I", key);
        products->setText("DSCPR_I", std::string(key) == "MART-01" ? "Martillo de uña 16 oz" : "Clavo de 1 pulgada");
        products->setText("UMEDI_I", "PZA");
        products->setNumber("EXIST_I", 500);
        products->setText("PPUBL_I", price);
        products->post();
    }
}

// Types into whichever widget holds focus, then presses one key, Return unless told otherwise;
// empty text sends only the key, which is how the test accepts a field as it stands. ASSERT_NE
// here returns from this helper only, not from the test.
void typeHere(const QString& text, Qt::Key then = Qt::Key_Return)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    if (!text.isEmpty())
        QTest::keyClicks(w, text);
    QTest::keyClick(w, then);
}

} // namespace

TEST(GuiVentas, AnInvoiceFromTheKeyboardAlone)
{
    GuiHarness h;
    installShop(h);
    h.start("admin");
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_F7);
    auto* view = qobject_cast<gui::SalesView*>(visibleTopLevel(shell::win::kFactura));
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    // Key clicks go to the focus widget of the active window, so the window must be active before
    // typing or the keys could land in the main window.
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isActiveWindow(); }, 5000));
    auto& ventas = static_cast<sales::TFormaFactura&>(view->controller());
    EXPECT_EQ(view->windowTitle(), "Ventas");

    // Ctrl+N starts a new invoice and puts the cursor on header field 1, which proposes number 1.
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(ventas.mode(), documents::Mode::New);
    EXPECT_EQ(QApplication::focusWidget(), view->headerWidget(1));
    EXPECT_EQ(qobject_cast<QLineEdit*>(view->headerWidget(1))->text(), "1");
    typeHere("");   // the number stays
    typeHere("C1"); // the customer: its name and credit days come
    EXPECT_EQ(view->findChild<QLabel*>("Nombre")->text(), QString::fromUtf8("Ferretería La Paz"));
    // Positions 3 to 17 make fifteen Enters, accepting each remaining header field unchanged until
    // the last one hands over to the grid.
    for (int position = 3; position <= 17; ++position)
        typeHere(""); // the rest of the header as it stands; Enter at Alm.: goes to the grid
    ASSERT_TRUE(ventas.gridFocused);
    ASSERT_TRUE(view->cellEditor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), view->cellEditor());

    // Quantity, key (the product comes), description, discount, price, and back to the quantity.
    typeHere("2");
    // Typed in lower case on purpose: the browse check after saving shows the key stored as
    // MART-01.
    typeHere("mart-01");
    EXPECT_EQ(view->lines()->item(0, sales::kProducto)->text(), QString::fromUtf8("Martillo de uña 16 oz"));
    typeHere("");
    typeHere("10");
    typeHere("");
    EXPECT_EQ(ventas.grid().column(), sales::kCantidad);
    // Worked: 2 × 185.50 = 371.00, less the 10 % discount typed above (37.10) gives 333.90, shown
    // with three decimals.
    EXPECT_EQ(view->lines()->item(0, sales::kImporte)->text(), "333.900");
    // Down on the last line of the grid opens a new empty line.
    typeHere("", Qt::Key_Down); // a new line
    typeHere("100");
    typeHere("CLAV-10");
    typeHere("");
    typeHere("");
    // Second line: 100 × 0.85 = 85.00 with no discount, which enters the total below.
    typeHere("");
    // 333.90 + 85.00 = 418.90, tax 15 % = 62.84 (62.835 rounds away from zero).
    EXPECT_EQ(view->label("TotalFact")->text(), "$481.74");

    // Ctrl+G saves; afterwards the header and the lines are locked for browsing.
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(ventas.mode(), documents::Mode::Browsing);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(view->headerWidget(1))->isReadOnly()) << "the panel is locked";
    EXPECT_EQ(view->label("Estado")->text(), "Activa");
    EXPECT_EQ(view->lines()->rowCount(), 2);
    EXPECT_FALSE(view->cellEditor()->isVisible()) << "the lines are locked";
    EXPECT_EQ(view->lines()->item(0, sales::kClave)->text(), "MART-01") << "typed letters are upper-cased";

    // A screenshot is written only when the environment variable names a folder.
    if (const char* folder = std::getenv("KALDEX_SCREENS"))
        view->grab().save(QString::fromUtf8(folder) + "/ventas.png");

    // Reopens the header table from disk, so the check proves the save reached the file and not
    // just the screen.
    auto header = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Facturae.dbf");
    ASSERT_EQ(header->recordCount(), 1);
    header->first();
    EXPECT_EQ(header->text("CLCLI_F"), "C1");
    EXPECT_EQ(header->text("IMTOD_F"), "481.74");
    auto stock = store::openTable(base::FileSystem::real(), h.inst.dataFolder, "Inventar.dbf");
    stock->first();
    // The first record read is the hammer, posted first in installShop, so its stock shows 500
    // less the 2 sold.
    EXPECT_EQ(stock->text("EXIST_I"), "498.000");
    view->close();
}
