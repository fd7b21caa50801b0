/*
 * Converts the currency file between its fixed 157-byte records and UTF-8 records, and answers the
 * lookups other windows make. Reads take every whole record, and writes recreate the file from all
 * records at once. Every lookup rereads the file, so nothing is kept between calls.
 */
#include "currencies/monedafile.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"

#include <stdexcept>

namespace currencies {

std::string encodeCurrency(const CurrencyRecord& record)
{
    // The record starts as all zeros, so each slot's unused tail is written as zero. Each text is
    // cut to the field width in UTF-8 characters and then converted to Windows-1252 before being
    // stored.
    std::string bytes(kCurrencyRecordSize, '\0');
    for (int f = 0; f < kCurrencyFieldCount; ++f) {
        const FieldSlot& slot = kCurrencySlots[static_cast<std::size_t>(f)];
        std::string text =
            base::fromUtf8(base::utf8Left(record[static_cast<std::size_t>(f)], static_cast<std::size_t>(fieldWidth(f))),
                           base::CodePage::Cp1252);
        base::putShortString(bytes.data() + slot.offset, slot.size, text);
    }
    return bytes;
}

CurrencyRecord decodeCurrency(const std::string& bytes)
{
    if (bytes.size() != kCurrencyRecordSize)
        throw std::invalid_argument("decodeCurrency: a currency record is 157 bytes");
    CurrencyRecord record;
    for (int f = 0; f < kCurrencyFieldCount; ++f) {
        const FieldSlot& slot = kCurrencySlots[static_cast<std::size_t>(f)];
        record[static_cast<std::size_t>(f)] =
            base::decodeTextFile(base::getShortString(bytes.data() + slot.offset, slot.size));
    }
    return record;
}

std::string currencyFilePath(base::FileSystem& fs, const std::string& dataFolder)
{
    // The name is matched case-insensitively, so a file named "MONEDA.KDX" is still found.
    return base::resolveCaseInsensitive(fs, dataFolder, kCurrencyFile);
}

std::optional<std::vector<CurrencyRecord>> readCurrencyFile(base::FileSystem& fs, const std::string& dataFolder)
{
    std::string path = currencyFilePath(fs, dataFolder);
    // A missing file gives nullopt, while an existing empty file gives an empty vector.
    if (!fs.exists(path))
        return std::nullopt;
    std::string bytes = fs.readAll(path);
    // A 320-byte file gives two records, and its last 6 bytes are ignored.
    std::vector<CurrencyRecord> records;
    // A trailing partial record (a copy cut short) is no currency.
    for (std::size_t at = 0; at + kCurrencyRecordSize <= bytes.size(); at += kCurrencyRecordSize)
        records.push_back(decodeCurrency(bytes.substr(at, kCurrencyRecordSize)));
    return records;
}

void writeCurrencyFile(base::FileSystem& fs, const std::string& dataFolder, const std::vector<CurrencyRecord>& records)
{
    std::string bytes;
    bytes.reserve(records.size() * kCurrencyRecordSize);
    for (const auto& r : records)
        bytes += encodeCurrency(r);
    // Every record is encoded before the file is opened, so a failure while encoding happens
    // before the file is touched.
    auto file = fs.open(currencyFilePath(fs, dataFolder), base::OpenMode::Create);
    file->writeAt(0, bytes.data(), bytes.size());
    file->flush();
}

std::string valueText(double value)
{
    base::Money money = base::Money::fromDouble(value);
    // 17.235 becomes "17.2350" and then "17.235", which fits. 1234567.891 is 11 characters at four
    // and at three decimals, so two decimals give "1234567.89", which is exactly 10.
    for (int decimals = 4; decimals >= 0; --decimals) {
        std::string text = money.toString(decimals);
        // "17.2350" reads as "17.235"; two decimals always stay ("1.00").
        std::size_t dot = text.find('.');
        while (dot != std::string::npos && text.size() - dot - 1 > 2 && text.back() == '0')
            text.pop_back();
        if (static_cast<int>(text.size()) <= fieldWidth(kValue))
            return text;
    }
    // When nothing fits even with no decimals, the whole number is cut to its first 10 characters.
    return money.toString(0).substr(0, static_cast<std::size_t>(fieldWidth(kValue)));
}

double parseValue(const std::string& text)
{
    auto money = base::Money::parse(text);
    // Any text that is not a number, the empty text included, gives 0.
    return money ? money->toDouble() : 0.0;
}

std::vector<std::string> currencyNames(base::FileSystem& fs, const std::string& dataFolder)
{
    std::vector<std::string> names;
    if (auto records = readCurrencyFile(fs, dataFolder))
        for (const auto& r : *records)
            names.push_back(r[kName]);
    return names;
}

double currencyValueAt(base::FileSystem& fs, const std::string& dataFolder, int index)
{
    auto records = readCurrencyFile(fs, dataFolder);
    // A negative or past-the-end index gives 0, the same as a missing file.
    if (!records || index < 0 || index >= static_cast<int>(records->size()))
        return 0.0;
    return parseValue((*records)[static_cast<std::size_t>(index)][kValue]);
}

std::string currencyFieldByName(base::FileSystem& fs, const std::string& dataFolder, const std::string& name,
                                CurrencyField field)
{
    auto records = readCurrencyFile(fs, dataFolder);
    if (!records)
        return field == kValue ? "0" : "";
    // Names compare exactly and the first match wins, so a later record with the same name is
    // never reached.
    for (const auto& r : *records)
        if (r[kName] == name)
            return r[static_cast<std::size_t>(field)];
    return field == kValue ? "0" : "xx";
}

double currencyValueByName(base::FileSystem& fs, const std::string& dataFolder, const std::string& name)
{
    return parseValue(currencyFieldByName(fs, dataFolder, name, kValue));
}

std::array<std::string, 4> currencyWords(base::FileSystem& fs, const std::string& dataFolder, const std::string& name)
{
    auto records = readCurrencyFile(fs, dataFolder);
    std::array<std::string, 4> words;
    for (int i = 0; i < 4; ++i) {
        // Slots 0 to 3 take texts 1 to 4. Without the file a word is empty; with the file but no
        // record of that name it is "xx".
        auto field = static_cast<std::size_t>(kText1 + i);
        if (!records) {
            words[static_cast<std::size_t>(i)] = "";
            continue;
        }
        words[static_cast<std::size_t>(i)] = "xx";
        for (const auto& r : *records)
            if (r[kName] == name) {
                words[static_cast<std::size_t>(i)] = r[field];
                break;
            }
    }
    return words;
}

} // namespace currencies
