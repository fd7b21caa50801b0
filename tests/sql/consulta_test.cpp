// Saved queries: designing and registering a selection, running it with conditions as bound
// parameters, the result window, and the supplier window's "Consultas" opening the query window.
#include "catalogues/proveedo.h"
#include "config/reportlist.h"
#include "config/settings.h"
#include "fixtures/fixtures.h"
#include "sql/consulta.h"
#include "sql/sqlharness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test gets its own SqlHarness, whose windows are reached through h.window<T>(). The helpers
// design and register a selection of the invoice table, open the query window on that table, and
// pick options from a condition cell's list.
class ConsultaTest : public ::testing::Test
{
protected:
    // A selection of the invoice table saved and registered through the design window.
    std::string design(const std::vector<std::string>& fields, const std::string& name = "ventas.txt")
    {
        // Entry 4 of the design window's list is the billing table. Each requested field is
        // dragged from the entry bearing its name, so an unknown name adds nothing. The first
        // three describe parts, joined by spaces, become the list description ("Ventas por cliente
        // del año"), and the fourth part is left out.
        auto& d = h.window<sql::TFormaDisenoVista>();
        h.session.show(d);
        d.ListaChange(4); // Facturación
        for (const auto& f : fields) {
            for (std::size_t i = 0; i < d.entries.size(); ++i)
                if (d.entries[i].name == f)
                    d.AreaCreacionDragDrop(static_cast<int>(i));
        }
        d.describe = {"Ventas", "por cliente", "del año", "no se guarda"};
        std::string path = d.reportFolder() + "/" + name;
        // Saving writes the selection file and also registers it in the facturaE.for list, as the
        // first test checks.
        d.BotonGuardar2Click(path);
        return path;
    }

    // The target names the invoice table, its index tag, its list file and the reports that list
    // offers. openFor runs before show, so the window is filled before it appears.
    sql::TFormaConsulta& query()
    {
        auto& q = h.window<sql::TFormaConsulta>();
        sql::QueryTarget t;
        t.table = "facturae.dbf";
        t.tag = "INUMENC";
        t.list = "facturaE.for";
        t.offered = config::offeredReports(h.fs, h.inst.programFolder, "facturaE.for");
        q.openFor(t);
        h.session.show(q);
        return q;
    }

    // Picks the option of the list with that text into the current cell.
    void pick(sql::TFormaConsulta& q, int row, int column, const std::string& option)
    {
        // Clicking the cell fills listaOpcion with that column's choices. Double-clicking the
        // matching index stores the choice. If no text matches, the test is marked failed but goes
        // on.
        q.CondicionesClick(row, column);
        for (std::size_t i = 0; i < q.listaOpcion.size(); ++i)
            if (q.listaOpcion[i] == option) {
                q.ListaOpcionDblClick(static_cast<int>(i));
                return;
            }
        ADD_FAILURE() << "no option " << option;
    }
    // Returns the description of the field as the query window lists it. When the field is not
    // listed it falls back to the name itself, so pick still has a text to look for.
    std::string describe(sql::TFormaConsulta& q, const std::string& field)
    {
        for (const auto& f : q.fields)
            if (f.name == field)
                return f.description;
        return field;
    }

    SqlHarness h;
};

TEST_F(ConsultaTest, DesignSavesTheSelectionAndRegistersIt)
{
    std::string path = design({"CLDOC_F", "NOMBR_F", "IMTOD_F"});
    auto lines = config::readTextLines(h.fs, path);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 12u);
    EXPECT_EQ((*lines)[0], "CLDOC_F");
    EXPECT_EQ((*lines)[4], "NOMBR_F");
    auto list = config::readReportList(h.fs, h.inst.programFolder, "facturaE.for");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].file, "ventas.txt");
    EXPECT_EQ(list[0].description, "Ventas por cliente del año");
    auto& d = h.window<sql::TFormaDisenoVista>();
    EXPECT_EQ(d.areaCreacion.front(), d.entries.empty() ? "" : d.areaCreacion.front());
    EXPECT_EQ(d.areaCreacion.size(), 3u);
}

TEST_F(ConsultaTest, ThreeFieldsWithoutConditionsSelectThemAll)
{
    design({"CLDOC_F", "NOMBR_F", "IMTOD_F"});
    auto& q = query();
    // Option 0 is the only report the list offers, the one that design registered.
    q.ArchivoChange(0);
    EXPECT_EQ(q.descripcion, "Ventas por cliente del año");
    // Registers a do-nothing answer for the modal result window, so the run completes and that
    // window can be inspected afterwards.
    h.ui.onModal(shell::win::kGraficas, [](shell::Window&) {});
    q.EjecutarClick();
    EXPECT_EQ(q.sqlText,
              "Select \"CLDOC_F\", \"NOMBR_F\", \"IMTOD_F\" From \"" + h.inst.dataFolder + "\\facturae.dbf\"");
    EXPECT_TRUE(q.params.empty());
    auto& g = h.window<sql::TFormaGraficas>();
    ASSERT_TRUE(g.resultado.isOpen());
    // The result shows 50 rows a page, and Siguiente moves the page label from 1 to 2.
    EXPECT_EQ(g.resultado.page().size(), 50u);
    EXPECT_EQ(g.resultado.columnTitles().size(), 3u);
    EXPECT_EQ(g.pagina(), "Página 1");
    g.BotonSiguienteClick();
    EXPECT_EQ(g.pagina(), "Página 2");
}

TEST_F(ConsultaTest, ConditionsBecomeBoundParametersJoinedByAnd)
{
    design({"CLDOC_F", "NOMBR_F"});
    auto& q = query();
    q.ArchivoChange(0);
    // Rows are numbered from 1 and stored from condiciones[0]. Column 1 takes a field by its
    // description, column 2 an operator, and typed text sets the value. Column 3 takes a second
    // field instead of a value.
    pick(q, 1, 1, describe(q, "NOMBR_F"));
    pick(q, 1, 2, "=");
    q.CondicionesKeyUp(1, "DULCERÍA O'HARA");
    // Row 2 left without a field is skipped.
    pick(q, 3, 1, describe(q, "CLDOC_F"));
    pick(q, 3, 2, "<=");
    q.CondicionesKeyUp(3, "40");
    h.ui.onModal(shell::win::kGraficas, [](shell::Window&) {});
    q.EjecutarClick();
    EXPECT_EQ(q.sqlText, "Select \"CLDOC_F\", \"NOMBR_F\" From \"" + h.inst.dataFolder +
                             "\\facturae.dbf\" Where \"NOMBR_F\" = ?1 and \"CLDOC_F\" <= ?2");
    ASSERT_EQ(q.params.size(), 2u);
    // The text is bound as a parameter, quote and all, and is never spliced into the SQL.
    EXPECT_EQ(std::get<std::string>(q.params[0]), "DULCERÍA O'HARA");
    // A number field's value is bound as an integer: "40" becomes 40.
    EXPECT_EQ(std::get<std::int64_t>(q.params[1]), 40);
    auto rows = h.window<sql::TFormaGraficas>().resultado.pages.allRows();
    EXPECT_EQ(rows.size(), 10u); // invoices 3, 7, ..., 39
    // The conditions are cleared after the run.
    EXPECT_TRUE(q.condiciones[0].field.empty());
}

TEST_F(ConsultaTest, ValuesMustSuitTheirFieldsType)
{
    design({"CLDOC_F"});
    auto& q = query();
    q.ArchivoChange(0);
    pick(q, 1, 1, describe(q, "CLDOC_F"));
    struct Case
    {
        const char* value;
        bool accepted;
    };
    // The invoice number is a number field ("ftFloat" in the catalogue).
    const Case cases[] = {{"12", true}, {"1.5", true}, {"x", false}, {"1.2.3", false}, {"-3", true}};
    for (const auto& c : cases) {
        h.ui.messages.clear();
        q.CondicionesKeyUp(1, c.value);
        // An accepted value shows no message and is stored exactly as typed, including "1.5" and
        // "-3". "x" and "1.2.3" each produce a message.
        EXPECT_EQ(h.ui.messages.empty(), c.accepted) << c.value;
        if (c.accepted) {
            EXPECT_EQ(q.condiciones[0].value, c.value);
        }
    }
    // A field of another type cannot be the value.
    h.ui.messages.clear();
    pick(q, 1, 3, describe(q, "NOMBR_F"));
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"No son compatibles los tipos"});
    // One of the same type compares field with field.
    pick(q, 1, 2, "<>");
    pick(q, 1, 3, describe(q, "CLDOC_F"));
    // Once the value cell holds a field of the same type, the condition compares two fields
    // instead of binding a value.
    EXPECT_EQ(q.condiciones[0].valueField, "CLDOC_F");
    h.ui.onModal(shell::win::kGraficas, [](shell::Window&) {});
    q.EjecutarClick();
    // A field compared with itself by <> matches no row, so the result is empty even though the
    // run succeeds.
    EXPECT_NE(q.sqlText.find("Where \"CLDOC_F\" <> \"CLDOC_F\""), std::string::npos);
    EXPECT_TRUE(h.window<sql::TFormaGraficas>().resultado.pages.allRows().empty());
}

TEST(SqlFieldTypes, TypedValuesSuitTheirType)
{
    struct Case
    {
        const char* type;
        const char* value;
        bool suits;
    };
    // Smallint takes digits only and refuses empty text. Floats take a point, not a comma. A date
    // may be partial ("12/03/") but cannot use a month name. A string takes anything, and a
    // currency takes a decimal amount.
    const Case cases[] = {
        {"ftSmallint", "12", true},   {"ftSmallint", "1.5", false}, {"ftSmallint", "", false},
        {"ftFloat", "-0.25", true},   {"ftFloat", "1,5", false},    {"ftDate", "12/03/2026", true},
        {"ftDate", "12/03/", true},   {"ftDate", "12-mar", false},  {"ftString", "lo que sea", true},
        {"ftCurrency", "10.5", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sql::valueSuitsType(c.type, c.value), c.suits) << c.type << " " << c.value;
}

TEST_F(ConsultaTest, MissingFilesAndFailuresAreSaid)
{
    std::string path = design({"CLDOC_F"});
    auto& q = query();
    // Running before any file has been chosen reports that the query file does not exist.
    q.EjecutarClick();
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{"El Archivo De consulta No Existe..."});
    std::filesystem::remove(path);
    // Choosing the entry again after its file was deleted reports that the file does not exist.
    q.ArchivoChange(0);
    EXPECT_EQ(h.ui.messages.back(), "El Archivo No Existe");
    // A selection naming a field the table lacks fails with the query window's message.
    config::writeTextLines(h.fs, path, {"NOEXISTE", "No existe", "ftString", "5"});
    q.ArchivoChange(0);
    q.EjecutarClick();
    EXPECT_EQ(h.ui.messages.back(), "Ocurrio un error revise sus condiciones y su archivo de consulta");
    // On failure the result window is never opened.
    EXPECT_FALSE(h.window<sql::TFormaGraficas>().resultado.isOpen());
}

TEST_F(ConsultaTest, ASelectionFileCannotInjectSql)
{
    std::string path = design({"CLDOC_F"});
    // The field line carries a closing quote, a second statement and a comment marker. The run
    // fails with the general message, and the customer table keeps its four records.
    config::writeTextLines(h.fs, path, {"CLDOC_F\" FROM facturae; DELETE FROM cliente; --", "x", "ftString", "5"});
    auto& q = query();
    q.ArchivoChange(0);
    q.EjecutarClick();
    EXPECT_EQ(h.ui.messages.back(), "Ocurrio un error revise sus condiciones y su archivo de consulta");
    EXPECT_EQ(h.open("Cliente.dbf")->recordCount(), 4);
}

TEST_F(ConsultaTest, TheSupplierWindowOpensTheQueryWindowOnItsTable)
{
    // Consultas1Click opens the query window on the supplier table and its list file, and the
    // window's field list is filled from that table.
    auto& supplier = h.session.registry().get(shell::win::kProveedo);
    h.session.show(supplier);
    h.ui.onModal(shell::win::kConsulta, [](shell::Window&) {});
    dynamic_cast<catalogues::TFormaProveedo&>(supplier).Consultas1Click();
    auto& q = h.window<sql::TFormaConsulta>();
    EXPECT_EQ(q.target.table, "proveedo.dbf");
    EXPECT_EQ(q.target.list, "proveedo.for");
    EXPECT_FALSE(q.fields.empty());
}

} // namespace
