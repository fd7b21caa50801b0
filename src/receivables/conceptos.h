#pragma once
// "Conceptos de Cuentas" (TFormaConceptos): the account concepts of "concepto.dbf" that both
// ledgers use for their movements: number, text and type ("C" charge, "A" credit). A small
// catalogue, read whole into the grid. Nuevo adds a row, typing into a row changes it, Guardar
// writes the row in a company transaction, Eliminar removes the current one. Opened from a
// movement's kind (F2) it is a picker: Enter or a double click hands the concept back.
#include "shell/window.h"
#include "shell/windownames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace receivables {

extern const char* const kMsgConceptNumber;   // the number is no whole number from 1 to 999
extern const char* const kMsgConceptRepeated; // another concept has that number
extern const char* const kMsgConceptEmpty;    // the text is empty
extern const char* const kMsgConceptDelete;   // the deletion question

class TFormaConceptos : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kConceptos;
    explicit TFormaConceptos(shell::Session& session);

    void FormActivate() override;
    void closeTables() override;
    bool FormCloseQuery() override;

    // The next activation is a picker starting on the concept of that number.
    void pickFor(const std::string& number);

    // ---- events ----
    void BotonNuevoClick();
    void BotonGuardarClick();
    void BotonEliminarClick();
    // Drops the row being typed.
    void cancelEdit();
    void selectRow(int row);
    // The person typed into a cell (column 0 number, 1 text, 2 type) of the current row: it
    // begins a change of that row when none is pending.
    void setCell(int row, int column, const std::string& text);
    // Enter or double click pick (picker), Escape closes.
    void GridKeyDown(int key);
    void GridDblClick();

    struct Row
    {
        std::int64_t recNo = 0; // 0: not written yet
        std::string number;
        std::string text;
        std::string type;
    };
    std::vector<Row> rows;
    int currentRow = -1;
    bool editing() const { return m_editing; }
    bool picking() const { return m_picking; }
    static std::vector<std::string> titles() { return {"Número", "Concepto", "Tipo"}; }

    struct Picked
    {
        std::string number;
        std::string text;
        std::string type;
    } picked;

private:
    void load();
    bool save();
    bool m_editing = false;
    bool m_picking = false;
    std::string m_pickStart;
    Row m_before;
};

} // namespace receivables
