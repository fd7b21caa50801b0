#pragma once
// RFC and CURP fields of the catalogues: when the person leaves one holding a key that is not
// valid, the window says what is wrong with it and saves it all the same (existing data holds
// foreign tax numbers, and the person may know better).
#include <map>
#include <optional>
#include <string>

namespace shell {
class Session;
}

namespace catalogues {

enum class Identifier
{
    Rfc,
    Curp,
};

// What is wrong with a key left in a field of this kind; nullopt when it is valid or the field
// was left empty (not every customer or supplier gives one).
std::optional<std::string> identifierWarning(Identifier kind, const std::string& text);

// The warnings of one window: a wrong key is named once, not each time the person walks past it
// again, until it changes or another record is shown.
class IdentifierWarnings
{
public:
    // The field `field` of kind `kind` was left holding `text`.
    void left(shell::Session& session, const std::string& field, Identifier kind, const std::string& text);
    void reset() { m_named.clear(); }

private:
    std::map<std::string, std::string> m_named; // field -> the text last named
};

} // namespace catalogues
