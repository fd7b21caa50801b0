// kaldex-cli movimiento alta ARCHIVO.json | muestra NUM: posts a movement document described in
// JSON through the movement window's posting, or prints one back as JSON.
//
// The document: {"tipo": 51, "fecha": "AAAA-MM-DD", "almacen": 1, "referencia": "...",
// "contraparte": "...", "lineas": [{"producto": "FER-0019", "cantidad": 5, "costo": 30.25,
// "precio": 45.0, "descripcion": "..."}]}. Only "tipo", "fecha" and "lineas" with "producto" and
// "cantidad" are required; a line without "costo" or "precio" takes the product's last cost and
// public price, one without "descripcion" the product's description, as the window fills them.
// Everything is checked before anything is written; the number is taken inside the posting's own
// transaction (a script keeps no document open between two commands, so no number is reserved
// ahead).
#include "base/date.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "inventory/posting.h"
#include "store/table.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace cli {

namespace {

using inventory::Money;
using nlohmann::json;

// Every validation error leaves as a runtime_error carrying the message. [[noreturn]] lets
// value-returning functions end with this call.
[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

base::Date parseIsoDate(const std::string& text)
{
    // "AAAA-MM-DD" only: a date a script writes is never read the other way round.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        // The dashes are dropped to leave eight characters in year, month, day order. All of them
        // must be digits, and parseDateText must return a non-empty date; otherwise the call below
        // fails.
        std::string compact = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
        bool digits = compact.find_first_not_of("0123456789") == std::string::npos;
        if (digits)
            if (auto d = base::parseDateText(compact); d && !d->empty())
                return *d;
    }
    fail("La fecha \"" + text + "\" no es válida; escríbala como AAAA-MM-DD");
}

std::string isoDate(base::Date d)
{
    // An empty date gives an empty string. Otherwise the date is written as zero-padded
    // year-month-day, the same form parseIsoDate reads.
    if (d.empty())
        return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// Accepts a JSON number or a string that Money::parse accepts, so 30.25 and "30.25" both work.
// Anything else fails, including null.
Money amountOf(const json& value, const std::string& what)
{
    if (value.is_number())
        return Money::fromDouble(value.get<double>());
    if (value.is_string())
        if (auto m = Money::parse(value.get<std::string>()))
            return *m;
    fail("El valor de \"" + what + "\" no es un número");
}

// A missing or null key reads as empty text. Any other non-string value fails, with the key and
// the line named.
std::string textOf(const json& object, const char* key, const std::string& where)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return "";
    if (!it->is_string())
        fail("\"" + std::string(key) + "\"" + where + " debe ser un texto");
    return it->get<std::string>();
}

inventory::MovementDocument readDocument(const std::string& path, inventory::MovementBook& book)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("No se puede leer el archivo " + path);
    std::stringstream text;
    text << in.rdbuf();
    json doc;
    try {
        doc = json::parse(text.str());
    } catch (const json::parse_error& e) {
        fail("El archivo " + path + " no es JSON válido (posición " + std::to_string(e.byte) + ")");
    }
    if (!doc.is_object())
        fail("El archivo " + path + " debe contener un objeto JSON");
    // Unknown keys are rejected rather than ignored, so a misspelt key fails instead of quietly
    // taking a default.
    static const std::set<std::string> known = {"tipo", "fecha", "almacen", "referencia", "contraparte", "lineas"};
    for (const auto& [key, value] : doc.items())
        if (!known.count(key))
            fail("Clave desconocida en el movimiento: \"" + key + "\"");

    inventory::MovementDocument document;
    // tipo must be an integer JSON number, so 51.0 is rejected.
    if (!doc.contains("tipo") || !doc["tipo"].is_number_integer())
        fail("Falta el tipo de movimiento (\"tipo\", un número entero)");
    document.type = doc["tipo"].get<int>();
    if (!doc.contains("fecha") || !doc["fecha"].is_string())
        fail("Falta la fecha del movimiento (\"fecha\": \"AAAA-MM-DD\")");
    document.date = parseIsoDate(doc["fecha"].get<std::string>());
    // almacen is optional; without it the document keeps its default warehouse.
    if (doc.contains("almacen")) {
        if (!doc["almacen"].is_number_integer())
            fail("El almacén (\"almacen\") debe ser un número entero");
        document.warehouse = doc["almacen"].get<int>();
    }
    document.reference = textOf(doc, "referencia", "");
    document.counterpart = textOf(doc, "contraparte", "");
    // An empty lines array counts as missing.
    if (!doc.contains("lineas") || !doc["lineas"].is_array() || doc["lineas"].empty())
        fail("El movimiento no tiene líneas (\"lineas\")");
    static const std::set<std::string> lineKeys = {"producto", "cantidad", "costo", "precio", "descripcion"};
    // n counts from 1, so messages name lines the way the user numbers them.
    int n = 0;
    for (const json& l : doc["lineas"]) {
        ++n;
        std::string where = " de la línea " + std::to_string(n);
        if (!l.is_object())
            fail("La línea " + std::to_string(n) + " debe ser un objeto JSON");
        for (const auto& [key, value] : l.items())
            if (!lineKeys.count(key))
                fail("Clave desconocida" + where + ": \"" + key + "\"");
        inventory::DocumentLine line;
        line.product = textOf(l, "producto", where);
        if (line.product.empty())
            fail("Falta el producto" + where);
        if (!l.contains("cantidad"))
            fail("Falta la cantidad" + where);
        line.quantity = amountOf(l["cantidad"], "cantidad" + where);
        // A quantity equal to a default Money is rejected as zero.
        if (line.quantity == Money())
            fail("La cantidad" + where + " es cero");
        // The key length is checked before the lookup. The defaults below read book.products()
        // right after findProduct succeeds.
        if (!inventory::fitsMovementKey(line.product))
            fail(inventory::longKeyMessage(line.product));
        if (!book.findProduct(line.product))
            fail(std::string(inventory::kMsgProductNotFound) + ": " + line.product);
        store::Table& p = book.products();
        // A missing descripcion, costo or precio takes the product's DSCPR_I, ULCOS_I or PPUBL_I
        // field. A descripcion that is present but null gives empty text, not the product's.
        line.description = l.contains("descripcion") ? textOf(l, "descripcion", where) : p.text("DSCPR_I");
        line.cost =
            l.contains("costo") ? amountOf(l["costo"], "costo" + where) : Money::fromDouble(p.number("ULCOS_I"));
        line.price =
            l.contains("precio") ? amountOf(l["precio"], "precio" + where) : Money::fromDouble(p.number("PPUBL_I"));
        document.lines.push_back(line);
    }
    // checkDocument sees the whole document only after every line has passed, and nothing is
    // written before post.
    if (auto problem = inventory::checkDocument(book, document))
        fail(*problem);
    return document;
}

double jsonNumber(Money m)
{
    return m.toDouble();
}

int alta(Company& company, const std::string& path)
{
    // The book is opened before reading so that every product is checked against the company's own
    // tables.
    inventory::MovementBook book(company.fs, company.session->dataFolder());
    inventory::MovementDocument document = readDocument(path, book);
    // The number exists only once post returns; it is printed as a tab-separated "numero" line.
    inventory::Posted posted = book.post(document, {});
    std::cout << "numero\t" << posted.number << "\n";
    return 0;
}

int muestra(Company& company, const std::string& text)
{
    // stoll must consume the whole text. Trailing characters, overflow or a non-number all become
    // 0 and fail as invalid, and so does a negative number.
    std::int64_t number = 0;
    try {
        std::size_t used = 0;
        number = std::stoll(text, &used);
        if (used != text.size())
            number = 0;
    } catch (const std::exception&) {
        number = 0;
    }
    if (number <= 0)
        fail("El número de movimiento \"" + text + "\" no es válido");
    inventory::MovementBook book(company.fs, company.session->dataFolder());
    std::vector<inventory::MovementLine> lines;
    // Lines with zero quantity are left out; if none remain, the movement counts as missing.
    for (const auto& line : book.document(number))
        if (line.quantity != Money())
            lines.push_back(line);
    if (lines.empty())
        fail("El movimiento " + text + " no existe");
    // The header fields come from the first kept line.
    const inventory::MovementLine& first = lines.front();
    json out;
    out["numero"] = number;
    out["tipo"] = first.type;
    out["fecha"] = isoDate(first.date);
    out["almacen"] = first.warehouse;
    out["referencia"] = first.reference;
    out["contraparte"] = first.counterpart;
    out["lineas"] = json::array();
    for (const auto& line : lines)
        out["lineas"].push_back({{"producto", line.product},
                                 {"descripcion", line.description},
                                 {"cantidad", jsonNumber(line.quantity)},
                                 {"costo", jsonNumber(line.unitCost)},
                                 {"precio", jsonNumber(line.unitPrice)}});
    // dump(2) prints indented JSON whose keys are the same names alta reads, plus numero, in
    // nlohmann::json's default sorted key order.
    std::cout << out.dump(2) << "\n";
    return 0;
}

} // namespace

int cmdMovimiento(Context& ctx)
{
    auto company = openCompany(ctx);
    std::vector<std::string> args = positional(ctx, {});
    if (args.size() == 2 && args[0] == "alta")
        return alta(*company, args[1]);
    if (args.size() == 2 && args[0] == "muestra")
        return muestra(*company, args[1]);
    // Any other form throws the usage text. Because fail never returns, no return statement
    // follows.
    fail("Uso: kaldex-cli --empresa N --clave K movimiento alta ARCHIVO.json | movimiento muestra NUM");
}

} // namespace cli
