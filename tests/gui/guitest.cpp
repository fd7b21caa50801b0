/*
 * Implements the shared harness: one QApplication for the whole test program, a ModalScript that
 * answers modal windows from a 10 ms timer, and GuiHarness, which builds a temporary installation
 * and a session with the real views registered. A test queues scripts with expect before the call
 * that opens a modal. poll matches the top modal window against the front of the queue by object
 * name and runs the action from a single-shot timer. A modal left unmatched for about a second
 * fails the test and is closed, and the destructor fails it when expected windows never came.
 */
#include "guitest.h"
#include "program/views.h"
#include "program/windows.h"

#include "shell/keys.h"
#include "shell/translations.h"
#include "shell/windownames.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdlib>

QApplication& application()
{
    // Built once, on the first call, and never deleted, so every harness and script in the program
    // shares it.
    static QApplication* app = [] {
        // Without a display the windows get one screen the size of the smallest the program is
        // used on (a 1366×768 laptop), so what must fit on it is checked.
        QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty() || platform == "offscreen") {
            // Static so the screen file stays on disk for as long as the offscreen platform may
            // read it.
            static QTemporaryFile screens(QDir::tempPath() + "/kaldex-screens-XXXXXX.json");
            if (screens.open()) {
                screens.write(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
                screens.flush();
                // With configfile the offscreen platform takes its screens from that JSON; if the
                // file cannot be opened, plain offscreen with its default screen is used.
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
            } else {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
        }
        // Static because QApplication keeps references to argc and argv for its whole lifetime.
        static int argc = 1;
        static char name[] = "test_gui";
        static char* argv[] = {name, nullptr};
        auto* a = new QApplication(argc, argv);
        gui::installSpanishTranslations(*a);
        gui::KeyTranslator::install();
        return a;
    }();
    return *app;
}

ModalScript::ModalScript() : QObject(&application())
{
    // poll runs every 10 ms, so 100 ticks of one unmatched window make about a second.
    m_timer = startTimer(10);
}

ModalScript::~ModalScript()
{
    killTimer(m_timer);
    EXPECT_TRUE(m_queue.empty()) << "a modal window that was expected never came: "
                                 << m_queue.front().first.toStdString();
}

void ModalScript::expect(const QString& objectName, std::function<void(QWidget*)> action)
{
    m_queue.emplace_back(objectName, std::move(action));
}

void ModalScript::expectMessage(QStringList* texts)
{
    expect("Mensaje", [texts](QWidget* box) {
        texts->append(box->findChild<QLabel*>("Texto")->text());
        box->findChild<QPushButton*>("BotonAceptar")->click();
    });
}

void ModalScript::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (!m_queue.empty() && m_queue.front().first == modal->objectName()) {
        // The action is moved out and popped before it runs, so a modal it opens itself is matched
        // against the next script in the queue.
        auto action = std::move(m_queue.front().second);
        m_queue.pop_front();
        m_stranger = nullptr;
        // From a timer of its own: the action may open a modal window of its own, and this poll
        // must keep running meanwhile.
        QTimer::singleShot(0, modal, [modal, action] { action(modal); });
        return;
    }
    // A new unmatched modal restarts the count; only the same window seen again keeps counting.
    if (modal != m_stranger) {
        m_stranger = modal;
        m_strangerTicks = 0;
        return;
    }
    // A window already answered may still be on its way out; anything else left for a second is
    // a window nobody expected.
    if (++m_strangerTicks == 100) {
        QString text;
        if (auto* label = modal->findChild<QLabel*>("Texto"))
            text = label->text();
        ADD_FAILURE() << "unexpected modal window " << modal->objectName().toStdString() << " " << text.toStdString();
        modal->close();
    }
}

GuiHarness::GuiHarness(const fixtures::InstallOptions& options)
    : inst((application(), fixtures::makeInstallation(dir.path(), options))), ui(base::FileSystem::real()),
      session(base::FileSystem::real(), ui, clock, inst.iniPath, inst.programFolder)
{
    gui::registerViews(ui);
    program::installWindows(session);
}

GuiHarness::~GuiHarness()
{
    // Views go before the controllers they show.
    if (main)
        main->hide();
}

void GuiHarness::start(const QString& key)
{
    modals.expect(shell::win::kEmpresas, [key](QWidget* w) { typeAndEnter(w, "Clave", key); });
    showMain();
}

void GuiHarness::showMain()
{
    controller().visible = true;
    ui.show(controller());
    main = qobject_cast<gui::MainWindowView*>(ui.mainWidget());
    ASSERT_NE(main, nullptr);
    // Returns once every queued script has run and no modal is left, or fails after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return modals.done() && !QApplication::activeModalWidget(); }, 5000));
}

void GuiHarness::activateMain()
{
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
}

void typeAndEnter(QWidget* window, const char* field, const QString& text)
{
    auto* edit = window->findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field;
    edit->setFocus();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QWidget* visibleTopLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}
