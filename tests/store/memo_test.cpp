// The .dbt memo file in its dBase III and dBase IV layouts.
#include "base/coding.h"
#include "base/fs.h"
#include "dbf_support.h"
#include "store/dbftable.h"
#include "store/error.h"
#include "store/memo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

using store::Error;
using store::MemoFile;
using store::dbf::MemoLayout;

namespace {

// In a dBase IV memo file each memo starts with an 8-byte prefix that carries its length, so text
// holding 0x1A and NUL bytes reads back unchanged, here with 64-byte blocks.
TEST(Memo, DBase4BlocksCarryLengthAndMayHoldAnyByte)
{
    base::MemoryFileSystem fs;
    MemoFile::create(fs, "/d/t.dbt", MemoLayout::DBase4, "t", 64);
    std::string header = fs.readAll("/d/t.dbt");
    ASSERT_EQ(header.size(), 64u);
    // create writes only the header block; its first 32-bit word is the next free block, 1 for an
    // empty file.
    EXPECT_EQ(base::getU32(header.data()), 1u);
    // The name "t" is stored uppercased and NUL-padded to eight bytes at offset 8.
    EXPECT_EQ(header.substr(8, 8), std::string("T\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(header.substr(16, 4), std::string("\0\0\x02\x01", 4));
    // The block size given to create is stored as a 16-bit value at offset 20, and blockSize
    // reports it after open.
    EXPECT_EQ(base::getU16(header.data() + 20), 64);

    auto memo = MemoFile::open(fs, "/d/t.dbt", MemoLayout::DBase4, true);
    EXPECT_EQ(memo->blockSize(), 64u);
    std::string binary("a\x1A\x1A\0b", 5);
    std::string longer(150, 'z'); // 158 bytes with its prefix: three 64-byte blocks
    // 5 data bytes plus the 8-byte prefix is 13 bytes, one block, so the next memo starts at block
    // 2.
    EXPECT_EQ(memo->write(binary), 1u);
    EXPECT_EQ(memo->write(longer), 2u);
    // longer took blocks 2 to 4, so "fin" gets block 5.
    EXPECT_EQ(memo->write("fin"), 5u);
    EXPECT_EQ(memo->read(1), binary);
    EXPECT_EQ(memo->read(2), longer);
    EXPECT_EQ(memo->read(5), "fin");
    std::string bytes = fs.readAll("/d/t.dbt");
    // The header plus five memo blocks is 6 × 64 = 384 bytes, and the next-free word in the header
    // moves to 6.
    EXPECT_EQ(bytes.size(), 6u * 64);
    EXPECT_EQ(base::getU32(bytes.data()), 6u);
    // Block 1 starts with FF FF 08 00 and then the length 0x0D = 13, which counts the 8 prefix
    // bytes as well as the 5 data bytes.
    EXPECT_EQ(bytes.substr(64, 8), std::string("\xFF\xFF\x08\x00\x0D\x00\x00\x00", 8));
}

// A dBase III memo has no length field: its text runs up to a pair of 0x1A bytes, so a 0x1A inside
// the text cannot be kept.
TEST(Memo, DBase3TextEndsAtDoubleEofMark)
{
    base::MemoryFileSystem fs;
    // With no block size given, the header fills a whole 512-byte block.
    MemoFile::create(fs, "/d/t.dbt", MemoLayout::DBase3, "t");
    EXPECT_EQ(fs.readAll("/d/t.dbt").size(), 512u);
    EXPECT_EQ(fs.readAll("/d/t.dbt")[16], '\x03');
    auto memo = MemoFile::open(fs, "/d/t.dbt", MemoLayout::DBase3, true);
    std::string longText(700, 'q');
    EXPECT_EQ(memo->write("hola"), 1u);
    // 700 bytes plus the two end marks is 702 bytes, two 512-byte blocks (2 and 3), so the next
    // memo gets block 4.
    EXPECT_EQ(memo->write(longText), 2u);
    EXPECT_EQ(memo->write("a\x1A"
                          "b"),
              4u); // 0x1A cannot be stored in a dBase III memo
    EXPECT_EQ(memo->read(1), "hola");
    EXPECT_EQ(memo->read(2), longText);
    // The 0x1A written between 'a' and 'b' reads back as a space.
    EXPECT_EQ(memo->read(4), "a b");
    std::string bytes = fs.readAll("/d/t.dbt");
    EXPECT_EQ(bytes.substr(512, 6), "hola\x1A\x1A");
    // The "a b" memo filled block 4 alone, which leaves block 5 as the next free one.
    EXPECT_EQ(base::getU32(bytes.data()), 5u);
}

// Each case builds a header by hand, puts a single memo at block 1 and checks where reading stops.
TEST(Memo, DBase3EndsWrittenByOtherPrograms)
{
    struct Case
    {
        const char* what;
        std::string block1; // from offset 512 on, to the end of the file
        std::string expected;
    };
    // A lone 0x1A ends the text only when NUL padding or the end of the file follows it. Followed
    // by other data it stays in the text, even as a block's last byte at offset 511. In the last
    // case the pair sits at offsets 4095 and 4096 of the memo.
    const Case cases[] = {
        {"single 0x1A and NUL padding", std::string("texto\x1A\0\0\0", 9) + std::string(503, '\0') + "otro\x1A\x1A",
         "texto"},
        {"single 0x1A at the end of the file", "texto\x1A", "texto"},
        {"no end mark: up to the end of the file", "texto sin fin", "texto sin fin"},
        {"0x1A followed by data is data",
         std::string("a\x1A"
                     "b\x1A\x1A",
                     5),
         "a\x1A"
         "b"},
        {"0x1A as a block's last byte is data", std::string(511, 'x') + "\x1A" + std::string("y\x1A\x1A", 3),
         std::string(511, 'x') + "\x1Ay"},
        {"end mark across a read chunk", std::string(4095, 'k') + "\x1A\x1A", std::string(4095, 'k')},
    };
    for (const Case& c : cases) {
        base::MemoryFileSystem fs;
        std::string header(512, '\0');
        // A next-free value of 2 leaves block 1 as the only memo the header accounts for.
        base::putU32(header.data(), 2);
        fs.writeAll("/d/t.dbt", header + c.block1);
        auto memo = MemoFile::open(fs, "/d/t.dbt", MemoLayout::DBase3, false);
        EXPECT_EQ(memo->read(1), c.expected) << c.what;
    }
}

// A file whose reads are counted.
class CountingFileSystem : public base::MemoryFileSystem
{
public:
    // Every file it opens is wrapped, so each readAt adds the bytes it really returned to
    // bytesRead; writes and the other calls pass through uncounted.
    std::unique_ptr<base::File> open(const std::string& path, base::OpenMode mode) override
    {
        class Counting : public base::File
        {
        public:
            Counting(std::unique_ptr<base::File> inner, std::uint64_t& bytes)
                : m_inner(std::move(inner)), m_bytes(bytes)
            {}
            std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override
            {
                std::size_t got = m_inner->readAt(offset, buffer, n);
                m_bytes += got;
                return got;
            }
            void writeAt(std::uint64_t offset, const void* data, std::size_t n) override
            {
                m_inner->writeAt(offset, data, n);
            }
            std::uint64_t size() override { return m_inner->size(); }
            void truncate(std::uint64_t size) override { m_inner->truncate(size); }
            void flush() override { m_inner->flush(); }

        private:
            std::unique_ptr<base::File> m_inner;
            // This is a reference to the filesystem's counter, so the filesystem must outlive
            // every file it opened.
            std::uint64_t& m_bytes;
        };
        return std::make_unique<Counting>(MemoryFileSystem::open(path, mode), bytesRead);
    }
    // The count adds up over all files and all opens; set it to zero to measure one stretch of
    // work.
    std::uint64_t bytesRead = 0;
};

// A dBase III memo that lost its end mark, with megabytes of file after it: each read stops at
// the longest memo instead of running to the end of the file, and a memo that long is not
// written in the first place.
TEST(Memo, DBase3MemoWithoutEndMarkIsReadToItsLongestLength)
{
    CountingFileSystem fs;
    MemoFile::create(fs, "/d/t.dbt", MemoLayout::DBase3, "t");
    const std::size_t longest = MemoFile::kMaxDBase3Length;
    std::string file = fs.readAll("/d/t.dbt");
    // No 0x1A anywhere past the header, so only the length cap can stop a read.
    file += std::string(3 * longest, 'x'); // block 1 on: no 0x1A anywhere
    fs.writeAll("/d/t.dbt", file);
    auto memo = MemoFile::open(fs, "/d/t.dbt", MemoLayout::DBase3, true);
    // Reset after open, so the reads done while opening are not charged to the three reads below.
    fs.bytesRead = 0;
    for (std::uint32_t block : {1u, 2u, 1000u}) {
        std::string text = memo->read(block);
        EXPECT_EQ(text.size(), longest) << block;
        EXPECT_EQ(text.find_first_not_of('x'), std::string::npos) << block;
    }
    // Each of the three reads may fetch up to 8192 bytes past the longest memo, but none may run
    // on to the end of the file.
    EXPECT_LT(fs.bytesRead, 3 * (longest + 8192));

    // The longest memo, ended, reads back whole; one byte more is refused.
    std::string full(longest, 'y');
    // Written with its end marks, it reads back exactly longest bytes.
    std::uint32_t at = memo->write(full);
    EXPECT_EQ(memo->read(at), full);
    EXPECT_EQ(dbftest::errorKind([&] { memo->write(full + "y"); }), Error::Kind::InvalidOperation);
}

// The header says block 1 is free, but the file is 3 × 512 + 100 = 1636 bytes. The partly filled
// fourth block counts as used, so the new memo goes to block 4 rather than overwriting live data.
TEST(Memo, AppendsAfterTheFileEvenWhenTheHeaderLags)
{
    base::MemoryFileSystem fs;
    std::string bytes(512 * 3 + 100, '\0'); // a last block not filled up, header says block 1
    base::putU32(bytes.data(), 1);
    // In the dBase IV layout the block size is read from offset 20.
    base::putU16(bytes.data() + 20, 512);
    fs.writeAll("/d/t.dbt", bytes);
    auto memo = MemoFile::open(fs, "/d/t.dbt", MemoLayout::DBase4, true);
    EXPECT_EQ(memo->write("nuevo"), 4u);
    EXPECT_EQ(memo->read(4), "nuevo");
}

TEST(Memo, DamagedFilesAndPointers)
{
    base::MemoryFileSystem fs;
    EXPECT_EQ(dbftest::errorKind([&] { MemoFile::open(fs, "/d/no.dbt", MemoLayout::DBase4, false); }),
              Error::Kind::MissingFile);
    // Three bytes is shorter than a header, so open itself fails with Damaged.
    fs.writeAll("/d/short.dbt", "abc");
    EXPECT_EQ(dbftest::errorKind([&] { MemoFile::open(fs, "/d/short.dbt", MemoLayout::DBase4, false); }),
              Error::Kind::Damaged);

    std::string bytes(512 * 2, '\0');
    base::putU16(bytes.data() + 20, 512);
    std::memcpy(bytes.data() + 512, "\xFF\xFF\x08\x00", 4);
    // The memo claims 5000 bytes, but the file holds only 1024.
    base::putU32(bytes.data() + 516, 5000); // longer than the file
    fs.writeAll("/d/t.dbt", bytes);
    auto memo = MemoFile::open(fs, "/d/t.dbt", MemoLayout::DBase4, false);
    EXPECT_EQ(dbftest::errorKind([&] { memo->read(1); }), Error::Kind::Damaged);
    // Block 0 is the header and never a memo.
    EXPECT_EQ(dbftest::errorKind([&] { memo->read(0); }), Error::Kind::Damaged);
    // Block 2 would start at offset 1024, which is exactly the end of the file.
    EXPECT_EQ(dbftest::errorKind([&] { memo->read(2); }), Error::Kind::Damaged);
    EXPECT_EQ(dbftest::errorKind([&] { memo->read(0xFFFFFFFF); }), Error::Kind::Damaged);
    base::putU32(bytes.data() + 516, 4); // shorter than its own prefix
    fs.writeAll("/d/t.dbt", bytes);
    // The file is reopened because it was rewritten after the earlier open; a length of 4 is less
    // than the 8-byte prefix itself.
    EXPECT_EQ(dbftest::errorKind([&] { MemoFile::open(fs, "/d/t.dbt", MemoLayout::DBase4, false)->read(1); }),
              Error::Kind::Damaged);
    bytes[512] = 'x'; // no memo signature
    fs.writeAll("/d/t.dbt", bytes);
    EXPECT_EQ(dbftest::errorKind([&] { MemoFile::open(fs, "/d/t.dbt", MemoLayout::DBase4, false)->read(1); }),
              Error::Kind::Damaged);
}

TEST(Memo, TablePointerBeyondTheMemoFileIsReportedNotRead)
{
    base::MemoryFileSystem fs;
    store::TableDef def;
    def.fields = {{"ID", store::FieldType::Numeric, 4, 0}, {"NOTA", store::FieldType::Memo, 10, 0}};
    auto t = store::createDbfTable(fs, "/d/NOTAS.DBF", def);
    t->append();
    t->setInteger("ID", 1);
    t->setText("NOTA", "válida");
    t->post();
    t->append();
    t->setInteger("ID", 2);
    t->post();
    t->close();
    std::string dbf = fs.readAll("/d/NOTAS.DBF");
    // A 32-byte header, two 32-byte field descriptors and a one-byte terminator give 97. Each
    // record is a 1-byte deletion flag plus 4 + 10 bytes, 15 in all, so the second record starts
    // at 112.
    std::size_t second = 32 + 64 + 1 + 15;
    // Offset 5 skips the flag and the 4-byte ID, so NOTA now points at block 999999.
    dbf.replace(second + 5, 10, "    999999");
    fs.writeAll("/d/NOTAS.DBF", dbf);
    t = store::openDbfTable(fs, "/d/NOTAS.DBF", {});
    EXPECT_EQ(t->text("NOTA"), "válida");
    t->next();
    try {
        t->text("NOTA");
        FAIL() << "read a memo outside the file";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Damaged);
        // The error names the memo file, not just the table.
        EXPECT_NE(std::string(e.what()).find("NOTAS.DBT"), std::string::npos) << e.what();
    }
    // Without its memo file the table still opens; only its memos fail.
    t->close();
    fs.remove("/d/NOTAS.DBT");
    t = store::openDbfTable(fs, "/d/NOTAS.DBF", {});
    EXPECT_EQ(t->integer("ID"), 1);
    EXPECT_EQ(dbftest::errorKind([&] { t->text("NOTA"); }), Error::Kind::MissingFile);
}

} // namespace
