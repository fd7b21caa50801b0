#pragma once
// One all-or-nothing change of the company's files from a window: the currency file with the
// daily values, a price update over every product. Any failure leaves every file as it was.
#include <functional>
#include <string>

namespace shell {
class Session;
}

namespace currencies {

// Runs `body` inside one company transaction over the data folder and commits it. A company
// held by another workstation's change is offered again ("¿Reintentar?"); any other failure,
// of the body or of the commit, shows `failure` (the engine's words when it is empty) and
// nothing of the body reaches the files. False when nothing was written.
bool companyChange(shell::Session& session, const std::string& dataFolder, const std::string& failure,
                   const std::function<void()>& body);

} // namespace currencies
