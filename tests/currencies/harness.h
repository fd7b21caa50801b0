#pragma once
// A company with real tables (every company table, empty, with its production index), the
// program's windows installed, and the scripted Ui. The file system can be made to fail, for the
// all-or-nothing checks.
#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "program/windows.h"
#include "shell/registry.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/catalog.h"
#include "store/table.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace comptest {

// The scripted Ui that also keeps the progress it was shown.
class ProgressUi : public shell::ScriptedUi
{
public:
    void progress(int position, int maximum, const std::string& caption) override
    {
        steps.emplace_back(position, maximum);
        captions.push_back(caption);
    }
    void refresh(shell::Window& window) override { refreshed.push_back(window.className()); }
    std::vector<std::pair<int, int>> steps;
    std::vector<std::string> refreshed;
    std::vector<std::string> captions;
};

class CompanyHarness
{
public:
    CompanyHarness()
        : inst(fixtures::makeInstallation(dir.path())), session(fs, ui, clock, inst.iniPath, inst.programFolder)
    {
        store::createCompanyTables(fs, inst.dataFolder);
        program::installWindows(session);
        session.registry().main().usuario = "0";
    }
    ~CompanyHarness() { EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for"; }

    template <typename T> T& window() { return session.registry().as<T>(); }
    std::unique_ptr<store::Table> open(const std::string& file, const std::string& tag = "")
    {
        store::OpenOptions options;
        options.tag = tag;
        return store::openTable(fs, inst.dataFolder, file, options);
    }
    std::vector<std::string> takeMessages() { return std::exchange(ui.messages, {}); }

    fixtures::TempDir dir;
    fixtures::Installation inst;
    base::FaultFileSystem faults{base::FileSystem::real()};
    store::TransactionalFileSystem fs{faults};
    ProgressUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    shell::Session session;
};

} // namespace comptest
