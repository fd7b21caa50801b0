// The purchase window driven from the keyboard alone: open it from the main window with F11, walk
// the header, type two lines at their last cost, save the receipt, and find it on disk with its
// stock, costs and payables charge.
#include "guitest.h"

#include "purchases/comprasview.h"

#include "base/fs.h"
#include "demo/demo.h"
#include "purchases/compras.h"
#include "store/catalog.h"
#include "store/table.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>

namespace {

void installSupplierAndProducts(GuiHarness& h)
{
    base::FileSystem& fs = base::FileSystem::real();
    store::createCompanyTables(fs, h.inst.dataFolder);
    demo::installProgramFiles(fs, h.inst.programFolder);
    auto suppliers = store::openTable(fs, h.inst.dataFolder, "Proveedo.dbf");
    suppliers->append();
    suppliers->setText("CLAVE_P", "P001");
    suppliers->setText("NOMBR_P", "Aceros y Herrajes del Norte");
    suppliers->setText("DIREC_P", "Av. Constitución 410");
    suppliers->setText("POBLA_P", "Monterrey");
    suppliers->post();
    auto products = store::openTable(fs, h.inst.dataFolder, "Inventar.dbf");
    for (const auto& [key, cost] : {std::pair{"FER-0019", "30.25"}, std::pair{"TOR-0104", "1.80"}}) {
        products->append();
        products->setText("CLPRO_I", key);
        products->setText("DSCPR_I",
                          std::string(key) == "FER-0019" ? "Bisagra de libro 3 pulgadas" : "Tornillo 1/4 x 1");
        products->setText("UMEDI_I", "PZA");
        products->setNumber("EXIST_I", 20);
        products->setText("ULCOS_I", cost);
        products->setText("CPROM_I", cost);
        products->post();
    }
}

void typeHere(const QString& text, Qt::Key then = Qt::Key_Return)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    if (!text.isEmpty())
        QTest::keyClicks(w, text);
    QTest::keyClick(w, then);
}

} // namespace

TEST(GuiCompras, AReceiptFromTheKeyboardAlone)
{
    GuiHarness h;
    installSupplierAndProducts(h);
    h.start("admin");
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_F11);
    auto* view = qobject_cast<gui::ComprasView*>(visibleTopLevel(shell::win::kCompras));
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isActiveWindow(); }, 5000));
    auto& compras = static_cast<purchases::TFormaCompras&>(view->controller());
    EXPECT_EQ(view->windowTitle(), "Compras");
    EXPECT_EQ(compras.usuario, "0") << "the main window hands the user over";
    EXPECT_EQ(view->selector()->currentText(), QString::fromUtf8("Recepción"));

    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(compras.mode(), documents::Mode::New);
    EXPECT_EQ(QApplication::focusWidget(), view->headerWidget(purchases::kPosNumber));
    typeHere("");     // the number stays
    typeHere("P001"); // the supplier: its name, address and town come
    EXPECT_EQ(view->findChild<QLabel*>("Nombre")->text(), "Aceros y Herrajes del Norte");
    typeHere("");   // document date: today's
    typeHere("");   // date received
    typeHere("");   // payment date
    typeHere("16"); // tax
    typeHere("");   // document discount
    typeHere("");   // financial discount
    typeHere("");   // indirects
    typeHere("");   // warehouse; Enter goes to the grid
    ASSERT_TRUE(compras.gridFocused);
    EXPECT_EQ(QApplication::focusWidget(), view->cellEditor());

    // Quantity, key (the product comes at its last cost), discount, cost, and back to the quantity.
    typeHere("12");
    typeHere("fer-0019");
    EXPECT_EQ(view->lines()->item(0, purchases::kProducto)->text(), "Bisagra de libro 3 pulgadas");
    EXPECT_EQ(compras.grid().column(), purchases::kDescuento);
    typeHere("");   // no discount
    typeHere("32"); // the cost typed over the last one; the amount comes
    EXPECT_EQ(compras.grid().column(), purchases::kCantidad);
    EXPECT_EQ(view->lines()->item(0, purchases::kImporte)->text(), "384.00");
    typeHere("", Qt::Key_Down);
    typeHere("500");
    typeHere("TOR-0104");
    typeHere("5"); // 5 % off the line
    typeHere("");  // at its last cost
    // 384.00 + 500 × 1.80 × 0.95 = 855.00 → 1239.00, tax 16 % = 198.24, total 1437.24.
    EXPECT_EQ(view->label("EtiTotal")->text(), "$1,437.24");

    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(compras.mode(), documents::Mode::Browsing);
    EXPECT_EQ(view->lines()->rowCount(), 2);
    EXPECT_FALSE(view->cellEditor()->isVisible()) << "the lines are locked";

    if (const char* folder = std::getenv("KALDEX_SCREENS"))
        view->grab().save(QString::fromUtf8(folder) + "/compras.png");

    base::FileSystem& fs = base::FileSystem::real();
    auto header = store::openTable(fs, h.inst.dataFolder, "Comprase.dbf");
    ASSERT_EQ(header->recordCount(), 1);
    header->first();
    EXPECT_EQ(header->text("CLPRV_O"), "P001");
    EXPECT_EQ(header->text("IMDOC_O"), "1437.24");
    auto stock = store::openTable(fs, h.inst.dataFolder, "Inventar.dbf");
    stock->first();
    EXPECT_EQ(stock->text("EXIST_I"), "32.000");
    EXPECT_EQ(stock->text("CPROM_I"), "30.9063"); // (20 × 30.25 + 12 × 32) / 32 = 30.90625
    auto payables = store::openTable(fs, h.inst.dataFolder, "Cuepagar.dbf");
    ASSERT_EQ(payables->recordCount(), 1);
    payables->first();
    EXPECT_EQ(payables->text("SALDO_CP"), "1437.24");
    view->close();
}
