// A report on the demo company through the real views: the conditions dialog, the query off the
// screen's thread, the report window with its text pages, its charts (bars and pie), the chart
// saved as PNG and the export. With KALDEX_SCREENSHOT_DIR set the report and its chart are
// photographed into that folder as reporte.png and reporte-grafica.png (docs/screens/ holds the
// ones in the documentation).
#include "guitest.h"

#include "base/path.h"
#include "demo/demo.h"
#include "reports/barras.h"
#include "reports/render/reportrender.h"
#include "reports/runner.h"
#include "shell/windownames.h"
#include "store/catalog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>

namespace {

void shoot(QWidget* w, const char* name)
{
    // Screenshots are taken only when the variable is set. The folder is created first, and a
    // failed save fails the test.
    if (QByteArray folder = qgetenv("KALDEX_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        EXPECT_TRUE(w->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name))));
    }
}

void click(QWidget* w, const char* button)
{
    auto* b = w->findChild<QPushButton*>(QString::fromUtf8(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
    // The short wait lets the event loop process what the click started before the next check.
    QTest::qWait(30);
}

} // namespace

TEST(GuiReportes, SalesByMonthWithItsCharts)
{
    GuiHarness h;
    base::FileSystem& fs = base::FileSystem::real();
    demo::fillDemoCompany(fs, h.inst.dataFolder, 60, 7);
    demo::writeShippedFieldCatalog(fs, h.inst.programFolder);
    h.start("admin");

    QString offeredFrom;
    h.modals.expect(shell::win::kFormatos, [&](QWidget* w) {
        // Records the preset start of the range, then widens the dates to cover the whole demo
        // period.
        offeredFrom = w->findChild<QLineEdit*>("De")->text();
        // The whole period of the demo.
        auto* inicial = w->findChild<QLineEdit*>("Inicial");
        auto* final = w->findChild<QLineEdit*>("Final");
        inicial->clear();
        QTest::keyClicks(inicial, "01/01/1990");
        final->clear();
        QTest::keyClicks(final, "31/12/2030");
        click(w, "BotonAceptar");
    });
    bool sawReport = false;
    std::string png = base::joinPath(h.dir.path(), "grafica.png");
    // All checks on the report window run inside its handler, because the window is modal and the
    // handler closes it.
    h.modals.expect(shell::win::kBarras, [&](QWidget* w) {
        sawReport = true;
        auto* text = w->findChild<QPlainTextEdit*>("Reporte");
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->isVisible());
        // The text page opens with its page header; the count is padded with two spaces.
        EXPECT_TRUE(text->toPlainText().startsWith(QString::fromUtf8("Página 1 de  1"))) << text->toPlainText().toStdString();
        EXPECT_TRUE(text->toPlainText().contains("TOTALES"));
        EXPECT_TRUE(text->toPlainText().contains("$")) << "amounts as money";
        shoot(w, "reporte.png");

        click(w, "BotonGrafica");
        auto* view = w->findChild<QChartView*>("Grafica");
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        ASSERT_NE(view->chart(), nullptr);
        EXPECT_EQ(view->chart()->title(), QString::fromUtf8("Gráfica de Ventas por Mes"));
        EXPECT_FALSE(view->chart()->series().isEmpty());
        shoot(w, "reporte-grafica.png");

        click(w, "BotonPie");
        EXPECT_NE(qobject_cast<QPieSeries*>(view->chart()->series().value(0)), nullptr);
        auto& controller = h.session.registry().as<reports::TFormaBarras>();
        // The chart data is rendered to PNG straight from the controller, without going through
        // the chart view on screen.
        EXPECT_TRUE(render::saveReportChartPng(controller.chartData(), QString::fromStdString(png)));

        // The export writes tempo/exel.tmp under the program folder, which is checked after the
        // report returns.
        click(w, "BotonExporta");
        click(w, "BotonReporte");
        EXPECT_TRUE(text->isVisible());
        click(w, "BotonColor");
        // The colour button turns the report text's background black.
        EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::black));
        w->close();
    });
    // runReport returns only after the report window has closed, so every captured result is
    // already set.
    EXPECT_TRUE(reports::runReport(h.session, "ventas-mes"));
    EXPECT_TRUE(h.modals.done());
    EXPECT_TRUE(sawReport);
    EXPECT_FALSE(offeredFrom.isEmpty()) << "the range is preset with the first document";
    // More than 1000 bytes means the PNG holds a drawn chart.
    EXPECT_GT(QFileInfo(QString::fromStdString(png)).size(), 1000);
    EXPECT_TRUE(fs.exists(base::joinPath(h.inst.programFolder, "tempo/exel.tmp")));
}
