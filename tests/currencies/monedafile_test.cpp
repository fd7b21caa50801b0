// The currency file's bytes, as other installations have them, and what the other windows read
// from it.
#include "currencies/monedafile.h"

#include "base/fs.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace currencies;

namespace {

CurrencyRecord dollar()
{
    return {"DLLS", "17.235", "DÓLAR", "DE DÓLARES", "DÓLARES", "USD", "US$"};
}

// The short string at `offset`: its length byte and its characters.
std::string slot(const std::string& bytes, std::size_t offset)
{
    return bytes.substr(offset + 1, static_cast<unsigned char>(bytes[offset]));
}

} // namespace

TEST(CurrencyRecord, EveryFieldSitsAtItsOffsetAsAWindows1252ShortString)
{
    std::string bytes = encodeCurrency(dollar());
    ASSERT_EQ(bytes.size(), 157u);
    EXPECT_EQ(slot(bytes, 0), "DLLS");
    EXPECT_EQ(slot(bytes, 16), "17.235");
    EXPECT_EQ(slot(bytes, 27), "D\xD3LAR");
    EXPECT_EQ(slot(bytes, 58), "DE D\xD3LARES");
    EXPECT_EQ(slot(bytes, 89), "D\xD3LARES");
    EXPECT_EQ(slot(bytes, 120), "USD");
    EXPECT_EQ(slot(bytes, 151), "US$");
    // What a slot does not use is written as zeros.
    EXPECT_EQ(bytes.substr(5, 11), std::string(11, '\0'));
    EXPECT_EQ(bytes.substr(155, 2), std::string(2, '\0'));
    EXPECT_EQ(decodeCurrency(bytes), dollar());
}

TEST(CurrencyRecord, TextsAreCutToTheirFieldAndGarbageInOtherProgramsRecordsIsNeverRead)
{
    CurrencyRecord r{std::string(20, 'N'), "12345678901234", std::string(40, 'S'), "", "", "", "PESOS$"};
    CurrencyRecord back = decodeCurrency(encodeCurrency(r));
    EXPECT_EQ(back[kName], std::string(15, 'N'));
    EXPECT_EQ(back[kValue], "1234567890");
    EXPECT_EQ(back[kText1], std::string(30, 'S'));
    EXPECT_EQ(back[kSymbol], "PESOS");

    // Another program leaves whatever was in memory after the text, and a damaged length byte
    // must not read into the next field.
    std::string bytes(157, '\xAA');
    bytes[0] = 4;
    std::memcpy(&bytes[1], "M.N.", 4);
    bytes[16] = static_cast<char>(200);
    CurrencyRecord odd = decodeCurrency(bytes);
    EXPECT_EQ(odd[kName], "M.N.");
    EXPECT_EQ(odd[kValue].size(), std::string("\xC2\xAA").size() * 10); // ten characters at most
    EXPECT_THROW(decodeCurrency(bytes.substr(1)), std::invalid_argument);
}

TEST(CurrencyValueText, FitsTheTenCharactersOfTheField)
{
    const std::pair<double, const char*> cases[] = {
        {17.235, "17.235"},           {1, "1.00"},     {0.1, "0.10"}, {0.0575, "0.0575"},
        {1234567.1234, "1234567.12"}, {-2.5, "-2.50"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(valueText(value), text) << value;
        EXPECT_DOUBLE_EQ(parseValue(text), value > 1e6 ? 1234567.12 : value);
    }
    EXPECT_EQ(parseValue(""), 0.0);
    EXPECT_EQ(parseValue("abc"), 0.0);
}

class CurrencyFileTest : public ::testing::Test
{
protected:
    base::MemoryFileSystem fs;
    const std::string folder = "/empresa1";
};

TEST_F(CurrencyFileTest, FindByNameFallsBackToXxOrToNothingWithoutTheFile)
{
    // Without the file: empty texts and values 0, no names.
    EXPECT_EQ(currencyFieldByName(fs, folder, "DLLS", kText1), "");
    EXPECT_EQ(currencyValueByName(fs, folder, "DLLS"), 0.0);
    EXPECT_EQ(currencyWords(fs, folder, "DLLS"), (std::array<std::string, 4>{"", "", "", ""}));
    EXPECT_TRUE(currencyNames(fs, folder).empty());
    EXPECT_EQ(currencyValueAt(fs, folder, 0), 0.0);

    CurrencyRecord pesos{"M.N.", "1.00", "PESO", "DE PESOS", "PESOS", "M.N.", "$"};
    CurrencyRecord second = dollar();
    second[kValue] = "18.00"; // a second record of the same name is never reached
    writeCurrencyFile(fs, folder, {pesos, dollar(), CurrencyRecord{}, second});
    EXPECT_EQ(fs.readAll(folder + "/moneda.kdx").size(), 4 * 157u);

    EXPECT_EQ(currencyFieldByName(fs, folder, "DLLS", kSymbol), "US$");
    EXPECT_DOUBLE_EQ(currencyValueByName(fs, folder, "DLLS"), 17.235);
    EXPECT_EQ(currencyWords(fs, folder, "M.N."), (std::array<std::string, 4>{"PESO", "DE PESOS", "PESOS", "M.N."}));
    // No such currency: texts "xx", value 0.
    EXPECT_EQ(currencyFieldByName(fs, folder, "EURO", kText2), "xx");
    EXPECT_EQ(currencyValueByName(fs, folder, "EURO"), 0.0);
    EXPECT_EQ(currencyWords(fs, folder, "EURO"), (std::array<std::string, 4>{"xx", "xx", "xx", "xx"}));
    // By record number, as the sales window's list is numbered.
    EXPECT_EQ(currencyNames(fs, folder), (std::vector<std::string>{"M.N.", "DLLS", "", "DLLS"}));
    EXPECT_DOUBLE_EQ(currencyValueAt(fs, folder, 3), 18.0);
    EXPECT_EQ(currencyValueAt(fs, folder, 4), 0.0);
}

TEST_F(CurrencyFileTest, ACopyCutShortKeepsItsWholeRecordsAndTheFileIsFoundInAnyCase)
{
    std::string bytes = encodeCurrency(dollar()) + encodeCurrency(dollar()).substr(0, 100);
    fs.writeAll(folder + "/MONEDA.KDX", bytes);
    auto records = readCurrencyFile(fs, folder);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0], dollar());
}
