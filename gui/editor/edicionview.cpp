/*
 * One dialog with two panels, only one shown at a time as isEditor() says: an editor for a
 * format's text, with syntax colours, a field list and a live preview beside it, and a viewer of
 * the printed pages with zoom, notes, image saving and printing. Typing goes to the controller
 * through CodigoChange and restarts a single-shot timer; when it fires, the live preview runs if a
 * table and a document have been chosen. Pages are drawn by previewPage from the controller's
 * records at a given resolution, reading bitmaps through the session's file system. refresh()
 * writes the controller's state into the widgets with m_refreshing raised, so the change signals
 * it causes are not sent back.
 */
#include "edicionview.h"

#include "shell/keys.h"
#include "shell/printing.h"
#include "shell/qtui.h"

#include "base/fs.h"
#include "formats/interpreter.h"
#include "shell/session.h"
#include "shell/windownames.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace gui {

namespace {

// The resolution of the viewer's sheet at zoom 1: a letter page fits a laptop screen's width.
constexpr double kSheetDots = 80.0;
// The live preview's sheet beside the text.
constexpr double kLiveDots = 56.0;

QColor kindColour(formats::SyntaxKind kind)
{
    // Each kind of command has a fixed colour; Plain and any other value give black.
    switch (kind) {
    case formats::SyntaxKind::Field:
        return QColor(0, 0, 192);
    case formats::SyntaxKind::Section:
        return QColor(128, 0, 128);
    case formats::SyntaxKind::Keyword:
        return QColor(0, 120, 0);
    case formats::SyntaxKind::Condition:
        return QColor(176, 80, 0);
    case formats::SyntaxKind::Plain:
        break;
    }
    return Qt::black;
}

} // namespace

// Colours the command of each line as the controller classified it ("Verifica Sintaxis"), and
// marks the lines the live preview found at fault.
class FormatHighlighter : public QSyntaxHighlighter
{
public:
    // Attached to the editor's document, it colours blocks as they change and on every
    // rehighlight().
    FormatHighlighter(formats::TFormaEdicion& window, QTextDocument* document)
        : QSyntaxHighlighter(document), m_window(window)
    {}

protected:
    void highlightBlock(const QString& text) override
    {
        // The block number counts from 0 and is the key into both vivoFallidas and sintaxis.
        int line = currentBlock().blockNumber();
        if (m_window.vivoFallidas.count(line)) {
            QTextCharFormat failed;
            failed.setBackground(QColor(255, 205, 205));
            failed.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            failed.setUnderlineColor(Qt::red);
            // The failure format covers the whole line first; the keyword format below starts from
            // format(0), which then already holds this background, so a failed keyword keeps it.
            setFormat(0, text.size(), failed);
        }
        // Lines added since the last check have no entry and stay uncoloured.
        if (line >= static_cast<int>(m_window.sintaxis.size()))
            return;
        const formats::LineSyntax& syntax = m_window.sintaxis[static_cast<std::size_t>(line)];
        if (syntax.kind == formats::SyntaxKind::Plain)
            return;
        std::string utf8 = text.toStdString();
        // The command length is counted in UTF-8 bytes and clamped to the line; converting that
        // prefix back gives its length in QString characters. Example: a command "Sí" is 3 bytes
        // but 2 characters, so 2 characters are coloured.
        int length = static_cast<int>(qs(utf8.substr(0, std::min(syntax.length, utf8.size()))).size());
        QTextCharFormat keyword = format(0);
        keyword.setForeground(kindColour(syntax.kind));
        keyword.setFontWeight(QFont::Bold);
        setFormat(0, length, keyword);
    }

private:
    formats::TFormaEdicion& m_window;
};

EdicionView::EdicionView(formats::TFormaEdicion& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    // Both panels are built once; refresh() only switches which one is visible.
    m_editor = buildEditor();
    m_viewer = buildViewer();
    layout->addWidget(m_editor);
    layout->addWidget(m_viewer);
    resize(1280, 720);
}

QWidget* EdicionView::buildEditor()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelEditor"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    m_editorTools = new QToolBar(panel);
    m_editorTools->setObjectName(QStringLiteral("BarraEditor"));
    // Adds a toolbar action with its object name and tooltip and connects its handler.
    auto command = [this](const char* name, const QString& text, std::function<void()> handler) {
        QAction* action = m_editorTools->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(text);
        connect(action, &QAction::triggered, this, std::move(handler));
        return action;
    };
    command("Nuevo1", QStringLiteral("Nuevo"), [this] { forward([this] { m_window.Nuevo1Click(); }); });
    command("Abrir1", QStringLiteral("Abrir"), [this] { forward([this] { m_window.Abrir1Click(); }); });
    // save() asks for a file name when the controller cannot save to one.
    command("Guardar1", QStringLiteral("Guardar"), [this] { save(); });
    command("GuardarComo1", QStringLiteral("Guardar Como"), [this] {
        // The dialog opens on the current file; an empty path means nothing was chosen and nothing
        // is sent.
        QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Guardar Formato"), qs(m_window.archivo),
                                         QStringLiteral("Formatos (*.fmt)"), nullptr, QFileDialog::DontUseNativeDialog);
        if (!path.isEmpty())
            forward([&] { m_window.GuardarComo(ss(path)); });
    });
    m_editorTools->addSeparator();
    // Cut, copy and paste work on the editor alone; any text they change reaches the controller
    // through textChanged.
    command("BotonCortar", QStringLiteral("Cortar"), [this] { m_code->cut(); });
    command("BotonCopiar", QStringLiteral("Copiar"), [this] { m_code->copy(); });
    command("BotonPegar", QStringLiteral("Pegar"), [this] { m_code->paste(); });
    m_editorTools->addSeparator();
    command("BotonCampos", QStringLiteral("Lista de Campos"),
            [this] { forward([this] { m_window.BotonCamposClick(); }); });
    command("Compilar1", QStringLiteral("Verifica Sintaxis"), [this] {
        forward([this] { m_window.Compilar1Click(); });
        // After the check the controller's sintaxis has changed, so every line is coloured again.
        m_highlighter->rehighlight();
    });
    command("AumentarEditor1", QStringLiteral("Aumentar Editor"),
            [this] { forward([this] { m_window.AumentarEditor1Click(); }); });
    layout->addWidget(m_editorTools);

    auto* split = new QSplitter(Qt::Horizontal, panel);
    split->setObjectName(QStringLiteral("Division"));

    auto* textSide = new QWidget(split);
    auto* textLayout = new QVBoxLayout(textSide);
    textLayout->setContentsMargins(0, 0, 0, 0);
    m_code = new QPlainTextEdit(textSide);
    m_code->setObjectName(QStringLiteral("Codigo"));
    // Without wrapping each block is one line, so block numbers match the controller's line
    // numbers.
    m_code->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    m_code->setFont(mono);
    m_highlighter = new FormatHighlighter(m_window, m_code->document());
    auto* row = new QHBoxLayout;
    m_lineCounter = new QLabel(textSide);
    m_lineCounter->setObjectName(QStringLiteral("lineas"));
    row->addWidget(m_lineCounter);
    row->addStretch();
    textLayout->addWidget(m_code);
    textLayout->addLayout(row);
    m_fields = new QListWidget(textSide);
    m_fields->setObjectName(QStringLiteral("Campos"));
    m_fields->setFont(mono);
    m_fields->setMaximumHeight(180);
    textLayout->addWidget(m_fields);
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { forward([&] { m_window.CamposDblClick(m_fields->row(item)); }); });
    onKeyDown(m_fields, [this](int key) {
        // Only Enter and Escape go to the controller, with the current row; other keys move in the
        // list.
        if (key != vk::kEnter && key != vk::kEscape)
            return false;
        forward([&] { m_window.CamposKeyDown(m_fields->currentRow(), key); });
        return true;
    });

    m_live = new QWidget(split);
    m_live->setObjectName(QStringLiteral("VistaViva"));
    auto* liveLayout = new QVBoxLayout(m_live);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    auto* choose = new QHBoxLayout;
    m_liveTable = new QComboBox(m_live);
    m_liveTable->setObjectName(QStringLiteral("VistaTabla"));
    // Entry 0 stands for no table, so the signal and refresh() shift by one. Example: the first
    // document kind is entry 1 and sends VistaTablaChange(0).
    m_liveTable->addItem(QStringLiteral("(documento)"));
    for (const formats::LiveDocumentKind& kind : formats::liveDocumentKinds())
        m_liveTable->addItem(qs(kind.choice));
    m_liveDocument = new QLineEdit(m_live);
    m_liveDocument->setObjectName(QStringLiteral("VistaDocumento"));
    m_liveDocument->setPlaceholderText(QStringLiteral("Número o clave"));
    m_livePage = new QSpinBox(m_live);
    m_livePage->setObjectName(QStringLiteral("VistaPagina"));
    // Preview pages are counted from 1.
    m_livePage->setMinimum(1);
    choose->addWidget(m_liveTable);
    choose->addWidget(m_liveDocument);
    choose->addWidget(m_livePage);
    liveLayout->addLayout(choose);
    auto* liveScroll = new QScrollArea(m_live);
    m_liveSheet = new QLabel(liveScroll);
    m_liveSheet->setObjectName(QStringLiteral("VistaHoja"));
    liveScroll->setWidget(m_liveSheet);
    // The label keeps the image's own size and the area scrolls over it.
    liveScroll->setWidgetResizable(false);
    liveLayout->addWidget(liveScroll, 1);
    m_liveMessage = new QLabel(m_live);
    m_liveMessage->setObjectName(QStringLiteral("VistaMensaje"));
    m_liveMessage->setWordWrap(true);
    liveLayout->addWidget(m_liveMessage);
    split->addWidget(textSide);
    split->addWidget(m_live);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    m_liveTimer = new QTimer(this);
    m_liveTimer->setObjectName(QStringLiteral("RelojVistaViva"));
    // start() restarts a running timer, so the preview runs kLiveDelay after the last edit, not
    // after each one.
    m_liveTimer->setSingleShot(true);
    m_liveTimer->setInterval(kLiveDelay);
    connect(m_liveTimer, &QTimer::timeout, this, [this] { runLivePreview(); });

    connect(m_code, &QPlainTextEdit::textChanged, this, [this] { textEdited(); });
    connect(m_code, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // setPlainText in refresh() moves the cursor too; that move is not sent. The controller
        // counts lines from 1, hence the + 1.
        if (m_refreshing)
            return;
        call([this] { m_window.PosicionChange(m_code->textCursor().blockNumber() + 1); });
        m_lineCounter->setText(QString::number(m_window.lineas));
    });
    connect(m_liveTable, &QComboBox::activated, this,
            [this](int index) { forward([&] { m_window.VistaTablaChange(index - 1); }); });
    connect(m_liveDocument, &QLineEdit::returnPressed, this,
            [this] { forward([this] { m_window.VistaDocumentoChange(ss(m_liveDocument->text())); }); });
    connect(m_livePage, &QSpinBox::valueChanged, this, [this](int page) {
        // refresh() sets the page; only changes by the user are sent.
        if (!m_refreshing)
            forward([&] { m_window.VistaPaginaChange(page); });
    });
    return panel;
}

QWidget* EdicionView::buildViewer()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelVista"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    m_pages = new QLabel(panel);
    m_pages->setObjectName(QStringLiteral("Pagina"));
    m_page = new QSpinBox(panel);
    m_page->setObjectName(QStringLiteral("NumerodePagina"));
    // 0 may be typed; the controller shows page 1 for it.
    m_page->setMinimum(0);
    auto button = [&](const char* name, const QString& text, const QString& hint) {
        QPushButton* b = makeButton(text, QString::fromLatin1(name), panel);
        b->setToolTip(hint);
        return b;
    };
    QPushButton* larger = button("BotonAumento", QStringLiteral("+"), QStringLiteral("Ampliar la Vista Preliminar"));
    QPushButton* smaller = button("BotonDisminuye", QStringLiteral("-"), QStringLiteral("Reducir la vista Preliminar"));
    m_comment = new QLineEdit(panel);
    m_comment->setObjectName(QStringLiteral("Comentario"));
    m_comment->setPlaceholderText(QStringLiteral("Nota"));
    QPushButton* note = button("BotonNotas", QStringLiteral("Agregar Nota"), QStringLiteral("Agregar Nota"));
    QPushButton* notes = button("SpeedButton2", QStringLiteral("Comentarios"), QStringLiteral("Muestra Comentarios"));
    QPushButton* image = button("SpeedButton1", QStringLiteral("Imagen"), QStringLiteral("Guarda Imagen"));
    QPushButton* print = button("BotonImprime", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir"));
    QPushButton* quit = button("BotonSalir", QStringLiteral("&Salir"), QStringLiteral("Salir"));
    tools->addWidget(m_pages);
    tools->addWidget(m_page);
    tools->addWidget(larger);
    tools->addWidget(smaller);
    tools->addWidget(m_comment, 1);
    tools->addWidget(note);
    tools->addWidget(notes);
    tools->addWidget(image);
    tools->addStretch();
    tools->addWidget(print);
    tools->addWidget(quit);
    layout->addLayout(tools);
    m_scroll = new QScrollArea(panel);
    m_scroll->setObjectName(QStringLiteral("HojaVista"));
    m_sheet = new QLabel(m_scroll);
    m_sheet->setObjectName(QStringLiteral("Hoja"));
    m_sheet->installEventFilter(this);
    m_scroll->setWidget(m_sheet);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_scroll, 1);

    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) {
        if (!m_refreshing)
            forward([&] { m_window.NumerodePaginaChange(page); });
    });
    connect(larger, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonAumentoClick(); }); });
    connect(smaller, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonDisminuyeClick(); }); });
    // The note is stored on each edit without forward(); textEdited is not emitted by refresh()'s
    // setText.
    connect(m_comment, &QLineEdit::textEdited, this, [this](const QString& t) { m_window.Comentario = ss(t); });
    connect(note, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonNotasClick(); }); });
    connect(notes, &QPushButton::clicked, this, [this] { forward([this] { m_window.SpeedButton2Click(); }); });
    connect(image, &QPushButton::clicked, this, [this] { saveImage(); });
    connect(print, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonImprimeClick(); }); });
    connect(quit, &QPushButton::clicked, this, [this] { forward([this] { m_window.BotonSalirClick(); }); });
    return panel;
}

bool EdicionView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sheet && event->type() == QEvent::MouseButtonPress) {
        auto* click = static_cast<QMouseEvent*>(event);
        QPointF at = click->position();
        // The click is passed with the sheet's current size in pixels and consumed, so the label
        // does nothing more with it.
        forward([&] { m_window.SheetClick(at.x(), at.y(), m_sheet->width(), m_sheet->height()); });
        return true;
    }
    return DialogView::eventFilter(watched, event);
}

void EdicionView::reject()
{
    // In editor mode the dialog closes directly; in the viewer, leaving goes through the
    // controller's Salir command.
    if (m_window.isEditor())
        close();
    else
        forward([this] { m_window.BotonSalirClick(); });
}

void EdicionView::save()
{
    bool saved = false;
    // Guardar1Click reports whether it saved. Only when it did not and there is no file name yet
    // is a path asked for; the view is refreshed in every case.
    call([&] { saved = m_window.Guardar1Click(); });
    if (!saved && m_window.archivo.empty()) {
        QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Guardar Formato"), QString(),
                                         QStringLiteral("Formatos (*.fmt)"), nullptr, QFileDialog::DontUseNativeDialog);
        if (!path.isEmpty())
            call([&] { m_window.GuardarComo(ss(path)); });
    }
    refresh();
}

void EdicionView::textEdited()
{
    if (m_refreshing)
        return;
    // Read before CodigoChange: the later recolouring happens only if the text had been checked
    // before this edit.
    bool checked = !m_window.sintaxis.empty();
    call([this] { m_window.CodigoChange(ss(m_code->toPlainText())); });
    // The colours of the lines just changed are those of the text before the key: colour again
    // once the key has been handled.
    if (checked)
        QTimer::singleShot(0, this, [this] { m_highlighter->rehighlight(); });
    // Every edit restarts the live preview's delay.
    m_liveTimer->start();
}

void EdicionView::runLivePreview()
{
    // With no table chosen or no document typed, no preview runs and the last image stays.
    if (m_window.vistaTabla < 0 || m_window.vistaDocumento.empty())
        return;
    call([this] { m_window.refreshLivePreview(); });
    m_highlighter->rehighlight();
    drawLive();
}

QImage EdicionView::pageImage(const std::vector<formats::PreviewRecord>& records, int page, double dotsPerInch) const
{
    base::FileSystem& fs = session().fs;
    std::string folder = session().programFolder();
    // Each bitmap is read whole; an empty name, a missing path, a directory or a read that throws
    // gives an empty string.
    BitmapReader bitmaps = [&fs, folder](const std::string& name) {
        try {
            std::string path = formats::bitmapPath(fs, folder, name);
            if (!name.empty() && fs.exists(path) && !fs.isDirectory(path))
                return fs.readAll(path);
        } catch (const std::exception&) {
            // An unreadable bitmap leaves its place empty, as on paper.
        }
        return std::string();
    };
    // The resolution is rounded to whole dots per inch. Example: zoom 1.5 gives 80 × 1.5 = 120.
    return previewPage(records, page, bitmaps, static_cast<int>(std::lround(dotsPerInch)));
}

void EdicionView::showEditorText()
{
    QString text = qs(m_window.text());
    // Unchanged text leaves the editor alone, so its cursor and undo history survive a refresh.
    if (m_code->toPlainText() == text)
        return;
    // The controller changed the text (a file opened, a field inserted): the caret stays on the
    // line the counter shows, at its end.
    m_code->setPlainText(text);
    // lineas counts from 1; 0 or less falls back to the first block.
    QTextBlock block = m_code->document()->findBlockByNumber(std::max(0, m_window.lineas - 1));
    if (block.isValid()) {
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock);
        m_code->setTextCursor(cursor);
    }
}

void EdicionView::drawLive()
{
    m_liveMessage->setText(qs(m_window.vivoMensaje));
    // The controller's message shows unless lines failed, which shows their count instead, for
    // example "Líneas con error: 2"; "Sin errores" needs no failures, no message and at least one
    // page.
    if (m_window.vivoFallidas.empty() && m_window.vivoMensaje.empty() && m_window.vivoPaginas > 0)
        m_liveMessage->setText(QStringLiteral("Sin errores"));
    else if (!m_window.vivoFallidas.empty())
        m_liveMessage->setText(QStringLiteral("Líneas con error: %1").arg(m_window.vivoFallidas.size()));
    {
        // runLivePreview calls this outside refresh(), where m_refreshing does not guard the spin
        // box, so its signals are blocked while the page is set.
        QSignalBlocker quiet(m_livePage);
        // The maximum stays at least 1 even when the preview has no pages.
        m_livePage->setMaximum(std::max(1, m_window.vivoPaginas));
        m_livePage->setValue(m_window.vivoPagina);
    }
    QImage page = pageImage(m_window.livePageRecords(), m_window.vivoPagina, kLiveDots);
    m_liveSheet->setPixmap(QPixmap::fromImage(page));
    m_liveSheet->resize(page.size());
}

void EdicionView::drawSheet()
{
    m_sheetImage =
        pageImage(m_window.pageRecords(m_window.NumerodePagina), m_window.NumerodePagina, kSheetDots * m_window.zoom);
    m_sheet->setPixmap(QPixmap::fromImage(m_sheetImage));
    m_sheet->resize(m_sheetImage.size());
    // A cross cursor shows while a note is being placed.
    m_sheet->setCursor(m_window.colocandoNota ? Qt::CrossCursor : Qt::ArrowCursor);
}

void EdicionView::saveImage()
{
    std::string path;
    call([&] { path = m_window.SpeedButton1Click(); });
    // An empty path from the controller means no image is written.
    if (path.empty())
        return;
    // Written whole or not at all: a page image half written is no image.
    QSaveFile file(qs(path));
    // If opening, saving as BMP or committing fails, the controller gets the path and the file's
    // error text; an uncommitted QSaveFile leaves no file behind.
    if (!file.open(QIODevice::WriteOnly) || !m_sheetImage.save(&file, "BMP") || !file.commit())
        call([&] { m_window.imageFailed(path, ss(file.errorString())); });
}

void EdicionView::refresh()
{
    DialogView::refresh();
    // Raised after the base refresh and kept until every widget has been written.
    m_refreshing = true;
    bool editor = m_window.isEditor();
    m_editor->setVisible(editor);
    m_viewer->setVisible(!editor);
    if (editor) {
        showEditorText();
        m_lineCounter->setText(QString::number(m_window.lineas));
        m_fields->setVisible(m_window.camposVisible);
        // The field list is refilled only while shown, and takes the focus on its first row.
        if (m_window.camposVisible) {
            m_fields->clear();
            for (const std::string& line : m_window.Campos)
                m_fields->addItem(qs(line));
            m_fields->setCurrentRow(0);
            m_fields->setFocus();
        }
        // The live panel is hidden while the editor is enlarged.
        m_live->setVisible(!m_window.editorAumentado);
        m_liveTable->setCurrentIndex(m_window.vistaTabla + 1);
        // The document box is written only when it differs, so its cursor is not reset on every
        // refresh.
        if (m_liveDocument->text() != qs(m_window.vistaDocumento))
            m_liveDocument->setText(qs(m_window.vistaDocumento));
        m_highlighter->rehighlight();
        drawLive();
    } else {
        m_pages->setText(qs(m_window.Pagina));
        m_page->setMaximum(std::max(1, m_window.paginas));
        m_page->setValue(m_window.NumerodePagina);
        // The note is written only when it differs, so its cursor is not reset while it is being
        // typed.
        if (m_comment->text() != qs(m_window.Comentario))
            m_comment->setText(qs(m_window.Comentario));
        drawSheet();
    }
    m_refreshing = false;
}

// ---- TFormaCampos ---------------------------------------------------------------------------------

CamposView::CamposView(formats::TFormaCampos& window, QtUi& ui) : DialogView(window, ui), m_window(window)
{
    auto* layout = new QVBoxLayout(this);
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("Tabla"));
    for (const formats::FieldListTable& t : formats::fieldListTables())
        m_table->addItem(qs(t.choice));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Lista"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    m_list->setFont(mono);
    auto* accept = new QPushButton(QStringLiteral("&Aceptar"), this);
    accept->setObjectName(QStringLiteral("BotonAceptar"));
    accept->setDefault(true);
    QPushButton* cancel = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("BotonCancelar"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    layout->addWidget(m_table);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(m_table, &QComboBox::activated, this, [this](int i) { forward([&] { m_window.TablaChange(i); }); });
    connect(accept, &QPushButton::clicked, this, [this] {
        // With no table chosen yet, the combo's current choice is sent first so AceptarClick has a
        // table to work on.
        if (m_window.Tabla < 0)
            call([this] { m_window.TablaChange(m_table->currentIndex()); });
        forward([this] { m_window.AceptarClick(); });
    });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(520, 420);
}

void CamposView::refresh()
{
    DialogView::refresh();
    // With no table chosen the combo keeps its own choice.
    if (m_window.Tabla >= 0)
        m_table->setCurrentIndex(m_window.Tabla);
    m_list->clear();
    for (const std::string& line : m_window.lista)
        m_list->addItem(qs(line));
}

void CamposView::reject()
{
    // Cancelling is sent to the controller as the Escape key.
    forward([this] { m_window.FormKeyDown(vk::kEscape); });
}

void registerEditorViews(QtUi& ui)
{
    ui.registerView(shell::win::kEdicion, viewOf<formats::TFormaEdicion, EdicionView>());
    ui.registerView(shell::win::kCampos, viewOf<formats::TFormaCampos, CamposView>());
}

} // namespace gui
