#pragma once
// The person's side of shell::Ui on Qt Widgets: the "Mensaje" box, the "Cerrar" prompt,
// confirmations, the common dialogs, and the views of the controllers' windows.
#include "shell/ui.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QPrinter;
class QProgressDialog;
class QWidget;

namespace base {
class FileSystem;
}

namespace gui {

class View;
class HelpViewer;

using ViewFactory = std::function<View*(shell::Window&, class QtUi&)>;

// The factory of a view class for a controller class; a window of another class (a stand-in)
// gets none.
template <typename Controller, typename ViewClass> ViewFactory viewOf()
{
    return [](shell::Window& window, QtUi& ui) -> View* {
        auto* controller = dynamic_cast<Controller*>(&window);
        return controller ? new ViewClass(*controller, ui) : nullptr;
    };
}

class QtUi : public QObject, public shell::Ui
{
    Q_OBJECT
public:
    explicit QtUi(base::FileSystem& fs);
    ~QtUi() override;

    void message(const std::string& text) override;
    void beep(int count) override;
    int askSaveChanges() override;
    bool confirm(const std::string& text, shell::DefaultAnswer byDefault) override;
    void showModal(shell::Window& window) override;
    void show(shell::Window& window) override;
    void windowClosed(shell::Window& window) override;
    void refresh(shell::Window& window) override;
    std::optional<std::string> chooseColor(const std::string& current) override;
    void choosePrinter() override;
    bool startProgram(const std::string& program) override;
    bool startCompanion(const std::string& name, const std::vector<std::string>& arguments) override;
    void showHelp(const shell::HelpDocument& document) override;
    std::string enterData(const std::string& prompt, bool numeric) override;
    void progress(int position, int maximum, const std::string& caption) override;
    shell::PrintTarget choosePrintTarget(const std::string& document) override;
    std::unique_ptr<shell::Canvas> printCanvas(const shell::PrintTarget& target) override;
    bool showPreview(const std::string& previewFile, const std::string& programFolder) override;
    std::optional<std::string> chooseFile(const std::string& caption, const std::string& folder,
                                          const std::string& pattern) override;

    // The view of a window class; classes without one get a placeholder view.
    void registerView(const std::string& className, ViewFactory factory);
    // The view showing a window without blocking, or null.
    View* viewOf(const shell::Window& window) const;
    // The parent of the screens: the main window (null until it is shown).
    QWidget* mainWidget() const;
    // The parent of message boxes and common dialogs: the modal window on top, else the main
    // window.
    QWidget* dialogParent() const;
    // The printer the person chose in the printer dialog ("" = the system's default).
    const QString& printerName() const { return m_printerName; }

    // The box the three prompts share; `answers` are the button captions, the result is the
    // 1-based button pressed, or `escapeAnswer` for Escape and the window's close button.
    int askButtons(const QString& objectName, const QString& caption, const QString& text,
                   const std::vector<QString>& answers, int escapeAnswer, int defaultAnswer);

private:
    View* makeView(shell::Window& window);

    base::FileSystem& m_fs;
    std::map<std::string, ViewFactory> m_factories;
    // Views of windows shown without blocking, in creation order (screens are children of the
    // main window's view, the first one, so they go first).
    std::vector<std::pair<const shell::Window*, std::unique_ptr<View>>> m_views;
    std::vector<std::pair<const shell::Window*, View*>> m_modal; // modal views, innermost last
    std::unique_ptr<HelpViewer> m_helpViewer;
    QPointer<QProgressDialog> m_progress;
    QString m_printerName;
    // What the printer's own dialog set up last (paper, copies), kept for the next printout.
    std::unique_ptr<QPrinter> m_printer;
    QString m_pdfFolder; // where the last PDF file went
};

// The executable that stands for an external program of the original design ("calc.exe" is the
// first calculator installed); "" when there is none.
QString externalProgram(const std::string& program);

} // namespace gui
