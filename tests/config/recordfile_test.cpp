/*
 * Checks RecordFile, which treats a file as fixed-size records on a FileSystem. count covers whole
 * records only, and reads and writes are checked against it. An append starts at the end of the
 * last whole record.
 */
#include "config/recordfile.h"

#include "base/error.h"
#include "base/fs.h"

#include <gtest/gtest.h>

#include <stdexcept>

using config::RecordFile;

TEST(RecordFile, WholeRecordsOnlyAndBoundsChecked)
{
    base::MemoryFileSystem fs;
    // With width 4, these 10 bytes give count 2, while byteSize still reports all 10.
    fs.writeAll("/f", "AAAABBBBCC"); // two records of 4 and a partial one
    RecordFile file(fs, "/f", 4, base::OpenMode::ReadWrite);
    EXPECT_EQ(file.count(), 2);
    EXPECT_EQ(file.byteSize(), 10u);
    EXPECT_EQ(file.read(1), "BBBB");
    EXPECT_THROW(file.read(2), base::IoError);
    EXPECT_THROW(file.read(-1), base::IoError);

    // The partial record is overwritten by the next whole one.
    file.append("CCCC");
    EXPECT_EQ(fs.readAll("/f"), "AAAABBBBCCCC");
    file.write(0, "aaaa");
    EXPECT_EQ(file.read(0), "aaaa");
    // Index 4 is past the three records, and a value longer than the width is refused; the final
    // read shows neither call changed a byte.
    EXPECT_THROW(file.write(4, "DDDD"), base::IoError);
    EXPECT_THROW(file.write(1, "too long"), std::invalid_argument);
    EXPECT_EQ(fs.readAll("/f"), "aaaaBBBBCCCC");
}

TEST(RecordFile, OpeningAMissingFileFails)
{
    base::MemoryFileSystem fs;
    // Read mode needs an existing file, while Create mode starts an empty one.
    EXPECT_THROW(RecordFile(fs, "/none", 4, base::OpenMode::Read), base::IoError);
    RecordFile created(fs, "/new", 4, base::OpenMode::Create);
    EXPECT_EQ(created.count(), 0);
}
