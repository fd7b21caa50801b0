#include "mainwindow.h"

#include "shell/helppopup.h"
#include "shell/keys.h"
#include "shell/qtui.h"

#include "program/principal.h"
#include "shell/session.h"
#include "shell/windownames.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace gui {

MainWindowView::MainWindowView(program::TFormaPrincipal& controller, QtUi& ui)
    : View(controller, ui), m_main(controller), m_toolbar(new QToolBar("Botones", this)),
      m_companyLabel(new QLabel(this)), m_userLabel(new QLabel(this))
{
    setObjectName(shell::win::kPrincipal);
    m_toolbar->setObjectName("BarraBotones");
    m_toolbar->setMovable(false);
    // No menu of toolbars to hide: the toolbar is part of the window.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(m_toolbar);
    buildCommands();
    assignAccessKeys(menuBar());

    auto* central = new QWidget(this);
    central->setObjectName("Fondo");
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel("Kaldex", central);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 3);
    big.setBold(true);
    title->setFont(big);
    auto* subtitle = new QLabel(QString::fromUtf8("Administración y Facturación"), central);
    layout->addStretch();
    layout->addWidget(title, 0, Qt::AlignCenter);
    layout->addWidget(subtitle, 0, Qt::AlignCenter);
    layout->addStretch();
    setCentralWidget(central);

    m_companyLabel->setObjectName("EstadoEmpresa");
    m_userLabel->setObjectName("Usuario");
    statusBar()->addWidget(m_companyLabel, 1);
    statusBar()->addPermanentWidget(m_userLabel);
    resize(1120, 640);
}

QMenu* MainWindowView::menuFor(const QString& path)
{
    // "Ventas/Cuent. por Cobrar" is a submenu of "Ventas"; menus appear in the order of the table.
    QMenu* menu = nullptr;
    QString sofar;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        sofar = sofar.isEmpty() ? part : sofar + "/" + part;
        QString name = "Menu" + sofar;
        QMenu* next = menu ? menu->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly)
                           : menuBar()->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
        if (!next) {
            next = menu ? menu->addMenu(part) : menuBar()->addMenu(part);
            next->setObjectName(name);
        }
        menu = next;
    }
    return menu;
}

void MainWindowView::buildCommands()
{
    std::vector<const program::MainCommand*> buttons;
    for (const program::MainCommand& c : program::mainCommands()) {
        QString menuPath = QString::fromUtf8(c.menu);
        QAction* action = menuFor(menuPath)->addAction(QString::fromUtf8(c.caption));
        action->setObjectName(QString::fromLatin1(c.handler).chopped(5)); // "Clientes1"
        QString tip = menuPath.replace(QLatin1Char('/'), QLatin1String(" > ")) + " > " + QString::fromUtf8(c.caption);
        if (*c.shortcut) {
            action->setShortcut(QKeySequence::fromString(QString::fromLatin1(c.shortcut), QKeySequence::PortableText));
            // As in the original program, the main window's shortcuts work from every screen
            // that is not blocked by a modal one.
            action->setShortcutContext(Qt::ApplicationShortcut);
            tip += " (" + action->shortcut().toString(QKeySequence::NativeText) + ")";
        }
        action->setToolTip(tip);
        auto run = c.run;
        connect(action, &QAction::triggered, this, [this, run] { runCommand(run); });
        m_commands.push_back(action);
        if (*c.button)
            buttons.push_back(&c);
    }
    // The buttons stand in the order of their help topics (110 Empresa .. 121 XCompra), Salir last.
    std::stable_sort(buttons.begin(), buttons.end(), [](const program::MainCommand* a, const program::MainCommand* b) {
        return (a->helpTopic ? a->helpTopic : 1000) < (b->helpTopic ? b->helpTopic : 1000);
    });
    for (const program::MainCommand* c : buttons) {
        QAction* action = command(QString::fromLatin1(c->handler));
        m_toolbar->addAction(action);
        QWidget* button = m_toolbar->widgetForAction(action);
        button->setObjectName(QString::fromLatin1(c->button));
        if (c->helpTopic > 0) {
            int topic = c->helpTopic;
            onRightButton(button, [this, topic, button] { showButtonHelp(session(), topic, button); });
        }
    }
}

void MainWindowView::runCommand(void (program::TFormaPrincipal::*handler)())
{
    // A member, not a lambda inside the connected one: GCC 12's UBSan takes the view captured by
    // a lambda within a lambda for an object with an invalid vptr and stops the program.
    forward(std::bind(handler, &m_main));
}

QAction* MainWindowView::command(const QString& handler) const
{
    QString name = handler.endsWith(QLatin1String("Click")) ? handler.chopped(5) : handler;
    for (QAction* a : m_commands)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void MainWindowView::refresh()
{
    setWindowTitle(qs(m_main.caption));
    // The window itself stays enabled: the company screen is its child and must take input.
    menuBar()->setEnabled(m_main.enabled);
    m_toolbar->setEnabled(m_main.enabled);
    for (QAction* a : m_commands)
        a->setEnabled(m_main.enabled);
    const shell::LoginState& login = session().login;
    if (m_main.enabled && login.company > 0)
        m_companyLabel->setText(QString("Empresa %1: %2").arg(login.company).arg(qs(login.companyName)));
    else
        m_companyLabel->setText("Sin empresa abierta");
    if (!m_main.enabled)
        m_userLabel->setText(QString());
    else if (m_main.usuario.empty())
        m_userLabel->setText("Sin usuario (clave de la empresa)");
    else
        m_userLabel->setText("Usuario " + qs(m_main.usuario));
}

void MainWindowView::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    // After the window is on screen: the activation shows the company screen modally.
    QTimer::singleShot(0, this, [this] { forward([this] { m_main.FormActivate(); }); });
}

void MainWindowView::closeEvent(QCloseEvent* event)
{
    if (!m_main.ended)
        forward([this] { m_main.FormClose(); });
    event->accept();
}

} // namespace gui
