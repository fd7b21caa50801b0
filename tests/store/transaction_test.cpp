// All or nothing: whatever write, sync, truncation or removal fails during a change of several
// tables, the company's files end exactly as before the change or exactly as after it, once the
// next open has rolled back what the failure left.
#include "base/clock.h"
#include "base/fs.h"
#include "fixtures/faults.h"
#include "fixtures/fixtures.h"
#include "store/dbftable.h"
#include "store/error.h"
#include "store/transaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const base::FixedClock kClock{base::Date{2026, 12, 13}};

store::IndexDef tag(const char* name, const char* expression, bool unique = false)
{
    store::IndexDef def;
    def.tag = name;
    def.expression = expression;
    def.unique = unique;
    return def;
}

store::TableDef productsDef()
{
    store::TableDef def;
    def.fields = {{"CLPRO_I", store::FieldType::Character, 10, 0},
                  {"EXIST_I", store::FieldType::Numeric, 12, 2},
                  {"NOTAS_I", store::FieldType::Memo, 10, 0}};
    def.indexes = {tag("ICLAPRO", "CLPRO_I", true)};
    return def;
}

store::TableDef movementsDef()
{
    store::TableDef def;
    def.fields = {{"CLDOC_MI", store::FieldType::Numeric, 10, 0},
                  {"CLPRO_MI", store::FieldType::Character, 10, 0},
                  {"CANTI_MI", store::FieldType::Numeric, 12, 2}};
    def.indexes = {tag("CLDOC_MI", "CLDOC_MI"), tag("CLPRO_MI", "CLPRO_MI")};
    return def;
}

std::string productKey(int i)
{
    return "P" + std::to_string(1000 + i);
}

void makeCompany(const std::string& folder)
{
    base::FileSystem& fs = base::FileSystem::real();
    auto products = store::createDbfTable(fs, folder + "/Inventa.dbf", productsDef(), kClock);
    for (int i = 0; i < 40; ++i) {
        products->append();
        products->setText("CLPRO_I", productKey(i));
        products->setNumber("EXIST_I", 100);
        products->setText("NOTAS_I", "alta");
        products->post();
    }
    products->close();
    store::createDbfTable(fs, folder + "/Movinv.dbf", movementsDef(), kClock)->close();
}

// A posting in miniature: five movement lines, each taking stock from its product and noting it
// in the product's memo.
void post(base::FileSystem& fs, const std::string& folder)
{
    store::Transaction tx(fs, folder);
    auto products = store::openDbfTable(fs, folder + "/Inventa.dbf", {"ICLAPRO"}, kClock);
    auto movements = store::openDbfTable(fs, folder + "/Movinv.dbf", {"CLDOC_MI"}, kClock);
    for (int line = 0; line < 5; ++line) {
        int product = line * 7 % 40;
        movements->append();
        movements->setNumber("CLDOC_MI", 77);
        movements->setText("CLPRO_MI", productKey(product));
        movements->setNumber("CANTI_MI", line + 1);
        movements->post();
        ASSERT_TRUE(products->findKey(store::Value(productKey(product))));
        products->edit();
        products->setNumber("EXIST_I", products->number("EXIST_I") - (line + 1));
        products->setText("NOTAS_I", "salida documento 77 linea " + std::to_string(line));
        products->post();
    }
    products->close();
    movements->close();
    tx.commit();
}

auto snapshot(const std::string& folder)
{
    return fixtures::folderSnapshot(folder);
}

} // namespace

TEST(Transaction, HeldWritesReachTheFilesOnlyAtCommit)
{
    fixtures::TempDir dir;
    base::FileSystem& real = base::FileSystem::real();
    store::TransactionalFileSystem fs(real);
    fixtures::writeFile(dir.file("a.bin"), "0123456789");

    auto file = fs.open(dir.file("a.bin"), base::OpenMode::ReadWrite);
    fs.begin(dir.path());
    file->writeAt(8, "XYZ", 3);
    file->writeAt(2, "ab", 2);
    file->writeAt(3, "cd", 2); // overlaps the previous write
    std::string seen(11, '?');
    ASSERT_EQ(file->readAt(0, seen.data(), 20), 11u);
    EXPECT_EQ(seen, "01acd567XYZ");
    EXPECT_EQ(file->size(), 11u);
    EXPECT_EQ(fixtures::readFile(dir.file("a.bin")), "0123456789");

    auto created = fs.open(dir.file("b.bin"), base::OpenMode::Create);
    created->writeAt(0, "new", 3);
    fs.abort();
    EXPECT_EQ(fixtures::readFile(dir.file("a.bin")), "0123456789");
    EXPECT_FALSE(real.exists(dir.file("b.bin"))) << "a file made by an abandoned transaction stays";

    fs.begin(dir.path());
    file->writeAt(2, "ab", 2);
    file->truncate(6);
    file->writeAt(7, "!", 1); // past the cut: the gap reads as zeros
    fs.commit();
    EXPECT_EQ(fixtures::readFile(dir.file("a.bin")), std::string("01ab45\0!", 8));
    EXPECT_FALSE(real.exists(dir.file(store::kJournalName)));
}

TEST(Transaction, AFailureAnywhereLeavesTheCompanyAsBeforeOrAsAfter)
{
    fixtures::TempDir dir;
    const std::string base = dir.file("base");
    std::filesystem::create_directories(base);
    makeCompany(base);
    auto sweep =
        fixtures::sweepFaults(base, dir.path(), [](base::FileSystem& fs, const std::string& folder, const auto& arm) {
            arm();
            post(fs, folder);
        });
    EXPECT_GT(sweep.asBefore, 3);
    EXPECT_GE(sweep.asAfter, 1);
}

TEST(Transaction, AJournalLeftByADeadProcessIsRolledBackAtTheNextOpen)
{
    fixtures::TempDir dir;
    makeCompany(dir.path());
    const auto before = snapshot(dir.path());

    // The process dies after the journal and part of the changes reached the disk: every change
    // after the journal's own fails, and nothing can put the originals back.
    // A commit's first changes are the journal's write, its sync and the folder's sync; two table
    // writes get through after them.
    const int journalDone = 3;
    base::FaultFileSystem faults(base::FileSystem::real());
    faults.failChangesAfter(journalDone + 2);
    {
        store::TransactionalFileSystem fs(faults);
        EXPECT_ANY_THROW(post(fs, dir.path()));
    }
    ASSERT_TRUE(base::FileSystem::real().exists(dir.file(store::kJournalName)));
    EXPECT_NE(snapshot(dir.path()), before);

    EXPECT_TRUE(store::recoverJournal(base::FileSystem::real(), dir.path()));
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_FALSE(store::recoverJournal(base::FileSystem::real(), dir.path()));

    // The same failure in a process that goes on: its next transaction rolls the journal back
    // before it writes one of its own.
    {
        base::FaultFileSystem again(base::FileSystem::real());
        store::TransactionalFileSystem fs(again);
        again.failChangesAfter(journalDone + 2);
        EXPECT_ANY_THROW(post(fs, dir.path()));
        ASSERT_TRUE(base::FileSystem::real().exists(dir.file(store::kJournalName)));
        again.failChangesAfter(-1);
        fs.begin(dir.path());
        EXPECT_FALSE(base::FileSystem::real().exists(dir.file(store::kJournalName)));
        EXPECT_EQ(snapshot(dir.path()), before);
        fs.abort();
    }

    // A torn journal (its end never written) means nothing was touched: it is only removed.
    fixtures::writeFile(dir.file(store::kJournalName), "KXJ1\x01\x00\x00\x00garbage");
    EXPECT_FALSE(store::recoverJournal(base::FileSystem::real(), dir.path()));
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(Transaction, AFileCreatedByAProcessThatDiedBeforeItsCommitIsRemovedAtTheNextOpen)
{
    fixtures::TempDir dir;
    auto& real = base::FileSystem::real();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        store::TransactionalFileSystem fs(real);
        fs.begin(dir.path());
        auto file = fs.open(dir.file("nuevo.dbf"), base::OpenMode::Create);
        file->writeAt(0, "encabezado", 10); // held, never committed
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(real.exists(dir.file("nuevo.dbf")));
    EXPECT_EQ(fixtures::readFile(dir.file("nuevo.dbf")), "");

    EXPECT_TRUE(store::recoverJournal(real, dir.path()));
    EXPECT_FALSE(real.exists(dir.file("nuevo.dbf")));
    EXPECT_FALSE(real.exists(dir.file(store::kCreationsName)));

    // A committed creation, or an abandoned one, leaves no list behind and nothing to undo.
    {
        store::TransactionalFileSystem fs(real);
        fs.begin(dir.path());
        fs.open(dir.file("nuevo.dbf"), base::OpenMode::Create)->writeAt(0, "encabezado", 10);
        fs.commit();
        fs.begin(dir.path());
        fs.open(dir.file("otro.dbf"), base::OpenMode::Create)->writeAt(0, "x", 1);
        fs.abort();
    }
    EXPECT_FALSE(real.exists(dir.file(store::kCreationsName)));
    EXPECT_FALSE(real.exists(dir.file("otro.dbf")));
    EXPECT_FALSE(store::recoverJournal(real, dir.path()));
    EXPECT_EQ(fixtures::readFile(dir.file("nuevo.dbf")), "encabezado");
}

TEST(Transaction, WorkstationsPostingAtOnceTakeDistinctNumbersAndLoseNoUpdate)
{
    fixtures::TempDir dir;
    base::FileSystem& real = base::FileSystem::real();
    {
        store::TableDef counter;
        counter.fields = {{"ULTIM_N", store::FieldType::Numeric, 10, 0}};
        auto t = store::createDbfTable(real, dir.file("Numeros.dbf"), counter, kClock);
        t->append();
        t->setNumber("ULTIM_N", 0);
        t->post();
        store::TableDef docs;
        docs.fields = {{"CLDOC_F", store::FieldType::Numeric, 10, 0}, {"PROCE_F", store::FieldType::Numeric, 4, 0}};
        docs.indexes = {tag("INUMENC", "CLDOC_F", true)};
        store::createDbfTable(real, dir.file("Facturae.dbf"), docs, kClock)->close();
    }
    constexpr int kWorkers = 4, kEach = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWorkers; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                store::TransactionalFileSystem fs(base::FileSystem::real());
                for (int i = 0; i < kEach; ++i) {
                    store::Transaction tx(fs, dir.path());
                    auto numbers = store::openDbfTable(fs, dir.file("Numeros.dbf"), {}, kClock);
                    auto docs = store::openDbfTable(fs, dir.file("Facturae.dbf"), {"INUMENC"}, kClock);
                    numbers->first();
                    double next = numbers->number("ULTIM_N") + 1;
                    numbers->edit();
                    numbers->setNumber("ULTIM_N", next);
                    numbers->post();
                    docs->append();
                    docs->setNumber("CLDOC_F", next);
                    docs->setNumber("PROCE_F", w);
                    docs->post();
                    numbers->close();
                    docs->close();
                    tx.commit();
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "worker %d: %s\n", w, e.what());
                status = 1;
            }
            std::_Exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto numbers = store::openDbfTable(real, dir.file("Numeros.dbf"), {}, kClock);
    numbers->first();
    EXPECT_EQ(numbers->number("ULTIM_N"), kWorkers * kEach);
    auto docs = store::openDbfTable(real, dir.file("Facturae.dbf"), {"INUMENC"}, kClock);
    int expected = 1;
    for (docs->first(); !docs->eof(); docs->next())
        EXPECT_EQ(docs->number("CLDOC_F"), expected++);
    EXPECT_EQ(expected - 1, kWorkers * kEach);
}

TEST(Transaction, TablesKeptOpenForgetAnAbandonedChange)
{
    fixtures::TempDir dir;
    makeCompany(dir.path());
    const auto before = snapshot(dir.path());
    store::TransactionalFileSystem fs(base::FileSystem::real());
    // As a window keeps them: opened once, outside any transaction.
    auto products = store::openDbfTable(fs, dir.file("Inventa.dbf"), {"ICLAPRO"}, kClock);
    auto movements = store::openDbfTable(fs, dir.file("Movinv.dbf"), {"CLDOC_MI"}, kClock);
    {
        store::Transaction tx(fs, dir.path());
        movements->append();
        movements->setNumber("CLDOC_MI", 5);
        movements->setText("CLPRO_MI", productKey(3));
        movements->post();
        ASSERT_TRUE(products->findKey(store::Value(productKey(3))));
        products->edit();
        products->setNumber("EXIST_I", 1);
        products->setText("NOTAS_I", "nunca");
        products->post();
        EXPECT_EQ(movements->recordCount(), 1);
        // No commit: a later step failed.
    }
    EXPECT_EQ(movements->recordCount(), 0);
    EXPECT_FALSE(movements->findKey(store::Value(5.0)));
    ASSERT_TRUE(products->findKey(store::Value(productKey(3))));
    EXPECT_EQ(products->number("EXIST_I"), 100);
    EXPECT_EQ(products->text("NOTAS_I"), "alta");

    // The next change starts from the files as they are, not from the forgotten one.
    {
        store::Transaction tx(fs, dir.path());
        movements->append();
        movements->setNumber("CLDOC_MI", 6);
        movements->setText("CLPRO_MI", productKey(3));
        movements->post();
        tx.commit();
    }
    products->close();
    movements->close();
    auto check = store::openDbfTable(base::FileSystem::real(), dir.file("Movinv.dbf"), {"CLPRO_MI"}, kClock);
    EXPECT_EQ(check->recordCount(), 1);
    ASSERT_TRUE(check->findKey(store::Value(productKey(3))));
    EXPECT_EQ(check->number("CLDOC_MI"), 6);
    EXPECT_EQ(snapshot(dir.path()).at("Inventa.dbf"), before.at("Inventa.dbf"));
}

// Another dBase program updating an index or a memo holds the lock at byte 0xEFFFFFFE of that
// file: while it does, our commit waits and then gives up with the company as before; once it
// lets go the same change goes through.
TEST(Transaction, ACommitWaitsForAnotherProgramUpdatingTheIndexOrTheMemo)
{
    for (const char* busy : {"Movinv.mdx", "Inventa.dbt"}) {
        SCOPED_TRACE(busy);
        fixtures::TempDir dir;
        makeCompany(dir.path());
        const auto before = snapshot(dir.path());
        auto other = base::FileSystem::real().open(dir.file(busy), base::OpenMode::ReadWrite);
        ASSERT_TRUE(other->tryLockRange(0xEFFFFFFEull, 1));
        store::TransactionalFileSystem fs(base::FileSystem::real());
        try {
            post(fs, dir.path());
            ADD_FAILURE() << "the commit went on under the other program's lock";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Locked);
            EXPECT_NE(std::string(e.what()).find(busy), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(dir.path()), before);
        other->unlockRange(0xEFFFFFFEull, 1);
        post(fs, dir.path());
        EXPECT_NE(snapshot(dir.path()), before);
        // Our commit let its own locks go: the other program gets them again.
        EXPECT_TRUE(other->tryLockRange(0xEFFFFFFEull, 1));
    }
}
