// The formats that ship with the program, run over one document of each kind.
#include "documents.h"
#include "formatfixture.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "formats/document.h"
#include "formats/sheet.h"
#include "formats/shipped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

using formats_test::describe;

struct ShippedFormats : ::testing::Test
{
    ShippedFormats()
    {
        // The sample tables go under /datos, where open() finds them by name, and the shipped
        // formats are installed under /prog, where formatPath() later looks for them.
        formats_test::writeDocuments(fs, "/datos");
        formats::installShippedFormats(fs, "/prog");
        // The amounts written out in words that some cases expect, such as "( TRES MIL PESOS
        // 00/100 M.N.)", need these currency words set before any format runs.
        interpreter.setCurrencyWords(formats::pesoWords());
    }

    // Each call opens a separate table, so the header and the detail keep separate cursors even
    // when they name the same file.
    std::unique_ptr<store::Table> open(const std::string& name) { return store::openTable(fs, "/datos", name); }

    // Runs a shipped format in preview over the header's record `recNo` and the detail table
    // (restricted to the header's document), or the header alone.
    std::vector<std::string> preview(const std::string& format, const std::string& headerTable, int recNo,
                                     const std::string& detailTable = "")
    {
        auto header = open(headerTable);
        // This is EXPECT rather than ASSERT, so a missing record is reported but the preview still
        // runs.
        EXPECT_TRUE(header->goTo(recNo));
        std::unique_ptr<store::Table> detail;
        if (!detailTable.empty()) {
            detail = open(detailTable);
            // The detail is cut down to the current header's document, which is why the lines of
            // another invoice stay out of the output.
            formats::restrictToDocument(*header, *detail);
        }
        // With no detail table, the header doubles as the detail, giving a one-record document.
        interpreter.preview(*header, detail ? *detail : *header, formats::formatPath("/prog", format));
        std::vector<std::string> out;
        // Each record becomes a line such as p2 24,14 Arial 8 negro "Tornillo surtido 26", with
        // the page first, and the tests match on that text.
        for (const auto& r : formats::readPreviewFile(fs, interpreter.previewPath()))
            out.push_back(describe(r));
        return out;
    }

    base::MemoryFileSystem fs;
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2024, 3, 7}};
    // The interpreter is declared after fs, ui and clock, so those members are already built when
    // it takes them.
    formats::Interpreter interpreter{fs, "/prog", ui, clock};
};

// Only a whole quoted string matches. "TOTAL:" is found in a record that quotes "TOTAL:", but not
// in one that quotes "SUBTOTAL:".
bool contains(const std::vector<std::string>& records, const std::string& text)
{
    for (const std::string& r : records)
        if (r.find("\"" + text + "\"") != std::string::npos)
            return true;
    return false;
}

TEST_F(ShippedFormats, InstallationCopiesEveryFormatTheCompanyFileNames)
{
    std::set<int> lines;
    std::set<std::string> names;
    for (const auto& [line, name] : formats::shippedFormatLines()) {
        lines.insert(line);
        names.insert(name);
        std::string path = formats::formatPath("/prog", name);
        ASSERT_TRUE(fs.exists(path)) << name;
        // The program's own text files: Windows-1252 with CR LF line ends.
        std::string bytes = fs.readAll(path);
        // Only the first line end is checked. With no CR LF at all, npos + 1 wraps to 0 and fails
        // against npos, so a file without line ends is refused too.
        EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1) << name;
        // 0xC3 leads the UTF-8 form of letters such as Ó. A file that is valid UTF-8 and holds
        // that byte was saved as UTF-8 rather than Windows-1252.
        EXPECT_FALSE(base::isValidUtf8(bytes) && bytes.find('\xC3') != std::string::npos) << name;
    }
    EXPECT_EQ(lines, (std::set<int>{12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 28, 29, 30}));
    // The set holds sixteen distinct line numbers, so this requires sixteen distinct names,
    // meaning no two lines install the same file.
    EXPECT_EQ(names.size(), lines.size());
    // The logo goes in with the formats; the printer test later expects a bitmap call for
    // "\consulta\logo.bmp".
    EXPECT_TRUE(fs.exists("/prog/consulta/logo.bmp"));

    base::MemoryFileSystem empty;
    // The four-argument form, given an empty MemoryFileSystem, must end in base::IoError.
    EXPECT_THROW(formats::installShippedFormats(fs, "/otra", empty, "/nada"), base::IoError);
}

TEST_F(ShippedFormats, InvoicePreviewRecords)
{
    auto records = preview("factura.fmt", "facturae.dbf", 2, "facturad.dbf");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    std::string expectedPath = std::string(KALDEX_SOURCE_DIR) + "/tests/formats/shipped/factura.expected";
    // Setting KALDEX_UPDATE_GOLDEN rewrites the expected file in the source tree from the current
    // records, so the comparison that follows passes by construction.
    if (std::getenv("KALDEX_UPDATE_GOLDEN")) {
        std::string text =
            "# Preview records of data/consulta/factura.fmt over invoice 1024 (tests/formats/documents.cpp)\n";
        for (const std::string& r : records)
            text += r + "\n";
        base::FileSystem::real().writeAll(expectedPath, text);
    }
    auto expected = config::readTextLines(base::FileSystem::real(), expectedPath);
    ASSERT_TRUE(expected);
    // The first line is the '#' heading written above, so it is dropped before comparing.
    expected->erase(expected->begin());
    EXPECT_EQ(records, *expected);
    // The lines of invoice 1023 stay out.
    EXPECT_FALSE(contains(records, "Clavo estándar (otra factura)"));
}

TEST_F(ShippedFormats, InvoicePrintsTheSameFromTheWindowsLineTable)
{
    auto fromLines = preview("factura.fmt", "facturae.dbf", 2, "facturad.dbf");
    // Reading the same invoice's lines from Deta.db instead of facturad.dbf must give identical
    // records.
    auto fromWindow = preview("factura.fmt", "facturae.dbf", 2, "Deta.db");
    EXPECT_EQ(fromWindow, fromLines);
    // Amounts are padded after the sign, as in "$  1,424.05".
    EXPECT_TRUE(contains(fromLines, "$  1,424.05"));
    EXPECT_TRUE(contains(fromLines, "Entregar en bodega del cliente; llamar antes de salir."));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ShippedFormats, ALongInvoiceGoesOnOnASecondSheet)
{
    auto records = preview("factura.fmt", "facturae.dbf", 3, "facturad.dbf");
    EXPECT_TRUE(ui.messages.empty());
    // This returns the page token of the first record that quotes the text, such as "p1", or
    // "none" when no record does.
    auto onPage = [&](const std::string& text) {
        for (const std::string& r : records)
            if (r.find("\"" + text + "\"") != std::string::npos)
                return r.substr(0, r.find(' '));
        return std::string("none");
    };
    // Twenty-five lines fit a sheet; the page template heads the second one, and the totals
    // and the stamp close the document there.
    EXPECT_EQ(onPage("Tornillo surtido 25"), "p1");
    EXPECT_EQ(onPage("Tornillo surtido 26"), "p2");
    EXPECT_EQ(onPage("Pag 2"), "p2");
    EXPECT_EQ(onPage("TOTAL:"), "p2");
    EXPECT_EQ(onPage("CANCELADA"), "p2");
    // Exactly two "FACTURA" headings means the heading repeats once on each of the two sheets.
    int headers = 0;
    for (const std::string& r : records)
        headers += r.find("\"FACTURA\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(headers, 2);
    // The second sheet's lines start again at the grid's first row.
    EXPECT_NE(std::find(records.begin(), records.end(), "p2 24,14 Arial 8 negro \"Tornillo surtido 26\""),
              records.end());
}

TEST_F(ShippedFormats, InvoiceOnThePrinter)
{
    auto header = open("facturae.dbf");
    header->goTo(2);
    auto detail = open("facturad.dbf");
    formats::restrictToDocument(*header, *detail);
    shell::RecordingCanvas letter(2400, 3150);
    interpreter.print(*header, *detail, formats::formatPath("/prog", "factura.fmt"), letter);
    EXPECT_TRUE(ui.messages.empty());
    // Exactly one bitmap call is allowed, on page 1, carrying the logo's path and its byte count.
    EXPECT_EQ(letter.only("bitmap"),
              std::vector<std::string>{"bitmap 60,57 390,342 \"\\consulta\\logo.bmp\" 52278 bytes p1"});
    // No "sheet" call means invoice 1024 fits on one sheet. The calls must open with "job" and
    // close with "end".
    EXPECT_EQ(letter.only("sheet").size(), 0u);
    EXPECT_EQ(letter.calls.front(), "job");
    EXPECT_EQ(letter.calls.back(), "end");
}

TEST_F(ShippedFormats, EveryFormatPrintsItsDocumentWithoutErrors)
{
    // Each case names a format and the record it runs over. With absent left null, the absence
    // check is skipped.
    struct Case
    {
        const char* format;
        const char* header;
        int record;
        const char* detail;             // "" : the header is its own detail
        std::vector<std::string> texts; // some of what must show
        const char* absent = nullptr;   // a line of another document
    } cases[] = {
        {"factura.fmt", "facturae.dbf", 2, "facturad.dbf", {"FACTURA", "$     6,871.13"}},
        {"remision.fmt",
         "facturae.dbf",
         2,
         "facturad.dbf",
         {"REMISIÓN", "Entregó", "Cinta de aislar negra 19 mm x 20 m"}},
        {"pedido.fmt", "facturae.dbf", 2, "facturad.dbf", {"PEDIDO", "Entrega:", "05/03/2024"}},
        {"cotiza.fmt", "facturae.dbf", 2, "Deta.db", {"COTIZACIÓN", "Vigencia:", "$  2,300.00"}},
        {"devoluc.fmt", "facturae.dbf", 2, "facturad.dbf", {"DEVOLUCIÓN", "Recibió almacén"}},
        {"credito.fmt", "facturae.dbf", 2, "facturad.dbf", {"NOTA DE CRÉDITO", "ACREDITAMIENTO"}},
        {"compras.fmt",
         "comprase.dbf",
         1,
         "comprasd.dbf",
         {"RECEPCIÓN", "Distribuidora Industrial del Centro S.A. de C.V.", "$  4,800.00", "$       252.00",
          "( NUEVE MIL CUATROCIENTOS CINCUENTA Y UN PESOS 68/100 M.N.)"},
         "Cinta de aislar (otra compra)"},
        {"compras.fmt", "comprase.dbf", 1, "", {"RECEPCIÓN", "$     9,451.68"}},
        {"ordencom.fmt", "comprase.dbf", 1, "comprasd.dbf", {"ORDEN DE COMPRA", "Taladro percutor 1/2 pulg."}},
        {"devolcom.fmt", "comprase.dbf", 1, "comprasd.dbf", {"DEVOLUCIÓN", "Recibió el proveedor"}},
        {"movinv.fmt",
         "movinven.dbf",
         1,
         "",
         {"MOVIMIENTO", "Tornillo hexagonal 5/16 x 2 pulg.", "Cinta de aislar negra 19 mm", "$     1,482.00",
          "Captura directa"},
         "Martillo de uña 16 oz (otro movimiento)"},
        {"cxcobrar.fmt",
         "cucobrar.dbf",
         1,
         "",
         {"RECIBO DE PAGO", "Ferretería y Tlapalería La Esperanza", "( TRES MIL PESOS 00/100 M.N.)"}},
        {"cxpagar.fmt", "cuepagar.dbf", 1, "", {"PAGO A PROVEEDOR", "Pago con cheque 4471", "$     4,451.68"}},
        {"clientes.fmt", "cliente.dbf", 1, "", {"CLIENTE", "C0015", "compras@laesperanza.mx", "$      3,871.13", "07"}},
        {"proveedo.fmt", "proveedo.dbf", 1, "", {"PROVEEDOR", "Ing. Raúl Mendoza", "$    120,300.00"}},
        {"vendedor.fmt", "vendedor.dbf", 1, "", {"VENDEDOR", "Jorge Salas Medina", "2.5 %"}},
        {"producto.fmt", "inventar.dbf", 1, "", {"PRODUCTO", "7501234500160", "$        189.00", "PROM", "16 %"}},
    };
    for (const Case& c : cases) {
        // The detail name is added to the trace because compras.fmt appears twice, once with
        // comprasd.dbf and once with no detail.
        SCOPED_TRACE(std::string(c.format) + " " + c.detail);
        // Messages are cleared so that one case's complaint cannot fail the next case.
        ui.messages.clear();
        auto records = preview(c.format, c.header, c.record, c.detail);
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front() << " / " << ui.messages.back();
        for (const std::string& text : c.texts)
            EXPECT_TRUE(contains(records, text)) << text;
        if (c.absent) {
            EXPECT_FALSE(contains(records, c.absent));
        }
        // Every shipped format must open with the page number "Pag 1" at 70,0 as its first record.
        EXPECT_EQ(records.front(), "p1 70,0 Arial 10 negro \"Pag 1\"");
        // Every shipped format must also carry the company name.
        EXPECT_TRUE(contains(records, "COMERCIALIZADORA DEMO S.A. DE C.V."));
    }
}

// The viewer draws each page of a shipped format's preview with the calls the printout makes on
// that page: the long invoice over two sheets, the receipt's boxes and half rows.
TEST_F(ShippedFormats, EveryPreviewPageIsThePrintedPage)
{
    // The printer and the viewer use the same printable size, so the calls recorded on each can be
    // compared one to one.
    const int width = formats::sheet::printableWidth(formats::sheet::kDotsPerInch);
    const int height = formats::sheet::printableHeight(formats::sheet::kDotsPerInch);
    // drawPreviewPage loads bitmaps through this reader, which resolves each name with bitmapPath
    // under /prog.
    formats::BitmapReader bitmaps = [&](const std::string& name) {
        return fs.readAll(formats::bitmapPath(fs, "/prog", name));
    };
    struct Case
    {
        const char* format;
        const char* header;
        int record;
        const char* detail;
    } cases[] = {
        {"factura.fmt", "facturae.dbf", 3, "facturad.dbf"},
        {"compras.fmt", "comprase.dbf", 1, "comprasd.dbf"},
        {"cxcobrar.fmt", "cucobrar.dbf", 1, ""},
        {"producto.fmt", "inventar.dbf", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto header = open(c.header);
        ASSERT_TRUE(header->goTo(c.record));
        std::unique_ptr<store::Table> detail;
        // An empty detail string means the header is its own detail.
        if (*c.detail) {
            detail = open(c.detail);
            formats::restrictToDocument(*header, *detail);
        }
        store::Table& lines = detail ? *detail : *header;
        std::string path = formats::formatPath("/prog", c.format);

        shell::RecordingCanvas printer(width, height);
        interpreter.print(*header, lines, path, printer);
        // The first page starts without a call, each "sheet" call opens the next page, and "job"
        // and "end" are dropped because the viewer does not make them. For example, one "sheet"
        // call gives two pages.
        std::vector<std::vector<std::string>> printed(1);
        for (const std::string& call : printer.calls) {
            if (call == "sheet")
                printed.emplace_back();
            else if (call != "job" && call != "end")
                printed.back().push_back(call);
        }

        interpreter.preview(*header, lines, path);
        auto records = formats::readPreviewFile(fs, interpreter.previewPath());
        // The page counts must agree first; otherwise printed[page - 1] could be read past its
        // end.
        ASSERT_EQ(static_cast<std::size_t>(formats::previewPageCount(records)), printed.size());
        for (std::size_t page = 1; page <= printed.size(); ++page) {
            shell::RecordingCanvas viewer(width, height);
            // Preview pages are numbered from 1, while printed is indexed from 0.
            formats::drawPreviewPage(records, static_cast<int>(page), viewer, bitmaps);
            EXPECT_EQ(viewer.calls, printed[page - 1]) << "page " << page;
        }
        EXPECT_TRUE(ui.messages.empty());
    }
}

} // namespace
