/*
 * Builds, once, the table of every report the menus offer, giving each its table, index tag, range
 * and date fields, status filter, mode, key and column sources with titles, widths and chart. The
 * helpers sales, salesLines, catalogue and chart fill the shared fields, and the lambdas in build
 * append a finished definition and return a reference to the stored copy for later adjustments.
 * Lookups find definitions by name or window, and queryOf, labelsOf and widthsOf turn one
 * definition into what the engine and the view take. A column title starting with "-" sets that
 * column's ownKind flag and is shown without the mark.
 */
#include "reports/definitions.h"

#include <algorithm>

namespace reports {

namespace {

// Expressions of the engine's notation, as the windows store them.
constexpr const char* kCommissionTotal = "&%IMTOD_F&*&%CTOVE_F&*&0.01&";
// Each constant is used as a column source and reaches the query exactly like a field name;
// kCommissionTotal serves the salespeople commission reports and three sales reports.
constexpr const char* kCommissionSubtotal = "&%SUBTO_F&*&%CTOVE_F&*&0.01&";
constexpr const char* kProfit = "&%IMTOD_F&-&%COSTO_F&*&1.0&";
constexpr const char* kTotalNational = "&%IMTOD_F&*&%DIVIS_F&*&1.00&";
constexpr const char* kSubtotalNational = "&%SUBTO_F&*&%DIVIS_F&*&1.00&";
constexpr const char* kLineAmount = "&%CANTI_FD&*&%PUNPR_FD&*&1.00&";

// The sales reports share their table, order, period and widths.
ReportDef sales(const char* name, const char* menu, const char* handler, Mode mode, char statusOp)
{
    // Every sales report reads Facturae.dbf through tag INUMENC, takes its range on CLDOC_F and
    // its period on FEDOC_F. A statusOp of 'X' means no filter, so the status fields are left
    // untouched. Any other operator compares STATU_F with "C": the reports here pass '!' to leave
    // out documents with status "C" and '=' to keep only them.
    ReportDef d;
    d.name = name;
    d.menuPath = menu;
    d.handler = handler;
    d.table = "Facturae.dbf";
    d.tag = "INUMENC";
    d.rangeField = "CLDOC_F";
    d.mode = mode;
    if (statusOp != 'X') {
        d.statusField = "STATU_F";
        d.statusOp = statusOp;
        d.statusValue = "C";
    }
    d.dateField = "FEDOC_F";
    return d;
}

ReportDef salesLines(const char* name, const char* menu, const char* handler, Mode mode)
{
    // Built through sales with 'X', so line reports never carry a status filter. Table, tag, range
    // and date field are then moved to their _FD counterparts, and the caller's mode is kept.
    ReportDef d = sales(name, menu, handler, mode, 'X');
    d.table = "Facturad.dbf";
    d.tag = "CLDOC_FD";
    d.rangeField = "CLDOC_FD";
    d.dateField = "FEDOC_FD";
    return d;
}

// Sets only identity, table, tag and range field. Mode, date field, status filter, keys, columns,
// widths and chart keep ReportDef's defaults until the caller sets them.
ReportDef catalogue(const char* name, const char* menu, const char* handler, const char* table, const char* tag,
                    const char* keyField)
{
    ReportDef d;
    d.name = name;
    d.menuPath = menu;
    d.handler = handler;
    d.table = table;
    d.tag = tag;
    d.rangeField = keyField;
    return d;
}

// Fields go in the order title, x axis, y axis, series count, and the count defaults to one
// series.
ChartDef chart(const char* title, const char* x, const char* y, int series = 1)
{
    return {title, x, y, series};
}

// Definitions are stored in push order, which is also the order in which reportsOf lists a
// window's reports.
std::vector<ReportDef> build()
{
    std::vector<ReportDef> all;

    // ---- customers ----
    auto customers = [&](const char* name, const char* menu, const char* handler) -> ReportDef& {
        all.push_back(catalogue(name, menu, handler, "Cliente.dbf", "ICLACLI", "CLCLI_C"));
        all.back().caption = "Reporte de Consecutivo de Documentos";
        all.back().title = all.back().caption;
        return all.back();
    };
    {
        ReportDef& d = customers("clientes-listado", "Clientes > Reportes > Listado de Clientes", "Listadode1Click");
        d.key1 = {"CLCLI_C", "Cliente"};
        d.key2 = {"NOMBR_C", "Nombre"};
        d.columns = {
            {"TELEF_C", "Telefono"}, {"RFCXX_C", "R.F.C."}, {"DIREC_C", "Dirección"}, {"POBLA_C", "Población"}};
        // The chained assignment gives caption and title the same text.
        d.caption = d.title = "Listado de Clientes";
        d.wide = true;
    }
    {
        ReportDef& d =
            customers("clientes-telefono", "Clientes > Reportes > Cliente y Telefono", "ClienteyTelefono1Click");
        d.key1 = {"CLCLI_C", "Cliente"};
        d.key2 = {"NOMBR_C", "Nombre"};
        d.columns = {{"TELEF_C", "Telefono"}};
        d.caption = d.title = "Reporte de Telefonos del Cliente";
        d.wide = true;
    }
    {
        ReportDef& d = customers("clientes-saldos", "Clientes > Reportes > Saldos", "Saldos1Click");
        d.key1 = {"CLCLI_C", "Cliente"};
        d.key2 = {"NOMBR_C", "Nombre"};
        d.columns = {{"SALDO_C", "Saldo"}};
        // Only key 1, key 2 and the first column get widths here (15, 40, 20); widthsOf leaves
        // every other width at 20.
        d.widths = {15, 40, 20};
    }
    {
        ReportDef& d =
            customers("clientes-cargos-abonos", "Clientes > Reportes > Cargos y Abonos", "CargosyAbonos1Click");
        d.key1 = {"CLCLI_C", "Cliente"};
        // The "-" on a key title only disappears from the label, because queryOf reads the mark on
        // column titles alone.
        d.key2 = {"NOMBR_C", "-Nombre"};
        d.columns = {{"CARGO_C", "Cargos"}, {"ABONO_C", "Abonos"}, {"SALDO_C", "Saldos"}};
        d.chart = chart("Gráfica de Cargos y Abonos por Cliente", "Clave del Cliente", "Saldos", 3);
    }
    {
        ReportDef& d =
            customers("clientes-ventas", "Clientes > Reportes > Ventas Por Cliente", "VentasPorCliente1Click");
        d.key1 = {"CLCLI_C", "Cliente"};
        d.key2 = {"NOMBR_C", "Nombre"};
        d.columns = {{"SALDO_C", "Saldos"}, {"COMPR_C", "Cpras. Anuales"}};
        d.chart = chart("Gráfica de Ventas por Clientes", "Clave del Cliente", "Total de Venta");
    }
    {
        ReportDef& d =
            customers("clientes-saldos-zona", "Clientes > Reportes > Saldos Por Zona", "SaldosPorZona1Click");
        // Concentrated mode with the zone as key 1. Everything else comes from the customers
        // defaults.
        d.mode = Mode::Concentrated;
        d.key1 = {"ZONAX_C", "Zona"};
        d.key2 = {"NOMBR_C", "Nombre"};
        d.columns = {{"SALDO_C", "Saldo"}};
        d.chart = chart("Gráfica de Saldos por Zona de Clientes", "Clave del Cliente", "Saldos");
    }

    // ---- suppliers ----
    {
        // One local definition is pushed twice. push_back stores a copy, so the edits after the
        // first push change only the second entry, which keeps table, keys and status.
        ReportDef d = catalogue("proveedores-saldos", "Proveedores > Reportes > Saldos", "Saldos1Click", "Proveedo.dbf",
                                "ICLAPRO", "CLAVE_P");
        d.key1 = {"CLAVE_P", "Proveedor"};
        d.key2 = {"NOMBR_P", "Nombre"};
        d.columns = {{"SALDO_P", "Saldo"}};
        d.chart = chart("Gráfica de Saldos de Proveedores", "Clave del Proveedor", "Cantidad", 1);
        d.caption = d.title = "Reporte de Saldos de Proveedores";
        all.push_back(d);
        d.name = "proveedores-cargos-abonos";
        d.menuPath = "Proveedores > Reportes > Cargos, Abonos y Saldo";
        d.handler = "CargosAbonosSaldo1Click";
        d.columns = {{"CARGO_P", "Cargos"}, {"ABONO_P", "Abonos"}, {"SALDO_P", "Saldo"}};
        d.chart = chart("Gráfica de Cargos, Abonos y Saldo de Proveedores", "Clave del Proveedor", "Cantidad", 3);
        d.caption = d.title = "Reporte de Cargos, Abonos y Saldos de Proveedores";
        all.push_back(d);
    }

    // ---- salespeople ----
    {
        ReportDef d = catalogue("vendedores-comisiones-detallado", "Vendedores > Reportes > Comisiones Detallado",
                                "Comisiones1Click", "Facturae.dbf", "INUMENC", "CLDOC_F");
        // Sorted mode and a '!' filter on STATU_F against "C" make this the detailed form. The
        // copy pushed next changes only the mode and the texts.
        d.mode = Mode::Sorted;
        d.statusField = "STATU_F";
        d.statusOp = '!';
        d.statusValue = "C";
        d.key1 = {"CLVEN_F", "Vendedor"};
        d.columns = {{"IMTOD_F", "Importe de Fact."}, {kCommissionTotal, "Comisión"}};
        d.caption = d.title = "Reporte de Comisiones Detallado de Vendedores";
        all.push_back(d);
        d.name = "vendedores-comisiones-concentrado";
        d.menuPath = "Vendedores > Reportes > Comisiones Concentrado";
        d.handler = "ComisionesConcentrado1Click";
        d.mode = Mode::Concentrated;
        d.caption = d.title = "Reporte de Comisiones Concentrado de Vendedores";
        all.push_back(d);
        // A separate variable is needed because this report uses another table and keys, and must
        // not inherit the commission filter or mode.
        ReportDef l = catalogue("vendedores-listado", "Vendedores > Reportes > Listado de Vendedores",
                                "Listadode1Click", "Vendedor.dbf", "ICLAVEN", "CLVEN_V");
        l.key1 = {"CLVEN_V", "Clave"};
        l.key2 = {"NOMBR_V", "Nombre"};
        l.columns = {{"CLASV_V", "Clasificación"}, {"COMIS_V", "Comisión"}};
        l.caption = l.title = "Listado de Vendedores";
        l.wide = true;
        all.push_back(l);
    }

    // ---- products ----
    auto products = [&](const char* name, const char* menu, const char* handler, const char* title,
                        std::vector<ColumnDef> columns) -> ReportDef& {
        ReportDef d = catalogue(name, menu, handler, "Inventar.dbf", "ICLPRO", "CLPRO_I");
        d.key1 = {"CLPRO_I", "Clave"};
        d.key2 = {"DSCPR_I", "Artículo"};
        d.columns = std::move(columns);
        d.caption = d.title = title;
        all.push_back(d);
        return all.back();
    };
    products("productos-precios", "Inventario > Reportes > Lista de Precios", "ListadePrecios1Click",
             "Reporte de Existencias de Productos", {{"PPUBL_I", "-Precio"}});
    products("productos-existencias", "Inventario > Reportes > Reporte de Existencias", "ReportedeExistencias1Click",
             "Reporte de Existencias de Productos", {{"EXIST_I", "-Existencias"}});
    products("productos-stocks", "Inventario > Reportes > Reporte de Stocks", "ReportedeStocks1Click",
             "Reporte de Stocks de Productos",
             {{"STMIN_I", "-Stock Mínimo"}, {"EXIST_I", "Existencias"}, {"STMAX_I", "-Stock Máximo"}});
    products("productos-costos", "Inventario > Reportes > Reporte de Costos", "ReportedeCostos1Click",
             "Reporte de Costo y Costo Promedio de Productos",
             {{"ULCOS_I", "Costo"},
              {"CPROM_I", "Costo Promedio"},
              {"PPUBL_I", "Precio"},
              {"&%PPUBL_I&-&%CPROM_I&*&1.00&", "Utilidad Prom."}});
    products("productos-anuales", "Inventario > Reportes > Reporte de Vtas. y Comp. Anuales",
             "ReportedeVtasyCompAnuales1Click", "Reporte de Ventas y Compras Anuales de Productos",
             {{"VANMO_I", "Ventas Anuales"}, {"COMRE_I", "Compras Anuales"}});
    // The .chart assignment writes into the vector's copy; this is valid because nothing is pushed
    // between the call and the assignment.
    products(
        "productos-costo-inventario", "Inventario > Reportes > Costo del Inventario", "CostodelInventario1Click",
        "Reporte de Costo del Inventario",
        {{"EXIST_I", "Existencias"}, {"CPROM_I", "-Costo Promedio"}, {"&%CPROM_I&*&%EXIST_I&*&1.00&", "Costo Inv."}})
        .chart = chart("Gráfica de Costo de Inventario", "Artículo", "Costo");
    products("productos-valor-inventario", "Inventario > Reportes > Valor de Inventario", "ValordeInventario1Click",
             "Reporte de Valor del Inventario",
             {{"EXIST_I", "Existencias"}, {"PPUBL_I", "-Precio"}, {"&%PPUBL_I&*&%EXIST_I&*&1.00&", "Valor Inv."}})
        .chart = chart("Gráfica de Valor del Inventario", "Artículo", "Precio");

    // ---- sales documents ----
    const ChartDef byDocument = {"", "Número de Documento", "Total por Documento", 1};
    // Takes the definition by value, overwrites keys, columns, chart and caption, stores it, and
    // returns a reference into all. The period blocks use that reference to set key1Kind and the
    // axes, which sale leaves unchanged.
    auto sale = [&](ReportDef d, ColumnDef k1, ColumnDef k2, std::vector<ColumnDef> columns, const char* chartTitle,
                    const char* caption) -> ReportDef& {
        d.key1 = k1;
        d.key2 = k2;
        d.columns = std::move(columns);
        d.chart = byDocument;
        d.chart.title = chartTitle;
        d.caption = d.title = caption;
        all.push_back(d);
        return all.back();
    };
    sale(sales("ventas-facturas-importe-iva", "Ventas > Reportes > Facturas,Importe,Iva", "Concentrar1Click",
               Mode::Detailed, '!'),
         {"CLCLI_F", "Cliente"}, {"NOMBR_F", "Nombre"},
         {{"CLDOC_F", "-No Doc."}, {"SUBTO_F", "SubTotal"}, {"IMIM2_F", "IVA"}, {"IMTOD_F", "Total del Documento"}},
         "Gráfica de Facturas, Importe e Iva", "Reporte de Facturas, Importe e Iva");
    sale(salesLines("ventas-consecutivo-detallado", "Ventas > Reportes > Consecutivo Detallado",
                    "ConsecutivoDetallado1Click", Mode::Detailed),
         {"CLDOC_FD", "Documento"}, {},
         {{"CANTI_FD", "-Cantidad"}, {"CLPRO_FD", "-Producto"}, {"PUNPR_FD", "Precio"}, {kLineAmount, "Importe"}},
         "Consecutivo Detallado de Documentos", "Reporte de Documentos");
    // Shared by the consecutive and cancelled-document reports. They differ in status operator
    // ('!' against '='), so one lists documents without status "C" and the other only those with
    // it.
    const std::vector<ColumnDef> documentColumns = {
        {"IMTOD_F", "Total del Documento"}, {"SUBTO_F", "SubTotal"}, {"IMIM2_F", "IVA"}};
    sale(sales("ventas-consecutivo", "Ventas > Reportes > Consecutivo de Documentos", "ConsecutivodeFacturas1Click",
               Mode::Concentrated, '!'),
         {"CLDOC_F", "Documento"}, {"NOMBR_F", "Nombre"}, documentColumns, "Gráfica de Consecutivo de Documentos",
         "Reporte de Documentos  ");
    sale(sales("ventas-canceladas", "Ventas > Reportes > Documentos Cancelados", "DocumentosCancelados1Click",
               Mode::Detailed, '='),
         {"CLDOC_F", "Documento"}, {"NOMBR_F", "Nombre"}, documentColumns, "Gráfica de Documentos Cancelados",
         "Reporte de Documentos Cancelados");
    sale(sales("ventas-facturas-fecha", "Ventas > Reportes > Facturas, Fecha e Importes",
               "FacturasFechaeImportes1Click", Mode::Detailed, '!'),
         {"CLCLI_F", "Cliente"}, {},
         {{"CLDOC_F", "-No Doc."},
          {"FEDOC_F", "-Fecha"},
          {"IMTOD_F", "Total del Documento"},
          {"SUBTO_F", "SubTotal"},
          {"IMIM2_F", "IVA"}},
         "Gráfica de Facturas, Fechas e Importes", "Reporte de Facturas, Fechas e Importes");
    sale(sales("ventas-comisiones", "Ventas > Reportes > Comisiones", "Comisiones1Click", Mode::Concentrated, '!'),
         {"CLVEN_F", "Vendedor"}, {},
         {{"FEDOC_F", "Fecha"},
          {"SUBTO_F", "SubTotal del Documento"},
          {kCommissionSubtotal, "Comisión Sobre SubTotal"},
          {"IMTOD_F", "Total del Documento"},
          {kCommissionTotal, "Comisión sobre Total"}},
         "Gráfica de Comisiones de Vendedor", "Reporte de Comisiones de Vendedor");
    sale(sales("ventas-comisiones-detallado", "Ventas > Reportes > Comisiones Detallado", "ComisionesDetallado1Click",
               Mode::Sorted, '!'),
         {"CLVEN_F", "Vendedor"}, {},
         {{"CLDOC_F", "-No Doc"}, {"IMTOD_F", "Total"}, {kCommissionTotal, "Comisión"}, {"FEDOC_F", "-Fecha"}},
         "Gráfica de Comisiones Detallado", "Reporte de Comisiones Detallado");
    sale(
        sales("ventas-utilidad", "Ventas > Reportes > Ventas y Utilidad", "VentasyUtilidad1Click", Mode::Detailed, '!'),
        {"CLDOC_F", "Documento"}, {"NOMBR_F", "Nombre"},
        {{"COSTO_F", "Costo"}, {"IMTOD_F", "Total"}, {kProfit, "Utilidad"}}, "Gráfica de Ventas y Utilidades",
        "Reporte de Ventas y Utilidades");
    // The day and month reports use all three columns. The year report takes only the first two,
    // so it has no commission column.
    const std::vector<ColumnDef> periodColumns = {
        {"IMTOD_F", "Importe"}, {"CTOVE_F", "- % Comis. Vend."}, {kCommissionTotal, "Comisión"}};
    {
        ReportDef& d = sale(
            sales("ventas-dia", "Ventas > Reportes > Ventas por Día", "VentasporDa1Click", Mode::Concentrated, '!'),
            {"FEDOC_F", "Fecha"}, {}, periodColumns, "Gráfica de Ventas por Día", "Reporte de Ventas por Día");
        // key1Kind and the axes are set after sale, which copies byDocument's axes. The reference
        // is still valid because this block stores nothing more.
        d.key1Kind = KeyKind::Day;
        d.chart.axisX = "Día";
        d.chart.axisY = "Total por Día";
    }
    {
        ReportDef& d = sale(
            sales("ventas-mes", "Ventas > Reportes > Ventas por Mes", "VentasporMes1Click", Mode::Concentrated, '!'),
            {"FEDOC_F", "Fecha"}, {}, periodColumns, "Gráfica de Ventas por Mes", "Reporte de Ventas por Mes");
        d.key1Kind = KeyKind::Month;
        d.chart.axisX = "Mes";
        d.chart.axisY = "Total por Mes";
    }
    {
        ReportDef& d = sale(
            sales("ventas-anio", "Ventas > Reportes > Ventas por año", "Ventasporao1Click", Mode::Concentrated, '!'),
            {"FEDOC_F", "Fecha"}, {}, {periodColumns[0], periodColumns[1]}, "Gráfica de Ventas por Año",
            "Reporte de Ventas por Año");
        d.key1Kind = KeyKind::Year;
        d.chart.axisX = "Año";
        d.chart.axisY = "Total por Año";
    }
    {
        // Article sales come from the line table through salesLines, so they have no status
        // filter, unlike the other period reports.
        ReportDef& d = sale(salesLines("ventas-articulo", "Ventas > Reportes > Ventas por Artículo",
                                       "VentasporArtculo1Click", Mode::Concentrated),
                            {"CLPRO_FD", "Articulo"}, {"DEPRO_FD", "Descripción"},
                            {{"CANTI_FD", "-Cantidad"}, {"PUNPR_FD", "-Precio"}, {kLineAmount, "Importe"}},
                            "Gráfica de Ventas por Artículo", "Reporte de Ventas por Artículo");
        d.chart.axisX = "Artículo";
        d.chart.axisY = "Total por Artículo";
    }
    {
        // Only the y axis is changed here; the x axis stays byDocument's "Número de Documento".
        ReportDef& d = sale(sales("ventas-moneda", "Ventas > Reportes > Desgloce por Moneda", "DesgloceporMoneda1Click",
                                  Mode::Detailed, '!'),
                            {"CLDOC_F", "Documento"}, {"NOMDI_F", "Nombre"},
                            {{"DIVIS_F", "Valor Div."},
                             {"SUBTO_F", "SubTotal Divisa"},
                             {"IMTOD_F", "Total Divisa"},
                             {kSubtotalNational, "Subtotal M.N."},
                             {kTotalNational, "Total M.N."}},
                            "Gráfica Desgloce por Moneda", "Reporte Desgloce por monedas");
        d.chart.axisY = "Total por Moneda";
    }

    // ---- purchases ----
    {
        // Purchases use catalogue with a date field added, so there is no status filter and the
        // default mode applies.
        ReportDef d = catalogue("compras-consecutivo", "Compras > Reportes > Consecutivo", "Consecutivo1Click",
                                "Comprase.dbf", "ICOMENC", "CLDOC_O");
        d.dateField = "FEDOC_O";
        d.key1 = {"CLDOC_O", "Número de Documento"};
        d.key2 = {"NOMBR_O", "Nombre"};
        d.columns = {{"IMDOC_O", "Total por Documento"}};
        d.chart = chart("Gráfica Consecutiva de Documentos(Compras)", "Número de Documento", "Total por Documento");
        d.caption = d.title = "Reporte Consecutivo de Compras";
        all.push_back(d);
    }

    // ---- inventory movements ----
    {
        // Entries and exits share every field except the value compared with TIMOV_MI by '=' and
        // the texts. The second push stores a copy holding only those changes.
        ReportDef d = catalogue("movimientos-entradas", "Movimientos > Reportes > Entradas", "Entradas1Click",
                                "Movinven.dbf", "IMOVINV", "CLDOC_MI");
        d.statusField = "TIMOV_MI";
        d.statusOp = '=';
        d.statusValue = "51";
        d.dateField = "FEDOC_MI";
        d.key1 = {"CLPRO_MI", "Clave"};
        d.key2 = {"DESCR_MI", "Producto"};
        d.columns = {{"CANTI_MI", "-Cantidad"}, {"COSUN_MI", "Costo"}};
        d.caption = d.title = "Reporte de Entradas de Productos";
        all.push_back(d);
        d.name = "movimientos-salidas";
        d.menuPath = "Movimientos > Reportes > Salidas";
        d.handler = "Salidas1Click";
        d.statusValue = "1";
        d.caption = d.title = "Reporte de Salidas de Productos";
        all.push_back(d);
    }

    // ---- collections ----
    {
        ReportDef d = catalogue("cobranza-clientes", "Cobranza > Reportes > Todos los Clientes",
                                "TodoslosClientes1Click", "Cliente.dbf", "ICLACLI", "CLCLI_C");
        d.before = "saldos";
        d.key1 = {"CLCLI_C", "Cliente"};
        d.key2 = {"NOMBR_C", "Nombre"};
        d.columns = {{"CARGO_C", "Cargos"}, {"ABONO_C", "Abonos"}, {"SALDO_C", "Saldo"}};
        d.chart = chart("Gráfica de Clientes", "Clave del Cliente", "Total por Documento", 3);
        d.caption = d.title = "Reporte de Clientes";
        all.push_back(d);
        // The second copy adds a '!' filter on SALDO_C against "0" and a new chart title. The
        // columns, keys and the before value of the first entry stay.
        d.name = "cobranza-clientes-saldo";
        d.menuPath = "Cobranza > Reportes > Clientes con Saldo";
        d.handler = "ClientesconSaldo1Click";
        d.statusField = "SALDO_C";
        d.statusOp = '!';
        d.statusValue = "0";
        d.chart.title = "Gráfica de Clientes con Saldo";
        d.caption = d.title = "Reporte de Clientes con Saldo";
        all.push_back(d);

        ReportDef c = catalogue("cobranza-cliente-detallado", "Cobranza > Reportes > Cliente Detallado",
                                "ClienteDetallado1Click", "Cucobrar.dbf", "CLCLI_CC", "CLCLI_CC");
        c.dateField = "FEAPL_CC";
        c.key1 = {"CLCLI_CC", "Cliente"};
        c.key2 = {"NOMBR_CC", "Nombre"};
        c.columns = {{"IMCUE_CC", "Importe"}, {"SALDO_CC", "Saldo"}};
        c.chart = chart("Gráfica de Clientes Detallados", "Clave del Cliente", "Total por Documento", 2);
        c.caption = c.title = "Reporte de Clientes Detallado";
        all.push_back(c);

        // Copied from the detailed collections report, so table, key 2, columns and caption style
        // are inherited. Tag, range field, status filter and key 1 are then replaced for the
        // invoice sequence.
        ReportDef n = c;
        n.name = "cobranza-facturas-documento";
        n.menuPath = "Cobranza > Reportes > Consecutivo de Facturas Por Documento";
        n.handler = "ConsecutivodeFacturasPorDocumento1Click";
        n.tag = "ICUECOB";
        n.rangeField = "NUFAC_CC";
        n.dateField = "f";
        n.statusField = "TIMOV_CC";
        n.statusOp = '=';
        n.statusValue = "1";
        n.key1 = {"NUFAC_CC", "Num. Factura"};
        n.chart = chart("Gráfica Consecutiva de Facturas Detallado", "Número de Documento", "Total por Documento", 1);
        n.caption = n.title = "Reporte Consecutivo de Facturas Detallado";
        all.push_back(n);

        // Unlike the previous copy, this one keeps c's tag, range field and lack of status filter,
        // changing only key 1, date field and texts.
        ReportDef p = c;
        p.name = "cobranza-facturas-cliente";
        p.menuPath = "Cobranza > Reportes > Consecutivo de Facturas Por Cliente";
        p.handler = "ConsecutivodeFacturasPorCliente1Click";
        p.dateField = "f";
        p.key1 = {"NUFAC_CC", "Num. Factura"};
        p.chart = chart("Gráfica Consecutivo de Facturas por Cliente", "Número de Documento", "Total por Documento", 2);
        p.caption = p.title = "Reporte Consecutivo de Facturas por Cliente";
        all.push_back(p);

        ReportDef v = c;
        v.name = "cobranza-periodo-detallado";
        v.menuPath = "Cobranza > Reportes > Cobranza por Periodo Detallado";
        v.handler = "CobranzaporPeriodoDetallado1Click";
        v.dateField = "FEVEN_CC";
        v.chart = chart("Gráfica de Cobranza por Periodo Detallado", "Clave del Cliente", "Total por Documento", 2);
        v.caption = v.title = "Reporte de Cobranza por Periodo Detallado";
        all.push_back(v);
        // The concentrated version differs from the detailed one only in mode, a lower-case key 2
        // title and the texts. It is pushed as a second copy of v.
        v.name = "cobranza-periodo-concentrado";
        v.menuPath = "Cobranza > Reportes > Cobranza por Periodo Concentrado";
        v.handler = "CobranzaporPeriodoConcentrado1Click";
        v.mode = Mode::Concentrated;
        v.key2 = {"NOMBR_CC", "nombre"};
        v.chart.title = "Grafica de Cobranza por Periodo Concentrado ";
        v.caption = v.title = "Reporte de Cobranza por Periodo Concentrado";
        all.push_back(v);
    }

    // ---- payables ----
    {
        ReportDef d = catalogue("pagar-proveedores-saldo", "Cuentas por Pagar > Reportes > Provedores con Saldo",
                                "ProvedoresconSaldo1Click", "Proveedo.dbf", "ICLAPRO", "CLAVE_P");
        d.statusField = "SALDO_P";
        d.statusOp = '!';
        d.statusValue = "0";
        d.key1 = {"CLAVE_P", "Proveedor"};
        d.key2 = {"NOMBR_P", "Nombre"};
        d.columns = {{"CARGO_P", "Cargos"}, {"ABONO_P", "Abonos"}, {"SALDO_P", "Saldo"}};
        d.chart = chart("Gráfica de Proveedores con Saldo", "Clave del Proveedor", "Cantidad", 3);
        d.caption = d.title = "Reporte de Proveedores con Saldo";
        all.push_back(d);
        // d still holds the first entry's SALDO_P filter, so all three status members are reset;
        // 'X' is the code for no filter.
        d.name = "pagar-proveedores";
        d.menuPath = "Cuentas por Pagar > Reportes > Todos los Proveedores";
        d.handler = "TodoslosProveedores1Click";
        d.statusField = "";
        d.statusOp = 'X';
        d.statusValue = "";
        d.chart.title = "Gráfica de Proveedores";
        d.caption = d.title = "Reporte de Proveedores";
        all.push_back(d);
    }
    return all;
}

// Removes at most one leading "-": "-Precio" gives "Precio", and "- % Comis. Vend." gives " %
// Comis. Vend." with its blank kept.
std::string stripMark(const char* title)
{
    std::string t = title;
    return !t.empty() && t[0] == '-' ? t.substr(1) : t;
}

} // namespace

const std::vector<ReportDef>& allReports()
{
    // A function-local static, built on the first call and never changed afterwards. Pointers from
    // findReport and reportsOf therefore stay valid for the rest of the program.
    static const std::vector<ReportDef> all = build();
    return all;
}

// A linear search that returns the first definition with that name, or nullptr when none has it.
const ReportDef* findReport(const std::string& name)
{
    for (const ReportDef& d : allReports())
        if (name == d.name)
            return &d;
    return nullptr;
}

// A definition matches when its menu path starts with the window name followed by " > ".
// "Clientes" returns the six customer reports, and a window name that is only a prefix of a longer
// first segment matches nothing.
std::vector<const ReportDef*> reportsOf(const std::string& window)
{
    std::vector<const ReportDef*> out;
    std::string prefix = window + " > ";
    for (const ReportDef& d : allReports())
        if (std::string(d.menuPath).rfind(prefix, 0) == 0)
            out.push_back(&d);
    return out;
}

std::string menuCaption(const ReportDef& def)
{
    std::string path = def.menuPath;
    // The text after the last " > " is the caption: "Clientes > Reportes > Saldos" gives "Saldos".
    // A path without a separator is returned whole.
    std::size_t at = path.rfind(" > ");
    return at == std::string::npos ? path : path.substr(at + 3);
}

QueryDefinition queryOf(const ReportDef& def)
{
    QueryDefinition q;
    q.mode = def.mode;
    q.statusField = def.statusField;
    q.statusOp = def.statusOp;
    q.statusValue = def.statusValue;
    q.dateField = def.dateField;
    q.key1 = def.key1.source;
    q.key1Kind = def.key1Kind;
    q.key2 = def.key2.source;
    // Columns beyond kColumns are ignored. For each copied column, source, conversion and the "-"
    // mark travel together at the same index.
    for (std::size_t c = 0; c < def.columns.size() && c < kColumns; ++c) {
        q.columns[c] = def.columns[c].source;
        q.conversions[c] = def.columns[c].conversion;
        q.ownKind[c] = def.columns[c].title[0] == '-';
    }
    // Only the key sources are copied. The key titles, which may carry a "-", go to the labels
    // alone.
    q.title = def.title;
    q.wide = def.wide;
    return q;
}

// Key and column titles lose their "-" mark, while the report title is copied as it is.
Labels labelsOf(const ReportDef& def)
{
    Labels labels;
    labels.key1 = stripMark(def.key1.title);
    labels.key2 = stripMark(def.key2.title);
    for (std::size_t c = 0; c < def.columns.size() && c < kColumns; ++c)
        labels.titles[c] = stripMark(def.columns[c].title);
    labels.title = def.title;
    return labels;
}

Widths widthsOf(const ReportDef& def)
{
    Widths widths;
    // Every width starts at 20 and def.widths overrides only the leading ones. {15, 40, 20} gives
    // 15 and 40 for the keys, then 20 for every column, and entries beyond the array are dropped.
    widths.fill(20);
    for (std::size_t i = 0; i < def.widths.size() && i < widths.size(); ++i)
        widths[i] = def.widths[i];
    return widths;
}

} // namespace reports
