/*
 * Installs Qt's own Mexican Spanish catalogues, "qtbase" then "qt", on the application, and
 * returns true when at least one of them loaded and installed.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace gui {

bool installSpanishTranslations(QCoreApplication& application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Mexican Spanish falls back to the Spanish files ("qtbase_es.qm").
    const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    bool loaded = false;
    for (const char* catalogue : {"qtbase", "qt"}) {
        auto* translator = new QTranslator(&application);
        if (translator->load(spanish, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            loaded = true;
        } else {
            // A translator that failed to load or install is deleted here rather than left as a
            // child of the application.
            delete translator;
        }
    }
    return loaded;
}

} // namespace gui
