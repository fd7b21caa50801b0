// Golden formats: every tests/formats/cases/<case>.fmt runs in preview over the sample document
// and must leave exactly the records (and messages) of <case>.expected.
//
// Comment lines of a case set up its run: "# lineas: N" gives the document N lines (2 by
// default); each "# dato: TEXT" answers one data-entry dialog. Set KALDEX_UPDATE_GOLDEN=1 to
// rewrite the expected files after a deliberate change, then read the difference.
#include "formatfixture.h"

#include "base/fs.h"
#include "config/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

const std::string kCases = std::string(KALDEX_SOURCE_DIR) + "/tests/formats/cases";

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kCases))
        if (entry.path().extension() == ".fmt")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> meaningfulLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (!l.empty() && l[0] != '#')
            out.push_back(l);
    return out;
}

// Runs one case and returns its outcome in the expected file's form.
std::vector<std::string> runCase(const std::string& name)
{
    auto& disk = base::FileSystem::real();
    auto format = config::readTextLines(disk, kCases + "/" + name + ".fmt");
    if (!format)
        throw std::runtime_error("no case " + name);

    formats_test::FormatFixture f;
    int lines = 2;
    for (const std::string& l : *format) {
        if (l.rfind("# lineas: ", 0) == 0)
            lines = std::stoi(l.substr(10));
        if (l.rfind("# dato: ", 0) == 0)
            f.ui.dataAnswers.push_back(l.substr(8));
    }
    f.lines.reset(); // an open table cannot be created again
    f.lines = formats_test::sampleLines(f.fs, lines);
    f.fs.writeAll(f.formatFile, disk.readAll(kCases + "/" + name + ".fmt"));
    f.interpreter.preview(*f.header, *f.lines, f.formatFile);

    std::string bytes = f.fs.readAll("/prog/tempo/format.tmp");
    std::vector<std::string> out;
    auto records = formats::readPreviewFile(f.fs, "/prog/tempo/format.tmp");
    EXPECT_EQ(bytes.size(), records.size() * formats::kPreviewRecordSize) << name;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Every byte is accounted for: reserved bytes and slot padding are zero.
        EXPECT_EQ(records[i].encode(), bytes.substr(i * formats::kPreviewRecordSize, formats::kPreviewRecordSize))
            << name << " record " << i;
        out.push_back(formats_test::describe(records[i]));
    }
    for (const std::string& m : f.ui.messages)
        out.push_back("mensaje: " + m);
    EXPECT_TRUE(f.ui.allAnswersUsed()) << name;
    return out;
}

TEST(GoldenFormats, EveryCaseLeavesItsExpectedRecords)
{
    auto names = caseNames();
    ASSERT_FALSE(names.empty());
    bool update = std::getenv("KALDEX_UPDATE_GOLDEN") != nullptr;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<std::string> actual = runCase(name);
        std::string expectedPath = kCases + "/" + name + ".expected";
        if (update) {
            std::vector<std::string> header = {"# Preview records of " + name + ".fmt: page x,y font size colour text",
                                               "# [number pattern]; images: page image x1,y1 x2,y2 colour file."};
            header.insert(header.end(), actual.begin(), actual.end());
            std::string text;
            for (const std::string& l : header)
                text += l + "\n";
            base::FileSystem::real().writeAll(expectedPath, text);
            continue;
        }
        auto expected = config::readTextLines(base::FileSystem::real(), expectedPath);
        ASSERT_TRUE(expected) << "missing " << expectedPath;
        EXPECT_EQ(actual, meaningfulLines(*expected));
    }
}

} // namespace
