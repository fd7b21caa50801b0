/*
 * Turns a posted sales document into an unsealed CFDI 4.0 tree, then seals it. generaComprobante
 * checks every field first and gathers one message per problem into a single ErrorDatos, so
 * nothing is built from partial data. It then turns each line into a Concepto, spreads the
 * document discounts over them, and computes the taxes per concept. It writes the nodes in the
 * order the tree is meant to be written. sella works on a copy and replaces the caller's tree only
 * once every check has passed.
 */
#include "cfdi/generador.h"

#include "cfdi/cadena.h"
#include "cfdi/catalogos.h"
#include "cfdi/csd.h"

#include <cstdio>

namespace cfdi {

namespace {

// Joins the messages one per line, so ErrorDatos::what() shows them all while mensajes() keeps
// them apart.
std::string unir(const std::vector<std::string>& v)
{
    std::string out;
    for (const auto& s : v)
        out += (out.empty() ? "" : "\n") + s;
    return out;
}

const Cifra kCien = Cifra::entero(100);

// One line that will become a cfdi:Concepto. linea points into the Entrada's documento, so a
// Concepto must not outlive the Entrada. importe and descuentoLinea are already rounded to the
// currency's decimals, and parteDocumento is this line's share of the document discounts.
struct Concepto
{
    const LineaDocumento* linea;
    DatosProducto fiscal;
    Cifra importe;
    Cifra descuentoLinea;
    Cifra parteDocumento;
    Cifra neto() const { return importe - descuentoLinea; }
    Cifra descuento() const { return descuentoLinea + parteDocumento; }
};

// The catalogue writes a rate as a fraction with six decimals, so 16 becomes "0.160000" and 0
// becomes "0.000000".
std::string tasaTexto(Cifra percent)
{
    return (percent / kCien).texto(6);
}

} // namespace

ErrorDatos::ErrorDatos(std::vector<std::string> mensajes)
    : std::runtime_error(unir(mensajes)), m_mensajes(std::move(mensajes))
{}

// Fields are zero-padded, so hora 9, minuto 5, segundo 0 gives "T09:05:00". This matches the
// "yyyy-mm-ddThh:mm:ss" text that Entrada::fechaHora expects.
std::string fechaHoraCfdi(base::Date d, int hora, int minuto, int segundo)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, hora, minuto, segundo);
    return buf;
}

Nodo generaComprobante(const Entrada& in)
{
    const Documento& doc = in.documento;
    const bool egreso = doc.tipo == TipoDocumento::NotaCredito;
    const std::string quien = std::string(nombreTipo(doc.tipo)) + " " + std::to_string(doc.numero);
    std::vector<std::string> errores;

    if (doc.estado == "C")
        errores.push_back("La " + quien + " está cancelada: no se genera su CFDI");
    for (const auto& m : revisaEmisor(in.emisor))
        errores.push_back(m + " (cfdi configura)");

    // Receiver.
    const std::string rfc = rfcLimpio(doc.rfc);
    // Customer fiscal data takes precedence: generic defaults apply only when there is none and
    // the person asked for them and the company allows it. When the data is simply missing, an
    // error is recorded and the RFC is still checked below, so both problems are reported
    // together.
    DatosCliente receptor;
    bool generico = false;
    if (in.cliente) {
        receptor = *in.cliente;
        for (const auto& m : revisaCliente(receptor))
            errores.push_back(m + " (cliente " + doc.cliente + ")");
    } else if (in.generico && in.emisor.permiteGenerico) {
        generico = true;
    } else {
        errores.push_back("El cliente " + doc.cliente +
                          " no tiene datos fiscales (nombre fiscal, régimen, código "
                          "postal y uso del CFDI)" +
                          (in.emisor.permiteGenerico ? std::string("; con --generico se emite a público en general")
                                                     : std::string()));
    }
    // A generic receiver takes the catalogue defaults and the issuer's own postal code. Its RFC is
    // never checked, because kRfcGenerico replaces it.
    if (generico) {
        receptor.regimen = kRegimenGenerico;
        receptor.uso = kUsoGenerico;
        receptor.codigoPostal = in.emisor.codigoPostal;
        receptor.nombre = doc.nombre.empty() ? "PUBLICO EN GENERAL" : doc.nombre;
    } else if (!esRfc(rfc)) {
        errores.push_back("El RFC del cliente " + doc.cliente + " no es válido: \"" + doc.rfc + "\"");
    }
    const std::string rfcReceptor = generico ? std::string(kRfcGenerico) : rfc;

    // Currency.
    std::string moneda = in.moneda.value_or("");
    // An unmapped currency name and a code outside the catalogue are reported separately. "XXX" is
    // refused even though it is in the catalogue.
    if (moneda.empty())
        errores.push_back("La moneda \"" + doc.moneda + "\" no tiene clave del SAT (cfdi moneda NOMBRE CLAVE)");
    else if (!enCatalogo(Catalogo::Moneda, moneda) || moneda == "XXX")
        errores.push_back("La clave de moneda \"" + moneda + "\" no está en el catálogo");
    const int dec = decimalesMoneda(moneda);
    if (moneda != "MXN" && !moneda.empty() && doc.tipoCambio <= Cifra{})
        errores.push_back("Falta el tipo de cambio (Valor Div.) del documento en " + moneda);

    // Tax rate: the window has one rate per document.
    const Cifra iva = doc.iva;
    // Only 0, 8 and 16 % are accepted. Because the document has one rate, every taxed concept
    // shares the same TasaOCuota.
    if (iva != Cifra{} && iva != Cifra::entero(8) && iva != Cifra::entero(16))
        errores.push_back("La tasa de I.V.A. " + iva.textoCorto() + " % no es una tasa del catálogo (0, 8 o 16 %)");

    if (egreso && in.uuidRelacionado.empty())
        errores.push_back("La " + quien + " no indica una factura timbrada a la que se relacione (Refer 1: \"" +
                          doc.referencia + "\")");

    // Concepts: product lines, and comment lines that carry an amount (a bonus written as text).
    std::vector<Concepto> conceptos;
    // Comment lines whose quantity × price is zero are plain text and are skipped. Comment lines
    // that carry an amount become bonus concepts with fixed keys. Product lines need their key in
    // productos, or else the generic defaults.
    for (const auto& l : doc.lineas) {
        if (l.comentario() && (l.cantidad * l.precio).esCero())
            continue;
        Concepto k{&l, {}, {}, {}, {}};
        if (l.comentario()) {
            k.fiscal = {kProdServBonificacion, kUnidadBonificacion, "02"};
        } else if (auto it = in.productos.find(l.clave); it != in.productos.end()) {
            k.fiscal = it->second;
            for (const auto& m : revisaProducto(k.fiscal))
                errores.push_back(m + " (producto " + l.clave + ")");
        } else if (in.generico && in.emisor.permiteGenerico) {
            k.fiscal = {kProdServGenerico, kUnidadGenerica, "02"};
        } else {
            errores.push_back("El producto " + l.clave +
                              " no tiene clave de producto o servicio ni clave de unidad "
                              "del SAT");
        }
        if (l.cantidad <= Cifra{})
            errores.push_back("La cantidad del producto " + l.clave + " debe ser mayor que cero");
        if (l.precio < Cifra{})
            errores.push_back("El precio del producto " + l.clave + " no puede ser negativo");
        if (l.descripcion.empty())
            errores.push_back("Falta la descripción del producto " + l.clave);
        // For example, 3 × 10.555 in a 2-decimal currency gives an Importe of 31.67, and a 10 %
        // line discount gives a descuentoLinea of 3.17. Both are rounded before anything is
        // summed.
        k.importe = (l.cantidad * l.precio).redondeada(dec);
        k.descuentoLinea = (k.importe * l.descuento / kCien).redondeada(dec);
        conceptos.push_back(k);
    }
    if (conceptos.empty())
        errores.push_back("La " + quien + " no tiene conceptos con importe");
    // Every check above runs before this throw, so the person sees all the missing data at once.
    if (!errores.empty())
        throw ErrorDatos(errores);

    // Document discounts, spread over the concepts.
    Cifra neto;
    for (const auto& k : conceptos)
        neto += k.neto();
    // The financial percent applies after the commercial one. With a net of 1000, 10 % commercial
    // gives 100 and 5 % financial on 900 gives 45, so 145 is spread. The neto check also avoids
    // dividing by zero.
    const Cifra comercial = (neto * doc.descuentoComercial / kCien).redondeada(dec);
    const Cifra financiero = ((neto - comercial) * doc.descuentoFinanciero / kCien).redondeada(dec);
    const Cifra repartir = comercial + financiero;
    if (!repartir.esCero() && !neto.esCero()) {
        Cifra repartido;
        std::size_t mayor = 0;
        for (std::size_t i = 0; i < conceptos.size(); ++i) {
            // Each share is proportional to the line's net amount. Three lines of 1.00 sharing
            // 1.00 get 0.33 each, leaving 0.01. That cent goes to the largest line, and on ties to
            // the first, because the comparison is strict.
            conceptos[i].parteDocumento = (repartir * conceptos[i].neto() / neto).redondeada(dec);
            repartido += conceptos[i].parteDocumento;
            if (conceptos[i].neto() > conceptos[mayor].neto())
                mayor = i;
        }
        conceptos[mayor].parteDocumento += repartir - repartido;
    }

    const auto monto = [dec](Cifra c) { return c.texto(dec); };
    const std::string tasa = tasaTexto(iva);

    Nodo c("cfdi:Comprobante");
    c.pon("Version", "4.0");
    const std::string serie = egreso ? in.emisor.serieNotas : in.emisor.serieFacturas;
    c.ponOpcional("Serie", serie);
    c.pon("Folio", std::to_string(doc.numero));
    c.pon("Fecha", in.fechaHora);
    // Sello, NoCertificado and Certificado are written empty here so they hold their place in the
    // attribute order. sella's pon replaces them where they stand.
    c.pon("Sello", "");
    const bool diferido = !egreso && doc.diasCredito > 0;
    // Credit notes always use "15", and credit sales use "99" together with MetodoPago PPD. Cash
    // sales use the customer's payment form, or the company's when the customer has none.
    std::string forma = egreso                       ? "15"
                        : diferido                   ? "99"
                        : receptor.formaPago.empty() ? in.emisor.formaPago
                                                     : receptor.formaPago;
    c.pon("FormaPago", forma);
    c.pon("NoCertificado", "");
    c.pon("Certificado", "");
    if (diferido)
        c.pon("CondicionesDePago", "Crédito a " + std::to_string(doc.diasCredito) + " días");

    Cifra subtotal, descuento;
    struct Grupo
    {
        Cifra base, importe;
    };
    std::map<std::string, Grupo> traslados; // by rate
    bool algunDescuento = false;
    Nodo conceptosNodo("cfdi:Conceptos");
    for (const auto& k : conceptos) {
        const LineaDocumento& l = *k.linea;
        Nodo& n = conceptosNodo.agrega(Nodo("cfdi:Concepto"));
        n.pon("ClaveProdServ", k.fiscal.claveProdServ);
        if (!l.comentario())
            n.pon("NoIdentificacion", l.clave);
        n.pon("Cantidad", l.cantidad.textoCorto());
        n.pon("ClaveUnidad", k.fiscal.claveUnidad);
        if (!l.unidad.empty() && !l.comentario())
            n.pon("Unidad", l.unidad);
        n.pon("Descripcion", l.descripcion);
        // The unit value keeps at least the currency's decimals, and more if the stored price uses
        // more, so a price of 1.2345 is not cut to 1.23.
        n.pon("ValorUnitario", l.precio.texto(std::max(dec, l.precio.decimalesUsados())));
        n.pon("Importe", monto(k.importe));
        // A concept carries Descuento only when it is nonzero. The document-level Descuento
        // appears only if at least one concept had one.
        if (!k.descuento().esCero()) {
            n.pon("Descuento", monto(k.descuento()));
            algunDescuento = true;
        }
        n.pon("ObjetoImp", k.fiscal.objetoImp);
        subtotal += k.importe;
        descuento += k.descuento();
        // Only concepts with ObjetoImp "02" are taxed. Each concept's tax is rounded on its own
        // and then summed per rate, which is why Total can differ by cents from the window's.
        if (k.fiscal.objetoImp == "02") {
            const Cifra base = k.importe - k.descuento();
            const Cifra impuesto = (base * iva / kCien).redondeada(dec);
            Nodo& t = n.agrega(Nodo("cfdi:Impuestos")).agrega(Nodo("cfdi:Traslados")).agrega(Nodo("cfdi:Traslado"));
            t.pon("Base", monto(base)).pon("Impuesto", "002").pon("TipoFactor", "Tasa").pon("TasaOCuota", tasa);
            t.pon("Importe", monto(impuesto));
            traslados[tasa].base += base;
            traslados[tasa].importe += impuesto;
        }
    }
    Cifra totalTrasladados;
    for (const auto& [t, g] : traslados)
        totalTrasladados += g.importe;

    c.pon("SubTotal", monto(subtotal));
    if (algunDescuento)
        c.pon("Descuento", monto(descuento));
    c.pon("Moneda", moneda);
    if (moneda != "MXN")
        c.pon("TipoCambio", doc.tipoCambio.textoCorto());
    // Total is built from the same rounded sums that are written, so SubTotal − Descuento + taxes
    // matches exactly.
    c.pon("Total", monto(subtotal - descuento + totalTrasladados));
    c.pon("TipoDeComprobante", letraTipo(doc.tipo));
    c.pon("Exportacion", "01");
    c.pon("MetodoPago", diferido ? "PPD" : "PUE");
    c.pon("LugarExpedicion", in.emisor.codigoPostal);

    // A credit note relates to the invoice it corrects with TipoRelacion "01". Children are
    // written in the order they are appended here.
    if (egreso) {
        Nodo& r = c.agrega(Nodo("cfdi:CfdiRelacionados"));
        r.pon("TipoRelacion", "01");
        r.agrega(Nodo("cfdi:CfdiRelacionado")).pon("UUID", in.uuidRelacionado);
    }
    c.agrega(Nodo("cfdi:Emisor"))
        .pon("Rfc", in.emisor.rfc)
        .pon("Nombre", in.emisor.nombre)
        .pon("RegimenFiscal", in.emisor.regimen);
    c.agrega(Nodo("cfdi:Receptor"))
        .pon("Rfc", rfcReceptor)
        .pon("Nombre", receptor.nombre)
        .pon("DomicilioFiscalReceptor", receptor.codigoPostal)
        .pon("RegimenFiscalReceptor", receptor.regimen)
        .pon("UsoCFDI", egreso && !generico ? std::string("G02") : receptor.uso);
    c.agrega(std::move(conceptosNodo));
    // The summary Impuestos node is omitted when no concept was taxed.
    if (!traslados.empty()) {
        Nodo& imp = c.agrega(Nodo("cfdi:Impuestos"));
        imp.pon("TotalImpuestosTrasladados", monto(totalTrasladados));
        Nodo& ts = imp.agrega(Nodo("cfdi:Traslados"));
        for (const auto& [t, g] : traslados)
            ts.agrega(Nodo("cfdi:Traslado"))
                .pon("Base", monto(g.base))
                .pon("Impuesto", "002")
                .pon("TipoFactor", "Tasa")
                .pon("TasaOCuota", t)
                .pon("Importe", monto(g.importe));
    }
    return c;
}

void sella(Nodo& c, const Certificado& cer, const LlavePrivada& key)
{
    // The checks run in a fixed order: key against certificate, validity on the CFDI's own Fecha,
    // then the issuer's RFC. The RFC check is skipped when there is no Emisor node or the
    // certificate has no RFC.
    if (!key.corresponde(cer))
        throw ErrorSello("La llave privada (.key) no corresponde al certificado " + cer.numero());
    const std::string fecha = c.valor("Fecha");
    if (!cer.vigenteEn(fecha))
        throw ErrorSello("El certificado " + cer.numero() + " no es vigente en la fecha del comprobante (" +
                         fecha.substr(0, 10) + "): es válido del " + cer.validoDesde().substr(0, 10) + " al " +
                         cer.validoHasta().substr(0, 10));
    const Nodo* emisor = c.hijo("cfdi:Emisor");
    if (emisor && !cer.rfc().empty() && emisor->valor("Rfc") != cer.rfc())
        throw ErrorSello("El certificado es del RFC " + cer.rfc() + ", no del emisor " + emisor->valor("Rfc"));
    // Working on a copy means any throw above or inside firma leaves c untouched. The original
    // string is computed after NoCertificado and Certificado are filled and while Sello is still
    // empty.
    Nodo sellado = c;
    sellado.pon("NoCertificado", cer.numero());
    sellado.pon("Certificado", cer.base64());
    sellado.pon("Sello", key.firma(cadenaOriginal(sellado)));
    c = std::move(sellado);
}

} // namespace cfdi
