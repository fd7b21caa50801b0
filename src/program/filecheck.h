#pragma once
// The check run after a login: the scratch tables of the program folder and the company tables
// (with their production indexes) of the data folder must exist. Missing files are reported;
// the company stays open.
#include <string>
#include <vector>

namespace shell {
class Session;
}

namespace program {

struct FileCheckResult
{
    std::vector<std::string> missingScratch; // "Deta", ...
    std::string collected;                   // one line per missing company file
    bool anyMissing() const { return !missingScratch.empty() || !collected.empty(); }
};

FileCheckResult checkFiles(shell::Session& session);
// Runs the check and shows its messages.
void runFileCheck(shell::Session& session);

} // namespace program
