#pragma once
// What the maintenance windows share: making the company's tables free for exclusive work,
// the administrator's key, the progress bars and the company lock.
#include <memory>
#include <string>

namespace base {
class File;
class FileSystem;
} // namespace base
namespace shell {
class Session;
class Window;
} // namespace shell

namespace maintenance {

// Every window of the program closes the company tables it holds (a window with pending work
// asks its own save prompt first and may refuse: false). The windows open them again at their
// next activation, as after choosing another company. Rebuilding, restoring and purging need the
// tables closed: another cursor of this process would keep the old header and index cached.
bool closeCompanyTables(shell::Session& session);

// The administrator key screen: 1 = key correct, 0 = wrong, 2 = cancelled.
int askAdministratorKey(shell::Session& session);
constexpr const char* kMsgNoAccess = "No se Tiene Acceso a este Módulo";

// A progress bar of a maintenance window: the controller's field (0 to 100) and the Ui's
// progress facility, which paints while the command runs. finish() hides the Ui's bar.
class Progress
{
public:
    Progress(shell::Session& session, int& bar, std::string caption);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void set(int percent);
    void setFraction(long long done, long long total);
    void add(int percent) { set(m_bar + percent); }
    int value() const { return m_bar; }
    // Hides the Ui's bar (the field keeps its value), before the closing message of a command.
    void finish();

private:
    shell::Session& m_session;
    int& m_bar;
    std::string m_caption;
    bool m_painted = false;
};

// The company lock that transactions take, held for work that reads the whole data folder at
// once (a backup): no transaction of any workstation writes meanwhile. Null when the company
// stayed busy for `waitMs`.
std::unique_ptr<base::File> holdCompanyLock(base::FileSystem& fs, const std::string& folder, int waitMs = 3000);
constexpr const char* kMsgCompanyBusy =
    "Otra estación está guardando datos de la empresa en este momento. Intente de nuevo en unos segundos.";

// Whether two folder paths name one folder.
bool sameFolder(base::FileSystem& fs, const std::string& a, const std::string& b);

} // namespace maintenance
