// The printed representation: the shipped electronic-invoice format prints the stamp's data and
// a QR code that a bar-code reader reads back as the authority's verification address; an
// invoice without stamp prints none of it.
#include "base/clock.h"
#include "base/path.h"
#include "cfdi/generador.h"
#include "cfdi/qr.h"
#include "empresa.h"
#include "formats/document.h"
#include "formats/interpreter.h"
#include "formats/qrcode.h"
#include "formats/shipped.h"
#include "referencia.h"
#include "shell/recordingcanvas.h"
#include "shell/scriptedui.h"
#include "store/table.h"

#include <gtest/gtest.h>
#include <zbar.h>

using namespace cfditest;

namespace {

// Keeps the images a printer run draws.
class Lienzo : public shell::RecordingCanvas
{
public:
    // Keeps RecordingCanvas's own record and also stores each bitmap's raw bytes in drawing order,
    // so a test can decode them.
    void bitmap(const shell::BitmapRun& run) override
    {
        RecordingCanvas::bitmap(run);
        images.push_back(run.data);
    }
    std::vector<std::string> images;
};

// Reads four bytes from position at as an unsigned little-endian integer. The loop starts at the
// highest address, so that byte ends up most significant: bytes 36 00 00 00 give 54. The caller
// must ensure at + 4 ≤ size.
std::uint32_t le32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// Reads a monochrome BMP with zbar, four pixels per module; the texts of the QR codes found.
std::vector<std::string> leeQr(const std::string& bmp)
{
    // A text too short for the header reads below, or without the BM signature, yields no codes
    // instead of an out-of-range read.
    if (bmp.size() < 62 || bmp.compare(0, 2, "BM") != 0)
        return {};
    const int w = static_cast<int>(le32(bmp, 18)), h = static_cast<int>(le32(bmp, 22));
    // Each row of a 1-bit image is padded to a multiple of four bytes: a 25-pixel row takes 4
    // bytes, a 33-pixel row 8.
    const std::size_t offset = le32(bmp, 10), rowBytes = static_cast<std::size_t>((w + 31) / 32 * 4);
    const int scale = 4;
    std::vector<unsigned char> gray(static_cast<std::size_t>(w * scale * h * scale));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stored bottom-up; palette entry 1 is white.
            unsigned char byte = static_cast<unsigned char>(
                bmp[offset + static_cast<std::size_t>(h - 1 - y) * rowBytes + static_cast<std::size_t>(x / 8)]);
            // Bit 7 holds the leftmost of a byte's eight pixels, so pixel x uses mask 0x80 >> (x %
            // 8).
            const unsigned char v = (byte & (0x80 >> (x % 8))) ? 255 : 0;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    gray[static_cast<std::size_t>((y * scale + dy) * w * scale + x * scale + dx)] = v;
        }
    zbar::ImageScanner scanner;
    // All symbologies are disabled and then only QR is enabled, so no other kind of code can add
    // texts to the result.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image image(static_cast<unsigned>(w * scale), static_cast<unsigned>(h * scale), "Y800", gray.data(),
                      gray.size());
    scanner.scan(image);
    std::vector<std::string> out;
    for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s)
        out.push_back(s->get_data());
    // Detaches gray's buffer from the zbar image before both go out of scope, so the image is no
    // longer pointing at it.
    image.set_data(nullptr, 0);
    return out;
}

TEST(Qr, DireccionDeVerificacionDeLaMuestra)
{
    const cfdi::Nodo c = cfdi::leeXml(leeArchivo(datos("samples/cfdi40-valid.xml")));
    const std::string url = cfdi::urlVerificacion(c);
    EXPECT_EQ(url, "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=6F35D3B5-3651-5370-BC2C-"
                   "14CDBE384CD7&re=EKU9003173C9&rr=MCI7306249Y1&tt=3327.01&fe=KklI5Q==");
    // The address is encoded, drawn as a bitmap and read back, so the check covers the encoder and
    // the bitmap writer together.
    EXPECT_EQ(leeQr(formats::qrBitmap(formats::qrEncode(url))), std::vector<std::string>{url});

    // The total keeps one decimal at least, six at most.
    cfdi::Nodo redondo = c;
    redondo.pon("Total", "1000.00");
    // 1000.00 loses one trailing zero only. 0.1234565 is rounded at its seventh decimal, up to
    // 0.123457.
    EXPECT_NE(cfdi::urlVerificacion(redondo).find("&tt=1000.0&"), std::string::npos);
    redondo.pon("Total", "0.1234565");
    EXPECT_NE(cfdi::urlVerificacion(redondo).find("&tt=0.123457&"), std::string::npos);
    cfdi::Nodo sinTimbre = c;
    // With the sample's last child removed, the test expects an empty address.
    sinTimbre.hijos.pop_back();
    EXPECT_EQ(cfdi::urlVerificacion(sinTimbre), "");
}

class Impresion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        e.datosFiscales();
        e.configura();
        formats::installShippedFormats(e.fs, e.dir.path());
    }

    // Prints one invoice read-only from the company's data files. The header table is positioned
    // on the number through the INUMENC index, the lines are restricted to that document, and the
    // interpreter receives the fiscal data for the same number.
    Lienzo imprime(long numero)
    {
        auto header = store::openTable(e.fs, e.dataFolder, "Facturae.dbf", {.tag = "INUMENC", .readOnly = true});
        EXPECT_TRUE(header->findKey(static_cast<double>(numero)));
        auto lines = store::openTable(e.fs, e.dataFolder, "FacturaD.dbf", {.tag = "", .readOnly = true});
        formats::restrictToDocument(*header, *lines);
        formats::Interpreter interpreter(e.fs, e.dir.path(), ui, clock);
        interpreter.setFiscalData(e.facturacion->datosParaImprimir(cfdi::TipoDocumento::Factura, numero));
        Lienzo canvas;
        interpreter.print(*header, *lines, formats::formatPath(e.dir.path(), "cfdi.fmt"), canvas);
        return canvas;
    }

    Empresa e{12};
    shell::ScriptedUi ui;
    // A fixed date keeps any date the printer uses the same on every run.
    base::FixedClock clock{base::Date{2024, 6, 1}};
};

TEST_F(Impresion, FacturaTimbradaMuestraTimbreYQr)
{
    // Invoice 1 is generated and stamped first. The printed texts and the QR are compared against
    // the stamped node.
    e.facturacion->genera(cfdi::TipoDocumento::Factura, 1, false, std::nullopt);
    e.facturacion->timbra();
    const cfdi::Nodo timbrada = *e.facturacion->timbrado("I", 1);
    const auto datos = cfdi::datosImpresos(timbrada);

    Lienzo canvas = imprime(1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{});
    const std::vector<std::string> texts = canvas.texts();
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("Folio fiscal: " + datos.at("uuid")));
    EXPECT_TRUE(has("No. de serie del CSD del emisor: 30001000000500003416"));
    EXPECT_TRUE(has("No. de serie del certificado del SAT: 30001000000500003456"));
    EXPECT_TRUE(has("Método de pago: " + timbrada.valor("MetodoPago")));
    // The seals and the stamp's original string are printed whole, over several lines.
    for (const char* name : {"sellocfd", "sellosat", "cadenasat"}) {
        const std::string& value = datos.at(name);
        std::string joined;
        // Printed pieces of the value are joined in drawing order. The whole value must appear in
        // the join, which fails if any line is missing or out of order.
        for (const auto& t : texts)
            if (value.find(t) != std::string::npos && t.size() == std::min<std::size_t>(160, t.size()))
                joined += t;
        EXPECT_NE(joined.find(value), std::string::npos) << name;
    }
    ASSERT_EQ(canvas.images.size(), 2u) << "the logo and the QR code";
    // The second image is the QR, and it must decode to exactly the verification address of the
    // stamped invoice.
    EXPECT_EQ(leeQr(canvas.images[1]), std::vector<std::string>{cfdi::urlVerificacion(timbrada)});
}

TEST_F(Impresion, FacturaSinTimbreNoImprimeDatosFiscales)
{
    // Nothing is stamped in this fixture, so invoice 2 has no stamp.
    Lienzo canvas = imprime(2);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(canvas.images.size(), 1u) << "only the logo";
    for (const auto& t : canvas.texts()) {
        EXPECT_EQ(t.find("Folio fiscal"), std::string::npos);
        EXPECT_EQ(t.find("Sello digital"), std::string::npos);
    }
}

} // namespace
