#pragma once
// Saved queries: the design window "Vista de Diseño" (TFormaDisenoVista) saves a table's field
// selection and registers it in the table's report list; the query window "Consultas"
// (TFormaConsulta) runs a registered selection with up to ten conditions; the result window
// TFormaGraficas shows it fifty rows at a time, prints and exports it.
//
// A selection file holds four lines per field (name, description, type name, fourth item). The
// query built from it names the fields as quoted identifiers and passes every typed value as a
// bound parameter; a value that names another field compares with that field.
#include "config/reportlist.h"
#include "shell/window.h"
#include "shell/windownames.h"
#include "sql/fields.h"
#include "sql/resultgrid.h"

#include <string>
#include <vector>

namespace sql {

struct DesignTable
{
    const char* item;
    const char* table;
    const char* list; // below "\report"
};
// The tables of the design window (Lista), in its order.
const std::vector<DesignTable>& designTables();

class TFormaDisenoVista : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kDisenoVista;
    explicit TFormaDisenoVista(shell::Session& session);

    void FormActivate() override;
    void ListaChange(int item);
    // A description of ListaCampos dropped on the design area.
    void AreaCreacionDragDrop(int entry);
    // "Guardar Vista" to the file the save dialog gave.
    void BotonGuardar2Click(const std::string& path);
    // "Abrir Campos": a "*.cmp" file names the report list to register in.
    void Abrir1Click();

    std::string reportFolder();

    int lista = -1;
    std::vector<FieldEntry> entries;
    std::vector<std::string> listaCampos;  // the entries' descriptions
    std::vector<std::string> areaCreacion; // descriptions dropped, the last on top
    std::vector<std::string> areaClaves;   // the selection: four items per field
    std::vector<std::string> describe;     // the comment memo
    std::string listaReporte;              // the report list's name below "\report"
    std::string rutaLista;                 // its path, as shown
};

// What a catalogue window's "Consultas" opens the query window with.
struct QueryTarget
{
    std::string table; // in the data folder ("proveedo.dbf")
    std::string tag;
    std::string from, to;
    std::string counter;
    std::string list; // the report list below "\report" ("proveedo.for")
    std::vector<config::ReportListEntry> offered;
};

class TFormaConsulta : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kConsulta;
    static constexpr int kConditions = 10;
    static constexpr const char* kMsgNoFile = "El Archivo No Existe";
    static constexpr const char* kMsgNoQueryFile = "El Archivo De consulta No Existe...";
    static constexpr const char* kMsgBadValue = "Valor Erroneo";
    static constexpr const char* kMsgTypes = "No son compatibles los tipos";
    static constexpr const char* kMsgFailed = "Ocurrio un error revise sus condiciones y su archivo de consulta";
    static constexpr const char* kOperators[6] = {"=", "<", ">", "<=", ">=", "<>"};

    explicit TFormaConsulta(shell::Session& session);

    // Set by the caller before showing the window.
    void openFor(QueryTarget target);
    void FormActivate() override;
    void closeTables() override;
    // Choice of a saved query (position in `offered`).
    void ArchivoChange(int index);
    // Click in a condition cell: row 1..10, column 1 "Campos", 2 "Operador", 3 "Valor".
    void CondicionesClick(int row, int column);
    // Double click in the option list: writes the option into the current cell.
    void ListaOpcionDblClick(int option);
    // A value typed into the "Valor" cell of a row; refused ("Valor Erroneo") unless it suits the
    // row's field.
    void CondicionesKeyUp(int row, const std::string& text);
    void EjecutarClick();
    void SpeedButton2Click();

    struct Condition
    {
        std::string description; // "Campos"
        std::string field;       // hidden: its field name
        std::string type;        // hidden: its type name
        std::string op;          // "Operador"
        std::string value;       // "Valor": typed text, or a field's description
        std::string valueField;  // set when the value is another field
    };

    QueryTarget target;
    std::vector<FieldEntry> fields;
    std::vector<Condition> condiciones = std::vector<Condition>(kConditions);
    std::vector<std::string> listaOpcion;
    int row = 0, column = 0; // the current condition cell
    std::string seleccion;   // the chosen selection file
    std::string descripcion; // its description
    // What the last run built (kept for the person to read, and for tests).
    std::string sqlText;
    std::vector<Param> params;

private:
    bool m_tableOpen = false;
};

class TFormaGraficas : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kGraficas;
    explicit TFormaGraficas(shell::Session& session);
    void BotonSiguienteClick();
    void SpeedButton1Click();
    // "Imprime Pagina Actual": the result in column strips.
    void BotonImprimirClick();
    // Export to the file the save dialog gave.
    void Exc1Click(const std::string& path);
    // "Ver Reporte".
    void BotonReporteClick();
    // Click on a column title: its mark, as in the SQL report window.
    void DetalleTitleClick(int column);
    std::string pagina() const; // the page label

    ResultGrid resultado;
};

} // namespace sql
