/*
 * SalesView extends the generic document window with the sales controller's own commands. The
 * constructor adds the Documento, Generar and Reportes menus and a Totales toolbar button, and
 * each item calls a handler on the TFormaFactura held by reference. It then assigns access letters
 * and refreshes. refreshOwn enables the items by the action object names given here, so a name
 * changed in one place must change in both. Totales and Observaciones add a modal dialog of the
 * view's own around the controller call, and registerSalesViews binds this view to the invoice
 * window name.
 */
#include "salesview.h"

#include "reports/definitions.h"
#include "shell/keys.h"
#include "shell/qtui.h"
#include "shell/windownames.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace gui {

namespace {
// Each target gives a Generar item and its action name ("Generar" + target, e.g. "GenerarPedido").
// refreshOwn walks this same table, so a target added here is created and enabled alike.
const char* const kGenerate[] = {"Factura", "Remisión", "Pedido", "Devolución"};
QString generateAction(const char* target)
{
    return QStringLiteral("Generar") + QString::fromUtf8(target);
}
} // namespace

SalesView::SalesView(sales::TFormaFactura& window, QtUi& ui) : DocumentView(window, ui), m_sales(window)
{
    // The base class built the window before this part existed: the sales commands come now.
    addCommands(menuBar(), findChild<QToolBar*>("Barra"));
    // Runs after the sales menus exist, so their items also get access letters that do not clash
    // within each menu.
    assignAccessKeys(menuBar());
    // Brings the enabled state of the commands just added up to date at once.
    refresh();
}

void SalesView::addCommands(QMenuBar* bar, QToolBar* toolbar)
{
    // Returns early without a toolbar, since Totales goes on it, or when the commands already
    // exist, so a second call adds no duplicate menus.
    if (!toolbar || action("Cancelar1"))
        return;
    sales::TFormaFactura* w = &m_sales;
    QMenu* documento = bar->addMenu(QStringLiteral("&Documento"));
    addCommand(documento, "Cancelar1", "Cancelar", {}, [w] { w->Cancelar1Click(); });
    addCommand(documento, "Eliminar1", "Eliminar", {}, [w] { w->Eliminar1Click(); });
    addCommand(documento, "GeneraCuentaporCobrar1", "Genera Cuenta por Cobrar", {},
               [w] { w->GeneraCuentaporCobrar1Click(); });
    addCommand(documento, "BotonPago", "Pago del Documento", {}, [w] { w->BotonPagoClick(); });
    addCommand(documento, "FacturaElectronica1", "Factura Electrónica (CFDI)", {},
               [w] { w->FacturaElectronica1Click(); });
    // Added with no controller handler, because the observation editor belongs to the view, so it
    // is connected to the action separately.
    QAction* obs = addCommand(documento, "BotonObservacion", "Observaciones del Documento", {}, {});
    connect(obs, &QAction::triggered, this, [this] { editObservations(); });
    QMenu* generar = bar->addMenu(QStringLiteral("&Generar"));
    for (const char* target : kGenerate) {
        // Copied so that each lambda owns its own target string to hand to Generar.
        std::string t = target;
        addCommand(generar, generateAction(target), QString::fromUtf8(target), {}, [w, t] { w->Generar(t); });
    }
    QAction* totales = addCommand(documento, "BotonTotales", "Totales", {}, {});
    connect(totales, &QAction::triggered, this, [this] {
        // showTotals reads m_sales.breakdown and breakdownWords, so it runs after the controller's
        // handler has run.
        run([this] { m_sales.BotonTotalesClick(); });
        showTotals();
    });
    toolbar->addSeparator();
    toolbar->addAction(totales);
    QMenu* reportes = bar->addMenu(QStringLiteral("R&eportes"));
    // The index passed to ReporteClick is the position in this list, so it follows reportsOf's
    // order.
    std::vector<const reports::ReportDef*> list = reports::reportsOf("Ventas");
    for (std::size_t i = 0; i < list.size(); ++i) {
        int index = static_cast<int>(i);
        // The action name is the report's handler name without its last five characters:
        // "Reporte1Click" gives "Reporte1".
        addCommand(reportes, QString::fromUtf8(list[i]->handler).chopped(5), qs(reports::menuCaption(*list[i])), {},
                   [w, index] { w->ReporteClick(index); });
    }
}

void SalesView::refreshOwn()
{
    // Nothing to enable when addCommands returned early and created no actions.
    if (!action("Cancelar1"))
        return;
    // Most document commands need browsing mode with a document loaded, not a document being
    // edited.
    bool browsing = m_sales.mode() == documents::Mode::Browsing && m_sales.hasDocument();
    action("Cancelar1")->setEnabled(browsing && m_sales.switches.nuevo);
    action("Eliminar1")->setEnabled(browsing && m_sales.switches.nuevo);
    action("GeneraCuentaporCobrar1")->setEnabled(browsing && m_sales.currentKind().code == 'F');
    action("BotonObservacion")->setEnabled(browsing && m_sales.paymentEnabled());
    action("BotonPago")->setEnabled(browsing && m_sales.paymentEnabled());
    // The Generar items do not check browsing; generateEnabled alone decides each one.
    for (const char* target : kGenerate)
        action(generateAction(target))->setEnabled(m_sales.generateEnabled(target));
}

void SalesView::showTotals()
{
    // A modal dialog on the stack: the labels and layouts parented to it are freed with it when
    // the function returns.
    QDialog box(this);
    box.setObjectName("Totales");
    box.setWindowTitle(QStringLiteral("Totales"));
    auto* form = new QFormLayout;
    for (const auto& [caption, value] : m_sales.breakdown) {
        auto* v = new QLabel(qs(value), &box);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(qs(caption), v);
    }
    auto* words = new QLabel(qs(m_sales.breakdownWords), &box);
    words->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(form);
    layout->addWidget(words);
    layout->addWidget(buttons);
    box.exec();
}

void SalesView::editObservations()
{
    QDialog box(this);
    box.setObjectName(qs(shell::win::kObservaciones));
    box.setWindowTitle(QStringLiteral("Observaciones"));
    auto* text = new QPlainTextEdit(&box);
    text->setPlainText(qs(m_sales.observaciones()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Guardar"));
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // Saves only on Guardar. The text is converted while the box still exists and is captured by
    // value before it reaches the controller through forward.
    if (box.exec() == QDialog::Accepted)
        forward([this, t = ss(text->toPlainText())] { m_sales.guardarObservaciones(t); });
}

void registerSalesViews(QtUi& ui)
{
    ui.registerView(shell::win::kFactura, viewOf<sales::TFormaFactura, SalesView>());
}

} // namespace gui
