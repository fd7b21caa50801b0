/*
 * Keeps a CFDI in memory as a plain tree of named nodes with ordered attributes, and converts it
 * to and from XML text. Nodes use fixed prefixes ("cfdi:", "pago20:", "tfd:", "xsi:") from one
 * table of known namespaces. escribeXml declares only the namespaces in use on the root, together
 * with their schema locations. leeXml uses libxml2 and maps namespace URIs back to those same
 * prefixes, whatever prefixes the file itself used.
 */
#include "cfdi/nodo.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace cfdi {

const std::vector<EspacioNombres>& espaciosConocidos()
{
    // Lists each known namespace with its prefix, URI and schema location. xsi has no schema of
    // its own, and a null esquema marks that.
    static const std::vector<EspacioNombres> known = {
        {"cfdi", "http://www.sat.gob.mx/cfd/4", "http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd"},
        {"pago20", "http://www.sat.gob.mx/Pagos20", "http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos20.xsd"},
        {"tfd", "http://www.sat.gob.mx/TimbreFiscalDigital",
         "http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd"},
        {"xsi", "http://www.w3.org/2001/XMLSchema-instance", nullptr},
    };
    return known;
}

// Searches linearly and returns the first match. The pointer is valid only until atributos is
// changed.
const std::string* Nodo::atributo(const std::string& name) const
{
    for (const auto& [k, v] : atributos)
        if (k == name)
            return &v;
    return nullptr;
}

// Returns "" both when the attribute is missing and when it is empty.
std::string Nodo::valor(const std::string& name) const
{
    const std::string* v = atributo(name);
    return v ? *v : std::string();
}

// An existing attribute is overwritten in place, so its position, and therefore the written order,
// never moves. A new one is appended. Returning *this allows chained calls.
Nodo& Nodo::pon(const std::string& name, const std::string& value)
{
    for (auto& [k, v] : atributos)
        if (k == name) {
            v = value;
            return *this;
        }
    atributos.emplace_back(name, value);
    return *this;
}

// An empty value removes the attribute instead of writing it empty.
Nodo& Nodo::ponOpcional(const std::string& name, const std::string& value)
{
    if (value.empty())
        quita(name);
    else
        pon(name, value);
    return *this;
}

void Nodo::quita(const std::string& name)
{
    // Removes every attribute with that name, not only the first.
    std::erase_if(atributos, [&](const auto& a) { return a.first == name; });
}

Nodo& Nodo::agrega(Nodo child)
{
    hijos.push_back(std::move(child));
    return hijos.back();
}

// Returns the first child with that name only. hijosLlamados returns all of them.
const Nodo* Nodo::hijo(const std::string& name) const
{
    for (const auto& h : hijos)
        if (h.nombre == name)
            return &h;
    return nullptr;
}

Nodo* Nodo::hijo(const std::string& name)
{
    for (auto& h : hijos)
        if (h.nombre == name)
            return &h;
    return nullptr;
}

std::vector<const Nodo*> Nodo::hijosLlamados(const std::string& name) const
{
    std::vector<const Nodo*> out;
    for (const auto& h : hijos)
        if (h.nombre == name)
            out.push_back(&h);
    return out;
}

// Follows a path of child names separated by '/', such as
// "cfdi:Complemento/tfd:TimbreFiscalDigital", always taking the first child at each step. It
// returns null as soon as one step is missing.
const Nodo* Nodo::busca(const std::string& path) const
{
    const Nodo* n = this;
    std::size_t start = 0;
    while (n && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        n = n->hijo(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return n;
}

namespace {

// Single quotes are left as they are, because every attribute is written between double quotes.
std::string escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // Kept as references so that a reader's attribute normalisation does not turn them into
        // blanks behind the seal's back.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Unprefixed names yield "", which matches no known prefix.
std::string prefixOf(const std::string& name)
{
    std::size_t colon = name.find(':');
    return colon == std::string::npos ? std::string() : name.substr(0, colon);
}

void collectPrefixes(const Nodo& n, std::set<std::string>& out)
{
    out.insert(prefixOf(n.nombre));
    for (const auto& a : n.atributos)
        out.insert(prefixOf(a.first));
    for (const auto& h : n.hijos)
        collectPrefixes(h, out);
}

// Indents by two spaces per level. rootExtra carries the namespace declarations and is passed only
// at the root. Nodes hold no text, so a childless node is always written self-closing.
void write(const Nodo& n, int depth, const std::string& rootExtra, std::string& out)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += '<' + n.nombre + rootExtra;
    for (const auto& [k, v] : n.atributos)
        out += ' ' + k + "=\"" + escape(v) + '"';
    if (n.hijos.empty()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (const auto& h : n.hijos)
        write(h, depth + 1, "", out);
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "</" + n.nombre + ">\n";
}

} // namespace

std::string escribeXml(const Nodo& raiz)
{
    std::set<std::string> used;
    collectPrefixes(raiz, used);
    std::string declarations;
    std::string locations;
    // A namespace is declared only if some element or attribute uses its prefix. Schema locations
    // are written for every used namespace except tfd. A CFDI with a payments complement, for
    // example, gets the cfdi and pago20 URI-and-schema pairs.
    for (const auto& ns : espaciosConocidos()) {
        // xsi is declared whenever a schema location is written, which is always.
        if (!used.count(ns.prefijo) && std::string(ns.prefijo) != "xsi")
            continue;
        declarations += std::string(" xmlns:") + ns.prefijo + "=\"" + ns.uri + '"';
        if (ns.esquema && std::string(ns.prefijo) != "tfd")
            locations += std::string(locations.empty() ? "" : " ") + ns.uri + ' ' + ns.esquema;
    }
    // Works on a copy so that the caller's tree never gains the schemaLocation attribute. An
    // existing schemaLocation is kept, and a new one is put first.
    Nodo copy = raiz;
    if (!locations.empty() && !copy.tiene("xsi:schemaLocation"))
        copy.atributos.insert(copy.atributos.begin(), {"xsi:schemaLocation", locations});
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    write(copy, 0, declarations, out);
    return out;
}

namespace {

// A known URI takes our prefix even if the file used another one. An unknown URI keeps the file's
// prefix, or none.
std::string nameOf(xmlNode* node)
{
    std::string local = reinterpret_cast<const char*>(node->name);
    if (!node->ns || !node->ns->href)
        return local;
    std::string uri = reinterpret_cast<const char*>(node->ns->href);
    for (const auto& ns : espaciosConocidos())
        if (uri == ns.uri)
            return std::string(ns.prefijo) + ':' + local;
    if (node->ns->prefix)
        return std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ':' + local;
    return local;
}

std::string attrName(xmlAttr* a)
{
    std::string local = reinterpret_cast<const char*>(a->name);
    if (!a->ns || !a->ns->href)
        return local;
    // Attributes in an unknown namespace lose their prefix entirely.
    std::string uri = reinterpret_cast<const char*>(a->ns->href);
    for (const auto& ns : espaciosConocidos())
        if (uri == ns.uri)
            return std::string(ns.prefijo) + ':' + local;
    return local;
}

// Only element children are kept, so text, comments and processing instructions are dropped.
// Values come through xmlNodeListGetString with entities resolved, which turns "&#10;" back into a
// newline.
Nodo convert(xmlNode* node)
{
    Nodo n(nameOf(node));
    for (xmlAttr* a = node->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
        n.atributos.emplace_back(attrName(a), v ? reinterpret_cast<const char*>(v) : "");
        xmlFree(v);
    }
    for (xmlNode* c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            n.hijos.push_back(convert(c));
    return n;
}

} // namespace

Nodo leeXml(const std::string& texto)
{
    // XML_PARSE_NONET stops any network fetch. Errors are kept from being printed and are read
    // back through xmlGetLastError instead.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "cfdi.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        std::string why = e && e->message ? e->message : "";
        // The libxml2 message ends with a newline, which is trimmed so the text fits inside one
        // sentence.
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        throw std::runtime_error("El archivo no es un XML válido" + (why.empty() ? "" : ": " + why) +
                                 (e ? " (línea " + std::to_string(e->line) + ")" : ""));
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        throw std::runtime_error("El archivo XML está vacío");
    return convert(root);
}

} // namespace cfdi
