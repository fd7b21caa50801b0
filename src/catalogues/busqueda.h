#pragma once
// The small modal windows the catalogues share: the quick search "Busquedas Rápidas"
// (TFormaBusqueda), the non-indexed search over any field (TFormaBusquedaNoIndexada) and the
// toolbar help popup "Ayuda en Linea" (TFormaDescribe). Each returns its answer in its Tag:
// 1 = accepted, 2 = cancelled.
#include "shell/window.h"

#include "shell/windownames.h"
#include <string>
#include <utility>
#include <vector>

namespace store {
class Table;
} // namespace store

namespace catalogues {

// A table's fields as the field catalogue describes them: field name and description (item kinds
// 1 and 2) of the records 50t+1 to 50t+49, t being the table's number in the catalogue, up to the
// end of the file. Empty when there is no catalogue or it does not know the table; a damaged
// catalogue is reported through the session and gives what was read before the damage.
std::vector<std::pair<std::string, std::string>> catalogueFields(shell::Session& session, const std::string& fileName);

class TFormaBusqueda : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kBusqueda;
    explicit TFormaBusqueda(shell::Session& session);
    // The typed text is cleared on every activation; the key/name choice stays.
    void FormActivate() override;
    // Enter accepts, Escape cancels.
    void TextoKeyDown(int key);
    void cancel();

    std::string texto;
    bool porClave = true; // "Por Clave" checked; otherwise "Por Nombre"
};

class TFormaBusquedaNoIndexada : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kBusquedaNoIndexada;
    explicit TFormaBusquedaNoIndexada(shell::Session& session);
    void FormActivate() override;
    // Fills the two parallel lists: descriptions shown, field names behind them.
    void setFields(const std::vector<std::string>& descriptions, const std::vector<std::string>& names);
    // Fills them with the fields of `table`, whose file is `fileName`: first those the field
    // catalogue describes, in its order (records 50t+1 to 50t+49, t being the table's number in
    // the catalogue), then the table's other fields under their own names. A missing catalogue,
    // or one that does not know the table, leaves the names alone; a damaged one is reported.
    void listFields(const store::Table& table, const std::string& fileName);
    // Choosing a description selects the field name at the same position.
    void Campo1Click(int index);
    void ValorKeyDown(int key);
    void AceptarClick();
    void CancelarClick();
    std::string chosenField() const;

    std::vector<std::string> campo1; // descriptions
    std::vector<std::string> campo2; // field names
    int selected = 0;
    std::string valor;
};

class TFormaDescribe : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kDescribe;
    explicit TFormaDescribe(shell::Session& session);
    // Shows record n of "\ayuda\describe.des"; a record beyond the file shows nothing.
    void showTopic(int record);
    // F1 in a field: its caption over its description in the field catalogue (the table's file
    // `fileName`, the field `fieldName`). A missing catalogue is reported instead.
    void describeField(const std::string& fileName, const std::string& fieldName, const std::string& caption);
    // Any key or click closes the popup.
    void FormKeyDown(int key);
    void FormClick();

    std::string texto;
};

} // namespace catalogues
