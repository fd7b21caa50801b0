/*
 * Describes, as data, every table the program uses. Company tables live in the data folder;
 * scratch tables and edit copies live in the program folder. Each is a TableSpec of file name,
 * role, field suffix, fields and index tags. Both lists are built once, on first use, into
 * function-local statics. findTable searches them by name, definitionOf turns a spec into the
 * TableDef that createTable writes, and the file check list and the index list take subsets of the
 * company tables.
 */
#include "store/catalog.h"

#include "base/path.h"

#include <algorithm>
#include <stdexcept>

// Widths left open by the design are chosen for a Mexican trading company:
//   money amounts N(14,2), yearly sums N(16,2), unit prices of products N(14,2), unit prices and
//   costs of document lines and average costs N(14,4) (averages must not lose cents over many
//   purchases), quantities N(12,3), percentages N(6,2), document numbers N(10,0), credit days
//   N(3,0), warehouse numbers N(2,0), currency values N(12,4); RFC 18 for customers (room for the
//   13 characters of a person's RFC and separators), CURP 18, e-mail 50, picture path 80.
// Fields are listed in the order the catalogue gives them (formats address fields by position);
// fields the catalogue does not name come last.

namespace store {

namespace {

// A character field: its width is the character count, and it has no decimals.
FieldSpec text(const char* name, int width, const char* description)
{
    return {name, FieldType::Character, width, 0, description};
}

// A numeric field with the width and decimals passed through as given; the helpers below fix the
// common ones.
FieldSpec number(const char* name, int width, int decimals, const char* description)
{
    return {name, FieldType::Numeric, width, decimals, description};
}

// N(14,2), used for every ordinary money amount.
FieldSpec money(const char* name, const char* description)
{
    return number(name, 14, 2, description);
}
// N(12,3), used for quantities.
FieldSpec quantity(const char* name, const char* description)
{
    return number(name, 12, 3, description);
}
// N(6,2), used for percentages.
FieldSpec percent(const char* name, const char* description)
{
    return number(name, 6, 2, description);
}
// N(10,0), a whole-number document number.
FieldSpec docNumber(const char* name, const char* description)
{
    return number(name, 10, 0, description);
}

// Dates always have width 8 and no decimals.
FieldSpec date(const char* name, const char* description)
{
    return {name, FieldType::Date, 8, 0, description};
}

// Memo fields get width 10 whatever they hold.
FieldSpec memo(const char* name, const char* description)
{
    return {name, FieldType::Memo, 10, 0, description};
}

// The Money type with width 8 and 4 decimals, used only in the program-folder work tables.
FieldSpec scratchMoney(const char* name, const char* description)
{
    return {name, FieldType::Money, 8, 4, description};
}

// Every tag here has the two flags false and an empty last member; only the name and the key
// expression vary.
IndexDef tag(const char* name, const char* key)
{
    return IndexDef{name, key, false, false, {}};
}

std::vector<FieldSpec> customerFields()
{
    // Shared by Cliente.dbf and its edit copy ClieAuxi.dbf, so a change here changes both
    // definitions.
    return {
        text("CLCLI_C", 5, "Clave del Cliente"),
        text("NOMBR_C", 60, "Nombre o Razón Social"),
        text("RFCXX_C", 18, "R.F.C."),
        text("CURPX_C", 18, "C.U.R.P."),
        text("DIREC_C", 60, "Dirección"),
        text("DIRE2_C", 60, "Dirección (continuación)"),
        text("POBLA_C", 30, "Población"),
        text("CPXXX_C", 5, "Código Postal"),
        text("TELEF_C", 36, "Teléfono"),
        text("FAXXX_C", 15, "Fax"),
        text("MAILX_C", 50, "Correo Electrónico"),
        text("DREPA_C", 30, "Días de Revisión y Pago"),
        text("ZONAX_C", 10, "Zona o Clasificación"),
        number("DCRED_C", 3, 0, "Días de Crédito"),
        date("FULCO_C", "Fecha de Última Compra"),
        text("CLVEN_C", 5, "Clave del Vendedor"),
        money("CARGO_C", "Cargos Acumulados"),
        money("ABONO_C", "Abonos Acumulados"),
        money("SALDO_C", "Saldo"),
        money("COMPR_C", "Ventas Totales"),
        percent("COMVE_C", "Comisión del Vendedor (%)"),
        text("COBRA_C", 30, "Contacto de Cobranza"),
        text("VENTA_C", 30, "Contacto de Ventas"),
        text("NOMVE_C", 30, "Nombre del Vendedor"),
        text("STATU_C", 1, "Estado del Cliente"),
        text("DIPAG_C", 30, "Días de Pago"),
        text("CLPRO_C", 8, "Clave de Producto Preferente"),
    };
}

std::vector<FieldSpec> supplierFields()
{
    // Shared by Proveedo.dbf and ProvAux.dbf. The RFC here is 15 characters, against 18 for
    // customers.
    return {
        text("CLAVE_P", 5, "Clave del Proveedor"),
        text("NOMBR_P", 60, "Nombre o Razón Social"),
        text("RFCXX_P", 15, "R.F.C."),
        text("DIREC_P", 40, "Dirección"),
        text("POBLA_P", 30, "Población"),
        text("CPXXX_P", 5, "Código Postal"),
        text("TELEF_P", 36, "Teléfono"),
        text("FAXXX_P", 15, "Fax"),
        text("MAILX_P", 50, "Correo Electrónico"),
        text("CONTA_P", 30, "Contacto"),
        text("DREPA_P", 4, "Días de Revisión y Pago"),
        text("ZONAX_P", 5, "Zona o Clasificación"),
        number("DCRED_P", 3, 0, "Días de Crédito"),
        date("FULCO_P", "Fecha de Última Compra"),
        text("CLVEN_P", 5, "Clave del Vendedor"),
        money("CARGO_P", "Cargos Acumulados"),
        money("ABONO_P", "Abonos Acumulados"),
        money("SALDO_P", "Saldo"),
        money("COMPR_P", "Compras Totales"),
        text("STATU_P", 1, "Estado del Proveedor"),
        docNumber("ULTCO_P", "Número de Última Compra"),
    };
}

std::vector<FieldSpec> salespersonFields()
{
    // Only Vendedor.dbf uses this list.
    return {
        text("CLVEN_V", 5, "Clave del Vendedor"),  text("NOMBR_V", 30, "Nombre del Vendedor"),
        text("STATU_V", 1, "Estado del Vendedor"), percent("COMIS_V", "Comisión (%)"),
        text("CLASV_V", 5, "Clasificación"),       text("TELEF_V", 36, "Teléfono"),
    };
}

// Headers of every sales document: invoices, delivery notes, orders, quotations, credit notes
// and returns.
std::vector<FieldSpec> salesHeaderFields()
{
    // Shared by all six sales header tables, so they keep one layout and one field suffix "F".
    // Every header field must suit all six documents.
    return {
        docNumber("CLDOC_F", "Número de Documento"),
        text("CLCLI_F", 5, "Clave del Cliente"),
        text("NOMBR_F", 60, "Nombre del Cliente"),
        text("RFCXX_F", 18, "R.F.C. del Cliente"),
        text("DIREC_F", 60, "Dirección"),
        text("DIRE2_F", 60, "Dirección (continuación)"),
        text("POBLA_F", 30, "Población"),
        text("CPXXX_F", 5, "Código Postal"),
        text("CLVEN_F", 5, "Clave del Vendedor"),
        percent("CTOVE_F", "Comisión del Vendedor (%)"),
        text("CLPED_F", 10, "Referencia 1"),
        text("REMIS_F", 10, "Referencia 2"),
        number("CONDI_F", 3, 0, "Días de Crédito"),
        date("FEDOC_F", "Fecha del Documento"),
        date("FEVEN_F", "Fecha de Vencimiento"),
        date("FEENT_F", "Fecha de Entrega"),
        money("SUBTO_F", "Subtotal"),
        percent("DESFI_F", "Descuento Financiero (%)"),
        text("DESTI_F", 30, "Destino"),
        percent("IMIM1_F", "I.V.A. (%)"),
        money("IMIM2_F", "Importe del I.V.A."),
        money("IMTOD_F", "Total del Documento"),
        money("COSTO_F", "Costo del Documento"),
        number("DIVIS_F", 12, 4, "Valor de la Divisa"),
        text("NOMDI_F", 20, "Moneda"),
        number("NALMA_F", 2, 0, "Almacén"),
        text("BCLIM_F", 10, "Muestra"),
        percent("DECOT_F", "Descuento Comercial (%)"),
        text("STATU_F", 1, "Estado del Documento"),
    };
}

std::vector<FieldSpec> salesLineFields()
{
    // Shared by the six sales line tables. Unit price and cost are N(14,4), as the costing widths
    // above require.
    return {
        docNumber("CLDOC_FD", "Número de Documento"),
        date("FEDOC_FD", "Fecha del Documento"),
        text("CLPRO_FD", 35, "Clave del Producto"),
        text("DEPRO_FD", 60, "Descripción del Producto"),
        text("UNIDA_FD", 3, "Unidad"),
        quantity("CANTI_FD", "Cantidad"),
        number("PUNPR_FD", 14, 4, "Precio Unitario"),
        percent("PDES1_FD", "Descuento (%)"),
        number("COPRO_FD", 14, 4, "Costo Unitario"),
    };
}

// Headers of purchase receipts, purchase orders and purchase returns.
std::vector<FieldSpec> purchaseHeaderFields()
{
    // Shared by purchase receipts, purchase orders and purchase returns, all with suffix "O".
    return {
        docNumber("CLDOC_O", "Número de Documento"),
        text("CLPRV_O", 5, "Clave del Proveedor"),
        text("NOMBR_O", 60, "Nombre del Proveedor"),
        text("DIREC_O", 40, "Dirección del Proveedor"),
        text("POBLA_O", 30, "Población"),
        date("FEDOC_O", "Fecha del Documento"),
        date("FEREC_O", "Fecha de Recepción"),
        date("FEPAG_O", "Fecha de Pago"),
        text("STDOC_O", 1, "Estado del Documento"),
        money("SUBTO_O", "Subtotal"),
        percent("TIMPU_O", "Impuesto (%)"),
        percent("DTOTA_O", "Descuento Total (%)"),
        percent("DFINT_O", "Descuento Financiero (%)"),
        money("TINDI_O", "Costos Indirectos"),
        money("IMPMO_O", "Importe del Impuesto"),
        money("IMDOC_O", "Total del Documento"),
        text("MONED_O", 20, "Moneda"),
        number("NALMA_O", 2, 0, "Almacén"),
    };
}

std::vector<FieldSpec> purchaseLineFields()
{
    // Shared by the three purchase line tables.
    return {
        docNumber("CLDOC_OD", "Número de Documento"),
        date("FEDOC_OD", "Fecha de Recepción"),
        text("CLPRO_OD", 35, "Clave del Producto"),
        text("DESCR_OD", 40, "Descripción del Producto"),
        quantity("CANTI_OD", "Cantidad"),
        number("CUNIT_OD", 14, 4, "Costo Unitario"),
        percent("PODES_OD", "Descuento (%)"),
        number("NALMA_OD", 2, 0, "Almacén"),
    };
}

std::vector<FieldSpec> receivableFields()
{
    // All three receivable numbers are N(10,0), while the payable entries keep theirs as text.
    return {
        docNumber("NUFAC_CC", "Número de Factura"),
        docNumber("NUDOC_CC", "Número de Documento"),
        docNumber("NUREF_CC", "Número de Referencia"),
        text("CLCLI_CC", 10, "Clave del Cliente"),
        text("NOMBR_CC", 40, "Nombre del Cliente"),
        text("STATU_CC", 1, "Estado de la Cuenta"),
        text("TIMOV_CC", 2, "Tipo de Movimiento"),
        text("CONCE_CC", 30, "Concepto"),
        date("FEAPL_CC", "Fecha de Aplicación"),
        date("FEVEN_CC", "Fecha de Vencimiento"),
        money("IMCUE_CC", "Importe de la Cuenta"),
        money("CARGO_CC", "Cargo"),
        money("ABONO_CC", "Abono"),
        money("SALDO_CC", "Saldo de la Cuenta"),
        text("COBRA_CC", 5, "Clave del Cobrador"),
        text("OPERA_CC", 1, "Operación (C Cargo, A Abono)"),
        text("CLVEN_CC", 5, "Clave del Vendedor"),
        percent("COMIS_CC", "Comisión (%)"),
    };
}

std::vector<FieldSpec> payableFields()
{
    // The purchase, document and reference numbers are text of widths 7, 9 and 9 here, so they
    // compare and index as strings.
    return {
        text("NUCOM_CP", 7, "Número de Compra"),
        text("NUDOC_CP", 9, "Número de Documento"),
        text("NUREF_CP", 9, "Número de Referencia"),
        text("CLPRO_CP", 5, "Clave del Proveedor"),
        text("NOMBR_CP", 60, "Nombre del Proveedor"),
        text("STATU_CP", 1, "Estado de la Cuenta"),
        text("TIMOV_CP", 2, "Tipo de Movimiento"),
        text("CONCE_CP", 30, "Concepto"),
        date("FEAPL_CP", "Fecha de Aplicación"),
        date("FEVEN_CP", "Fecha de Vencimiento"),
        money("IMCUE_CP", "Importe de la Cuenta"),
        money("CARGO_CP", "Cargo"),
        money("ABONO_CP", "Abono"),
        money("SALDO_CP", "Saldo de la Cuenta"),
        text("COBRA_CP", 5, "Clave del Cobrador"),
        text("OPERA_CP", 1, "Operación (C Cargo, A Abono)"),
    };
}

std::vector<FieldSpec> productFields()
{
    // Shared by Inventar.dbf and InveAux.dbf. The zone prices are plain money fields after the
    // picture path.
    return {
        text("CLPRO_I", 35, "Clave del Producto"),
        text("CODIG_I", 20, "Código 2 (Código de Barras)"),
        text("DSCPR_I", 60, "Descripción"),
        text("UMEDI_I", 10, "Unidad de Medida"),
        text("UEMPA_I", 10, "Unidad de Empaque"),
        text("LIPRO_I", 10, "Línea de Producto"),
        text("CLPR1_I", 5, "Clave del Proveedor 1"),
        text("CLPR2_I", 5, "Clave del Proveedor 2"),
        quantity("EXIST_I", "Existencias"),
        quantity("EXIFA_I", "Existencias en Unidades de Venta"),
        number("FACTO_I", 10, 4, "Factor de Venta"),
        quantity("STMIN_I", "Stock Mínimo"),
        quantity("STMAX_I", "Stock Máximo"),
        quantity("COMRE_I", "Compras por Recibir"),
        quantity("PESUR_I", "Pendientes por Surtir"),
        number("ULCOS_I", 14, 4, "Último Costo"),
        number("CPROM_I", 14, 4, "Costo Promedio"),
        text("TICOS_I", 4, "Tipo de Costeo"),
        money("PPUBL_I", "Precio Público"),
        money("PLIS2_I", "Precio de Lista 2"),
        money("PLIS3_I", "Precio de Lista 3"),
        money("PLIS4_I", "Precio de Lista 4"),
        money("PMINI_I", "Precio Mínimo"),
        percent("PIVA1_I", "Impuesto 1 (%)"),
        percent("PIVA2_I", "Impuesto 2 (%)"),
        number("PTICA_I", 12, 4, "Tipo de Cambio"),
        date("FEULC_I", "Fecha de Última Compra"),
        date("FEULV_I", "Fecha de Última Venta"),
        number("VANMO_I", 16, 2, "Venta Anual (Importe)"),
        number("VANCA_I", 14, 3, "Venta Anual (Cantidad)"),
        text("SERIE_I", 1, "Control por Números de Serie"),
        text("KITXX_I", 1, "Producto Kit"),
        text("IMAGE_I", 80, "Archivo de Imagen"),
        money("MEXIC_I", "Precio Zona México"),
        money("PUEBL_I", "Precio Zona Puebla"),
        money("MONTE_I", "Precio Zona Monterrey"),
        money("QUERE_I", "Precio Zona Querétaro"),
        money("GUADA_I", "Precio Zona Guadalajara"),
        money("AGUAS_I", "Precio Zona Aguascalientes"),
        money("TOLUC_I", "Precio Zona Toluca"),
    };
}

std::vector<FieldSpec> movementFields()
{
    // The movement type is a 3-digit number, matching the concept number NUCON_CM of the movement
    // types table.
    return {
        docNumber("CLDOC_MI", "Número de Movimiento"),
        date("FEDOC_MI", "Fecha del Movimiento"),
        number("TIMOV_MI", 3, 0, "Tipo de Movimiento"),
        text("CLPRO_MI", 30, "Clave del Producto"),
        text("DESCR_MI", 40, "Descripción del Producto"),
        quantity("CANTI_MI", "Cantidad"),
        number("PUNIT_MI", 14, 4, "Precio Unitario"),
        number("COSUN_MI", 14, 4, "Costo Unitario"),
        number("NALMA_MI", 2, 0, "Almacén"),
        text("REFMO_MI", 20, "Referencia o Documento Origen"),
        text("CLPRV_MI", 20, "Clave Cliente o Proveedor"),
        text("CLCOP_MI", 20, "Clave de la Contraparte"),
        text("CLVEN_MI", 5, "Clave del Vendedor"),
        text("BANAF_MI", 1, "Origen (C Compra, F Factura)"),
    };
}

// productionIndex defaults to true. location is left at TableSpec's default; only the
// program-table builders set it.
TableSpec table(const char* fileName, const char* role, const char* suffix, std::vector<FieldSpec> fields,
                std::vector<IndexDef> tags, bool productionIndex = true)
{
    TableSpec t;
    t.fileName = fileName;
    t.role = role;
    t.suffix = suffix;
    t.fields = std::move(fields);
    t.tags = std::move(tags);
    t.productionIndex = productionIndex;
    return t;
}

std::vector<TableSpec> buildCompanyTables()
{
    // Each sales header set holds a name tag and a number tag.
    const std::vector<IndexDef> salesHeaderTags = {tag("NOMBR_F", "NOMBR_F"), tag("INUMENC", "CLDOC_F")};
    const std::vector<IndexDef> salesLineTags = {tag("CLDOC_FD", "CLDOC_FD")};
    const std::vector<IndexDef> purchaseHeaderTags = {tag("CLPRV_O", "CLPRV_O"), tag("ICOMENC", "CLDOC_O")};
    // The purchase line set holds one tag, on the document number.
    const std::vector<IndexDef> purchaseLineTags = {tag("ICOMDET", "CLDOC_OD")};

    // A copy, so the extra customer-number tag is added only to Facturae.dbf; the other five sales
    // header tables keep salesHeaderTags.
    std::vector<IndexDef> invoiceTags = salesHeaderTags;
    // A customer's invoices in number order, for the customer-invoice query.
    invoiceTags.push_back(tag("ICLIFAC", "CLCLI_F+STR(CLDOC_F,10)"));

    // The order of this list matters: findTable returns the first match, and indexListLines writes
    // lines in this order.
    std::vector<TableSpec> t;
    // Customers are indexed by key and by name, under the tags ICLACLI and NOMBR_C.
    t.push_back(table("Cliente.dbf", "customers", "C", customerFields(),
                      {tag("ICLACLI", "CLCLI_C"), tag("NOMBR_C", "NOMBR_C")}));
    t.push_back(table("Proveedo.dbf", "suppliers", "P", supplierFields(),
                      {tag("ICLAPRO", "CLAVE_P"), tag("NOMBR_P", "NOMBR_P")}));
    t.push_back(table("Vendedor.dbf", "salespeople", "V", salespersonFields(),
                      {tag("ICLAVEN", "CLVEN_V"), tag("NOMBR_V", "NOMBR_V")}));

    t.push_back(table("Facturae.dbf", "invoice headers", "F", salesHeaderFields(), invoiceTags));
    t.push_back(table("Facturad.dbf", "invoice lines", "FD", salesLineFields(), salesLineTags));
    // Remarks hold one memo per document number, with their own suffix "FO".
    t.push_back(table("factuobs.dbf", "invoice remarks", "FO",
                      {docNumber("CLDOC_FO", "Número de Documento"), memo("OBSER_FO", "Observaciones")},
                      {tag("CLDOC_FO", "CLDOC_FO")}));
    // The delivery note, order, quotation, credit note and return pairs differ from the invoice
    // pair only in file, role and header tags.
    t.push_back(table("Remision.dbf", "delivery note headers", "F", salesHeaderFields(), salesHeaderTags));
    t.push_back(table("Remisiod.dbf", "delivery note lines", "FD", salesLineFields(), salesLineTags));
    t.push_back(table("Pedido.dbf", "order headers", "F", salesHeaderFields(), salesHeaderTags));
    t.push_back(table("Pedidod.dbf", "order lines", "FD", salesLineFields(), salesLineTags));
    t.push_back(table("Cotizaci.dbf", "quotation headers", "F", salesHeaderFields(), salesHeaderTags));
    t.push_back(table("Cotizacd.dbf", "quotation lines", "FD", salesLineFields(), salesLineTags));
    t.push_back(table("Credito.dbf", "credit note headers", "F", salesHeaderFields(), salesHeaderTags));
    t.push_back(table("CreditoD.dbf", "credit note lines", "FD", salesLineFields(), salesLineTags));
    t.push_back(table("Devoluc.dbf", "sales return headers", "F", salesHeaderFields(), salesHeaderTags));
    t.push_back(table("DevolucD.dbf", "sales return lines", "FD", salesLineFields(), salesLineTags));

    // Purchase headers are indexed by supplier key and by document number.
    t.push_back(table("Comprase.dbf", "purchase receipt headers", "O", purchaseHeaderFields(), purchaseHeaderTags));
    t.push_back(table("Comprasd.dbf", "purchase receipt lines", "OD", purchaseLineFields(), purchaseLineTags));
    // Purchase remarks mirror the invoice remarks with the suffix "CO".
    t.push_back(table("compobs.dbf", "purchase remarks", "CO",
                      {docNumber("CLDOC_CO", "Número de Documento"), memo("OBSER_CO", "Observaciones")},
                      {tag("CLDOC_CO", "CLDOC_CO")}));
    t.push_back(table("Ordencom.dbf", "purchase order headers", "O", purchaseHeaderFields(), purchaseHeaderTags));
    t.push_back(table("Ordendet.dbf", "purchase order lines", "OD", purchaseLineFields(), purchaseLineTags));
    t.push_back(table("DevolCom.dbf", "purchase return headers", "O", purchaseHeaderFields(), purchaseHeaderTags));
    t.push_back(table("Devoldet.dbf", "purchase return lines", "OD", purchaseLineFields(), purchaseLineTags));

    // Receivables are indexed by customer key and by invoice number.
    t.push_back(table("Cucobrar.dbf", "receivables entries", "CC", receivableFields(),
                      {tag("CLCLI_CC", "CLCLI_CC"), tag("ICUECOB", "NUFAC_CC")}));
    // Payables are indexed by supplier key and by purchase number; both keys are text fields.
    t.push_back(table("Cuepagar.dbf", "payables entries", "CP", payableFields(),
                      {tag("CLPRO_CP", "CLPRO_CP"), tag("NUCOM", "NUCOM_CP")}));

    // Products are indexed by key and by description.
    t.push_back(
        table("Inventar.dbf", "products", "I", productFields(), {tag("ICLPRO", "CLPRO_I"), tag("DSCPR_I", "DSCPR_I")}));
    // Movements have three tags: product, date and movement number.
    t.push_back(table("Movinven.dbf", "inventory movements", "MI", movementFields(),
                      {tag("CLPRO_MI", "CLPRO_MI"), tag("FEDOC_MI", "FEDOC_MI"), tag("IMOVINV", "CLDOC_MI")}));
    // The movement types are keyed by their 3-digit concept number.
    t.push_back(table("Comovinv.dbf", "inventory movement types", "CM",
                      {number("NUCON_CM", 3, 0, "Número de Concepto"), text("DECON_CM", 50, "Descripción"),
                       text("CLPRN_CM", 27, "Cliente/Proveedor"), text("CUCON_CM", 39, "Cuenta Contable")},
                      {tag("ITIPMOV", "NUCON_CM")}));
    // The account concepts are keyed by NUMOV_MO.
    t.push_back(table("Concepto.dbf", "receivable and payable account concepts", "MO",
                      {number("NUMOV_MO", 3, 0, "Número de Concepto"), text("CONCE_MO", 30, "Concepto"),
                       text("TIPOO_MO", 1, "Tipo (C Cargo, A Abono)")},
                      {tag("NUME", "NUMOV_MO")}));

    // productionIndex is false, so definitionOf writes no index even though a CLPRO_NS tag is
    // listed. indexListLines skips the table as well. Its dates are 8-character text, not date
    // fields.
    t.push_back(
        table("Numserie.dbf", "serial numbers", "NS",
              {text("NUSER_NS", 25, "Número de Serie"), text("CLPRO_NS", 35, "Clave del Producto"),
               text("NUMAL_NS", 2, "Almacén"), text("STATU_NS", 1, "Estado (D Disponible, V Vendido)"),
               text("DOENT_NS", 9, "Documento de Entrada"), text("DOSAL_NS", 9, "Documento de Salida"),
               text("FEENT_NS", 8, "Fecha de Entrada (AAAAMMDD)"), text("FESAL_NS", 8, "Fecha de Salida (AAAAMMDD)")},
              {tag("CLPRO_NS", "CLPRO_NS")}, false));
    // The currency values are indexed by date, with values against both pesos and dollars.
    t.push_back(table("DIVISA.dbf", "daily currency values", "D",
                      {date("FECHA_D", "Fecha"), text("NOMMO_D", 30, "Nombre de la Moneda"),
                       number("VALPE_D", 12, 4, "Valor en Pesos"), number("VALDO_D", 12, 4, "Valor en Dólares")},
                      {tag("FECHA_D", "FECHA_D")}));
    // The suffix is empty, and the fields reuse customer field names with other meanings: CARGO_C
    // is a 30-character title here but money in Cliente.dbf. A field name therefore has to be read
    // per table.
    t.push_back(table("ContClie.dbf", "customer contacts", "",
                      {text("CLCLI_C", 5, "Clave del Cliente"), text("COBRA_C", 30, "Nombre del Contacto"),
                       text("CARGO_C", 30, "Puesto"), text("TELEF_C", 36, "Teléfono"), text("FAXXX_C", 15, "Fax"),
                       text("MAILX_C", 50, "Correo Electrónico")},
                      {tag("ICLACLI", "CLCLI_C")}));
    // The same pattern for suppliers: CARGO_P is text here, while Proveedo.dbf has no CARGO_P.
    t.push_back(table("ContProv.dbf", "supplier contacts", "",
                      {text("CLAVE_P", 5, "Clave del Proveedor"), text("CONTA_P", 30, "Nombre del Contacto"),
                       text("CARGO_P", 30, "Puesto"), text("TELEF_P", 36, "Teléfono"), text("FAXXX_P", 15, "Fax"),
                       text("MAILX_P", 50, "Correo Electrónico")},
                      {tag("ICLAPRO", "CLAVE_P")}));
    // The single tag is a compound key, so indexListLines marks it with "*".
    t.push_back(table("asesor.dbf", "advisers: outside agents who bring customers to a salesperson", "",
                      {text("VENDEDOR", 5, "Clave del Vendedor"), text("CLIENTE", 5, "Clave del Cliente"),
                       text("NOMBRE", 40, "Nombre del Asesor"), text("TELEFONO", 36, "Teléfono"),
                       text("CORREO", 50, "Correo Electrónico"), percent("COMISION", "Comisión (%)")},
                      {tag("VENDEDOR", "VENDEDOR+CLIENTE")}));
    // No tags and no production index, so the table is created bare and left out of the indexed
    // file check.
    t.push_back(table("Multialm.dbf", "stock by product and warehouse", "MA",
                      {text("CLPRO_MA", 35, "Clave del Producto"), number("NALMA_MA", 2, 0, "Almacén"),
                       quantity("EXIST_MA", "Existencias en el Almacén"), text("UBICA_MA", 20, "Ubicación")},
                      {}, false));
    // Yearly and monthly keys are separate numeric fields, and the table has no index.
    t.push_back(table("Poventas.dbf", "sales by product and month", "PV",
                      {text("CLPRO_PV", 35, "Clave del Producto"), number("ANOXX_PV", 4, 0, "Año"),
                       number("MESXX_PV", 2, 0, "Mes"), number("CANTI_PV", 14, 3, "Cantidad Vendida"),
                       number("IMPOR_PV", 16, 2, "Importe Vendido")},
                      {}, false));
    return t;
}

std::vector<TableSpec> buildProgramTables()
{
    // Scratch tables have an empty suffix, no tags, no production index, and live in the program
    // folder.
    auto scratch = [](const char* fileName, const char* role, std::vector<FieldSpec> fields) {
        TableSpec t = table(fileName, role, "", std::move(fields), {}, false);
        t.location = TableLocation::ProgramFolder;
        return t;
    };
    std::vector<TableSpec> t;
    // The ".db" extension must be given in full when findTable is called with an extension.
    t.push_back(scratch("Deta.db", "lines of the invoice being edited",
                        {quantity("CANTIDAD", "Cantidad"), text("CLAVE", 30, "Clave del Producto"),
                         text("UNIDAD", 2, "Unidad"), text("PRODUCTO", 60, "Descripción del Producto"),
                         scratchMoney("PRECIO", "Precio Unitario"), percent("DESCUENTO", "Descuento (%)"),
                         scratchMoney("IMPORTE", "Importe"), scratchMoney("COSTO", "Costo")}));
    t.push_back(scratch("Detacomp.db", "lines of the purchase being edited",
                        {quantity("CANTIDAD", "Cantidad"), text("CLAVE", 30, "Clave del Producto"),
                         text("PRODUCTO", 40, "Descripción del Producto"), scratchMoney("PRECIO", "Costo Unitario"),
                         percent("DESCUENTO", "Descuento (%)"), scratchMoney("IMPORTE", "Importe")}));
    t.push_back(scratch("Detaminv.db", "lines of the inventory movement being edited",
                        {quantity("CANTIDAD", "Cantidad"), text("CLAVE", 30, "Clave del Producto"),
                         text("DESCRIPCION", 40, "Descripción del Producto"), scratchMoney("COSTO", "Costo Unitario"),
                         scratchMoney("PRECIO", "Precio Unitario"), scratchMoney("IMPORTE", "Importe")}));
    // One row per key of a summary: a report groups by CLAVE, names it, and sums quantities
    // and amounts for a date.
    t.push_back(scratch("Arqueo.DB", "work table of the SQL reports",
                        {text("CLAVE", 35, "Clave"), text("DESCRIPCION", 60, "Descripción"), date("FECHA", "Fecha"),
                         number("CANTIDAD", 14, 3, "Cantidad"), scratchMoney("IMPORTE", "Importe"),
                         scratchMoney("SALDO", "Saldo")}));

    // The body is identical to scratch; only the roles of the tables differ.
    auto editCopy = [](const char* fileName, const char* role, std::vector<FieldSpec> fields) {
        TableSpec t = table(fileName, role, "", std::move(fields), {}, false);
        t.location = TableLocation::ProgramFolder;
        return t;
    };
    // Each edit copy takes its master's field list but not its tags.
    t.push_back(editCopy("ClieAuxi.dbf", "edit copy of one customer", customerFields()));
    t.push_back(editCopy("ProvAux.dbf", "edit copy of one supplier", supplierFields()));
    t.push_back(editCopy("InveAux.dbf", "edit copy of one product", productFields()));
    return t;
}

std::string withoutExtension(const std::string& name)
{
    // Cuts at the last dot: "Arqueo.DB" gives "Arqueo", and a name without a dot is returned
    // whole.
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

std::string TableSpec::baseName() const
{
    return withoutExtension(fileName);
}

const FieldSpec* TableSpec::field(const std::string& name) const
{
    // Matching ignores case, the first match wins, and an unknown name gives nullptr.
    for (const auto& f : fields)
        if (base::equalsIgnoreCase(f.name, name))
            return &f;
    return nullptr;
}

const std::vector<TableSpec>& companyTables()
{
    // Built on first call. The vector is never changed afterwards, so pointers into it stay valid
    // for the program's life.
    static const std::vector<TableSpec> tables = buildCompanyTables();
    return tables;
}

const std::vector<TableSpec>& programTables()
{
    static const std::vector<TableSpec> tables = buildProgramTables();
    return tables;
}

const TableSpec* findTable(const std::string& name)
{
    // A name with a dot is compared with each full file name, one without with each base name, all
    // ignoring case. "cliente" finds Cliente.dbf, while "Cliente.db" finds nothing.
    const std::string wanted = base::fileName(base::nativePath(name));
    const bool hasExtension = wanted.find('.') != std::string::npos;
    // Company tables are searched before program tables.
    for (const auto* list : {&companyTables(), &programTables()})
        for (const auto& t : *list)
            if (base::equalsIgnoreCase(hasExtension ? t.fileName : t.baseName(), wanted))
                return &t;
    return nullptr;
}

TableDef definitionOf(const TableSpec& spec)
{
    TableDef def;
    for (const auto& f : spec.fields)
        def.fields.push_back(FieldDef{f.name, f.type, f.width, f.decimals});
    // Indexes go into the definition only for production-indexed tables.
    if (spec.productionIndex)
        def.indexes = spec.tags;
    return def;
}

const std::vector<const TableSpec*>& fileCheckTables()
{
    // The names carry no extension, so each is matched by its base name.
    static const std::vector<const TableSpec*> tables = [] {
        static const char* const order[] = {
            "Cliente",  "Comovinv", "Comprasd", "Comprase", "Concepto", "Cotizacd", "Cotizaci", "Credito",  "CreditoD",
            "Cucobrar", "Cuepagar", "Devoluc",  "DevolucD", "Facturad", "Facturae", "Inventar", "Movinven", "Multialm",
            "Numserie", "Pedido",   "Pedidod",  "Poventas", "Proveedo", "Remisiod", "Remision", "Vendedor",
        };
        std::vector<const TableSpec*> out;
        for (const char* name : order) {
            const TableSpec* t = findTable(name);
            // Any name that is missing or not in the data folder throws std::logic_error. Because
            // the static's initialiser then fails, the next call runs this check again.
            if (!t || t->location != TableLocation::DataFolder)
                throw std::logic_error(std::string("tabla sin definir: ") + name);
            out.push_back(t);
        }
        return out;
    }();
    return tables;
}

std::vector<const TableSpec*> indexedFileCheckTables()
{
    std::vector<const TableSpec*> out;
    // Of the 26 checked tables, Multialm, Numserie and Poventas have no production index, leaving
    // 23.
    for (const TableSpec* t : fileCheckTables())
        if (t->productionIndex)
            out.push_back(t);
    return out;
}

void createCompanyTables(base::FileSystem& fs, const std::string& dataFolder)
{
    for (const auto& spec : companyTables())
        createTable(fs, dataFolder, spec.fileName, definitionOf(spec))->close();
}

void createScratchTables(base::FileSystem& fs, const std::string& programFolder)
{
    // The scratch tables and edit copies are created in the program folder, not the data folder.
    for (const auto& spec : programTables())
        createTable(fs, programFolder, spec.fileName, definitionOf(spec))->close();
}

std::vector<std::string> indexListLines()
{
    std::vector<std::string> lines;
    for (const auto& spec : companyTables()) {
        // Tables without a production index add no lines, whatever tags they list.
        if (!spec.productionIndex)
            continue;
        for (const auto& t : spec.tags) {
            // The expression counts as a plain field only when it is exactly one field name of the
            // same table, ignoring case.
            const bool plainField = spec.field(t.expression) != nullptr;
            // Each line is lowercased "file,tag,expression". The Cliente.dbf tag ICLACLI gives
            // "cliente.dbf,iclacli,clcli_c", and the Facturae.dbf tag ICLIFAC gives
            // "facturae.dbf,iclifac,*clcli_f+str(cldoc_f,10)".
            lines.push_back(
                base::toLowerAscii(spec.fileName + "," + t.tag + "," + (plainField ? "" : "*") + t.expression));
        }
    }
    return lines;
}

} // namespace store
