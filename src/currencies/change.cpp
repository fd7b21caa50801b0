/*
 * Runs `body` inside one store::Transaction on the data folder and returns true only when both the
 * body and the commit finish. Any failure shows `failure`, or the exception's own text when
 * `failure` is empty, and returns false.
 */
#include "currencies/change.h"

#include "shell/session.h"
#include "shell/ui.h"
#include "store/error.h"
#include "store/transaction.h"

#include <optional>

namespace currencies {

bool companyChange(shell::Session& session, const std::string& dataFolder, const std::string& failure,
                   const std::function<void()>& body)
{
    std::optional<store::Transaction> change;
    for (;;) {
        try {
            change.emplace(session.fs, dataFolder);
            break;
        } catch (const store::Error& e) {
            if (e.kind() != store::Error::Kind::Locked) {
                session.message(failure.empty() ? e.what() : failure);
                return false;
            }
            // Only a Locked failure is offered again, as often as the person answers yes; a no
            // ends without a message.
            if (!session.ui.confirm(std::string(e.what()) + " ¿Reintentar?", shell::DefaultAnswer::Yes))
                return false;
        }
    }
    try {
        body();
        // The commit comes after the whole body, so a throw partway reaches the reset below with
        // its writes still held and never committed.
        change->commit();
    } catch (const std::exception& e) {
        // The transaction's end forgets every held write, and the open tables what they cached.
        change.reset();
        session.message(failure.empty() ? e.what() : failure);
        return false;
    }
    return true;
}

} // namespace currencies
