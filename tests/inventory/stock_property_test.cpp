// Random entries and exits, posted line by line through the stock rules into real tables, then
// checked against the movement table alone: stock is the sum of the movements (the floor at 0
// applied where an exit took more than there was) and the average cost is what a plain
// computation over the same lines gives.
#include "base/fs.h"
#include "fixtures/fixtures.h"
#include "inventory/stock.h"
#include "store/catalog.h"
#include "store/table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

using base::Money;

std::unique_ptr<store::Table> createCompanyTable(const std::string& folder, const char* name)
{
    return store::createTable(base::FileSystem::real(), folder, name, store::definitionOf(*store::findTable(name)));
}

struct Reference
{
    long double stock = 0;
    long double average = 0;
    std::int64_t plainSum = 0; // entries minus exits, in thousandths, no floor
};

TEST(StockProperty, StockIsTheSumOfMovementsAndTheAverageIsTheWeightedOne)
{
    const int kTypes[] = {1, 3, 5, 50, 51, 52, 56, 57, 58, 70};
    for (unsigned seed : {1u, 7u, 2026u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        fixtures::TempDir dir;
        auto products = createCompanyTable(dir.path(), "Inventar.dbf");
        auto movements = createCompanyTable(dir.path(), "Movinven.dbf");
        // Products "C*" never see an exit larger than their stock; products "F*" do, and stop at 0.
        const std::vector<std::string> keys = {"C-01", "C-02", "C-03", "F-01", "F-02"};
        for (const auto& key : keys) {
            products->append();
            products->setText("CLPRO_I", key);
            products->post();
        }
        inventory::ProductStock stock(*products);
        std::map<std::string, std::int64_t> onHand; // thousandths, as the generator sees it
        for (int i = 0; i < 300; ++i) {
            const std::string& key = keys[random() % keys.size()];
            inventory::MovementLine line;
            line.number = i + 1;
            line.type = kTypes[random() % std::size(kTypes)];
            line.product = key;
            std::int64_t thousandths = 1 + static_cast<std::int64_t>(random() % 20000);
            if (!inventory::isEntryType(line.type) && key[0] == 'C')
                thousandths = onHand[key] == 0 ? 0 : 1 + static_cast<std::int64_t>(random() % onHand[key]);
            if (thousandths == 0)
                continue;
            line.quantity = Money::fromUnits(thousandths * 10);
            line.unitCost = Money::fromUnits(static_cast<std::int64_t>(random() % 5000000)); // up to 500.0000
            onHand[key] = std::max<std::int64_t>(
                0, onHand[key] + (inventory::isEntryType(line.type) ? thousandths : -thousandths));
            ASSERT_TRUE(inventory::postMovement(*movements, stock, line));
        }

        // The reference reads nothing but the movement table, in posting order.
        std::map<std::string, Reference> expected;
        for (movements->setTag(""), movements->first(); !movements->eof(); movements->next()) {
            Reference& r = expected[movements->text("CLPRO_MI")];
            long double q = movements->number("CANTI_MI");
            long double c = movements->number("COSUN_MI");
            int type = static_cast<int>(movements->integer("TIMOV_MI"));
            auto qThousandths = static_cast<std::int64_t>(std::llround(q * 1000));
            if (type >= 51) {
                if (type == 51 || type == 57) {
                    long double e = r.stock < 0 ? 0 : r.stock;
                    long double avg = e + q == 0 ? c : (e * r.average + q * c) / (e + q);
                    r.average = std::round(avg * 10000) / 10000; // CPROM_I keeps four decimals
                }
                r.stock += q;
                r.plainSum += qThousandths;
            } else {
                r.stock = std::max<long double>(0, r.stock - q);
                r.plainSum -= qThousandths;
            }
        }
        for (const auto& key : keys) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(stock.find(key));
            const Reference& r = expected[key];
            double exist = products->number("EXIST_I");
            EXPECT_EQ(std::llround(exist * 1000), std::llround(r.stock * 1000));
            if (key[0] == 'C') {
                EXPECT_EQ(std::llround(exist * 1000), r.plainSum) << "stock is the sum of the movement lines";
            }
            EXPECT_GE(exist, 0);
            EXPECT_NEAR(products->number("CPROM_I"), static_cast<double>(r.average), 0.0001);
        }
    }
}

} // namespace
