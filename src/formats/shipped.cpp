#include "formats/shipped.h"

#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "formats/interpreter.h"

#include <algorithm>

namespace formats {

namespace {

const ShippedFormat kShipped[] = {
    {12, "clientes.fmt"}, // customer sheet
    {13, "vendedor.fmt"}, // salesperson sheet
    {14, "factura.fmt"},  // invoice
    {15, "remision.fmt"}, // delivery note
    {16, "pedido.fmt"},   // order
    {17, "cotiza.fmt"},   // quotation
    {18, "movinv.fmt"},   // inventory movement
    {19, "cxcobrar.fmt"}, // receivables receipt
    {20, "cxpagar.fmt"},  // payables voucher
    {22, "devoluc.fmt"},  // return
    {23, "credito.fmt"},  // credit note
    {24, "producto.fmt"}, // product sheet
    {25, "proveedo.fmt"}, // supplier sheet
    {28, "compras.fmt"},  // purchase receipt
    {29, "ordencom.fmt"}, // purchase order
    {30, "devolcom.fmt"}, // purchase return
};

} // namespace

std::vector<std::pair<int, std::string>> shippedFormatLines()
{
    std::vector<std::pair<int, std::string>> out;
    for (const ShippedFormat& f : kShipped)
        out.emplace_back(f.line, f.fileName);
    return out;
}

std::string shippedFormatsFolder()
{
    return base::joinPath(KALDEX_DATA_DIR, "consulta");
}

void installShippedFormats(base::FileSystem& fs, const std::string& programFolder)
{
    installShippedFormats(fs, programFolder, base::FileSystem::real(), shippedFormatsFolder());
}

void installShippedFormats(base::FileSystem& fs, const std::string& programFolder, base::FileSystem& source,
                           const std::string& sourceFolder)
{
    std::vector<std::string> names = source.list(sourceFolder);
    if (names.empty())
        throw base::IoError("No se encuentran los formatos de la instalación en " + sourceFolder);
    std::sort(names.begin(), names.end());
    std::string target = base::joinPath(programFolder, kFormatsFolder);
    fs.makeDirectories(target);
    for (const std::string& name : names) {
        std::string from = base::joinPath(sourceFolder, name);
        if (source.isDirectory(from))
            continue;
        fs.writeAll(base::resolveCaseInsensitive(fs, target, name), source.readAll(from));
    }
}

} // namespace formats
