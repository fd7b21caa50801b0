/*
 * Turns a product key into a Code 128 bar code with libzint and paints a label with it.
 * encodeCode128 copies the library's vector layout into plain rectangles, and drawLabel scales
 * them into the middle band of the area, between the description above and the key in plain text
 * below. Sizes are in millimetres of the 40 mm high label, so the same drawing works at any device
 * resolution.
 */
#include "label.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <zint.h>

#include <memory>
#include <stdexcept>

namespace etiquetas {

BarCode encodeCode128(const std::string& text)
{
    // The symbol is freed by ZBarcode_Delete on every exit, including both throws.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw std::runtime_error("No hay memoria para el código de barras");
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the key is drawn below by the label itself
    symbol->output_options |= BARCODE_QUIET_ZONES;
    int result = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                                   static_cast<int>(text.size()), 0);
    // Results below ZINT_ERROR are warnings and still give a bar code; only errors, or a missing
    // vector layout, are refused.
    if (result >= ZINT_ERROR || !symbol->vector)
        throw std::runtime_error("No se puede codificar la clave \"" + text +
                                 "\" en código de barras: " + symbol->errtxt);
    BarCode code;
    code.width = symbol->vector->width;
    code.height = symbol->vector->height;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        code.bars.emplace_back(r->x, r->y, r->width, r->height);
    return code;
}

void drawLabel(QPainter& painter, const QRectF& area, const catalogues::Label& label)
{
    BarCode code = encodeCode128(label.key);
    // For a 40 mm high area of 472 pixels (about 300 dpi), unit is 11.8 pixels, and inner keeps a
    // 2 mm margin on every side.
    double unit = area.height() / 40.0; // one millimetre of the label
    QRectF inner = area.adjusted(2 * unit, 2 * unit, -2 * unit, -2 * unit);

    // The description: up to two lines over the bars.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(3.2 * unit));
    painter.setFont(font);
    painter.setPen(Qt::black);
    QRectF top(inner.left(), inner.top(), inner.width(), 8 * unit);
    painter.drawText(top, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromStdString(label.description));

    // The key in plain text under the bars.
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(static_cast<int>(4 * unit));
    mono.setBold(true);
    QRectF bottom(inner.left(), inner.bottom() - 6 * unit, inner.width(), 6 * unit);

    // The bars fill the width between, each module drawn as the library placed it.
    QRectF bars(inner.left(), top.bottom() + unit, inner.width(), bottom.top() - top.bottom() - 2 * unit);
    double sx = bars.width() / code.width;
    // save and restore stop the bars' no-pen, black-brush state from reaching the key text drawn
    // afterwards.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& r : code.bars)
        painter.drawRect(QRectF(bars.left() + r.x() * sx, bars.top(), r.width() * sx, bars.height()));
    painter.restore();

    painter.setFont(mono);
    painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(label.key));
}

} // namespace etiquetas
