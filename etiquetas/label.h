#pragma once
// The bar-code label of a product: the description on top, the key as a Code 128 bar code
// encoded by libzint, and the key in plain text below it.
#include "catalogues/etiqueta.h"

#include <QRectF>

#include <vector>

class QPainter;

namespace etiquetas {

// Size of a printed label.
constexpr double kLabelWidthMm = 80;
constexpr double kLabelHeightMm = 40;

// A bar code as libzint lays it out: the dark bars, quiet zones included in the width, in the
// library's own units.
struct BarCode
{
    std::vector<QRectF> bars;
    double width = 0;
    double height = 0;
};

// Encodes UTF-8 text as Code 128. Throws std::runtime_error with the Spanish message when the
// library refuses the text.
BarCode encodeCode128(const std::string& text);

// Draws the label into `area` (device units of the painter).
void drawLabel(QPainter& painter, const QRectF& area, const catalogues::Label& label);

} // namespace etiquetas
