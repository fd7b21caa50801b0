// A process posting multi-table changes is killed at random moments; after each kill the next
// open rolls back what it left and every invariant of the company holds. (bench_kill runs
// hundreds of rounds.)
#include "base/fs.h"
#include "dbf_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/killloop.h"
#include "store/dbftable.h"

#include <gtest/gtest.h>

#include <random>

TEST(KillHarness, EveryKillLeavesACompanyWhoseInvariantsHold)
{
    fixtures::TempDir dir;
    fixtures::killloop::makeCompany(dir.path());
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delay(2000, 60000);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto result = fixtures::killloop::killRound(dir.path(), std::chrono::microseconds(delay(random)));
        EXPECT_EQ(result.faults, "");
    }
    // Another program still reads what the rollbacks left.
    if (!dbftest::perlXBaseAvailable())
        GTEST_SKIP() << "Perl XBase no está instalado";
    for (const char* table : {"Inventa.dbf", "Movinv.dbf", "Numeros.dbf"}) {
        SCOPED_TRACE(table);
        std::string error;
        auto perl = dbftest::readWithPerl(dir.file(table), &error);
        ASSERT_TRUE(perl) << error;
        auto ours = store::openDbfTable(base::FileSystem::real(), dir.file(table), {});
        EXPECT_EQ(dbftest::compareWithPerl(*ours, *perl), "");
    }
}
