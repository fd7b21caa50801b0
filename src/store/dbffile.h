#pragma once
// The .dbf table file: header, field descriptors and the text of field values.
// Byte order: little-endian, except the level-7 binary fields (big-endian, see below).
//
// Header, dBase III / IV / 5 (version & 7 == 3):
//   OFFSET SIZE DESCRIPTION
//   0      1    version byte (0x03, 0x83 with a dBase III memo, 0x8B with a dBase IV memo, ...)
//   1      3    last update: year - 1900, month, day (some writers stored year mod 100)
//   4      4    number of records
//   8      2    header length = offset of record 1 (never computed: older writers add a byte)
//   10     2    record length, deletion flag included
//   14     1    incomplete-transaction flag
//   15     1    encryption flag (we refuse encrypted tables)
//   16     12   reserved, kept as read
//   28     1    production index (.mdx) flag
//   29     1    language driver id (code page)
//   30     2    reserved
//   32     32*n field descriptors, then 0x0D
// Field descriptor (32 bytes): 0 name (11, NUL-padded), 11 type letter, 16 length, 17 decimals,
// 31 production-index field flag; the rest reserved and kept as read.
//
// Level 7 (version & 7 == 4): the same first 32 bytes (byte 29 is 0 there), then 32 bytes of
// language driver name ("DBWINUS0") and 4 reserved bytes, 48-byte descriptors from offset 68:
// 0 name (32), 32 type, 33 length, 34 decimals, 37 production-index flag, 42 next autoincrement
// value (u32; published layouts say 40, every real file has it at 42). After the 0x0D an optional
// field-properties area that we copy byte for byte.
//
// Records follow at the header length: 1 deletion byte (' ' live, '*' deleted) and the fields in
// descriptor order; 0x1A after the last record (optional on read).
#include "base/clock.h"
#include "base/codepage.h"
#include "base/money.h"
#include "store/table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store::dbf {

constexpr char kLive = ' ';
constexpr char kDeleted = '*';
constexpr char kEndOfFile = 0x1A;
constexpr char kHeaderEnd = 0x0D;
constexpr std::size_t kLevel3HeaderSize = 32;
constexpr std::size_t kLevel7HeaderSize = 68;
constexpr std::size_t kLevel3DescriptorSize = 32;
constexpr std::size_t kLevel7DescriptorSize = 48;
constexpr std::size_t kCountOffset = 4;
constexpr std::size_t kIncompleteOffset = 14;
constexpr std::size_t kMemoPointerWidth = 10;
constexpr int kMaxFields = 1024;
constexpr std::size_t kMaxRecordLength = 32767;

enum class MemoLayout
{
    None,
    DBase3, // 512-byte blocks, text ended by 0x1A 0x1A
    DBase4, // block size in the header, each memo starts with FF FF 08 00 and its length
};

struct Field
{
    FieldDef def;
    int offset = 0;               // inside the record (byte 0 is the deletion flag)
    std::size_t descriptorAt = 0; // offset of its descriptor in the header
};

class Header
{
public:
    // Parses and checks the header bytes (the whole header: `headerLength` bytes or more).
    // `file` names the table in messages. Throws Error(Damaged) on anything malformed.
    static Header decode(std::string_view bytes, const std::string& file);
    // The header length the first 32 bytes announce, after checking the version byte. Throws
    // Error(Damaged) when there are fewer than 32 bytes or the file is not a dBase table.
    static std::size_t announcedLength(std::string_view first32, const std::string& file);
    // A new table's header. Validates the definition (Error(InvalidOperation) with the reason).
    static Header build(const TableDef& def, base::Date today, const std::string& file);

    const std::string& bytes() const { return m_bytes; }
    std::uint8_t version() const { return static_cast<std::uint8_t>(m_bytes[0]); }
    bool level7() const { return (version() & 7) == 4; }
    std::uint32_t recordCount() const;
    std::size_t headerLength() const { return m_bytes.size(); }
    std::size_t recordLength() const { return m_recordLength; }
    base::Date lastUpdate() const;
    bool productionIndex() const { return m_bytes[28] != 0; }
    // dBase IV's incomplete-transaction byte; we also set it around bulk rewrites, so a table left
    // with it set may hold records its tags do not know.
    bool incomplete() const { return m_bytes[kIncompleteOffset] != 0; }
    int languageDriver() const; // level 7: the id matching the driver name, 0 when unknown
    std::string driverName() const;
    base::CodePage codePage() const { return m_codePage; }
    MemoLayout memoLayout() const;
    const std::vector<Field>& fields() const { return m_fields; }
    std::vector<FieldDef> fieldDefs() const;

    std::uint32_t nextAutoIncrement(int field) const;
    // The descriptor byte saying the field has a tag of its own in the production index.
    bool fieldIndexFlag(int field) const;

    void setRecordCount(std::uint32_t count);
    void setLastUpdate(base::Date date);
    void setNextAutoIncrement(int field, std::uint32_t value);
    void setProductionIndex(bool on);
    void setIncomplete(bool on) { m_bytes[kIncompleteOffset] = on ? 1 : 0; }
    void setFieldIndexFlag(int field, bool on);

private:
    std::string m_bytes;
    std::vector<Field> m_fields;
    std::size_t m_recordLength = 0;
    base::CodePage m_codePage = base::CodePage::Cp1252;
};

// ---- code pages ------------------------------------------------------------------------------

// The code page number a language driver id stands for (1252 for 0 and unknown ids).
int codePageNumber(int languageDriver);
// Level 7 keeps the driver's name instead: "DBWINUS0" -> 1252, "DB850ES0" -> 850.
int codePageNumber(std::string_view driverName);
// The conversion we apply: 1252, 850 and 437 as such; other DOS code pages as 437 and other
// Windows ones as 1252 (their letters outside ASCII come out wrong, ASCII stays right).
base::CodePage codePageFor(int codePageNumber);
// Level-7 driver name for a language driver id ("DBWINUS0" when we know no better).
std::string driverNameFor(int languageDriver);

// ---- field values (raw bytes of one field <-> values) -----------------------------------------

std::string_view trimRight(std::string_view s);
std::string_view trimLeft(std::string_view s);

// N and F fields. Blank (all spaces) gives nullopt; text that is no number gives NaN.
std::optional<double> parseNumeric(std::string_view raw);
// An integer read without going through a double (N(20,0) holds more digits than a double).
std::optional<std::int64_t> parseNumericInteger(std::string_view raw);
// Right-justified with exactly `decimals` digits, rounded half away from zero on the decimal
// value (1.005 -> "1.01"). False when the value does not fit the width (nothing is written).
bool formatDecimal(const base::Decimal& value, int width, int decimals, char* out);
bool formatNumeric(double value, int width, int decimals, char* out);
bool formatNumericInteger(std::int64_t value, int width, int decimals, char* out);

// D fields: "YYYYMMDD". Blank, all zeros and all NULs are the empty date; nullopt when the
// bytes are no valid date.
std::optional<base::Date> parseDate(std::string_view raw);
void formatDate(base::Date date, char* out8);
bool validDate(base::Date date);

// L fields: nullopt when not initialised (' ' or '?').
std::optional<bool> parseLogical(char raw);

// M, B, G fields: the block number; 0 when there is no memo; nullopt when the text is no number.
std::optional<std::uint32_t> parseMemoPointer(std::string_view raw);
void formatMemoPointer(std::uint32_t block, char* out10);

// Level-7 I and + fields: big-endian with the sign bit inverted; all zeros is blank.
std::int32_t decodeLong(const char* p);
void encodeLong(std::int32_t value, char* p);
// Level-7 O fields: big-endian double made byte-sortable (sign bit flipped for values >= 0,
// every bit inverted for negative ones).
double decodeDouble(const char* p);
void encodeDouble(double value, char* p);
// Level-7 @ fields: big-endian double of milliseconds, days counted from 0001-01-01 = day 1.
struct Timestamp
{
    base::Date date;
    int milliseconds = 0; // since midnight
};
std::optional<Timestamp> decodeTimestamp(const char* p); // nullopt when blank or out of range
void encodeTimestamp(const Timestamp& value, char* p);

bool isBinaryType(FieldType type); // I, +, O, @: blank is all zero bytes
bool isMemoType(FieldType type);   // M, B, G

// ---- companion files -------------------------------------------------------------------------

// The file beside a table with the same name and another extension (`extension` in lower case,
// without the dot: "dbt", "mdx"): the existing one in whatever letter case, otherwise the name
// to create, whose extension follows the letter case of the table's own extension.
std::string companionPath(base::FileSystem& fs, const std::string& dbfPath, const std::string& extension);

} // namespace store::dbf
