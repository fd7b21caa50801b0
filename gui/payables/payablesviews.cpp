/*
 * Builds the supplier accounts query view on the shared party accounts view and registers the
 * payables windows. The query view adds an Opciones menu, and each of its actions forwards a click
 * to one controller handler.
 */
#include "payablesviews.h"

#include "shell/keys.h"
#include "shell/qtui.h"
#include "shell/windownames.h"

#include <QAction>
#include <QMenuBar>

namespace gui {

CuePagarView::CuePagarView(payables::TFormaConsultaCuePagar& window, QtUi& ui) : PartyAccountsView(window, ui)
{
    auto* w = &window;
    QMenu* menu = menus()->addMenu(QStringLiteral("&Opciones"));
    struct Item
    {
        const char* name;
        const char* caption;
        void (payables::TFormaConsultaCuePagar::*handler)();
    } items[] = {
        {"Consulta1", "Consulta", &payables::TFormaConsultaCuePagar::Consulta1Click},
        {"ProvedoresconSaldo1", "Provedores con Saldo", &payables::TFormaConsultaCuePagar::ProvedoresconSaldo1Click},
        {"TodoslosProveedores1", "Todos los Proveedores", &payables::TFormaConsultaCuePagar::TodoslosProveedores1Click},
        {"ImprimeRango1", "Imprime Cuentas Detallado", &payables::TFormaConsultaCuePagar::ImprimeRango1Click},
    };
    // The refresh action is added before the loop, so it heads the menu above the table's entries.
    QAction* refresh = menu->addAction(QStringLiteral("Actualiza los Saldos"));
    refresh->setObjectName(QStringLiteral("ActualizalosSaldos1"));
    connect(refresh, &QAction::triggered, this, [this, w] { forward([w] { w->ActualizalosSaldos1Click(); }); });
    for (const Item& i : items) {
        QAction* a = menu->addAction(QString::fromUtf8(i.caption));
        a->setObjectName(QString::fromLatin1(i.name));
        // The member pointer is copied into the capture because the Item array lives only while
        // the constructor runs.
        auto handler = i.handler;
        connect(a, &QAction::triggered, this, [this, w, handler] { forward([w, handler] { (w->*handler)(); }); });
    }
    // Access keys are assigned once every action exists, so all of them are included.
    assignAccessKeys(menus());
}

void registerPayableViews(QtUi& ui)
{
    // The payables detail and movement windows reuse the receivables controllers and views.
    ui.registerView(shell::win::kCxPDetalle, viewOf<receivables::AccountWindow, AccountView>());
    ui.registerView(shell::win::kCxPagar, viewOf<receivables::MovementWindow, MovementView>());
    ui.registerView(shell::win::kConsultaCuePagar, viewOf<payables::TFormaConsultaCuePagar, CuePagarView>());
}

} // namespace gui
