#include "shell/change.h"

#include "shell/session.h"
#include "shell/ui.h"
#include "store/error.h"

namespace shell {

void retryWhileBusy(Session& session, const std::function<void()>& op)
{
    for (;;) {
        try {
            op();
            return;
        } catch (const store::Error& e) {
            if (e.kind() != store::Error::Kind::Locked ||
                !session.ui.confirm(std::string(e.what()) + " ¿Reintentar?", DefaultAnswer::Yes))
                throw;
        }
    }
}

bool beginCompanyChange(Session& session, const std::string& dataFolder, std::optional<store::Transaction>& change,
                        const std::string& failure)
{
    try {
        retryWhileBusy(session, [&] { change.emplace(session.fs, dataFolder); });
        return true;
    } catch (const store::Error& e) {
        // A company still busy when the person gave up needs no further word.
        if (e.kind() != store::Error::Kind::Locked)
            session.message(failure.empty() ? e.what() : failure);
        return false;
    } catch (const std::exception& e) {
        // What a failed change left could not be put right yet (the disk still failing).
        session.message(failure.empty() ? e.what() : failure);
        return false;
    }
}

bool companyChange(Session& session, const std::string& dataFolder, const std::string& failure,
                   const std::function<void()>& body)
{
    std::optional<store::Transaction> change;
    if (!beginCompanyChange(session, dataFolder, change, failure))
        return false;
    try {
        body();
        change->commit();
    } catch (const std::exception& e) {
        // The transaction's end forgets every held write, and the open tables what they cached.
        change.reset();
        session.message(failure.empty() ? e.what() : failure);
        return false;
    }
    return true;
}

} // namespace shell
