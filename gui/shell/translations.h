#pragma once
// The Qt's own texts (standard dialogs, the editors' right-button menu) in Spanish, as the rest of
// the program.
class QCoreApplication;

namespace gui {

// Loads Qt's Spanish translations from its translations folder and installs them on the
// application. False when they are not installed (Debian's qt6-translations-l10n): the standard
// texts then stay in English.
bool installSpanishTranslations(QCoreApplication& application);

} // namespace gui
