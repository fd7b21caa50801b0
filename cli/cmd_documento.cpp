// kaldex-cli documento alta|muestra|cancela|borra|genera: the sales documents through the sales
// window's controller, so the command line follows the rules the window follows (customer and
// product lookups, stock checks, totals, the posting in one company transaction).
//
//   documento alta TIPO ARCHIVO.json     posts the document the file describes
//   documento muestra TIPO NUM           prints the stored document as JSON
//   documento cancela TIPO NUM           cancels it
//   documento borra TIPO NUM             deletes it
//   documento genera TIPO NUM DESTINO    a new document of type DESTINO from it
//   documento imprime TIPO DESDE [HASTA] --pdf SALIDA.pdf
//                                        the documents of that number range through the type's
//                                        format, as "Imprimir Rango de Documentos" prints them
//
// TIPO and DESTINO: factura, remision, pedido, cotizacion, devolucion, nota.
#include "base/date.h"
#include "base/fs.h"
#include "base/path.h"
#include "catalogues/printing.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "cli/documentinput.h"
#include "program/principal.h"
#include "program/windows.h"
#include "sales/factura.h"
#include "sales/types.h"
#include "shell/keycodes.h"
#include "shell/registry.h"
#include "shell/windownames.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#ifdef KALDEX_WITH_RENDER
#include "render/render.h"
#endif

namespace cli {

namespace {

using namespace documentinput;
namespace key = shell::key;

// sales::kindOfCliName returns a negative value for a name it does not know; that ends in fail
// before any window is opened.
int kindOf(const std::string& name)
{
    int kind = sales::kindOfCliName(name);
    if (kind < 0)
        fail("Tipo de documento no válido: " + name + " (factura, remision, pedido, cotizacion, devolucion o nota)");
    return kind;
}

// What the save wrote, as it wrote it.
void printTotals(sales::TFormaFactura& w)
{
    // Reads lastPosted, the record the save made, and not the window's live totals.
    const sales::Totals& t = w.lastPosted.totals;
    std::cout << "numero\t" << w.lastPosted.number << "\n"
              << "subtotal\t" << amount(t.subtotal) << "\n"
              << "descuento_comercial\t" << amount(t.commercial) << "\n"
              << "descuento_financiero\t" << amount(t.financial) << "\n"
              << "iva\t" << amount(t.tax) << "\n"
              << "total\t" << amount(t.total) << "\n";
}

// Types a header field the way the person does (the field's rule runs when it is left).
void typeHeader(sales::TFormaFactura& w, Company& company, const char* field, const std::string& text)
{
    // The message count is taken before the field is typed. A message shown while the field is
    // left fails the field even when setHeaderText and ExitHeader both return true.
    int index = w.headerIndex(field);
    w.EnterHeader(index);
    std::size_t said = company.ui.messages.size();
    if (!w.setHeaderText(index, text) || !w.ExitHeader(index) || saidSince(company, said))
        fail(std::string("No se pudo capturar ") + field + " = " + text);
}

// Types one JSON line into the grid as keystrokes: quantity, Enter, product, Enter (the lookup),
// Enter, discount, Enter, price, Enter. Each Enter moves to the next cell, so the order of these
// steps is the order of the grid's columns.
void typeLine(sales::TFormaFactura& w, Company& company, const json& line, std::size_t index)
{
    if (!line.is_object())
        fail("Cada línea debe ser un objeto");
    documents::LineGrid& g = w.grid();
    std::string where = "línea " + std::to_string(index + 1);
    if (g.rowCount() == 0 || index > 0) {
        if (index > 0)
            g.keyDown(key::kDown);
        else
            w.EnterGrid();
    }
    int row = g.row();
    std::size_t said = company.ui.messages.size();
    if (line.contains("comentario")) {
        // A comment line presses F4 and puts the text in the product column, with no quantity or
        // price, and leaves the cursor on the quantity column.
        g.keyDown(key::kF4);
        g.place(row, sales::kProducto);
        g.setCell(textOf(line, "comentario", true));
        g.place(row, sales::kCantidad);
        return;
    }
    std::string product = textOf(line, "producto", true);
    if (!line.contains("cantidad"))
        fail("Falta \"cantidad\" en la " + where);
    g.place(row, sales::kCantidad);
    g.setCell(numberText(line["cantidad"], "cantidad"));
    g.keyDown(key::kEnter);
    g.setCell(product);
    g.keyDown(key::kEnter); // the product's description, price and cost come
    // Any message, or a product cell still empty after the lookup, fails the line; the message
    // names it counting from 1.
    if (saidSince(company, said) || g.cell(row, sales::kProducto).empty())
        fail("No se pudo capturar la " + where);
    g.keyDown(key::kEnter);
    // Discount and price are typed only when present, so otherwise the values the product lookup
    // filled in stay.
    if (line.contains("descuento"))
        g.setCell(numberText(line["descuento"], "descuento"));
    g.keyDown(key::kEnter);
    if (line.contains("precio"))
        g.setCell(numberText(line["precio"], "precio"));
    g.keyDown(key::kEnter); // the amount, and back to the quantity
    if (saidSince(company, said))
        fail("No se pudo capturar la " + where);
}

// The file is read and validated before the window opens, so a bad file touches no data. It must
// be a JSON object with a non-empty "lineas" array and a "cliente"; every other field is optional.
int alta(Company& company, int kind, const std::string& file, const std::string& scratch)
{
    std::ifstream in(file);
    if (!in)
        fail("No se puede leer el archivo " + file);
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::parse_error& e) {
        // e.byte is the parser's offset into the file where it stopped.
        fail("El archivo " + file + " no es JSON válido (error cerca del carácter " + std::to_string(e.byte) + ")");
    }
    if (!doc.is_object())
        fail("El documento debe ser un objeto JSON");
    if (!doc.contains("lineas") || !doc["lineas"].is_array() || doc["lineas"].empty())
        fail("Falta \"lineas\" en el documento");

    sales::TFormaFactura& w = openWindow<sales::TFormaFactura>(company, kind, scratch);
    w.BotonNuevoClick();
    // Unless BotonNuevoClick leaves the window in New mode, nothing is typed.
    if (w.mode() != documents::Mode::New)
        fail("No se pudo comenzar el documento");
    typeHeader(w, company, "CLCLI_F", textOf(doc, "cliente", true));
    if (std::string v = textOf(doc, "vendedor", false); !v.empty())
        typeHeader(w, company, "CLVEN_F", v);
    if (doc.contains("fecha"))
        w.putHeaderText("FEDOC_F", isoToDate(textOf(doc, "fecha", true)));
    if (doc.contains("moneda")) {
        std::string name = textOf(doc, "moneda", true);
        // Entering the currency field fills its list, and the name must match an entry exactly. A
        // match selects it through EditDIVIS_FChange. A name with no match is allowed only when
        // "valor_divisa" is given. The name is written into the field in both cases.
        w.EnterHeader(w.headerIndex("NOMDI_F"));
        auto names = w.listEntries(w.headerIndex("NOMDI_F"));
        auto it = std::find(names.begin(), names.end(), name);
        if (it != names.end())
            w.EditDIVIS_FChange(static_cast<int>(it - names.begin()));
        else if (!doc.contains("valor_divisa"))
            fail("Moneda desconocida: " + name + " (indique \"valor_divisa\")");
        w.putHeaderText("NOMDI_F", name);
    }
    // Written after the currency change, so a given value replaces the one that selecting the
    // currency put in.
    if (doc.contains("valor_divisa"))
        w.putHeaderText("DIVIS_F", numberText(doc["valor_divisa"], "valor_divisa"));
    if (doc.contains("descuento_comercial"))
        w.putHeaderText("DECOT_F", numberText(doc["descuento_comercial"], "descuento_comercial"));
    if (doc.contains("descuento_financiero"))
        w.putHeaderText("DESFI_F", numberText(doc["descuento_financiero"], "descuento_financiero"));
    if (doc.contains("iva"))
        w.putHeaderText("IMIM1_F", numberText(doc["iva"], "iva"));
    std::size_t i = 0;
    for (const json& line : doc["lineas"])
        typeLine(w, company, line, i++);
    // Prepared just before the save so the save's confirmation is answered. The answers are
    // cleared right after the save so none is left for a later dialog.
    retryWhileBusy(company);
    w.BotonGuardarClick();
    company.ui.confirmAnswers.clear();
    // A successful save leaves the window in Browsing mode. Otherwise the movement is cancelled,
    // so the window does not keep a half-entered document, and the command fails.
    if (w.mode() != documents::Mode::Browsing) {
        w.CancelaMovimiento1Click();
        fail("El documento no se guardó");
    }
    // The observations are stored only after the document is saved. A false return ends the
    // command after the document itself was already posted.
    if (doc.contains("observaciones") && !w.guardarObservaciones(textOf(doc, "observaciones", true)))
        fail("Las observaciones no se guardaron (solo las facturas las llevan)");
    printTotals(w);
    return 0;
}

int muestra(sales::TFormaFactura& w, std::int64_t number)
{
    // Each line's importe is taken by index from totals().amounts; at() throws if there are fewer
    // amounts than lines. Quantities and discounts go through Decimal::fromDouble, and prices and
    // amounts keep four decimals.
    showStored(w, number);
    sales::SalesDocument doc = w.document();
    json out;
    out["tipo"] = w.currentKind().name;
    out["numero"] = number;
    json header = json::object();
    for (const auto& [field, value] : doc.header)
        header[field] = value;
    // STATU_F is read from the header table when there is one, and it overwrites any STATU_F
    // already copied from the document header.
    if (w.headerTable())
        header["STATU_F"] = w.headerTable()->text("STATU_F");
    out["encabezado"] = header;
    json lines = json::array();
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const sales::SalesLine& l = doc.lines[i];
        lines.push_back({{"producto", l.key},
                         {"descripcion", l.description},
                         {"unidad", l.unit},
                         {"cantidad", base::Decimal::fromDouble(l.quantity).toString()},
                         {"precio", l.price.toString(4)},
                         {"descuento", base::Decimal::fromDouble(l.discount).toString()},
                         {"importe", w.totals().amounts.at(i).toString(4)}});
    }
    out["lineas"] = lines;
    const sales::Totals& t = w.totals();
    out["totales"] = {{"subtotal", amount(t.subtotal)},
                      {"descuento_comercial", amount(t.commercial)},
                      {"descuento_financiero", amount(t.financial)},
                      {"iva", amount(t.tax)},
                      {"total", amount(t.total)}};
    std::cout << out.dump(2) << "\n";
    return 0;
}

#ifdef KALDEX_WITH_RENDER
// One PDF for every document of a printout: each document's run is a job of its own, and a PDF
// writer started again would begin the file anew.
class OnePdf : public shell::Canvas
{
public:
    explicit OnePdf(const std::string& path) : m_pdf(path) {}
    ~OnePdf() override { m_pdf.endJob(); }
    void beginJob() override
    {
        // The first job begins the PDF. Every later job only starts a new sheet, so all the
        // documents of the range land in one file.
        if (m_started)
            m_pdf.newSheet();
        else
            m_pdf.beginJob();
        m_started = true;
    }
    // A no-op, so the end of one document's job does not close the file; the file is closed only
    // by the destructor.
    void endJob() override {}
    void newSheet() override { m_pdf.newSheet(); }
    int pageWidth() const override { return m_pdf.pageWidth(); }
    int pageHeight() const override { return m_pdf.pageHeight(); }
    void setPenWidth(int width) override { m_pdf.setPenWidth(width); }
    void text(const shell::TextRun& run) override { m_pdf.text(run); }
    void rectangle(int x1, int y1, int x2, int y2) override { m_pdf.rectangle(x1, y1, x2, y2); }
    void roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override
    {
        m_pdf.roundRectangle(x1, y1, x2, y2, cornerWidth, cornerHeight);
    }
    void bitmap(const shell::BitmapRun& run) override { m_pdf.bitmap(run); }

private:
    render::PdfCanvas m_pdf;
    bool m_started = false;
};
#endif

// The range through the window's own range printing, its one print dialog answered with the PDF.
int imprime(Company& company, sales::TFormaFactura& w, std::int64_t from, std::int64_t to, const std::string* pdf,
            std::size_t said)
{
    // Both checks run before anything is set up, and they fail in builds with or without PDF
    // output.
    if (!pdf)
        fail("Falta la salida: documento imprime TIPO DESDE [HASTA] --pdf SALIDA.pdf");
    if (to < from)
        fail("El rango no es válido: " + std::to_string(from) + " a " + std::to_string(to));
#ifdef KALDEX_WITH_RENDER
    const std::string path = base::nativePath(*pdf);
    const std::string folder = base::parentFolder(path);
    if (!folder.empty() && !company.fs.isDirectory(folder))
        fail("La carpeta " + folder + " No Existe; no se puede escribir " + path);
    // The print dialog's page fields carry the document numbers from and to, and the dialog is
    // accepted as if the person pressed Aceptar.
    company.ui.onModal(shell::win::kDialogoImprimir, [from, to](shell::Window& d) {
        auto& range = dynamic_cast<catalogues::TDialogoImprimir&>(d);
        range.primeraPagina = std::to_string(from);
        range.ultimaPagina = std::to_string(to);
        range.AceptarClick();
    });
    // A single PDF target. If it is still in the list after the print, that is read as no document
    // in the range having been printed.
    company.ui.printTargets = {shell::PrintTarget{shell::PrintTarget::Kind::Pdf, "", path}};
    company.ui.canvasFor = [](const shell::PrintTarget& target) -> std::unique_ptr<shell::Canvas> {
        // Called before each OnePdf is built, inside the print, not when the handler is set.
        render::ensureGuiApplication();
        return std::make_unique<OnePdf>(target.pdfPath);
    };
    w.ImprimirRangodeDocumentos1Click();
    // Any message the window showed during the print ends the command with 1 instead of printing
    // the path.
    if (saidSince(company, said))
        return 1;
    if (!company.ui.printTargets.empty())
        fail("No hay documentos del " + std::to_string(from) + " al " + std::to_string(to));
    std::cout << path << "\n";
    return 0;
#else
    (void)company;
    (void)w;
    (void)said;
    fail("La salida PDF no está disponible en esta compilación");
#endif
}

} // namespace

// Needs at least three positional arguments. alta branches off before numberOf and the window,
// since its third argument is a file and it opens its own window. The scratch folder object lives
// until the command returns.
int cmdDocumento(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    std::vector<std::string> args = positional(ctx, {"--pdf"});
    if (args.size() < 3)
        fail("Uso: documento alta TIPO ARCHIVO.json | muestra|cancela|borra TIPO NUM | genera TIPO NUM DESTINO | "
             "imprime TIPO DESDE [HASTA] --pdf SALIDA.pdf");
    const std::string& action = args[0];
    int kind = kindOf(args[1]);
    ScratchFolder scratch(company->session->programFolder(), "documento");
    if (action == "alta")
        return alta(*company, kind, args[2], scratch.path);
    std::int64_t number = numberOf(args[2]);
    sales::TFormaFactura& w = openWindow<sales::TFormaFactura>(*company, kind, scratch.path);
    // The count is taken after the window opens, so only messages from the action itself count as
    // failures.
    std::size_t said = company->ui.messages.size();
    if (action == "muestra")
        return muestra(w, number);
    if (action == "cancela" || action == "borra") {
        showStored(w, number);
        retryWhileBusy(*company); // the confirmation, then the retries
        if (action == "cancela")
            w.Cancelar1Click();
        else
            w.Eliminar1Click();
        company->ui.confirmAnswers.clear();
        if (saidSince(*company, said))
            return 1; // the window said why (already cancelled, collections, a failed write)
        return 0;
    }
    if (action == "genera") {
        if (args.size() < 4)
            fail("Falta el tipo de destino: documento genera TIPO NUM DESTINO");
        int target = kindOf(args[3]);
        // The destination's name comes from the sales kinds table at the index kindOf returned,
        // and generateEnabled is checked by that name.
        std::string targetName = sales::salesKinds().at(static_cast<std::size_t>(target)).name;
        showStored(w, number);
        if (!w.generateEnabled(targetName))
            fail(std::string("No se puede generar ") + targetName + " desde " + w.currentKind().name);
        w.Generar(targetName);
        retryWhileBusy(*company);
        w.BotonGuardarClick();
        company->ui.confirmAnswers.clear();
        // The generated document is saved as alta saves; a save that does not reach Browsing is
        // cancelled and fails.
        if (w.mode() != documents::Mode::Browsing) {
            w.CancelaMovimiento1Click();
            fail("El documento no se guardó");
        }
        printTotals(w);
        return 0;
    }
    if (action == "imprime")
        return imprime(*company, w, number, args.size() > 3 ? numberOf(args[3]) : number, option(ctx, "--pdf"), said);
    fail("Acción desconocida: " + action + " (alta, muestra, cancela, borra, genera o imprime)");
}

} // namespace cli
