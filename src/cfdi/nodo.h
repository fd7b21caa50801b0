#pragma once
// A CFDI held as the element tree the XML has: names with their usual prefixes ("cfdi:Concepto",
// "pago20:Pago", "tfd:TimbreFiscalDigital"), attributes in the order they are written, children
// in order. The generator builds it, the original string and the checks read it, and a file read
// back from disk becomes the same tree, so a sealed sample and a document of ours go through
// one path.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cfdi {

struct Nodo
{
    std::string nombre;
    std::vector<std::pair<std::string, std::string>> atributos;
    std::vector<Nodo> hijos;

    Nodo() = default;
    explicit Nodo(std::string n) : nombre(std::move(n)) {}

    // The attribute's value; nullptr when the element does not carry it.
    const std::string* atributo(const std::string& name) const;
    std::string valor(const std::string& name) const;
    bool tiene(const std::string& name) const { return atributo(name) != nullptr; }
    // Sets (or replaces in place) an attribute; an empty optional value is left out.
    Nodo& pon(const std::string& name, const std::string& value);
    Nodo& ponOpcional(const std::string& name, const std::string& value);
    void quita(const std::string& name);

    Nodo& agrega(Nodo child);
    // First child of that name; nullptr when there is none.
    const Nodo* hijo(const std::string& name) const;
    Nodo* hijo(const std::string& name);
    std::vector<const Nodo*> hijosLlamados(const std::string& name) const;
    // Follows a path of child names ("cfdi:Complemento/tfd:TimbreFiscalDigital").
    const Nodo* busca(const std::string& path) const;
};

// The document as UTF-8 XML with its declaration, two-space indented.
std::string escribeXml(const Nodo& raiz);

// Parses XML text. Namespaces the authority defines get their usual prefix whatever prefix the
// file used; the namespace declarations themselves are not kept as attributes (the writer puts
// them back). Throws std::runtime_error with the parser's words when the text is no XML.
Nodo leeXml(const std::string& texto);

// The namespace and schema of the prefixes the writer declares.
struct EspacioNombres
{
    const char* prefijo;
    const char* uri;
    const char* esquema; // the authority's schema location; nullptr when none is declared
};
const std::vector<EspacioNombres>& espaciosConocidos();

} // namespace cfdi
