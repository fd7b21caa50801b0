/*
 * Reads and builds the fixed header of a dBase table, and converts single field values between
 * their stored bytes and C++ values. Header::decode checks the version byte and walks the field
 * descriptors up to the end marker. It gives each field its offset in the record, then derives the
 * code page from the driver id byte or, at level 7, from the driver name. Header::build validates
 * a TableDef and lays out the same bytes. Both keep the raw header in m_bytes, which the accessors
 * read and the setters patch in place; the code-page helpers share the kDrivers table.
 */
#include "store/dbffile.h"

#include "base/date.h"

#include "base/coding.h"
#include "base/money.h"
#include "base/path.h"
#include "store/error.h"
#include "store/keyexpr.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace store::dbf {

namespace {

// Builds, without throwing, the error for a file whose bytes break the format; callers throw it.
Error damaged(const std::string& file, const std::string& detail)
{
    return Error(Error::Kind::Damaged, "El archivo «" + file + "» está dañado: " + detail + ".");
}

// Builds the error for a table definition that cannot be written.
Error badDefinition(const std::string& file, const std::string& detail)
{
    return Error(Error::Kind::InvalidOperation, "No se puede crear la tabla «" + file + "»: " + detail + ".");
}

// One row of the language-driver table: the id byte, its code page number and an optional driver
// name.
struct DriverId
{
    int id;
    int codePage;
    const char* name; // BDE driver name, empty when there is none
};

// Language driver ids, their code pages and (for the ones Spanish and U.S. installations use)
// the BDE driver names level-7 tables carry instead of the id.
constexpr std::array<DriverId, 58> kDrivers{{
    {0x01, 437, ""},  {0x02, 850, ""},          {0x03, 1252, ""},         {0x04, 10000, ""},
    {0x08, 865, ""},  {0x09, 437, ""},          {0x0A, 850, ""},          {0x0B, 437, ""},
    {0x0D, 437, ""},  {0x0E, 850, ""},          {0x0F, 437, ""},          {0x10, 850, ""},
    {0x11, 437, ""},  {0x12, 850, ""},          {0x13, 932, ""},          {0x14, 850, "DB850ES0"},
    {0x15, 437, ""},  {0x16, 850, ""},          {0x17, 865, ""},          {0x18, 437, "DB437ES1"},
    {0x19, 437, ""},  {0x1A, 850, ""},          {0x1B, 437, "DB437US0"},  {0x1C, 863, ""},
    {0x1D, 850, ""},  {0x1F, 852, ""},          {0x22, 852, ""},          {0x23, 852, ""},
    {0x24, 860, ""},  {0x25, 850, ""},          {0x26, 866, "DB866RU0"},  {0x37, 850, "DB850US0"},
    {0x40, 852, ""},  {0x4D, 936, ""},          {0x4E, 949, ""},          {0x4F, 950, ""},
    {0x50, 874, ""},  {0x57, 1252, "DBWINUS0"}, {0x58, 1252, "DBWINWE0"}, {0x59, 1252, "DBWINES0"},
    {0x64, 852, ""},  {0x65, 866, ""},          {0x66, 865, ""},          {0x67, 861, ""},
    {0x6A, 737, ""},  {0x6B, 857, ""},          {0x78, 950, ""},          {0x79, 949, ""},
    {0x7A, 936, ""},  {0x7B, 932, ""},          {0x7C, 874, ""},          {0x7D, 1255, ""},
    {0x7E, 1256, ""}, {0xC8, 1250, ""},         {0xC9, 1251, ""},         {0xCA, 1254, ""},
    {0xCB, 1253, ""}, {0xCC, 1257, ""},
}};

// Level 3 covers versions whose low three bits are 3, such as 0x03, 0x83 and 0x8B.
bool knownLevel3(std::uint8_t version)
{
    // 0x8E ("dBase IV with SQL table") is listed by several references although its low bits
    // are not 3; it has the dBase III/IV layout.
    return (version & 7) == 3 || version == 0x8E;
}

bool knownVersion(std::uint8_t version)
{
    // Level 7 is low bits 4, such as 0x04 and 0x8C; any other version is unknown.
    return knownLevel3(version) || (version & 7) == 4;
}

bool validFieldType(char t, bool level7)
{
    // These are the type bytes as stored in the descriptor, cast straight to FieldType by decode.
    switch (t) {
    case 'C':
    case 'N':
    case 'F':
    case 'D':
    case 'L':
    case 'M':
    case 'B':
    case 'G':
        return true;
    // These four letters are accepted only in level-7 tables.
    case 'I':
    case '+':
    case 'O':
    case '@':
        return level7;
    default:
        return false;
    }
}

// The width a type always has; 0 when the width is free.
int fixedWidth(FieldType type)
{
    // Decode rejects a stored width that differs from this, and build fills it in when the
    // definition gives 0.
    switch (type) {
    case FieldType::Date:
    case FieldType::Double:
    case FieldType::Timestamp:
        return 8;
    case FieldType::Logical:
        return 1;
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::General:
        return 10;
    case FieldType::Long:
    case FieldType::AutoInc:
        return 4;
    default:
        return 0;
    }
}

// Control bytes and bytes from 0x7F up become '?', so names from a damaged header go into messages
// as plain ASCII.
std::string printable(std::string_view raw)
{
    std::string out;
    for (char c : raw)
        out += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) ? '?' : c;
    return out;
}

} // namespace

// ---- header ----------------------------------------------------------------------------------

std::size_t Header::announcedLength(std::string_view first, const std::string& file)
{
    // Only the fixed level-3 part is needed to read the version and the announced length, so a
    // caller can read that much first and then the whole header.
    if (first.size() < kLevel3HeaderSize)
        throw damaged(file, "el encabezado está incompleto");
    auto version = static_cast<std::uint8_t>(first[0]);
    if (!knownVersion(version)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", version);
        throw damaged(file, std::string("no es una tabla dBase (versión ") + hex + ")");
    }
    // The 16-bit value at byte 8 is the whole header length, descriptors and end marker included,
    // as build writes it.
    return base::getU16(first.data() + 8);
}

Header Header::decode(std::string_view bytes, const std::string& file)
{
    std::size_t headerLength = announcedLength(bytes, file);
    Header h;
    auto version = static_cast<std::uint8_t>(bytes[0]);
    // Low bits 4 mean level 7, with a larger fixed part and larger descriptors; everything below
    // uses these two sizes.
    bool level7 = (version & 7) == 4;
    std::size_t fixed = level7 ? kLevel7HeaderSize : kLevel3HeaderSize;
    std::size_t descSize = level7 ? kLevel7DescriptorSize : kLevel3DescriptorSize;
    // The announced length must leave room for at least one descriptor.
    if (headerLength < fixed + descSize)
        throw damaged(file, "la longitud del encabezado (" + std::to_string(headerLength) + ") es demasiado corta");
    if (bytes.size() < headerLength)
        throw damaged(file, "el encabezado está incompleto");
    // A nonzero byte 15 marks an encrypted table, which is refused.
    if (bytes[15] != 0)
        throw Error(Error::Kind::Damaged, "La tabla «" + file + "» está cifrada y no se puede leer.");
    h.m_bytes.assign(bytes.data(), headerLength);
    // The record length at byte 10 is checked against the field widths after the loop.
    h.m_recordLength = base::getU16(bytes.data() + 10);

    // Offsets start at 1 because byte 0 of each record belongs to no field, so the widths plus one
    // must equal the record length.
    int offset = 1;
    std::size_t pos = fixed;
    // Descriptors run until the end marker or the announced length, whichever comes first.
    while (pos < headerLength && bytes[pos] != kHeaderEnd) {
        if (pos + descSize > headerLength)
            throw damaged(file,
                          "el descriptor del campo " + std::to_string(h.m_fields.size() + 1) + " está incompleto");
        if (h.m_fields.size() >= static_cast<std::size_t>(kMaxFields))
            throw damaged(file, "tiene demasiados campos");
        const char* d = bytes.data() + pos;
        // Names end at a NUL within 11 bytes, or 32 at level 7; a name filling the whole slot has
        // no NUL.
        std::size_t nameMax = level7 ? 32 : 11;
        std::size_t nameLen = 0;
        while (nameLen < nameMax && d[nameLen] != 0)
            ++nameLen;
        std::string name(d, nameLen);
        std::size_t number = h.m_fields.size() + 1;
        if (name.empty())
            throw damaged(file, "el campo " + std::to_string(number) + " no tiene nombre");
        // Type, width and decimals are bytes 11, 16 and 17 of a level-3 descriptor and 32, 33 and
        // 34 at level 7.
        char type = level7 ? d[32] : d[11];
        int width = static_cast<unsigned char>(level7 ? d[33] : d[16]);
        int decimals = static_cast<unsigned char>(level7 ? d[34] : d[17]);
        if (!validFieldType(type, level7))
            throw damaged(file, "el campo «" + printable(name) + "» tiene un tipo desconocido («" +
                                    printable(std::string_view(&type, 1)) + "»)");
        Field f;
        f.def.name = name;
        f.def.type = static_cast<FieldType>(type);
        f.def.width = width;
        // Decimals are kept only for N and F; any other type gets 0 whatever the byte holds.
        f.def.decimals = (type == 'N' || type == 'F') ? decimals : 0;
        int expected = fixedWidth(f.def.type);
        // A width of 0 is always rejected, and so is, for example, a Date of width 10.
        if (width == 0 || (expected != 0 && width != expected))
            throw damaged(file, "el campo «" + printable(name) + "» tiene una longitud imposible (" +
                                    std::to_string(width) + ")");
        // N(4,4) is rejected here, N(5,4) passes.
        if (f.def.decimals >= width && f.def.decimals > 0)
            throw damaged(file, "el campo «" + printable(name) + "» tiene más decimales que dígitos");
        f.offset = offset;
        // descriptorAt lets later setters patch this field's descriptor inside m_bytes.
        f.descriptorAt = pos;
        offset += width;
        h.m_fields.push_back(std::move(f));
        pos += descSize;
    }
    if (h.m_fields.empty())
        throw damaged(file, "no tiene campos");
    // For two fields of widths 10 and 8, offset ends at 19, and the header must say 19.
    if (static_cast<std::size_t>(offset) != h.m_recordLength)
        throw damaged(file, "la longitud de registro del encabezado (" + std::to_string(h.m_recordLength) +
                                ") no coincide con la suma de los campos (" + std::to_string(offset) + ")");
    // At level 7 a zero byte 29 means the code page comes from the driver name at byte 32;
    // otherwise byte 29 is the driver id.
    int cp = level7 && bytes[29] == 0 ? codePageNumber(h.driverName()) : codePageNumber(bytes[29] & 0xFF);
    h.m_codePage = codePageFor(cp);
    return h;
}

Header Header::build(const TableDef& def, base::Date today, const std::string& file)
{
    // A definition is checked before any bytes are laid out, and faults are reported as invalid
    // operations rather than damage.
    if (def.fields.empty())
        throw badDefinition(file, "no tiene campos");
    if (def.fields.size() > static_cast<std::size_t>(kMaxFields))
        throw badDefinition(file, "tiene demasiados campos");
    bool hasMemo = false;
    bool needsLevel7 = false;
    for (const FieldDef& f : def.fields) {
        hasMemo = hasMemo || isMemoType(f.type);
        // needsLevel7 is set by any binary-type field; hasMemo decides the version's memo bits.
        needsLevel7 = needsLevel7 || isBinaryType(f.type);
    }
    int version = def.version;
    if (version == 0)
        version = needsLevel7 ? (hasMemo ? 0x8C : 0x04) : (hasMemo ? 0x8B : 0x03);
    if (version < 0 || version > 0xFF || !knownVersion(static_cast<std::uint8_t>(version)))
        throw badDefinition(file, "la versión " + std::to_string(version) + " no es de dBase");
    bool level7 = (version & 7) == 4;
    if (needsLevel7 && !level7)
        throw badDefinition(file, "los campos I, +, O y @ sólo existen en tablas de nivel 7");
    // Bit 7 says a memo file exists, bit 3 that it has the dBase IV layout (0x83 keeps dBase III's).
    if (hasMemo && (version & 0x80) == 0)
        version = level7 ? 0x8C : 0x8B;
    // Without memos both memo bits are cleared, so a requested 0x8B becomes 0x03.
    if (!hasMemo)
        version &= ~0x88;
    std::size_t fixed = level7 ? kLevel7HeaderSize : kLevel3HeaderSize;
    std::size_t descSize = level7 ? kLevel7DescriptorSize : kLevel3DescriptorSize;
    // The +1 is the end marker, written last into the final byte.
    std::size_t headerLength = fixed + descSize * def.fields.size() + 1;

    Header h;
    h.m_bytes.assign(headerLength, '\0');
    char* b = h.m_bytes.data();
    b[0] = static_cast<char>(version);
    base::putU16(b + 8, static_cast<std::uint16_t>(headerLength));
    if (level7) {
        // Level 7 stores the driver name, cut to 32 bytes, at byte 32 and leaves byte 29 zero,
        // which is how decode tells the two apart.
        std::string name = driverNameFor(def.languageDriver);
        std::memcpy(b + 32, name.data(), std::min<std::size_t>(name.size(), 32));
    } else {
        b[29] = static_cast<char>(def.languageDriver & 0xFF);
    }
    int offset = 1;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        FieldDef f = def.fields[i];
        // Names are one byte shorter than the slot decode reads, so the zero-filled descriptor
        // keeps a terminating NUL.
        std::size_t maxName = level7 ? 31 : 10;
        bool nameOk = !f.name.empty() && f.name.size() <= maxName;
        for (char c : f.name) {
            bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            bool digit = c >= '0' && c <= '9';
            if (!(letter || digit || c == '_' || (level7 && c == ' ')))
                nameOk = false;
        }
        if (!nameOk)
            throw badDefinition(file, "el nombre de campo «" + printable(f.name) + "» no es válido");
        // Level-3 names are stored upper-case; level 7 keeps the given case but still refuses
        // names that differ only in case.
        if (!level7)
            f.name = base::toUpperAscii(f.name);
        std::string folded = base::toUpperAscii(f.name);
        if (std::find(seen.begin(), seen.end(), folded) != seen.end())
            throw badDefinition(file, "el campo «" + f.name + "» está repetido");
        seen.push_back(folded);
        // The type is checked as level 7 since the level was already settled through needsLevel7;
        // Money is refused outright.
        if (!validFieldType(static_cast<char>(f.type), true) || f.type == FieldType::Money)
            throw badDefinition(file, "el campo «" + f.name + "» tiene un tipo que dBase no conoce");
        int fixedW = fixedWidth(f.type);
        // Fixed-width types take their width when 0 is given; any other width is an error.
        if (fixedW != 0) {
            if (f.width != 0 && f.width != fixedW)
                throw badDefinition(file, "el campo «" + f.name + "» debe medir " + std::to_string(fixedW));
            f.width = fixedW;
            f.decimals = 0;
        }
        bool numeric = f.type == FieldType::Numeric || f.type == FieldType::Float;
        int maxWidth = numeric ? 20 : 254;
        if (f.width < 1 || f.width > maxWidth)
            throw badDefinition(file, "el campo «" + f.name + "» tiene una longitud no válida (" +
                                          std::to_string(f.width) + ")");
        if (!numeric)
            f.decimals = 0;
        // Decimals must leave room for a digit and the point: N(5,3) is accepted, N(4,3) is not.
        if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
            throw badDefinition(file, "el campo «" + f.name + "» tiene demasiados decimales");
        char* d = b + fixed + i * descSize;
        std::memcpy(d, f.name.data(), f.name.size());
        d[level7 ? 32 : 11] = static_cast<char>(f.type);
        d[level7 ? 33 : 16] = static_cast<char>(f.width);
        d[level7 ? 34 : 17] = static_cast<char>(f.decimals);
        // An AutoInc field starts its counter at 1, kept at byte 42 of its descriptor.
        if (level7 && f.type == FieldType::AutoInc)
            base::putU32(d + 42, 1);
        Field field;
        field.def = f;
        field.offset = offset;
        field.descriptorAt = fixed + i * descSize;
        offset += f.width;
        h.m_fields.push_back(std::move(field));
    }
    // The record length includes the leading byte, since offset started at 1.
    if (static_cast<std::size_t>(offset) > kMaxRecordLength)
        throw badDefinition(file, "el registro mide más de " + std::to_string(kMaxRecordLength) + " bytes");
    b[headerLength - 1] = kHeaderEnd;
    base::putU16(b + 10, static_cast<std::uint16_t>(offset));
    h.m_recordLength = static_cast<std::size_t>(offset);
    h.setLastUpdate(today);
    // Level 7 resolves the code page through the driver name written above, level 3 through the
    // id.
    int cp = level7 ? codePageNumber(h.driverName()) : codePageNumber(def.languageDriver);
    h.m_codePage = codePageFor(cp);
    return h;
}

std::uint32_t Header::recordCount() const
{
    return base::getU32(m_bytes.data() + kCountOffset);
}

base::Date Header::lastUpdate() const
{
    // Bytes 1 to 3 hold year, month and day; a zero month or day means no date was stored.
    int y = static_cast<unsigned char>(m_bytes[1]);
    int m = static_cast<unsigned char>(m_bytes[2]);
    int d = static_cast<unsigned char>(m_bytes[3]);
    if (m == 0 || d == 0)
        return {};
    // Some writers stored the year modulo 100.
    return base::Date{y < 80 ? 2000 + y : 1900 + y, m, d};
}

int Header::languageDriver() const
{
    // Below level 7 the id is byte 29. At level 7 a nonzero byte 29 still wins; otherwise the
    // stored name is matched, ignoring case, against the named rows, and 0 means no match.
    if (!level7())
        return static_cast<unsigned char>(m_bytes[29]);
    if (m_bytes[29] != 0)
        return static_cast<unsigned char>(m_bytes[29]);
    std::string name = driverName();
    for (const DriverId& d : kDrivers)
        if (*d.name && base::equalsIgnoreCase(name, d.name))
            return d.id;
    return 0;
}

std::string Header::driverName() const
{
    // A level-3 header stores no name, so one is derived from its id.
    if (!level7())
        return driverNameFor(languageDriver());
    const char* p = m_bytes.data() + 32;
    std::size_t n = 0;
    while (n < 32 && p[n] != 0)
        ++n;
    return std::string(p, n);
}

MemoLayout Header::memoLayout() const
{
    // The layout matters only when some field keeps its data in a memo file.
    bool anyMemo = std::any_of(m_fields.begin(), m_fields.end(), [](const Field& f) { return isMemoType(f.def.type); });
    if (!anyMemo)
        return MemoLayout::None;
    // A version such as 0x8B, with bit 0x08, or any level-7 table gives the dBase IV layout; 0x83
    // gives dBase III.
    if (level7() || (version() & 0x08) != 0)
        return MemoLayout::DBase4;
    return MemoLayout::DBase3;
}

std::vector<FieldDef> Header::fieldDefs() const
{
    std::vector<FieldDef> defs;
    defs.reserve(m_fields.size());
    for (const Field& f : m_fields)
        defs.push_back(f.def);
    return defs;
}

std::uint32_t Header::nextAutoIncrement(int field) const
{
    // The next AutoInc value is at byte 42 of the field's descriptor; at() throws
    // std::out_of_range for a bad field index.
    return base::getU32(m_bytes.data() + m_fields.at(field).descriptorAt + 42);
}

void Header::setRecordCount(std::uint32_t count)
{
    base::putU32(m_bytes.data() + kCountOffset, count);
}

void Header::setLastUpdate(base::Date date)
{
    // The year is stored as years after 1900, clamped to one byte; lastUpdate reads values below
    // 80 as years after 2000.
    m_bytes[1] = static_cast<char>(std::clamp(date.year - 1900, 0, 255));
    m_bytes[2] = static_cast<char>(date.month);
    m_bytes[3] = static_cast<char>(date.day);
}

void Header::setNextAutoIncrement(int field, std::uint32_t value)
{
    base::putU32(m_bytes.data() + m_fields.at(field).descriptorAt + 42, value);
}

bool Header::fieldIndexFlag(int field) const
{
    // The per-field index flag is byte 31 of a level-3 descriptor or byte 37 at level 7.
    return m_bytes[m_fields.at(field).descriptorAt + (level7() ? 37 : 31)] != 0;
}

void Header::setProductionIndex(bool on)
{
    // Byte 28 marks the table as having a production index.
    m_bytes[28] = on ? 1 : 0;
}

void Header::setFieldIndexFlag(int field, bool on)
{
    m_bytes[m_fields.at(field).descriptorAt + (level7() ? 37 : 31)] = on ? 1 : 0;
}

// ---- code pages ------------------------------------------------------------------------------

int codePageNumber(int languageDriver)
{
    for (const DriverId& d : kDrivers)
        if (d.id == languageDriver)
            return d.codePage;
    // Ids missing from the table fall back to 1252.
    return 1252;
}

int codePageNumber(std::string_view name)
{
    std::string upper = base::toUpperAscii(std::string(name));
    // Any DBWIN name is 1252; other DB names carry the code page as digits after "DB", e.g.
    // "DB850ES0" gives 850 because from_chars stops at 'E'.
    if (upper.rfind("DBWIN", 0) == 0)
        return 1252;
    if (upper.size() >= 5 && upper.rfind("DB", 0) == 0) {
        int number = 0;
        auto [ptr, ec] = std::from_chars(upper.data() + 2, upper.data() + upper.size(), number);
        // ptr must have moved, so a name with no digits after DB falls back to 1252.
        if (ec == std::errc() && ptr != upper.data() + 2)
            return number;
    }
    return 1252;
}

base::CodePage codePageFor(int number)
{
    switch (number) {
    case 850:
        return base::CodePage::Cp850;
    case 437:
        return base::CodePage::Cp437;
    default:
        // Other numbers below 1000, such as 866, map to Cp437; the rest map to Cp1252.
        return number < 1000 ? base::CodePage::Cp437 : base::CodePage::Cp1252;
    }
}

std::string driverNameFor(int languageDriver)
{
    // Named rows win; otherwise a generic name follows the code page, e.g. id 0x02 (850, no name)
    // gives "DB850US0" and an unknown id gives "DBWINUS0" through the 1252 fallback.
    for (const DriverId& d : kDrivers)
        if (d.id == languageDriver && *d.name)
            return d.name;
    switch (codePageNumber(languageDriver)) {
    case 437:
        return "DB437US0";
    case 850:
        return "DB850US0";
    default:
        return "DBWINUS0";
    }
}

// ---- field values ----------------------------------------------------------------------------

std::string_view trimRight(std::string_view s)
{
    // Both spaces and NUL bytes count as padding.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
        s.remove_prefix(1);
    return s;
}

std::optional<double> parseNumeric(std::string_view raw)
{
    // Blank gives nullopt while present but unreadable text gives NaN, which is how callers tell a
    // blank field from a damaged one.
    std::string_view s = trimRight(trimLeft(raw));
    if (s.empty())
        return std::nullopt;
    bool negative = false;
    // One leading sign is taken here because from_chars does not accept '+'. A second sign, as in
    // "--5", parses but then fails the front check, giving NaN.
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing characters, as in "12a", also give NaN.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || s.front() == '-' || s.front() == '+')
        return std::nan("");
    return negative ? -v : v;
}

std::optional<std::int64_t> parseNumericInteger(std::string_view raw)
{
    std::string_view s = trimRight(trimLeft(raw));
    if (s.empty())
        return std::nullopt;
    // from_chars for integers accepts only '-', so '+' is skipped; "1.5", "1e3" and values outside
    // int64 give nullopt.
    if (s.front() == '+')
        s.remove_prefix(1);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

bool formatDecimal(const base::Decimal& value, int width, int decimals, char* out)
{
    // Rounded to the field's decimals first: 3.14159 in N(6,2) becomes "3.14", written as "
    // 3.14".
    std::string text = value.rounded(decimals).toString();
    if (text.size() > static_cast<std::size_t>(width) && decimals > 0) {
        // dBase writes ".50" in an N(3,2): the leading zero goes when nothing else fits.
        std::size_t zero = text.find("0.");
        // Only a zero at the very start, or right after a minus, is dropped: "-0.5" in N(3,1)
        // becomes "-.5".
        if (zero == 0 || (zero == 1 && text[0] == '-'))
            text.erase(zero, 1);
    }
    if (text.size() > static_cast<std::size_t>(width))
        return false;
    std::memset(out, ' ', static_cast<std::size_t>(width));
    std::memcpy(out + width - text.size(), text.data(), text.size());
    return true;
}

bool formatNumeric(double value, int width, int decimals, char* out)
{
    // Non-finite values and anything of 1e21 or more fail before conversion.
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return false; // more than 20 digits never fit a dBase numeric field
    return formatDecimal(base::Decimal::fromDouble(value), width, decimals, out);
}

bool formatNumericInteger(std::int64_t value, int width, int decimals, char* out)
{
    // The integer goes in with scale 0 and is rounded to the field's decimals by formatDecimal.
    return formatDecimal(base::Decimal::fromScaled(value, 0), width, decimals, out);
}

bool validDate(base::Date d)
{
    return base::isValidDate(d);
}

std::optional<base::Date> parseDate(std::string_view raw)
{
    if (raw.size() != 8)
        return std::nullopt;
    // Spaces or eight zeros are the blank date, returned as an empty Date rather than nullopt.
    if (trimRight(raw).empty() || raw == "00000000")
        return base::Date{};
    int parts[3] = {0, 0, 0};
    const int lengths[3] = {4, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < lengths[i]; ++k, ++at) {
            char c = raw[at];
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    // Digits forming an impossible date, such as month 13, give nullopt just like non-digits.
    base::Date d{parts[0], parts[1], parts[2]};
    if (!validDate(d))
        return std::nullopt;
    return d;
}

void formatDate(base::Date d, char* out)
{
    // Eight spaces is the form parseDate reads back as blank.
    if (d.empty()) {
        std::memset(out, ' ', 8);
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
    std::memcpy(out, buf, 8);
}

std::optional<bool> parseLogical(char raw)
{
    // Upper and lower case T/Y and F/N; any other byte, including '?' and space, is unknown.
    switch (raw) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return false;
    default:
        return std::nullopt;
    }
}

std::optional<std::uint32_t> parseMemoPointer(std::string_view raw)
{
    // Blank means block 0, no memo; digits give the block number; anything else, or a number
    // beyond 32 bits, is nullopt.
    std::string_view s = trimRight(trimLeft(raw));
    if (s.empty())
        return 0u;
    std::uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

void formatMemoPointer(std::uint32_t block, char* out)
{
    // Digits are right-aligned in a space-filled field; block 0 stays all spaces, which
    // parseMemoPointer reads back as 0.
    std::memset(out, ' ', kMemoPointerWidth);
    if (block == 0)
        return;
    std::string digits = std::to_string(block);
    std::memcpy(out + kMemoPointerWidth - digits.size(), digits.data(), digits.size());
}

namespace {

// Bytes are read most significant first.
std::uint64_t getBigEndian64(const char* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

void putBigEndian64(char* p, std::uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

bool allZero(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Day 1 of the level-7 timestamp is 0001-01-01, Julian day 1721426.
constexpr long kTimestampDayZero = 1721425;
constexpr double kMsPerDay = 86400000.0;

} // namespace

std::int32_t decodeLong(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    // Stored big-endian with the sign bit flipped, so the bytes sort like the numbers: 1 is 80 00
    // 00 01, -1 is 7F FF FF FF, and all zeros decodes to INT32_MIN.
    return static_cast<std::int32_t>(v ^ 0x80000000u);
}

void encodeLong(std::int32_t value, char* p)
{
    std::uint32_t v = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    for (int i = 3; i >= 0; --i) {
        p[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

double decodeDouble(const char* p)
{
    std::uint64_t v = getBigEndian64(p);
    // Positives were stored with the sign bit set and negatives with every bit inverted; this
    // undoes either, so all-zero bytes come back as all ones, a NaN.
    if (v & 0x8000000000000000ull)
        v ^= 0x8000000000000000ull;
    else
        v = ~v;
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

void encodeDouble(double value, char* p)
{
    std::uint64_t v;
    std::memcpy(&v, &value, sizeof v);
    // Inverting negatives and flipping the sign bit of positives makes the big-endian bytes sort
    // in numeric order; 0.0 is stored as 80 followed by seven zero bytes.
    if (v & 0x8000000000000000ull)
        v = ~v;
    else
        v ^= 0x8000000000000000ull;
    putBigEndian64(p, v);
}

std::optional<Timestamp> decodeTimestamp(const char* p)
{
    // All zeros is the blank timestamp.
    if (allZero(p, 8))
        return std::nullopt;
    // Unlike Double, these eight bytes are a plain big-endian IEEE double of milliseconds, with no
    // bit flipping.
    std::uint64_t bits = getBigEndian64(p);
    double ms;
    std::memcpy(&ms, &bits, sizeof ms);
    // Values before day 1, past 3652060 days, or not finite, are treated as no timestamp.
    if (!std::isfinite(ms) || ms < kMsPerDay || ms >= 3652060.0 * kMsPerDay)
        return std::nullopt;
    // Whole days give the date through the Julian day number and the rest is the time: 1.5 days,
    // 129600000 ms, gives day 1 and 43200000 ms, noon.
    double days = std::floor(ms / kMsPerDay);
    Timestamp t;
    t.date = fromJulianDay(static_cast<long>(days) + kTimestampDayZero);
    t.milliseconds = static_cast<int>(std::llround(ms - days * kMsPerDay));
    // Rounding just below the end of a day can reach a full day, so it is held at the last
    // millisecond.
    if (t.milliseconds >= 86400000)
        t.milliseconds = 86399999;
    return t;
}

void encodeTimestamp(const Timestamp& value, char* p)
{
    // An empty date writes all zeros, which decodeTimestamp reads back as no value.
    if (value.date.empty()) {
        std::memset(p, 0, 8);
        return;
    }
    double ms = static_cast<double>(julianDay(value.date) - kTimestampDayZero) * kMsPerDay + value.milliseconds;
    std::uint64_t bits;
    std::memcpy(&bits, &ms, sizeof bits);
    putBigEndian64(p, bits);
}

bool isBinaryType(FieldType type)
{
    // These types store binary bytes, blank as all zeros, instead of text.
    return type == FieldType::Long || type == FieldType::AutoInc || type == FieldType::Double ||
           type == FieldType::Timestamp;
}

bool isMemoType(FieldType type)
{
    // These types keep a block pointer in the record and their data in the memo file.
    return type == FieldType::Memo || type == FieldType::Binary || type == FieldType::General;
}

std::string companionPath(base::FileSystem& fs, const std::string& dbfPath, const std::string& extension)
{
    // The extension follows the case of the table's own: "data.dbf" with "dbt" gives "data.dbt",
    // "DATA.DBF" gives "DATA.DBT".
    std::string name = base::fileName(dbfPath);
    std::size_t dot = name.rfind('.');
    // Without a dot the whole name is the stem and the extension is upper-cased.
    std::string stem = name.substr(0, dot);
    bool lower = dot != std::string::npos && name.find_first_of("abcdefghijklmnopqrstuvwxyz", dot) != std::string::npos;
    // The built name is resolved case-insensitively in the table's folder through
    // resolveCaseInsensitive.
    return base::resolveCaseInsensitive(fs, base::parentFolder(dbfPath),
                                        stem + "." + (lower ? extension : base::toUpperAscii(extension)));
}

} // namespace store::dbf
