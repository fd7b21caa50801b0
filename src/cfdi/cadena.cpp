/*
 * Builds the pipe-separated original strings that seals sign by walking a Nodo tree with a private
 * Builder. Builder appends "|value" for each attribute in a fixed order, passing every value
 * through normalizeSpace first. cadenaOriginal and cadenaTimbre seed the text with "|", let
 * Builder append, then add "||", so every result begins and ends with "||". Required attributes
 * always write their separator; optional ones and absent child elements write nothing.
 */
#include "cfdi/cadena.h"

#include <initializer_list>

namespace cfdi {

namespace {

// XPath's normalize-space: blanks (space, tab, CR, LF) at either end dropped, runs made one space.
std::string normalizeSpace(const std::string& s)
{
    // Example: "  a \t b  " gives "a b". The leading blanks are skipped because out is still
    // empty, the space and tab between become one space before 'b', and the trailing blanks are
    // never flushed.
    std::string out;
    bool pending = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A pending space is only recorded once something has been written, which is what
            // drops leading blanks.
            pending = !out.empty();
            continue;
        }
        if (pending)
            out += ' ';
        pending = false;
        out += c;
    }
    return out;
}

class Builder
{
public:
    // Callers seed this with "|" and close it with "||"; the Builder itself only appends.
    std::string out;

    // A missing required attribute still adds its '|', so later values keep their positions in the
    // string.
    void req(const Nodo& n, const char* name) { out += '|' + normalizeSpace(n.valor(name)); }
    void opt(const Nodo& n, const char* name)
    {
        // atributo gives null for an absent attribute, and then nothing at all is appended, not
        // even the separator.
        if (const std::string* v = n.atributo(name))
            out += '|' + normalizeSpace(*v);
    }
    // A list of attributes, '?' before a name marking it optional.
    void attrs(const Nodo& n, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            // name + 1 skips the '?' marker, so the lookup uses the bare attribute name.
            if (name[0] == '?')
                opt(n, name + 1);
            else
                req(n, name);
        }
    }

    void comprobante(const Nodo& c)
    {
        // The order of these names is the order in the string. Any change alters the signed text,
        // so a seal made over the old order no longer verifies.
        attrs(c, {"Version", "?Serie", "?Folio", "Fecha", "?FormaPago", "NoCertificado", "?CondicionesDePago",
                  "SubTotal", "?Descuento", "Moneda", "?TipoCambio", "Total", "TipoDeComprobante", "Exportacion",
                  "?MetodoPago", "LugarExpedicion", "?Confirmacion"});
        // Absent child elements contribute nothing, unlike absent required attributes.
        if (const Nodo* g = c.hijo("cfdi:InformacionGlobal"))
            attrs(*g, {"Periodicidad", "Meses", "Año"});
        // Each related group writes its TipoRelacion before all of its UUIDs, group by group.
        for (const Nodo* r : c.hijosLlamados("cfdi:CfdiRelacionados")) {
            req(*r, "TipoRelacion");
            for (const Nodo* u : r->hijosLlamados("cfdi:CfdiRelacionado"))
                req(*u, "UUID");
        }
        if (const Nodo* e = c.hijo("cfdi:Emisor"))
            attrs(*e, {"Rfc", "Nombre", "RegimenFiscal", "?FacAtrAdquirente"});
        if (const Nodo* r = c.hijo("cfdi:Receptor"))
            attrs(*r, {"Rfc", "Nombre", "DomicilioFiscalReceptor", "?ResidenciaFiscal", "?NumRegIdTrib",
                       "RegimenFiscalReceptor", "UsoCFDI"});
        if (const Nodo* cs = c.hijo("cfdi:Conceptos"))
            for (const Nodo* k : cs->hijosLlamados("cfdi:Concepto"))
                concepto(*k);
        if (const Nodo* i = c.hijo("cfdi:Impuestos"))
            impuestos(*i);
        // Complement children are walked in document order, and only the pago20:Pagos ones are
        // turned into text.
        if (const Nodo* comp = c.hijo("cfdi:Complemento"))
            for (const auto& h : comp->hijos)
                if (h.nombre == "pago20:Pagos")
                    pagos(h);
    }

    void concepto(const Nodo& k)
    {
        attrs(k, {"ClaveProdServ", "?NoIdentificacion", "Cantidad", "ClaveUnidad", "?Unidad", "Descripcion",
                  "ValorUnitario", "Importe", "?Descuento", "ObjetoImp"});
        // busca follows a slash-separated path. Within a concept, transfers come before
        // withholdings, which is the reverse of the document-level summary below.
        if (const Nodo* t = k.busca("cfdi:Impuestos/cfdi:Traslados"))
            for (const Nodo* x : t->hijosLlamados("cfdi:Traslado"))
                attrs(*x, {"Base", "Impuesto", "TipoFactor", "?TasaOCuota", "?Importe"});
        if (const Nodo* r = k.busca("cfdi:Impuestos/cfdi:Retenciones"))
            for (const Nodo* x : r->hijosLlamados("cfdi:Retencion"))
                attrs(*x, {"Base", "Impuesto", "TipoFactor", "TasaOCuota", "Importe"});
        for (const Nodo* t : k.hijosLlamados("cfdi:ACuentaTerceros"))
            attrs(*t, {"RfcACuentaTerceros", "NombreACuentaTerceros", "RegimenFiscalACuentaTerceros",
                       "DomicilioFiscalACuentaTerceros"});
        for (const Nodo* a : k.hijosLlamados("cfdi:InformacionAduanera"))
            req(*a, "NumeroPedimento");
        if (const Nodo* p = k.hijo("cfdi:CuentaPredial"))
            req(*p, "Numero");
        for (const Nodo* p : k.hijosLlamados("cfdi:Parte")) {
            attrs(*p, {"ClaveProdServ", "?NoIdentificacion", "Cantidad", "?Unidad", "Descripcion", "?ValorUnitario",
                       "?Importe"});
            for (const Nodo* a : p->hijosLlamados("cfdi:InformacionAduanera"))
                req(*a, "NumeroPedimento");
        }
    }

    void impuestos(const Nodo& i)
    {
        // At the summary level, withholdings come first, and each optional total follows its own
        // list.
        if (const Nodo* r = i.hijo("cfdi:Retenciones"))
            for (const Nodo* x : r->hijosLlamados("cfdi:Retencion"))
                attrs(*x, {"Impuesto", "Importe"});
        opt(i, "TotalImpuestosRetenidos");
        if (const Nodo* t = i.hijo("cfdi:Traslados"))
            for (const Nodo* x : t->hijosLlamados("cfdi:Traslado"))
                attrs(*x, {"Base", "Impuesto", "TipoFactor", "?TasaOCuota", "?Importe"});
        opt(i, "TotalImpuestosTrasladados");
    }

    // Version first, then Totales, then each Pago with its related documents followed by its
    // ImpuestosP.
    void pagos(const Nodo& p)
    {
        req(p, "Version");
        if (const Nodo* t = p.hijo("pago20:Totales"))
            attrs(*t, {"?TotalRetencionesIVA", "?TotalRetencionesISR", "?TotalRetencionesIEPS",
                       "?TotalTrasladosBaseIVA16", "?TotalTrasladosImpuestoIVA16", "?TotalTrasladosBaseIVA8",
                       "?TotalTrasladosImpuestoIVA8", "?TotalTrasladosBaseIVA0", "?TotalTrasladosImpuestoIVA0",
                       "?TotalTrasladosBaseIVAExento", "MontoTotalPagos"});
        for (const Nodo* pago : p.hijosLlamados("pago20:Pago")) {
            attrs(*pago, {"FechaPago", "FormaDePagoP", "MonedaP", "?TipoCambioP", "Monto", "?NumOperacion",
                          "?RfcEmisorCtaOrd", "?NomBancoOrdExt", "?CtaOrdenante", "?RfcEmisorCtaBen",
                          "?CtaBeneficiario", "?TipoCadPago", "?CertPago", "?CadPago", "?SelloPago"});
            for (const Nodo* d : pago->hijosLlamados("pago20:DoctoRelacionado")) {
                attrs(*d, {"IdDocumento", "?Serie", "?Folio", "MonedaDR", "?EquivalenciaDR", "NumParcialidad",
                           "ImpSaldoAnt", "ImpPagado", "ImpSaldoInsoluto", "ObjetoImpDR"});
                // For a related document, withholdings precede transfers, and every withholding
                // attribute is required.
                if (const Nodo* r = d->busca("pago20:ImpuestosDR/pago20:RetencionesDR"))
                    for (const Nodo* x : r->hijosLlamados("pago20:RetencionDR"))
                        attrs(*x, {"BaseDR", "ImpuestoDR", "TipoFactorDR", "TasaOCuotaDR", "ImporteDR"});
                if (const Nodo* t = d->busca("pago20:ImpuestosDR/pago20:TrasladosDR"))
                    for (const Nodo* x : t->hijosLlamados("pago20:TrasladoDR"))
                        attrs(*x, {"BaseDR", "ImpuestoDR", "TipoFactorDR", "?TasaOCuotaDR", "?ImporteDR"});
            }
            if (const Nodo* ip = pago->hijo("pago20:ImpuestosP")) {
                if (const Nodo* r = ip->hijo("pago20:RetencionesP"))
                    for (const Nodo* x : r->hijosLlamados("pago20:RetencionP"))
                        attrs(*x, {"ImpuestoP", "ImporteP"});
                if (const Nodo* t = ip->hijo("pago20:TrasladosP"))
                    for (const Nodo* x : t->hijosLlamados("pago20:TrasladoP"))
                        attrs(*x, {"BaseP", "ImpuestoP", "TipoFactorP", "?TasaOCuotaP", "?ImporteP"});
            }
        }
    }
};

} // namespace

// Expects the comprobante root node. With no attributes at all, the result is "|" plus one "|" per
// required attribute plus "||".
std::string cadenaOriginal(const Nodo& comprobante)
{
    Builder b;
    // The seed "|" plus the first attribute's own '|' gives the opening "||".
    b.out = "|";
    b.comprobante(comprobante);
    b.out += "||";
    return b.out;
}

std::string cadenaTimbre(const Nodo& timbre)
{
    Builder b;
    b.out = "|";
    // Without a Leyenda, the result is
    // "||Version|UUID|FechaTimbrado|RfcProvCertif|SelloCFD|NoCertificadoSAT||", each part filled
    // with that attribute's value.
    b.attrs(timbre, {"Version", "UUID", "FechaTimbrado", "RfcProvCertif", "?Leyenda", "SelloCFD", "NoCertificadoSAT"});
    b.out += "||";
    return b.out;
}

} // namespace cfdi
