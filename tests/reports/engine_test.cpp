// The query engine's results at the byte level of its work files, over small tables: the three
// modes, the edge cases of grouping, sorting and expressions, and the failures.
#include "harness.h"

#include "reports/definitions.h"
#include "reports/runner.h"
#include "reports/workfile.h"

#include <atomic>

namespace reptest {
namespace {

using reports::kConcenFile;
using reports::kFinalFile;
using reports::kOrdenFile;

// Four invoices: two of salesperson V01 (5 %), one cancelled, one without salesperson in a
// currency valued 20.
void addInvoices(ReportHarness& h)
{
    // Fields left out keep whatever append() gives them. Invoice 3 is the only one with STATU_F,
    // invoice 4 has no salesperson, rate or cost, and the two V01 invoices carry cost 600 and
    // 550.25.
    h.add("Facturae.dbf", {
                              {{"CLDOC_F", "1"},
                               {"CLCLI_F", "C01"},
                               {"NOMBR_F", "Ana"},
                               {"CLVEN_F", "V01"},
                               {"CTOVE_F", "5"},
                               {"FEDOC_F", "15/01/2024"},
                               {"SUBTO_F", "862.07"},
                               {"IMIM2_F", "137.93"},
                               {"IMTOD_F", "1000"},
                               {"COSTO_F", "600"},
                               {"DIVIS_F", "1"},
                               {"NOMDI_F", "PESOS"}},
                              {{"CLDOC_F", "2"},
                               {"CLCLI_F", "C01"},
                               {"NOMBR_F", "Ana"},
                               {"CLVEN_F", "V01"},
                               {"CTOVE_F", "5"},
                               {"FEDOC_F", "20/01/2024"},
                               {"SUBTO_F", "431.03"},
                               {"IMIM2_F", "68.97"},
                               {"IMTOD_F", "500"},
                               {"COSTO_F", "550.25"},
                               {"DIVIS_F", "1"},
                               {"NOMDI_F", "PESOS"}},
                              {{"CLDOC_F", "3"},
                               {"CLCLI_F", "C02"},
                               {"NOMBR_F", "Beto"},
                               {"CLVEN_F", "V02"},
                               {"CTOVE_F", "10"},
                               {"FEDOC_F", "03/02/2024"},
                               {"SUBTO_F", "100"},
                               {"IMIM2_F", "16"},
                               {"IMTOD_F", "116"},
                               {"DIVIS_F", "1"},
                               {"NOMDI_F", "PESOS"},
                               {"STATU_F", "C"}},
                              {{"CLDOC_F", "4"},
                               {"CLCLI_F", "C02"},
                               {"NOMBR_F", "Beto"},
                               {"FEDOC_F", "05/02/2024"},
                               {"SUBTO_F", "100"},
                               {"IMIM2_F", "16"},
                               {"IMTOD_F", "116"},
                               {"DIVIS_F", "20"},
                               {"NOMDI_F", "DOLARES"}},
                          });
}

// Looks the report up by name among the declared ones and executes it in the harness session. The
// default choices are empty, so no range, period or condition applies.
reports::Outcome run(ReportHarness& h, const std::string& name, const reports::Choices& choices = {})
{
    const reports::ReportDef* def = reports::findReport(name);
    EXPECT_NE(def, nullptr) << name;
    return reports::execute(h.session, *def, choices);
}

TEST(QueryEngine, CommissionsConcentratedBySalesperson)
{
    ReportHarness h;
    addInvoices(h);
    auto outcome = run(h, "ventas-comisiones");
    // Four invoices are stored and invoice 3 is cancelled, so three rows are read.
    EXPECT_EQ(outcome.query.rowsRead, 3) << "the cancelled invoice is left out";

    // Read: the type record, the three invoices that are not cancelled, the end record. The
    // invoice of 1000.00 at 5 % gives a commission of 50 on the total.
    std::string concen = record("", "", {"d", "f", "f", "f", "f", "x", "x", "x"}) +
                         record("V01", "", {"15/01/2024", "862.07", "43.1035", "1000.00", "50"}) +
                         record("V01", "", {"20/01/2024", "431.03", "21.5515", "500.00", "25"}) +
                         record("N.A.", "", {"05/02/2024", "100.00", "0", "116.00", "0"}) + endRecord();
    // describe() is compared first so a failure prints readable text; the raw comparison after it
    // also catches differences in length bytes or padding.
    EXPECT_EQ(describe(h.work(kConcenFile)), describe(concen));
    EXPECT_EQ(h.work(kConcenFile), concen);

    // Sorted by key 1: the type record first, then the end record read with the rows ("*" comes
    // before letters and digits), then three end records.
    std::string orden = record("", "", {"d", "f", "f", "f", "f", "x", "x", "x"}) + endRecord() +
                        record("N.A.", "", {"05/02/2024", "100.00", "0", "116.00", "0"}) +
                        record("V01", "", {"15/01/2024", "862.07", "43.1035", "1000.00", "50"}) +
                        record("V01", "", {"20/01/2024", "431.03", "21.5515", "500.00", "25"}) + endRecord() +
                        endRecord() + endRecord();
    EXPECT_EQ(describe(h.work(kOrdenFile)), describe(orden));
    EXPECT_EQ(h.work(kOrdenFile), orden);

    // Totalled: the type record's group closes first (all zero), then the group of the end record
    // read with the rows; the date column is no number and comes out "0"; the last group is closed
    // by the closing end records, which are not written.
    std::string final = record("", "", {"0", "0", "0", "0", "0", "0", "0", "0"}) + endRecord() +
                        record("N.A.", "", {"0", "100", "0", "116", "0"}) +
                        record("V01", "", {"0", "1293.1", "64.655", "1500", "75"});
    // Group sums: 862.07 + 431.03 = 1293.1, 43.1035 + 21.5515 = 64.655, 1000 + 500 = 1500 and 50 +
    // 25 = 75. N.A. keeps its single row, with the commission at 0 because it has no rate.
    EXPECT_EQ(describe(h.work(kFinalFile)), describe(final));
    EXPECT_EQ(h.work(kFinalFile), final);

    // The description files of the report window.
    reports::Labels labels = reports::readLabels(h.fs, h.inst.programFolder + "/tempo/etique.tmp");
    // Labels read back from the description file the run writes under tempo; the kinds match the
    // letters of the type record above.
    EXPECT_EQ(labels.key1, "Vendedor");
    EXPECT_EQ(labels.titles[4], "Comisión sobre Total");
    EXPECT_EQ(labels.kinds[0], "d");
    EXPECT_EQ(labels.kinds[4], "f");
    EXPECT_EQ(labels.title, "Reporte de Comisiones de ") << "cut to its 25 characters";
    reports::Widths widths{};
    ASSERT_TRUE(reports::readWidths(h.fs, h.inst.programFolder + "/tempo/anchos.tmp", widths));
    // Only the first column's width is checked.
    EXPECT_EQ(widths[0], 20);
}

TEST(QueryEngine, DetailedResultIsTheRowsAsRead)
{
    ReportHarness h;
    addInvoices(h);
    // The detailed mode writes the rows in read order without sorting or totalling.
    run(h, "ventas-moneda");
    // A document valued 20.00 with total 116.00 gives "Total M.N." 2320.
    std::string expected = record("", "", {"f", "f", "f", "f", "f", "x", "x", "x"}) +
                           record("1", "PESOS", {"1.0000", "862.07", "1000.00", "862.07", "1000"}) +
                           record("2", "PESOS", {"1.0000", "431.03", "500.00", "431.03", "500"}) +
                           record("4", "DOLARES", {"20.0000", "100.00", "116.00", "2000", "2320"}) + endRecord();
    EXPECT_EQ(describe(h.work(kFinalFile)), describe(expected));
    // In detailed mode the final file is a byte-for-byte copy of the concentrated file, and no
    // sort file is written.
    EXPECT_EQ(h.work(kFinalFile), h.work(kConcenFile));
    EXPECT_FALSE(h.exists(kOrdenFile));
}

TEST(QueryEngine, CancelledDocumentsAppearOnlyInTheirReport)
{
    ReportHarness h;
    addInvoices(h);
    run(h, "ventas-canceladas");
    // Three records: the type record, invoice 3 and the end record.
    auto rows = describe(h.work(kFinalFile));
    ASSERT_EQ(rows.size(), 3u);
    // Only the cancelled invoice 3 appears here, with total 116.00, subtotal 100.00 and tax 16.00.
    EXPECT_EQ(rows[1], "3|Beto|116.00|100.00|16.00|0|0|0|0|0");
    // The same harness is reused, and each run rewrites final.tmp. Document 3 must not show up
    // either as key 1 or as the first column.
    for (const char* name : {"ventas-facturas-importe-iva", "ventas-utilidad", "ventas-consecutivo"}) {
        run(h, name);
        for (const reports::Row& row : reports::readRows(h.fs, h.inst.programFolder + "/tempo/final.tmp"))
            EXPECT_TRUE(row.key1 != "3" && row.columns[0] != "3") << name << ": document 3 is cancelled";
    }
}

TEST(QueryEngine, DetailedConcentratedSortsAndKeepsEveryRow)
{
    ReportHarness h;
    addInvoices(h);
    // The rows are sorted by salesperson as in the sorted mode, end records included, but each row
    // is kept rather than summed into its group.
    run(h, "ventas-comisiones-detallado");
    // Columns: the document number and the date keep their own kind (never summed), the total and
    // the commission are amounts.
    std::string expected = record("", "", {"c", "f", "f", "c", "x", "x", "x", "x"}) + endRecord() +
                           record("N.A.", "", {"4", "116.00", "0", "05/02/2024"}) +
                           record("V01", "", {"1", "1000.00", "50", "15/01/2024"}) +
                           record("V01", "", {"2", "500.00", "25", "20/01/2024"}) + endRecord() + endRecord() +
                           endRecord();
    EXPECT_EQ(describe(h.work(kFinalFile)), describe(expected));
    EXPECT_EQ(h.work(kFinalFile), expected);
}

// Customers in zones; one without zone and one whose balance is negative.
void addCustomers(ReportHarness& h)
{
    // C04 has no zone and a negative balance, so it tests both the "N.A." group and the sign of a
    // sum.
    h.add("Cliente.dbf", {
                             {{"CLCLI_C", "C01"}, {"NOMBR_C", "Ana"}, {"ZONAX_C", "NORTE"}, {"SALDO_C", "100.50"}},
                             {{"CLCLI_C", "C02"}, {"NOMBR_C", "Beto"}, {"ZONAX_C", "SUR"}, {"SALDO_C", "20"}},
                             {{"CLCLI_C", "C03"}, {"NOMBR_C", "Carla"}, {"ZONAX_C", "NORTE"}, {"SALDO_C", "10"}},
                             {{"CLCLI_C", "C04"}, {"NOMBR_C", "Dora"}, {"SALDO_C", "-5.25"}},
                         });
}

TEST(QueryEngine, BalanceByZone)
{
    ReportHarness h;
    addCustomers(h);
    // The balances are concentrated by zone.
    run(h, "clientes-saldos-zona");
    // A customer without zone is grouped under "N.A."; a group keeps the name of its first row.
    std::string expected = record("", "", {"0", "0", "0", "0", "0", "0", "0", "0"}) + endRecord() +
                           record("N.A.", "Dora", {"-5.25"}) + record("NORTE", "Ana", {"110.5"}) +
                           record("SUR", "Beto", {"20"});
    EXPECT_EQ(describe(h.work(kFinalFile)), describe(expected));
    EXPECT_EQ(h.work(kFinalFile), expected);
}

TEST(QueryEngine, WideListsUseFortyCharacterColumns)
{
    ReportHarness h;
    addCustomers(h);
    run(h, "clientes-telefono");
    std::string final = h.work(kFinalFile);
    // Six records: the type record, the four customers and the end record.
    ASSERT_EQ(final.size(), 6 * reports::kWideRecord);
    // 530 bytes are two 101-byte keys plus eight 41-byte columns (202 + 328); a narrow record is
    // 202 + 8 × 26 = 410.
    EXPECT_EQ(final.substr(0, 530), record("", "", {"c", "x", "x", "x", "x", "x", "x", "x"}, true));
    EXPECT_EQ(describe(final, true)[1], "C01|Ana||0|0|0|0|0|0|0");
}

TEST(QueryEngine, KeyRanges)
{
    ReportHarness h;
    addCustomers(h);
    addInvoices(h);
    struct Case
    {
        const char* report;
        const char* from;
        const char* to;
        std::vector<std::string> keys;
    };
    // Each case gives a report, a from/to range and the key-1 values expected in the visible rows.
    const Case cases[] = {
        {"clientes-saldos", "C02", "C03", {"C02", "C03"}},
        // From above to: the range is ignored and the whole table read.
        {"clientes-saldos", "C03", "C01", {"C01", "C02", "C03", "C04"}},
        {"clientes-saldos", "", "C02", {"C01", "C02", "C03", "C04"}},
        // Document numbers are a numeric key: 2 to 10 is a range, not "2" > "10" as texts.
        {"ventas-facturas-importe-iva", "2", "10", {"C01", "C02"}},
        {"ventas-facturas-importe-iva", "4", "2", {"C01", "C01", "C02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + c.from + ".." + c.to);
        reports::Choices choices;
        choices.from = c.from;
        choices.to = c.to;
        // The same harness is reused across the cases, so each run replaces final.tmp.
        run(h, c.report, choices);
        std::vector<std::string> keys;
        for (const reports::Row& row : reports::readRows(h.fs, h.inst.programFolder + "/tempo/final.tmp"))
            if (!row.isHidden())
                keys.push_back(row.key1);
        EXPECT_EQ(keys, c.keys);
    }
    // The range is cancelled after the run: a second cursor of the table sees it whole.
    EXPECT_EQ(h.open("Cliente.dbf", "ICLACLI")->recordCount(), 4);
}

TEST(QueryEngine, PeriodAndTypedConditions)
{
    ReportHarness h;
    addInvoices(h);
    // Builds one typed condition: a field, an operator character, a value as text and the field
    // type's name.
    auto condition = [](const char* field, char op, const char* value, const char* type) {
        reports::Condition c;
        c.field = field;
        c.op = op;
        c.value = value;
        c.typeName = type;
        return c;
    };
    struct Case
    {
        const char* what;
        reports::Choices choices;
        std::vector<std::string> documents;
    };
    reports::Choices january;
    january.dateFrom = "01/01/2024";
    january.dateTo = "31/01/2024";
    reports::Choices big;
    // ">= 500" compared as numbers keeps 1000 and 500; compared as texts, "1000" would come before
    // "500".
    big.conditions[0] = condition("IMTOD_F", 'Z', "500", "ftFloat");
    reports::Choices notAna;
    notAna.conditions[0] = condition("NOMBR_F", 'X', "Ana", "ftString");
    reports::Choices after;
    // Only invoice 4 (05/02/2024) falls after 20/01/2024. As texts, "05/02/2024" would sort before
    // "20/01/2024".
    after.conditions[0] = condition("FEDOC_F", '>', "20/01/2024", "ftDate");
    reports::Choices two;
    two.conditions[0] = condition("IMTOD_F", 'Y', "1000", "ftFloat");
    // Conditions 0 and 2 are set and slot 1 is left empty; CLDOC_F < 2 on its own already narrows
    // the result to document 1.
    two.conditions[2] = condition("CLDOC_F", '<', "2", "ftInteger");
    const Case cases[] = {
        {"period", january, {"1", "2"}},  {">= 500 as numbers", big, {"1", "2"}}, {"<> as text", notAna, {"4"}},
        {"dates as dates", after, {"4"}}, {"every condition holds", two, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(h, "ventas-utilidad", c.choices);
        std::vector<std::string> documents;
        for (const reports::Row& row : reports::readRows(h.fs, h.inst.programFolder + "/tempo/final.tmp"))
            if (!row.isHidden())
                documents.push_back(row.key1);
        EXPECT_EQ(documents, c.documents);
    }
    // The profit formula: total minus cost.
    run(h, "ventas-utilidad");
    // Record 2 is invoice 2: its cost is 550.25 and its total 500.00, so the profit is 500.00 −
    // 550.25 = −50.25.
    EXPECT_EQ(describe(h.work(kFinalFile))[2], "2|Ana|550.25|500.00|-50.25|0|0|0|0|0");
}

TEST(QueryEngine, EqualKeysFallToTheRecordNumberComparedAsText)
{
    ReportHarness h;
    std::vector<Fields> customers;
    // Eleven customers, K1 to K11, whose zone alternates between "zona" (odd) and "ZONA" (even).
    for (int i = 1; i <= 11; ++i)
        customers.push_back({{"CLCLI_C", "K" + std::to_string(i)}, {"ZONAX_C", i % 2 ? "zona" : "ZONA"}});
    h.add("Cliente.dbf", customers);
    reports::QueryDefinition q;
    q.mode = reports::Mode::Sorted;
    q.key1 = "ZONAX_C";
    q.key2 = "CLCLI_C";
    auto table = h.open("Cliente.dbf");
    // runQuery is called directly on a table and a hand-built definition, without a declared
    // report.
    reports::runQuery(h.fs, h.inst.programFolder, *table, q);
    std::vector<std::string> order;
    for (const reports::Row& row : reports::readRows(h.fs, h.inst.programFolder + "/tempo/orden.tmp"))
        if (!row.isHidden())
            order.push_back(row.key2);
    // Upper and lower case sort alike; rows 1, 10, 11, 2, ... in that order.
    EXPECT_EQ(order, (std::vector<std::string>{"K1", "K10", "K11", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "K9"}));

    // Totalling compares keys exactly: "zona" and "ZONA" stay apart where they alternate (eleven
    // groups besides those of the type record and the end record).
    q.mode = reports::Mode::Concentrated;
    // Each zone key differs from the one before it, so every row closes a group: 2 + 11 records.
    reports::runQuery(h.fs, h.inst.programFolder, *table, q);
    EXPECT_EQ(reports::readRows(h.fs, h.inst.programFolder + "/tempo/final.tmp").size(), 2u + 11u);
}

TEST(QueryEngine, NumberKeysSortByValue)
{
    ReportHarness h;
    h.add("Facturae.dbf", {{{"CLDOC_F", "10"}, {"IMTOD_F", "1"}},
                           {{"CLDOC_F", "9"}, {"IMTOD_F", "2"}},
                           {{"CLDOC_F", "100"}, {"IMTOD_F", "3"}},
                           {{"CLDOC_F", "9"}, {"IMTOD_F", "4"}}});
    // Documents 10, 9, 100 and 9 are stored in that order.
    run(h, "ventas-consecutivo");
    std::vector<std::string> rows = describe(h.work(kFinalFile));
    ASSERT_EQ(rows.size(), 5u);
    // Both invoices numbered 9 are summed: 2 + 4 = 6.
    EXPECT_EQ(rows[2], "9||6|0|0|0|0|0|0|0") << "a consecutive report runs 9, 10, 100, not 10, 100, 9";
    EXPECT_EQ(rows[3], "10||1|0|0|0|0|0|0|0");
    EXPECT_EQ(rows[4], "100||3|0|0|0|0|0|0|0");
}

TEST(QueryEngine, MovementReportsByTypeAndPeriod)
{
    ReportHarness h;
    h.add("Movinven.dbf", {{{"CLDOC_MI", "1"},
                            {"TIMOV_MI", "51"},
                            {"CLPRO_MI", "P1"},
                            {"DESCR_MI", "Tornillo"},
                            {"CANTI_MI", "10"},
                            {"COSUN_MI", "2.5"},
                            {"FEDOC_MI", "10/03/2024"}},
                           {{"CLDOC_MI", "2"},
                            {"TIMOV_MI", "1"},
                            {"CLPRO_MI", "P1"},
                            {"DESCR_MI", "Tornillo"},
                            {"CANTI_MI", "4"},
                            {"COSUN_MI", "2.5"},
                            {"FEDOC_MI", "11/03/2024"}},
                           {{"CLDOC_MI", "3"},
                            {"TIMOV_MI", "51"},
                            {"CLPRO_MI", "P2"},
                            {"DESCR_MI", "Tuerca"},
                            {"CANTI_MI", "1"},
                            {"COSUN_MI", "1"},
                            {"FEDOC_MI", "01/05/2024"}}});
    reports::Choices march;
    march.dateFrom = "01/03/2024";
    march.dateTo = "31/03/2024";
    // The period keeps March, so document 3 (01/05/2024) is out. With these rows, the entries
    // report takes the type-51 movement and the exits report the type-1 one.
    run(h, "movimientos-entradas", march);
    auto rows = describe(h.work(kFinalFile));
    ASSERT_EQ(rows.size(), 3u);
    // The quantity comes out with three decimals and the unit cost with four.
    EXPECT_EQ(rows[1], "P1|Tornillo|10.000|2.5000|0|0|0|0|0|0");
    run(h, "movimientos-salidas");
    rows = describe(h.work(kFinalFile));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], "P1|Tornillo|4.000|2.5000|0|0|0|0|0|0");
}

TEST(QueryEngine, SortOrderIgnoresCaseAndAccents)
{
    // The arguments are key, record number, key, record number. Accents are ignored, so "árbol"
    // sorts as "arbol" before "barco".
    EXPECT_TRUE(reports::sortsBefore("árbol", 5, "BARCO", 1));
    // "ñ" sorts after "n" and before "o".
    EXPECT_TRUE(reports::sortsBefore("nube", 1, "ñandú", 1));
    EXPECT_TRUE(reports::sortsBefore("ñandú", 1, "oso", 1));
    EXPECT_TRUE(reports::sortsBefore("AB", 10, "ab", 2)) << "equal keys: record 10 before record 2";
    EXPECT_TRUE(reports::sortsBefore("ab", 1, "ab c", 1)) << "keys are padded with blanks";
}

TEST(QueryEngine, EmptyTableLeavesAnEmptyResult)
{
    ReportHarness h;
    // There is no Cliente row, so the loop reads nothing.
    run(h, "clientes-saldos");
    // The concentrated file holds only the type record, with no end record. The final file is
    // created but stays empty.
    EXPECT_EQ(h.work(kConcenFile), record("", "", {"f", "x", "x", "x", "x", "x", "x", "x"}));
    EXPECT_TRUE(h.exists(kFinalFile));
    EXPECT_EQ(h.work(kFinalFile), "");
}

TEST(QueryEngine, FailuresStopTheRunAndLeaveNoResult)
{
    ReportHarness h;
    addCustomers(h);
    auto table = h.open("Cliente.dbf", "ICLACLI");
    reports::QueryDefinition q;
    q.key1 = "CLCLI_C";
    // A column expression naming a field the table does not have makes the run fail with
    // QueryError.
    q.columns[0] = "&%NOEXISTE&*&2&";
    EXPECT_THROW(reports::runQuery(h.fs, h.inst.programFolder, *table, q), reports::QueryError);
    EXPECT_FALSE(h.exists(kFinalFile));

    q.columns[0] = "SALDO_C";
    // The flag is already set before the run starts, so the run stops with Cancelled and writes no
    // final file.
    std::atomic<bool> cancel{true};
    reports::Progress progress;
    progress.cancel = &cancel;
    std::vector<std::string> steps;
    // Collects the name of each step reported, ignoring the second argument.
    progress.report = [&](const std::string& step, int) { steps.push_back(step); };
    EXPECT_THROW(reports::runQuery(h.fs, h.inst.programFolder, *table, q, progress), reports::Cancelled);
    EXPECT_FALSE(h.exists(kFinalFile));

    cancel = false;
    steps.clear();
    q.mode = reports::Mode::Concentrated;
    reports::runQuery(h.fs, h.inst.programFolder, *table, q, progress);
    // The concentrated mode passes through the sort step and reports concentration last.
    EXPECT_NE(std::find(steps.begin(), steps.end(), "Ordenando Datos"), steps.end());
    EXPECT_EQ(steps.back(), "Concentrando Datos");

    // A condition value the field's type does not take is refused before anything is read.
    reports::Choices bad;
    bad.conditions[0].field = "FEDOC_F";
    bad.conditions[0].typeName = "ftDate";
    // 31 February is not a date, so the value is refused for an ftDate field.
    bad.conditions[0].value = "31/02/2000";
    EXPECT_THROW(run(h, "ventas-utilidad", bad), reports::QueryError);
}

TEST(QueryEngine, EveryDeclaredReportRunsOverItsTable)
{
    ReportHarness h;
    addCustomers(h);
    addInvoices(h);
    // Each declared report must run over these two tables. A record holds eight column slots, so a
    // report may declare at most eight columns.
    for (const reports::ReportDef& def : reports::allReports()) {
        SCOPED_TRACE(def.name);
        EXPECT_NO_THROW(run(h, def.name));
        EXPECT_LE(def.columns.size(), 8u);
        EXPECT_NE(std::string(def.caption), "");
    }
}

} // namespace
} // namespace reptest
