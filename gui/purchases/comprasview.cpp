/*
 * Adds the purchase document commands to the document window that DocumentView builds, and keeps
 * their enabled state in step with the TFormaCompras controller. Most commands call a controller
 * handler directly. Observations and totals open local modal dialogs, and totals first runs
 * SpeedButton1Click so the breakdown it shows is current. refreshOwn sets the enabled states and
 * puts the header help lines in the status bar.
 */
#include "comprasview.h"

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
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace gui {

ComprasView::ComprasView(purchases::TFormaCompras& window, QtUi& ui) : DocumentView(window, ui), m_compras(window)
{
    // The base class built the window before this part existed: the purchase commands come now.
    addCommands(menuBar(), findChild<QToolBar*>("Barra"));
    // Access keys are assigned after the purchase menus are added, so those menus get theirs too.
    assignAccessKeys(menuBar());
    // Refreshing again gives the new actions their enabled states.
    refresh();
}

void ComprasView::addCommands(QMenuBar* bar, QToolBar* toolbar)
{
    // Without the toolbar nothing is added, and an existing Eliminar1 action means the commands
    // are already there, so a second call adds no duplicate menus.
    if (!toolbar || action("Eliminar1"))
        return;
    // The direct handlers capture the controller pointer, not the view.
    purchases::TFormaCompras* w = &m_compras;
    QMenu* documento = bar->addMenu(QStringLiteral("&Documento"));
    addCommand(documento, "Eliminar1", "Eliminar", {}, [w] { w->Eliminar1Click(); });
    addCommand(documento, "GenerarCuentaporPagar1", "Generar Cuenta por Pagar", {},
               [w] { w->GenerarCuentaporPagar1Click(); });
    QAction* pagos = addCommand(documento, "BotonPagos", "Pago del Documento", {}, [w] { w->BotonPagosClick(); });
    // Observations and totals get no handler here; their triggered signals are connected below to
    // code in the view.
    QAction* obs = addCommand(documento, "BotonObservacion", "Observaciones del Documento", {}, {});
    connect(obs, &QAction::triggered, this, [this] { editObservations(); });
    QAction* totales = addCommand(documento, "SpeedButton1", "Totales", {}, {});
    connect(totales, &QAction::triggered, this, [this] {
        // The controller's totals handler runs before the dialog, so breakdown and breakdownWords
        // are filled when it reads them.
        run([this] { m_compras.SpeedButton1Click(); });
        showTotals();
    });
    QMenu* generar = bar->addMenu(QStringLiteral("&Generar"));
    addCommand(generar, "Recepcin1", "Recepción", {}, [w] { w->Recepcin1Click(); });
    QMenu* consultas = bar->addMenu(QStringLiteral("&Consultas"));
    addCommand(consultas, "Consultas1", "Consultas", {}, [w] { w->Consultas1Click(); });
    addCommand(consultas, "Consecutivo1", "Consecutivo", {}, [w] { w->Consecutivo1Click(); });
    toolbar->addSeparator();
    toolbar->addAction(totales);
    toolbar->addAction(pagos);
    toolbar->addAction(obs);
}

void ComprasView::refreshOwn()
{
    // Until the purchase commands exist there is nothing to update.
    if (!action("Eliminar1"))
        return;
    // Eliminar is enabled only while browsing an existing document and only when switches.nuevo is
    // set.
    bool browsing = m_compras.mode() == documents::Mode::Browsing && m_compras.hasDocument();
    action("Eliminar1")->setEnabled(browsing && m_compras.switches.nuevo);
    action("GenerarCuentaporPagar1")->setEnabled(m_compras.receiptShown());
    action("BotonPagos")->setEnabled(m_compras.receiptShown());
    action("BotonObservacion")->setEnabled(m_compras.receiptShown());
    action("Recepcin1")->setEnabled(m_compras.generateEnabled());
    // The two help lines of the header input being edited.
    QString help = qs(m_compras.uno);
    // With uno "Proveedor" and dos "F2 busca", the status bar shows "Proveedor  F2 busca"; with
    // dos empty it shows uno alone.
    if (!m_compras.dos.empty())
        help += QStringLiteral("  ") + qs(m_compras.dos);
    statusBar()->showMessage(help);
}

void ComprasView::showTotals()
{
    // The dialog lives on the stack; the widgets parented to it are deleted with it when the
    // function returns.
    QDialog box(this);
    box.setObjectName("Totales");
    box.setWindowTitle(QStringLiteral("Totales"));
    auto* form = new QFormLayout;
    // One row per breakdown pair, caption on the left and its value aligned right.
    for (const auto& [caption, value] : m_compras.breakdown) {
        auto* v = new QLabel(qs(value), &box);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(qs(caption), v);
    }
    auto* words = new QLabel(qs(m_compras.breakdownWords), &box);
    words->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(form);
    layout->addWidget(words);
    layout->addWidget(buttons);
    box.exec();
}

void ComprasView::editObservations()
{
    QDialog box(this);
    box.setObjectName(qs(shell::win::kObservaciones));
    box.setWindowTitle(QStringLiteral("Observaciones del Documento"));
    auto* text = new QPlainTextEdit(&box);
    text->setPlainText(qs(m_compras.observaciones()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // Only Aceptar saves. The text is converted and copied into the lambda before the dialog and
    // its editor are destroyed.
    if (box.exec() == QDialog::Accepted)
        forward([this, t = ss(text->toPlainText())] { m_compras.guardarObservaciones(t); });
}

void registerPurchaseViews(QtUi& ui)
{
    // The purchases window name is shown by this view.
    ui.registerView(shell::win::kCompras, viewOf<purchases::TFormaCompras, ComprasView>());
}

} // namespace gui
