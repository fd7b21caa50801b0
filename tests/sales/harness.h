#pragma once
// A company with real tables and the sales window, driven through the scripted Ui. The file
// system below the transactions can be made to fail, for the all-or-nothing tests.
#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "sales/factura.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/table.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace salestest {

struct Product
{
    std::string key;
    double stock = 0;
    std::string price = "0";                   // PPUBL_I
    std::string cost = "0";                    // CPROM_I
    std::string line = "";                     // LIPRO_I
    std::vector<std::string> otherPrices = {}; // PLIS2_I, PLIS3_I, PLIS4_I, PMINI_I
};

struct Customer
{
    std::string key;
    std::string name;
    int creditDays = 0;
};

// A line as typed: quantity, key, line discount and price ("" keeps the product's price).
struct Typed
{
    std::string quantity;
    std::string key;
    std::string discount = "";
    std::string price = "";
};

class SalesHarness
{
public:
    SalesHarness();
    ~SalesHarness() { EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for"; }

    // The sales window shown with user 0 (every right), on the kind named ("Factura").
    sales::TFormaFactura& factura(const std::string& kind = "Factura");

    void addProducts(const std::vector<Product>& products);
    void addCustomers(const std::vector<Customer>& customers);
    void addSalesperson(const std::string& key, const std::string& commission);
    void setCompanyLine(int line, const std::string& value);
    std::unique_ptr<store::Table> open(const std::string& file, const std::string& tag = "");

    // Types a line into the grid by keyboard: quantity, Enter, key, Enter (the product comes),
    // Enter, discount, Enter, price, Enter (amount, back to the quantity), then Down for the next.
    void typeLine(sales::TFormaFactura& w, const Typed& line);
    // Nuevo, customer, the lines, Guardar: the number saved.
    std::int64_t sell(const std::string& kind, const std::string& customer, const std::vector<Typed>& lines,
                      const std::map<std::string, std::string>& header = {});

    // Reads of the company.
    std::string productText(const std::string& key, const std::string& field);
    std::string customerText(const std::string& key, const std::string& field);
    // "CLDOC_MI:TIMOV_MI:CLPRO_MI:CANTI_MI:REFMO_MI" of every movement, in physical order.
    std::vector<std::string> movements();
    std::vector<std::string> receivables(); // "NUFAC_CC:IMCUE_CC:SALDO_CC:STATU_CC"
    std::vector<std::string> rows(const std::string& file, const std::string& fields);
    // Every byte of every file of the data folder, to compare the company before and after.
    std::map<std::string, std::string> snapshot();

    std::vector<std::string> takeMessages();

    fixtures::TempDir dir;
    fixtures::Installation inst;
    base::FaultFileSystem faults{base::FileSystem::real()};
    store::TransactionalFileSystem fs{faults};
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2026, 12, 12}};
    shell::Session session;
};

} // namespace salestest
