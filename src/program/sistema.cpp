/*
 * Reads total and available memory from sysinfo and free disk space from statvfs, then turns them
 * into the three texts of the system screen. The screen rebuilds those texts each time it is
 * activated.
 */
#include "program/sistema.h"
#include "shell/keycodes.h"

#include "base/formatfloat.h"
#include "shell/session.h"
#include "shell/windownames.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

namespace program {

SystemFigures readSystemFigures(const std::string& folder)
{
    SystemFigures f;
    struct sysinfo info
    {};
    // If sysinfo fails or reports no RAM, both memory figures stay 0; the totalram check also
    // keeps the division below from dividing by zero.
    if (::sysinfo(&info) == 0 && info.totalram > 0) {
        // A zero mem_unit is taken as 1 byte.
        std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        std::uint64_t total = info.totalram * unit;
        // Free plus buffer RAM counts as available: for example, 8 GiB total with 2 GiB available
        // gives a load of 100 - 25 = 75.
        std::uint64_t available = (info.freeram + info.bufferram) * unit;
        f.totalMemoryKb = total / 1024;
        f.memoryLoadPercent = static_cast<int>(100 - (available * 100) / total);
    }
    struct statvfs vfs
    {};
    // An empty folder means the current directory; if statvfs fails, freeDiskKb stays 0.
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &vfs) == 0)
        f.freeDiskKb = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize / 1024;
    return f;
}

void formatSystemFigures(const SystemFigures& f, std::string& memoria, std::string& carga, std::string& disco)
{
    memoria = base::formatFloat(static_cast<double>(f.totalMemoryKb), "#,###\" KB\"");
    carga = std::to_string(f.memoryLoadPercent) + " %";
    disco = base::formatFloat(static_cast<double>(f.freeDiskKb), "###,###,###,\"\"") + " Kbytes.";
}

TFormaSistema::TFormaSistema(shell::Session& session) : shell::Window(session, shell::win::kSistema, "Sistema")
{}

void TFormaSistema::FormActivate()
{
    formatSystemFigures(readSystemFigures(session().currentDirectory), memoria, carga, disco);
}

void TFormaSistema::FormKeyDown(int key)
{
    if (key == shell::key::kEscape)
        close();
}

} // namespace program
