#include "cfdi/qr.h"

#include "cfdi/decimal.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

namespace cfdi {

std::string urlVerificacion(const Nodo& c)
{
    const Nodo* tfd = c.busca("cfdi:Complemento/tfd:TimbreFiscalDigital");
    if (!tfd)
        return {};
    auto rfc = [](const std::string& r) {
        std::string out;
        for (char ch : r)
            out += ch == '&' ? std::string("&amp;") : std::string(1, ch);
        return out;
    };
    std::string total = c.valor("Total");
    if (auto t = Cifra::lee(total)) {
        total = t->texto(6);
        while (total.size() > 1 && total.back() == '0' && total[total.size() - 2] != '.')
            total.pop_back();
    }
    const std::string sello = c.valor("Sello");
    return std::string(kUrlVerificacion) + "?id=" + tfd->valor("UUID") +
           "&re=" + rfc(c.hijo("cfdi:Emisor") ? c.hijo("cfdi:Emisor")->valor("Rfc") : "") +
           "&rr=" + rfc(c.hijo("cfdi:Receptor") ? c.hijo("cfdi:Receptor")->valor("Rfc") : "") + "&tt=" + total +
           "&fe=" + (sello.size() > 8 ? sello.substr(sello.size() - 8) : sello);
}

MatrizQr codigoQr(const std::string& texto)
{
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(texto.c_str(), 0, QR_ECLEVEL_M),
                                                         QRcode_free);
    if (!code)
        throw std::runtime_error("El texto no cabe en un código QR");
    MatrizQr m;
    m.lado = code->width;
    m.modulos.resize(static_cast<std::size_t>(m.lado * m.lado));
    for (std::size_t i = 0; i < m.modulos.size(); ++i)
        m.modulos[i] = (code->data[i] & 1) != 0;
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

std::string bmpQr(const MatrizQr& m)
{
    const int quiet = 4;
    const int side = m.lado + 2 * quiet;
    const int rowBytes = ((side + 31) / 32) * 4;
    const std::uint32_t pixels = static_cast<std::uint32_t>(rowBytes * side);
    std::string out = "BM";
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
            const bool dark = x >= 0 && y >= 0 && x < m.lado && y < m.lado && m.oscuro(x, y);
            if (!dark)
                bits[static_cast<std::size_t>(col / 8)] |= static_cast<char>(0x80 >> (col % 8));
        }
        out += bits;
    }
    return out;
}

} // namespace cfdi
