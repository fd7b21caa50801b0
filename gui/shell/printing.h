#pragma once
// Printing on the desktop: the print dialog that sends a printout to a printer or to a PDF file,
// the output one print command draws on, and the page view of a preview until the preview viewer
// window exists.
#include "formats/previewfile.h"
#include "shell/canvas.h"
#include "shell/ui.h"

#include <QDialog>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace gui {

// "Imprimir": a printer of the system (its own dialog sets it up, "Print to File (PDF)" included),
// or "Guardar como PDF" into a file.
class PrintTargetDialog : public QDialog
{
    Q_OBJECT
public:
    // `printer` keeps what the printer's dialog set up for the next printout; `pdfFile` is the file
    // offered for a PDF.
    PrintTargetDialog(QPrinter& printer, const QString& printerName, const QString& pdfFile, QWidget* parent);
    // The person's choice once the dialog was accepted.
    shell::PrintTarget target() const;

private:
    void setUpPrinter();
    void browse();
    void updateButtons();

    QPrinter& m_printer;
    QRadioButton* m_toPrinter;
    QComboBox* m_printers;
    QRadioButton* m_toPdf;
    QLineEdit* m_pdfFile;
    QPushButton* m_accept;
};

// The output of one print command. The interpreter begins and ends a job per document; a later
// job goes on on a new sheet, so a range of documents is one printout (one PDF file). The output
// is finished when the object goes away.
class PrintOutput : public shell::Canvas
{
public:
    // A printer of the system, set up as `settings` says (null: the printer's defaults).
    static std::unique_ptr<PrintOutput> toPrinter(const std::string& printerName, const QPrinter* settings);
    static std::unique_ptr<PrintOutput> toPdf(const std::string& path);
    ~PrintOutput() override;

    void beginJob() override;
    void endJob() override {}
    void newSheet() override;
    int pageWidth() const override;
    int pageHeight() const override;
    void setPenWidth(int width) override;
    void text(const shell::TextRun& run) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
    void bitmap(const shell::BitmapRun& run) override;

private:
    PrintOutput();
    struct Device;
    std::unique_ptr<Device> m_device;
    bool m_started = false;
};

using formats::BitmapReader;

// Page `page` of a preview on the sheet formats print on, `dotsPerInch` dots to the inch: drawn
// by the printer's own canvas as the printout draws it (formats::drawPreviewPage), white inside
// a blue frame at the edge of the sheet.
QImage previewPage(const std::vector<formats::PreviewRecord>& records, int page, const BitmapReader& bitmaps,
                   int dotsPerInch = 96);

// "Vista Preliminar": the pages of a preview one at a time. "Imprimir" accepts the dialog,
// "Cerrar" rejects it.
class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    PreviewDialog(std::vector<formats::PreviewRecord> records, BitmapReader bitmaps, QWidget* parent);
    int pageCount() const { return m_pages; }
    // Shows page n (below 1: page 1).
    void showPage(int page);

private:
    void zoom(double factor);

    std::vector<formats::PreviewRecord> m_records;
    BitmapReader m_bitmaps;
    int m_pages = 0;
    double m_zoom = 1.0;
    QImage m_image;
    QSpinBox* m_page;
    QLabel* m_sheet;
};

} // namespace gui
