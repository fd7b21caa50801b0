// The dBase cursor's field values: the bytes of a field read and written as text, numbers,
// dates, logicals and memos (see dbfcursor.h).
#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/money.h"
#include "base/path.h"
#include "store/dbfcursor.h"
#include "store/dbfrecords.h"
#include "store/dbftags.h"
#include "store/mdx.h"
#include "store/memo.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

namespace store::dbf {

namespace {

// Any byte at or above 0x80 means the text needs code-page conversion.
bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Bytes below 0x80 read the same in the code pages used here, so pure ASCII is copied unchanged
// and only other text is converted to UTF-8.
std::string decodeText(std::string_view raw, base::CodePage cp)
{
    return isAscii(raw) ? std::string(raw) : base::toUtf8(raw, cp);
}

// A timestamp typed as "dd/MM/yyyy[ HH:mm[:ss]]".
std::optional<dbf::Timestamp> parseTimestampText(std::string_view text)
{
    // The time part follows the first space; without a space only the date is read and the time
    // stays at midnight.
    std::string s(dbf::trimRight(dbf::trimLeft(text)));
    std::size_t space = s.find(' ');
    // substr(0, npos) takes the whole text when there is no space. An empty date is rejected, so a
    // timestamp always has a day.
    auto date = parseDateText(s.substr(0, space));
    if (!date || date->empty())
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    if (space != std::string::npos) {
        int count = 0;
        // The loop runs one past the end so the last group is counted like one closed by a colon.
        // For "13:05" parts become 13 and 5, count reaches 2, and the result is (13*60+5)*60*1000
        // = 47100000 ms.
        for (std::size_t i = space + 1; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == ':') {
                ++count;
                continue;
            }
            // A third colon makes count 3 before the next digit and fails; the parts[count] > 99
            // test stops any group at three digits, so the sums cannot overflow.
            if (s[i] < '0' || s[i] > '9' || count > 2 || parts[count] > 99)
                return std::nullopt;
            parts[count] = parts[count] * 10 + (s[i] - '0');
        }
        // Hours and minutes are required; seconds are optional and stay 0.
        if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
            return std::nullopt;
    }
    return dbf::Timestamp{*date, ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000};
}

} // namespace

// std::to_chars without a precision writes the shortest text that reads back as the same double,
// so 0.1 gives "0.1". An error gives an empty string.
std::string formatShortest(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

int DbfTable::fieldIndex(const std::string& name) const
{
    // The name is upper-cased before the lookup; -1 means no such field.
    auto it = m_fieldByName.find(base::toUpperAscii(name));
    return it == m_fieldByName.end() ? -1 : it->second;
}

// ---- fields ----------------------------------------------------------------------------------

std::string DbfTable::memoText(const Field& f, int index) const
{
    // An edited memo not yet written wins over the file, so reads see the edit first.
    if (auto it = m_pendingMemos.find(index); it != m_pendingMemos.end())
        return decodeText(it->second, m_shared->header.codePage());
    auto block = dbf::parseMemoPointer(raw(f));
    if (!block)
        damagedValue(f, raw(f));
    // Block 0, which is also what a blank pointer parses to, means no memo and reads as empty
    // text.
    if (*block == 0)
        return {};
    // Only a non-empty memo needs the memo file, so blank memos still read when that file is
    // absent.
    if (!m_shared->memo)
        throw Error(Error::Kind::MissingFile,
                    "No se encuentra el archivo de memos " + quoted(m_shared->memoPath) + ".");
    return decodeText(m_shared->memo->read(*block), m_shared->header.codePage());
}

std::string DbfTable::getText(int index) const
{
    requireOpen();
    const Field& f = field(index);
    std::string_view r = raw(f);
    switch (f.def.type) {
    case FieldType::Character:
        return decodeText(dbf::trimRight(r), m_shared->header.codePage());
    case FieldType::Numeric:
    case FieldType::Float:
        // Numeric text is returned as stored, only trimmed, so no digits pass through a double.
        return std::string(dbf::trimRight(dbf::trimLeft(r)));
    case FieldType::Date: {
        auto d = dbf::parseDate(r);
        // A date that does not parse is shown as its raw trimmed bytes instead of raising an
        // error.
        if (!d)
            return std::string(dbf::trimRight(r));
        return d->empty() ? std::string() : dateText(*d);
    }
    case FieldType::Logical: {
        auto b = dbf::parseLogical(r[0]);
        // T, F, or empty for a byte parseLogical does not know, such as '?' or a space.
        return b ? (*b ? "T" : "F") : "";
    }
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::General:
        return memoText(f, index);
    case FieldType::Long:
    case FieldType::AutoInc:
        // isBlank comes first because the all-zero bytes of a blank Long would decode to
        // INT32_MIN.
        return isBlank(index) ? std::string() : std::to_string(dbf::decodeLong(r.data()));
    case FieldType::Double:
        // All-zero bytes of a blank Double would decode to a NaN, so blank is tested first.
        return isBlank(index) ? std::string() : formatShortest(dbf::decodeDouble(r.data()));
    case FieldType::Timestamp: {
        auto t = dbf::decodeTimestamp(r.data());
        if (!t)
            return {};
        // Fractions of a second are dropped. For 47100000 ms, s is 47100 and the date is followed
        // by " 13:05:00".
        int s = t->milliseconds / 1000;
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        return dateText(t->date) + buf;
    }
    case FieldType::Money:
        break;
    }
    // Money, which has no case of its own, returns the raw field bytes.
    return std::string(r);
}

double DbfTable::getNumber(int index) const
{
    requireOpen();
    const Field& f = field(index);
    std::string_view r = raw(f);
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        // Blank gives nullopt and reads as 0; present text that is not a number gives NaN and is
        // reported as damaged.
        auto v = dbf::parseNumeric(r);
        if (!v)
            return 0.0;
        if (std::isnan(*v))
            damagedValue(f, r);
        return *v;
    }
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Double:
        // The binary types are decoded by RecordValues over the current record buffer.
        return RecordValues(m_shared->header, m_record.data()).number(index);
    case FieldType::Logical:
        return dbf::parseLogical(r[0]).value_or(false) ? 1.0 : 0.0;
    case FieldType::Character: {
        // Blank text reads as 0, while non-numeric text is a type error rather than damage.
        auto v = dbf::parseNumeric(r);
        if (v && std::isnan(*v))
            wrongType(f, "número");
        return v.value_or(0.0);
    }
    default:
        wrongType(f, "número");
    }
}

std::int64_t DbfTable::getInteger(int index) const
{
    requireOpen();
    const Field& f = field(index);
    // N or F with no decimals is parsed straight to int64, keeping values above 2^53 exact; if
    // that fails, e.g. on "1.0" or blank, getNumber is used.
    if ((f.def.type == FieldType::Numeric || f.def.type == FieldType::Float) && f.def.decimals == 0)
        if (auto v = dbf::parseNumericInteger(raw(f)))
            return *v;
    if (f.def.type == FieldType::Long || f.def.type == FieldType::AutoInc)
        return isBlank(index) ? 0 : dbf::decodeLong(raw(f).data());
    double v = getNumber(index);
    // The negated test also catches NaN; 9.2e18 keeps llround inside the int64 range.
    if (!(std::fabs(v) < 9.2e18))
        damagedValue(f, raw(f));
    return std::llround(v);
}

base::Date DbfTable::getDate(int index) const
{
    requireOpen();
    const Field& f = field(index);
    switch (f.def.type) {
    case FieldType::Date: {
        // A blank field parses to an empty Date; only bytes that are not a valid YYYYMMDD count as
        // damaged.
        auto d = dbf::parseDate(raw(f));
        if (!d)
            damagedValue(f, raw(f));
        return *d;
    }
    case FieldType::Timestamp: {
        auto t = dbf::decodeTimestamp(raw(f).data());
        // All-zero bytes, or a value outside the decodable range, give an empty Date.
        return t ? t->date : base::Date{};
    }
    case FieldType::Character: {
        std::string_view s = dbf::trimRight(raw(f));
        if (s.empty())
            return {};
        // Text parseDateText cannot read is a type error, not damage.
        if (auto d = parseDateText(std::string(s)))
            return *d;
        wrongType(f, "fecha");
    }
    default:
        wrongType(f, "fecha");
    }
}

bool DbfTable::getLogical(int index) const
{
    requireOpen();
    const Field& f = field(index);
    switch (f.def.type) {
    case FieldType::Logical:
        // An unknown byte such as '?' reads as false.
        return dbf::parseLogical(raw(f)[0]).value_or(false);
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Double:
        // Any nonzero number is true; blank Numeric text reads 0 through getNumber and so is
        // false.
        return getNumber(index) != 0.0;
    default:
        wrongType(f, "lógico");
    }
}

bool DbfTable::isBlank(int index) const
{
    requireOpen();
    const Field& f = field(index);
    std::string_view r = raw(f);
    // Long, AutoInc, Double and Timestamp are blank only when every byte is zero, the pattern
    // clear writes for them.
    if (dbf::isBinaryType(f.def.type))
        return std::all_of(r.begin(), r.end(), [](char c) { return c == 0; });
    switch (f.def.type) {
    case FieldType::Logical:
        return !dbf::parseLogical(r[0]);
    case FieldType::Date:
        // A date that fails to parse falls back to a non-empty placeholder, so a damaged date
        // counts as filled.
        return dbf::parseDate(r).value_or(base::Date{1, 1, 1}).empty();
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::General:
        // A pending edit decides before the stored pointer; clear leaves an empty pending string,
        // which reads as blank.
        if (auto it = m_pendingMemos.find(index); it != m_pendingMemos.end())
            return it->second.empty();
        // An unreadable pointer falls back to 1 and counts as filled; only a blank or zero pointer
        // is blank.
        return dbf::parseMemoPointer(r).value_or(1) == 0;
    default:
        // Character, Numeric and Float are blank when only spaces or NULs remain.
        return dbf::trimRight(r).empty();
    }
}

// Raises the error for a number whose digits do not fit the field, naming its width and decimals
// as N width,decimals.
void DbfTable::tooWide(const Field& f, const std::string& value) const
{
    throw Error(Error::Kind::InvalidOperation, "El valor " + value + " no cabe en el campo " + quoted(f.def.name) +
                                                   " (N " + std::to_string(f.def.width) + "," +
                                                   std::to_string(f.def.decimals) + ") de la tabla " + quoted(m_name) +
                                                   ".");
}

void DbfTable::setText(int index, const std::string& value)
{
    requireEditing();
    const Field& f = field(index);
    // The trimmed copy is used for parsing; the Character case stores the untrimmed value.
    std::string_view trimmed = dbf::trimRight(dbf::trimLeft(value));
    auto invalid = [&](const char* what) {
        throw Error(Error::Kind::InvalidOperation, quoted(value) + " no es " + what + " válido para el campo " +
                                                       quoted(f.def.name) + " de la tabla " + quoted(m_name) + ".");
    };
    switch (f.def.type) {
    case FieldType::Character: {
        // Converted to the table code page, then padded with spaces or cut to exactly the field
        // width, so the copy never writes past the field.
        std::string bytes = base::fromUtf8(value, m_shared->header.codePage());
        bytes.resize(static_cast<std::size_t>(f.def.width), ' ');
        std::memcpy(rawMut(f), bytes.data(), bytes.size());
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        // Blank text blanks the field instead of being an error.
        if (trimmed.empty()) {
            clear(index);
            return;
        }
        // Typed text goes to the field as decimal digits, never through a double.
        auto d = base::Decimal::parse(trimmed);
        if (!d)
            invalid("un número");
        // formatDecimal rounds to the field's decimals and right-aligns; it fails only when the
        // digits do not fit the width.
        if (!dbf::formatDecimal(*d, f.def.width, f.def.decimals, rawMut(f)))
            tooWide(f, d->toString());
        return;
    }
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Double: {
        if (trimmed.empty()) {
            clear(index);
            return;
        }
        // Whole-number text goes through setInteger so large integers skip a double. Other text
        // such as "2.5" goes through setNumber, where a Long stores llround(2.5) = 3.
        if (auto whole = dbf::parseNumericInteger(trimmed)) {
            setInteger(index, *whole);
            return;
        }
        auto v = dbf::parseNumeric(trimmed);
        if (!v || std::isnan(*v))
            invalid("un número");
        setNumber(index, *v);
        return;
    }
    case FieldType::Date: {
        auto d = parseDateText(std::string(trimmed));
        if (!d)
            invalid("una fecha");
        setDate(index, *d);
        return;
    }
    case FieldType::Timestamp: {
        if (trimmed.empty()) {
            clear(index);
            return;
        }
        auto t = parseTimestampText(trimmed);
        if (!t)
            invalid("una fecha");
        dbf::encodeTimestamp(*t, rawMut(f));
        return;
    }
    case FieldType::Logical: {
        // The letters dBase reads; blank and '?' are the unknown value.
        if (trimmed.empty() || trimmed == "?") {
            clear(index);
            return;
        }
        // Only a single letter is accepted, so "Yes" fails although 'Y' alone is true; the byte is
        // written as 'T' or 'F'.
        auto flag = trimmed.size() == 1 ? dbf::parseLogical(trimmed[0]) : std::nullopt;
        if (!flag)
            invalid("un valor lógico");
        rawMut(f)[0] = *flag ? 'T' : 'F';
        return;
    }
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::General:
        // The text is only held in m_pendingMemos here; neither the memo file nor the record's
        // pointer is touched.
        m_pendingMemos[index] = base::fromUtf8(value, m_shared->header.codePage());
        return;
    case FieldType::Money:
        break;
    }
    // Money, with no case of its own, reaches the type error.
    wrongType(f, "texto");
}

void DbfTable::setNumber(int index, double value)
{
    requireEditing();
    const Field& f = field(index);
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        if (!dbf::formatNumeric(value, f.def.width, f.def.decimals, rawMut(f)))
            tooWide(f, formatShortest(value));
        return;
    case FieldType::Long:
    case FieldType::AutoInc: {
        // Values outside the 32-bit range and NaN become an int64 extreme, so setInteger raises
        // its range error instead of llround overflowing. For example 3e9 becomes INT64_MAX;
        // -2147483648.0 becomes INT64_MIN and is refused, like INT32_MIN in setInteger.
        if (!(std::fabs(value) < 2147483648.0))
            setInteger(index, value < 0 ? INT64_MIN : INT64_MAX);
        else
            setInteger(index, std::llround(value));
        return;
    }
    case FieldType::Double:
        // Infinities and NaN are refused before encoding.
        if (!std::isfinite(value))
            throw Error(Error::Kind::InvalidOperation,
                        "El campo " + quoted(f.def.name) + " no admite el valor " + formatShortest(value) + ".");
        dbf::encodeDouble(value, rawMut(f));
        return;
    case FieldType::Character:
        setText(index, formatShortest(value));
        return;
    case FieldType::Logical:
        // Any nonzero number stores T, zero stores F.
        rawMut(f)[0] = value != 0.0 ? 'T' : 'F';
        return;
    default:
        wrongType(f, "número");
    }
}

void DbfTable::setInteger(int index, std::int64_t value)
{
    requireEditing();
    const Field& f = field(index);
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        // The exact integer is formatted with no pass through a double.
        if (!dbf::formatNumericInteger(value, f.def.width, f.def.decimals, rawMut(f)))
            throw Error(Error::Kind::InvalidOperation, "El valor " + std::to_string(value) + " no cabe en el campo " +
                                                           quoted(f.def.name) + " (N " + std::to_string(f.def.width) +
                                                           "," + std::to_string(f.def.decimals) + ") de la tabla " +
                                                           quoted(m_name) + ".");
        return;
    case FieldType::Long:
    case FieldType::AutoInc:
        // INT32_MIN is stored as all zeros, which means blank.
        if (value <= INT32_MIN || value > INT32_MAX)
            throw Error(Error::Kind::InvalidOperation, "El valor " + std::to_string(value) + " no cabe en el campo " +
                                                           quoted(f.def.name) + " de la tabla " + quoted(m_name) + ".");
        dbf::encodeLong(static_cast<std::int32_t>(value), rawMut(f));
        return;
    case FieldType::Double:
        dbf::encodeDouble(static_cast<double>(value), rawMut(f));
        return;
    case FieldType::Character:
        setText(index, std::to_string(value));
        return;
    case FieldType::Logical:
        rawMut(f)[0] = value != 0 ? 'T' : 'F';
        return;
    default:
        wrongType(f, "número");
    }
}

void DbfTable::setDate(int index, base::Date value)
{
    requireEditing();
    const Field& f = field(index);
    // An empty date is allowed and blanks the field. A non-empty one must pass validDate, checked
    // before the field type, so even a mismatched field reports the bad date first.
    if (!value.empty() && !dbf::validDate(value))
        throw Error(Error::Kind::InvalidOperation,
                    "La fecha " + dateText(value) + " no es válida para el campo " + quoted(f.def.name) + ".");
    switch (f.def.type) {
    case FieldType::Date:
        dbf::formatDate(value, rawMut(f));
        return;
    case FieldType::Timestamp:
        // A date alone is stored at midnight, 0 ms.
        dbf::encodeTimestamp(dbf::Timestamp{value, 0}, rawMut(f));
        return;
    case FieldType::Character:
        // An empty date blanks a Character field through setText.
        setText(index, value.empty() ? std::string() : dateText(value));
        return;
    default:
        wrongType(f, "fecha");
    }
}

void DbfTable::setLogical(int index, bool value)
{
    requireEditing();
    const Field& f = field(index);
    // Only Logical fields accept this; numbers are not converted as setNumber would.
    if (f.def.type != FieldType::Logical)
        wrongType(f, "lógico");
    rawMut(f)[0] = value ? 'T' : 'F';
}

void DbfTable::clear(int index)
{
    requireEditing();
    const Field& f = field(index);
    // Memo fields get an empty pending value, so reads see an empty memo.
    if (dbf::isMemoType(f.def.type)) {
        m_pendingMemos[index].clear();
        return;
    }
    // Binary types are zero-filled because all-zero bytes are their blank form; the other types
    // are filled with spaces.
    std::memset(rawMut(f), dbf::isBinaryType(f.def.type) ? 0 : ' ', static_cast<std::size_t>(f.def.width));
}

} // namespace store::dbf
