/*
 * Provides three pieces for print commands. PrintTargetDialog lets the user pick a system printer
 * or a PDF file, and target() turns the accepted choice into a shell::PrintTarget. PrintOutput
 * wraps a render canvas, either a PainterCanvas on a QPrinter it owns or a PdfCanvas, and forwards
 * each drawing call to it; the job starts with the first beginJob and ends in the destructor.
 * previewPage and PreviewDialog draw preview records one page at a time onto an image canvas and
 * show it scaled, and the dialog is accepted when Imprimir is pressed.
 */
#include "printing.h"

#include "view.h"

#include "formats/interpreter.h"
#include "render/render.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace gui {

// ---- the print dialog ---------------------------------------------------------------------------

PrintTargetDialog::PrintTargetDialog(QPrinter& printer, const QString& printerName, const QString& pdfFile,
                                     QWidget* parent)
    : QDialog(parent), m_printer(printer)
{
    setObjectName(QStringLiteral("DestinoImpresion"));
    setWindowTitle(QStringLiteral("Imprimir"));

    m_toPrinter = new QRadioButton(QStringLiteral("&Impresora:"), this);
    m_toPrinter->setObjectName(QStringLiteral("Impresora"));
    m_printers = new QComboBox(this);
    m_printers->setObjectName(QStringLiteral("Impresoras"));
    QStringList names = QPrinterInfo::availablePrinterNames();
    m_printers->addItems(names);
    // An empty saved name selects the system default printer. A name that is not installed leaves
    // the combo on its first entry.
    QString current = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
    if (int i = m_printers->findText(current); i >= 0)
        m_printers->setCurrentIndex(i);
    QPushButton* setUp = makeButton(QStringLiteral("&Configurar..."), QStringLiteral("Configurar"), this);

    m_toPdf = new QRadioButton(QStringLiteral("Guardar como &PDF:"), this);
    m_toPdf->setObjectName(QStringLiteral("Pdf"));
    m_pdfFile = new QLineEdit(pdfFile, this);
    m_pdfFile->setObjectName(QStringLiteral("ArchivoPdf"));
    // Wide enough for about 28 'M' characters of the dialog font.
    m_pdfFile->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 28);
    QPushButton* browseButton = makeButton(QStringLiteral("&Examinar..."), QStringLiteral("Examinar"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(m_toPrinter, 0, 0);
    grid->addWidget(m_printers, 0, 1);
    grid->addWidget(setUp, 0, 2);
    grid->addWidget(m_toPdf, 1, 0);
    grid->addWidget(m_pdfFile, 1, 1);
    grid->addWidget(browseButton, 1, 2);
    grid->setColumnStretch(1, 1);

    m_accept = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_accept->setObjectName(QStringLiteral("Aceptar"));
    m_accept->setDefault(true);
    QPushButton* cancel = makeButton(QStringLiteral("&Cancelar"), QStringLiteral("Cancelar"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Without a printer on the system only the PDF file (or the printer dialog's own file) is left.
    bool printers = !names.isEmpty();
    m_toPrinter->setEnabled(printers);
    m_printers->setEnabled(printers);
    (printers ? m_toPrinter : m_toPdf)->setChecked(true);

    // Radio buttons sharing a parent are exclusive, so toggling one toggles the other and this
    // single connection covers both targets.
    connect(m_toPrinter, &QRadioButton::toggled, this, &PrintTargetDialog::updateButtons);
    connect(m_pdfFile, &QLineEdit::textChanged, this, &PrintTargetDialog::updateButtons);
    // Typing a file name selects the PDF target. textEdited does not fire for setText, so browse
    // and setUpPrinter select it themselves.
    connect(m_pdfFile, &QLineEdit::textEdited, this, [this] { m_toPdf->setChecked(true); });
    connect(setUp, &QPushButton::clicked, this, &PrintTargetDialog::setUpPrinter);
    connect(browseButton, &QPushButton::clicked, this, &PrintTargetDialog::browse);
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial state, because the connections react only to later changes.
    updateButtons();
}

void PrintTargetDialog::updateButtons()
{
    // The printer target needs a selected printer, and the PDF target needs a file name that is
    // not blank.
    bool ready = m_toPrinter->isChecked() ? m_printers->currentIndex() >= 0 : !m_pdfFile->text().trimmed().isEmpty();
    m_accept->setEnabled(ready);
}

void PrintTargetDialog::setUpPrinter()
{
    // Opens the system dialog on the printer chosen in the combo, so the settings made there apply
    // to that printer.
    if (m_toPrinter->isChecked() && m_printers->currentIndex() >= 0)
        m_printer.setPrinterName(m_printers->currentText());
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Impresora"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // File output was chosen in the system dialog: its file name, when given, replaces the PDF
    // field, and the PDF target is selected.
    if (m_printer.outputFormat() == QPrinter::PdfFormat) {
        // "Print to File (PDF)".
        if (!m_printer.outputFileName().isEmpty())
            m_pdfFile->setText(m_printer.outputFileName());
        m_toPdf->setChecked(true);
        return;
    }
    QString name = m_printer.printerName();
    int i = m_printers->findText(name);
    // A printer the system dialog offers that was not listed is appended. Enabling below also
    // makes the printer target usable when the list started empty.
    if (i < 0) {
        m_printers->addItem(name);
        i = m_printers->count() - 1;
    }
    m_printers->setCurrentIndex(i);
    m_toPrinter->setEnabled(true);
    m_printers->setEnabled(true);
    m_toPrinter->setChecked(true);
}

void PrintTargetDialog::browse()
{
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar como PDF"), m_pdfFile->text(),
                                                QStringLiteral("Archivos PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    m_pdfFile->setText(file);
    m_toPdf->setChecked(true);
}

shell::PrintTarget PrintTargetDialog::target() const
{
    shell::PrintTarget target;
    // Returns the default PrintTarget unless the dialog was accepted.
    if (result() != QDialog::Accepted)
        return target;
    if (m_toPrinter->isChecked()) {
        target.kind = shell::PrintTarget::Kind::Printer;
        target.printer = ss(m_printers->currentText());
        return target;
    }
    QString file = m_pdfFile->text().trimmed();
    // Adds ".pdf" when it is missing, ignoring case: "informe" becomes "informe.pdf", while
    // "INFORME.PDF" stays as it is.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    target.kind = shell::PrintTarget::Kind::Pdf;
    // A relative name is made absolute against the process's current directory.
    target.pdfPath = ss(QFileInfo(file).absoluteFilePath());
    return target;
}

// ---- the output of a print command --------------------------------------------------------------

struct PrintOutput::Device
{
    std::unique_ptr<QPrinter> printer; // before the canvas, which paints on it and goes first
    std::unique_ptr<render::PainterCanvas> canvas;
};

PrintOutput::PrintOutput() : m_device(std::make_unique<Device>())
{}

PrintOutput::~PrintOutput()
{
    // Ends the job only if one was begun, so an output destroyed without use sends no empty job.
    if (m_started)
        m_device->canvas->endJob();
}

std::unique_ptr<PrintOutput> PrintOutput::toPrinter(const std::string& printerName, const QPrinter* settings)
{
    std::unique_ptr<PrintOutput> out(new PrintOutput);
    // A new high-resolution printer: only the layout, copy count, duplex and colour mode come from
    // settings, not its name or output file.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printerName.empty())
        printer->setPrinterName(qs(printerName));
    if (settings) {
        printer->setPageLayout(settings->pageLayout());
        printer->setCopyCount(settings->copyCount());
        printer->setDuplex(settings->duplex());
        printer->setColorMode(settings->colorMode());
    }
    // The canvas is built on *printer before ownership moves into the device; moving the
    // unique_ptr does not move the QPrinter, so the canvas's reference stays valid.
    out->m_device->canvas = std::make_unique<render::PainterCanvas>(*printer);
    out->m_device->printer = std::move(printer);
    return out;
}

std::unique_ptr<PrintOutput> PrintOutput::toPdf(const std::string& path)
{
    std::unique_ptr<PrintOutput> out(new PrintOutput);
    // PDF output needs no QPrinter, so the device's printer stays null.
    out->m_device->canvas = std::make_unique<render::PdfCanvas>(path);
    return out;
}

void PrintOutput::beginJob()
{
    // Later beginJob calls start a new sheet instead of a second job, so several documents sent
    // through one output share one job.
    if (m_started) {
        m_device->canvas->newSheet();
        return;
    }
    m_device->canvas->beginJob();
    m_started = true;
}

void PrintOutput::newSheet()
{
    m_device->canvas->newSheet();
}

int PrintOutput::pageWidth() const
{
    return m_device->canvas->pageWidth();
}

int PrintOutput::pageHeight() const
{
    return m_device->canvas->pageHeight();
}

void PrintOutput::setPenWidth(int width)
{
    m_device->canvas->setPenWidth(width);
}

void PrintOutput::text(const shell::TextRun& run)
{
    m_device->canvas->text(run);
}

void PrintOutput::rectangle(int x1, int y1, int x2, int y2)
{
    m_device->canvas->rectangle(x1, y1, x2, y2);
}

void PrintOutput::roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    m_device->canvas->roundRectangle(x1, y1, x2, y2, cornerWidth, cornerHeight);
}

void PrintOutput::bitmap(const shell::BitmapRun& run)
{
    m_device->canvas->bitmap(run);
}

// ---- the preview's pages ------------------------------------------------------------------------

QImage previewPage(const std::vector<formats::PreviewRecord>& records, int page, const BitmapReader& bitmaps,
                   int dotsPerInch)
{
    // Each call renders the page from scratch on a new sheet image.
    render::SheetImageCanvas canvas(dotsPerInch);
    canvas.beginJob();
    formats::drawPreviewPage(records, page, canvas, bitmaps);
    canvas.endJob();
    QImage image = canvas.sheet();
    QPainter painter(&image);
    // A blue 2-pixel frame marks the sheet edge, inset so the whole pen lies inside the image.
    painter.setPen(QPen(Qt::blue, 2));
    painter.drawRect(image.rect().adjusted(1, 1, -2, -2));
    return image;
}

// m_pages is computed from m_records in the initializer list, which is correct only while
// m_records is declared before m_pages.
PreviewDialog::PreviewDialog(std::vector<formats::PreviewRecord> records, BitmapReader bitmaps, QWidget* parent)
    : QDialog(parent), m_records(std::move(records)), m_bitmaps(std::move(bitmaps)),
      m_pages(formats::previewPageCount(m_records))
{
    setObjectName(QStringLiteral("VistaPreliminar"));
    setWindowTitle(QStringLiteral("Vista Preliminar"));

    auto* pages = new QLabel(QStringLiteral("Paginas  %1").arg(m_pages), this);
    pages->setObjectName(QStringLiteral("Pagina"));
    m_page = new QSpinBox(this);
    m_page->setObjectName(QStringLiteral("NumerodePagina"));
    // With zero pages the range is still 1 to 1, so the spin box always holds a valid page.
    m_page->setRange(1, std::max(1, m_pages));
    QPushButton* larger = makeButton(QStringLiteral("+"), QStringLiteral("BotonAumento"), this);
    larger->setToolTip(QStringLiteral("Ampliar la Vista Preliminar"));
    QPushButton* smaller = makeButton(QStringLiteral("-"), QStringLiteral("BotonDisminuye"), this);
    smaller->setToolTip(QStringLiteral("Reducir la vista Preliminar"));
    // Each button's width is taken from its height hint, so the + and - buttons come out nearly
    // square.
    for (QPushButton* button : {larger, smaller})
        button->setFixedWidth(button->sizeHint().height() + 8);
    m_page->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 32);
    QPushButton* print = makeButton(QStringLiteral("&Imprimir"), QStringLiteral("BotonImprime"), this);
    QPushButton* close = makeButton(QStringLiteral("&Cerrar"), QStringLiteral("BotonSalir"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(pages);
    bar->addWidget(m_page);
    bar->addWidget(smaller);
    bar->addWidget(larger);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(close);

    auto* scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    m_sheet = new QLabel(scroll);
    m_sheet->setObjectName(QStringLiteral("Hoja"));
    scroll->setWidget(m_sheet);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);

    // Every page change, including setValue from code, reaches showPage through this connection.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) { showPage(page); });
    connect(larger, &QPushButton::clicked, this, [this] { zoom(1.25); });
    connect(smaller, &QPushButton::clicked, this, [this] { zoom(0.8); });
    // Imprimir only accepts the dialog; the caller decides from the result whether to print.
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(880, 760);
    // Page 1 equals the spin box's value after setRange, so showPage draws it directly without
    // going through setValue.
    showPage(1);
}

void PreviewDialog::showPage(int page)
{
    // Out-of-range requests are clamped: page 9 of a 5-page preview shows page 5.
    page = std::clamp(page, 1, std::max(1, m_pages));
    // setValue emits valueChanged, which calls showPage again with the same page and then renders;
    // returning here avoids drawing twice.
    if (m_page->value() != page) {
        m_page->setValue(page); // which shows the page
        return;
    }
    m_image = previewPage(m_records, page, m_bitmaps);
    // zoom(1.0) scales the new image at the current zoom, so the zoom level carries over from page
    // to page.
    zoom(1.0);
}

void PreviewDialog::zoom(double factor)
{
    // Zoom stays between 25% and 400%: from 1.0, seven presses of + would reach about 4.77, which
    // is held at 4.0.
    m_zoom = std::clamp(m_zoom * factor, 0.25, 4.0);
    QSize size = m_image.size() * m_zoom;
    // Scales from the unscaled m_image each time, so repeated zooming does not add blur on blur.
    m_sheet->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_sheet->resize(size);
}

} // namespace gui
