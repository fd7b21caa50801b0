#pragma once
// Byte-level helpers for the program's binary files. All integers are little-endian.
//
// Short string (a "string[n]" slot of width n+1):
//   OFFSET SIZE DESCRIPTION
//   0      1    length L (0..n)
//   1      n    L characters, then padding up to the slot width
// Real48 (6 bytes, the 48-bit real of the old Pascal runtime):
//   byte 0 = biased exponent (0 means the value 0, bias 129), bytes 1..5 = mantissa from the
//   least significant byte, bit 7 of byte 5 = sign; the leading 1 of the mantissa is implicit.
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

inline void putU16(char* p, std::uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
inline void putU32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void putI32(char* p, std::int32_t v)
{
    putU32(p, static_cast<std::uint32_t>(v));
}
inline std::uint16_t getU16(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}
inline std::uint32_t getU32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
inline std::int32_t getI32(const char* p)
{
    return static_cast<std::int32_t>(getU32(p));
}

// Reads the short string in a slot of `width` bytes (length byte included). A length byte larger
// than the slot is clamped, so a damaged file never reads past its record.
std::string getShortString(const char* slot, std::size_t width);
// Writes `text` (raw bytes, already in the file's code page) cut to width-1 bytes, padding with zeros.
void putShortString(char* slot, std::size_t width, std::string_view text);

double getReal48(const char* p);
// Values beyond the Real48 range are clamped to its largest magnitude.
void putReal48(char* p, double value);

} // namespace base
