// kaldex-cli compra alta|muestra|borra|genera: the purchase documents through the purchase
// window's controller, so the command line follows the rules the window follows (supplier and
// product lookups, the last cost, totals, the posting in one company transaction).
//
//   compra alta TIPO ARCHIVO.json            posts the document the file describes
//   compra muestra TIPO NUM                  prints the stored document as JSON
//   compra borra TIPO NUM                    deletes it
//   compra genera orden NUM recepcion        a new receipt from the order
//
// TIPO: recepcion, orden, devolucion. The file holds at least
//   {"proveedor": "P001", "fecha": "AAAA-MM-DD", "moneda": "M.N.",
//    "lineas": [{"producto": "FER-0019", "cantidad": 10, "costo": 30.25}]}
// and may add "fecha_recepcion", "fecha_pago", "iva", "descuento", "descuento_financiero",
// "indirectos", "almacen", "observaciones" and a line's "descuento".
#include "base/date.h"
#include "base/path.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "cli/documentinput.h"
#include "program/principal.h"
#include "program/windows.h"
#include "purchases/compras.h"
#include "purchases/types.h"
#include "shell/keycodes.h"
#include "shell/registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace cli {

namespace {

using namespace documentinput;
namespace key = shell::key;

// Carries out the compra command by driving a purchases::TFormaCompras as a person would.
// cmdCompra opens the company and a scratch folder and resolves the kind. It then either builds a
// new document from JSON (alta) or opens the window on a stored number to print, delete or
// generate from it. Header fields and grid cells are typed and left through the window's own
// events, so its lookups and checks run. Before the supplier, each line and a deletion, the count
// of company.ui.messages is noted, and saidSince tells whether the window reported anything since.
int kindOf(const std::string& name)
{
    int kind = purchases::kindOfCliName(name);
    if (kind < 0)
        fail("Tipo de compra no válido: " + name + " (recepcion, orden o devolucion)");
    return kind;
}

void printPosted(purchases::TFormaCompras& w)
{
    // Reads lastPosted, which holds the number and totals of the last save, and prints them as
    // tab-separated name/value lines.
    const purchases::Totals& t = w.lastPosted.totals;
    std::cout << "numero\t" << w.lastPosted.number << "\n"
              << "subtotal\t" << amount(t.subtotal) << "\n"
              << "descuento\t" << amount(t.documentDiscount) << "\n"
              << "descuento_financiero\t" << amount(t.financialDiscount) << "\n"
              << "iva\t" << amount(t.tax) << "\n"
              << "total\t" << amount(t.total) << "\n";
}

// Types a line the way the person does: quantity, key (the product comes at its last cost),
// discount, cost.
void typeLine(purchases::TFormaCompras& w, Company& company, const json& line, std::size_t index)
{
    if (!line.is_object())
        fail("Cada línea debe ser un objeto");
    documents::LineGrid& g = w.grid();
    std::string where = "línea " + std::to_string(index + 1);
    // The first line enters the grid, and each later one moves down a row first; row is read after
    // the move.
    if (index > 0)
        g.keyDown(key::kDown);
    else
        w.EnterGrid();
    int row = g.row();
    std::string product = textOf(line, "producto", true);
    if (!line.contains("cantidad"))
        fail("Falta \"cantidad\" en la " + where);
    std::string quantity = numberText(line["cantidad"], "cantidad");
    // A quantity whose text starts with '-', such as "-3", is refused before anything is typed,
    // with the window's negative-quantity message and the line number.
    if (!quantity.empty() && quantity[0] == '-')
        fail(std::string(purchases::kMsgNegativeQuantity) + " (" + where + ")");
    // Counted once, so a message from any step of this line fails it.
    std::size_t said = company.ui.messages.size();
    g.place(row, purchases::kCantidad);
    g.setCell(quantity);
    g.keyDown(key::kEnter);
    g.setCell(product);
    g.keyDown(key::kEnter); // the product's description and last cost come
    // After the product's Enter the cursor must land on the discount column. Any other column, or
    // any message, means the key was not accepted.
    if (saidSince(company, said) || g.column() != purchases::kDescuento)
        fail("No se pudo capturar la " + where + " (producto " + product + ")");
    if (line.contains("descuento"))
        g.setCell(numberText(line["descuento"], "descuento"));
    g.keyDown(key::kEnter);
    // Without "costo", the cell keeps what the product lookup put there.
    if (line.contains("costo"))
        g.setCell(numberText(line["costo"], "costo"));
    g.keyDown(key::kEnter); // the amount, and back to the quantity
    if (saidSince(company, said))
        fail("No se pudo capturar la " + where);
}

void save(purchases::TFormaCompras& w, Company& company)
{
    // Called before the save click, as before the deletion in cmdCompra. The confirm answers are
    // cleared afterwards, so none are left for a later prompt.
    retryWhileBusy(company);
    w.BotonGuardarClick();
    company.ui.confirmAnswers.clear();
    // A successful save leaves the window browsing. In any other mode the edit is cancelled, so
    // the window does not stay on the unsaved document, and then the command fails.
    if (w.mode() != documents::Mode::Browsing) {
        w.CancelaMovimiento1Click();
        fail("El documento no se guardó");
    }
}

int alta(Company& company, int kind, const std::string& file, const std::string& scratch)
{
    std::ifstream in(file);
    if (!in)
        fail("No se puede leer el archivo " + file);
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::parse_error& e) {
        // A parse error reports its byte offset in the file.
        fail("El archivo " + file + " no es JSON válido (error cerca del carácter " + std::to_string(e.byte) + ")");
    }
    if (!doc.is_object())
        fail("El documento debe ser un objeto JSON");
    // At least one line is required; an empty array fails the same way as a missing one.
    if (!doc.contains("lineas") || !doc["lineas"].is_array() || doc["lineas"].empty())
        fail("Falta \"lineas\" en el documento");
    // Observations are accepted only for kinds whose rules post, and this is checked before the
    // window opens.
    if (doc.contains("observaciones") && !purchases::rulesOf(purchases::purchaseKinds().at(kind).code).posts)
        fail("Solo las recepciones llevan observaciones");

    purchases::TFormaCompras& w = openWindow<purchases::TFormaCompras>(company, kind, scratch);
    // A new document must be started before any header field is typed.
    w.BotonNuevoClick();
    if (w.mode() != documents::Mode::New)
        fail("No se pudo comenzar el documento");
    // The supplier is typed and its field left, as the person does: an unknown one is refused.
    int supplier = w.headerIndex("CLPRV_O");
    w.EnterHeader(supplier);
    std::size_t said = company.ui.messages.size();
    std::string key = textOf(doc, "proveedor", true);
    if (!w.setHeaderText(supplier, key) || !w.ExitHeader(supplier) || saidSince(company, said)) {
        w.CancelaMovimiento1Click();
        fail("No existe el Proveedor " + key);
    }
    if (doc.contains("fecha"))
        w.putHeaderText("FEDOC_O", isoToDate(textOf(doc, "fecha", true)));
    // Receipt and payment dates default to the document date as the window holds it after the
    // optional "fecha". Without "fecha", they follow the window's own document date.
    w.putHeaderText("FEREC_O", doc.contains("fecha_recepcion") ? isoToDate(textOf(doc, "fecha_recepcion", true))
                                                               : w.headerText("FEDOC_O"));
    w.putHeaderText("FEPAG_O",
                    doc.contains("fecha_pago") ? isoToDate(textOf(doc, "fecha_pago", true)) : w.headerText("FEDOC_O"));
    if (doc.contains("moneda")) {
        std::string name = textOf(doc, "moneda", true);
        // The currency name must match one of the entries the header field's list offers.
        auto names = w.listEntries(w.headerIndex("MONED_O"));
        if (std::find(names.begin(), names.end(), name) == names.end())
            fail("Moneda desconocida: " + name);
        w.putHeaderText("MONED_O", name);
    }
    // Maps each optional JSON number to its header field; names that are absent leave the window's
    // value.
    const std::pair<const char*, const char*> numbers[] = {{"iva", "TIMPU_O"},
                                                           {"descuento", "DTOTA_O"},
                                                           {"descuento_financiero", "DFINT_O"},
                                                           {"indirectos", "TINDI_O"},
                                                           {"almacen", "NALMA_O"}};
    for (const auto& [name, field] : numbers)
        if (doc.contains(name))
            w.putHeaderText(field, numberText(doc[name], name));
    std::size_t i = 0;
    for (const json& line : doc["lineas"])
        typeLine(w, company, line, i++);
    save(w, company);
    // Observations are saved after the posting, so a failure here reports the error while the
    // document stays posted.
    if (doc.contains("observaciones") && !w.guardarObservaciones(textOf(doc, "observaciones", true)))
        fail("Las observaciones no se guardaron");
    printPosted(w);
    return 0;
}

int muestra(purchases::TFormaCompras& w, std::int64_t number)
{
    // The window is placed on the number first, and document() and totals() read what it then
    // shows.
    showStored(w, number);
    purchases::PurchaseDocument doc = w.document();
    json out;
    out["tipo"] = w.currentKind().name;
    out["numero"] = number;
    json header = json::object();
    for (const auto& [field, value] : doc.header)
        header[field] = value;
    // STDOC_O is read straight from the header table, when one is open, alongside the document's
    // header fields.
    if (w.headerTable())
        header["STDOC_O"] = w.headerTable()->text("STDOC_O");
    out["encabezado"] = header;
    json lines = json::array();
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const purchases::PurchaseLine& l = doc.lines[i];
        // Quantity prints with 3 decimals, cost and amount with 4, and discount with 2. The amount
        // comes from the totals at the same index as the line.
        lines.push_back({{"producto", l.key},
                         {"descripcion", l.description},
                         {"cantidad", l.quantity.toString(3)},
                         {"costo", l.unitCost.toString(4)},
                         {"descuento", l.discount.toString(2)},
                         {"importe", w.totals().amounts.at(i).toString(4)}});
    }
    out["lineas"] = lines;
    const purchases::Totals& t = w.totals();
    out["totales"] = {{"subtotal", amount(t.subtotal)},
                      {"descuento", amount(t.documentDiscount)},
                      {"descuento_financiero", amount(t.financialDiscount)},
                      {"iva", amount(t.tax)},
                      {"total", amount(t.total)}};
    if (purchases::rulesOf(w.currentKind().code).posts)
        out["observaciones"] = w.observaciones();
    std::cout << out.dump(2) << "\n";
    return 0;
}

} // namespace

int cmdCompra(Context& ctx)
{
    std::unique_ptr<Company> company = openCompany(ctx);
    std::vector<std::string> args = positional(ctx, {});
    // The action, the kind and a file or number are all required.
    if (args.size() < 3)
        fail("Uso: compra alta TIPO ARCHIVO.json | muestra|borra TIPO NUM | genera orden NUM recepcion");
    const std::string& action = args[0];
    int kind = kindOf(args[1]);
    ScratchFolder scratch(company->session->programFolder(), "compra");
    // alta is handled before numberOf because its third argument is a file, not a number.
    if (action == "alta")
        return alta(*company, kind, args[2], scratch.path);
    std::int64_t number = numberOf(args[2]);
    purchases::TFormaCompras& w = openWindow<purchases::TFormaCompras>(*company, kind, scratch.path);
    std::size_t said = company->ui.messages.size();
    if (action == "muestra")
        return muestra(w, number);
    if (action == "borra") {
        showStored(w, number);
        retryWhileBusy(*company); // the confirmation, then the retries
        w.Eliminar1Click();
        company->ui.confirmAnswers.clear();
        // Success means no message and the number no longer showing; a message, or the document
        // still there, gives exit code 1.
        if (saidSince(*company, said) || w.showNumber(number))
            return 1; // the window said why (payments recorded, a failed write, no right)
        return 0;
    }
    if (action == "genera") {
        if (args.size() < 4)
            fail("Falta el tipo de destino: compra genera orden NUM recepcion");
        int target = kindOf(args[3]);
        showStored(w, number);
        const auto& generates = w.currentKind().generates;
        // Only the first entry of the kind's generates list is accepted, and only when the window
        // enables generating.
        if (!w.generateEnabled() || generates.empty() || purchases::kindOfName(generates.front()) != target)
            fail(std::string("No se puede generar ") + purchases::purchaseKinds().at(target).name + " desde " +
                 w.currentKind().name);
        // Starts the target document from the one shown; it must be in New mode before it is saved
        // and printed.
        w.Recepcin1Click();
        if (w.mode() != documents::Mode::New)
            fail("No se pudo comenzar el documento");
        save(w, *company);
        printPosted(w);
        return 0;
    }
    fail("Acción desconocida: " + action + " (alta, muestra, borra o genera)");
}

} // namespace cli
