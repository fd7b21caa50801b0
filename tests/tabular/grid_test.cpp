// Exports are what leaves the program for a spreadsheet: the numbers must arrive as numbers and
// the dates as dates, or the person's sums and sorts silently go wrong.
#include "base/date.h"
#include "base/error.h"
#include "tabular/grid.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each row tests one conversion case: a tab inside a text cell, a negative number and an empty
// date, a comma-grouped number with a day that does not exist (February 31st), and a row with only
// one of the three cells.
tabular::Grid sample()
{
    tabular::Grid g;
    g.columns = {
        {"Cliente", tabular::Kind::Text}, {"Importe", tabular::Kind::Number, 2}, {"Fecha", tabular::Kind::Date}};
    g.rows = {{"Ferretería\tEl Clavo", "1234.5", "2026-12-13"},
              {"Sin fecha", "-0.25", ""},
              {"Mal dato", "1,234.50", "2026-02-31"},
              {"Corta"}};
    return g;
}

// Returns an empty string both when the archive cannot be opened and when the entry is missing, so
// callers treat empty as absent. The read loop stops when zip_fread returns zero at the end or a
// negative value on error.
std::string readEntry(const std::string& archive, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    std::string out;
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<std::size_t>(n));
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

class TabularTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time apart. Clearing
        // the folder first removes anything left by an earlier run that got the same id.
        dir = fs::temp_directory_path() / ("tabular-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(TabularTest, TsvKeepsOneLinePerRowAndPadsShortRows)
{
    std::ostringstream out;
    tabular::writeTsv(sample(), out);
    // The tab inside the first cell comes out as a space, so each line still splits into three
    // fields. The one-cell row is padded with empty fields.
    EXPECT_EQ(out.str(), "Cliente\tImporte\tFecha\n"
                         "Ferretería El Clavo\t1234.5\t2026-12-13\n"
                         "Sin fecha\t-0.25\t\n"
                         "Mal dato\t1,234.50\t2026-02-31\n"
                         "Corta\t\t\n");
}

TEST_F(TabularTest, XlsxStoresTypedNumbersAndDatesAndKeepsUnparsableText)
{
    const std::string path = (dir / "reporte.xlsx").string();
    tabular::writeXlsx(sample(), path, "Ventas");
    const std::string sheet = readEntry(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.empty());
    EXPECT_NE(readEntry(path, "xl/workbook.xml").find("name=\"Ventas\""), std::string::npos);
    // Typed cells carry their value; a shared string would have t="s".
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="B2" s="\d+"><v>1234.5</v></c>)")));
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="B3" s="\d+"><v>-0.25</v></c>)")));
    // A date cell is expected to hold the day count from base::dayCount as a plain number.
    const long serial = base::dayCount(base::Date{2026, 12, 13});
    EXPECT_TRUE(
        std::regex_search(sheet, std::regex("<c r=\"C2\" s=\"\\d+\"><v>" + std::to_string(serial) + "</v></c>")));
    // A blank date leaves no cell; what does not parse stays as text instead of vanishing.
    EXPECT_EQ(sheet.find("r=\"C3\""), std::string::npos);
    // Row 4's values that cannot be parsed fall back to shared-string cells, whose text the next
    // check finds in sharedStrings.xml.
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="B4" t="s"><v>\d+</v></c>)")));
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="C4" t="s"><v>\d+</v></c>)")));
    const std::string strings = readEntry(path, "xl/sharedStrings.xml");
    EXPECT_NE(strings.find("1,234.50"), std::string::npos);
    EXPECT_NE(strings.find("Ferretería"), std::string::npos);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(TabularTest, AFailedExportLeavesThePreviousFileAndNoLeftovers)
{
    const std::string path = (dir / "previo.tsv").string();
    {
        std::ofstream(path) << "anterior\n";
    }
    // A folder where the temporary file must go makes both writers fail before the rename.
    fs::create_directories(path + ".tmp/x");
    EXPECT_THROW(tabular::writeTsvFile(sample(), path), base::IoError);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "anterior");

    EXPECT_THROW(tabular::writeXlsx(sample(), (dir / "no" / "existe.xlsx").string()), base::IoError);
    // The writer must not create missing parent folders.
    EXPECT_FALSE(fs::exists(dir / "no"));

    fs::remove_all(path + ".tmp");
    tabular::writeTsvFile(sample(), path);
    // std::ws skips any leading whitespace before the header line is read.
    std::getline(std::ifstream(path) >> std::ws, line);
    EXPECT_EQ(line, "Cliente\tImporte\tFecha");
}

} // namespace
