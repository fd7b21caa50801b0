// A stand-in for a certification provider's stamping tool, for the tests: reads the sealed XML
// named by its first argument and writes it, with a Timbre Fiscal Digital, to the second. The
// UUID is made from the series and folio, so runs are repeatable. With a third argument
// "rechaza" it refuses the document as a provider does, with a message and a non-zero status.
#include "cfdi/nodo.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    if (argc > 3 && std::string(argv[3]) == "rechaza") {
        std::cerr << "CFDI40102 - El resultado de la digestión debe ser igual al resultado de la desencripción del "
                     "sello.\n";
        return 3;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    cfdi::Nodo c = cfdi::leeXml(text.str());
    unsigned long hash = 1469598103UL;
    for (char ch : c.valor("Serie") + c.valor("Folio") + c.valor("TipoDeComprobante"))
        hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619UL;
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "6F35D3B5-3651-5370-BC2C-%012lX", hash & 0xFFFFFFFFFFFFUL);
    cfdi::Nodo* comp = c.hijo("cfdi:Complemento");
    if (!comp)
        comp = &c.agrega(cfdi::Nodo("cfdi:Complemento"));
    comp->agrega(cfdi::Nodo("tfd:TimbreFiscalDigital"))
        .pon("Version", "1.1")
        .pon("UUID", uuid)
        .pon("FechaTimbrado", c.valor("Fecha"))
        .pon("RfcProvCertif", "CVD110412TF6")
        .pon("SelloCFD", c.valor("Sello"))
        .pon("NoCertificadoSAT", "30001000000500003456")
        .pon("SelloSAT", "SELLODEPRUEBA");
    std::ofstream out(argv[2], std::ios::binary);
    out << cfdi::escribeXml(c);
    return out ? 0 : 1;
}
