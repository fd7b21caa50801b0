// Kaldex on the desktop: reads the start-up file, creates every window in the fixed order and
// runs the main window until it closes.
#include "program/screenshot.h"
#include "program/views.h"
#include "program/windows.h"
#include "shell/keys.h"
#include "shell/qtui.h"
#include "shell/translations.h"
#include "shell/view.h"
#include "store/transaction.h"

#include "base/clock.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "program/principal.h"
#include "shell/registry.h"
#include "shell/routines.h"
#include "shell/session.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QSplashScreen>

#include <cstdio>
#include <exception>

namespace {

// TFormaElipse: a borderless ellipse with the program's name while the windows are created.
QPixmap splashPicture()
{
    QPixmap picture(550, 240);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF ellipse(0, 40, 550, 160);
    QLinearGradient fill(ellipse.topLeft(), ellipse.bottomLeft());
    fill.setColorAt(0, QColor(30, 70, 140));
    fill.setColorAt(1, QColor(10, 30, 70));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawEllipse(ellipse);
    p.setPen(Qt::white);
    QFont title("Liberation Sans", 36, QFont::Bold);
    p.setFont(title);
    p.drawText(QRectF(0, 60, 550, 80), Qt::AlignCenter, "Kaldex");
    p.setFont(QFont("Liberation Sans", 13));
    p.drawText(QRectF(0, 130, 550, 40), Qt::AlignCenter, QString::fromUtf8("Administración y Facturación"));
    return picture;
}

int usage()
{
    std::fprintf(stderr, "Uso: kaldex [--ini ARCHIVO]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Kaldex");
    gui::installSpanishTranslations(application);

    std::string iniPath = config::defaultStartupPath();
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size())
            iniPath = gui::ss(args[++i]);
        else
            return usage();
    }

    QSplashScreen splash(splashPicture());
    splash.setMask(QRegion(QRect(0, 40, 550, 160), QRegion::Ellipse));
    splash.show();
    QApplication::processEvents();

    // Every multi-record change of the company runs all or nothing over this file system.
    store::TransactionalFileSystem transactional(base::FileSystem::real());
    base::FileSystem& fs = transactional;
    // The program works from its program folder, as a desktop shortcut would start it.
    std::string folder = shell::startingFolder(fs, iniPath, base::currentDirectory());
    QDir::setCurrent(gui::qs(folder));

    gui::QtUi ui(fs);
    gui::registerViews(ui);
    shell::Session session(fs, ui, base::Clock::system(), iniPath, folder);
    try {
        gui::KeyTranslator::install();
        program::installWindows(session);
    } catch (const std::exception& e) {
        splash.close();
        shell::showMessage(ui, e.what());
        return 1;
    }

    if (QString folder = qEnvironmentVariable("KALDEX_SCREENSHOT"); !folder.isEmpty())
        gui::startScreenshotTour(folder, qEnvironmentVariable("KALDEX_SCREENSHOT_KEY", "admin"),
                                 qEnvironmentVariable("KALDEX_SCREENSHOT_ADMIN", "admin"));

    program::TFormaPrincipal& main = program::mainWindow(session);
    main.visible = true;
    ui.show(main);
    // Not finish(): waiting there for the main window would run its activation, and with it the
    // modal company screen, before the event loop starts.
    splash.close();
    return QApplication::exec();
}
