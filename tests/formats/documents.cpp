#include "documents.h"

#include "base/fs.h"
#include "store/table.h"

#include <vector>

namespace formats_test {

namespace {

using store::FieldType;
constexpr auto C = FieldType::Character;
constexpr auto N = FieldType::Numeric;
constexpr auto D = FieldType::Date;

using Rows = std::vector<std::vector<std::string>>;

void write(base::FileSystem& fs, const std::string& folder, const std::string& name,
           std::vector<store::FieldDef> fields, const Rows& rows, std::vector<store::IndexDef> indexes = {})
{
    store::TableDef def;
    def.fields = std::move(fields);
    def.indexes = std::move(indexes);
    auto table = store::createTable(fs, folder, name, def);
    for (const auto& row : rows) {
        table->append();
        for (std::size_t i = 0; i < row.size(); ++i)
            if (!row[i].empty())
                table->setText(static_cast<int>(i), row[i]);
        table->post();
    }
    table->close();
}

// Quantity, unit, key, description, price, discount %, amount.
struct Line
{
    const char* quantity;
    const char* unit;
    const char* key;
    const char* description;
    const char* price;
    const char* discount;
    const char* amount;
};
const Line kLines[] = {
    {"10", "PZ", "TOR-0632", "Tornillo hexagonal 5/16 x 2 pulg. galvanizado", "4.50", "0", "45.00"},
    {"4", "PZ", "MAR-016", "Martillo de uña 16 oz mango de fibra de vidrio", "189.00", "10", "680.40"},
    {"2", "CJ", "CLA-2125", "Clavo estándar 2 1/2 pulg. caja de 25 kg", "1150.00", "0", "2300.00"},
    {"25", "MT", "CAB-THW12", "Cable THW calibre 12 rojo", "14.80", "0", "370.00"},
    {"1", "PZ", "TAL-1250", "Taladro percutor 1/2 pulg. 750 W", "1499.00", "5", "1424.05"},
    {"6", "LT", "PIN-VB01", "Pintura vinílica blanca mate", "98.50", "0", "591.00"},
    {"", "", "COMENTARIO", "Entregar en bodega del cliente; llamar antes de salir.", "", "", ""},
    {"3", "PZ", "CIN-AIS19", "Cinta de aislar negra 19 mm x 20 m", "18.90", "0", "56.70"},
    {"12", "PZ", "LLA-3807", "Llave española 3/8 x 7/16 pulg.", "64.00", "0", "768.00"},
};

} // namespace

void writeDocuments(base::FileSystem& fs, const std::string& folder)
{
    fs.makeDirectories(folder);
    write(fs, folder, "facturae.dbf",
          {{"CLDOC_F", N, 10, 0}, {"CLCLI_F", C, 5, 0},  {"NOMBR_F", C, 60, 0}, {"RFCXX_F", C, 18, 0},
           {"DIREC_F", C, 60, 0}, {"DIRE2_F", C, 60, 0}, {"POBLA_F", C, 30, 0}, {"CPXXX_F", C, 5, 0},
           {"CLVEN_F", C, 5, 0},  {"CTOVE_F", N, 6, 2},  {"CLPED_F", C, 10, 0}, {"REMIS_F", C, 10, 0},
           {"CONDI_F", N, 3, 0},  {"FEDOC_F", D, 8, 0},  {"FEVEN_F", D, 8, 0},  {"FEENT_F", D, 8, 0},
           {"SUBTO_F", N, 14, 2}, {"DESFI_F", N, 6, 2},  {"DESTI_F", C, 30, 0}, {"IMIM1_F", N, 6, 2},
           {"IMIM2_F", N, 14, 2}, {"IMTOD_F", N, 14, 2}, {"COSTO_F", N, 14, 2}, {"DIVIS_F", N, 10, 4},
           {"NOMDI_F", C, 30, 0}, {"NALMA_F", N, 2, 0},  {"BCLIM_F", C, 1, 0},  {"DECOT_F", N, 6, 2},
           {"STATU_F", C, 1, 0}},
          {{"1023",
            "C0002",
            "Materiales Rivera S.A. de C.V.",
            "MRI050505QW1",
            "Av. Juárez 10",
            "",
            "Toluca Méx.",
            "50000",
            "V001",
            "2",
            "",
            "",
            "0",
            "04/03/2024",
            "04/03/2024",
            "04/03/2024",
            "100.00",
            "0",
            "",
            "16",
            "16.00",
            "116.00",
            "80.00",
            "1",
            "M.N.",
            "1",
            "",
            "0",
            ""},
           {"1024",
            "C0015",
            "Ferretería y Tlapalería La Esperanza S.A. de C.V.",
            "FTE960412KJ3",
            "Calle Hidalgo No. 245",
            "Col. Centro",
            "Puebla Pue.",
            "72000",
            "V003",
            "2.5",
            "P-3381",
            "",
            "30",
            "05/03/2024",
            "04/04/2024",
            "05/03/2024",
            "6235.15",
            "0",
            "",
            "16",
            "947.74",
            "6871.13",
            "4410.20",
            "1",
            "M.N.",
            "1",
            "",
            "5",
            ""},
           {"1025",
            "C0015",
            "Ferretería y Tlapalería La Esperanza S.A. de C.V.",
            "FTE960412KJ3",
            "Calle Hidalgo No. 245",
            "Col. Centro",
            "Puebla Pue.",
            "72000",
            "V003",
            "2.5",
            "P-3390",
            "",
            "30",
            "06/03/2024",
            "05/04/2024",
            "06/03/2024",
            "1500.00",
            "0",
            "",
            "16",
            "240.00",
            "1740.00",
            "900.00",
            "1",
            "M.N.",
            "1",
            "",
            "0",
            "C"}},
          {{"INUMENC", "CLDOC_F", false, false, ""}});

    Rows lines = {{"1023", "04/03/2024", "CLA-2125", "Clavo estándar (otra factura)", "PZ", "1", "100.00", "0", "80"}};
    Rows scratch;
    for (const Line& l : kLines) {
        lines.push_back({"1024", "05/03/2024", l.key, l.description, l.unit, l.quantity, l.price, l.discount, ""});
        scratch.push_back({l.quantity, l.key, l.unit, l.description, l.price, l.discount, l.amount, ""});
    }
    // Invoice 1025 (cancelled) has thirty lines: more than one sheet holds.
    for (int i = 1; i <= 30; ++i)
        lines.push_back({"1025", "06/03/2024", "TOR-" + std::to_string(1000 + i),
                         "Tornillo surtido " + std::to_string(i), "PZ", "1", "50.00", "0", ""});
    write(fs, folder, "facturad.dbf",
          {{"CLDOC_FD", N, 10, 0},
           {"FEDOC_FD", D, 8, 0},
           {"CLPRO_FD", C, 35, 0},
           {"DEPRO_FD", C, 60, 0},
           {"UNIDA_FD", C, 2, 0},
           {"CANTI_FD", N, 12, 2},
           {"PUNPR_FD", N, 14, 2},
           {"PDES1_FD", N, 6, 2},
           {"COPRO_FD", N, 14, 4}},
          lines);
    write(fs, folder, "Deta.db",
          {{"CANTIDAD", N, 12, 2},
           {"CLAVE", C, 30, 0},
           {"UNIDAD", C, 2, 0},
           {"PRODUCTO", C, 60, 0},
           {"PRECIO", FieldType::Money, 0, 0},
           {"DESCUENTO", N, 6, 2},
           {"IMPORTE", FieldType::Money, 0, 0},
           {"COSTO", FieldType::Money, 0, 0}},
          scratch);

    write(fs, folder, "comprase.dbf",
          {{"CLDOC_O", N, 10, 0},
           {"CLPRV_O", C, 5, 0},
           {"NOMBR_O", C, 60, 0},
           {"DIREC_O", C, 40, 0},
           {"POBLA_O", C, 30, 0},
           {"FEDOC_O", D, 8, 0},
           {"FEREC_O", D, 8, 0},
           {"FEPAG_O", D, 8, 0},
           {"STDOC_O", C, 1, 0},
           {"SUBTO_O", N, 14, 2},
           {"TIMPU_O", N, 6, 2},
           {"DTOTA_O", N, 6, 2},
           {"DFINT_O", N, 6, 2},
           {"TINDI_O", N, 14, 2},
           {"IMPMO_O", N, 14, 2},
           {"IMDOC_O", N, 14, 2},
           {"MONED_O", C, 30, 0},
           {"NALMA_O", N, 2, 0}},
          {{"318", "P0007", "Distribuidora Industrial del Centro S.A. de C.V.", "Blvd. Industrial 880",
            "Querétaro Qro.", "01/03/2024", "02/03/2024", "31/03/2024", "C", "8400.00", "16", "3", "0", "150.00",
            "1303.68", "9451.68", "M.N.", "1"}});
    write(fs, folder, "comprasd.dbf",
          {{"CLDOC_OD", N, 10, 0},
           {"FEDOC_OD", D, 8, 0},
           {"CLPRO_OD", C, 35, 0},
           {"DESCR_OD", C, 40, 0},
           {"CANTI_OD", N, 12, 2},
           {"CUNIT_OD", N, 14, 4},
           {"PODES_OD", N, 6, 2},
           {"NALMA_OD", N, 2, 0}},
          {{"318", "01/03/2024", "MAR-016", "Martillo de uña 16 oz", "40", "120.00", "0", "1"},
           {"318", "01/03/2024", "TAL-1250", "Taladro percutor 1/2 pulg.", "3", "1200.00", "0", "1"},
           {"317", "28/02/2024", "CIN-AIS19", "Cinta de aislar (otra compra)", "100", "9.00", "0", "1"}});

    write(fs, folder, "movinven.dbf",
          {{"CLDOC_MI", N, 10, 0},
           {"FEDOC_MI", D, 8, 0},
           {"TIMOV_MI", N, 3, 0},
           {"CLPRO_MI", C, 30, 0},
           {"DESCR_MI", C, 40, 0},
           {"CANTI_MI", N, 12, 2},
           {"PUNIT_MI", N, 14, 2},
           {"COSUN_MI", N, 14, 4},
           {"NALMA_MI", N, 2, 0},
           {"REFMO_MI", N, 10, 0},
           {"CLPRV_MI", C, 5, 0},
           {"CLCOP_MI", C, 5, 0},
           {"CLVEN_MI", C, 5, 0},
           {"BANAF_MI", C, 1, 0}},
          {{"77", "06/03/2024", "3", "TOR-0632", "Tornillo hexagonal 5/16 x 2 pulg.", "500", "4.50", "2.1000", "1", "0",
            "", "", "", ""},
           {"77", "06/03/2024", "3", "CIN-AIS19", "Cinta de aislar negra 19 mm", "48", "18.90", "9.0000", "1", "0", "",
            "", "", ""},
           {"78", "07/03/2024", "4", "MAR-016", "Martillo de uña 16 oz (otro movimiento)", "2", "189.00", "120.0000",
            "2", "0", "", "", "", ""}});

    write(fs, folder, "cucobrar.dbf",
          {{"NUFAC_CC", N, 10, 0},
           {"NUDOC_CC", N, 10, 0},
           {"NUREF_CC", N, 10, 0},
           {"CLCLI_CC", C, 10, 0},
           {"NOMBR_CC", C, 40, 0},
           {"STATU_CC", C, 1, 0},
           {"TIMOV_CC", C, 2, 0},
           {"CONCE_CC", C, 40, 0},
           {"FEAPL_CC", D, 8, 0},
           {"FEVEN_CC", D, 8, 0},
           {"IMCUE_CC", N, 14, 2},
           {"CARGO_CC", N, 14, 2},
           {"ABONO_CC", N, 14, 2},
           {"SALDO_CC", N, 14, 2},
           {"COBRA_CC", C, 5, 0},
           {"OPERA_CC", C, 1, 0},
           {"CLVEN_CC", C, 5, 0},
           {"COMIS_CC", N, 6, 2}},
          {{"1024", "552", "1024", "C0015", "Ferretería y Tlapalería La Esperanza", "", "AB", "Abono con transferencia",
            "20/03/2024", "04/04/2024", "3000.00", "0", "3000.00", "3871.13", "V003", "A", "V003", "2.5"}});
    write(fs, folder, "cuepagar.dbf",
          {{"NUCOM_CP", C, 7, 0},
           {"NUDOC_CP", C, 9, 0},
           {"NUREF_CP", C, 9, 0},
           {"CLPRO_CP", C, 5, 0},
           {"NOMBR_CP", C, 60, 0},
           {"STATU_CP", C, 1, 0},
           {"TIMOV_CP", C, 2, 0},
           {"CONCE_CP", C, 40, 0},
           {"FEAPL_CP", D, 8, 0},
           {"FEVEN_CP", D, 8, 0},
           {"IMCUE_CP", N, 14, 2},
           {"CARGO_CP", N, 14, 2},
           {"ABONO_CP", N, 14, 2},
           {"SALDO_CP", N, 14, 2},
           {"COBRA_CP", C, 5, 0},
           {"OPERA_CP", C, 1, 0}},
          {{"318", "A-99120", "318", "P0007", "Distribuidora Industrial del Centro S.A. de C.V.", "", "PA",
            "Pago con cheque 4471", "25/03/2024", "31/03/2024", "5000.00", "0", "5000.00", "4451.68", "", "A"}});

    write(fs, folder, "cliente.dbf",
          {{"CLCLI_C", C, 5, 0},  {"NOMBR_C", C, 60, 0}, {"RFCXX_C", C, 18, 0}, {"CURPX_C", C, 18, 0},
           {"DIREC_C", C, 60, 0}, {"DIRE2_C", C, 60, 0}, {"POBLA_C", C, 30, 0}, {"CPXXX_C", C, 5, 0},
           {"TELEF_C", C, 36, 0}, {"FAXXX_C", C, 15, 0}, {"MAILX_C", C, 40, 0}, {"DREPA_C", C, 30, 0},
           {"ZONAX_C", C, 10, 0}, {"DCRED_C", N, 3, 0},  {"FULCO_C", D, 8, 0},  {"CLVEN_C", C, 5, 0},
           {"CARGO_C", N, 14, 2}, {"ABONO_C", N, 14, 2}, {"SALDO_C", N, 14, 2}, {"COMPR_C", N, 14, 2},
           {"COMVE_C", N, 14, 2}, {"COBRA_C", C, 30, 0}, {"VENTA_C", C, 30, 0}, {"NOMVE_C", C, 30, 0},
           {"STATU_C", C, 1, 0},  {"DIPAG_C", C, 30, 0}, {"CLPRO_C", C, 8, 0}},
          {{"C0015",
            "Ferretería y Tlapalería La Esperanza S.A. de C.V.",
            "FTE960412KJ3",
            "",
            "Calle Hidalgo No. 245",
            "Col. Centro",
            "Puebla Pue.",
            "72000",
            "222 246 1180",
            "",
            "compras@laesperanza.mx",
            "Bodega norte",
            "PUEBLA",
            "30",
            "05/03/2024",
            "V003",
            "6871.13",
            "3000.00",
            "3871.13",
            "52140.00",
            "0",
            "Lic. Marta Ibarra",
            "Jorge Salas",
            "Jorge Salas",
            "",
            "Viernes de 9 a 13",
            ""}});
    write(fs, folder, "proveedo.dbf",
          {{"CLAVE_P", C, 5, 0},  {"NOMBR_P", C, 60, 0}, {"RFCXX_P", C, 15, 0}, {"DIREC_P", C, 40, 0},
           {"POBLA_P", C, 30, 0}, {"CPXXX_P", C, 5, 0},  {"TELEF_P", C, 36, 0}, {"FAXXX_P", C, 15, 0},
           {"MAILX_P", C, 40, 0}, {"CONTA_P", C, 30, 0}, {"DREPA_P", C, 4, 0},  {"ZONAX_P", C, 5, 0},
           {"DCRED_P", N, 3, 0},  {"FULCO_P", D, 8, 0},  {"CLVEN_P", C, 5, 0},  {"CARGO_P", N, 14, 2},
           {"ABONO_P", N, 14, 2}, {"SALDO_P", N, 14, 2}, {"COMPR_P", N, 14, 2}, {"STATU_P", C, 1, 0},
           {"ULTCO_P", N, 14, 2}},
          {{"P0007",
            "Distribuidora Industrial del Centro S.A. de C.V.",
            "DIC880301TT5",
            "Blvd. Industrial 880",
            "Querétaro Qro.",
            "76120",
            "442 215 3300",
            "",
            "ventas@dicsa.mx",
            "Ing. Raúl Mendoza",
            "",
            "QRO",
            "30",
            "01/03/2024",
            "",
            "9451.68",
            "5000.00",
            "4451.68",
            "120300.00",
            "",
            "9451.68"}});
    write(fs, folder, "vendedor.dbf",
          {{"CLVEN_V", C, 5, 0},
           {"NOMBR_V", C, 30, 0},
           {"STATU_V", C, 1, 0},
           {"COMIS_V", N, 6, 2},
           {"CLASV_V", C, 5, 0},
           {"TELEF_V", C, 20, 0}},
          {{"V003", "Jorge Salas Medina", "", "2.5", "MOST", "55 1234 9876"}});
    write(fs, folder, "inventar.dbf",
          {{"CLPRO_I", C, 35, 0}, {"CODIG_I", C, 20, 0}, {"DSCPR_I", C, 60, 0}, {"UMEDI_I", C, 2, 0},
           {"UEMPA_I", C, 10, 0}, {"LIPRO_I", C, 10, 0}, {"CLPR1_I", C, 5, 0},  {"CLPR2_I", C, 5, 0},
           {"EXIST_I", N, 12, 2}, {"EXIFA_I", N, 12, 2}, {"FACTO_I", N, 8, 2},  {"STMIN_I", N, 12, 2},
           {"STMAX_I", N, 12, 2}, {"COMRE_I", N, 12, 2}, {"PESUR_I", N, 12, 2}, {"ULCOS_I", N, 14, 4},
           {"CPROM_I", N, 14, 4}, {"TICOS_I", C, 4, 0},  {"PPUBL_I", N, 14, 2}, {"PLIS2_I", N, 14, 2},
           {"PLIS3_I", N, 14, 2}, {"PLIS4_I", N, 14, 2}, {"PMINI_I", N, 14, 2}, {"PIVA1_I", N, 6, 2},
           {"PIVA2_I", N, 6, 2},  {"PTICA_I", N, 10, 4}, {"FEULC_I", D, 8, 0},  {"FEULV_I", D, 8, 0},
           {"VANMO_I", N, 14, 2}, {"VANCA_I", N, 12, 2}, {"SERIE_I", C, 1, 0},  {"KITXX_I", C, 1, 0},
           {"IMAGE_I", C, 80, 0}},
          {{"MAR-016",
            "7501234500160",
            "Martillo de uña 16 oz mango de fibra de vidrio",
            "PZ",
            "CAJA 6",
            "HERRAM",
            "P0007",
            "",
            "36",
            "36",
            "1",
            "10",
            "80",
            "0",
            "0",
            "120.0000",
            "118.4000",
            "PROM",
            "189.00",
            "179.00",
            "172.00",
            "165.00",
            "160.00",
            "16",
            "0",
            "1",
            "01/03/2024",
            "05/03/2024",
            "15876.00",
            "84",
            "N",
            "N",
            ""}});
}

} // namespace formats_test
