/*
 * Reads and writes the two non-integer field shapes of the binary records: length-prefixed short
 * strings in fixed-width slots, and six-byte Real48 numbers, which are converted to and from
 * double through frexp and ldexp.
 */
#include "base/coding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace base {

std::string getShortString(const char* slot, std::size_t width)
{
    if (width == 0)
        return std::string();
    std::size_t len = static_cast<unsigned char>(slot[0]);
    // The stored length may be larger than the slot, so it is clamped to width-1. For example,
    // width 11 with a length byte of 200 reads 10 bytes.
    len = std::min(len, width - 1);
    return std::string(slot + 1, len);
}

void putShortString(char* slot, std::size_t width, std::string_view text)
{
    if (width == 0)
        return;
    // 255 is the most one length byte can hold. Text longer than the slot allows is cut without
    // notice.
    std::size_t len = std::min(text.size(), std::min<std::size_t>(width - 1, 255));
    // Zeroing first makes every byte after the text the zero padding.
    std::memset(slot, 0, width);
    slot[0] = static_cast<char>(len);
    std::memcpy(slot + 1, text.data(), len);
}

double getReal48(const char* p)
{
    auto b = [p](int i) { return static_cast<unsigned char>(p[i]); };
    if (b(0) == 0)
        return 0.0;
    // 39-bit fraction: byte 5 bits 0..6 are the top, byte 1 the bottom.
    std::uint64_t fraction = static_cast<std::uint64_t>(b(5) & 0x7F);
    for (int i = 4; i >= 1; --i)
        fraction = (fraction << 8) | b(i);
    // The implicit leading 1 is added back, and the 39 fraction bits are scaled below it. Exponent
    // byte 129 with fraction 0 gives 1.0 * 2^0 = 1.
    double mantissa = 1.0 + std::ldexp(static_cast<double>(fraction), -39);
    double value = std::ldexp(mantissa, static_cast<int>(b(0)) - 129);
    return (b(5) & 0x80) ? -value : value;
}

void putReal48(char* p, double value)
{
    std::memset(p, 0, 6);
    // Zero and NaN both leave six zero bytes, because exponent byte 0 stands for 0.
    if (value == 0.0 || std::isnan(value))
        return;
    bool negative = value < 0;
    double a = std::fabs(value);
    int exp = 0;
    double m = std::frexp(a, &exp); // a = m * 2^exp, m in [0.5, 1)
    // Real48 wants 1.f * 2^(e-129): 1.f = 2m, e = exp - 1 + 129.
    int e = exp + 128;
    // For 3.0, frexp gives m = 0.75 and exp = 2, so e = 130 and frac = 0.5. Scaled by 2^39, frac
    // sets only the top fraction bit.
    double frac = (2.0 * m - 1.0);
    auto fraction = static_cast<std::uint64_t>(std::llround(std::ldexp(frac, 39)));
    if (fraction >> 39) { // rounding carried into the hidden bit
        fraction = 0;
        ++e;
    }
    // Magnitudes below the smallest exponent byte, 1, are stored as zero.
    if (e <= 0)
        return; // too small: zero
    if (e > 255) {
        e = 255;
        fraction = (std::uint64_t(1) << 39) - 1;
    }
    p[0] = static_cast<char>(e);
    // Bytes 1 to 4 take the low 32 fraction bits, least significant first. The remaining 7 bits
    // share byte 5 with the sign.
    for (int i = 1; i <= 4; ++i) {
        p[i] = static_cast<char>(fraction & 0xFF);
        fraction >>= 8;
    }
    p[5] = static_cast<char>((fraction & 0x7F) | (negative ? 0x80 : 0));
}

} // namespace base
