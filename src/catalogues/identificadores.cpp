/*
 * Checks an RFC or CURP left in a field and names what is wrong with it through the session, once
 * for each field and text; a valid or blank key names nothing and forgets the field.
 */
#include "catalogues/identificadores.h"

#include "base/identifiers.h"
#include "shell/session.h"

namespace catalogues {

std::optional<std::string> identifierWarning(Identifier kind, const std::string& text)
{
    if (text.find_first_not_of(' ') == std::string::npos)
        return std::nullopt;
    return kind == Identifier::Rfc ? base::rfcProblem(text) : base::curpProblem(text);
}

void IdentifierWarnings::left(shell::Session& session, const std::string& field, Identifier kind,
                              const std::string& text)
{
    auto warning = identifierWarning(kind, text);
    if (!warning) {
        m_named.erase(field);
        return;
    }
    auto named = m_named.find(field);
    // The same wrong text left in the same field again stays silent, while a changed wrong text is
    // named and remembered in its place.
    if (named != m_named.end() && named->second == text)
        return;
    m_named[field] = text;
    session.message(*warning);
}

} // namespace catalogues
