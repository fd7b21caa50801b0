// A bulk rewrite marks its table (the header's incomplete byte) so that a process dying halfway
// leaves a table whose tags are rebuilt at the next open instead of answering from a partial index.
#include "base/clock.h"
#include "base/fs.h"
#include "dbf_support.h"
#include "fixtures/fixtures.h"
#include "store/dbftable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const base::FixedClock kClock{base::Date{2026, 12, 13}};

// Two tags, one on the invoice number and one on the customer code; both must be rebuilt after an
// interrupted rewrite.
store::TableDef invoicesDef()
{
    store::TableDef def;
    def.fields = {{"CLDOC_F", store::FieldType::Numeric, 10, 0}, {"CLCLI_F", store::FieldType::Character, 8, 0}};
    store::IndexDef number;
    number.tag = "INUMENC";
    number.expression = "CLDOC_F";
    store::IndexDef customer;
    customer.tag = "ICLIENTE";
    customer.expression = "CLCLI_F";
    def.indexes = {number, customer};
    return def;
}

void appendInvoices(store::Table& t, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        t.append();
        t.setNumber("CLDOC_F", i);
        // i % 97 repeats a customer code every 97 invoices, so ICLIENTE holds duplicate keys.
        t.setText("CLCLI_F", "C" + std::to_string(i % 97));
        t.post();
    }
}

char incompleteByte(const std::string& path)
{
    // Byte 14 of the table header is the incomplete mark; at throws if the file is shorter than 15
    // bytes.
    return fixtures::readFile(path).at(14);
}

// Every tag walks exactly the table's records, in key order.
void expectTagsWalkTheTable(store::Table& t)
{
    const std::int64_t records = t.recordCount();
    for (const std::string& tag : t.indexNames()) {
        SCOPED_TRACE(tag);
        t.setTag(tag);
        std::int64_t walked = 0;
        std::string previous;
        for (t.first(); !t.eof(); t.next()) {
            // Adding 1e9 gives decimal strings of equal width, so string order follows number
            // order: 21 gives "1000000021", which sorts before 8020's "1000008020".
            std::string key = tag == "INUMENC" ? std::to_string(static_cast<long>(t.number("CLDOC_F")) + 1000000000L)
                                               : t.text("CLCLI_F");
            // Less-or-equal rather than less, because keys may repeat.
            EXPECT_LE(previous, key);
            previous = key;
            ++walked;
        }
        // Matching recordCount shows that no record is missing from the tag or listed twice.
        EXPECT_EQ(walked, records);
    }
}

// Runs `work` in a child process; `work` ends by killing it (see killHere) while its tables are open.
void inDyingChild(const std::function<void()>& work)
{
    // The child ends with code 3 if work throws and 4 if work returns without the kill; _Exit
    // skips destructors and test teardown there. The parent accepts only death by a signal.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            work();
        } catch (...) {
            std::_Exit(3);
        }
        std::_Exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not get as far as its kill";
}

// SIGKILL cannot be caught, so no destructor runs and nothing clears the mark.
void killHere()
{
    ::kill(::getpid(), SIGKILL);
}

} // namespace

TEST(RewriteMark, ABulkLoadKilledHalfwayHasItsTagsRebuiltAtTheNextOpen)
{
    fixtures::TempDir dir;
    base::FileSystem& fs = base::FileSystem::real();
    const std::string path = dir.file("Facturae.dbf");
    {
        auto t = store::createDbfTable(fs, path, invoicesDef(), kClock);
        appendInvoices(*t, 1, 10);
        // A bulk that ends leaves no mark behind.
        {
            store::BulkLoad bulk(*t);
            appendInvoices(*t, 11, 10);
            // BulkLoad sets the mark while it is alive, and its destructor clears it.
            EXPECT_EQ(incompleteByte(path), 1) << "the mark must be on disk while the bulk runs";
        }
        EXPECT_EQ(incompleteByte(path), 0);
        // pack rewrites the table but leaves the byte at 0 once it finishes.
        t->pack();
        EXPECT_EQ(incompleteByte(path), 0);
    }

    inDyingChild([&] {
        auto t = store::openDbfTable(fs, path, {}, kClock);
        // beginBulk with no matching end, so only the kill stops the bulk.
        t->beginBulk();
        appendInvoices(*t, 21, 8000); // more than the record buffer holds: part reaches the file
        killHere();
    });
    // The dead child left the mark on disk.
    ASSERT_EQ(incompleteByte(path), 1);

    // A reader opening it repairs it, and so sees every record the header counts in every tag.
    auto t = store::openDbfTable(fs, path, store::OpenOptions{.tag = {}, .readOnly = true}, kClock);
    // The repair clears the mark even on a read-only open.
    EXPECT_EQ(incompleteByte(path), 0);
    // The 20 records written before the child must be there; records the child appended may or may
    // not be counted.
    EXPECT_GE(t->recordCount(), 20);
    expectTagsWalkTheTable(*t);
    t->close();

    if (dbftest::perlXBaseAvailable()) {
        auto perl = dbftest::readWithPerl(path);
        ASSERT_TRUE(perl);
        auto reopened = store::openDbfTable(fs, path, {}, kClock);
        // An empty string means the two readers agree.
        EXPECT_EQ(dbftest::compareWithPerl(*reopened, *perl), "");
        auto tags = dbftest::walkIndexWithPerl(dir.file("Facturae.mdx"));
        ASSERT_TRUE(tags);
        for (const auto& tag : *tags)
            EXPECT_EQ(static_cast<std::int64_t>(tag.entries.size()), reopened->recordCount()) << tag.name;
    }
}

TEST(RewriteMark, ATableBeingRewrittenElsewhereIsRefusedNotRepairedUnderItsWriter)
{
    fixtures::TempDir dir;
    base::FileSystem& fs = base::FileSystem::real();
    const std::string path = dir.file("Facturae.dbf");
    {
        auto t = store::createDbfTable(fs, path, invoicesDef(), kClock);
        appendInvoices(*t, 1, 10);
    }
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int status = 0;
        try {
            auto t = store::openDbfTable(fs, path, {}, kClock);
            // The bulk stays open across the handshake, so the mark is on disk while the parent
            // tries to open the table.
            store::BulkLoad bulk(*t);
            appendInvoices(*t, 11, 100);
            char c = 'r';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(done[0], &c, 1); // until the other process has tried
        } catch (...) {
            status = 1;
        }
        std::_Exit(status);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    std::string message;
    // The open is refused as Locked rather than taken for a crash leftover and rebuilt under its
    // writer.
    EXPECT_EQ(dbftest::errorKind([&] { store::openDbfTable(fs, path, {}, kClock); }, &message),
              store::Error::Kind::Locked);
    EXPECT_NE(message.find("a medio reescribir"), std::string::npos) << message;
    (void)!::write(done[1], &c, 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child exits cleanly only after its BulkLoad ends, which clears the mark.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto t = store::openDbfTable(fs, path, {}, kClock);
    // 10 records from before plus the child's 100.
    EXPECT_EQ(t->recordCount(), 110);
    expectTagsWalkTheTable(*t);
    EXPECT_EQ(incompleteByte(path), 0);
}
