/*
 * Creates a demo company in a temporary folder and a Facturacion over its data folder. Its
 * password callback counts each request and returns clave, and its time callback fixes every
 * document at 10:30:00. datosFiscales stores fiscal data for every customer and product, and
 * configura stores the issuer. Both must run before a document can be generated. enCola lists the
 * XML files waiting in the queue folder.
 */
#include "empresa.h"

#include "base/path.h"
#include "cfdi/generador.h"
#include "demo/demo.h"
#include "referencia.h"
#include "store/table.h"

namespace cfditest {

// clave starts as the test password and can be changed before a seal asks for it.
Empresa::Empresa(int documents) : clave(password())
{
    demo::DemoOptions options;
    options.documents = documents;
    demo::createDemo(fs, dir.path(), options);
    dataFolder = base::joinPath(dir.path(), demo::kDemoDataFolderName);
    facturacion = std::make_unique<cfdi::Facturacion>(
        fs, dataFolder,
        [this]() -> std::optional<std::string> {
            // Tests read this count to see how often the password was asked.
            ++clavesPedidas;
            return clave;
        },
        [](base::Date d) { return cfdi::fechaHoraCfdi(d, 10, 30, 0); });
}

void Empresa::datosFiscales()
{
    auto customers = store::openTable(fs, dataFolder, "Cliente.dbf", {.tag = "", .readOnly = true});
    for (customers->first(); !customers->eof(); customers->next()) {
        std::string cp = customers->text("CPXXX_C");
        // A postal code that does not have five characters is replaced by "06000", so every
        // customer passes the five-digit check.
        if (cp.size() != 5)
            cp = "06000";
        facturacion->almacen().guardaCliente(customers->text("CLCLI_C"),
                                             {customers->text("NOMBR_C"), "601", cp, "G01", ""});
    }
    auto products = store::openTable(fs, dataFolder, "Inventar.dbf", {.tag = "", .readOnly = true});
    for (products->first(); !products->eof(); products->next())
        facturacion->almacen().guardaProducto(products->text("CLPRO_I"), {"52161557", "H87", "02"});
}

cfdi::DatosEmisor Empresa::emisor() const
{
    cfdi::DatosEmisor e;
    e.rfc = "EKU9003173C9";
    e.nombre = "ESCUELA KEMPER URGATE";
    e.regimen = "601";
    e.codigoPostal = "86000";
    e.archivoCer = datos("certs/EKU9003173C9.cer");
    e.archivoKey = datos("certs/EKU9003173C9.key");
    e.programaTimbrado = KALDEX_TIMBRADOR_PRUEBA;
    e.argumentosTimbrado = {"{entrada}", "{salida}"};
    return e;
}

void Empresa::configura()
{
    facturacion->configura(emisor());
}

std::vector<std::string> Empresa::enCola()
{
    std::string folder = base::joinPath(dataFolder, cfdi::kCarpetaPorTimbrar);
    // When the queue folder does not exist yet, the result is empty.
    if (!fs.isDirectory(folder))
        return {};
    std::vector<std::string> out;
    for (const auto& f : fs.list(folder))
        if (f.size() > 4 && f.substr(f.size() - 4) == ".xml")
            out.push_back(f);
    return out;
}

} // namespace cfditest
