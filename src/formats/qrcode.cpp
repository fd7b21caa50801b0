/*
 * Turns a text into a QR symbol with libqrencode and that symbol into a monochrome BMP file held
 * in memory. qrEncode copies the library's module bytes into a QrMatrix, keeping only the lowest
 * bit of each, which marks a dark module. qrBitmap then writes the headers and a two-entry palette
 * and lays the matrix out with a white border of four modules, one pixel per module.
 */
#include "formats/qrcode.h"

#include <qrencode.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace formats {

QrMatrix qrEncode(const std::string& text)
{
    // Version 0 lets the library pick the smallest symbol that fits, and 8-bit mode takes the
    // bytes as they are; the unique_ptr frees the symbol with QRcode_free on every path.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                         QRcode_free);
    if (!code)
        throw std::range_error("El texto no cabe en un código QR");
    QrMatrix m;
    m.side = code->width;
    m.modules.resize(static_cast<std::size_t>(m.side * m.side));
    for (std::size_t i = 0; i < m.modules.size(); ++i)
        m.modules[i] = (code->data[i] & 1) != 0;
    return m;
}

namespace {

void le32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void le16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

} // namespace

std::string qrBitmap(const QrMatrix& m)
{
    const int quiet = 4;
    const int side = m.side + 2 * quiet;
    // BMP rows are padded to a multiple of four bytes, which at one bit per pixel is 32 pixels.
    // Example: a 21-module symbol gives side 29, one 4-byte word per row and 116 bytes of pixels.
    const int rowBytes = ((side + 31) / 32) * 4;
    const std::uint32_t pixels = static_cast<std::uint32_t>(rowBytes * side);
    std::string out = "BM";
    // 62 is the 14-byte file header, the 40-byte info header and two 4-byte palette entries, so
    // the pixels start at byte 62.
    le32(out, 62 + pixels);
    le32(out, 0);
    le32(out, 62);
    le32(out, 40);
    le32(out, static_cast<std::uint32_t>(side));
    le32(out, static_cast<std::uint32_t>(side));
    le16(out, 1);
    le16(out, 1);
    le32(out, 0);
    le32(out, pixels);
    // 2835 pixels per metre is about 72 per inch.
    le32(out, 2835);
    le32(out, 2835);
    le32(out, 2);
    le32(out, 2);
    le32(out, 0x00000000); // palette 0: black
    le32(out, 0x00FFFFFF); // palette 1: white
    // Rows go bottom-up.
    for (int row = side - 1; row >= 0; --row) {
        std::string bits(static_cast<std::size_t>(rowBytes), '\0');
        for (int col = 0; col < side; ++col) {
            const int x = col - quiet, y = row - quiet;
            const bool dark = x >= 0 && y >= 0 && x < m.side && y < m.side && m.dark(x, y);
            // A set bit picks palette entry 1, white; bits are packed most significant first, so
            // column 0 is bit 0x80 of the row's first byte.
            if (!dark)
                bits[static_cast<std::size_t>(col / 8)] |= static_cast<char>(0x80 >> (col % 8));
        }
        out += bits;
    }
    return out;
}

} // namespace formats
