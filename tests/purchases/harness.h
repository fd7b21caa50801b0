#pragma once
// A company with real tables and the purchase window, driven through the scripted Ui. The file
// system below the transactions can be made to fail, for the all-or-nothing tests.
#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/company.h"
#include "fixtures/fixtures.h"
#include "purchases/compras.h"
#include "purchases/types.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/table.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace purchasetest {

struct Product
{
    std::string key;
    std::string stock = "0";    // EXIST_I
    std::string lastCost = "0"; // ULCOS_I
    std::string average = "0";  // CPROM_I
};

// A line as typed: quantity, key, line discount and unit cost ("" keeps the product's last cost).
struct Typed
{
    std::string quantity;
    std::string key;
    std::string discount = "";
    std::string cost = "";
};

class PurchaseHarness
{
public:
    PurchaseHarness();
    ~PurchaseHarness() { EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for"; }

    // The purchase window shown with user 0 (every right), on the kind named ("Recepción").
    purchases::TFormaCompras& compras(const std::string& kind = purchases::kReceipt);

    void addProducts(const std::vector<Product>& products);
    void addSupplier(const std::string& key, const std::string& name);
    void setCompanyLine(int line, const std::string& value);
    std::unique_ptr<store::Table> open(const std::string& file, const std::string& tag = "");

    // Types a line into the grid by keyboard: quantity, Enter, key, Enter (the product comes and
    // the cursor waits on the discount), discount, Enter, cost, Enter (amount, back to the
    // quantity), then Down for the next.
    void typeLine(purchases::TFormaCompras& w, const Typed& line);
    // Nuevo, supplier, header values, the lines, Guardar: the number saved (0 when it was not).
    std::int64_t enter(const std::string& kind, const std::string& supplier, const std::vector<Typed>& lines,
                       const std::map<std::string, std::string>& header = {});
    // Modificar on a stored document: its lines replaced by `lines`, header values changed, Guardar.
    void change(const std::string& kind, std::int64_t number, const std::vector<Typed>& lines,
                const std::map<std::string, std::string>& header = {});
    // Eliminar, answering the confirmation with `yes` when it is asked.
    void remove(const std::string& kind, std::int64_t number, bool asked = true);

    // Reads of the company.
    std::string productText(const std::string& key, const std::string& field);
    std::string supplierText(const std::string& key, const std::string& field);
    // "CLDOC_MI:TIMOV_MI:CLPRO_MI:CANTI_MI:COSUN_MI:PUNIT_MI:REFMO_MI:BANAF_MI" of every movement.
    std::vector<std::string> movements();
    // "NUCOM_CP:STATU_CP:IMCUE_CP:SALDO_CP:OPERA_CP" of every payables record.
    std::vector<std::string> payables();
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

} // namespace purchasetest
