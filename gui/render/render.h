#pragma once
// Printing on Qt for the core's abstract canvas: a QPainter on a printer or on a PDF file.
// Device units are the device's pixels; the format interpreter takes its column and row units
// from the printable area's size in them.
#include "shell/canvas.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QRect>
#include <QString>

#include <memory>
#include <string>

class QPagedPaintDevice;
class QPdfWriter;

namespace render {

// Painting needs a QGuiApplication. Creates one when the process has none (kaldex-cli), on the
// offscreen platform when there is no display, and keeps Qt's warnings off the person's screen.
void ensureGuiApplication();
// The same with the widgets' application, which charts (graphics widgets) need.
void ensureWidgetApplication();

// The family that draws a font name of the formats: "Arial" and "Courier New" are drawn with
// the metric-compatible Liberation Sans and Liberation Mono.
QString fontFamily(const std::string& name);

// The sheet of formats::sheet (letter paper with a quarter inch of margin). PDF files and the
// preview's pages have this sheet.
QPageLayout sheetLayout();

// Draws a text of the formats in its font and colour, placed by the top of its line.
void drawText(QPainter& painter, const shell::TextRun& run);
// Draws an image stretched into its rectangle. Throws shell::ImageError when the data is no image.
void drawBitmap(QPainter& painter, const shell::BitmapRun& run);

class PainterCanvas : public shell::Canvas
{
public:
    // The device (a QPrinter or a QPdfWriter) must outlive the canvas.
    explicit PainterCanvas(QPagedPaintDevice& device);
    // One page on a device without pages (an image): drawing lands in `printable`, the part of
    // the device that is the page's printable area. The device must outlive the canvas.
    PainterCanvas(QPaintDevice& device, const QRect& printable);
    ~PainterCanvas() override;

    void beginJob() override;
    void endJob() override;
    void newSheet() override;
    int pageWidth() const override;
    int pageHeight() const override;
    void setPenWidth(int width) override;
    void text(const shell::TextRun& run) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
    void bitmap(const shell::BitmapRun& run) override;

    int sheets() const { return m_sheets; }

private:
    QPaintDevice& m_device;
    QPagedPaintDevice* m_pages;
    QRect m_printable; // in the device's coordinates; empty for a paged device (its own page)
    QPainter m_painter;
    int m_penWidth = 1;
    int m_sheets = 0;
};

// Holds the writer so that it is made before, and goes after, the canvas that paints on it.
struct PdfWriterHolder
{
    PdfWriterHolder(const std::string& path, int dotsPerInch);
    ~PdfWriterHolder();
    std::unique_ptr<QPdfWriter> writer;
};

// A PDF file on the sheet of sheetLayout().
class PdfCanvas : private PdfWriterHolder, public PainterCanvas
{
public:
    explicit PdfCanvas(const std::string& path, int dotsPerInch = 300);
    ~PdfCanvas() override;
    // Throws std::runtime_error naming the file when it cannot be written.
    void beginJob() override;

private:
    std::string m_path;
};

// Holds the image so that it is made before, and goes after, the canvas that paints on it.
struct SheetImageHolder
{
    explicit SheetImageHolder(int dotsPerInch);
    QImage image;
};

// One page of the sheet as an image, `dotsPerInch` dots to the inch (point sizes of fonts become
// dots as on paper): white, with the printable area where a printer's page begins. The preview
// viewer draws its pages on it with the calls a printout makes.
class SheetImageCanvas : private SheetImageHolder, public PainterCanvas
{
public:
    explicit SheetImageCanvas(int dotsPerInch);
    ~SheetImageCanvas() override;
    // The whole sheet, margins included. Complete once the job has ended.
    const QImage& sheet() const { return image; }
};

} // namespace render
