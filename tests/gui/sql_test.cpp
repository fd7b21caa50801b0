// The SQL report window and the query result window on their real views: a query built by
// picking fields, run, paged and marked. With KALDEX_SCREENS_DIR set the windows are also
// photographed there (sql.png, sql-consulta.png).
#include "guitest.h"

#include "sql/views.h"

#include "demo/demo.h"
#include "shell/windownames.h"
#include "sql/consulta.h"
#include "sql/reportesql.h"
#include "store/catalog.h"
#include "store/table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

void photograph(QWidget* window, const char* name)
{
    // Screenshots are taken only when the variable is set. A failed save fails the test and names
    // the file.
    QString folder = qEnvironmentVariable("KALDEX_SCREENS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
}

void installCompany(GuiHarness& h, int invoices)
{
    base::FileSystem& fs = base::FileSystem::real();
    store::createCompanyTables(fs, h.inst.dataFolder);
    demo::installProgramFiles(fs, h.inst.programFolder);
    demo::writeShippedFieldCatalog(fs, h.inst.programFolder);
    auto f = store::openTable(fs, h.inst.dataFolder, "Facturae.dbf");
    const char* names[] = {"ABARROTES LUNA", "BODEGA DEL NORTE", "CASA ÑANDÚ"};
    for (int i = 1; i <= invoices; ++i) {
        f->append();
        f->setNumber("CLDOC_F", i);
        // Names cycle through the array by i mod 3, so invoice 1 is BODEGA DEL NORTE and invoice 3
        // is ABARROTES LUNA. Invoice 2 falls on 3 March with an amount of 231.
        f->setText("NOMBR_F", names[i % 3]);
        f->setDate("FEDOC_F", base::Date{2026, 1 + i % 12, 1 + i % 28});
        f->setNumber("IMTOD_F", i * 115.5);
        f->post();
    }
}

template <typename T> T* child(QWidget* w, const char* name)
{
    // Returns null when no child has that name, and most callers use the result without checking.
    return w->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST(GuiSql, AQueryIsBuiltByPickingFieldsRunAndPaged)
{
    GuiHarness h;
    installCompany(h, 120);
    h.start("admin");
    auto window = h.session.registry().create(shell::win::kSQL);
    auto& controller = dynamic_cast<sql::TFormaSQL&>(*window);
    // The window comes straight from the registry and is never shown by the session, so its create
    // and activate steps are called by hand before the view is built on it.
    controller.FormCreate();
    controller.FormActivate();
    gui::SqlView view(controller, h.ui);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* tabla = child<QComboBox>(&view, "NombreTabla");
    tabla->setCurrentIndex(3); // Facturación
    ASSERT_GT(view.campos()->rowCount(), 3);
    QTest::mouseClick(child<QPushButton>(&view, "BitBtn2"), Qt::LeftButton);
    for (int row : {0, 2, 13}) {
        QRect cell = view.campos()->visualRect(view.campos()->model()->index(row, 0));
        // An item view takes a double click after the press that selects the cell.
        QTest::mouseClick(view.campos()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view.campos()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Only the first picked field is checked: CLDOC_F follows the Select keyword and blank lines.
    EXPECT_TRUE(view.codigo()->toPlainText().startsWith("Select\n\n\nCLDOC_F,\n"));
    QTest::mouseClick(child<QPushButton>(&view, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(view.resultado()->columnCount(), 3);
    // Results come in pages of 50 rows. 120 invoices give pages of 50, 50 and 20, so after two
    // Next clicks the last page has 20 rows and Next is disabled.
    EXPECT_EQ(view.resultado()->rowCount(), 50);
    auto* siguiente = child<QPushButton>(&view, "BotonSiguiente");
    EXPECT_TRUE(siguiente->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&view, "BotonAnterior")->isEnabled());
    photograph(&view, "sql.png");
    QTest::mouseClick(siguiente, Qt::LeftButton);
    QTest::mouseClick(siguiente, Qt::LeftButton);
    EXPECT_EQ(view.resultado()->rowCount(), 20);
    EXPECT_FALSE(siguiente->isEnabled());
    // A column marked "No Visible" through the data-type window disappears.
    h.modals.expect(shell::win::kTipos, [](QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        child<QCheckBox>(w, "NoVisible")->click();
        QTest::mouseClick(child<QPushButton>(w, "Aplicar"), Qt::LeftButton);
    });
    // Clicking 5 pixels inside header section 1 opens the data-type window for that column.
    QTest::mouseClick(view.resultado()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view.resultado()->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_TRUE(h.modals.done());
    // "No Visible" marks the column with 'i', and the view hides it.
    EXPECT_EQ(controller.resultado.marks[1], 'i');
    EXPECT_TRUE(view.resultado()->isColumnHidden(1));
    view.close();
}

TEST(GuiSql, TheResultWindowShowsAQueryPageByPage)
{
    GuiHarness h;
    installCompany(h, 75);
    h.start("admin");
    auto& graficas = h.session.registry().as<sql::TFormaGraficas>();
    // The query binds 5 to its parameter, so invoices 6 to 75 match: 70 rows, shown as a page of
    // 50 and then a page of 20.
    graficas.resultado.run(std::make_unique<sql::Engine>(base::FileSystem::real(), h.inst.dataFolder),
                           "SELECT CLDOC_F, NOMBR_F, FEDOC_F, IMTOD_F FROM facturae WHERE CLDOC_F > ?",
                           {std::int64_t(5)});
    // Titles are set before the view is built, so its header shows them in place of the field
    // names.
    graficas.resultado.titles = {"Número", "Cliente", "Fecha", "Importe"};
    gui::GraficasView view(graficas, h.ui);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.detalle()->rowCount(), 50);
    EXPECT_EQ(view.detalle()->horizontalHeaderItem(1)->text(), "Cliente");
    EXPECT_EQ(child<QLabel>(&view, "Pagina")->text(), "Página 1");
    photograph(&view, "sql-consulta.png");
    QTest::mouseClick(child<QPushButton>(&view, "BotonSiguiente"), Qt::LeftButton);
    EXPECT_EQ(view.detalle()->rowCount(), 20);
    EXPECT_EQ(child<QLabel>(&view, "Pagina")->text(), "Página 2");
    view.close();
}
