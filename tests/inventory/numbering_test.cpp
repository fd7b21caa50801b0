// Document numbers: the last one plus 1, reserved at once under the company lock, never shared by
// two saved documents even when a reservation is lost before its document is saved.
#include "base/clock.h"
#include "base/fs.h"
#include "documents/numbering.h"
#include "fixtures/fixtures.h"
#include "store/catalog.h"
#include "store/table.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The same name that openMovements sets as the cursor's tag, paired with CLDOC_MI, the field that
// holds the document number; every numbering call in these tests takes it.
const documents::NumberField kMovementNumbers{"IMOVINV", "CLDOC_MI"};

std::unique_ptr<store::Table> openMovements(base::FileSystem& fs, const std::string& folder)
{
    // Under this tag, findKey and setRange in these tests search by document number, not by record
    // position.
    store::OpenOptions options;
    options.tag = "IMOVINV";
    return store::openTable(fs, folder, "Movinven.dbf", options);
}

void createMovements(const std::string& folder)
{
    // Creates an empty Movinven.dbf from the catalog's definition and closes it at once, so each
    // test then opens its own cursor through whichever file system it is testing.
    store::createTable(base::FileSystem::real(), folder, "Movinven.dbf",
                       store::definitionOf(*store::findTable("Movinven.dbf")))
        ->close();
}

void addMovement(store::Table& t, double number, double quantity)
{
    // The record is posted straight away with a nonzero quantity in every call here, so
    // isPlaceholder never takes it for an empty reservation.
    t.append();
    t.setNumber("CLDOC_MI", number);
    t.setNumber("CANTI_MI", quantity);
    t.post();
}

bool isPlaceholder(const store::Table& t)
{
    // A quantity of 0 marks a record as a still-empty reservation. claimNumber gets this predicate
    // to decide whether it may write into the reserved record; once CANTI_MI is 5, it may not.
    return t.number("CANTI_MI") == 0;
}

TEST(Numbering, TheNextNumberIsTheLastPlusOne)
{
    fixtures::TempDir dir;
    createMovements(dir.path());
    store::TransactionalFileSystem fs(base::FileSystem::real());
    auto movements = openMovements(fs, dir.path());
    // On an empty table the last number counts as 0, so the next one is 0 + 1 = 1.
    EXPECT_EQ(documents::nextNumber(*movements, kMovementNumbers), 1) << "the first document ever is number 1";

    // Physical order is not number order; a range on the cursor does not hide the last number.
    addMovement(*movements, 7, 1);
    addMovement(*movements, 41, 1);
    addMovement(*movements, 9, 1);
    // The range covers only 7 to 9, and 41 was appended second rather than last, yet the next
    // number is still 41 + 1 = 42.
    movements->setRange(store::Value(7.0), store::Value(9.0));
    EXPECT_EQ(documents::nextNumber(*movements, kMovementNumbers), 42);

    // A deleted last document no longer counts.
    movements->findKey(store::Value(41.0));
    // With 41 removed, the highest remaining number is 9, so the next one is 10.
    movements->remove();
    EXPECT_EQ(documents::nextNumber(*movements, kMovementNumbers), 10);
}

TEST(Numbering, AReservationIsOnDiskAtOnceWithWhatTheCallerFills)
{
    fixtures::TempDir dir;
    createMovements(dir.path());
    store::TransactionalFileSystem fs(base::FileSystem::real());
    auto movements = openMovements(fs, dir.path());
    addMovement(*movements, 5, 2);
    // The record numbered 5 + 1 = 6 is appended after the lambda fills its fields. The cursor is
    // left on that record, and no journal file remains on disk.
    auto r = documents::reserveNumber(fs, dir.path(), *movements, kMovementNumbers,
                                      [](store::Table& t) { t.setText("REFMO_MI", "reservado"); });
    EXPECT_EQ(r.number, 6);
    EXPECT_EQ(movements->recNo(), r.record);
    EXPECT_FALSE(fs.exists(dir.file(store::kJournalName)));

    // Another workstation's cursor sees it and reserves after it.
    store::TransactionalFileSystem other(base::FileSystem::real());
    // A second TransactionalFileSystem plays another workstation. It finds 6 with the filled text
    // and reserves 7. The first cursor then gets 8, so each reservation reads the last number from
    // disk rather than from its own cursor's earlier view.
    auto theirs = openMovements(other, dir.path());
    ASSERT_TRUE(theirs->findKey(store::Value(6.0)));
    EXPECT_EQ(theirs->text("REFMO_MI"), "reservado");
    EXPECT_EQ(documents::reserveNumber(other, dir.path(), *theirs, kMovementNumbers).number, 7);
    EXPECT_EQ(documents::reserveNumber(fs, dir.path(), *movements, kMovementNumbers).number, 8);
}

TEST(Numbering, AFailedReservationWritesNothing)
{
    fixtures::TempDir dir;
    createMovements(dir.path());
    // The file's bytes before any attempt, for the byte-for-byte comparison at the end.
    const std::string before = fixtures::readFile(dir.file("Movinven.dbf"));
    store::TransactionalFileSystem fs(base::FileSystem::real());
    auto movements = openMovements(fs, dir.path());
    // A quantity of 1e12 makes the reservation throw store::Error. The cursor must end back in
    // Browse, and the file must be unchanged.
    EXPECT_THROW(documents::reserveNumber(fs, dir.path(), *movements, kMovementNumbers,
                                          [](store::Table& t) { t.setNumber("CANTI_MI", 1e12); }),
                 store::Error);
    EXPECT_EQ(movements->state(), store::EditState::Browse);
    // The cursor is destroyed before the file is read, so the comparison sees only what is on
    // disk.
    movements.reset();
    EXPECT_EQ(fixtures::readFile(dir.file("Movinven.dbf")), before);
}

// The posting claims its number again inside its own transaction.
TEST(Numbering, APostingClaimsItsReservationOrAFreeNumber)
{
    struct Case
    {
        const char* name;
        // Removes record 3 through the same cursor before the claim.
        bool deleteReservation; // another workstation's browsing removed the empty record
        bool numberTakenAgain;  // and a later reservation took the same number
        bool filled;            // the reserved record is no longer empty
        // The number the claim must end with.
        std::int64_t number;
        // Whether the claim must write into the reserved record rather than append a new one.
        bool intoReserved;
    };
    // Records 1 and 2 exist and the reservation takes 3. Removed and free: 3 can be claimed again,
    // but in a new record. Taken again: a second reservation reuses 3, so the claim moves on to 4.
    // No longer empty: isPlaceholder fails on quantity 5, and 3 is still in use, so the claim gets
    // 4.
    const Case cases[] = {
        {"still reserved", false, false, false, 3, true},
        {"removed, number free", true, false, false, 3, false},
        {"removed, number taken again", true, true, false, 4, false},
        {"record no longer empty", false, false, true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir dir;
        createMovements(dir.path());
        store::TransactionalFileSystem fs(base::FileSystem::real());
        auto movements = openMovements(fs, dir.path());
        addMovement(*movements, 1, 1);
        addMovement(*movements, 2, 1);
        auto r = documents::reserveNumber(fs, dir.path(), *movements, kMovementNumbers);
        ASSERT_EQ(r.number, 3);
        if (c.deleteReservation) {
            ASSERT_TRUE(movements->goTo(r.record));
            movements->remove();
        }
        if (c.numberTakenAgain) {
            // With record 3 removed, the last number is 2, so this reservation gets 3 again.
            EXPECT_EQ(documents::reserveNumber(fs, dir.path(), *movements, kMovementNumbers).number, 3);
        }
        if (c.filled) {
            ASSERT_TRUE(movements->goTo(r.record));
            movements->edit();
            movements->setNumber("CANTI_MI", 5);
            movements->post();
        }
        // The claim runs inside a transaction on the same file system and folder, as a posting
        // does.
        store::Transaction tx(fs, dir.path());
        auto claim = documents::claimNumber(*movements, kMovementNumbers, r, isPlaceholder);
        EXPECT_EQ(claim.number, c.number);
        EXPECT_EQ(claim.intoReserved, c.intoReserved);
        if (claim.intoReserved) {
            EXPECT_EQ(movements->recNo(), r.record);
        }
    }
}

// Workstations reserving at once, each through its own process and file system, never get the
// same number and lose none.
TEST(Numbering, WorkstationsReservingAtOnceGetDistinctNumbers)
{
    fixtures::TempDir dir;
    createMovements(dir.path());
    // 4 workers × 15 reservations = 60 records, expected to hold exactly the numbers 1 to 60.
    constexpr int kWorkers = 4, kEach = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWorkers; ++w) {
        // Each child is its own process with its own file system and cursor, so only the lock on
        // disk can keep their reservations apart.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                store::TransactionalFileSystem fs(base::FileSystem::real());
                auto movements = openMovements(fs, dir.path()); // kept open, as a window keeps it
                for (int i = 0; i < kEach; ++i)
                    documents::reserveNumber(fs, dir.path(), *movements, kMovementNumbers,
                                             [w](store::Table& t) { t.setNumber("NALMA_MI", w + 1); });
            } catch (const std::exception& e) {
                std::fprintf(stderr, "workstation %d: %s\n", w, e.what());
                status = 1;
            }
            // _Exit ends the child at once. Returning instead would keep it in the fork loop and
            // in the test runner. Status 1 reports an exception.
            std::_Exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // Every child must be reaped and must have exited normally with 0.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Read back through the plain file system once all children are gone.
    auto movements = openMovements(base::FileSystem::real(), dir.path());
    std::set<std::int64_t> numbers;
    for (movements->first(); !movements->eof(); movements->next())
        numbers.insert(movements->integer("CLDOC_MI"));
    // Sixty records with sixty distinct numbers, the lowest 1 and the highest 60, means no number
    // was duplicated and none was skipped.
    EXPECT_EQ(movements->recordCount(), kWorkers * kEach);
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kWorkers * kEach));
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), kWorkers * kEach);
}

} // namespace
