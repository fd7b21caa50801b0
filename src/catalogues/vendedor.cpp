#include "catalogues/vendedor.h"

#include "config/users.h"
#include "shell/session.h"
#include "shell/windownames.h"

namespace catalogues {

const CatalogueSpec& vendedorSpec()
{
    static const CatalogueSpec spec{
        shell::win::kVendedor,
        "Vendedores",
        "vendedor.dbf",
        "ICLAVEN",
        "NOMBR_V",
        "CLVEN_V",
        "",
        {
            {"EditCLVEN_V", "CLVEN_V", "Clave:", 1},
            {"EditNOMBR_V", "NOMBR_V", "Nombre:", 3},
            // The editor's name says STATU but it edits the telephone; its help lines come last.
            {"EditSTATU_V", "TELEF_V", "Telefono:", 9},
            {"EditCOMIS_V", "COMIS_V", "Comisión:", 5, "", "%"},
            {"EditCLASV_V", "CLASV_V", "Clasificación:", 7},
        },
        {},
        {},
        config::rights::kVendedores,
        "vendedor.des",
        "\\ayuda\\vendedor.rtf",
        {5, 6, 7, 8, 9},
        13,
        false,
        false,
        "Falta la Clave...",
        kMsgDuplicateKey,
        kMsgDuplicateKey,
        "",
        "No se Pueden Editar los Datos ha Ocurrido un Error",
        " No Existe",
    };
    return spec;
}

TFormaVendedor::TFormaVendedor(shell::Session& session) : CatalogueWindow(session, vendedorSpec())
{}

void TFormaVendedor::openExtraTables()
{
    store::OpenOptions options;
    options.tag = "INUMENC";
    options.readOnly = true;
    m_facturas = store::openTable(session().fs, session().dataFolder(), "FACTURAE.DBF", options);
}

void TFormaVendedor::closeExtraTables()
{
    m_facturas.reset();
}

bool TFormaVendedor::showKey(const std::string& key)
{
    if (tag == 0) {
        if (!ensureOpen())
            return false;
        switches.save = false;
        switches.print = false;
    }
    tag = 1;
    bool found = findKey(key);
    recordChanged();
    return found;
}

std::vector<std::string> TFormaVendedor::reports() const
{
    return {"Comisiones Detallado", "Comisiones Concentrado", "Listado de Vendedores"};
}

} // namespace catalogues
