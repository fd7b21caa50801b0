#pragma once
// Access rights as the windows ask for them: the user comes from a Usuario label, the messages
// are shown here so every caller behaves alike.
#include <string>

namespace shell {

class Session;

// Shown when the session was opened with the company key: it has no user, hence no rights.
extern const char* const kMsgNoUserSession;

// The right at `position` of the user whose number the Usuario label holds.
bool hasRight(Session& session, const std::string& usuarioLabel, int position);
// The user whose key this is (first in file order), -1 when none or the file is missing (the
// missing file's message is shown).
int userByKey(Session& session, const std::string& key);
// The key of user 0; the missing file's message is shown.
bool isAdministratorKey(Session& session, const std::string& key);

} // namespace shell
