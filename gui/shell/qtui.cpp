#include "qtui.h"

#include "colors.h"
#include "helpviewer.h"
#include "printing.h"
#include "view.h"

#include "base/fs.h"
#include "base/path.h"
#include "formats/dato.h"
#include "formats/interpreter.h"
#include "shell/routines.h"
#include "shell/window.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/windownames.h"

#include <algorithm>

namespace gui {

QtUi::QtUi(base::FileSystem& fs) : m_fs(fs)
{}

QtUi::~QtUi()
{
    while (!m_views.empty())
        m_views.pop_back();
}

void QtUi::registerView(const std::string& className, ViewFactory factory)
{
    m_factories[className] = std::move(factory);
}

View* QtUi::makeView(shell::Window& window)
{
    auto it = m_factories.find(window.className());
    if (it != m_factories.end())
        if (View* view = it->second(window, *this))
            return view;
    return new PlaceholderView(window, *this);
}

View* QtUi::viewOf(const shell::Window& window) const
{
    for (const auto& [w, view] : m_views)
        if (w == &window)
            return view.get();
    return nullptr;
}

QWidget* QtUi::mainWidget() const
{
    for (const auto& [window, view] : m_views)
        if (window->className() == shell::win::kPrincipal)
            return view->widget();
    return nullptr;
}

QWidget* QtUi::dialogParent() const
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // A window shown beside the main one (a catalogue) owns the boxes of its commands.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return mainWidget();
}

namespace {
// Runs a modal dialog, then gives the activation back to the window it was opened from once the
// dialog is gone (without a window manager, as under the offscreen platform, none would be).
void execReturning(QDialog& dialog, QWidget* openedFrom)
{
    QPointer<QWidget> opener = openedFrom;
    dialog.exec();
    QTimer::singleShot(0, qApp, [opener] {
        if (opener && opener->isVisible() && !QApplication::activeModalWidget())
            opener->activateWindow();
    });
}
} // namespace

namespace {
// Stored texts end lines with CR (the collected file-check message) or CR LF.
QString displayText(const std::string& text)
{
    QString s = qs(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The width a window manager needs to show a box's whole title: the caption (title fonts run
// larger and bolder) beside the icon and the three buttons of the title bar.
int titleWidth(const QWidget& box, const QString& caption)
{
    int button = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    return box.fontMetrics().horizontalAdvance(caption) * 5 / 4 + 4 * button;
}
} // namespace

int QtUi::askButtons(const QString& objectName, const QString& caption, const QString& text,
                     const std::vector<QString>& answers, int escapeAnswer, int defaultAnswer)
{
    QDialog box(dialogParent());
    box.setObjectName(objectName);
    box.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(text, &box);
    label->setObjectName("Texto");
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch();
    int answer = escapeAnswer;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        QString name = "Boton" + QString(answers[i]).remove(QLatin1Char('&'));
        auto* button = new QPushButton(answers[i], &box);
        button->setObjectName(name);
        // Enter presses the button that has the focus (the default one until the person moves),
        // as Tab then Enter must answer what it shows.
        button->setAutoDefault(true);
        int value = static_cast<int>(i) + 1;
        if (value == defaultAnswer) {
            button->setDefault(true);
            button->setFocus();
        }
        connect(button, &QPushButton::clicked, &box, [&box, &answer, value] {
            answer = value;
            box.accept();
        });
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);
    int forTitle = titleWidth(box, caption);
    if (objectName == QLatin1String("Mensaje")) {
        // The box is as wide as its text plus 38 pixels, the text centred between equal margins,
        // unless its title needs more.
        layout->setContentsMargins(19, 12, 19, 12);
        box.setFixedWidth(std::max(widestLine(label->fontMetrics(), text) + 38, forTitle));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    } else {
        box.setMinimumWidth(forTitle);
    }
    execReturning(box, box.parentWidget());
    return answer;
}

void QtUi::message(const std::string& text)
{
    askButtons("Mensaje", "Mensaje", displayText(text), {"&Aceptar"}, 1, 1);
}

void QtUi::beep(int count)
{
    // A hundred plain beeps in a row are one sound to the person.
    if (count > 0)
        QApplication::beep();
}

int QtUi::askSaveChanges()
{
    return askButtons(shell::win::kCerrar, "Cerrar",
                      QString::fromUtf8("¿ Desea guardar los datos introducidos al sistema ?"),
                      {"&Si", "&No", "&Cancelar"}, 3, 1);
}

bool QtUi::confirm(const std::string& text, shell::DefaultAnswer byDefault)
{
    int defaultButton = byDefault == shell::DefaultAnswer::Yes ? 1 : 2;
    return askButtons(shell::win::kAdvertencia, "Advertencia", displayText(text), {QString::fromUtf8("&Sí"), "&No"}, 2,
                      defaultButton) == 1;
}

void QtUi::showModal(shell::Window& window)
{
    if (!window.visible)
        return; // it closed itself while activating
    std::unique_ptr<View> view(makeView(window));
    auto* dialog = qobject_cast<QDialog*>(view->widget());
    if (!dialog) {
        view = std::make_unique<PlaceholderView>(window, *this);
        dialog = static_cast<QDialog*>(view->widget());
    }
    // A modal window belongs to the window it was opened from, and closing it returns there.
    QWidget* opener = dialogParent();
    if (opener && opener != dialog && opener != dialog->parentWidget())
        dialog->setParent(opener, dialog->windowFlags());
    m_modal.emplace_back(&window, view.get());
    view->refresh();
    execReturning(*dialog, opener);
    m_modal.pop_back();
    window.visible = false;
}

void QtUi::show(shell::Window& window)
{
    View* view = viewOf(window);
    if (!view) {
        view = makeView(window);
        m_views.emplace_back(&window, view);
    }
    view->refresh();
    QWidget* w = view->widget();
    w->show();
    w->raise();
    w->activateWindow();
}

void QtUi::windowClosed(shell::Window& window)
{
    for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it)
        if (it->first == &window) {
            static_cast<QDialog*>(it->second->widget())->done(QDialog::Accepted);
            return;
        }
    if (View* view = viewOf(window))
        view->closedByController();
}

void QtUi::refresh(shell::Window& window)
{
    for (auto& [w, view] : m_modal)
        if (w == &window)
            view->refresh();
    if (View* view = viewOf(window))
        view->refresh();
}

std::optional<std::string> QtUi::chooseColor(const std::string& current)
{
    QColorDialog dialog(colorFromName(current), dialogParent());
    dialog.setObjectName("Color");
    dialog.setWindowTitle("Color");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return colorName(dialog.selectedColor());
}

void QtUi::choosePrinter()
{
    QPrinter printer;
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    QPrintDialog dialog(&printer, dialogParent());
    dialog.setWindowTitle("Impresora");
    if (dialog.exec() == QDialog::Accepted)
        m_printerName = printer.printerName();
}

// The data-entry dialog of the formats, TFormaDato ("Inserta un Dato"): its rules (what a
// numeric entry keeps, the feedback, the value on "Aceptar") are the controller's.
std::string QtUi::enterData(const std::string& prompt, bool numeric)
{
    formats::TFormaDato dato(prompt, numeric);
    QDialog dialog(dialogParent());
    dialog.setObjectName(shell::win::kDato);
    dialog.setWindowTitle(qs(dato.caption));
    auto* label = new QLabel(qs(dato.Label1), &dialog);
    label->setObjectName("Label1");
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName("EditDato");
    auto* feedback = new QLabel(&dialog);
    feedback->setObjectName("Label2");
    auto* accept = new QPushButton("Aceptar", &dialog);
    accept->setObjectName("BotonAceptar");
    accept->setDefault(true);
    QObject::connect(edit, &QLineEdit::textEdited, &dialog, [&dato, edit, feedback](const QString& text) {
        dato.EditDatoChange(ss(text));
        if (edit->text() != qs(dato.EditDato))
            edit->setText(qs(dato.EditDato));
        feedback->setText(qs(dato.Label2));
    });
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(feedback);
    layout->addWidget(accept);
    dialog.exec();
    // The format reads the entry as "Aceptar" leaves it, however the box was closed.
    dato.EditDato = ss(edit->text());
    dato.AceptarClick();
    return dato.value();
}

QString externalProgram(const std::string& program)
{
    if (base::equalsIgnoreCase(program, "calc.exe")) {
        for (const char* calculator : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
            QString path = QStandardPaths::findExecutable(calculator);
            if (!path.isEmpty())
                return path;
        }
        return {};
    }
    QFileInfo file(qs(base::nativePath(program)));
    if (file.isFile() && file.isExecutable())
        return file.absoluteFilePath();
    return QStandardPaths::findExecutable(qs(program));
}

bool QtUi::startProgram(const std::string& program)
{
    QString path = externalProgram(program);
    return !path.isEmpty() && QProcess::startDetached(path, {});
}

bool QtUi::startCompanion(const std::string& name, const std::vector<std::string>& arguments)
{
    // Only the program shipped beside this one: a name is never looked up on the search path,
    // and the arguments reach it as a list, so no text of a record can become a command.
    QFileInfo file(QDir(QCoreApplication::applicationDirPath()).filePath(qs(name)));
    if (!file.isFile() || !file.isExecutable())
        return false;
    QStringList list;
    for (const std::string& a : arguments)
        list << qs(a);
    return QProcess::startDetached(file.absoluteFilePath(), list);
}

void QtUi::showHelp(const shell::HelpDocument& document)
{
    if (!m_helpViewer)
        m_helpViewer = std::make_unique<HelpViewer>();
    m_helpViewer->showDocument(document);
}

void QtUi::progress(int position, int maximum, const std::string& caption)
{
    if (maximum <= 0) {
        delete m_progress;
        return;
    }
    if (!m_progress) {
        m_progress = new QProgressDialog(dialogParent());
        m_progress->setObjectName(shell::win::kProgreso);
        m_progress->setCancelButton(nullptr);
        m_progress->setMinimumDuration(0);
        m_progress->setWindowModality(Qt::ApplicationModal);
    }
    m_progress->setWindowTitle(qs(caption));
    m_progress->setLabelText(qs(caption));
    m_progress->setRange(0, maximum);
    // A modal progress dialog paints itself while the work runs in the command.
    m_progress->setValue(std::clamp(position, 0, maximum));
}

shell::PrintTarget QtUi::choosePrintTarget(const std::string& document)
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (m_pdfFolder.isEmpty()) {
        m_pdfFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (m_pdfFolder.isEmpty() || !QDir(m_pdfFolder).exists())
            m_pdfFolder = QDir::homePath();
    }
    // The document's name is the file's, without what a file name cannot hold.
    QString name = qs(document);
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    PrintTargetDialog dialog(*m_printer, m_printerName, QDir(m_pdfFolder).filePath(name + ".pdf"), dialogParent());
    execReturning(dialog, dialog.parentWidget());
    shell::PrintTarget target = dialog.target();
    if (target.kind == shell::PrintTarget::Kind::Printer)
        m_printerName = qs(target.printer);
    else if (target.kind == shell::PrintTarget::Kind::Pdf)
        m_pdfFolder = QFileInfo(qs(target.pdfPath)).absolutePath();
    return target;
}

std::unique_ptr<shell::Canvas> QtUi::printCanvas(const shell::PrintTarget& target)
{
    if (target.kind == shell::PrintTarget::Kind::Pdf)
        return PrintOutput::toPdf(target.pdfPath);
    return PrintOutput::toPrinter(target.printer, m_printer.get());
}

bool QtUi::showPreview(const std::string& previewFile, const std::string& programFolder)
{
    BitmapReader bitmaps = [this, programFolder](const std::string& name) {
        try {
            std::string path = formats::bitmapPath(m_fs, programFolder, name);
            if (!name.empty() && m_fs.exists(path) && !m_fs.isDirectory(path))
                return m_fs.readAll(path);
        } catch (const std::exception&) {
            // An unreadable bitmap leaves its place empty.
        }
        return std::string();
    };
    PreviewDialog dialog(formats::readPreviewFile(m_fs, previewFile), bitmaps, dialogParent());
    execReturning(dialog, dialog.parentWidget());
    return dialog.result() == QDialog::Accepted;
}

std::optional<std::string> QtUi::chooseFile(const std::string& caption, const std::string& folder,
                                            const std::string& pattern)
{
    // Files copied from other systems often have their names in capitals.
    QString patterns = qs(pattern) + " " + qs(pattern).toUpper();
    QFileDialog dialog(dialogParent(), qs(caption), qs(folder),
                       QStringLiteral("Formatos (%1);;Todos los archivos (*)").arg(patterns));
    dialog.setObjectName(QStringLiteral("ElegirArchivo"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    execReturning(dialog, dialog.parentWidget());
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ss(dialog.selectedFiles().front());
}

} // namespace gui
