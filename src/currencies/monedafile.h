#pragma once
// The currency file "moneda.kdx" of the data folder: the currencies a document can be issued in,
// the value of one unit in pesos and the four words the amount in words uses. Fixed records of
// 157 bytes numbered from 0, no header; the record number is the currency's place in the sales
// window's list. Every text is a short string (one length byte, then the characters in
// Windows-1252, the rest of the slot zero-filled when we write it; other programs leave garbage
// there, which is never read):
//
//   OFFSET SIZE DESCRIPTION                                    grid column
//   0      16   currency name, up to 15 characters ("M.N.")    "Divisa"
//   16     11   value of one unit in pesos, as text, up to 10  "Valor"
//   27     31   text 1, up to 30 characters                    "Singular"
//   58     31   text 2, up to 30 characters                    "Plural"
//   89     31   text 3, up to 30 characters                    "Plural"
//   120    31   text 4, up to 30 characters                    "Abrev. Divisa"
//   151    6    symbol, up to 5 characters                     "Símbolo Mone."
//
// A record is always written whole.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace currencies {

constexpr const char* kCurrencyFile = "moneda.kdx";
constexpr std::size_t kCurrencyRecordSize = 157;
// The "Divisas" grid has seven rows, and the file written from it seven records.
constexpr int kCurrencyRows = 7;

// The fields of a record, in file order (also the grid's columns).
enum CurrencyField
{
    kName = 0,
    kValue,
    kText1,
    kText2,
    kText3,
    kText4,
    kSymbol,
    kCurrencyFieldCount,
};

struct FieldSlot
{
    std::size_t offset;
    std::size_t size; // length byte included
};
inline constexpr std::array<FieldSlot, kCurrencyFieldCount> kCurrencySlots = {
    {{0, 16}, {16, 11}, {27, 31}, {58, 31}, {89, 31}, {120, 31}, {151, 6}}};

// Characters a field holds.
constexpr int fieldWidth(int field)
{
    return static_cast<int>(kCurrencySlots[static_cast<std::size_t>(field)].size) - 1;
}

// One record, its texts in UTF-8.
using CurrencyRecord = std::array<std::string, kCurrencyFieldCount>;

// The 157 bytes of a record; a text longer than its field is cut at its width in characters.
std::string encodeCurrency(const CurrencyRecord& record);
// Throws std::invalid_argument when `bytes` is not one whole record.
CurrencyRecord decodeCurrency(const std::string& bytes);

// The file of the data folder (its name found case-insensitively).
std::string currencyFilePath(base::FileSystem& fs, const std::string& dataFolder);
// Every whole record, in order; nullopt when the file does not exist. Throws base::IoError when it
// cannot be read.
std::optional<std::vector<CurrencyRecord>> readCurrencyFile(base::FileSystem& fs, const std::string& dataFolder);
// Creates the file anew with these records, in order.
void writeCurrencyFile(base::FileSystem& fs, const std::string& dataFolder, const std::vector<CurrencyRecord>& records);

// The value text written for a number: four decimals at most, trailing zeros dropped down to two,
// fewer decimals when the text would not fit the field's 10 characters ("17.235", "1.00").
std::string valueText(double value);
// The value a text stands for; 0 for a text that is no number (a blank row).
double parseValue(const std::string& text);

// ---- what other windows read (sales documents, printing, report conversions) ----
// The names of the records, blank ones included, in record order; empty when there is no file.
std::vector<std::string> currencyNames(base::FileSystem& fs, const std::string& dataFolder);
// The value of record `index` (from 0); 0 when the file or the record is missing.
double currencyValueAt(base::FileSystem& fs, const std::string& dataFolder, int index);
// A field of the first record whose name equals `name`. Without such a record a text comes back as
// "xx" and the value as "0"; without the file a text comes back empty and the value as "0".
std::string currencyFieldByName(base::FileSystem& fs, const std::string& dataFolder, const std::string& name,
                                CurrencyField field);
double currencyValueByName(base::FileSystem& fs, const std::string& dataFolder, const std::string& name);
// Texts 1 to 4 of a currency, in the order the amount in words takes them.
std::array<std::string, 4> currencyWords(base::FileSystem& fs, const std::string& dataFolder, const std::string& name);

} // namespace currencies
