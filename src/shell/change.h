#pragma once
// How a window writes: every change of the company runs inside one company transaction. When
// another workstation holds the company the person is offered to try again; any other failure
// is shown and nothing of the change reaches the files.
#include "store/transaction.h"

#include <functional>
#include <optional>
#include <string>

namespace shell {

class Session;

// Runs `op` again each time it finds the company held by another workstation and the person
// asks to try again ("¿Reintentar?", Yes by default). When the person declines, that error goes
// on to the caller, as does every other failure.
void retryWhileBusy(Session& session, const std::function<void()>& op);
// Begins the transaction over the data folder. "¿Reintentar?" while another workstation holds
// the company; any other failure shows `failure` (the engine's words when it is empty). False
// when the person gave up or it could not begin.
bool beginCompanyChange(Session& session, const std::string& dataFolder, std::optional<store::Transaction>& change,
                        const std::string& failure);
// Runs `body` inside one transaction and commits it. A failure of the body or of the commit
// shows `failure` (the engine's words when it is empty) and leaves the files as before. False
// when nothing was written.
bool companyChange(Session& session, const std::string& dataFolder, const std::string& failure,
                   const std::function<void()>& body);

} // namespace shell
