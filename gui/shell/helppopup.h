#pragma once
// The button-help popup "Ayuda en Linea": the two lines of a topic of \ayuda\describe.des,
// shown just below and beside the button; any key or click closes it.
#include <QFrame>

namespace shell {
class Session;
}

namespace gui {

class HelpPopup : public QFrame
{
    Q_OBJECT
public:
    HelpPopup(const QString& title, const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// Shows the popup of `topic` at `anchor`; a missing file is reported through the session. Returns
// the popup, or null when nothing was shown.
HelpPopup* showButtonHelp(shell::Session& session, int topic, QWidget* anchor);

} // namespace gui
