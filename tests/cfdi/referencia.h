#pragma once
// The authority's own tools over the reference files of tests/data/cfdi: its transformation for
// the original string (libxslt) and its schemas (libxml2), both offline. Our code is checked
// against these; it never uses them itself.
#include <string>

namespace cfditest {

std::string datos(const std::string& relative); // path below tests/data/cfdi
std::string leeArchivo(const std::string& path);
std::string password(); // the test certificate's password

// The original string the authority's XSLT builds from the XML text.
std::string cadenaXslt(const std::string& xml);
// "" when the schemas accept the XML; the validator's messages otherwise.
std::string erroresEsquema(const std::string& xml);

} // namespace cfditest
