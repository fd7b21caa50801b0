/*
 * Turns the supplier catalogue window into two tabs: the catalogue's own data page, and a bar
 * chart of purchases by month that can be saved as PNG. It also adds "Imprime Plantilla" to each
 * menu titled "&Imprimir"; that item prints a screenshot of the window. The current tab is held by
 * the window in folder. A tab change by the user is forwarded to FolderChange, and refresh sets
 * the tab back from folder. m_switching stops that set from being forwarded again. The chart data
 * comes from graficaTitulo, monthLabels and compras.
 */
#include "proveedoview.h"

#include "render/charts.h"
#include "shell/qtui.h"

#include "shell/canvas.h"
#include "shell/keys.h"
#include "shell/session.h"

#include <QBuffer>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

namespace gui {

ProveedoView::ProveedoView(catalogues::TFormaProveedo& window, QtUi& ui) : CatalogueView(window, ui), m_supplier(window)
{
    // The data page is taken out of the main window before the tab widget becomes the central
    // widget.
    QWidget* data = takeCentralWidget();
    m_folder = new QTabWidget(this);
    m_folder->setObjectName(QStringLiteral("Folder"));
    m_folder->addTab(data, QStringLiteral("&Datos"));

    auto* page = new QWidget(m_folder);
    auto* layout = new QVBoxLayout(page);
    // The chart starts from the data at construction. After that, refresh redraws it only while
    // its tab is shown.
    m_chart = new QChartView(render::makeBarChart(chartData()), page);
    m_chart->setObjectName(QStringLiteral("Grafica"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_chart, 1);
    m_save = makeButton(QStringLiteral("Guardar como &PNG..."), QStringLiteral("GuardaGrafica"), page);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    connect(m_save, &QPushButton::clicked, this, [this] { askAndSave(); });
    m_folder->addTab(page, QStringLiteral("&Gráfica"));
    setCentralWidget(m_folder);

    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("&Imprimir")) {
            QAction* plantilla = menu->addAction(QStringLiteral("Imprime &Plantilla"));
            plantilla->setObjectName(QStringLiteral("ImprimePlantilla1"));
            connect(plantilla, &QAction::triggered, this, [this] { printWindow(); });
        }
    // Access keys are assigned after the new action is added, so it is included.
    assignAccessKeys(menuBar());

    // The pages' tabs take room of their own: the window grows by them so that the data page
    // shows every field without scrolling, as the other catalogue windows do, within the screen.
    if (auto* panel = findChild<QScrollArea*>(QStringLiteral("Panel"))) {
        int frame = 2 * panel->frameWidth();
        // The panel's own hint is swapped for its content's hint plus the frame. For example, a
        // window hint of 600x400, a panel hint of 500x300, content of 700x650 and a 1-pixel frame
        // give 802x752. That size is then grown to at least the current size and capped at the
        // screen less 16x48.
        QSize wanted = sizeHint() - panel->sizeHint() + panel->widget()->sizeHint() + QSize(frame, frame);
        QSize room = screen()->availableGeometry().size() - QSize(16, 48);
        resize(wanted.expandedTo(size()).boundedTo(room));
    }

    connect(m_folder, &QTabWidget::currentChanged, this, [this](int index) {
        // Index changes made by refresh run with m_switching set and are not sent back to the
        // window.
        if (!m_switching)
            forward([this, index] { m_supplier.FolderChange(index); });
    });
    refresh();
}

render::BarChartData ProveedoView::chartData() const
{
    render::BarChartData data;
    data.title = qs(m_supplier.graficaTitulo);
    for (const char* month : catalogues::monthLabels())
        data.categories << QString::fromUtf8(month);
    for (double v : m_supplier.compras.months)
        data.values << v;
    data.maximum = m_supplier.compras.scale;
    data.valueTitle = QStringLiteral("Compras");
    return data;
}

void ProveedoView::refresh()
{
    CatalogueView::refresh();
    if (!m_folder)
        return; // still being built
    m_switching = true;
    m_folder->setCurrentIndex(m_supplier.folder);
    m_switching = false;
    // Folder 1 is the chart page.
    if (m_supplier.folder == 1)
        render::setBarChart(*m_chart->chart(), chartData());
}

bool ProveedoView::saveChart(const QString& path)
{
    return render::saveBarChartPng(chartData(), path);
}

void ProveedoView::printWindow()
{
    // The window is captured before the print dialog opens, so the dialog is not in the picture.
    QImage shot = grab().toImage();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");
    shell::Ui& dialogs = ui();
    shell::PrintTarget target = dialogs.choosePrintTarget("proveedores ventana");
    if (target.kind == shell::PrintTarget::Kind::Cancelled)
        return;
    forward([&] {
        try {
            auto canvas = dialogs.printCanvas(target);
            canvas->beginJob();
            // The whole width of the page, the height in the window's proportion.
            int width = canvas->pageWidth();
            int height = shot.width() > 0 ? width * shot.height() / shot.width() : 0;
            shell::BitmapRun picture;
            picture.x2 = width;
            picture.y2 = std::min(height, canvas->pageHeight());
            picture.name = "ventana.png";
            picture.data = png.toStdString();
            canvas->bitmap(picture);
            canvas->endJob();
        } catch (const std::exception& e) {
            // An error from the canvas is shown as a message, and endJob is not reached.
            session().message(e.what());
        }
    });
}

void ProveedoView::askAndSave()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar Gráfica"), QString(),
                                                QStringLiteral("Imágenes PNG (*.png)"));
    if (path.isEmpty())
        return;
    // The check ignores case, so "grafica.PNG" is kept as it is and "grafica" becomes
    // "grafica.png".
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    if (!saveChart(path))
        forward([this, path] { session().message("No se Pudo Guardar la Gráfica en " + ss(path)); });
}

} // namespace gui
