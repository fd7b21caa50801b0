/*
 * Drives a company's CFDI work over an AlmacenFiscal. configura checks and stores the issuer and
 * opens its seal. genera builds a comprobante from a sales document, and generaPago builds a
 * payment complement from a stamped invoice. Both finish in termina, which seals, validates and
 * writes the XML, queuing a kEstadoPorTimbrar record. timbra runs the external stamping program on
 * that queue and sends pending cancellations; cancela records a cancellation and runs the
 * cancellation program. The opened key is cached in m_sello, keyed by the .cer and .key paths, so
 * the password is asked through m_pideClave only when those paths change or the cache was dropped.
 */
#include "cfdi/facturacion.h"

#include "base/path.h"
#include "cfdi/cadena.h"
#include "cfdi/catalogos.h"
#include "cfdi/csd.h"
#include "cfdi/generador.h"
#include "cfdi/programa.h"
#include "cfdi/qr.h"
#include "cfdi/validacion.h"

#include <openssl/crypto.h>

namespace cfdi {

struct Facturacion::Sello
{
    // The paths the seal was opened from; sello compares them before reusing it.
    std::string cer, key;
    Certificado certificado;
    LlavePrivada llave;
};

namespace {

std::string nombreArchivo(const std::string& tipo, long numero)
{
    std::string n = std::to_string(numero);
    // Zero-padded to six digits: tipo "I" with number 42 gives "I-000042.xml". Numbers of seven
    // digits or more are used as they are.
    if (n.size() < 6)
        n.insert(0, 6 - n.size(), '0');
    return tipo + "-" + n + ".xml";
}

std::string primeraLinea(const std::string& s)
{
    // With no newline, find gives npos and the whole text is kept; an empty first line becomes
    // "sin mensaje".
    std::string t = s.substr(0, s.find('\n'));
    return t.empty() ? "sin mensaje" : t;
}

} // namespace

Facturacion::Facturacion(base::FileSystem& fs, std::string dataFolder, PideClave pideClave, FechaHora fechaHora)
    : m_fs(fs), m_dataFolder(std::move(dataFolder)), m_pideClave(std::move(pideClave)),
      m_fechaHora(std::move(fechaHora)), m_almacen(std::make_unique<AlmacenFiscal>(fs, m_dataFolder))
{}

Facturacion::~Facturacion() = default;

std::string Facturacion::ruta(const std::string& relative) const
{
    return base::joinPath(m_dataFolder, relative);
}

void Facturacion::escribe(const std::string& relative, const std::string& text)
{
    std::string path = ruta(relative);
    // The folder to create is everything before the last '/' of the joined path.
    m_fs.makeDirectories(path.substr(0, path.find_last_of('/')));
    m_fs.writeAll(path, text);
}

void Facturacion::configura(const DatosEmisor& e)
{
    // All problems are collected before throwing, so the person sees every one of them at once.
    std::vector<std::string> errores = revisaEmisor(e);
    if (!m_fs.exists(e.archivoCer)) {
        errores.push_back("No existe el certificado (.cer): " + e.archivoCer);
    } else {
        try {
            Certificado cer = Certificado::deDer(m_fs.readAll(e.archivoCer));
            // A certificate that yields no RFC passes this check.
            if (!cer.rfc().empty() && cer.rfc() != e.rfc)
                errores.push_back("El certificado es del RFC " + cer.rfc() + ", no del emisor " + e.rfc);
        } catch (const ErrorSello& x) {
            errores.push_back(x.what());
        }
    }
    if (!m_fs.exists(e.archivoKey))
        errores.push_back("No existe la llave privada (.key): " + e.archivoKey);
    if (!errores.empty())
        throw ErrorDatos(errores);
    // The key is opened once here, so a wrong password or a key of another certificate is said
    // when the company is configured, not at its first invoice.
    m_sello.reset();
    // After the reset the key is always reopened, asking for the password, even when the paths are
    // unchanged.
    Sello& s = sello(e);
    if (!s.llave.corresponde(s.certificado)) {
        // A key that does not match is dropped so sealing never reuses it.
        m_sello.reset();
        throw ErrorSello("La llave privada (.key) no corresponde al certificado " + s.certificado.numero());
    }
    // The issuer is stored only after its key has opened and matched the certificate.
    m_almacen->guardaEmisor(e);
}

Facturacion::Sello& Facturacion::sello(const DatosEmisor& e)
{
    if (m_sello && m_sello->cer == e.archivoCer && m_sello->key == e.archivoKey)
        return *m_sello;
    Certificado cer = Certificado::deDer(m_fs.readAll(e.archivoCer));
    // Without a callback, as in the static datosParaImprimir, or when the callback returns
    // nothing, sealing stops here.
    std::optional<std::string> clave = m_pideClave ? m_pideClave() : std::nullopt;
    if (!clave)
        throw ErrorSello("Se necesita la contraseña de la llave privada (CSD) para sellar");
    try {
        LlavePrivada key = LlavePrivada::abre(m_fs.readAll(e.archivoKey), *clave);
        // The typed password is wiped on both the success path and the failure path.
        OPENSSL_cleanse(clave->data(), clave->size());
        m_sello = std::make_unique<Sello>(Sello{e.archivoCer, e.archivoKey, std::move(cer), std::move(key)});
    } catch (...) {
        OPENSSL_cleanse(clave->data(), clave->size());
        throw;
    }
    return *m_sello;
}

Facturacion::Generado Facturacion::termina(Nodo c, const DatosEmisor& e, const std::string& tipo, long numero,
                                           const std::optional<std::string>& salida)
{
    Sello& s = sello(e);
    try {
        sella(c, s.certificado, s.llave);
    } catch (const ErrorSello&) {
        // A key that does not fit is forgotten so the next attempt asks again.
        m_sello.reset();
        throw;
    }
    // Validation runs after sealing, so the comprobante checked is the one that gets written.
    std::vector<std::string> errores = revisaComprobante(c);
    if (!errores.empty())
        throw ErrorDatos(errores);
    Generado g{c, escribeXml(c), ""};
    // With an explicit output path the XML goes there and no record is saved, so nothing enters
    // the stamping queue.
    if (salida) {
        m_fs.writeAll(*salida, g.xml);
        g.archivo = *salida;
        return g;
    }
    const std::string relative = std::string(kCarpetaPorTimbrar) + "/" + nombreArchivo(tipo, numero);
    escribe(relative, g.xml);
    Registro r;
    r.tipo = tipo;
    r.numero = numero;
    r.estado = kEstadoPorTimbrar;
    r.archivo = relative;
    // Generating the same document again writes to the same file name and saves the record over
    // the old one.
    m_almacen->guarda(r);
    g.archivo = ruta(relative);
    return g;
}

Facturacion::Generado Facturacion::genera(TipoDocumento tipo, long numero, bool generico,
                                          const std::optional<std::string>& salida)
{
    auto emisor = m_almacen->emisor();
    if (!emisor)
        throw ErrorDatos({"La empresa no tiene datos fiscales: use cfdi configura"});
    auto doc = leeDocumento(m_fs, m_dataFolder, tipo, numero);
    if (!doc)
        throw ErrorDatos({"No existe la " + std::string(nombreTipo(tipo)) + " " + std::to_string(numero)});
    const std::string letra = letraTipo(tipo);
    // Regeneration is refused only when a record exists, no output path was given, and the state
    // is neither rejected nor waiting to be stamped.
    if (auto r = m_almacen->registro(letra, numero);
        r && !salida && r->estado != kEstadoRechazado && r->estado != kEstadoPorTimbrar)
        throw ErrorDatos({"La " + std::string(nombreTipo(tipo)) + " " + std::to_string(numero) + " ya tiene CFDI (" +
                          r->estado + (r->uuid.empty() ? "" : ", UUID " + r->uuid) + ")"});
    if (generico && !emisor->permiteGenerico)
        throw ErrorDatos({"La empresa no permite CFDI con datos genéricos (cfdi configura --permite-generico S)"});

    Entrada in;
    in.documento = *doc;
    in.emisor = *emisor;
    in.cliente = m_almacen->cliente(doc->cliente);
    // Comment lines are skipped; products without stored fiscal data are simply left out of the
    // map.
    for (const auto& l : doc->lineas)
        if (!l.comentario())
            if (auto p = m_almacen->producto(l.clave))
                in.productos[l.clave] = *p;
    in.moneda = m_almacen->claveMoneda(doc->moneda);
    in.fechaHora = m_fechaHora(doc->fecha);
    in.generico = generico;
    if (tipo == TipoDocumento::NotaCredito) {
        char* end = nullptr;
        // The reference must be a whole positive number. An empty reference gives 0 with end at
        // the terminator, and fails the factura > 0 test.
        long factura = std::strtol(doc->referencia.c_str(), &end, 10);
        if (end && *end == '\0' && factura > 0)
            if (auto r = m_almacen->registro("I", factura); r && !r->uuid.empty())
                in.uuidRelacionado = r->uuid;
    }
    return termina(generaComprobante(in), *emisor, letra, numero, salida);
}

Facturacion::Generado Facturacion::generaPago(const Pago& p, const std::optional<std::string>& salida)
{
    auto emisor = m_almacen->emisor();
    if (!emisor)
        throw ErrorDatos({"La empresa no tiene datos fiscales: use cfdi configura"});
    std::vector<std::string> errores;
    // The invoice has to have a UUID and its stamped XML on disk.
    auto factura = timbrado("I", p.factura);
    if (!factura)
        throw ErrorDatos(
            {"La Factura " + std::to_string(p.factura) + " no está timbrada: no admite complemento de pago"});
    const Nodo& f = *factura;
    if (f.valor("MetodoPago") != "PPD")
        errores.push_back("La Factura " + std::to_string(p.factura) +
                          " se emitió en una sola exhibición (PUE): su pago no lleva complemento");
    // "99" is refused even though the catalogue contains it.
    if (!enCatalogo(Catalogo::FormaPago, p.formaPago) || p.formaPago == "99")
        errores.push_back("Pago, FormaDePagoP: el valor \"" + p.formaPago + "\" no está en el catálogo del SAT");
    if (p.monto <= Cifra{})
        errores.push_back("Pago, Monto: debe ser mayor que cero");
    const auto previos = m_almacen->pagosDe(p.factura);
    // Unless given, the previous balance is the invoice Total minus the sum of earlier payments:
    // 1160 − 500 gives 660.
    const Cifra saldoAnterior = p.saldoAnterior.value_or(Cifra::lee(f.valor("Total")).value_or(Cifra{}) -
                                                         Cifra::lee(previos.suma).value_or(Cifra{}));
    // Unless given, the instalment number is one more than the count of earlier payments.
    const int parcialidad = p.parcialidad.value_or(previos.cuantos + 1);
    if (p.monto > saldoAnterior)
        errores.push_back("Pago, Monto: " + p.monto.texto(2) + " es mayor que el saldo de la factura " +
                          saldoAnterior.texto(2));
    if (!errores.empty())
        throw ErrorDatos(errores);

    const std::string moneda = f.valor("Moneda");
    const int dec = decimalesMoneda(moneda);
    const Nodo* receptor = f.hijo("cfdi:Receptor");
    const Nodo* tfd = f.busca("cfdi:Complemento/tfd:TimbreFiscalDigital");
    // The payment number is taken only after every check has passed.
    const long numero = m_almacen->siguientePago();

    Nodo c("cfdi:Comprobante");
    c.pon("Version", "4.0");
    c.ponOpcional("Serie", emisor->seriePagos);
    c.pon("Folio", std::to_string(numero));
    c.pon("Fecha", m_fechaHora(p.fecha));
    c.pon("Sello", "");
    c.pon("NoCertificado", "");
    c.pon("Certificado", "");
    c.pon("SubTotal", "0");
    c.pon("Moneda", "XXX");
    c.pon("Total", "0");
    c.pon("TipoDeComprobante", "P");
    c.pon("Exportacion", "01");
    c.pon("LugarExpedicion", emisor->codigoPostal);
    c.agrega(Nodo("cfdi:Emisor"))
        .pon("Rfc", emisor->rfc)
        .pon("Nombre", emisor->nombre)
        .pon("RegimenFiscal", emisor->regimen);
    c.agrega(Nodo("cfdi:Receptor"))
        .pon("Rfc", receptor->valor("Rfc"))
        .pon("Nombre", receptor->valor("Nombre"))
        .pon("DomicilioFiscalReceptor", receptor->valor("DomicilioFiscalReceptor"))
        .pon("RegimenFiscalReceptor", receptor->valor("RegimenFiscalReceptor"))
        .pon("UsoCFDI", "CP01");
    c.agrega(Nodo("cfdi:Conceptos"))
        .agrega(Nodo("cfdi:Concepto"))
        .pon("ClaveProdServ", "84111506")
        .pon("Cantidad", "1")
        .pon("ClaveUnidad", "ACT")
        .pon("Descripcion", "Pago")
        .pon("ValorUnitario", "0")
        .pon("Importe", "0")
        .pon("ObjetoImp", "01");

    // Totals are in national currency: the amounts paid times the payment's exchange rate.
    const Cifra cambio =
        moneda == "MXN" ? Cifra::entero(1) : Cifra::lee(f.valor("TipoCambio")).value_or(Cifra::entero(1));
    Nodo pagos("pago20:Pagos");
    pagos.pon("Version", "2.0");
    Nodo& totales = pagos.agrega(Nodo("pago20:Totales"));
    Nodo pago("pago20:Pago");
    // The payment time is fixed at noon of the payment date.
    pago.pon("FechaPago", fechaHoraCfdi(p.fecha, 12, 0, 0));
    pago.pon("FormaDePagoP", p.formaPago);
    pago.pon("MonedaP", moneda);
    pago.pon("TipoCambioP", moneda == "MXN" ? "1" : f.valor("TipoCambio"));
    pago.pon("Monto", p.monto.texto(dec));
    Nodo& dr = pago.agrega(Nodo("pago20:DoctoRelacionado"));
    // An empty IdDocumento is written when the invoice has no stamp node.
    dr.pon("IdDocumento", tfd ? tfd->valor("UUID") : "");
    dr.ponOpcional("Serie", f.valor("Serie"));
    dr.ponOpcional("Folio", f.valor("Folio"));
    dr.pon("MonedaDR", moneda);
    dr.pon("EquivalenciaDR", "1");
    dr.pon("NumParcialidad", std::to_string(parcialidad));
    dr.pon("ImpSaldoAnt", saldoAnterior.texto(dec));
    dr.pon("ImpPagado", p.monto.texto(dec));
    dr.pon("ImpSaldoInsoluto", (saldoAnterior - p.monto).texto(dec));
    const Nodo* impuestos = f.busca("cfdi:Impuestos/cfdi:Traslados");
    // "02" when the invoice carries transferred taxes, otherwise "01".
    dr.pon("ObjetoImpDR", impuestos ? "02" : "01");
    Cifra baseIva16, iva16;
    if (impuestos) {
        Nodo& tdr = dr.agrega(Nodo("pago20:ImpuestosDR")).agrega(Nodo("pago20:TrasladosDR"));
        Nodo& tp = pago.agrega(Nodo("pago20:ImpuestosP")).agrega(Nodo("pago20:TrasladosP"));
        for (const Nodo* t : impuestos->hijosLlamados("cfdi:Traslado")) {
            const Cifra tasa = Cifra::lee(t->valor("TasaOCuota")).value_or(Cifra{});
            // The base and tax of the part paid: the amount paid holds base × (1 + rate), as in an
            // invoice with one rate, which is what the sales window issues.
            const Cifra base = (p.monto / (Cifra::entero(1) + tasa)).redondeada(dec);
            const Cifra importe = (base * tasa).redondeada(dec);
            tdr.agrega(Nodo("pago20:TrasladoDR"))
                .pon("BaseDR", base.texto(dec))
                .pon("ImpuestoDR", t->valor("Impuesto"))
                .pon("TipoFactorDR", t->valor("TipoFactor"))
                .pon("TasaOCuotaDR", t->valor("TasaOCuota"))
                .pon("ImporteDR", importe.texto(dec));
            // The payment-level amounts repeat the same rounded base and tax, printed with six
            // decimals.
            tp.agrega(Nodo("pago20:TrasladoP"))
                .pon("BaseP", base.texto(6))
                .pon("ImpuestoP", t->valor("Impuesto"))
                .pon("TipoFactorP", t->valor("TipoFactor"))
                .pon("TasaOCuotaP", t->valor("TasaOCuota"))
                .pon("ImporteP", importe.texto(6));
            // Only the exact text "0.160000" counts toward the IVA16 totals.
            if (t->valor("TasaOCuota") == "0.160000") {
                baseIva16 += base;
                iva16 += importe;
            }
        }
    }
    // The IVA16 totals are left out when no 16% base was paid.
    if (!baseIva16.esCero()) {
        // Converted to national currency: a base of 1000 at an exchange rate of 17.5 gives
        // "17500.00".
        totales.pon("TotalTrasladosBaseIVA16", (baseIva16 * cambio).texto(2));
        totales.pon("TotalTrasladosImpuestoIVA16", (iva16 * cambio).texto(2));
    }
    totales.pon("MontoTotalPagos", (p.monto * cambio).texto(2));
    pagos.agrega(std::move(pago));
    c.agrega(Nodo("cfdi:Complemento")).agrega(std::move(pagos));
    Generado g = termina(std::move(c), *emisor, "P", numero, salida);
    // The payment is recorded only when its XML went into the stamping queue.
    if (!salida)
        m_almacen->registraPago(numero, p.factura, p.monto.textoCorto());
    return g;
}

std::vector<Registro> Facturacion::pendientes()
{
    std::vector<Registro> out;
    // Pending means anything neither stamped nor cancelled, which includes rejected records and
    // pending cancellations.
    for (auto& r : m_almacen->registros())
        if (r.estado != kEstadoTimbrado && r.estado != kEstadoCancelado)
            out.push_back(r);
    return out;
}

std::vector<std::string> Facturacion::timbra()
{
    auto emisor = m_almacen->emisor();
    if (!emisor)
        throw ErrorDatos({"La empresa no tiene datos fiscales: use cfdi configura"});
    std::vector<std::string> out;
    std::vector<Registro> cola, cancelaciones;
    for (auto& r : m_almacen->registros()) {
        if (r.estado == kEstadoPorTimbrar)
            cola.push_back(r);
        // Pending cancellations wait when no cancellation program is configured.
        if (r.estado == kEstadoCancelacionPendiente && !emisor->programaCancelacion.empty())
            cancelaciones.push_back(r);
    }
    // Cancellation requests waiting for the tool go out with the stamping run.
    for (const auto& r : cancelaciones)
        out.push_back(enviaCancelacion(r, *emisor));
    // Cancellations are sent even when there is nothing to stamp.
    if (cola.empty()) {
        if (out.empty())
            out.push_back("No hay comprobantes por timbrar");
        return out;
    }
    // A missing stamping program is an error only when there is something to stamp.
    if (emisor->programaTimbrado.empty())
        throw ErrorDatos({"No está configurado el programa de timbrado (cfdi configura --timbrado PROGRAMA ...)"});
    m_fs.makeDirectories(ruta(kCarpetaTimbrados));
    for (auto r : cola) {
        const std::string nombre = r.archivo.substr(r.archivo.find_last_of('/') + 1);
        const std::string destino = std::string(kCarpetaTimbrados) + "/" + nombre;
        const std::string registro = ruta(std::string(kCarpetaPorTimbrar) + "/" + nombre + ".log");
        // A leftover output file is removed so it cannot be taken for this run's result.
        if (m_fs.exists(ruta(destino)))
            m_fs.remove(ruta(destino));
        std::vector<std::string> args = emisor->argumentosTimbrado;
        if (args.empty())
            args = {"{entrada}", "{salida}"};
        // The {entrada} and {salida} placeholders become absolute paths; the tool's output is
        // logged to a .log file beside the sent XML.
        Ejecucion e = ejecuta(emisor->programaTimbrado,
                              sustituye(args, {{"entrada", ruta(r.archivo)}, {"salida", ruta(destino)}}), registro);
        const std::string quien = r.tipo + " " + std::to_string(r.numero);
        std::string porque;
        std::optional<Nodo> timbrado;
        if (e.codigo != 0) {
            porque = "el programa de timbrado terminó con código " + std::to_string(e.codigo) + ": " +
                     primeraLinea(e.salida);
        } else if (!m_fs.exists(ruta(destino))) {
            porque = "el programa de timbrado no escribió el XML timbrado";
        } else {
            try {
                Nodo t = leeXml(m_fs.readAll(ruta(destino)));
                const Nodo* tfd = t.busca("cfdi:Complemento/tfd:TimbreFiscalDigital");
                const Nodo original = leeXml(m_fs.readAll(ruta(r.archivo)));
                // Accepted only with a valid UUID, a SelloCFD equal to the sent seal, and the same
                // original chain, so the tool cannot return a different comprobante.
                if (!tfd || !esUuid(tfd->valor("UUID")))
                    porque = "el XML timbrado no trae el Timbre Fiscal Digital con su UUID";
                else if (tfd->valor("SelloCFD") != original.valor("Sello") ||
                         cadenaOriginal(t) != cadenaOriginal(original))
                    porque = "el XML timbrado no es el comprobante que se envió";
                else
                    timbrado = t;
            } catch (const std::exception& x) {
                // A read or parse failure rejects this record instead of stopping the whole run.
                porque = std::string("el XML timbrado no se pudo leer: ") + x.what();
            }
        }
        // A rejected record keeps pointing at the sent XML, and genera allows regenerating it.
        if (!timbrado) {
            r.estado = kEstadoRechazado;
            r.mensaje = porque;
            m_almacen->guarda(r);
            out.push_back(quien + ": rechazado, " + porque);
            continue;
        }
        // Cannot be null: timbrado is set only after this node was found.
        const Nodo* tfd = timbrado->busca("cfdi:Complemento/tfd:TimbreFiscalDigital");
        r.estado = kEstadoTimbrado;
        r.uuid = tfd->valor("UUID");
        r.fechaTimbrado = tfd->valor("FechaTimbrado");
        r.mensaje.clear();
        const std::string enviado = r.archivo;
        // The record is saved pointing at the stamped file before the sent XML is removed.
        r.archivo = destino;
        m_almacen->guarda(r);
        m_fs.remove(ruta(enviado));
        // The log is removed only on success; a rejection keeps it for inspection.
        if (m_fs.exists(registro))
            m_fs.remove(registro);
        out.push_back(quien + ": timbrado, UUID " + r.uuid);
    }
    return out;
}

std::string Facturacion::cancela(const std::string& tipo, long numero, const std::string& motivo,
                                 const std::string& sustituto)
{
    auto r = m_almacen->registro(tipo, numero);
    const std::string quien = tipo + " " + std::to_string(numero);
    // Only stamped records can be cancelled.
    if (!r || r->estado != kEstadoTimbrado)
        throw ErrorDatos({"El comprobante " + quien + " no está timbrado: no hay nada que cancelar ante el SAT"});
    std::vector<std::string> errores;
    if (!enCatalogo(Catalogo::MotivoCancelacion, motivo))
        errores.push_back("El motivo de cancelación \"" + motivo + "\" no está en el catálogo (01, 02, 03 o 04)");
    // Motive 01 requires the UUID of the substitute comprobante; every other motive must leave it
    // empty.
    if (motivo == "01" && !esUuid(sustituto))
        errores.push_back("Con el motivo 01 se necesita el UUID del comprobante que sustituye al cancelado");
    if (motivo != "01" && !sustituto.empty())
        errores.push_back("Sólo el motivo 01 lleva UUID sustituto");
    if (!errores.empty())
        throw ErrorDatos(errores);
    // The pending state is saved before the tool runs, so a failure or a missing program leaves
    // the record for timbra to retry.
    r->estado = kEstadoCancelacionPendiente;
    r->motivoCancelacion = motivo;
    r->sustituto = sustituto;
    r->mensaje.clear();
    m_almacen->guarda(*r);
    auto emisor = m_almacen->emisor();
    if (!emisor || emisor->programaCancelacion.empty())
        return quien + ": cancelación registrada, pendiente de enviar (no hay programa de cancelación configurado)";
    return enviaCancelacion(*r, *emisor);
}

std::string Facturacion::enviaCancelacion(Registro r, const DatosEmisor& emisor)
{
    const std::string quien = r.tipo + " " + std::to_string(r.numero);
    m_fs.makeDirectories(ruta(kCarpetaCancelaciones));
    // The acknowledgement file is named after the cancelled UUID.
    const std::string acuse = ruta(std::string(kCarpetaCancelaciones) + "/" + r.uuid + ".xml");
    Ejecucion e = ejecuta(emisor.programaCancelacion,
                          sustituye(emisor.argumentosCancelacion, {{"uuid", r.uuid},
                                                                   {"motivo", r.motivoCancelacion},
                                                                   {"sustituto", r.sustituto},
                                                                   {"rfc", emisor.rfc},
                                                                   {"salida", acuse}}),
                          acuse + ".log");
    // A nonzero exit keeps the state pending with the message, so the next timbra retries it.
    if (e.codigo != 0) {
        r.mensaje =
            "el programa de cancelación terminó con código " + std::to_string(e.codigo) + ": " + primeraLinea(e.salida);
        m_almacen->guarda(r);
        return quien + ": cancelación pendiente, " + r.mensaje;
    }
    r.estado = kEstadoCancelado;
    r.mensaje.clear();
    m_almacen->guarda(r);
    return quien + ": cancelado (UUID " + r.uuid + ")";
}

std::optional<Nodo> Facturacion::timbrado(const std::string& tipo, long numero)
{
    auto r = m_almacen->registro(tipo, numero);
    // Nothing is returned without a UUID or when the recorded file is missing.
    if (!r || r->uuid.empty() || !m_fs.exists(ruta(r->archivo)))
        return std::nullopt;
    return leeXml(m_fs.readAll(ruta(r->archivo)));
}

std::map<std::string, std::string> Facturacion::datosParaImprimir(TipoDocumento tipo, long numero)
{
    auto c = timbrado(letraTipo(tipo), numero);
    return c ? datosImpresos(*c) : std::map<std::string, std::string>{};
}

std::map<std::string, std::string> Facturacion::datosParaImprimir(base::FileSystem& fs, const std::string& dataFolder,
                                                                  TipoDocumento tipo, long numero)
{
    // Without the fiscal file the store is not opened and nothing is printed.
    if (!fs.exists(base::joinPath(dataFolder, kArchivoFiscal)))
        return {};
    // Only reads are made here, so neither the password callback nor the date callback is
    // supplied.
    Facturacion f(fs, dataFolder, {}, {});
    return f.datosParaImprimir(tipo, numero);
}

std::string Facturacion::leyenda(base::FileSystem& fs, const std::string& dataFolder, TipoDocumento tipo, long numero)
{
    if (!fs.exists(base::joinPath(dataFolder, kArchivoFiscal)))
        return {};
    AlmacenFiscal almacen(fs, dataFolder);
    auto r = almacen.registro(letraTipo(tipo), numero);
    if (!r)
        return {};
    // A stamped record shows its UUID, and a cancelled one says so.
    if (r->estado == kEstadoTimbrado && !r->uuid.empty())
        return "Folio fiscal: " + r->uuid;
    if (r->estado == kEstadoCancelado)
        return "CFDI cancelado: " + r->uuid;
    // Any other state is shown as "CFDI " followed by the stored state text.
    return "CFDI " + r->estado;
}

} // namespace cfdi
