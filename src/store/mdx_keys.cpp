/*
 * Converts tag keys between their on-disk bytes and the fixed-width sortable bytes the tree
 * compares. diskToSortable and sortableToDisk switch on the key type. BCD numbers ('N', 'F') go
 * through decodeBcd and encodeBcd, and 'D' is a little-endian double. 'I', '+' and 'O' are
 * big-endian with flipped sign bits. Each of these numeric kinds becomes an 8-byte image made by
 * encodeNumberKey, and 'C' and '@' pass through unchanged. diskKeyLength and sortableWidth give
 * the byte sizes the tree's parse and serialize rely on for each type.
 */
#include "store/mdx_keys.h"

#include "store/keyexpr.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace store::mdx {

namespace {

// Twenty digits packed two to a byte fill bytes 2 to 11 of the 12-byte BCD key.
constexpr int kBcdDigits = 20;
constexpr int kExponentBias = 0x34;
// The exponent byte holds 0x34 + E, so E runs from -0x34 to 0xFF - 0x34.
constexpr int kMaxExponent = 0xFF - kExponentBias;
constexpr int kMinExponent = -kExponentBias;

// Every power from 1e0 to 1e22 is exact in a double, which is what decodeBcd's fast path needs.
const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Zero is the bare bias exponent with no digits, and byte 1 holds only the 0x01 bit with a digit
// count of 0.
void writeZero(char* out)
{
    std::memset(out, 0, kBcdLength);
    out[0] = static_cast<char>(kExponentBias);
    out[1] = 0x01;
}

// Folds n bytes, most significant first, into the low bits of the result; n must not exceed 8.
std::uint64_t loadBigEndian(const char* p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

void storeBigEndian(char* p, int n, std::uint64_t v)
{
    for (int i = n - 1; i >= 0; --i) {
        p[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

// Builds the bits from byte 7 down, so byte 0 is the least significant whatever the host byte
// order.
double loadLittleEndianDouble(const char* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(p[i]);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void storeLittleEndianDouble(char* p, double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}

// The numeric sortable form is the first 8 bytes of encodeNumberKey's image, and getSortable
// decodes those same 8 bytes.
void putSortable(double value, char* out)
{
    std::string image = encodeNumberKey(value);
    std::memcpy(out, image.data(), 8);
}

double getSortable(const char* in)
{
    return decodeNumberKey(std::string(in, 8));
}

} // namespace

void encodeBcd(double value, char* out)
{
    // NaN and both zeros give the zero key.
    if (std::isnan(value) || value == 0.0) {
        writeZero(out);
        return;
    }
    bool negative = value < 0;
    double magnitude = std::fabs(value);
    // The shortest text that reads back as the same double: its digits are the key's digits.
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    // An infinity or failed conversion becomes twenty nines with exponent 202, so e = 203 =
    // kMaxExponent, the largest key that can be written.
    if (ec != std::errc() || std::isinf(magnitude)) {
        std::memcpy(text, "9.9999999999999999999e+202", 26);
        end = text + 26;
    }
    char digits[kBcdDigits];
    int count = 0;
    const char* p = text;
    // Takes at most 20 digits before the 'e' and skips the decimal point.
    for (; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < kBcdDigits)
            digits[count++] = static_cast<char>(*p - '0');
    }
    int exponent = 0;
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    // Example: 123.5 prints as "1.235e+02", giving digits 1 2 3 5 and e = 3. Byte 0 becomes 0x37,
    // byte 1 becomes 0x11, and the digits pack as 0x12 0x35.
    int e = exponent + 1; // 0.d1d2... x 10^e
    while (count > 0 && digits[count - 1] == 0)
        --count;
    // Magnitudes below 10^-52 cannot be given an exponent byte and collapse to zero.
    if (e < kMinExponent) {
        writeZero(out);
        return;
    }
    // Magnitudes beyond the largest exponent saturate to twenty nines at kMaxExponent.
    if (e > kMaxExponent) {
        e = kMaxExponent;
        count = kBcdDigits;
        std::memset(digits, 9, sizeof digits);
    }
    std::memset(out, 0, kBcdLength);
    out[0] = static_cast<char>(kExponentBias + e);
    out[1] = static_cast<char>((count << 2) | 0x01 | (negative ? 0x80 : 0));
    for (int i = 0; i < count; ++i) {
        // An even digit index fills the high nibble, so digit 0 is the high half of byte 2.
        int shift = (i % 2 == 0) ? 4 : 0;
        out[2 + i / 2] = static_cast<char>(static_cast<unsigned char>(out[2 + i / 2]) | (digits[i] << shift));
    }
}

bool decodeBcd(const char* in, double& value)
{
    int digits[kBcdDigits];
    int count = 0;
    // count ends as the position of the last nonzero digit plus one, so trailing zero nibbles add
    // nothing. Any nibble above 9 rejects the key.
    for (int i = 0; i < kBcdDigits; ++i) {
        unsigned char b = static_cast<unsigned char>(in[2 + i / 2]);
        int d = (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
        if (d > 9)
            return false;
        digits[i] = d;
        if (d != 0)
            count = i + 1;
    }
    // All-zero digits read as 0.0 whatever the exponent and sign bytes hold.
    if (count == 0) {
        value = 0.0;
        return true;
    }
    bool negative = (static_cast<unsigned char>(in[1]) & 0x80) != 0;
    int e = static_cast<unsigned char>(in[0]) - kExponentBias;
    // Example: e = 3 with digits 1235 gives scale -1, and 1235 / 10 = 123.5.
    int scale = e - count; // value = digits as an integer x 10^scale
    // Fifteen digits stay below 10^15 < 2^53, so the integer converts exactly and the single
    // multiply or divide rounds once.
    if (count <= 15 && scale >= -22 && scale <= 22) {
        // Exact integer times an exact power of ten: one correctly rounded operation.
        std::uint64_t integer = 0;
        for (int i = 0; i < count; ++i)
            integer = integer * 10 + static_cast<std::uint64_t>(digits[i]);
        double d = static_cast<double>(integer);
        d = scale >= 0 ? d * kPowersOfTen[scale] : d / kPowersOfTen[-scale];
        value = negative ? -d : d;
        return true;
    }
    // Otherwise a text such as "1234567890123456789e-5" is parsed, letting from_chars round it
    // correctly.
    char text[48];
    int n = 0;
    for (int i = 0; i < count; ++i)
        text[n++] = static_cast<char>('0' + digits[i]);
    text[n++] = 'e';
    auto [end, ec] = std::to_chars(text + n, text + sizeof text, scale);
    double d = 0;
    auto result = std::from_chars(text, end, d);
    // Overflow gives HUGE_VAL, and underflow gives 0.0.
    if (result.ec == std::errc::result_out_of_range)
        d = scale > 0 ? HUGE_VAL : 0.0;
    value = negative ? -d : d;
    return true;
}

bool isKnownKeyType(char type)
{
    switch (type) {
    case 'C':
    case 'N':
    case 'F':
    case 'D':
    case 'I':
    case '+':
    case 'O':
    case '@':
        return true;
    default:
        return false;
    }
}

// Numeric and date types have fixed sizes, while 'C' and any other type keep the caller's
// charLength.
int diskKeyLength(char type, int charLength)
{
    switch (type) {
    case 'N':
    case 'F':
        return kBcdLength;
    case 'D':
    case 'O':
    case '@':
        return 8;
    case 'I':
    case '+':
        return 4;
    default:
        return charLength;
    }
}

// Numeric types widen to the 8-byte sortable image, while 'C' and '@' keep their on-disk length.
int sortableWidth(char type, int diskLength)
{
    switch (type) {
    case 'N':
    case 'F':
    case 'D':
    case 'I':
    case '+':
    case 'O':
        return 8;
    default:
        return diskLength;
    }
}

bool diskToSortable(char type, const char* disk, int diskLength, char* out)
{
    switch (type) {
    case 'N':
    case 'F': {
        double v = 0;
        if (!decodeBcd(disk, v))
            return false;
        putSortable(v, out);
        return true;
    }
    case 'D':
        putSortable(loadLittleEndianDouble(disk), out);
        return true;
    case 'I':
    case '+': {
        // Level-7 integers: big-endian with the sign bit flipped.
        auto bits = static_cast<std::uint32_t>(loadBigEndian(disk, 4)) ^ 0x80000000u;
        putSortable(static_cast<double>(static_cast<std::int32_t>(bits)), out);
        return true;
    }
    case 'O': {
        // Level-7 doubles: big-endian, sign bit flipped for positives, every bit for negatives.
        std::uint64_t bits = loadBigEndian(disk, 8);
        // A set top bit marks a stored positive, which needs only that bit cleared; otherwise
        // every bit is inverted to recover the negative double.
        bits = (bits & 0x8000000000000000ull) ? (bits ^ 0x8000000000000000ull) : ~bits;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        putSortable(d, out);
        return true;
    }
    default:
        // 'C' and '@' bytes already compare correctly and are copied unchanged.
        std::memcpy(out, disk, static_cast<std::size_t>(diskLength));
        return true;
    }
}

void sortableToDisk(char type, const char* sortable, int diskLength, char* out)
{
    switch (type) {
    case 'N':
    case 'F':
        encodeBcd(getSortable(sortable), out);
        break;
    case 'D':
        storeLittleEndianDouble(out, getSortable(sortable));
        break;
    case 'I':
    case '+': {
        // Rounds to an integer in the current rounding mode, then clamps: 3e10 becomes 2147483647
        // before the sign bit is flipped.
        double d = std::nearbyint(getSortable(sortable));
        d = std::fmax(-2147483648.0, std::fmin(2147483647.0, d));
        auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(d)) ^ 0x80000000u;
        storeBigEndian(out, 4, bits);
        break;
    }
    case 'O': {
        double d = getSortable(sortable);
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        // This is the inverse of the 'O' read: negatives are inverted whole and positives get the
        // sign bit set.
        bits = (bits & 0x8000000000000000ull) ? ~bits : (bits ^ 0x8000000000000000ull);
        storeBigEndian(out, 8, bits);
        break;
    }
    default:
        std::memcpy(out, sortable, static_cast<std::size_t>(diskLength));
        break;
    }
}

} // namespace store::mdx
