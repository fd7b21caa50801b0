/*
 * Writes a fixed set of sample tables into a folder for format tests: invoice headers and lines, a
 * scratch detail table, purchase headers and lines, inventory movements, receivables, payables,
 * and one customer, supplier, salesperson and inventory record each. Every table goes through
 * write, which takes its layout from the store catalogue by file name and sets the listed fields
 * row by row. Invoice 1024's lines and the scratch table are both built from kLines, and several
 * totals across tables match one another, as traced on the rows below. Rows of other documents sit
 * beside the wanted ones, so a format that filters by document can be told apart from one that
 * prints everything.
 */
#include "documents.h"

#include "base/fs.h"
#include "store/catalog.h"
#include "store/table.h"

#include <stdexcept>

#include <vector>

namespace formats_test {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Creates the table as the table catalogue defines it and fills the named fields of each row;
// a name the catalogue does not have fails the test's set-up.
void write(base::FileSystem& fs, const std::string& folder, const std::string& name,
           const std::vector<std::string>& fields, const Rows& rows)
{
    // An unknown table name throws std::logic_error, so a misspelt name stops the set-up instead
    // of writing a table with no catalogue layout.
    const store::TableSpec* spec = store::findTable(name);
    if (!spec)
        throw std::logic_error("no catalogue table " + name);
    auto table = store::createTable(fs, folder, name, store::definitionOf(*spec));
    for (const auto& row : rows) {
        table->append();
        // Strings map by position, with row[i] going to fields[i]; a row shorter than the field
        // list leaves the remaining fields unset.
        for (std::size_t i = 0; i < row.size(); ++i)
            if (!row[i].empty())
                table->setText(table->fieldIndexOrThrow(fields[i]), row[i]);
        table->post();
    }
    // The table is closed only after every row is posted.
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
// Each amount is quantity × price less the discount: 4 × 189.00 = 756.00 less 10% gives 680.40,
// and 1 × 1499.00 less 5% gives 1424.05. The eight priced amounts add up to 6235.15, invoice
// 1024's subtotal. The COMENTARIO line carries only a key and a description.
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
    // clang-format off
    fs.makeDirectories(folder);
    // Three invoice headers: 1024 and 1025 share a customer, and only 1025 has status C. Invoice
    // 1023's 100.00 plus 16.00 tax gives its 116.00 total.
    write(fs, folder, "Facturae.dbf", {"CLDOC_F", "CLCLI_F", "NOMBR_F", "RFCXX_F", "DIREC_F", "DIRE2_F", "POBLA_F",
          "CPXXX_F", "CLVEN_F", "CTOVE_F", "CLPED_F", "REMIS_F", "CONDI_F", "FEDOC_F", "FEVEN_F", "FEENT_F",
          "SUBTO_F", "DESFI_F", "DESTI_F", "IMIM1_F", "IMIM2_F", "IMTOD_F", "COSTO_F", "DIVIS_F", "NOMDI_F",
          "NALMA_F", "BCLIM_F", "DECOT_F", "STATU_F"}, {{"1023", "C0002", "Materiales Rivera S.A. de C.V.",
          "MRI050505QW1", "Av. Juárez 10", "", "Toluca Méx.", "50000", "V001", "2", "", "", "0", "04/03/2024",
          "04/03/2024", "04/03/2024", "100.00", "0", "", "16", "16.00", "116.00", "80.00", "1", "M.N.", "1", "",
          "0", ""}, {"1024", "C0015", "Ferretería y Tlapalería La Esperanza S.A. de C.V.", "FTE960412KJ3",
          "Calle Hidalgo No. 245", "Col. Centro", "Puebla Pue.", "72000", "V003", "2.5", "P-3381", "", "30",
          "05/03/2024", "04/04/2024", "05/03/2024", "6235.15", "0", "", "16", "947.74", "6871.13", "4410.20", "1",
          "M.N.", "1", "", "5", ""}, {"1025", "C0015", "Ferretería y Tlapalería La Esperanza S.A. de C.V.",
          "FTE960412KJ3", "Calle Hidalgo No. 245", "Col. Centro", "Puebla Pue.", "72000", "V003", "2.5", "P-3390",
          "", "30", "06/03/2024", "05/04/2024", "06/03/2024", "1500.00", "0", "", "16", "240.00", "1740.00",
          "900.00", "1", "M.N.", "1", "", "0", "C"}});
    // The first line belongs to invoice 1023, so a format reading invoice 1024 must skip it.
    Rows lines = {{"1023", "04/03/2024", "CLA-2125", "Clavo estándar (otra factura)", "PZ", "1", "100.00", "0",
          "80"}};
    // The scratch table receives the same lines in its own field order, including the amount, with
    // the cost left empty.
    Rows scratch;
    for (const Line& l : kLines) {
        // Invoice lines store no amount, and the COMENTARIO line's empty quantity, unit, price and
        // discount are left unset.
        lines.push_back({"1024", "05/03/2024", l.key, l.description, l.unit, l.quantity, l.price, l.discount, ""});
        scratch.push_back({l.quantity, l.key, l.unit, l.description, l.price, l.discount, l.amount, ""});
    }
    // Invoice 1025 (cancelled) has thirty lines: more than one sheet holds.
    for (int i = 1; i <= 30; ++i)
        lines.push_back({"1025", "06/03/2024", "TOR-" + std::to_string(1000 + i),
                         "Tornillo surtido " + std::to_string(i), "PZ", "1", "50.00", "0", ""});
    write(fs, folder, "Facturad.dbf", {"CLDOC_FD", "FEDOC_FD", "CLPRO_FD", "DEPRO_FD", "UNIDA_FD", "CANTI_FD",
          "PUNPR_FD", "PDES1_FD", "COPRO_FD"}, lines);
    // Deta.db is looked up in the catalogue by that name, like the other tables.
    write(fs, folder, "Deta.db", {"CANTIDAD", "CLAVE", "UNIDAD", "PRODUCTO", "PRECIO", "DESCUENTO", "IMPORTE",
          "COSTO"}, scratch);
    // Purchase 318's subtotal of 8400.00 equals its two lines: 40 × 120.00 + 3 × 1200.00.
    write(fs, folder, "Comprase.dbf", {"CLDOC_O", "CLPRV_O", "NOMBR_O", "DIREC_O", "POBLA_O", "FEDOC_O", "FEREC_O",
          "FEPAG_O", "STDOC_O", "SUBTO_O", "TIMPU_O", "DTOTA_O", "DFINT_O", "TINDI_O", "IMPMO_O", "IMDOC_O",
          "MONED_O", "NALMA_O"}, {{"318", "P0007", "Distribuidora Industrial del Centro S.A. de C.V.",
          "Blvd. Industrial 880", "Querétaro Qro.", "01/03/2024", "02/03/2024", "31/03/2024", "C", "8400.00", "16",
          "3", "0", "150.00", "1303.68", "9451.68", "M.N.", "1"}});
    // Two lines belong to purchase 318 and one to purchase 317.
    write(fs, folder, "Comprasd.dbf", {"CLDOC_OD", "FEDOC_OD", "CLPRO_OD", "DESCR_OD", "CANTI_OD", "CUNIT_OD",
          "PODES_OD", "NALMA_OD"}, {{"318", "01/03/2024", "MAR-016", "Martillo de uña 16 oz", "40", "120.00", "0",
          "1"}, {"318", "01/03/2024", "TAL-1250", "Taladro percutor 1/2 pulg.", "3", "1200.00", "0", "1"}, {"317",
          "28/02/2024", "CIN-AIS19", "Cinta de aislar (otra compra)", "100", "9.00", "0", "1"}});
    // Movement 77 has two lines; movement 78 is a separate document in store 2.
    write(fs, folder, "Movinven.dbf", {"CLDOC_MI", "FEDOC_MI", "TIMOV_MI", "CLPRO_MI", "DESCR_MI", "CANTI_MI",
          "PUNIT_MI", "COSUN_MI", "NALMA_MI", "REFMO_MI", "CLPRV_MI", "CLCOP_MI", "CLVEN_MI", "BANAF_MI"}, {{"77",
          "06/03/2024", "3", "TOR-0632", "Tornillo hexagonal 5/16 x 2 pulg.", "500", "4.50", "2.1000", "1", "0", "",
          "", "", ""}, {"77", "06/03/2024", "3", "CIN-AIS19", "Cinta de aislar negra 19 mm", "48", "18.90",
          "9.0000", "1", "0", "", "", "", ""}, {"78", "07/03/2024", "4", "MAR-016",
          "Martillo de uña 16 oz (otro movimiento)", "2", "189.00", "120.0000", "2", "0", "", "", "", ""}});
    // The payment of 3000.00 on invoice 1024 leaves 6871.13 − 3000.00 = 3871.13.
    write(fs, folder, "Cucobrar.dbf", {"NUFAC_CC", "NUDOC_CC", "NUREF_CC", "CLCLI_CC", "NOMBR_CC", "STATU_CC",
          "TIMOV_CC", "CONCE_CC", "FEAPL_CC", "FEVEN_CC", "IMCUE_CC", "CARGO_CC", "ABONO_CC", "SALDO_CC",
          "COBRA_CC", "OPERA_CC", "CLVEN_CC", "COMIS_CC"}, {{"1024", "552", "1024", "C0015",
          "Ferretería y Tlapalería La Esperanza", "", "AB", "Abono con transferencia", "20/03/2024", "04/04/2024",
          "3000.00", "0", "3000.00", "3871.13", "V003", "A", "V003", "2.5"}});
    // The payment of 5000.00 on purchase 318 leaves 9451.68 − 5000.00 = 4451.68.
    write(fs, folder, "Cuepagar.dbf", {"NUCOM_CP", "NUDOC_CP", "NUREF_CP", "CLPRO_CP", "NOMBR_CP", "STATU_CP",
          "TIMOV_CP", "CONCE_CP", "FEAPL_CP", "FEVEN_CP", "IMCUE_CP", "CARGO_CP", "ABONO_CP", "SALDO_CP",
          "COBRA_CP", "OPERA_CP"}, {{"318", "A-99120", "318", "P0007",
          "Distribuidora Industrial del Centro S.A. de C.V.", "", "PA", "Pago con cheque 4471", "25/03/2024",
          "31/03/2024", "5000.00", "0", "5000.00", "4451.68", "", "A"}});
    // The customer's charges of 6871.13 less payments of 3000.00 give its balance of 3871.13, the
    // same as the receivable row.
    write(fs, folder, "Cliente.dbf", {"CLCLI_C", "NOMBR_C", "RFCXX_C", "CURPX_C", "DIREC_C", "DIRE2_C", "POBLA_C",
          "CPXXX_C", "TELEF_C", "FAXXX_C", "MAILX_C", "DREPA_C", "ZONAX_C", "DCRED_C", "FULCO_C", "CLVEN_C",
          "CARGO_C", "ABONO_C", "SALDO_C", "COMPR_C", "COMVE_C", "COBRA_C", "VENTA_C", "NOMVE_C", "STATU_C",
          "DIPAG_C", "CLPRO_C"}, {{"C0015", "Ferretería y Tlapalería La Esperanza S.A. de C.V.", "FTE960412KJ3", "",
          "Calle Hidalgo No. 245", "Col. Centro", "Puebla Pue.", "72000", "222 246 1180", "",
          "compras@laesperanza.mx", "Bodega norte", "PUEBLA", "30", "05/03/2024", "V003", "6871.13", "3000.00",
          "3871.13", "52140.00", "0", "Lic. Marta Ibarra", "Jorge Salas", "Jorge Salas", "", "Viernes de 9 a 13",
          ""}});
    // The supplier's balance, 9451.68 − 5000.00 = 4451.68, matches the payable row.
    write(fs, folder, "Proveedo.dbf", {"CLAVE_P", "NOMBR_P", "RFCXX_P", "DIREC_P", "POBLA_P", "CPXXX_P", "TELEF_P",
          "FAXXX_P", "MAILX_P", "CONTA_P", "DREPA_P", "ZONAX_P", "DCRED_P", "FULCO_P", "CLVEN_P", "CARGO_P",
          "ABONO_P", "SALDO_P", "COMPR_P", "STATU_P", "ULTCO_P"}, {{"P0007",
          "Distribuidora Industrial del Centro S.A. de C.V.", "DIC880301TT5", "Blvd. Industrial 880",
          "Querétaro Qro.", "76120", "442 215 3300", "", "ventas@dicsa.mx", "Ing. Raúl Mendoza", "", "QRO", "30",
          "01/03/2024", "", "9451.68", "5000.00", "4451.68", "120300.00", "", "9451.68"}});
    // The salesperson's key and commission of 2.5 match invoices 1024 and 1025.
    write(fs, folder, "Vendedor.dbf", {"CLVEN_V", "NOMBR_V", "STATU_V", "COMIS_V", "CLASV_V", "TELEF_V"}, {{"V003",
          "Jorge Salas Medina", "", "2.5", "MOST", "55 1234 9876"}});
    // The stock value of 15876.00 is 84 units × 189.00, the public price.
    write(fs, folder, "Inventar.dbf", {"CLPRO_I", "CODIG_I", "DSCPR_I", "UMEDI_I", "UEMPA_I", "LIPRO_I", "CLPR1_I",
          "CLPR2_I", "EXIST_I", "EXIFA_I", "FACTO_I", "STMIN_I", "STMAX_I", "COMRE_I", "PESUR_I", "ULCOS_I",
          "CPROM_I", "TICOS_I", "PPUBL_I", "PLIS2_I", "PLIS3_I", "PLIS4_I", "PMINI_I", "PIVA1_I", "PIVA2_I",
          "PTICA_I", "FEULC_I", "FEULV_I", "VANMO_I", "VANCA_I", "SERIE_I", "KITXX_I", "IMAGE_I"}, {{"MAR-016",
          "7501234500160", "Martillo de uña 16 oz mango de fibra de vidrio", "PZ", "CAJA 6", "HERRAM", "P0007", "",
          "36", "36", "1", "10", "80", "0", "0", "120.0000", "118.4000", "PROM", "189.00", "179.00", "172.00",
          "165.00", "160.00", "16", "0", "1", "01/03/2024", "05/03/2024", "15876.00", "84", "N", "N", ""}});
    }
// clang-format on
} // namespace formats_test
