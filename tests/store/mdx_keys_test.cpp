/*
 * Checks the codecs between a tag's on-disk key bytes and the 8-byte sortable key that the index
 * compares. Numeric keys go through encodeBcd and decodeBcd. Date and level-seven binary keys go
 * through sortableToDisk and diskToSortable. encodeNumberKey and decodeNumberKey give the sortable
 * image of a double. Each case is checked in both directions, so a change to either side shows up
 * as a byte or value mismatch, printed as lowercase hex.
 */
#include "store/keyexpr.h"
#include "store/mdx_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace store;
using namespace store::mdx;

namespace {

// Writes two lowercase hex digits per byte, high nibble first, so the byte 0x3a becomes "3a".
std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses hex by parsing each pair of characters in base 16. A trailing odd character is dropped
// because the loop needs i + 1 < size, and std::stoi throws on a pair that is not hex.
std::string unhex(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// Encodes into a fresh buffer of kBcdLength zero bytes, so the result always has the full numeric
// disk key length.
std::string bcd(double v)
{
    std::string out(kBcdLength, '\0');
    encodeBcd(v, out.data());
    return out;
}

} // namespace

TEST(MdxKeys, NumbersWrittenAsDbaseBcd)
{
    // Bytes from the format reference and from keys in real files.
    struct Case
    {
        double value;
        const char* bytes;
    } cases[] = {
        {0, "340100000000000000000000"},   {1, "350510000000000000000000"},
        {-1, "358510000000000000000000"},  {123.45, "371512345000000000000000"},
        {10, "360510000000000000000000"},  {0.05, "330550000000000000000000"},
        {0.5, "340550000000000000000000"}, {1023495, "3b1d10234950000000000000"},
        {-16, "368916000000000000000000"}, {12345678901234568.0, "454512345678901234568000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(bcd(c.value)), c.bytes) << c.value;
        // -99 is not among the cases, so a decode that reports success without writing its output
        // fails the next check.
        double back = -99;
        ASSERT_TRUE(decodeBcd(unhex(c.bytes).data(), back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(MdxKeys, DigitCountOfOtherProducersIsIgnored)
{
    // TEST.MDX (DOS dBase) wrote 0x29 for 10; BDE wrote 0xFD for -16 and 0x21 for 1023495.
    struct Case
    {
        const char* bytes;
        double value;
    } cases[] = {
        {"362910000000000000000000", 10},
        {"36fd16000000000000000000", -16},
        {"3b2110234950000000000000", 1023495},
        {"34ff00000000000000000000", 0}, // all digits zero is zero whatever the other bytes say
    };
    for (const auto& c : cases) {
        double v = -99;
        ASSERT_TRUE(decodeBcd(unhex(c.bytes).data(), v));
        EXPECT_EQ(v, c.value) << c.bytes;
    }
    double v;
    // v stays unset here; only the false return for a digit nibble above 9 is checked.
    EXPECT_FALSE(decodeBcd(unhex("3505a0000000000000000000").data(), v)) << "a nibble above 9";
}

TEST(MdxKeys, BcdRoundTripKeepsValueAndOrder)
{
    // The fixed seed reproduces the same values on every run, so a failing value can be found
    // again.
    std::mt19937_64 rng(7);
    std::vector<double> values = {0.0, -0.0, 1e-30, -1e-30, 5e-52, 1e200, -1e200, 0.1, 0.2, 0.3, 99999999.99};
    std::uniform_int_distribution<long long> cents(-10000000000LL, 10000000000LL);
    std::uniform_real_distribution<double> any(-1e9, 1e9);
    for (int i = 0; i < 3000; ++i) {
        // Whole cents in ±1e10 divided by 100 give two-decimal amounts up to ±1e8, alongside
        // arbitrary doubles from the real distribution.
        values.push_back(static_cast<double>(cents(rng)) / 100.0);
        values.push_back(any(rng));
    }
    for (double v : values) {
        double back = -99;
        ASSERT_TRUE(decodeBcd(bcd(v).data(), back));
        // Negative zero must come back as a zero, and every other value must come back exactly
        // equal.
        EXPECT_EQ(back, v == 0 ? 0.0 : v);
    }
    // Going through disk keeps the order of the sortable images.
    std::sort(values.begin(), values.end());
    // previous starts empty, which compares below every 8-byte key, so the first value always
    // passes the order check.
    std::string previous;
    for (double v : values) {
        std::string disk = bcd(v);
        std::string sortable(8, '\0');
        ASSERT_TRUE(diskToSortable('N', disk.data(), kBcdLength, sortable.data()));
        // The disk round trip must give the very same sortable image as encoding the double
        // directly, not merely an equal number.
        EXPECT_EQ(sortable, encodeNumberKey(v));
        EXPECT_LE(previous, sortable);
        previous = sortable;
    }
}

TEST(MdxKeys, OutOfRangeNumbersAreClamped)
{
    double v;
    // Encoding a value beyond the representable range still succeeds, and decoding gives a huge
    // value of the same sign.
    ASSERT_TRUE(decodeBcd(bcd(1e300).data(), v));
    EXPECT_GT(v, 9.9e202);
    ASSERT_TRUE(decodeBcd(bcd(-1e300).data(), v));
    EXPECT_LT(v, -9.9e202);
    // A value too small for the disk form decodes as zero.
    ASSERT_TRUE(decodeBcd(bcd(1e-60).data(), v));
    EXPECT_EQ(v, 0.0);
}

TEST(MdxKeys, DatesAreLittleEndianJulianDays)
{
    struct Case
    {
        base::Date date;
        const char* bytes;
    } cases[] = {
        {{2000, 1, 1}, "000000802cb44241"},
        {{1970, 1, 1}, "00000000c69e4241"},
        {{2024, 1, 15}, "0000008052c54241"},
        {{}, "0000000000000000"},
    };
    for (const auto& c : cases) {
        std::string sortable = encodeNumberKey(static_cast<double>(julianDay(c.date)));
        std::string disk(8, '\0');
        // Each date takes the same path the index uses: julian day number, then sortable number
        // key, then the 'D' disk bytes, and back again.
        sortableToDisk('D', sortable.data(), 8, disk.data());
        EXPECT_EQ(hex(disk), c.bytes);
        std::string back(8, '\0');
        ASSERT_TRUE(diskToSortable('D', disk.data(), 8, back.data()));
        EXPECT_EQ(back, sortable);
    }
}

TEST(MdxKeys, LevelSevenBinaryKeys)
{
    // Field bytes of php-xbase's dBaseVII_int.dbf and dBaseVII_double.dbf.
    struct Case
    {
        char type;
        const char* bytes;
        double value;
    } cases[] = {
        {'I', "80000001", 1},
        {'I', "7fffffff", -1},
        {'+', "804c4b40", 5000000},
        {'I', "7fb3b4c0", -5000000},
        {'O', "3f970051eb851eb7", -199.99},
        {'O', "c045d33333333333", 43.65},
        {'O', "8000000000000000", 0.0},
    };
    for (const auto& c : cases) {
        std::string disk = unhex(c.bytes);
        std::string sortable(8, '\0');
        // The disk length comes from the case bytes (4 for 'I' and '+', 8 for 'O'), while the
        // sortable buffer is always 8 bytes.
        ASSERT_TRUE(diskToSortable(c.type, disk.data(), static_cast<int>(disk.size()), sortable.data()));
        EXPECT_EQ(decodeNumberKey(sortable), c.value) << c.bytes;
        std::string back(disk.size(), '\0');
        sortableToDisk(c.type, sortable.data(), static_cast<int>(disk.size()), back.data());
        EXPECT_EQ(hex(back), c.bytes);
    }
}
