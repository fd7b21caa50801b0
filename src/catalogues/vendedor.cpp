/*
 * Defines the salesperson catalogue: vendedorSpec describes the table, its index tags, editors,
 * rights, help and print format, and the constructor hands that description to CatalogueWindow,
 * which does the shared catalogue work. The window adds only a few things. It opens the FACTURAE
 * table read-only in openExtraTables and drops it in closeExtraTables. It turns off Save and Print
 * when opened for a key. Its three Reportes entries go to the report engine under the "Vendedores"
 * group.
 */
#include "catalogues/vendedor.h"

#include "config/users.h"
#include "reports/runner.h"
#include "shell/session.h"
#include "shell/windownames.h"

namespace catalogues {

const CatalogueSpec& vendedorSpec()
{
    // A function-local static, so the spec is built on the first call and every later window gets
    // a reference to that same object.
    static const CatalogueSpec spec{
        .className = shell::win::kVendedor,
        .caption = "Vendedores",
        .mainFile = "vendedor.dbf",
        .keyTag = "ICLAVEN",
        .nameTag = "NOMBR_V",
        .keyField = "CLVEN_V",
        .fields =
            {
                {.editor = "EditCLVEN_V", .field = "CLVEN_V", .caption = "Clave:", .helpLine = 1},
                {.editor = "EditNOMBR_V", .field = "NOMBR_V", .caption = "Nombre:", .helpLine = 3},
                // The editor's name says STATU but it edits the telephone; its help lines come last.
                {.editor = "EditSTATU_V", .field = "TELEF_V", .caption = "Telefono:", .helpLine = 9},
                {.editor = "EditCOMIS_V", .field = "COMIS_V", .caption = "Comisión:", .helpLine = 5, .suffix = "%"},
                {.editor = "EditCLASV_V", .field = "CLASV_V", .caption = "Clasificación:", .helpLine = 7},
            },
        .rightsModule = config::rights::kVendedores,
        .helpLines = "vendedor.des",
        .helpText = "\\ayuda\\vendedor.rtf",
        .toolbarHelp = {.cambios = 5, .nuevo = 6, .guardar = 7, .buscar = 8, .imprimir = 9},
        .printFormat = {.companyLine = config::line::kSalespersonFormat},
    };
    return spec;
}

TFormaVendedor::TFormaVendedor(shell::Session& session) : CatalogueWindow(session, vendedorSpec())
{}

void TFormaVendedor::openExtraTables()
{
    store::OpenOptions options;
    // The table opens on its INUMENC tag.
    options.tag = "INUMENC";
    options.readOnly = true;
    m_facturas = store::openTable(session().fs, session().dataFolder(), "FACTURAE.DBF", options);
}

void TFormaVendedor::closeExtraTables()
{
    // After the reset, facturas() returns null until openExtraTables runs again.
    m_facturas.reset();
}

void TFormaVendedor::openedForKey()
{
    switches.save = false;
    switches.print = false;
}

std::vector<std::string> TFormaVendedor::reports() const
{
    // runReport receives a position in this list, and the header's click handlers pass 0, 1 and 2
    // in this order, so reordering the list changes which report each menu item runs.
    return {"Comisiones Detallado", "Comisiones Concentrado", "Listado de Vendedores"};
}

void TFormaVendedor::runReport(int index)
{
    // The index is passed unchanged together with the group name "Vendedores".
    reports::runReportOf(session(), "Vendedores", index);
}

} // namespace catalogues
