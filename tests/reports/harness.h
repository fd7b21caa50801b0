#pragma once
// A company with real tables for the report tests, and the work files read back as bytes.
#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "reports/query.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/table.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace reptest {

// A record's fields by name, as text ("CLDOC_F" -> "12", "FEDOC_F" -> "15/01/2024").
using Fields = std::map<std::string, std::string>;

class ReportHarness
{
public:
    ReportHarness();
    ~ReportHarness() { EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for"; }

    std::unique_ptr<store::Table> open(const std::string& file, const std::string& tag = "");
    void add(const std::string& file, const std::vector<Fields>& records);
    // The bytes of a file below the program folder ("\\tempo\\final.tmp"); "" when missing.
    std::string work(const std::string& name);
    bool exists(const std::string& name);
    std::vector<std::string> takeMessages();

    fixtures::TempDir dir;
    fixtures::Installation inst;
    store::TransactionalFileSystem fs{base::FileSystem::real()};
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    shell::Session session;
};

// Expected records written by hand, independently of the engine's codec: short strings of the
// work-file layout (length byte, characters, zero bytes up to the slot).
std::string slot(const std::string& text, std::size_t width);
std::string record(const std::string& key1, const std::string& key2, const std::vector<std::string>& columns,
                   bool wide = false);
std::string endRecord(bool wide = false);
// A record's texts as "key1|key2|c1|...|c8", for readable failures.
std::vector<std::string> describe(const std::string& bytes, bool wide = false);

} // namespace reptest
