#pragma once
// The check run after a login: the scratch tables of the program folder and the company tables
// (with their production indexes) of the data folder must exist. Missing files are reported;
// the company stays open.
#include <string>
#include <vector>

namespace app {

class Session;

struct FileCheckResult
{
    std::vector<std::string> missingScratch; // "Deta", ...
    std::string collected;                   // one line per missing company file
    bool anyMissing() const { return !missingScratch.empty() || !collected.empty(); }
};

FileCheckResult checkFiles(Session& session);
// Runs the check and shows its messages.
void runFileCheck(Session& session);

} // namespace app
