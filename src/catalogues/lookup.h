#pragma once
// Lookup windows: a grid over a catalogue in which typing moves to the nearest key and Enter or a
// double click picks the current record for the window that opened it. The caller shows the
// lookup modally and, when its Tag comes back 1, reads what was picked.
#include "catalogues/grid.h"

#include "shell/windownames.h"
#include <string>

namespace catalogues {

class LookupWindow : public GridWindow
{
public:
    LookupWindow(shell::Session& session, const GridSpec& spec);

    void FormActivate() override;
    // The caller asks the next activation to start at the nearest key to `text` (F2 in a field
    // that holds part of a key), with the text in the search box.
    void startAt(const std::string& text) { m_startText = text; }
    // The search box changed: the grid moves to the nearest key.
    void BuscaChange(const std::string& text);
    // Enter picks, Escape closes without a pick.
    void GridKeyDown(int key);
    void GridDblClick();
    void pick();
    void cancel();

    std::string busca;     // the search box
    std::string pickedKey; // the key field of the record picked last

protected:
    // Copies what the caller needs from the current record.
    virtual void takePick(const store::Table& table) = 0;

private:
    std::string m_startText;
};

// "Consulta Catalogo de Vendedores": picks a salesperson key.
class TFormaConVendedores : public LookupWindow
{
public:
    static constexpr const char* kClassName = shell::win::kConVendedores;
    explicit TFormaConVendedores(shell::Session& session);
    struct Picked
    {
        std::string key;  // CLVEN_V
        std::string name; // NOMBR_V
    } picked;

protected:
    void takePick(const store::Table& table) override;
};

// "Consulta de Clientes": picks a customer for a sales document or a receivable movement, and
// adds or changes a customer in place.
class TFormaConClientes : public LookupWindow
{
public:
    static constexpr const char* kClassName = shell::win::kConClientes;
    explicit TFormaConClientes(shell::Session& session);
    struct Picked
    {
        std::string key;   // CLCLI_C
        std::string name;  // NOMBR_C
        std::string direc; // DIREC_C
        std::string dire2; // DIRE2_C
        std::string pobla; // POBLA_C
    } picked;

    // In-place editing of the current row.
    void BotonNuevoClick();
    void BotonCambiosClick();
    void BotonGuardarClick();
    // Leaves the row as it was (a new blank row is removed).
    void cancelEdit();
    bool editing() const { return m_editing; }
    // Cells of the row being edited; the key only while the customer is new.
    bool cellEditable(int row, int column) const;
    // The person typed into a cell of the row being edited.
    bool setCell(int column, const std::string& text);
    bool FormCloseQuery() override;
    void closeTables() override;

    static constexpr const char* kMsgMissingData = "FALTAN DATOS EN LA ALTA DE CLIENTE";

protected:
    void takePick(const store::Table& table) override;

private:
    bool m_editing = false;
    bool m_new = false;
};

// "Consulta Facturas del Cliente": the invoice headers of one customer; Enter hands the customer
// key (and the invoice) to the receivable movement window.
class TFormaConCxC : public LookupWindow
{
public:
    static constexpr const char* kClassName = shell::win::kConCxC;
    explicit TFormaConCxC(shell::Session& session);
    // The caller names the customer before showing the window.
    void setCustomer(const std::string& key);
    std::string cliente;
    struct Picked
    {
        std::string key;     // CLCLI_F
        std::string invoice; // CLDOC_F
    } picked;

protected:
    void tableOpened() override;
    void takePick(const store::Table& table) override;
};

} // namespace catalogues
