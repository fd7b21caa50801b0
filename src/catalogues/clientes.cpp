#include "catalogues/clientes.h"

#include "catalogues/contactos.h"
#include "catalogues/lookup.h"
#include "config/users.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/windownames.h"

namespace catalogues {

const CatalogueSpec& clientesSpec()
{
    static const CatalogueSpec spec{
        shell::win::kClientes,
        "Clientes",
        "Cliente.DBF",
        "ICLACLI",
        "NOMBR_C",
        "CLCLI_C",
        "ClieAuxi.dbf",
        {
            {"EditCLCLI_C", "CLCLI_C", "Clave:", 1},
            {"EditNOMBR_C", "NOMBR_C", "Nombre:", 3},
            {"EditTELEF_C", "TELEF_C", "Telefono:", 5},
            {"DBEdit1", "FAXXX_C", "Fax:", 7},
            {"EditRFCXX_C", "RFCXX_C", "R.F.C.", 9},
            {"EditCURPX_C", "CURPX_C", "C.U.R.P", 11},
            {"EditDIREC_C", "DIREC_C", "Dirección:", 13},
            {"EditDIRE2_C", "DIRE2_C", "", 15},
            {"EditPOBLA_C", "POBLA_C", "Población:", 17},
            {"EditCPXXX_C", "CPXXX_C", "Código Postal:", 19},
            {"EditDREPA_C", "DREPA_C", "Días de Revisión y Pago:", 21},
            {"EditZONAX_C", "ZONAX_C", "Zona:", 23},
            {"EditDCRED_C", "DCRED_C", "Días de Credito:", 25},
            {"EditFULCO_C", "FULCO_C", "Fecha Última de Compra:", 27},
            {"EditCLVEN_C", "CLVEN_C", "Clave del Vendedor:", 29, shell::win::kConVendedores},
            {"EditSALDO_C", "SALDO_C", "Saldo:", 31, "", "", true},
            {"EditCOMPR_C", "COMPR_C", "Ventas Totales:", 33, "", "", true},
            {"DBEdit3", "COBRA_C", "Cobranza", 35},
            {"DBEdit2", "VENTA_C", "Ventas", 37},
        },
        {"CLCLI_C", "NOMBR_C", "TELEF_C", "FAXXX_C", "RFCXX_C", "CURPX_C", "DIREC_C", "DIRE2_C", "POBLA_C", "CPXXX_C",
         "DREPA_C", "ZONAX_C", "DCRED_C", "FULCO_C", "CLVEN_C", "SALDO_C", "COMPR_C", "COBRA_C", "VENTA_C", "NOMVE_C"},
        {"SALDO_C", "COMPR_C", "FULCO_C"},
        config::rights::kClientes,
        "clientes.des",
        "\\ayuda\\clientes.rtf",
        {0, 1, 2, 3, 4},
        12,
        true,
        true,
        "La Clave No Existe",
        "La clave esta Repetida...",
        "Es Necesario Escribir una Clave...",
        "No se Pueden Editar los Datos Registro en Uso",
        "No Existe",
    };
    return spec;
}

TFormaClientes::TFormaClientes(shell::Session& session) : CatalogueWindow(session, clientesSpec())
{
    recordChanged();
}

void TFormaClientes::recordChanged()
{
    const store::Table* t = mainTable();
    bool shown = t && hasRecord() && mode() != Mode::New;
    cargo = amountLabel("Cargos ", shown ? t->number("CARGO_C") : 0.0);
    abono = amountLabel("Abonos ", shown ? t->number("ABONO_C") : 0.0);
}

std::optional<std::string> TFormaClientes::deleteRefusal()
{
    if (mainTable()->number("SALDO_C") != 0.0)
        return std::string(kMsgHasBalance);
    return std::nullopt;
}

void TFormaClientes::lookupPicked(int index, shell::Window& lookup)
{
    if (field(index).field != std::string("CLVEN_C"))
        return;
    const auto& picked = dynamic_cast<TFormaConVendedores&>(lookup).picked;
    if (setFieldText(index, picked.key))
        setSourceText("NOMVE_C", picked.name);
}

void TFormaClientes::SpeedButton1Click()
{
    if (!tablesOpen() || !hasRecord() || mode() != Mode::Browsing)
        return;
    auto& contacts = session().registry().as<TFormaContactos>();
    contacts.showFor(fieldText(keyIndex()));
}

std::vector<CatalogueWindow::Command> TFormaClientes::commands()
{
    return {{"Contactos", "SpeedButton1", [this] { SpeedButton1Click(); }}};
}

std::vector<std::string> TFormaClientes::reports() const
{
    return {"Lis&tado de Clientes", "Cliente y Tele&fono", "Sa&ldos",
            "Car&gos y Abonos",     "Ventas &Por Cliente", "Saldos Por &Zona"};
}

} // namespace catalogues
