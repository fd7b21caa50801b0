/*
 * Helpers the maintenance windows share: freeing the company tables from every open window, asking
 * the administrator key through a modal window's tag, painting a progress bar that mirrors a
 * controller field, polling for the company lock file, and comparing folder paths. Progress keeps
 * the caller's int by reference, so the field and the painted bar move together, and its
 * destructor hides the bar even when a command leaves early.
 */
#include "maintenance/common.h"

#include "base/fs.h"
#include "base/path.h"
#include "shell/registry.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "shell/windownames.h"
#include "store/transaction.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace maintenance {

bool closeCompanyTables(shell::Session& session)
{
    // Every window is asked first and only then closed, so a refusal leaves all tables open rather
    // than some of them.
    std::vector<shell::Window*> windows = session.registry().all();
    for (shell::Window* w : windows)
        if (!w->mayCloseTables())
            return false;
    for (shell::Window* w : windows)
        w->closeTables();
    return true;
}

int askAdministratorKey(shell::Session& session)
{
    shell::Window& key = session.registry().get(shell::win::kAdministrador);
    key.tag = 2; // closing the window any other way counts as cancelled
    session.showModal(key);
    int outcome = key.tag;
    // Reset so the next showing starts from zero rather than from this outcome.
    key.tag = 0;
    return outcome;
}

Progress::Progress(shell::Session& session, int& bar, std::string caption)
    : m_session(session), m_bar(bar), m_caption(std::move(caption))
{
    set(0);
}

Progress::~Progress()
{
    finish();
}

void Progress::finish()
{
    if (m_painted)
        m_session.ui.progress(0, 0, m_caption);
    m_painted = false;
}

void Progress::set(int percent)
{
    percent = std::clamp(percent, 0, 100);
    // The bar is painted when it moves, not once per record read.
    if (percent == m_bar && m_painted)
        return;
    m_bar = percent;
    m_painted = true;
    m_session.ui.progress(m_bar, 100, m_caption);
}

// A total of zero or less paints a full bar; otherwise done 3 of total 8 gives 300 / 8 = 37.
void Progress::setFraction(long long done, long long total)
{
    set(total <= 0 ? 100 : static_cast<int>(done * 100 / total));
}

std::unique_ptr<base::File> holdCompanyLock(base::FileSystem& fs, const std::string& folder, int waitMs)
{
    const std::string path = base::joinPath(fs.canonicalPath(folder), store::kCompanyLockName);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Retries the exclusive open every 5 ms until the deadline, then gives up with null.
    for (;;) {
        if (auto lock = fs.openExclusive(path, base::OpenMode::Create))
            return lock;
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool sameFolder(base::FileSystem& fs, const std::string& a, const std::string& b)
{
    auto tidy = [&](const std::string& p) {
        std::string c = fs.canonicalPath(base::nativePath(p));
        // Trailing slashes go, so "/data/" and "/data" compare equal; a lone "/" is kept.
        while (c.size() > 1 && c.back() == '/')
            c.pop_back();
        return c;
    };
    return tidy(a) == tidy(b);
}

} // namespace maintenance
