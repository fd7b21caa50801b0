#include "screenshot.h"
#include "shell/windownames.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>

namespace gui {

namespace {
class Tour : public QObject
{
public:
    Tour(const QString& folder, const QString& key, const QString& adminKey)
        : QObject(qApp), m_folder(folder), m_key(key), m_adminKey(adminKey)
    {
        QDir().mkpath(folder);
        connect(&m_tick, &QTimer::timeout, this, &Tour::step);
        m_tick.start(250);
        QTimer::singleShot(30000, this, [] {
            std::fprintf(stderr, "La captura de pantallas no terminó\n");
            QCoreApplication::exit(1);
        });
    }

private:
    static QMainWindow* mainWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == shell::win::kPrincipal)
                return qobject_cast<QMainWindow*>(w);
        return nullptr;
    }

    static QWidget* shown(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    }

    // Opens a module window from the main window's command, as its menu item does.
    static void trigger(QMainWindow* main, const char* command)
    {
        QTimer::singleShot(0, main, [main, command] {
            if (auto* action = main->findChild<QAction*>(command))
                action->trigger();
        });
    }

    // Types as the person does, so the screen forwards every key to its controller.
    static void type(QWidget* field, const QString& text)
    {
        field->setFocus();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
        }
        // Posted: the key runs the screen's command, which may wait in a modal box, and this
        // tour must be free to answer it.
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }

    void save(QWidget* w, const char* name)
    {
        QString path = QDir(m_folder).filePath(name);
        if (!w->grab().save(path))
            std::fprintf(stderr, "No se pudo guardar %s\n", qPrintable(path));
    }

    void step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        QString shown = modal ? modal->objectName() : QString();
        if (shown == "Mensaje") { // the file check of a small installation may report files
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(modal, &enter);
            return;
        }
        QMainWindow* main = mainWindow();
        switch (m_stage) {
        case 0:
            if (shown == shell::win::kEmpresas) {
                save(modal, "empresa.png");
                type(modal->findChild<QLineEdit*>("Clave"), m_key);
                ++m_stage;
            }
            break;
        case 1:
            if (!modal && main && main->menuBar()->isEnabled()) {
                save(main, "principal.png");
                ++m_stage;
                // The command waits in the settings dialog; start it from the event loop.
                QTimer::singleShot(0, main, [main] {
                    if (auto* general = main->findChild<QAction*>("General1"))
                        general->trigger();
                });
            }
            break;
        case 2:
            if (shown == shell::win::kAdministrador) {
                type(modal->findChild<QLineEdit*>("Clave"), m_adminKey);
                ++m_stage;
            }
            break;
        case 3:
            if (shown == shell::win::kConfiguracionGeneral) {
                save(modal, "configuracion.png");
                modal->close();
                ++m_stage;
            }
            break;
        case 4:
            if (!modal && main) {
                trigger(main, "Clientes1");
                ++m_stage;
            }
            break;
        case 5:
        case 9:
            // One tick for the catalogue window to be painted with its record.
            if (!modal && Tour::shown(m_stage == 5 ? shell::win::kClientes : shell::win::kVendedor))
                ++m_stage;
            break;
        case 6:
            if (QWidget* w = Tour::shown(shell::win::kClientes)) {
                save(w, "clientes.png");
                // The contacts of the customer on screen wait in their modal grid.
                QTimer::singleShot(0, w, [w] {
                    if (auto* contactos = w->findChild<QAction*>("SpeedButton1"))
                        contactos->trigger();
                });
                ++m_stage;
            }
            break;
        case 7:
            if (shown == shell::win::kContactos) {
                save(modal, "contactos.png");
                modal->close();
                ++m_stage;
            }
            break;
        case 8:
            if (QWidget* w = Tour::shown(shell::win::kClientes); w && !modal) {
                w->close();
                trigger(main, "Vendedores1");
                ++m_stage;
            }
            break;
        case 10:
            if (QWidget* w = Tour::shown(shell::win::kVendedor)) {
                save(w, "vendedores.png");
                w->close();
                ++m_stage;
            }
            break;
        case 11:
            if (!modal && main) {
                trigger(main, "Proveedores1");
                ++m_stage;
            }
            break;
        case 12:
            // One tick for the supplier window to be painted with its record.
            if (!modal && Tour::shown(shell::win::kProveedo))
                ++m_stage;
            break;
        case 13:
            if (QWidget* w = Tour::shown(shell::win::kProveedo)) {
                save(w, "proveedores.png");
                // The purchases chart of the supplier on screen, on the window's second page.
                if (auto* grafica = w->findChild<QAction*>("Grafica1"))
                    grafica->trigger();
                ++m_stage;
            }
            break;
        case 14:
            // One tick for the chart to be painted.
            ++m_stage;
            break;
        case 15:
            if (QWidget* w = Tour::shown(shell::win::kProveedo)) {
                save(w, "proveedores-grafica.png");
                w->close();
                ++m_stage;
            }
            break;
        case 16:
            if (!modal && main) {
                trigger(main, "Producto1");
                ++m_stage;
            }
            break;
        case 17:
            // One tick for the product window to be painted with its record.
            if (!modal && Tour::shown(shell::win::kInventario))
                ++m_stage;
            break;
        case 18:
            if (QWidget* w = Tour::shown(shell::win::kInventario)) {
                save(w, "productos.png");
                w->close();
                ++m_stage;
            }
            break;
        case 19:
            if (!modal && main) {
                trigger(main, "ReindexaTodo1");
                ++m_stage;
            }
            break;
        case 20:
            // The maintenance screen with its working lists (F12) after its check on showing.
            if (shown == shell::win::kReindexaTodo) {
                QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
                QCoreApplication::sendEvent(modal, &f12);
                ++m_stage;
            }
            break;
        case 21:
            if (shown == shell::win::kReindexaTodo) {
                save(modal, "mantenimiento.png");
                modal->close();
                ++m_stage;
            }
            break;
        default:
            if (!modal && main) {
                m_tick.stop();
                main->close();
            }
            break;
        }
    }

    QString m_folder;
    QString m_key;
    QString m_adminKey;
    QTimer m_tick;
    int m_stage = 0;
};
} // namespace

void startScreenshotTour(const QString& folder, const QString& key, const QString& adminKey)
{
    new Tour(folder, key, adminKey);
}

} // namespace gui
