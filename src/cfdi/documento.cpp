/*
 * Maps each TipoDocumento to its header and line tables and reads one document from them.
 * leeDocumento finds the header by number through the INUMENC index, copies its fields and closes
 * it, then walks the line table restricted to that number. documentosDelPeriodo scans every header
 * by date. Numeric fields go through their text into Cifra, so their values never pass through a
 * binary fraction.
 */
#include "cfdi/documento.h"

#include "store/table.h"

#include <cctype>

namespace cfdi {

namespace {

struct Tablas
{
    const char* encabezado;
    const char* lineas;
};

Tablas tablas(TipoDocumento t)
{
    // Any type other than Factura uses the credit-note tables.
    return t == TipoDocumento::Factura ? Tablas{"Facturae.dbf", "FacturaD.dbf"} : Tablas{"Credito.dbf", "CreditoD.dbf"};
}

// A numeric field as its decimal digits; a blank field is zero.
Cifra numero(const store::Table& t, const char* field)
{
    std::string text = t.text(field);
    if (text.empty())
        return {};
    // Text that Cifra::lee rejects (not a number, or more than 12 integer digits) is read as zero
    // rather than failing.
    auto c = Cifra::lee(text);
    return c ? *c : Cifra{};
}

} // namespace

const char* nombreTipo(TipoDocumento t)
{
    return t == TipoDocumento::Factura ? "Factura" : "Nota de Crédito";
}

const char* letraTipo(TipoDocumento t)
{
    return t == TipoDocumento::Factura ? "I" : "E";
}

std::optional<TipoDocumento> tipoDesdeTexto(const std::string& text)
{
    std::string t;
    // Lowercased byte by byte, so "FACTURA", "Factura" and "factura" all match.
    for (char c : text)
        t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "factura" || t == "i" || t == "f")
        return TipoDocumento::Factura;
    if (t == "nota" || t == "credito" || t == "e" || t == "n")
        return TipoDocumento::NotaCredito;
    return std::nullopt;
}

std::optional<Documento> leeDocumento(base::FileSystem& fs, const std::string& dataFolder, TipoDocumento tipo,
                                      long numero)
{
    const Tablas names = tablas(tipo);
    auto header = store::openTable(fs, dataFolder, names.encabezado, {.tag = "INUMENC", .readOnly = true});
    // The INUMENC index is searched with a numeric key, so the number is passed as a double.
    if (!header->findKey(static_cast<double>(numero)))
        return std::nullopt;
    Documento d;
    d.tipo = tipo;
    d.numero = numero;
    d.cliente = header->text("CLCLI_F");
    d.nombre = header->text("NOMBR_F");
    d.rfc = header->text("RFCXX_F");
    d.codigoPostal = header->text("CPXXX_F");
    d.fecha = header->date("FEDOC_F");
    // Truncated to whole days: 30.5 becomes 30.
    d.diasCredito = static_cast<int>(::cfdi::numero(*header, "CONDI_F").millonesimas() / Cifra::kEscala);
    d.iva = ::cfdi::numero(*header, "IMIM1_F");
    d.descuentoComercial = ::cfdi::numero(*header, "DECOT_F");
    d.descuentoFinanciero = ::cfdi::numero(*header, "DESFI_F");
    d.moneda = header->text("NOMDI_F");
    d.tipoCambio = ::cfdi::numero(*header, "DIVIS_F");
    d.referencia = header->text("CLPED_F");
    d.estado = header->text("STATU_F");
    d.total = ::cfdi::numero(*header, "IMTOD_F");
    // The header table is closed before the line table is opened.
    header->close();

    auto lines = store::openTable(fs, dataFolder, names.lineas, {.tag = "CLDOC_FD", .readOnly = true});
    // The range limits the cursor to lines whose CLDOC_FD key equals this number; they come in
    // index order.
    lines->setRange(static_cast<double>(numero), static_cast<double>(numero));
    for (; !lines->eof(); lines->next()) {
        LineaDocumento l;
        l.clave = lines->text("CLPRO_FD");
        l.descripcion = lines->text("DEPRO_FD");
        l.unidad = lines->text("UNIDA_FD");
        l.cantidad = ::cfdi::numero(*lines, "CANTI_FD");
        l.precio = ::cfdi::numero(*lines, "PUNPR_FD");
        l.descuento = ::cfdi::numero(*lines, "PDES1_FD");
        d.lineas.push_back(std::move(l));
    }
    return d;
}

std::vector<long> documentosDelPeriodo(base::FileSystem& fs, const std::string& dataFolder, TipoDocumento tipo,
                                       base::Date desde, base::Date hasta)
{
    auto header = store::openTable(fs, dataFolder, tablas(tipo).encabezado, {.tag = "INUMENC", .readOnly = true});
    std::vector<long> out;
    // Every header is visited in INUMENC order; records with an empty date are skipped.
    for (header->first(); !header->eof(); header->next()) {
        base::Date f = header->date("FEDOC_F");
        // Both ends of the period are inclusive.
        if (!f.empty() && f >= desde && f <= hasta)
            out.push_back(static_cast<long>(::cfdi::numero(*header, "CLDOC_F").millonesimas() / Cifra::kEscala));
    }
    return out;
}

} // namespace cfdi
