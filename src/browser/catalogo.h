#pragma once
// The catalogue browser "Catalogos" (TFormaCatalogo): one business table as a grid, opened by the
// main window's Catálogos commands with the columns to show. The grid reads the table through the
// cursor a chunk at a time (catalogues::GridWindow), so a table of any size opens at once.
//
// The person can search by the chosen index, choose another index (TFormaOrdenarPor), filter with
// up to thirty conditions (TFormaFiltros), mark columns, sum a column (four-decimal accumulation),
// print the grid in column strips, open the record in its own window and, with the
// administrator key, edit cells: each edit is one company transaction. For the products table
// there is a picture mode: four products at a time with their images.
#include "browser/filtros.h"
#include "catalogues/grid.h"
#include "shell/windownames.h"

#include <string>
#include <vector>

namespace browser {

// The grid description the browser changes with every table it opens; it lives before the grid
// window that reads it.
struct BrowserSpec
{
    catalogues::GridSpec spec{shell::win::kCatalogo, "Catalogos", "", "", "", {}};
    std::string file;
};

class TFormaCatalogo : private BrowserSpec, public catalogues::GridWindow
{
public:
    static constexpr const char* kClassName = shell::win::kCatalogo;
    static constexpr const char* kMsgNoIndex = "No se ha Definido un Indicce...";
    static constexpr const char* kMsgNotNumeric = "La Columna no es Numérico...";
    static constexpr const char* kMsgCannotSum = "La columna no se puede sumar...";
    static constexpr const char* kMsgSaveError = "No se Pueden Guardar los Datos ha Ocurrido un Error";
    static constexpr int kPictures = 4;

    explicit TFormaCatalogo(shell::Session& session);

    // "open on a table" (the main window): `columns` is the comma-separated list of the fields to
    // show (empty: every field); `pictures` opens the picture mode. The window is shown after.
    void abrir(const std::string& table, const std::string& columns, const std::string& previewField = "",
               bool pictures = false);
    void FormActivate() override;
    void closeTables() override;

    // ---- commands ----
    void BotonBuscarClick();
    void BotonIndicesClick();
    void BotonOrdenClick(); // "Filtrar"
    void TodosCamposClick();
    void DetalleCatalogoTitleClick(int column);
    // The grid's current column changed: the column "Sumar" adds.
    void DetalleCatalogoColEnter(int column);
    void Sumar1Click();
    void BotonImprimirClick();
    void BotonReporteClick();
    void BotonCambiosClick(); // "Modificar"
    // Enter or a double click on a row: the record in its module window.
    void DetalleCatalogoDblClick();
    void FormClose();
    // Picture mode: the record navigator moved; clicking the panel closes the browser.
    void NavegadorClick(bool forward);
    void PanelClick();

    // An edit typed into a cell of the editable grid; false (with the window's message) when the
    // text is no value of the field or the record could not be written.
    bool editCell(int row, int column, const std::string& text);

    // The browsed table's cursor (the grid window's).
    store::Table* cursor() { return GridWindow::table(); }

    // ---- state ----
    std::string table;        // the file browsed, as the command named it
    std::string columns;      // the command's column list
    std::string previewField; // handed to the report window
    bool pictures = false;
    std::string registros; // status bar: "Registros  " + the count
    struct Column
    {
        std::string field;
        std::string title;
        bool visible = true;
        char mark = ' ';
        int colour = -1; // title colour; -1 = the grid's
    };
    std::vector<Column> columnas; // every field of the table, in its order
    int columnaSeleccionada = -1; // for "Sumar"
    bool soloLectura = true;
    bool filtrado = false;
    std::vector<FilterCondition> condiciones;
    struct Picture
    {
        std::string image;   // the file shown
        std::string rows[3]; // CLPRO_I, DSCPR_I, EXIST_I
    };
    std::vector<Picture> imagenes; // the picture panel
    bool gridVisible = false;
    bool panelVisible = false;

    // The table's type name of a field for the filter window ("ftDate", "ftFloat", "ftString").
    static std::string typeName(const store::FieldDef& field);

protected:
    void tableOpened() override;

private:
    void applyColumns();
    void showPictures();
    int tableNumber();
    std::vector<catalogues::GridColumn> m_gridColumns;
    std::vector<std::string> m_names, m_titles; // own the texts the grid columns point to
    bool m_pending = false;                     // abrir() was called and the table not opened yet
};

} // namespace browser
