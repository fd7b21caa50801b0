#pragma once
// "Movimientos al Inventario" (TFormaMovimientosInventario): manual movement documents (entries,
// exits, initial inventory, adjustments) entered line by line over the scratch table
// Detaminv.db and posted through MovementBook in one company transaction; stored movements
// browsed in groups by number, product or date, with their totals and printout.
//
// Decisions of this window:
// - Negative quantities are refused where they are typed ("La cantidad no puede ser negativa"),
//   and browsing removes only records whose quantity is exactly 0 (the placeholders of unsaved
//   documents). A negative line written by another program is therefore shown, never removed.
// - A product key longer than the 30 characters of a movement line is refused in the key column
//   (stock.h), whether typed or picked in the product lookup.
// - The number is reserved by Nuevo and claimed again when the document is saved
//   (documents::claimNumber): when another workstation's browsing removed the reservation and
//   the number was taken meanwhile, the document is saved with the next free number and the
//   person is told which.
// - A group whose only records were placeholders is empty once they are removed; browsing goes on
//   in the same direction instead of stopping on nothing.
// - Stored movements are shown from the movement table itself (consulta), not copied into the
//   scratch table, which holds only the document being entered.
#include "documents/linegrid.h"
#include "inventory/posting.h"
#include "shell/window.h"
#include "store/table.h"

#include "shell/windownames.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace inventory {

class TFormaMovimientosInventario : public shell::Window, private documents::LineRules
{
public:
    static constexpr const char* kClassName = shell::win::kMovimientosInventario;
    explicit TFormaMovimientosInventario(shell::Session& session);
    ~TFormaMovimientosInventario() override;

    void FormActivate() override;
    bool FormCloseQuery() override;
    bool mayCloseTables() override;
    void closeTables() override;

    // ---- commands ----
    void BotonNuevoClick();
    void BotonGuardarClick();
    void BotonBuscarClick();
    void BotonImprimirClick();
    void BotonPreliminarClick();
    void BotonMailClick(); // "Calcula": the totals
    void BotonprimeroClick();
    void BotonanteriorClick();
    void BotonsiguienteClick();
    void BotonultimoClick();
    void BotonSalirClick();
    void PorProducto1Click();
    void PorNmerodeMovimiento1Click();
    void PorFecha1Click();
    void CalculaCantidad1Click();
    void VerInventarioInicial1Click();
    void Entradas1Click();
    void Salidas1Click();
    void Consultas1Click();
    void Utilidad1Click();
    void Temas1Click();

    // ---- header inputs, in their Enter order ----
    enum Header
    {
        kFecha,
        kNumero,
        kContraparte,
        kAlmacen,
        kReferencia,
        kTipo,
        kHeaderCount
    };
    std::string EditFEDOC_MI;
    std::string EditCLDOC_MI; // read-only
    std::string EditCLPRO_MI; // counterpart (CLPRV_MI)
    int EditAlmacen = 1;      // 1 to 10
    std::string EditREFMO_MI;
    std::string EditTIMOV_MI;
    std::string TIPMOV; // the type's description
    // The person typed into a header input (the warehouse as its digits).
    void setHeader(int input, const std::string& text);
    std::string headerText(int input) const;
    // Focus arrives at a header input: its help lines.
    void EnterHeader(int input);
    // Enter/Down, Up and F2 in the focused header input.
    void HeaderKeyDown(int key);

    // ---- the line grid (Detalle) over the scratch table (documents::LineGrid) ----
    enum Column
    {
        kCantidad,
        kClave,
        kDescripcion,
        kCosto,
        kPrecio,
        kImporte,
        kColumnCount
    };
    documents::LineGrid& grid() { return m_grid; }
    // The columns the person types into while a document is entered (the amount is computed).
    bool cellEditable(int column) const { return entering() && column >= kCantidad && column <= kPrecio; }
    // The person typed into the grid's current cell; false (after the message) when refused: a
    // negative quantity, a key longer than a movement line keeps.
    bool setCell(const std::string& text);
    // The grid's cursor moves (a click): the column's leaving and entering rules run.
    void moveToCell(int row, int column);
    // Enter (next column, from the price back to the quantity), Down/Up, and F2 (the product
    // lookup in the key column).
    void DetalleKeyDown(int key);
    // A displayed row, as the browse grid shows it.
    struct Line
    {
        std::string cells[kColumnCount];
    };
    static const char* const kColumnTitles[kColumnCount];

    // ---- the browse grid (DetalleConsulta): the stored movements of the current group ----
    std::vector<Line> consulta;

    // ---- state ----
    enum class Order
    {
        Number,
        Product,
        Date
    };
    Order order() const { return m_order; }
    bool entering() const { return m_reservation.has_value(); }
    bool tablesOpen() const { return m_book != nullptr; }
    bool calculaCantidad = false;      // "Calcula Cantidad" checked: totals shown and kept
    bool verInventarioInicial = false; // "Ver Inventario Inicial" checked
    std::string Entradas, Salidas, Existencias;
    std::string uno, dos; // the help lines
    // Where the keyboard is: a header input (0..5) or the line grid (kHeaderCount).
    int focusIndex = kFecha;
    bool nuevoEnabled() const { return tablesOpen() && !entering(); }
    bool guardarEnabled() const { return entering(); }
    bool browseEnabled() const { return tablesOpen() && !entering(); }

    static constexpr const char* kMsgSavedWithAnotherNumber = "El movimiento se guardó con el número ";

    MovementBook* book() { return m_book.get(); }

private:
    // Entradas (0) and Salidas (1) through the report engine.
    void movementReport(int index);
    bool ensureOpen();
    void emptyScratch();
    // documents::LineRules: the movement's line entry.
    std::optional<int> columnEntered(documents::LineGrid& grid, int column) override;
    void columnLeft(documents::LineGrid& grid, int column) override;
    bool keyDown(documents::LineGrid& grid, int key) override;
    int nextColumn(documents::LineGrid& grid, int column) override;
    void computeAmount(store::Table& line);
    bool leaveHeader(int input);
    void moveHeader(int to);
    void lookupCounterpart();
    void lookupType();
    void showTypeDescription();
    bool post();
    void clearHeader();
    void finishEntering();

    // Browsing.
    std::string orderTag() const;
    store::Value groupKey(store::Table& t) const;
    void restrictToGroup();
    enum class Move
    {
        First,
        Prior,
        Next,
        Last
    };
    void browse(Move move);
    bool showGroup();
    void calcula();
    void showNothing();
    std::string formatFile();
    void printShown(bool preview);
    void notWired(const char* text);

    std::unique_ptr<MovementBook> m_book;
    documents::LineGrid m_grid;
    std::string m_dataFolder;
    std::optional<documents::Reservation> m_reservation;
    Order m_order = Order::Number;
};

} // namespace inventory
