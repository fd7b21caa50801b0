/*
 * Checks the binary field encoders (short strings, 48-bit reals, little-endian integers), code
 * page conversion to and from UTF-8, and path joining with case-insensitive lookup over a
 * MemoryFileSystem.
 */
#include "base/codepage.h"
#include "base/coding.h"
#include "base/fs.h"
#include "base/path.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace base;

TEST(Coding, ShortStringLayout)
{
    char slot[6];
    // A six-byte slot holds a length byte and at most five characters, so longer text is cut and
    // shorter text is zero-padded.
    putShortString(slot, sizeof slot, "ABCDEFG");
    EXPECT_EQ(std::string(slot, 6), std::string("\x05"
                                                "ABCDE",
                                                6));
    putShortString(slot, sizeof slot, "AB");
    EXPECT_EQ(std::string(slot, 6), std::string("\x02"
                                                "AB\0\0\0",
                                                6));
    EXPECT_EQ(getShortString(slot, 6), "AB");
    // A damaged length byte never reads past the slot.
    slot[0] = static_cast<char>(200);
    EXPECT_EQ(getShortString(slot, 6).size(), 5u);
}

TEST(Coding, Real48KnownBytes)
{
    // 1.0 in the old Pascal real: exponent 0x81, mantissa zero.
    struct Case
    {
        double value;
        const char* bytes;
    } cases[] = {
        {1.0, "\x81\0\0\0\0\0"},    {-1.0, "\x81\0\0\0\0\x80"}, {0.5, "\x80\0\0\0\0\0"},
        {10.0, "\x84\0\0\0\0\x20"}, {0.0, "\0\0\0\0\0\0"},
    };
    for (const auto& c : cases) {
        char buf[6];
        putReal48(buf, c.value);
        EXPECT_EQ(std::string(buf, 6), std::string(c.bytes, 6)) << c.value;
        // Decoding is checked straight from the expected bytes, so both directions are tested
        // against the same table.
        EXPECT_EQ(getReal48(c.bytes), c.value);
    }
    // Values the format cannot hold exactly are compared within a relative tolerance of 1e-11.
    for (double v : {15.0, 9.5, 1234567.89, -0.0001, 1e-10}) {
        char buf[6];
        putReal48(buf, v);
        EXPECT_NEAR(getReal48(buf), v, std::fabs(v) * 1e-11) << v;
    }
}

TEST(Coding, LittleEndianIntegers)
{
    char b[4];
    putI32(b, -2);
    EXPECT_EQ(std::string(b, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(getI32(b), -2);
    putU16(b, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(getU16(b), 0x1234);
}

TEST(CodePage, RoundTripsSpanishText)
{
    const std::string text = "Año Ñandú café €";
    for (auto cp : {CodePage::Cp1252, CodePage::Cp850, CodePage::Cp437}) {
        // The euro sign is left out for the two DOS code pages because it has no byte there and
        // comes back as "?" (checked below).
        std::string bytes = fromUtf8(cp == CodePage::Cp1252 ? text : "Año Ñandú café", cp);
        EXPECT_EQ(toUtf8(bytes, cp), cp == CodePage::Cp1252 ? text : "Año Ñandú café");
    }
    EXPECT_EQ(fromUtf8("ñ", CodePage::Cp1252), "\xF1");
    EXPECT_EQ(fromUtf8("ñ", CodePage::Cp850), "\xA4");
    EXPECT_EQ(fromUtf8("€", CodePage::Cp437), "?");
    // Both functions count characters, not bytes: "añob" has 4 characters in 5 bytes, and the
    // first two characters keep ñ whole.
    EXPECT_EQ(utf8Left("añob", 2), "añ");
    EXPECT_EQ(utf8Length("añob"), 4u);
    // Single-byte text and text already in UTF-8 both decode to the same UTF-8 string.
    EXPECT_EQ(decodeTextFile("Configuraci\xF3n"), "Configuración");
    EXPECT_EQ(decodeTextFile("Configuración"), "Configuración");
}

TEST(Path, JoinsBackslashNamesAndResolvesCase)
{
    // Backslashes become slashes, a leading separator does not restart at the root, and a trailing
    // slash on the folder is not doubled.
    EXPECT_EQ(joinPath("/a/b", "\\consulta\\fac.for"), "/a/b/consulta/fac.for");
    EXPECT_EQ(joinPath("/a/b/", "Gener1.cnf"), "/a/b/Gener1.cnf");
    MemoryFileSystem fs;
    fs.writeAll("/d/FacturaE.DBF", "x");
    EXPECT_EQ(resolveCaseInsensitive(fs, "/d", "facturae.dbf"), "/d/FacturaE.DBF");
    EXPECT_EQ(resolveCaseInsensitive(fs, "/d/FACTURAE.dbf"), "/d/FacturaE.DBF");
    // When no file matches, the plainly joined path is returned rather than an error.
    EXPECT_EQ(resolveCaseInsensitive(fs, "/d", "nada.dbf"), "/d/nada.dbf");
}
