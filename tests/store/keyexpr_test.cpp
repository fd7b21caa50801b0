/*
 * Tests the dBase key-expression parser and evaluator. A fake record supplies field values by
 * index, each expression is parsed against one fixed six-field layout and a code page, and each
 * test compares the resulting key type, length and bytes. Character keys are compared as exact
 * padded strings, while numeric and date keys are compared through encodeNumberKey. Ordering is
 * checked by sorting the raw key bytes. Other tests cover Julian day conversion, upper-casing in
 * each code page, parse errors, search keys built from caller values, and copying a parsed
 * expression.
 */
#include "store/keyexpr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using namespace store;

namespace {

// A record of fixed values; character fields hold code-page bytes as a dBase record does.
class FakeRecord : public KeySource
{
public:
    // Values keyed by field index into kFields. A field not set reads as empty text, 0.0 or an
    // empty Date, so each test sets only the fields its expressions use.
    std::map<int, std::string> texts;
    std::map<int, double> numbers;
    std::map<int, base::Date> dates;

    std::string rawText(int field) const override { return texts.count(field) ? texts.at(field) : std::string(); }
    double number(int field) const override { return numbers.count(field) ? numbers.at(field) : 0.0; }
    base::Date date(int field) const override { return dates.count(field) ? dates.at(field) : base::Date{}; }
    // kFields holds no logical field, so this answer is never checked.
    bool logical(int) const override { return false; }
};

// The layout every expression is parsed against. Field widths set key lengths: "CLAVE" gives a
// 5-byte key and "CLAVE+NOMBR" gives 5+10 = 15. NOTAS is a memo and appears only among the
// rejected expressions.
const std::vector<FieldDef> kFields = {
    {"CLAVE", FieldType::Character, 5, 0}, {"NOMBR", FieldType::Character, 10, 0}, {"CANT", FieldType::Numeric, 12, 4},
    {"FECHA", FieldType::Date, 8, 0},      {"CODIGO", FieldType::Character, 6, 0}, {"NOTAS", FieldType::Memo, 10, 0},
};
// Indexes into kFields, in its order; the FakeRecord maps are keyed by them.
constexpr int kClave = 0, kNombr = 1, kCant = 2, kFecha = 3, kCodigo = 4;

// Parses and evaluates in one call. The code page only matters to UPPER, so most callers keep the
// Cp1252 default.
std::string key(const std::string& expression, const FakeRecord& r, base::CodePage cp = base::CodePage::Cp1252)
{
    return KeyExpression::parse(expression, kFields, cp).evaluate(r);
}

// The expected bytes of any numeric key. Date keys use it too, applied to the date's Julian day
// number.
std::string numberKey(double v)
{
    return encodeNumberKey(v);
}

} // namespace

TEST(KeyExpression, CharacterKeysFromATableOfExpressions)
{
    FakeRecord r;
    r.texts[kClave] = "AB"; // shorter than the field: padded
    r.texts[kNombr] = "\xF1"
                      "and\xFA"
                      "  "; // "ñandú" in cp1252
    // The leading blank is what the '-' case moves to the end, what LTRIM removes and what VAL
    // skips.
    r.texts[kCodigo] = " 42";
    // 12.5 sits exactly halfway, so STR(CANT,5) giving "   13" shows rounding half away from zero.
    r.numbers[kCant] = 12.5;
    // Twenty days later crosses into February, which is why DTOS(FECHA+20) gives 20240204.
    r.dates[kFecha] = {2024, 1, 15};

    struct Case
    {
        const char* expression;
        int length;
        std::string key;
    } cases[] = {
        {"CLAVE", 5, "AB   "},
        {"clave", 5, "AB   "},
        {"X->Clave", 5, "AB   "},
        {"CLAVE+NOMBR", 15,
         "AB   \xF1"
         "and\xFA     "},
        {"UPPER(NOMBR)", 10,
         "\xD1"
         "AND\xDA     "},
        {"UPPE(nombr)", 10,
         "\xD1"
         "AND\xDA     "}, // dBase takes four letters of a function name
        {"TRIM(CLAVE)+NOMBR", 15,
         "AB\xF1"
         "and\xFA        "},
        {"CLAVE-CODIGO", 11, "AB 42      "}, // '-' moves the left blanks to the end
        {"STR(CANT,5)", 5, "   13"},         // rounded half away from zero
        {"STR(CANT)", 10, "        13"},
        {"STR(CANT,6,2)", 6, " 12.50"},
        {"DTOS(FECHA)", 8, "20240115"},
        {"DTOS(FECHA+20)", 8, "20240204"},
        {"STR(CANT,5)+DTOS(FECHA)", 13, "   1320240115"},
        {"SUBSTR(NOMBR,2,3)", 3, "and"},
        {"SUBSTR(NOMBR,9,5)", 2, "  "}, // cut to what the field holds
        {"SUBSTR(NOMBR,4)", 7, "d\xFA     "},
        {"LEFT(NOMBR,3)", 3,
         "\xF1"
         "an"},
        {"RIGHT(CLAVE,4)", 4, "B   "},
        {"LTRIM(CODIGO)+'|'", 7, "42   | "}, // the field's own blanks stay
        {"STR(VAL(CODIGO)+1,4)", 4, "  43"},
        {"[A]+\"B\"+'C'+CLAVE", 8, "ABCAB   "},
    };
    // Length comes from parsing alone and must match the evaluated key. For example, STR(CANT)
    // defaults to 10, and SUBSTR(NOMBR,9,5) is cut to the 2 bytes left in a 10-byte field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        KeyExpression k = KeyExpression::parse(c.expression, kFields);
        EXPECT_EQ(k.type(), 'C');
        EXPECT_EQ(k.length(), c.length);
        EXPECT_EQ(k.evaluate(r), c.key);
    }
}

TEST(KeyExpression, StrFollowsDbaseRoundingAndWidth)
{
    struct Case
    {
        double value;
        const char* expression;
        const char* text;
    } cases[] = {
        {1.005, "STR(CANT,6,2)", "  1.01"}, // decimal rounding, not the binary 1.00499...
        {2.5, "STR(CANT,3)", "  3"},         {-2.5, "STR(CANT,3)", " -3"},
        {-0.4, "STR(CANT,3)", "  0"},      // no "-0"
        {12.345, "STR(CANT,4,2)", "12.3"}, // decimals give way first
        {12345, "STR(CANT,4)", "****"},    // then the column fills with asterisks
        {999.96, "STR(CANT,6,1)", "1000.0"}, {-1234567.891, "STR(CANT,12,3)", "-1234567.891"},
    };
    // Each case gets a fresh record, so only CANT varies. In the 999.96 case, STR(CANT,6,1) rounds
    // to 1000.0, which still fits six characters and so needs neither fewer decimals nor
    // asterisks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression + std::string(" ") + std::to_string(c.value));
        FakeRecord r;
        r.numbers[kCant] = c.value;
        EXPECT_EQ(key(c.expression, r), c.text);
    }
}

TEST(KeyExpression, NumberAndDateKeysOrderAsTheirValues)
{
    // Extremes on both sides, plus 1e-300 right next to zero, so the encoding must keep its order
    // even at the smallest magnitudes.
    std::vector<double> values = {-1e300, -1e10, -2.5, -1, -0.001, 0, 1e-300, 0.001, 1, 2.5, 1e10, 1e300};
    FakeRecord r;
    KeyExpression cant = KeyExpression::parse("CANT", kFields);
    EXPECT_EQ(cant.type(), 'N');
    // The numeric key is 8 bytes whatever the field's own width of 12,4.
    EXPECT_EQ(cant.length(), 8);
    std::vector<std::string> keys;
    for (double v : values) {
        r.numbers[kCant] = v;
        keys.push_back(cant.evaluate(r));
        // Decoding must give back the exact double, not an approximation.
        EXPECT_EQ(decodeNumberKey(keys.back()), v);
    }
    // Keys compared as plain bytes must sort exactly as the numbers do.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // No two neighbouring keys are equal, so distinct values never share a key.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    // Negative zero and zero must land on the same key.
    EXPECT_EQ(numberKey(-0.0), numberKey(0.0));

    KeyExpression fecha = KeyExpression::parse("FECHA", kFields);
    EXPECT_EQ(fecha.type(), 'D');
    std::vector<base::Date> dates = {{}, {1, 1, 1}, {1899, 12, 31}, {1999, 12, 31}, {2000, 1, 1}, {2024, 2, 29}};
    keys.clear();
    for (base::Date d : dates) {
        r.dates[kFecha] = d;
        keys.push_back(fecha.evaluate(r));
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())); // the empty date first
    // The empty date encodes as the number 0, below any real Julian day, which is why it sorts
    // first.
    EXPECT_EQ(keys.front(), numberKey(0));

    // Numeric arithmetic and a date plus days.
    r.numbers[kCant] = 3;
    // 28 Feb 2024 plus CANT = 3 passes the leap day: 29 Feb, 1 Mar, 2 Mar.
    r.dates[kFecha] = {2024, 2, 28};
    EXPECT_EQ(key("CANT+1.5", r), numberKey(4.5));
    // Unary minus binds to CANT: -3 - 1 = -4.
    EXPECT_EQ(key("-CANT-1", r), numberKey(-4));
    EXPECT_EQ(key("FECHA+CANT", r), numberKey(julianDay({2024, 3, 2})));
    // A date minus a date is a day count, here 0.
    EXPECT_EQ(key("FECHA-FECHA", r), numberKey(0));
    r.dates[kFecha] = {};
    EXPECT_EQ(key("FECHA+30", r), numberKey(0)); // the empty date stays empty
}

TEST(KeyExpression, JulianDays)
{
    // Reference Julian day numbers for fixed dates.
    EXPECT_EQ(julianDay({2000, 1, 1}), 2451545);
    EXPECT_EQ(julianDay({1970, 1, 1}), 2440588);
    EXPECT_EQ(julianDay({2024, 1, 15}), 2460325);
    // The empty date and day 0 map to each other in both directions; the date keys above rely on
    // this.
    EXPECT_EQ(julianDay({}), 0);
    EXPECT_TRUE(fromJulianDay(0).empty());
    // Round trip over four centuries, leap days included.
    for (long jdn = julianDay({1600, 2, 28}); jdn < julianDay({2401, 3, 1}); jdn += 13) {
        // Stepping 13 days at a time samples every month across 1600 to 2400, including century
        // years. ASSERT stops at the first mismatch.
        base::Date d = fromJulianDay(jdn);
        ASSERT_EQ(julianDay(d), jdn) << d.year << "-" << d.month << "-" << d.day;
    }
    EXPECT_EQ(fromJulianDay(julianDay({2000, 2, 29})), (base::Date{2000, 2, 29}));
    // 1900 is not a leap year, so the day after 28 Feb is 1 Mar. 2000 is a leap year and keeps its
    // 29 Feb.
    EXPECT_EQ(fromJulianDay(julianDay({1900, 2, 28}) + 1), (base::Date{1900, 3, 1}));
}

TEST(KeyExpression, UpperCoversTheCodePageLetters)
{
    FakeRecord r;
    struct Case
    {
        base::CodePage cp;
        std::string lower;
        std::string upper;
    } cases[] = {
        // cp1252: à..þ except ÷ go up by 0x20; ñ -> Ñ; ÷ and ß stay.
        {base::CodePage::Cp1252, "a\xE1\xE9\xED\xF3\xFA\xF1\xFC\xF7\xDF", "A\xC1\xC9\xCD\xD3\xDA\xD1\xDC\xF7\xDF"},
        // cp850: á 0xA0 -> Á 0xB5, ñ 0xA4 -> Ñ 0xA5, é 0x82 -> É 0x90.
        {base::CodePage::Cp850, "\xA0\xA4\x82z", "\xB5\xA5\x90Z"},
        // cp437 has no Á: á keeps its byte; ñ -> Ñ.
        {base::CodePage::Cp437, "\xA0\xA4\x82", "\xA0\xA5\x90"},
    };
    for (const auto& c : cases) {
        r.texts[kNombr] = c.lower;
        // UPPER keeps NOMBR's 10-byte width, so the expectation is padded with blanks.
        std::string expected = c.upper + std::string(10 - c.upper.size(), ' ');
        EXPECT_EQ(key("UPPER(NOMBR)", r, c.cp), expected);
    }
}

TEST(KeyExpression, BadExpressionsFailNamingTheExpression)
{
    const char* bad[] = {
        "",
        "NOEXISTE",
        "UPPER(CANT)",
        "CLAVE+CANT",
        "FECHA+FECHA",
        "STR(CANT,CANT)",
        "SUBSTR(CLAVE)",
        "SUBSTR(CLAVE,0,2)",
        "UPPER(CLAVE",
        "'abierto",
        "CLAVE)",
        "CLAVE CODIGO",
        "NADA(CLAVE)",
        "NOTAS",
        "SUBSTR(CLAVE,9)", // a key without length
        "CLAVE # 1",
        // Widths that would wrap around in 32 bits (this one to exactly 20) or build huge strings
        // on the way to a short key.
        "STR(CANT,2147483647)+STR(CANT,2147483647)+STR(CANT,22)",
        "LEFT(STR(CANT,2000000000),5)",
        "SUBSTR(CLAVE+STR(CANT,40000),1,3)",
        "STR(CANT,99999999999999999999)",
        "SUBSTR(CLAVE,1,4294967306)",
        "STR(CANT,10,100000)",
    };
    // Each expression must be rejected at parse time as InvalidOperation, with the expression
    // quoted inside the message.
    for (const char* e : bad) {
        SCOPED_TRACE(e);
        try {
            KeyExpression::parse(e, kFields);
            // Reached only when parse returned instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const Error& err) {
            EXPECT_EQ(err.kind(), Error::Kind::InvalidOperation);
            EXPECT_NE(std::string(err.what()).find("\"" + std::string(e) + "\""), std::string::npos) << err.what();
        }
    }
}

TEST(KeyExpression, SearchKeys)
{
    KeyExpression nombre = KeyExpression::parse("UPPER(NOMBR)", kFields);
    // With padding on, the key is blanked out to the full length of 10. With padding off, only the
    // given characters remain, each converted to one code-page byte.
    EXPECT_EQ(nombre.searchKey(std::string("ÑA"), true), "\xD1"
                                                         "A        ");
    EXPECT_EQ(nombre.searchKey(std::string("ÑA"), false), "\xD1"
                                                          "A");
    // Text longer than the key is cut to 10 bytes even without padding.
    EXPECT_EQ(nombre.searchKey(std::string("MUY LARGO PARA LA CLAVE"), false), "MUY LARGO ");
    // An empty value gives an all-blank key.
    EXPECT_EQ(nombre.searchKey(std::monostate{}, true), std::string(10, ' '));

    KeyExpression cant = KeyExpression::parse("CANT", kFields);
    EXPECT_EQ(cant.searchKey(1234.5, true), numberKey(1234.5));
    // Numeric text may carry surrounding blanks and thousands separators.
    EXPECT_EQ(cant.searchKey(std::string(" 1,234.50 "), true), numberKey(1234.5));
    EXPECT_EQ(cant.searchKey(std::string("-7"), false), numberKey(-7));
    EXPECT_THROW(cant.searchKey(std::string("doce"), true), Error);

    KeyExpression fecha = KeyExpression::parse("FECHA", kFields);
    std::string expected = numberKey(julianDay({2024, 1, 15}));
    EXPECT_EQ(fecha.searchKey(base::Date{2024, 1, 15}, true), expected);
    // Both day/month/year with slashes and the 8-digit form give the same key. Other separators
    // and impossible days throw.
    EXPECT_EQ(fecha.searchKey(std::string("15/01/2024"), true), expected);
    EXPECT_EQ(fecha.searchKey(std::string("20240115"), true), expected);
    // An empty string means the empty date, key 0.
    EXPECT_EQ(fecha.searchKey(std::string(""), true), numberKey(0));
    EXPECT_THROW(fecha.searchKey(std::string("15-01-2024"), true), Error);
    EXPECT_THROW(fecha.searchKey(std::string("32/01/2024"), true), Error);
}

TEST(KeyExpression, FieldsUsedAndCopies)
{
    KeyExpression k = KeyExpression::parse("STR(CANT,5)+UPPER(CLAVE)+CLAVE", kFields);
    // Sorted distinct indexes: CLAVE appears twice in the expression but is listed once.
    EXPECT_EQ(k.fieldsUsed(), (std::vector<int>{kClave, kCant}));
    KeyExpression copy = k;
    // Default-constructed and then assigned, so assignment over an empty expression is tested
    // apart from copy construction.
    KeyExpression assigned;
    assigned = copy;
    FakeRecord r;
    r.texts[kClave] = "x";
    r.numbers[kCant] = 7;
    // STR(CANT,5) gives "    7", UPPER(CLAVE) gives "X" padded to 5, and CLAVE gives "x" padded to
    // 5, for 15 bytes in all.
    EXPECT_EQ(assigned.evaluate(r), "    7X    x    ");
    // text() returns the expression as written.
    EXPECT_EQ(assigned.text(), "STR(CANT,5)+UPPER(CLAVE)+CLAVE");
}

TEST(KeyExpression, UpperTextOfAccentedLetters)
{
    // Unlike UPPER in a key, upperUtf8 works on UTF-8 text. As the expectation shows, the sharp s
    // and the euro sign stay unchanged.
    EXPECT_EQ(upperUtf8("año Ñandú ß ÿ €x"), "AÑO ÑANDÚ ß Ÿ €X");
}
