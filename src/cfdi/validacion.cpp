/*
 * Checks a CFDI 4.0 tree and its seal, and collects one Spanish message per problem.
 * revisaComprobante walks the comprobante, Emisor, Receptor and each Concepto with its taxes, then
 * the comprobante's Impuestos and totals. Along the way it sums the concepts' amounts so the
 * declared totals can be compared with them. Revision formats the messages and parses amounts.
 * revisaSello checks the certificate number and the seal. validaXml parses the text, runs the
 * field checks and adds the seal check only when a Sello is present.
 */
#include "cfdi/validacion.h"

#include "cfdi/cadena.h"
#include "cfdi/catalogos.h"
#include "cfdi/csd.h"
#include "cfdi/decimal.h"

#include <map>
#include <regex>

namespace cfdi {

namespace {

// Accumulates the messages in out. Each helper adds at most one message per call, so a missing
// field gets one "falta" message and its value is not checked further.
class Revision
{
public:
    std::vector<std::string> out;

    void falta(const std::string& donde, const std::string& campo)
    {
        out.push_back(donde + ", " + campo + ": falta el dato obligatorio");
    }
    void mal(const std::string& donde, const std::string& campo, const std::string& porque)
    {
        out.push_back(donde + ", " + campo + ": " + porque);
    }

    // An attribute that is present but empty counts as missing. Callers check a value's shape only
    // through the non-null pointer.
    const std::string* requerido(const Nodo& n, const std::string& donde, const char* campo)
    {
        const std::string* v = n.atributo(campo);
        if (!v || v->empty()) {
            falta(donde, campo);
            return nullptr;
        }
        return v;
    }

    // With obligatorio false, an absent attribute passes, but a present one must still be in the
    // catalogue.
    void catalogo(const Nodo& n, const std::string& donde, const char* campo, Catalogo c, bool obligatorio = true)
    {
        const std::string* v = obligatorio ? requerido(n, donde, campo) : n.atributo(campo);
        if (v && !enCatalogo(c, *v))
            mal(donde, campo, "el valor \"" + *v + "\" no está en el catálogo del SAT");
    }

    // An amount: a non-negative number with at most `dec` decimals. Nothing when it is missing or
    // wrong (the message is written).
    std::optional<Cifra> importe(const Nodo& n, const std::string& donde, const char* campo, int dec,
                                 bool obligatorio = true)
    {
        const std::string* v = obligatorio ? requerido(n, donde, campo) : n.atributo(campo);
        if (!v)
            return std::nullopt;
        // Up to 18 integer digits and up to 6 decimals, with no sign or exponent, so negative
        // amounts are reported here. The text must also parse as a Cifra.
        static const std::regex re("^[0-9]{1,18}(\\.[0-9]{1,6})?$");
        auto c = Cifra::lee(*v);
        if (!std::regex_match(*v, re) || !c) {
            mal(donde, campo, "\"" + *v + "\" no es un importe válido");
            return std::nullopt;
        }
        // The amount is refused only when both Cifra's decimalesUsados and the digits written
        // after the point exceed dec.
        if (c->decimalesUsados() > dec && (v->size() - v->find('.') - 1) > static_cast<std::size_t>(dec)) {
            mal(donde, campo, "\"" + *v + "\" tiene más de " + std::to_string(dec) + " decimales para la moneda");
            return std::nullopt;
        }
        return c;
    }

    // Both sides are rounded to dec decimals before comparing, and the message shows both at that
    // precision.
    void igual(const std::string& donde, const char* campo, Cifra dice, Cifra debe, int dec, const std::string& como)
    {
        if (dice.redondeada(dec) != debe.redondeada(dec))
            mal(donde, campo, "dice " + dice.texto(dec) + " y debe ser " + debe.texto(dec) + " (" + como + ")");
    }
};

} // namespace

std::vector<std::string> revisaComprobante(const Nodo& c)
{
    Revision r;
    const std::string comp = "Comprobante";
    // A root other than cfdi:Comprobante gets this single message and no further checks.
    if (c.nombre != "cfdi:Comprobante") {
        r.out.push_back("El archivo no es un CFDI 4.0 (el elemento principal es " + c.nombre + ")");
        return r.out;
    }
    if (c.valor("Version") != "4.0")
        r.mal(comp, "Version", "debe ser 4.0");
    // Each field is range-checked (month 01–12, day 01–31, hour 00–23), but days per month are
    // not.
    static const std::regex fecha(
        "^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$");
    if (const std::string* f = r.requerido(c, comp, "Fecha"); f && !std::regex_match(*f, fecha))
        r.mal(comp, "Fecha", "\"" + *f + "\" no tiene la forma aaaa-mm-ddThh:mm:ss");
    r.catalogo(c, comp, "TipoDeComprobante", Catalogo::TipoComprobante);
    r.catalogo(c, comp, "Exportacion", Catalogo::Exportacion);
    r.catalogo(c, comp, "Moneda", Catalogo::Moneda);
    const std::string tipo = c.valor("TipoDeComprobante");
    const std::string moneda = c.valor("Moneda");
    // A payment comprobante (tipo P) skips FormaPago, MetodoPago and the SubTotal, Descuento and
    // Total sums. Instead, it must carry SubTotal and Total "0".
    const bool pago = tipo == "P";
    if (!pago) {
        r.catalogo(c, comp, "FormaPago", Catalogo::FormaPago);
        r.catalogo(c, comp, "MetodoPago", Catalogo::MetodoPago);
        if (c.valor("MetodoPago") == "PPD" && c.valor("FormaPago") != "99")
            r.mal(comp, "FormaPago", "con método de pago PPD debe ser 99 (Por definir)");
    }
    // XXX, like MXN, needs no TipoCambio. In MXN a present value must be the exact text "1", so
    // "1.0" is reported.
    if (moneda != "MXN" && moneda != "XXX" && !c.tiene("TipoCambio"))
        r.falta(comp, "TipoCambio");
    if (moneda == "MXN" && c.tiene("TipoCambio") && c.valor("TipoCambio") != "1")
        r.mal(comp, "TipoCambio", "en pesos mexicanos debe omitirse o ser 1");
    if (const std::string* cp = r.requerido(c, comp, "LugarExpedicion"); cp && !esCodigoPostal(*cp))
        r.mal(comp, "LugarExpedicion", "\"" + *cp + "\" no es un código postal de 5 dígitos");
    r.requerido(c, comp, "NoCertificado");
    r.requerido(c, comp, "Certificado");
    r.requerido(c, comp, "Sello");

    // dec is the number of decimals of the currency. It sets the precision of every comparison and
    // tolerance below.
    const int dec = decimalesMoneda(moneda);
    for (const Nodo* rel : c.hijosLlamados("cfdi:CfdiRelacionados")) {
        r.catalogo(*rel, "CfdiRelacionados", "TipoRelacion", Catalogo::TipoRelacion);
        for (const Nodo* u : rel->hijosLlamados("cfdi:CfdiRelacionado"))
            if (!esUuid(u->valor("UUID")))
                r.mal("CfdiRelacionado", "UUID", "\"" + u->valor("UUID") + "\" no es un folio fiscal válido");
    }

    const Nodo* emisor = c.hijo("cfdi:Emisor");
    if (!emisor) {
        r.out.push_back("Falta el Emisor");
    } else {
        if (const std::string* v = r.requerido(*emisor, "Emisor", "Rfc"); v && !esRfc(*v))
            r.mal("Emisor", "Rfc", "\"" + *v + "\" no es un RFC válido");
        r.requerido(*emisor, "Emisor", "Nombre");
        r.catalogo(*emisor, "Emisor", "RegimenFiscal", Catalogo::RegimenFiscal);
    }
    const Nodo* receptor = c.hijo("cfdi:Receptor");
    if (!receptor) {
        r.out.push_back("Falta el Receptor");
    } else {
        if (const std::string* v = r.requerido(*receptor, "Receptor", "Rfc"); v && !esRfc(*v))
            r.mal("Receptor", "Rfc", "\"" + *v + "\" no es un RFC válido");
        r.requerido(*receptor, "Receptor", "Nombre");
        if (const std::string* v = r.requerido(*receptor, "Receptor", "DomicilioFiscalReceptor");
            v && !esCodigoPostal(*v))
            r.mal("Receptor", "DomicilioFiscalReceptor", "\"" + *v + "\" no es un código postal de 5 dígitos");
        r.catalogo(*receptor, "Receptor", "RegimenFiscalReceptor", Catalogo::RegimenFiscal);
        r.catalogo(*receptor, "Receptor", "UsoCFDI", Catalogo::UsoCfdi);
        if (receptor->valor("Rfc") == kRfcGenerico) {
            if (receptor->valor("UsoCFDI") != "S01")
                r.mal("Receptor", "UsoCFDI", "con el RFC genérico debe ser S01");
            if (receptor->valor("RegimenFiscalReceptor") != "616")
                r.mal("Receptor", "RegimenFiscalReceptor", "con el RFC genérico debe ser 616");
        }
    }

    // Concepts and their taxes.
    Cifra subtotal, descuento;
    struct Grupo
    {
        Cifra base, importe;
    };
    std::map<std::string, Grupo> traslados;
    std::map<std::string, Cifra> retenciones;
    const Nodo* conceptos = c.hijo("cfdi:Conceptos");
    // Any Conceptos element with children passes this check, but only children named cfdi:Concepto
    // are checked and numbered.
    if (!conceptos || conceptos->hijos.empty())
        r.out.push_back("El comprobante no tiene Conceptos");
    int i = 0;
    for (const Nodo* k : conceptos ? conceptos->hijosLlamados("cfdi:Concepto") : std::vector<const Nodo*>{}) {
        const std::string donde = "Concepto " + std::to_string(++i);
        if (const std::string* v = r.requerido(*k, donde, "ClaveProdServ"); v && !esClaveProdServ(*v))
            r.mal(donde, "ClaveProdServ", "\"" + *v + "\" no es una clave de 8 dígitos");
        if (const std::string* v = r.requerido(*k, donde, "ClaveUnidad"); v && !esClaveUnidad(*v))
            r.mal(donde, "ClaveUnidad", "\"" + *v + "\" no es una clave de unidad");
        r.requerido(*k, donde, "Descripcion");
        r.catalogo(*k, donde, "ObjetoImp", Catalogo::ObjetoImp);
        // Cantidad and ValorUnitario take six decimals whatever the currency; Importe and
        // Descuento take the currency's.
        auto cantidad = r.importe(*k, donde, "Cantidad", 6);
        auto valor = r.importe(*k, donde, "ValorUnitario", 6);
        auto importe = r.importe(*k, donde, "Importe", dec);
        auto desc = r.importe(*k, donde, "Descuento", dec, false);
        if (cantidad && cantidad->esCero())
            r.mal(donde, "Cantidad", "debe ser mayor que cero");
        if (cantidad && valor && importe) {
            // The authority accepts the product within half a unit of the last decimal of each
            // factor; one unit of the currency's last decimal covers it for the values we write.
            Cifra exacto = *cantidad * *valor;
            // One unit of the last decimal: dec 2 gives "0.01", dec 0 gives "1", dec 3 gives
            // "0.001". For example, Cantidad 3 × ValorUnitario 33.3333 = 99.9999 is accepted
            // against Importe 100.00, since the difference 0.0001 is within 0.01.
            Cifra tolerancia =
                Cifra::lee(dec == 0 ? "1" : "0." + std::string(static_cast<std::size_t>(dec - 1), '0') + "1").value();
            Cifra dif = exacto - *importe;
            if (dif > tolerancia || -dif > tolerancia)
                r.mal(donde, "Importe",
                      "dice " + importe->texto(dec) + " y Cantidad × ValorUnitario da " + exacto.texto(dec));
        }
        // Every Importe that parsed is summed, even in a concept with other problems. A wrong
        // Importe therefore also shows as a SubTotal mismatch.
        if (importe)
            subtotal += *importe;
        if (desc) {
            descuento += *desc;
            if (importe && *desc > *importe)
                r.mal(donde, "Descuento", "es mayor que el Importe");
        }
        const Nodo* imp = k->hijo("cfdi:Impuestos");
        // ObjetoImp 02 requires an Impuestos element and 01 forbids one; other values are not
        // checked here.
        if (k->valor("ObjetoImp") == "02" && !imp)
            r.mal(donde, "Impuestos", "con ObjetoImp 02 el concepto debe desglosar sus impuestos");
        if (k->valor("ObjetoImp") == "01" && imp)
            r.mal(donde, "Impuestos", "con ObjetoImp 01 el concepto no lleva impuestos");
        if (!imp)
            continue;
        if (const Nodo* ts = imp->hijo("cfdi:Traslados"))
            for (const Nodo* t : ts->hijosLlamados("cfdi:Traslado")) {
                const std::string d = donde + ", Traslado";
                r.catalogo(*t, d, "Impuesto", Catalogo::Impuesto);
                r.catalogo(*t, d, "TipoFactor", Catalogo::TipoFactor);
                auto base = r.importe(*t, d, "Base", 6);
                // An exempt transfer checks only its Base. It has no rate or amount and is left
                // out of the grouped sums.
                if (t->valor("TipoFactor") == "Exento")
                    continue;
                auto tasa = r.importe(*t, d, "TasaOCuota", 6);
                auto monto = r.importe(*t, d, "Importe", 6);
                if (base && importe) {
                    // The expected base is the concept's Importe less its Descuento, with zero
                    // when there is no Descuento.
                    Cifra esperada = *importe - desc.value_or(Cifra{});
                    if (base->redondeada(dec) != esperada.redondeada(dec))
                        r.mal(d, "Base",
                              "dice " + base->texto(dec) + " y debe ser Importe − Descuento = " + esperada.texto(dec));
                }
                if (base && tasa && monto) {
                    Cifra exacto = *base * *tasa;
                    Cifra dif = exacto - *monto;
                    Cifra tolerancia =
                        Cifra::lee(dec == 0 ? "1" : "0." + std::string(static_cast<std::size_t>(dec - 1), '0') + "1")
                            .value();
                    if (dif > tolerancia || -dif > tolerancia)
                        r.mal(d, "Importe",
                              "dice " + monto->textoCorto() + " y Base × TasaOCuota da " + exacto.texto(dec));
                    // Transfers are grouped by tax, factor type and rate exactly as written, so
                    // "0.160000" and "0.16" form separate groups. Only transfers whose base, rate
                    // and amount are all valid are added. Each group is later matched against the
                    // comprobante's transfer with the same key.
                    const std::string key =
                        t->valor("Impuesto") + "|" + t->valor("TipoFactor") + "|" + t->valor("TasaOCuota");
                    traslados[key].base += *base;
                    traslados[key].importe += *monto;
                }
            }
        if (const Nodo* rs = imp->hijo("cfdi:Retenciones"))
            for (const Nodo* t : rs->hijosLlamados("cfdi:Retencion"))
                if (auto monto = r.importe(*t, donde + ", Retención", "Importe", 6))
                    retenciones[t->valor("Impuesto")] += *monto;
    }

    // Totals.
    auto st = r.importe(c, comp, "SubTotal", dec);
    auto ds = r.importe(c, comp, "Descuento", dec, false);
    auto tt = r.importe(c, comp, "Total", dec);
    if (st && !pago)
        r.igual(comp, "SubTotal", *st, subtotal, dec, "la suma de los Importes de los conceptos");
    if (!pago && (ds || !descuento.esCero()))
        r.igual(comp, "Descuento", ds.value_or(Cifra{}), descuento, dec, "la suma de los Descuentos de los conceptos");
    Cifra trasladados, retenidos;
    const Nodo* imp = c.hijo("cfdi:Impuestos");
    // Concept transfers without a comprobante-level Impuestos are reported once, and trasladados
    // then stays zero for the Total check.
    if (!traslados.empty() && !imp)
        r.out.push_back("Faltan los Impuestos del comprobante (los conceptos trasladan impuestos)");
    if (imp) {
        std::map<std::string, Grupo> declarados;
        if (const Nodo* ts = imp->hijo("cfdi:Traslados"))
            for (const Nodo* t : ts->hijosLlamados("cfdi:Traslado")) {
                const std::string key =
                    t->valor("Impuesto") + "|" + t->valor("TipoFactor") + "|" + t->valor("TasaOCuota");
                auto base = r.importe(*t, "Impuestos, Traslado", "Base", 6);
                // The amount is required except for Exento transfers. A missing or invalid base or
                // amount is stored as zero, so the group comparison still runs. A repeated key
                // keeps the last declaration, while trasladados adds every one.
                auto monto = r.importe(*t, "Impuestos, Traslado", "Importe", dec, t->valor("TipoFactor") != "Exento");
                declarados[key] = {base.value_or(Cifra{}), monto.value_or(Cifra{})};
                trasladados += monto.value_or(Cifra{});
            }
        // Only keys that come from the concepts are checked. A declared group with no concept
        // behind it is not reported, though its amount still counts in trasladados.
        for (const auto& [key, g] : traslados) {
            auto it = declarados.find(key);
            if (it == declarados.end()) {
                r.mal("Impuestos", "Traslados", "falta el traslado " + key + " que declaran los conceptos");
                continue;
            }
            r.igual("Impuestos, Traslado " + key, "Base", it->second.base, g.base, dec,
                    "la suma de las bases de los conceptos");
            r.igual("Impuestos, Traslado " + key, "Importe", it->second.importe, g.importe, dec,
                    "la suma de los importes de los conceptos");
        }
        if (auto total = r.importe(*imp, "Impuestos", "TotalImpuestosTrasladados", dec, false))
            r.igual("Impuestos", "TotalImpuestosTrasladados", *total, trasladados, dec, "la suma de los traslados");
        // retenidos defaults to the concepts' sum. A valid TotalImpuestosRetenidos replaces it for
        // the Total check, without the two being compared.
        for (const auto& [k, v] : retenciones)
            retenidos += v;
        if (auto total = r.importe(*imp, "Impuestos", "TotalImpuestosRetenidos", dec, false))
            retenidos = *total;
    }
    // For example, SubTotal 1000.00, Descuento 100.00, transfers 144.00 and no retentions require
    // a Total of 1044.00.
    if (st && tt && !pago)
        r.igual(comp, "Total", *tt, *st - ds.value_or(Cifra{}) + trasladados - retenidos, dec,
                "SubTotal − Descuento + impuestos trasladados − retenidos");
    // The text itself is compared, so "0.00" is reported even though it is zero.
    if (pago && (c.valor("SubTotal") != "0" || c.valor("Total") != "0"))
        r.mal(comp, "Total", "un comprobante de pago lleva SubTotal y Total 0");
    return r.out;
}

// Returns at the first problem found, in this order: unreadable certificate, number mismatch, seal
// not verifying over cadenaOriginal. Only ErrorSello is caught here.
std::string revisaSello(const Nodo& c)
{
    try {
        Certificado cer = Certificado::deBase64(c.valor("Certificado"));
        if (cer.numero() != c.valor("NoCertificado"))
            return "Comprobante, NoCertificado: dice " + c.valor("NoCertificado") + " y el certificado es el " +
                   cer.numero();
        if (!cer.verifica(cadenaOriginal(c), c.valor("Sello")))
            return "Comprobante, Sello: el sello no corresponde al contenido del comprobante";
        return "";
    } catch (const ErrorSello& e) {
        return std::string("Comprobante, Certificado: ") + e.what();
    }
}

std::vector<std::string> validaXml(const std::string& xml)
{
    Nodo c;
    try {
        // If parsing fails, the result is a single message with the parser's words and no further
        // checks.
        c = leeXml(xml);
    } catch (const std::exception& e) {
        return {e.what()};
    }
    std::vector<std::string> out = revisaComprobante(c);
    // A document without a Sello gets the field checks but no seal check.
    if (!c.valor("Sello").empty()) {
        std::string s = revisaSello(c);
        if (!s.empty())
            out.push_back(s);
    }
    return out;
}

} // namespace cfdi
