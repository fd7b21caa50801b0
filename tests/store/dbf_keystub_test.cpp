// Stand-in for the key expression engine and Table::fieldIndexOrThrow while they are written on
// another branch: plain field names and UPPER(field) only. It compiles to nothing as soon as the
// real implementations are in the tree.
#if !__has_include("../../src/store/keyexpr.cpp")
#include "base/path.h"
#include "store/keyexpr.h"

#include <cstring>

namespace store {

// Maps a double to 8 big-endian bytes that sort as the numbers do. A negative value has all its
// bits inverted, and a non-negative one only its sign bit flipped. So 1.0 (0x3FF0...) becomes
// 0xBFF0..., and -1.0 becomes 0x400FFF..., which sorts below it. -0.0 sorts just below 0.0.
std::string encodeNumberKey(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits ^ 0x8000000000000000ull;
    std::string key(8, '\0');
    for (int i = 7; i >= 0; --i, bits >>= 8)
        key[static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
    return key;
}

// Inverse of encodeNumberKey: a set top bit marks a non-negative value. Only the first 8 bytes are
// read, and a shorter key yields a value built from just the bytes present.
double decodeNumberKey(const std::string& key)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8 && i < key.size(); ++i)
        bits = (bits << 8) | static_cast<unsigned char>(key[i]);
    bits = (bits & 0x8000000000000000ull) ? bits ^ 0x8000000000000000ull : ~bits;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Converts a Gregorian date to a Julian day number, with 0 for an empty date. For 2000-01-01: a =
// 1, y = 6799, m = 10, giving 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
long julianDay(base::Date d)
{
    if (d.empty())
        return 0;
    long a = (14 - d.month) / 12;
    long y = d.year + 4800 - a;
    long m = d.month + 12 * a - 3;
    return d.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Inverse of julianDay. Zero or a negative number gives an empty date, so empty dates round-trip.
base::Date fromJulianDay(long jdn)
{
    if (jdn <= 0)
        return {};
    long a = jdn + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long d = (4 * c + 3) / 1461;
    long e = c - 1461 * d / 4;
    long m = (5 * e + 2) / 153;
    return base::Date{static_cast<int>(100 * b + d - 4800 + m / 10), static_cast<int>(m + 3 - 12 * (m / 10)),
                      static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

// type is 'C', 'D' or 'N', and length is the key size in bytes. upper marks UPPER(), and fields
// holds the one field index that parse found.
struct KeyExpression::Impl
{
    std::string text;
    char type = 'C';
    int length = 0;
    bool upper = false;
    base::CodePage codePage = base::CodePage::Cp1252;
    std::vector<int> fields;
};

KeyExpression::KeyExpression() : m_impl(std::make_unique<Impl>()) {}
KeyExpression::~KeyExpression() = default;
KeyExpression::KeyExpression(KeyExpression&&) noexcept = default;
KeyExpression& KeyExpression::operator=(KeyExpression&&) noexcept = default;
// A copy gets its own Impl, so changing the copy does not change the original.
KeyExpression::KeyExpression(const KeyExpression& o) : m_impl(std::make_unique<Impl>(*o.m_impl)) {}
KeyExpression& KeyExpression::operator=(const KeyExpression& o)
{
    m_impl = std::make_unique<Impl>(*o.m_impl);
    return *this;
}

// Accepts only a field name, in any letter case, optionally inside UPPER(...). The first field
// whose name matches decides the key: a character key is the field's width, while a date or any
// other type takes 8 bytes of encodeNumberKey. Anything else throws InvalidOperation quoting the
// expression. For example, "upper(nombre)" sets upper and looks for NOMBRE.
KeyExpression KeyExpression::parse(const std::string& expression, const std::vector<FieldDef>& fields,
                                   base::CodePage codePage)
{
    KeyExpression k;
    k.m_impl->text = expression;
    k.m_impl->codePage = codePage;
    std::string name = base::toUpperAscii(expression);
    if (name.rfind("UPPER(", 0) == 0 && name.back() == ')') {
        k.m_impl->upper = true;
        // Drops the six characters of "UPPER(" and the closing parenthesis.
        name = name.substr(6, name.size() - 7);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!base::equalsIgnoreCase(fields[i].name, name))
            continue;
        k.m_impl->fields.push_back(static_cast<int>(i));
        switch (fields[i].type) {
        case FieldType::Character:
            k.m_impl->type = 'C';
            k.m_impl->length = fields[i].width;
            break;
        case FieldType::Date:
            k.m_impl->type = 'D';
            k.m_impl->length = 8;
            break;
        default:
            k.m_impl->type = 'N';
            k.m_impl->length = 8;
        }
        return k;
    }
    throw Error(Error::Kind::InvalidOperation, "La expresión «" + expression + "» no es válida.");
}

char KeyExpression::type() const { return m_impl->type; }
int KeyExpression::length() const { return m_impl->length; }
const std::string& KeyExpression::text() const { return m_impl->text; }
const std::vector<int>& KeyExpression::fieldsUsed() const { return m_impl->fields; }

// Uses the single field that parse stored. Numbers, and dates as Julian days (an empty date as 0),
// go through encodeNumberKey. Text is uppercased in ASCII when asked, then padded with spaces or
// cut to the key length.
std::string KeyExpression::evaluate(const KeySource& record) const
{
    int f = m_impl->fields[0];
    if (m_impl->type == 'N')
        return encodeNumberKey(record.number(f));
    if (m_impl->type == 'D')
        return encodeNumberKey(static_cast<double>(julianDay(record.date(f))));
    std::string raw = record.rawText(f);
    if (m_impl->upper)
        raw = base::toUpperAscii(raw);
    raw.resize(static_cast<std::size_t>(m_impl->length), ' ');
    return raw;
}

// A value of another kind than the key counts as 0, an empty date or empty text. Text is converted
// from UTF-8 into the table's code page. A shorter non-exact key stays unpadded: with length 6,
// "C2" stays "C2", while exact gives "C2" plus four spaces. A longer key is always cut.
std::string KeyExpression::searchKey(const Value& value, bool exact) const
{
    if (m_impl->type == 'N')
        return encodeNumberKey(std::holds_alternative<double>(value) ? std::get<double>(value) : 0.0);
    if (m_impl->type == 'D')
        return encodeNumberKey(
            static_cast<double>(julianDay(std::holds_alternative<base::Date>(value) ? std::get<base::Date>(value) : base::Date{})));
    std::string raw = std::holds_alternative<std::string>(value)
                          ? base::fromUtf8(std::get<std::string>(value), m_impl->codePage)
                          : std::string();
    if (m_impl->upper)
        raw = base::toUpperAscii(raw);
    if (exact || raw.size() > static_cast<std::size_t>(m_impl->length))
        raw.resize(static_cast<std::size_t>(m_impl->length), ' ');
    return raw;
}

} // namespace store
#endif

#if !__has_include("../../src/store/table.cpp")
#include "base/path.h"
#include "store/table.h"

namespace store {

// Looks the name up with fieldIndex. When it is absent, throws UnknownField naming the field and
// the table's file name.
int Table::fieldIndexOrThrow(const std::string& name) const
{
    int i = fieldIndex(name);
    if (i < 0)
        throw Error(Error::Kind::UnknownField,
                    "El campo «" + name + "» no existe en la tabla «" + base::fileName(path()) + "».");
    return i;
}

} // namespace store
#endif
