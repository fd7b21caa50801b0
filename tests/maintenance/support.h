#pragma once
// A logged-in demo company on disk for the maintenance tests, and the independent checks they
// rely on: every tag walked against its table, and snapshots of a folder's bytes.
#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/fixtures.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/transaction.h"

#include <map>
#include <memory>
#include <string>

namespace mnt {

// A copy of one demonstration installation (built once per test program), logged in as the
// administrator, with the scripted Ui. The data folder is `data`.
struct DemoCompany
{
    DemoCompany();
    ~DemoCompany();

    // Answers the administrator key screen with a key (null cancels it).
    void answerAdministrator(const char* key);
    template <typename T> std::unique_ptr<T> create(const char* className);

    fixtures::TempDir dir;
    std::string home;
    std::string data;
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    store::TransactionalFileSystem fs{base::FileSystem::real()};
    std::unique_ptr<shell::Session> session;
};

// For every table of the folder that has a production index: each tag, walked through the
// cursor, gives every live record exactly once, in the order of the key the tag's expression
// computes from the record's own values (then by record number). One line per disagreement;
// empty when every tag agrees with its table. Tables that do not open are disagreements too.
std::string tagDisagreements(base::FileSystem& fs, const std::string& folder);
// The number of tags walked by tagDisagreements of the folder's tables.
int tagCount(base::FileSystem& fs, const std::string& folder);

// Every file of a folder (not below it) with its bytes.
std::map<std::string, std::string> snapshot(const std::string& folder);
// The records of a table file: its bytes after the header (the header's date and flags may
// change, the records may not).
std::string recordBytes(const std::string& dbfPath);

} // namespace mnt

#include "shell/registry.h"

template <typename T> std::unique_ptr<T> mnt::DemoCompany::create(const char* className)
{
    std::unique_ptr<shell::Window> w = session->registry().create(className);
    T* typed = dynamic_cast<T*>(w.get());
    if (!typed)
        return nullptr;
    w.release();
    return std::unique_ptr<T>(typed);
}
