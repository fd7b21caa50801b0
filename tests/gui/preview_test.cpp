// The preview's page against the printed page: a format with a frame, a rounded box, a bitmap and
// heading lines half a row apart, printed to a PDF file and shown by the preview, both at 300
// dots to the inch, must put their ink in the same places.
#include "guitest.h"

#include "shell/printing.h"

#include "base/fs.h"
#include "config/settings.h"
#include "formats/interpreter.h"
#include "formats/previewfile.h"
#include "formats/sheet.h"
#include "render/render.h"
#include "shell/scriptedui.h"
#include "store/table.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDots = 300;
constexpr int kBlock = 15; // the compared cells, 1/20 inch a side

base::FileSystem& disk()
{
    return base::FileSystem::real();
}

// Which cells of the sheet hold ink (anything clearly darker than the white paper). The outer
// cells, where the preview draws its blue frame, are left out.
std::vector<bool> inkedCells(const QImage& image, int& columns, int& rows)
{
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    columns = gray.width() / kBlock;
    rows = gray.height() / kBlock;
    std::vector<bool> cells(static_cast<std::size_t>(columns * rows), false);
    for (int y = kBlock; y < (rows - 1) * kBlock; ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = kBlock; x < (columns - 1) * kBlock; ++x)
            if (line[x] < 160)
                cells[static_cast<std::size_t>((y / kBlock) * columns + x / kBlock)] = true;
    }
    return cells;
}

struct PreviewAndPrint : ::testing::Test
{
    void SetUp() override
    {
        application();
        disk().makeDirectories(dir.file("prog/consulta"));
        disk().makeDirectories(dir.file("prog/tempo"));
        disk().makeDirectories(dir.file("datos"));
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(QColor(200, 0, 0));
        QPainter(&logo).fillRect(0, 0, 30, 30, QColor(0, 0, 160));
        ASSERT_TRUE(logo.save(QString::fromStdString(dir.file("prog/consulta/logo.png"))));
        config::writeTextLines(disk(), dir.file("prog/consulta/hoja.fmt"),
                               {"logo(2,1,13,6,\\consulta\\logo.png)", "tamaño(15)", "estilo(negrita)",
                                "texto(15,1,COMERCIALIZADORA DEMO)", "tamaño(8)", "estilo(normal)",
                                "texto(15,2.4,R.F.C. CKA990101AB1   Regimen General)",
                                "texto(15,3.2,Av. Revolucion No. 1520   Col. San Angel)", "cuadro(57,1,78,6,4)",
                                "cuadro(57,1,78,2.6,2)", "redondo(2,7,78,12,1,1)", "texto(3,8,Cliente:)",
                                "@12,8,NOMBRE", "cuadro(2,13,78,40,2)"});
        store::TableDef def;
        def.fields = {{"NOMBRE", store::FieldType::Character, 40, 0}};
        table = store::createTable(disk(), dir.file("datos"), "hoja.dbf", def);
        table->append();
        table->setText(0, "Ferretería La Esperanza");
        table->post();
        table->first();
    }

    fixtures::TempDir dir;
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2024, 3, 7}};
    std::unique_ptr<store::Table> table;
};

TEST_F(PreviewAndPrint, ThePreviewPageHasTheInkOfThePdfPage)
{
    QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    formats::Interpreter interpreter(disk(), dir.file("prog"), ui, clock);
    std::string format = dir.file("prog/consulta/hoja.fmt");

    std::string pdf = dir.file("hoja.pdf");
    {
        render::PdfCanvas printer(pdf, kDots);
        interpreter.print(*table, *table, format, printer);
        // The PDF's printable area is the sheet the preview places things on.
        EXPECT_EQ(printer.pageWidth(), formats::sheet::printableWidth(kDots));
        EXPECT_EQ(printer.pageHeight(), formats::sheet::printableHeight(kDots));
    }
    QProcess render;
    render.start(pdftoppm, {"-r", QString::number(kDots), "-png", "-singlefile", QString::fromStdString(pdf),
                            QString::fromStdString(dir.file("impreso"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    QImage printed(QString::fromStdString(dir.file("impreso.png")));
    ASSERT_FALSE(printed.isNull());

    interpreter.preview(*table, *table, format);
    auto records = formats::readPreviewFile(disk(), interpreter.previewPath());
    formats::BitmapReader bitmaps = [&](const std::string& name) {
        return disk().readAll(formats::bitmapPath(disk(), dir.file("prog"), name));
    };
    QImage shown = gui::previewPage(records, 1, bitmaps, kDots);
    ASSERT_EQ(shown.size(), printed.size());
    EXPECT_TRUE(ui.messages.empty());

    int columns = 0, rows = 0;
    std::vector<bool> a = inkedCells(printed, columns, rows);
    std::vector<bool> b = inkedCells(shown, columns, rows);
    if (const char* keep = std::getenv("KALDEX_KEEP_PREVIEW")) {
        printed.save(QString(keep) + "/impreso.png");
        shown.save(QString(keep) + "/vista.png");
    }
    // Two rasterisers put the edge of a line or a letter on either side of a pixel boundary: a
    // cell counts as matched when the other image has ink in it or in a cell beside it.
    auto near = [&](const std::vector<bool>& cells, int row, int column) {
        for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r)
            for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c)
                if (cells[static_cast<std::size_t>(r * columns + c)])
                    return true;
        return false;
    };
    int inked = 0, unmatched = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            std::size_t i = static_cast<std::size_t>(r * columns + c);
            inked += a[i] ? 1 : 0;
            unmatched += (a[i] && !near(b, r, c)) || (b[i] && !near(a, r, c)) ? 1 : 0;
        }
    }
    // The boxes alone ink several hundred cells; any of them missing, or a line half a row off,
    // leaves dozens unmatched.
    EXPECT_GT(inked, 500);
    EXPECT_LE(unmatched, inked / 200) << unmatched << " of " << inked << " inked cells unmatched";

    // The two heading lines, half a row apart on paper, are apart on the preview too: ink in the
    // cells of row 2.4 and of row 3.2, and paper between them.
    auto rowOfInk = [&](const std::vector<bool>& cells, int yDots) {
        int row = (yDots + 75) / kBlock; // the printable area begins a quarter inch down
        int count = 0;
        for (int c = (450 + 75) / kBlock; c < (450 + 75 + 600) / kBlock; ++c)
            count += cells[static_cast<std::size_t>(row * columns + c)] ? 1 : 0;
        return count;
    };
    const int rowUnit = formats::sheet::rowUnit(formats::sheet::printableHeight(kDots));
    EXPECT_GT(rowOfInk(b, static_cast<int>(2.4 * rowUnit) + 12), 10);
    EXPECT_GT(rowOfInk(b, static_cast<int>(3.2 * rowUnit) + 12), 10);
}

TEST_F(PreviewAndPrint, TheViewerShowsItsPagesAtScreenResolution)
{
    formats::Interpreter interpreter(disk(), dir.file("prog"), ui, clock);
    interpreter.preview(*table, *table, dir.file("prog/consulta/hoja.fmt"));
    auto records = formats::readPreviewFile(disk(), interpreter.previewPath());
    QImage page = gui::previewPage(records, 1, {}, 96);
    EXPECT_EQ(page.size(), QSize(816, 1056)); // letter paper, 8.5 by 11 inches
    // The frame of the heading box at column 57 (x = 24 + 547 dots) is drawn.
    QColor edge = page.pixelColor(24 + 547, 24 + 60);
    EXPECT_LT(edge.lightness(), 128);
}

} // namespace
