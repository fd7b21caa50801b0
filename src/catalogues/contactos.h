#pragma once
// The contacts of one master record ("Contactos" of a customer, over ContClie.dbf): a grid
// restricted to the record's key, in which contacts are added, changed and deleted. A contact
// added here receives the key by itself.
#include "catalogues/grid.h"

#include "shell/windownames.h"
#include <string>

namespace catalogues {

class ContactsWindow : public GridWindow
{
public:
    ContactsWindow(shell::Session& session, const GridSpec& spec);

    // Opens the table on first use, restricts it to `key` and shows the window.
    void showFor(const std::string& key);
    void NuevoClick();
    void EliminarClick();
    // The key ties a contact to its customer: it is never typed.
    bool cellEditable(int column) const;
    // The person typed into a cell: the contact is written at once.
    bool setCell(int row, int column, const std::string& text);

    std::string key; // the master key, as stored in the contacts (30 characters at most)

protected:
    void tableOpened() override;
};

class TFormaContactos : public ContactsWindow
{
public:
    static constexpr const char* kClassName = shell::win::kContactos;
    explicit TFormaContactos(shell::Session& session);
};

} // namespace catalogues
