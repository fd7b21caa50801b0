#pragma once
// A demonstration company on disk configured for electronic invoices with the authority's test
// certificate, and the stand-in stamping tool.
#include "base/fs.h"
#include "cfdi/facturacion.h"
#include "fixtures/fixtures.h"

#include <memory>
#include <string>

namespace cfditest {

struct Empresa
{
    // documents: invoices of the demo year (the demo scales the other documents with it).
    explicit Empresa(int documents = 60);

    // Fiscal data for every customer and product of the demo.
    void datosFiscales();
    cfdi::DatosEmisor emisor() const;
    // Configures the issuer with the test certificate and the stand-in stamping tool.
    void configura();
    // The files in the queue folder.
    std::vector<std::string> enCola();

    fixtures::TempDir dir;
    std::string dataFolder;
    base::FileSystem& fs = base::FileSystem::real();
    int clavesPedidas = 0;
    std::string clave; // what the person types when asked
    std::unique_ptr<cfdi::Facturacion> facturacion;
};

} // namespace cfditest
