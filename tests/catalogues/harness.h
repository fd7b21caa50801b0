#pragma once
// A company with real customer, salesperson, contact and invoice tables, driven through the
// scripted Ui. The file system can be made to fail writes, for the edit and post errors.
#include "base/clock.h"
#include "base/fs.h"
#include "catalogues/clientes.h"
#include "catalogues/vendedor.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "program/principal.h"
#include "shell/registry.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/table.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cattest {

struct Customer
{
    std::string key{};
    std::string name{};
    double saldo = 0;
    double cargo = 0;
    double abono = 0;
    std::string vendedor{};
    std::string statu{};
};

struct Salesperson
{
    std::string key{};
    std::string name{};
    double comision = 0;
};

class CatalogueHarness
{
public:
    explicit CatalogueHarness(const fixtures::InstallOptions& options = {});
    // An answer queued for a question the window never asked means the test expected a dialog
    // that did not come.
    ~CatalogueHarness() { EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for"; }

    // The catalogue window with the user's number in its Usuario label, shown (activated).
    catalogues::TFormaClientes& clientes(const std::string& user = "0");
    catalogues::TFormaVendedor& vendedor(const std::string& user = "0");
    template <typename T> T& window() { return session.registry().as<T>(); }
    template <typename T> T& window(const std::string& className)
    {
        return dynamic_cast<T&>(session.registry().get(className));
    }

    // Tables written behind the windows' backs, as other windows or a test set-up would.
    std::unique_ptr<store::Table> open(const std::string& file, const std::string& tag = "");
    void addCustomers(const std::vector<Customer>& customers);
    void addSalespeople(const std::vector<Salesperson>& people);
    void addContact(const std::string& customer, const std::string& name);
    void addInvoice(int number, const std::string& customer, double total);
    // Values of a table's fields ("A,B" gives "a:b") in the order of a tag.
    std::vector<std::string> keys(const std::string& file, const std::string& tag, const std::string& fields);
    // Writes the help lines "<file> <n>" at every line n, and the button-help file (the harness
    // starts with them).
    void writeHelpFiles();
    // Sets a line of the company file.
    void setCompanyLine(int line, const std::string& value);

    // Messages shown since the last call, and forgets them.
    std::vector<std::string> takeMessages();

    fixtures::TempDir dir;
    fixtures::Installation inst;
    base::FaultFileSystem faults{base::FileSystem::real()};
    // What the program runs on: every multi-record change is all or nothing. The tests' own
    // cursors use it too, so that they share the window's open tables, as other windows do.
    store::TransactionalFileSystem fs{faults};
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    shell::Session session;
};

// Users of the fixture: 0 has every right; 1 has every right but the one at `position`.
fixtures::InstallOptions withoutRight(int position);

} // namespace cattest
