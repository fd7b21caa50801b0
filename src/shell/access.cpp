/*
 * Checks user rights and looks up users for the windows, opening the program folder's users file
 * afresh on each call and showing the matching message before returning a refusal.
 */
#include "shell/access.h"

#include "config/users.h"
#include "shell/routines.h"
#include "shell/session.h"

namespace shell {

const char* const kMsgNoUserSession =
    "No Se Tiene Acceso... La empresa se abrió con su clave de acceso, sin usuario. Entre con la clave de un usuario";

bool hasRight(Session& session, const std::string& usuarioLabel, int position)
{
    // A label that is not a plain integer means a session opened with the company key.
    auto user = strictInteger(usuarioLabel);
    if (!user) {
        session.message(kMsgNoUserSession);
        return false;
    }
    config::UsersFile users(session.fs, session.programFolder());
    switch (users.checkRight(static_cast<int>(*user), position)) {
    case config::RightCheck::Granted:
        return true;
    case config::RightCheck::Denied:
        session.message(config::kMsgNoAccess);
        return false;
    case config::RightCheck::NoRecord:
        // A missing record for the user refuses without a message.
        return false;
    case config::RightCheck::NoFile:
        session.message(config::kMsgNoUsersFile);
        return false;
    }
    // Reached only for a value outside the four cases.
    return false;
}

int userByKey(Session& session, const std::string& key)
{
    config::UsersFile users(session.fs, session.programFolder());
    auto user = users.userByKey(key);
    // An empty answer is reported as the missing file.
    if (!user) {
        session.message(config::kMsgNoUsersFile);
        return -1;
    }
    return *user;
}

bool isAdministratorKey(Session& session, const std::string& key)
{
    config::UsersFile users(session.fs, session.programFolder());
    auto ok = users.isAdministratorKey(key);
    if (!ok) {
        session.message(config::kMsgNoUsersFile);
        return false;
    }
    return *ok;
}

} // namespace shell
