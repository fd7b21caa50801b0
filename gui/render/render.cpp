/*
 * Paints the program's printed pages with QPainter, onto a PDF or a one-page image, and starts a
 * Qt application for processes that have none. PainterCanvas keeps one painter on a device:
 * beginJob starts it and sets the pen and render hints, the drawing calls follow, and endJob or
 * the destructor ends it. PdfCanvas and SheetImageCanvas build the device in a holder base, hand
 * it to PainterCanvas and take its page layout from sheetLayout. Font names pass through
 * fontFamily so that common family names find installed substitutes.
 */
#include "render/render.h"

#include "formats/sheet.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPen>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace render {

namespace {

QColor colourOf(std::uint32_t blueGreenRed)
{
    // The lowest byte becomes red, the next green and the third blue; the top byte is ignored.
    // 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(static_cast<int>(blueGreenRed & 0xFF), static_cast<int>((blueGreenRed >> 8) & 0xFF),
                  static_cast<int>((blueGreenRed >> 16) & 0xFF));
}

QFont fontOf(const shell::Font& f)
{
    QFont font(fontFamily(f.name));
    // A size of zero or below becomes 1 point. Only one style applies: bold, italic and underline
    // are each set only when the style equals it.
    font.setPointSize(f.size > 0 ? f.size : 1);
    font.setBold(f.style == shell::FontStyle::Bold);
    font.setItalic(f.style == shell::FontStyle::Italic);
    font.setUnderline(f.style == shell::FontStyle::Underline);
    return font;
}

QString qt(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Qt's own warnings are English notes for developers ("QPainter::begin(): Returned false"); a
// command-line run tells the person what went wrong in its own words instead.
void quietWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Only critical and fatal messages reach stderr; debug, info and warning messages are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// What a process that paints without a window of its own needs before its application starts.
void prepareOffscreen()
{
    qInstallMessageHandler(quietWarnings);
    // The offscreen platform is chosen only when neither display variable has a value and
    // QT_QPA_PLATFORM was not already set.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

void ensureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    prepareOffscreen();
    // Qt keeps references to argc and argv for the life of the application, so they and the
    // application are static and last until the process ends.
    static int argc = 1;
    static char name[] = "kaldex";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

void ensureWidgetApplication()
{
    // Any existing core application stops this, even one without widgets.
    if (QCoreApplication::instance())
        return;
    prepareOffscreen();
    static int argc = 1;
    static char name[] = "kaldex";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

QString fontFamily(const std::string& name)
{
    QString n = qt(name).trimmed();
    // Names are compared after trimming and ignoring case; any other name comes back trimmed but
    // otherwise unchanged.
    if (n.compare("Arial", Qt::CaseInsensitive) == 0)
        return "Liberation Sans";
    if (n.compare("Courier New", Qt::CaseInsensitive) == 0)
        return "Liberation Mono";
    if (n.compare("Times New Roman", Qt::CaseInsensitive) == 0)
        return "Liberation Serif";
    return n;
}

QPageLayout sheetLayout()
{
    using namespace formats::sheet;
    // The sheet constants are in hundredths of an inch, so 50 becomes half an inch. The same
    // margin is used on all four sides.
    double margin = kMargin / 100.0;
    return QPageLayout(QPageSize(QSizeF(kWidth / 100.0, kHeight / 100.0), QPageSize::Inch), QPageLayout::Portrait,
                       QMarginsF(margin, margin, margin, margin), QPageLayout::Inch);
}

void drawText(QPainter& painter, const shell::TextRun& run)
{
    QFont font = fontOf(run.font);
    painter.setFont(font);
    painter.setPen(colourOf(run.font.colour));
    // Texts are placed by the top of their line; QPainter places them by their baseline.
    QFontMetrics metrics(font, painter.device());
    painter.drawText(QPoint(run.x, run.y + metrics.ascent()), qt(run.text));
}

void drawBitmap(QPainter& painter, const shell::BitmapRun& run)
{
    QImage image;
    // The bytes are decoded in their own image format; data that cannot be read throws ImageError
    // naming the image.
    if (!image.loadFromData(reinterpret_cast<const uchar*>(run.data.data()), static_cast<int>(run.data.size())))
        throw shell::ImageError("No se puede leer la imagen " + run.name);
    // The image is scaled to the rectangle between the two corners.
    painter.drawImage(QRect(run.x1, run.y1, run.x2 - run.x1, run.y2 - run.y1), image);
}

PainterCanvas::PainterCanvas(QPagedPaintDevice& device) : m_device(device), m_pages(&device)
{}

PainterCanvas::PainterCanvas(QPaintDevice& device, const QRect& printable)
    : m_device(device), m_pages(nullptr), m_printable(printable)
{}

PainterCanvas::~PainterCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PainterCanvas::beginJob()
{
    // A failed begin throws; PdfCanvas replaces the message with one that names the file.
    if (!m_painter.begin(&m_device))
        throw std::runtime_error("No se puede iniciar la impresión");
    // Drawing coordinates start at the printable area's corner. The paged constructor leaves
    // m_printable empty, so there they start at the device origin.
    m_painter.translate(m_printable.topLeft());
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_sheets = 1;
    // begin resets the painter's pen, so the one-pixel black pen is set after it.
    setPenWidth(1);
}

void PainterCanvas::endJob()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PainterCanvas::newSheet()
{
    // An image holds one page; what a later page draws lands on it too.
    if (m_pages)
        m_pages->newPage();
    // m_sheets counts sheets from the 1 set in beginJob.
    ++m_sheets;
}

int PainterCanvas::pageWidth() const
{
    // A paged device reports its own size; an image canvas uses the printable rectangle given at
    // construction.
    return m_pages ? m_device.width() : m_printable.width();
}

int PainterCanvas::pageHeight() const
{
    return m_pages ? m_device.height() : m_printable.height();
}

void PainterCanvas::setPenWidth(int width)
{
    m_penWidth = width;
    // A width of zero or below is drawn 1 wide but is stored as given.
    m_painter.setPen(QPen(Qt::black, width > 0 ? width : 1));
}

void PainterCanvas::text(const shell::TextRun& run)
{
    drawText(m_painter, run);
    // drawText leaves the text colour as the pen, so the black pen of the current width is put
    // back.
    setPenWidth(m_penWidth);
}

void PainterCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    m_painter.drawRect(QRect(x1, y1, x2 - x1, y2 - y1));
}

void PainterCanvas::roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    // The corner sizes are the full width and height of a corner, and Qt takes radii, hence the
    // halves: a corner width of 20 gives a radius of 10.
    m_painter.drawRoundedRect(QRect(x1, y1, x2 - x1, y2 - y1), cornerWidth / 2.0, cornerHeight / 2.0, Qt::AbsoluteSize);
}

void PainterCanvas::bitmap(const shell::BitmapRun& run)
{
    drawBitmap(m_painter, run);
}

PdfWriterHolder::PdfWriterHolder(const std::string& path, int dotsPerInch)
    : writer(std::make_unique<QPdfWriter>(qt(path)))
{
    // The resolution sets how many dots make an inch, and so the scale of every drawing
    // coordinate.
    writer->setResolution(dotsPerInch);
    writer->setCreator("Kaldex");
    writer->setPageLayout(sheetLayout());
}

PdfWriterHolder::~PdfWriterHolder() = default;

PdfCanvas::PdfCanvas(const std::string& path, int dotsPerInch)
    : PdfWriterHolder(path, dotsPerInch), PainterCanvas(*writer), m_path(path)
{}

void PdfCanvas::beginJob()
{
    try {
        PainterCanvas::beginJob();
    } catch (const std::runtime_error&) {
        // The painter's message is replaced by one naming the file.
        throw std::runtime_error("No se puede escribir el archivo " + m_path);
    }
}

PdfCanvas::~PdfCanvas()
{
    // Ending the job here finishes the painter on the PDF before the writer in the holder base is
    // destroyed.
    endJob();
}

// The image covers the whole sheet, margins included, at the given resolution.
SheetImageHolder::SheetImageHolder(int dotsPerInch)
    : image(sheetLayout().fullRectPixels(dotsPerInch).size(), QImage::Format_RGB32)
{
    // Point sizes of the fonts become dots at this resolution, as on paper.
    int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
    // At 300 dots per inch, 300 / 0.0254 rounds to 11811 dots per meter.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
}

// The painter draws inside the paint rectangle, which is the sheet less its margins; beginJob
// moves the origin to its corner.
SheetImageCanvas::SheetImageCanvas(int dotsPerInch)
    : SheetImageHolder(dotsPerInch), PainterCanvas(image, sheetLayout().paintRectPixels(dotsPerInch))
{}

SheetImageCanvas::~SheetImageCanvas()
{
    // Ends the painter before the image in the holder base is destroyed.
    endJob();
}

} // namespace render
