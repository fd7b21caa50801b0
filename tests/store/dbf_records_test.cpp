// The record cache under another workstation's writes: a block read while the file ended sooner
// (another process appending, or a commit rewriting the tail) must not poison later reads.
#include "base/fs.h"
#include "store/dbfrecords.h"
#include "store/error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::size_t kHeader = 33;
constexpr std::size_t kRecord = 10;

std::string record(char c)
{
    return std::string(1, ' ') + std::string(kRecord - 1, c);
}

TEST(RecordCache, AShortBlockIsReadAgainOnceTheFileHasGrown)
{
    base::MemoryFileSystem fs;
    auto file = fs.open("/t.dbf", base::OpenMode::Create);
    const std::string header(kHeader, '\0');
    file->writeAt(0, header.data(), header.size());
    const std::string first = record('A');
    file->writeAt(kHeader, first.data(), first.size());

    // The count already names two records: the header reached the disk before the second record
    // did, or this reader met the file in the middle of another workstation's commit.
    store::dbf::RecordFile records(*file, kHeader, kRecord, 2, "t.dbf");
    std::string out(kRecord, '\0');
    records.read(1, out.data());
    EXPECT_EQ(out, first);
    EXPECT_THROW(records.read(2, out.data()), store::Error);

    const std::string second = record('B');
    file->writeAt(kHeader + kRecord, second.data(), second.size());
    records.read(2, out.data());
    EXPECT_EQ(out, second);
    records.read(1, out.data());
    EXPECT_EQ(out, first);
}

} // namespace
