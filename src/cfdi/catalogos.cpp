/*
 * Holds the short fiscal catalogues as static key/description lists and checks longer keys only by
 * their shape. lista picks a list by enum, and descripcion scans it for an exact key match.
 * enCatalogo is simply descripcion being non-empty. The shape checks are regular expressions over
 * the whole string. rfcLimpio normalises an RFC before such checks: it drops separators and
 * upper-cases ASCII letters and the two-byte ñ.
 */
#include "cfdi/catalogos.h"

#include <map>
#include <regex>
#include <utility>
#include <vector>

namespace cfdi {

namespace {

using Lista = std::vector<std::pair<const char*, const char*>>;

// Every list is built once on the first call. Lookups scan them linearly and stop at the first
// match, so list order matters only if a key were repeated.
const Lista& lista(Catalogo c)
{
    static const Lista regimen = {
        {"601", "General de Ley Personas Morales"},
        {"603", "Personas Morales con Fines no Lucrativos"},
        {"605", "Sueldos y Salarios e Ingresos Asimilados a Salarios"},
        {"606", "Arrendamiento"},
        {"607", "Régimen de Enajenación o Adquisición de Bienes"},
        {"608", "Demás ingresos"},
        {"610", "Residentes en el Extranjero sin Establecimiento Permanente en México"},
        {"611", "Ingresos por Dividendos (socios y accionistas)"},
        {"612", "Personas Físicas con Actividades Empresariales y Profesionales"},
        {"614", "Ingresos por intereses"},
        {"615", "Régimen de los ingresos por obtención de premios"},
        {"616", "Sin obligaciones fiscales"},
        {"620", "Sociedades Cooperativas de Producción que optan por diferir sus ingresos"},
        {"621", "Incorporación Fiscal"},
        {"622", "Actividades Agrícolas, Ganaderas, Silvícolas y Pesqueras"},
        {"623", "Opcional para Grupos de Sociedades"},
        {"624", "Coordinados"},
        {"625", "Régimen de las Actividades Empresariales con ingresos a través de Plataformas Tecnológicas"},
        {"626", "Régimen Simplificado de Confianza"},
    };
    static const Lista uso = {
        {"G01", "Adquisición de mercancías"},
        {"G02", "Devoluciones, descuentos o bonificaciones"},
        {"G03", "Gastos en general"},
        {"I01", "Construcciones"},
        {"I02", "Mobiliario y equipo de oficina por inversiones"},
        {"I03", "Equipo de transporte"},
        {"I04", "Equipo de computo y accesorios"},
        {"I05", "Dados, troqueles, moldes, matrices y herramental"},
        {"I06", "Comunicaciones telefónicas"},
        {"I07", "Comunicaciones satelitales"},
        {"I08", "Otra maquinaria y equipo"},
        {"D01", "Honorarios médicos, dentales y gastos hospitalarios"},
        {"D02", "Gastos médicos por incapacidad o discapacidad"},
        {"D03", "Gastos funerales"},
        {"D04", "Donativos"},
        {"D05", "Intereses reales efectivamente pagados por créditos hipotecarios (casa habitación)"},
        {"D06", "Aportaciones voluntarias al SAR"},
        {"D07", "Primas por seguros de gastos médicos"},
        {"D08", "Gastos de transportación escolar obligatoria"},
        {"D09", "Depósitos en cuentas para el ahorro, primas que tengan como base planes de pensiones"},
        {"D10", "Pagos por servicios educativos (colegiaturas)"},
        {"S01", "Sin efectos fiscales"},
        {"CP01", "Pagos"},
        {"CN01", "Nómina"},
    };
    static const Lista forma = {
        {"01", "Efectivo"},
        {"02", "Cheque nominativo"},
        {"03", "Transferencia electrónica de fondos"},
        {"04", "Tarjeta de crédito"},
        {"05", "Monedero electrónico"},
        {"06", "Dinero electrónico"},
        {"08", "Vales de despensa"},
        {"12", "Dación en pago"},
        {"13", "Pago por subrogación"},
        {"14", "Pago por consignación"},
        {"15", "Condonación"},
        {"17", "Compensación"},
        {"23", "Novación"},
        {"24", "Confusión"},
        {"25", "Remisión de deuda"},
        {"26", "Prescripción o caducidad"},
        {"27", "A satisfacción del acreedor"},
        {"28", "Tarjeta de débito"},
        {"29", "Tarjeta de servicios"},
        {"30", "Aplicación de anticipos"},
        {"31", "Intermediario pagos"},
        {"99", "Por definir"},
    };
    static const Lista metodo = {{"PUE", "Pago en una sola exhibición"}, {"PPD", "Pago en parcialidades o diferido"}};
    static const Lista moneda = {
        {"MXN", "Peso Mexicano"},    {"USD", "Dólar americano"}, {"EUR", "Euro"},
        {"CAD", "Dólar Canadiense"}, {"GBP", "Libra Esterlina"}, {"JPY", "Yen"},
        {"CHF", "Franco Suizo"},     {"CNY", "Yuan Renminbi"},   {"XXX", "Sin moneda (pagos)"},
    };
    static const Lista objeto = {
        {"01", "No objeto de impuesto."},
        {"02", "Sí objeto de impuesto."},
        {"03", "Sí objeto del impuesto y no obligado al desglose."},
        {"04", "Sí objeto del impuesto y no causa impuesto."},
        {"05", "Sí objeto del impuesto, IVA crédito PODEBI."},
    };
    static const Lista impuesto = {{"001", "ISR"}, {"002", "IVA"}, {"003", "IEPS"}};
    // Keys and descriptions are the same words here, so descripcion returns its input for a known
    // factor.
    static const Lista factor = {{"Tasa", "Tasa"}, {"Cuota", "Cuota"}, {"Exento", "Exento"}};
    static const Lista relacion = {
        {"01", "Nota de crédito de los documentos relacionados"},
        {"02", "Nota de débito de los documentos relacionados"},
        {"03", "Devolución de mercancía sobre facturas o traslados previos"},
        {"04", "Sustitución de los CFDI previos"},
        {"05", "Traslados de mercancías facturados previamente"},
        {"06", "Factura generada por los traslados previos"},
        {"07", "CFDI por aplicación de anticipo"},
    };
    static const Lista exportacion = {{"01", "No aplica"},
                                      {"02", "Definitiva con clave A1"},
                                      {"03", "Temporal"},
                                      {"04", "Definitiva con clave distinta a A1"}};
    static const Lista tipo = {{"I", "Ingreso"}, {"E", "Egreso"}, {"T", "Traslado"}, {"N", "Nómina"}, {"P", "Pago"}};
    static const Lista motivo = {
        {"01", "Comprobante emitido con errores con relación"},
        {"02", "Comprobante emitido con errores sin relación"},
        {"03", "No se llevó a cabo la operación"},
        {"04", "Operación nominativa relacionada en una factura global"},
    };
    // Every enumerator has a case. The final return is reached only for a value outside the
    // enumeration, such as an integer cast to Catalogo, and yields the RegimenFiscal list.
    switch (c) {
    case Catalogo::RegimenFiscal:
        return regimen;
    case Catalogo::UsoCfdi:
        return uso;
    case Catalogo::FormaPago:
        return forma;
    case Catalogo::MetodoPago:
        return metodo;
    case Catalogo::Moneda:
        return moneda;
    case Catalogo::ObjetoImp:
        return objeto;
    case Catalogo::Impuesto:
        return impuesto;
    case Catalogo::TipoFactor:
        return factor;
    case Catalogo::TipoRelacion:
        return relacion;
    case Catalogo::Exportacion:
        return exportacion;
    case Catalogo::TipoComprobante:
        return tipo;
    case Catalogo::MotivoCancelacion:
        return motivo;
    }
    return regimen;
}

} // namespace

bool enCatalogo(Catalogo c, const std::string& clave)
{
    // Every description in the lists is non-empty, so this is true exactly when the key is listed.
    // For example, ("USD") is true but ("usd") is false.
    return !descripcion(c, clave).empty();
}

std::string descripcion(Catalogo c, const std::string& clave)
{
    // The comparison is by content, exact and case-sensitive, with no trimming, so " 601" or "601
    // " is not found.
    for (const auto& [k, d] : lista(c))
        if (clave == k)
            return d;
    return {};
}

int decimalesMoneda(const std::string& moneda)
{
    // Only JPY gets 0; every other code, listed or not, gets 2.
    if (moneda == "JPY")
        return 0;
    return 2;
}

bool esRfc(const std::string& rfc)
{
    // Legal persons have three letters, natural persons four; '&' and 'Ñ' are letters of RFCs.
    static const std::regex re("^([A-ZÑ&]{3,4})[0-9]{2}(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])[A-Z0-9]{2}[0-9A]$");
    // Example: "ABC800101XY1" matches as three letters, two year digits, month 01, day 01, two
    // alphanumerics and a final digit. The day is checked only against 01–31, whatever the month,
    // and lower case or hyphens fail, so callers clean the text with rfcLimpio first.
    return std::regex_match(rfc, re);
}

bool esCodigoPostal(const std::string& cp)
{
    // The whole string must be exactly five digits: "01000" passes, while "1000" and "01000 "
    // fail. The regex is built anew on each call.
    return std::regex_match(cp, std::regex("^[0-9]{5}$"));
}

bool esClaveProdServ(const std::string& clave)
{
    // Exactly eight digits are required, and the all-zero key is also refused.
    return std::regex_match(clave, std::regex("^[0-9]{8}$")) && clave != "00000000";
}

bool esClaveUnidad(const std::string& clave)
{
    // Two or three upper-case letters or digits: "H87" passes, but "h87" and "KGM1" fail.
    return std::regex_match(clave, std::regex("^[A-Z0-9]{2,3}$"));
}

bool esUuid(const std::string& uuid)
{
    // Five hexadecimal groups of 8-4-4-4-12 characters, either case, with no braces and no
    // surrounding blanks.
    return std::regex_match(
        uuid, std::regex("^[a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12}$"));
}

std::string rfcLimpio(const std::string& rfc)
{
    std::string out;
    for (std::size_t i = 0; i < rfc.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(rfc[i]);
        // These separators are removed wherever they appear, not only between the RFC's parts.
        if (c == '-' || c == ' ' || c == '.' || c == '_')
            continue;
        // ñ (C3 B1) becomes Ñ (C3 91).
        if (c == 0xC3 && i + 1 < rfc.size() && static_cast<unsigned char>(rfc[i + 1]) == 0xB1) {
            out += "\xC3\x91";
            // Skips the second byte of the pair, which has already been written.
            ++i;
            continue;
        }
        // Lower-case ASCII moves up by 32 ('a' 97 becomes 'A' 65), and all other bytes are kept.
        // For example, "ab.c 800101_xy1" becomes "ABC800101XY1".
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return out;
}

} // namespace cfdi
