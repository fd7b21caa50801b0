#pragma once
// "Concepto de Movimientos al Inventario" (TFormacomovinv): the movement types of comovinv.dbf
// in a grid. Nuevo adds a row that is written by Guardar; a cell typed into an existing row is
// written at once. The reserved types (stock.h: isReservedType) cannot be deleted; any other is
// deleted without a question, as the types carry no posted amount of their own. The movement
// window picks a type from chooseMovementType.
#include "catalogues/grid.h"

#include "shell/windownames.h"
#include <optional>
#include <string>

namespace inventory {

inline constexpr const char* kMsgReservedType = "El concepto no puede Eliminarse...";
// A row without a number would be type 0, which is reserved and could never be deleted again.
inline constexpr const char* kMsgTypeWithoutNumber = "Falta el Número de Concepto";

class TFormacomovinv : public catalogues::GridWindow
{
public:
    static constexpr const char* kClassName = shell::win::kComovinv;
    explicit TFormacomovinv(shell::Session& session);

    void BotonNuevoClick();
    void BotonGuardarClick();
    void BotonEliminarClick();
    void BotonSalirClick();
    bool FormCloseQuery() override;

    // The row being added (the last row) is pending until Guardar.
    bool adding() const { return m_adding; }
    bool cellEditable(int row, int column) const;
    // The person typed into a cell; false (after the message) when the text is no value of the
    // field.
    bool setCell(int row, int column, const std::string& text);
    // Enter moves to the next column, from the third back to the first.
    static int nextColumn(int column) { return column >= 2 ? 0 : column + 1; }

private:
    bool m_adding = false;
    int m_pendingRow = -1;
};

// The type pick list of the movement window (F2 in the type field): every type of the catalogue
// as "number description", starting at `current`. The chosen type's number; nothing when the
// person cancels or the catalogue cannot be read (after its message).
std::optional<int> chooseMovementType(shell::Session& session, const std::string& dataFolder, int current);

} // namespace inventory
