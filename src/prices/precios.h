#pragma once
// "Precios Inventario": raises or lowers the five sale prices of the products that pass the
// conditions of its grid, by an amount or by a percentage, all of them together or none.
#include "prices/priceupdate.h"
#include "shell/window.h"
#include "shell/windownames.h"

#include <array>
#include <string>
#include <vector>

namespace prices {

extern const char* const kMsgAmountNumber; // an input that is no number
extern const char* const kCaptionAmount;   // "Monto $"
extern const char* const kCaptionPercent;  // "Porcentaje %"

// One row of the condition grid TablaFiltros: one field of the products.
struct ConditionRow
{
    std::string field;       // column 0 "Clave" (hidden)
    std::string description; // column 1 "Campo"
    std::string op;          // column 2 "Condición"
    std::string value;       // column 3 "Valor"
    std::string type;        // column 4 (hidden): "ftDate", "ftFloat", "ftString"...
};

class TFormaPreciosInventario : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kPreciosInventario;
    explicit TFormaPreciosInventario(shell::Session& session);

    // The grid from the field catalogue's entries of inventar.dbf (those with a description other
    // than "No Disponible" and a field the table has), the inputs at "0", amount mode.
    void FormActivate() override;

    // Label3: "Monto $" / "Porcentaje %".
    void Label3Click();
    std::string label3() const;
    // Input i (0 to 4, labels "1" to "5"); a text that is no number is refused with a message.
    bool setMonto(int index, const std::string& text);
    // Typing into the grid: column 2 (operator) and column 3 (value) take text; the others are not
    // typed. The operator is checked when the change runs.
    bool setCell(int row, int column, const std::string& text);
    static bool cellEditable(int column) { return column == 2 || column == 3; }

    // "&Actualizar": every product passing the conditions changed, the progress shown, the product
    // window refreshed, and the window closed. A condition to correct or a failure shows its
    // message and keeps the window open with nothing written. True when the products changed.
    bool BitBtn1Click();
    // "&Cancelar": closes, nothing changed.
    void BitBtn2Click();

    // The change the window holds, as BitBtn1Click runs it (conditions of the rows with an
    // operator). Throws InvalidInput for an input that is no number.
    PriceChange pendingChange() const;

    std::array<std::string, kPriceCount> montos;
    bool porcentaje = false;
    std::vector<ConditionRow> filas;
    std::int64_t changed = 0; // products changed by the last Actualizar
    int barraProgreso = 0;    // BarraProgreso, 0 to 100
};

} // namespace prices
