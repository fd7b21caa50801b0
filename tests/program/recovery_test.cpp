// A change that a dead process left half-written is undone when the company is next opened,
// before any window reads a table, and the person is told.
#include "harness.h"
#include "program/empresas.h"
#include "store/dbftable.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

TEST(CompanyRecovery, AnInterruptedChangeIsUndoneAtLoginAndThePersonIsTold)
{
    Harness h;
    const std::string customers = h.inst.dataFolder + "/Prueba.dbf";
    {
        store::TableDef def;
        def.fields = {{"CLCLI_C", store::FieldType::Character, 10, 0}};
        store::createDbfTable(base::FileSystem::real(), customers, def)->close();
    }
    const std::string before = fixtures::readFile(customers);
    {
        // The process dies after the journal and one write into the table reached the disk.
        base::FaultFileSystem dying(base::FileSystem::real());
        dying.failChangesAfter(4);
        store::TransactionalFileSystem fs(dying);
        store::Transaction tx(fs, h.inst.dataFolder);
        auto t = store::openDbfTable(fs, customers, {});
        for (int i = 0; i < 3; ++i) {
            t->append();
            t->setText("CLCLI_C", "X" + std::to_string(i));
            t->post();
        }
        EXPECT_ANY_THROW(tx.commit());
    }
    ASSERT_TRUE(base::FileSystem::real().exists(h.inst.dataFolder + "/" + store::kJournalName));
    ASSERT_NE(fixtures::readFile(customers), before);

    h.login("admin");
    EXPECT_EQ(h.ui.messages, std::vector<std::string>{program::kMsgChangeUndone});
    EXPECT_EQ(fixtures::readFile(customers), before);
    EXPECT_FALSE(base::FileSystem::real().exists(h.inst.dataFolder + "/" + store::kJournalName));
}
