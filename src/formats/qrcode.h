#pragma once
// QR symbols for the format language's "codigoqr" keyword, encoded by libqrencode, and the image
// the canvases draw of one.
#include <string>
#include <vector>

namespace formats {

// `side` × `side` modules, row by row, true for a dark module.
struct QrMatrix
{
    int side = 0;
    std::vector<bool> modules;
    bool dark(int x, int y) const { return modules[static_cast<std::size_t>(y * side + x)]; }
};

// Error correction level M. std::range_error when the text does not fit a symbol.
QrMatrix qrEncode(const std::string& text);

// The symbol as a monochrome BMP, one pixel per module, with the quiet zone of four modules the
// readers need around it.
std::string qrBitmap(const QrMatrix& m);

} // namespace formats
