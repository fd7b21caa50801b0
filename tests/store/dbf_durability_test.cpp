// A saved record is in the files when post() returns: another reader of the .dbf, .dbt and .mdx
// (raw bytes, a second index handle, Perl XBase) sees it while the cursor stays open, and a
// process killed right after the post loses nothing. Only a bulk scope holds writes back.
#include "base/coding.h"
#include "base/fs.h"
#include "dbf_support.h"
#include "fixtures/fixtures.h"
#include "store/dbftable.h"
#include "store/mdx.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using store::Error;
using store::FieldType;
using store::Table;

namespace {

const base::FixedClock kClock(base::Date{2024, 6, 1});

store::TableDef clients()
{
    store::TableDef def;
    def.fields = {{"CODIGO", FieldType::Character, 6, 0},
                  {"NOMBRE", FieldType::Character, 20, 0},
                  {"SALDO", FieldType::Numeric, 10, 2},
                  {"NOTAS", FieldType::Memo, 10, 0}};
    def.indexes = {{"CODIGO", "CODIGO", true, false, ""}, {"NOMBRE", "UPPER(NOMBRE)", false, false, ""}};
    return def;
}

constexpr std::size_t kHeaderLength = 32 + 4 * 32 + 1;
constexpr std::size_t kRecordLength = 1 + 6 + 20 + 10 + 10;

// What a reader that shares nothing with the cursor finds in the files.
struct OnDisk
{
    std::uint32_t count = 0;
    std::vector<std::string> records;                         // raw, deletion flag first, as many as the count says
    bool endMark = false;                                     // 0x1A right after them
    std::string memo;                                         // the .dbt, whole
    std::vector<std::pair<std::string, std::uint32_t>> codes; // tag CODIGO, ascending
};

OnDisk readIndependently(const std::string& dbf, const std::string& dbt, const std::string& mdx)
{
    base::FileSystem& fs = base::FileSystem::real();
    OnDisk out;
    std::string bytes = fs.readAll(dbf);
    out.count = base::getU32(bytes.data() + 4);
    for (std::uint32_t i = 0; i < out.count; ++i)
        out.records.push_back(bytes.substr(kHeaderLength + i * kRecordLength, kRecordLength));
    std::size_t end = kHeaderLength + out.count * kRecordLength;
    out.endMark = bytes.size() == end + 1 && bytes[end] == '\x1A';
    out.memo = fs.readAll(dbt);
    auto index = store::MdxFile::open(fs, mdx, true);
    store::MdxTag* tag = index->findTag("CODIGO");
    for (auto e = tag->first(); e; e = tag->next(*e))
        out.codes.emplace_back(e->key, e->recNo);
    tag->check();
    return out;
}

class Durability : public ::testing::Test
{
protected:
    void SetUp() override { store::createDbfTable(m_fs, m_dbf, clients(), kClock)->close(); }
    OnDisk disk() const { return readIndependently(m_dbf, m_dir.file("Clientes.dbt"), m_dir.file("Clientes.mdx")); }

    fixtures::TempDir m_dir;
    base::FileSystem& m_fs = base::FileSystem::real();
    std::string m_dbf = m_dir.file("Clientes.dbf");
};

// Each change, as soon as the call returns and with the cursor still open: the record and its
// count in the .dbf, the memo in the .dbt, the key in the .mdx, and Perl XBase agreeing.
TEST_F(Durability, EveryChangeIsInTheFilesWhenTheCallReturns)
{
    auto t = store::openDbfTable(m_fs, m_dbf, {}, kClock);
    auto write = [&](const std::string& code, const std::string& name, const std::string& notes) {
        t->setText("CODIGO", code);
        t->setText("NOMBRE", name);
        t->setText("NOTAS", notes);
        t->post();
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> records; // code + deletion flag of each record on file
        std::vector<std::pair<std::string, std::uint32_t>> codes;
        const char* memo; // text the .dbt must now hold
    };
    const std::vector<Step> steps = {
        {"append",
         [&] {
             t->append();
             write("A1", "Ana", "primera nota");
         },
         {" A1    "},
         {{"A1    ", 1}},
         "primera nota"},
        {"second append",
         [&] {
             t->append();
             write("B2", "Beto", "segunda nota");
         },
         {" A1    ", " B2    "},
         {{"A1    ", 1}, {"B2    ", 2}},
         "segunda nota"},
        {"edit of the key",
         [&] {
             ASSERT_TRUE(t->goTo(1));
             t->edit();
             write("Z9", "Ana", "nota cambiada");
         },
         {" Z9    ", " B2    "},
         {{"B2    ", 2}, {"Z9    ", 1}},
         "nota cambiada"},
        {"delete",
         [&] {
             ASSERT_TRUE(t->goTo(2));
             t->remove();
         },
         {" Z9    ", "*B2    "},
         {{"B2    ", 2}, {"Z9    ", 1}},
         nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        OnDisk now = disk();
        std::vector<std::string> records;
        for (const std::string& r : now.records)
            records.push_back(r.substr(0, 7));
        EXPECT_EQ(records, step.records);
        EXPECT_TRUE(now.endMark);
        EXPECT_EQ(now.codes, step.codes);
        if (step.memo) {
            EXPECT_NE(now.memo.find(step.memo), std::string::npos);
        }
    }
    if (!dbftest::perlXBaseAvailable())
        GTEST_SKIP() << "Perl XBase is not installed";
    std::string error;
    auto perl = dbftest::readWithPerl(m_dbf, &error);
    ASSERT_TRUE(perl) << error;
    ASSERT_EQ(perl->rows.size(), 2u);
    EXPECT_FALSE(perl->rows[0].deleted);
    EXPECT_EQ(perl->rows[0].values[0], "Z9");
    EXPECT_EQ(perl->rows[0].values[3], "nota cambiada");
    EXPECT_TRUE(perl->rows[1].deleted);
    auto tags = dbftest::walkIndexWithPerl(m_dir.file("Clientes.mdx"), &error);
    ASSERT_TRUE(tags) << error;
    for (const dbftest::PerlTag& tag : *tags)
        EXPECT_EQ(tag.entries.size(), 2u) << tag.name;
}

// kill -9 right after a save: the record, its count and its keys are there for the next program.
TEST_F(Durability, AKilledProcessLosesNoSavedRecord)
{
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto t = store::openDbfTable(m_fs, m_dbf, {}, kClock);
        for (int i = 0; i < 3; ++i) {
            t->append();
            t->setText("CODIGO", "K" + std::to_string(i));
            t->setText("NOMBRE", "Nombre " + std::to_string(i));
            t->setText("NOTAS", "memo " + std::to_string(i));
            t->post();
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto t = store::openDbfTable(m_fs, m_dbf, {"CODIGO"}, kClock);
    EXPECT_EQ(t->recordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t->findKey(std::string("K") + std::to_string(i))) << i;
        EXPECT_EQ(t->text("NOTAS"), "memo " + std::to_string(i));
    }
    t->setTag("NOMBRE");
    EXPECT_TRUE(t->findKey(std::string("NOMBRE 2")));
}

// Inside a bulk scope appends wait in the buffer and the index is held; the end of the scope
// writes them all. A post through another cursor of the file is saved at once all the same.
TEST_F(Durability, ABulkScopeHoldsWritesUntilItEnds)
{
    auto t = store::openDbfTable(m_fs, m_dbf, {}, kClock);
    {
        store::BulkLoad bulk(*t);
        for (int i = 0; i < 20; ++i) {
            t->append();
            t->setText("CODIGO", "B" + std::to_string(i));
            t->post();
        }
        OnDisk held = disk();
        EXPECT_EQ(held.count, 0u);
        EXPECT_TRUE(held.codes.empty());

        auto other = store::openDbfTable(m_fs, m_dbf, {}, kClock);
        other->append();
        other->setText("CODIGO", "OTRO");
        other->post();
        OnDisk saved = disk();
        EXPECT_EQ(saved.count, 21u);
        EXPECT_EQ(saved.codes.size(), 21u);

        t->append(); // held again
        t->setText("CODIGO", "ULTIMO");
        t->post();
        EXPECT_EQ(disk().count, 21u);
        bulk.finish();
    }
    OnDisk done = disk();
    EXPECT_EQ(done.count, 22u);
    EXPECT_EQ(done.codes.size(), 22u);
    EXPECT_TRUE(done.endMark);
}

} // namespace
