// The catalogue browser on its real view: the Catálogos menu opens the table with the listed
// columns, the grid reads a chunk at a time, and the picture mode shows the products' images.
// With KALDEX_SCREENS_DIR set the window is photographed there (sql-catalogo.png).
#include "guitest.h"

#include "browser/views.h"
#include "catalogues/gridmodel.h"

#include "browser/catalogo.h"
#include "demo/demo.h"
#include "shell/windownames.h"
#include "store/catalog.h"
#include "store/table.h"

#include <QDir>
#include <QLabel>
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

void installCompany(GuiHarness& h)
{
    base::FileSystem& fs = base::FileSystem::real();
    store::createCompanyTables(fs, h.inst.dataFolder);
    demo::installProgramFiles(fs, h.inst.programFolder);
    demo::writeShippedFieldCatalog(fs, h.inst.programFolder);
    auto c = store::openTable(fs, h.inst.dataFolder, "Cliente.dbf");
    for (int i = 1; i <= 500; ++i) {
        c->append();
        c->setText("CLCLI_C", "C" + std::to_string(10000 + i).substr(1));
        c->setText("NOMBR_C", "CLIENTE NÚMERO " + std::to_string(i));
        c->setText("RFCXX_C", "XAXX010101000");
        c->setNumber("SALDO_C", i * 10.25);
        c->post();
    }
}

} // namespace

TEST(GuiBrowser, TheCatalogueMenuOpensTheTableWithItsColumns)
{
    GuiHarness h;
    installCompany(h);
    h.start("admin");
    h.controller().Clientes2Click();
    auto& browser = h.session.registry().as<browser::TFormaCatalogo>();
    auto* view = dynamic_cast<gui::CatalogoView*>(h.ui.viewOf(browser));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    auto* grid = view->grid();
    // Never the whole table: a chunk, more as the grid scrolls.
    EXPECT_GT(grid->model()->rowCount(), 0);
    EXPECT_LT(grid->model()->rowCount(), 500);
    int shown = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        shown += grid->isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(view->findChild<QLabel*>("Registros")->text(), "Registros  500");
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "C0001");
    photograph(view, "sql-catalogo.png");
    view->close();
}
