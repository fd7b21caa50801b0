// The payables windows on their real views over the demo company: Ctrl+F1 opens a purchase's
// account, typed into "Factura"; the supplier query lists the supplier's open charges and its
// summary. With KALDEX_SCREENS_DIR set they are photographed (docs/screens/cxc_cxp_*.png).
#include "guitest.h"

#include "demo/demo.h"
#include "payables/windows.h"
#include "shell/windownames.h"
#include "store/table.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

void photograph(QWidget* window, const char* name)
{
    QString folder = qEnvironmentVariable("KALDEX_SCREENS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
}

// A purchase of the demo with something paid on it, and its supplier.
std::pair<std::string, std::string> paidPurchase(const std::string& dataFolder)
{
    auto t = store::openTable(base::FileSystem::real(), dataFolder, "Cuepagar.dbf", {});
    for (t->first(); !t->eof() && t->recNo() != 0; t->next())
        if (t->text("TIMOV_CP") == "52")
            return {t->text("NUCOM_CP"), t->text("CLPRO_CP")};
    return {};
}

} // namespace

TEST(GuiPayables, APurchaseAccountAndTheSupplierQuery)
{
    GuiHarness h;
    base::FileSystem& fs = base::FileSystem::real();
    demo::fillDemoCompany(fs, h.inst.dataFolder, 40, 11);
    demo::installProgramFiles(fs, h.inst.programFolder);
    auto [purchase, supplier] = paidPurchase(h.inst.dataFolder);
    ASSERT_FALSE(purchase.empty()) << "the demo has no payment to a supplier";

    h.start("admin");
    h.activateMain();
    QTest::keyClick(h.main, Qt::Key_F1, Qt::ControlModifier); // Inventario > Ctas. por Pagar > XCompra
    QWidget* w = visibleTopLevel(shell::win::kCxPDetalle);
    ASSERT_NE(w, nullptr);
    auto* number = w->findChild<QLineEdit*>("Factura");
    number->setFocus();
    QTest::keyClicks(number, QString::fromStdString(purchase));
    QTest::qWait(30);
    auto* grid = w->findChild<QTableWidget*>("Detalle");
    ASSERT_GE(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "51") << "the charge first";
    EXPECT_EQ(w->findChild<QLabel*>("ClaveCliente")->text().toStdString(), supplier);
    EXPECT_FALSE(w->findChild<QLabel*>("Saldo")->text().isEmpty());
    EXPECT_FALSE(w->findChild<QLabel*>("tiempo")->text().isEmpty());
    photograph(w, "cxc_cxp_detalle.png");

    h.controller().Proveedor1Click(); // Inventario > Ctas. por Pagar > XProveedor
    QWidget* q = visibleTopLevel(shell::win::kConsultaCuePagar);
    ASSERT_NE(q, nullptr);
    auto* key = q->findChild<QLineEdit*>("ClaveProveedor");
    key->setFocus();
    key->selectAll();
    QTest::keyClicks(key, QString::fromStdString(supplier));
    QTest::keyClick(key, Qt::Key_Return);
    QTest::qWait(30);
    EXPECT_TRUE(q->findChild<QLabel*>("Nombre")->text().startsWith("Nombre:  "));
    EXPECT_TRUE(q->findChild<QLabel*>("Cargos")->text().startsWith("Cargos :   $"));
    photograph(q, "cxc_cxp_proveedor.png");
}
