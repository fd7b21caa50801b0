#pragma once
// The SQL report window "Reporteador SQL" (TFormaSQL): a query over one business table built by
// picking fields or typed with Spanish or SQL keywords, translated and run through the SQL
// facility (read-only), shown fifty rows at a time, marked, printed in column strips, exported,
// and saved as a text file in the "\report" folder.
#include "shell/window.h"
#include "shell/windownames.h"
#include "sql/fields.h"
#include "sql/resultgrid.h"

#include <string>
#include <vector>

namespace sql {

struct SqlTable
{
    const char* item; // as the table choice shows it
    const char* file;
};
// The table choice NombreTabla, in its order.
const std::vector<SqlTable>& sqlTables();

class TFormaSQL : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kSQL;
    explicit TFormaSQL(shell::Session& session);

    void FormCreate() override;
    // Fills the saved-query list with the "\report\*.sql" files.
    void FormActivate() override;
    // Table choice: fills the field grid.
    void ArchivoSQL(int item);
    // "Nuevo": a new query for the chosen table.
    void BitBtn2Click();
    // Double click on a field row (1-based, row 0 being the titles): adds the field.
    void TablaFiltrosDblClick(int row);
    // "Ejecutar": translates and runs.
    void BitBtn1Click();
    void BotonSiguienteClick();
    void BotonAnteriorClick();
    // Click on a result column's title: its mark, through the data-type window.
    void DBGrid1TitleClick(int column);
    // "Imprimir".
    void BitBtn3Click();
    // "Exportar" to the file the save dialog gave.
    void BitBtn4Click(const std::string& path);
    // "Guardar": the query text to the file the save dialog gave.
    void BitBtn5Click(const std::string& path);
    // Choice of a saved query (a name of the list).
    void ArchivoChange(const std::string& name);
    // "Salir": back to the main window.
    void BotonSalirClick();

    // The folder the save dialogs open in: program folder + "\report".
    std::string reportFolder();

    // ---- state ----
    int nombreTabla = -1;             // the chosen item of sqlTables()
    std::vector<std::string> archivo; // saved queries offered
    struct FieldRow
    {
        FieldEntry field;
        std::string condicion;
        std::string valor;
    };
    std::vector<FieldRow> tablaFiltros; // the field grid's rows below its title row
    static constexpr int kColumnWidths[5] = {45, 120, 60, 60, 1};
    static constexpr const char* kColumnTitles[5] = {"Clave", "Campo", "Condición", "Valor", ""};
    std::vector<std::string> codigo;     // "Código SQL"
    std::vector<std::string> traduccion; // "Resultado del Código"
    ResultGrid resultado;

private:
    std::string chosenFile() const;
};

} // namespace sql
