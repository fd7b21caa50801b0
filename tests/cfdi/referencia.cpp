/*
 * Shared helpers for the CFDI tests: paths under the test data directory, whole-file reads, the
 * test key's password, and two checks built on libxml2 and libxslt. cadenaXslt runs the
 * authority's original-string XSLT over an XML text. erroresEsquema validates the text against a
 * local schema and returns the errors as text. Each parses its stylesheet or schema on the first
 * call and keeps it for the rest of the process, and each routes libxml's generic error channel to
 * a function that discards it.
 */
#include "referencia.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace cfditest {

std::string datos(const std::string& relative)
{
    return std::string(KALDEX_TESTDATA_DIR) + "/cfdi/" + relative;
}

std::string leeArchivo(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("no se puede leer " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string password()
{
    std::string p = leeArchivo(datos("certs/EKU9003173C9.password.txt"));
    // Trailing CR and LF are stripped, so the password is the same whether the file ends in CRLF,
    // LF or nothing.
    while (!p.empty() && (p.back() == '\n' || p.back() == '\r'))
        p.pop_back();
    return p;
}

namespace {

void quiet(void*, const char*, ...)
{}

std::string collected;
// Appends each libxml validation message to collected. vsnprintf cuts any message longer than 1023
// characters.
void collect(void*, const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    collected += buf;
}

} // namespace

std::string cadenaXslt(const std::string& xml)
{
    // The authority's files declare XSLT 2.0; libxslt runs them in forwards-compatible mode and
    // reports that on the error channel, which says nothing about the result.
    xsltSetGenericErrorFunc(nullptr, quiet);
    xmlSetGenericErrorFunc(nullptr, quiet);
    // Parsed once. If parsing fails, the null is kept and every call throws.
    static xsltStylesheetPtr sheet = [] {
        std::string path = datos("sat/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt");
        xmlDocPtr d = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
        return d ? xsltParseStylesheetDoc(d) : nullptr;
    }();
    if (!sheet)
        throw std::runtime_error("no se pudo leer la transformación de referencia");
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "doc.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        throw std::runtime_error("XML no válido");
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> res(xsltApplyStylesheet(sheet, doc.get(), nullptr), xmlFreeDoc);
    xmlChar* out = nullptr;
    int len = 0;
    xsltSaveResultToString(&out, &len, res.get(), sheet);
    // A null result from the save gives an empty string.
    std::string text = out ? std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(len)) : "";
    xmlFree(out);
    return text;
}

std::string erroresEsquema(const std::string& xml)
{
    xmlSetGenericErrorFunc(nullptr, quiet);
    static xmlSchemaPtr schema = [] {
        std::string path = datos("local/cfdi40-validate.xsd");
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(path.c_str());
        xmlSchemaPtr s = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        return s;
    }();
    if (!schema)
        throw std::runtime_error("no se pudieron leer los esquemas de referencia");
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "doc.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return "XML mal formado";
    // Cleared so that only this document's messages are returned.
    collected.clear();
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidErrors(vc, collect, collect, nullptr);
    int rc = xmlSchemaValidateDoc(vc, doc.get());
    xmlSchemaFreeValidCtxt(vc);
    if (rc == 0)
        return "";
    // A rejection that reported no text still returns something non-empty, because "" means valid.
    return collected.empty() ? "rechazado" : collected;
}

} // namespace cfditest
