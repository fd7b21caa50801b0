// kaldex-cli cfdi: electronic invoices of the company opened with --empresa/--clave.
#include "base/date.h"
#include "base/path.h"
#include "cfdi/catalogos.h"
#include "cfdi/csd.h"
#include "cfdi/documento.h"
#include "cfdi/facturacion.h"
#include "cfdi/generador.h"
#include "cfdi/validacion.h"
#include "cli/commands.h"
#include "cli/company.h"
#include "formats/document.h"
#include "formats/interpreter.h"
#include "formats/previewfile.h"
#include "store/table.h"

#ifdef KALDEX_WITH_RENDER
#include "render/render.h"
#endif

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace cli {

namespace {

// Runs the cfdi command. cmdCfdi takes the first argument as the order and removes it, so the
// option helpers see only the rest. The order valida checks an XML file without a company; every
// other order opens the company and builds a cfdi::Facturacion over its data folder, passing
// pideClave for the key's password and fechaHora for the document time as callbacks. The remaining
// arguments are split using the list of options that take values, and each order requires its own
// count of positional arguments; any other count falls back to the usage text and exit code 2. A
// cfdi::ErrorDatos thrown by any order is printed one message per line with exit code 1, while
// other exceptions leave cmdCfdi.
int uso()
{
    std::cerr
        << "Uso: kaldex-cli --empresa N --clave CLAVE cfdi ORDEN ...\n"
           "  configura --rfc R --nombre N --regimen C --cp CP --cer F.cer --key F.key\n"
           "            [--serie-facturas S] [--serie-notas S] [--serie-pagos S] [--forma-pago F]\n"
           "            [--permite-generico S|N] [--timbrado PROGRAMA [--arg A ...]]\n"
           "            [--cancelacion PROGRAMA [--arg-cancelacion A ...]]\n"
           "      la contraseña de la llave se pide aquí o se lee de KALDEX_CSD_CLAVE; nunca se guarda\n"
           "  cliente CLAVE --nombre N --regimen R --cp CP --uso U [--forma-pago F]\n"
           "  producto CLAVE --clave-sat C --unidad U [--objeto 02]\n"
           "  moneda NOMBRE CLAVE                 clave ISO de una moneda del archivo de monedas\n"
           "  genera factura|nota NUM [--salida ARCHIVO.xml] [--generico]\n"
           "  pago FACTURA --monto M --fecha dd/mm/aaaa [--forma F] [--saldo S] [--parcialidad N]\n"
           "      saldo y parcialidad se toman de los pagos ya emitidos de la factura si no se indican\n"
           "  valida ARCHIVO.xml\n"
           "  pendientes\n"
           "  timbra\n"
           "  cancela I|E|P NUM --motivo 01|02|03|04 [--sustituto UUID]\n"
           "  imprime factura|nota NUM (--pdf SALIDA.pdf | --vista SALIDA) [--formato F]\n"
           "      con el formato cfdi.fmt (facturas) o cfdinota.fmt (notas) de \\consulta\\ si no se indica otro\n";
    return 2;
}

std::string leeArchivo(const std::string& path)
{
    // Opened in binary mode, so the file's bytes reach the validator unchanged. A path that cannot
    // be opened throws std::runtime_error naming the path.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("No se puede leer el archivo " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The CSD key's password: from KALDEX_CSD_CLAVE for scripts, else typed on the terminal without
// echo. Never written anywhere.
std::optional<std::string> pideClave()
{
    // The environment variable is checked first, even when a terminal is present, so scripts that
    // set it never reach the prompt.
    if (const char* env = std::getenv("KALDEX_CSD_CLAVE"))
        return std::string(env);
    // Without a terminal there is nowhere to type without echo, so the password is reported
    // missing as ErrorSello instead of being read from stdin.
    if (!isatty(STDIN_FILENO))
        throw cfdi::ErrorSello("Se necesita la contraseña de la llave privada (CSD): escríbala en la terminal o "
                               "póngala en la variable KALDEX_CSD_CLAVE");
    std::cerr << "Contraseña de la llave privada (CSD): " << std::flush;
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    // Only the ECHO bit is cleared, in a copy of the settings. The saved settings are restored
    // right after the line is read, so the terminal echoes again afterwards.
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The newline the person typed was not echoed, so one is written to keep later output on its
    // own line.
    std::cerr << "\n";
    return line;
}

// The CFDI's time: the document's date at the time it is generated.
std::string fechaHora(base::Date d)
{
    // Only the clock's hour, minute and second are used, and the day comes from d. A document
    // dated 13/12/2026 generated at 09:05:30 gets that date with 9, 5 and 30. localtime_r fills
    // the local struct here rather than a shared one.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return cfdi::fechaHoraCfdi(d, local.tm_hour, local.tm_min, local.tm_sec);
}

long numero(const std::string& text)
{
    char* end = nullptr;
    // Parses base 10 only. strtol skips leading blanks, so " 7" gives 7, while "7a" (end not at
    // the terminator), "", "0" and "-3" all throw.
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n <= 0)
        throw std::runtime_error("Número de documento no válido: " + text);
    return n;
}

cfdi::Cifra importe(const Context& ctx, const std::string& name)
{
    // A missing option and an amount Cifra::lee cannot read both throw, each message naming the
    // option.
    const std::string* v = option(ctx, name);
    if (!v)
        throw std::runtime_error("Falta " + name);
    auto c = cfdi::Cifra::lee(*v);
    if (!c)
        throw std::runtime_error("Importe no válido en " + name + ": " + *v);
    return *c;
}

std::vector<std::string> repetida(const Context& ctx, const std::string& name)
{
    std::vector<std::string> out;
    // Scans name/value pairs: i + 1 < size guarantees a value follows, and ++i skips it so a value
    // is never read as a name. "--arg a --arg b" gives {"a", "b"}, and a trailing "--arg" with
    // nothing after it is ignored.
    for (std::size_t i = 0; i + 1 < ctx.args.size(); ++i)
        if (ctx.args[i] == name)
            out.push_back(ctx.args[++i]);
    return out;
}

void set(const Context& ctx, const char* name, std::string& field)
{
    // An absent option leaves the field as it was, so configura and the cliente and producto
    // orders change only what was given.
    if (const std::string* v = option(ctx, name))
        field = *v;
}

int configura(Context& ctx, cfdi::Facturacion& f)
{
    // Starts from the stored issuer data, or empty data the first time, and overlays the given
    // options before saving through Facturacion::configura.
    cfdi::DatosEmisor e = f.almacen().emisor().value_or(cfdi::DatosEmisor{});
    set(ctx, "--rfc", e.rfc);
    set(ctx, "--nombre", e.nombre);
    set(ctx, "--regimen", e.regimen);
    set(ctx, "--cp", e.codigoPostal);
    set(ctx, "--cer", e.archivoCer);
    set(ctx, "--key", e.archivoKey);
    set(ctx, "--serie-facturas", e.serieFacturas);
    set(ctx, "--serie-notas", e.serieNotas);
    set(ctx, "--serie-pagos", e.seriePagos);
    set(ctx, "--forma-pago", e.formaPago);
    // Only "S" or "s" turns it on; any other given value turns it off.
    if (const std::string* v = option(ctx, "--permite-generico"))
        e.permiteGenerico = *v == "S" || *v == "s";
    // The --arg values are read only together with --timbrado, and they replace the whole stored
    // list. Without --timbrado they are ignored, and --arg-cancelacion works the same way with
    // --cancelacion.
    if (const std::string* v = option(ctx, "--timbrado")) {
        e.programaTimbrado = *v;
        e.argumentosTimbrado = repetida(ctx, "--arg");
    }
    if (const std::string* v = option(ctx, "--cancelacion")) {
        e.programaCancelacion = *v;
        e.argumentosCancelacion = repetida(ctx, "--arg-cancelacion");
    }
    f.configura(e);
    std::cout << "Datos fiscales de " << e.rfc << " guardados\n";
    return 0;
}

// The document with its stamp's data, through the format interpreter as the sales window prints it.
int imprime(const Context& ctx, Company& company, cfdi::Facturacion& f, cfdi::TipoDocumento tipo, long n)
{
    const std::string* pdf = option(ctx, "--pdf");
    const std::string* vista = option(ctx, "--vista");
    // Exactly one of --pdf and --vista is allowed; both or neither gives the usage text.
    if (!pdf == !vista)
        return uso();
    shell::Session& session = *company.session;
    const std::string* named = option(ctx, "--formato");
    // Without --formato, invoices use cfdi.fmt and notes use cfdinota.fmt, both resolved under the
    // program folder.
    const std::string format =
        formats::formatPath(session.programFolder(), named                                  ? *named
                                                     : tipo == cfdi::TipoDocumento::Factura ? "cfdi.fmt"
                                                                                            : "cfdinota.fmt");
    // A missing format gives exit code 1, with no message printed here.
    if (!formats::checkFormatExists(company.fs, company.ui, format))
        return 1;
    const bool factura = tipo == cfdi::TipoDocumento::Factura;
    // Invoices read Facturae and FacturaD, notes read Credito and CreditoD, all read-only. The
    // header is searched on the INUMENC tag, with the number converted to a double.
    auto header = store::openTable(company.fs, session.dataFolder(), factura ? "Facturae.dbf" : "Credito.dbf",
                                   {.tag = "INUMENC", .readOnly = true});
    if (!header->findKey(static_cast<double>(n)))
        throw std::runtime_error("No existe la " + std::string(cfdi::nombreTipo(tipo)) + " " + std::to_string(n));
    auto lines = store::openTable(company.fs, session.dataFolder(), factura ? "FacturaD.dbf" : "CreditoD.dbf",
                                  {.tag = "", .readOnly = true});
    formats::restrictToDocument(*header, *lines);
    formats::Interpreter interpreter(session);
    // The fiscal data is set before either output runs, so the preview and the PDF both carry it.
    interpreter.setFiscalData(f.datosParaImprimir(tipo, n));
    if (vista) {
        formats::PreviewFileCanvas file(company.fs, base::nativePath(*vista));
        interpreter.preview(*header, *lines, format, file);
        return 0;
    }
#ifdef KALDEX_WITH_RENDER
    // PDF output exists only in builds with KALDEX_WITH_RENDER; endJob closes the job after the
    // format has run.
    render::ensureGuiApplication();
    render::PdfCanvas canvas(base::nativePath(*pdf));
    interpreter.run(*header, *lines, format, formats::Mode::Printer, canvas);
    canvas.endJob();
    return 0;
#else
    std::cerr << "La salida PDF no está disponible en esta compilación\n";
    return 1;
#endif
}

} // namespace

int cmdCfdi(Context& ctx)
{
    if (ctx.args.empty())
        return uso();
    const std::string orden = ctx.args.front();
    // The order is removed before positional() runs, so it is not counted among the arguments.
    ctx.args.erase(ctx.args.begin());
    try {
        // Checking a file needs no company.
        if (orden == "valida") {
            // --empresa and --clave are named so that, when given, their values are not taken for
            // the file.
            auto args = positional(ctx, {"--empresa", "--clave"});
            if (args.size() != 1)
                return uso();
            // An empty list of faults means the file is valid; otherwise each fault goes to stderr
            // and the exit code is 1.
            const std::vector<std::string> faltas = cfdi::validaXml(leeArchivo(args[0]));
            for (const auto& m : faltas)
                std::cerr << m << "\n";
            if (!faltas.empty())
                return 1;
            std::cout << args[0] << ": válido\n";
            return 0;
        }

        std::unique_ptr<Company> company = openCompany(ctx);
        cfdi::Facturacion f(company->fs, company->session->dataFolder(), pideClave, fechaHora);
        // Options that take a value, so their values are not taken for arguments.
        const std::vector<std::string> conValor = {"--rfc",
                                                   "--nombre",
                                                   "--regimen",
                                                   "--cp",
                                                   "--cer",
                                                   "--key",
                                                   "--serie-facturas",
                                                   "--serie-notas",
                                                   "--serie-pagos",
                                                   "--forma-pago",
                                                   "--permite-generico",
                                                   "--timbrado",
                                                   "--arg",
                                                   "--cancelacion",
                                                   "--arg-cancelacion",
                                                   "--uso",
                                                   "--clave-sat",
                                                   "--unidad",
                                                   "--objeto",
                                                   "--salida",
                                                   "--monto",
                                                   "--saldo",
                                                   "--fecha",
                                                   "--forma",
                                                   "--parcialidad",
                                                   "--motivo",
                                                   "--sustituto",
                                                   "--pdf",
                                                   "--vista",
                                                   "--formato"};
        const std::vector<std::string> args = positional(ctx, conValor);

        if (orden == "configura")
            return configura(ctx, f);
        if (orden == "cliente" && args.size() == 1) {
            // Existing customer data is the base and the options overlay it. The whole record is
            // checked before saving, and any faults throw ErrorDatos, which is caught below.
            cfdi::DatosCliente c = f.almacen().cliente(args[0]).value_or(cfdi::DatosCliente{});
            set(ctx, "--nombre", c.nombre);
            set(ctx, "--regimen", c.regimen);
            set(ctx, "--cp", c.codigoPostal);
            set(ctx, "--uso", c.uso);
            set(ctx, "--forma-pago", c.formaPago);
            auto faltas = cfdi::revisaCliente(c);
            if (!faltas.empty())
                throw cfdi::ErrorDatos(faltas);
            f.almacen().guardaCliente(args[0], c);
            return 0;
        }
        if (orden == "producto" && args.size() == 1) {
            cfdi::DatosProducto p = f.almacen().producto(args[0]).value_or(cfdi::DatosProducto{});
            set(ctx, "--clave-sat", p.claveProdServ);
            set(ctx, "--unidad", p.claveUnidad);
            set(ctx, "--objeto", p.objetoImp);
            auto faltas = cfdi::revisaProducto(p);
            if (!faltas.empty())
                throw cfdi::ErrorDatos(faltas);
            f.almacen().guardaProducto(args[0], p);
            return 0;
        }
        if (orden == "moneda" && args.size() == 2) {
            // Besides any key outside the currency catalog, XXX is refused explicitly.
            if (!cfdi::enCatalogo(cfdi::Catalogo::Moneda, args[1]) || args[1] == "XXX")
                throw cfdi::ErrorDatos({"La clave de moneda \"" + args[1] + "\" no está en el catálogo"});
            f.almacen().guardaMoneda(args[0], args[1]);
            return 0;
        }
        if (orden == "genera" && args.size() == 2) {
            auto tipo = cfdi::tipoDesdeTexto(args[0]);
            if (!tipo)
                throw std::runtime_error("Tipo de documento no válido: " + args[0] + " (factura o nota)");
            std::optional<std::string> salida;
            if (const std::string* v = option(ctx, "--salida"))
                salida = *v;
            // --generico is a flag without a value, and the output path is optional. The name of
            // the written file is printed.
            auto g = f.genera(*tipo, numero(args[1]), flag(ctx, "--generico"), salida);
            std::cout << g.archivo << "\n";
            return 0;
        }
        if (orden == "pago" && args.size() == 1) {
            cfdi::Facturacion::Pago p;
            p.factura = numero(args[0]);
            p.monto = importe(ctx, "--monto");
            // --saldo is read only when given, and --parcialidad goes through numero, so it must
            // be a positive whole number.
            if (option(ctx, "--saldo"))
                p.saldoAnterior = importe(ctx, "--saldo");
            const std::string* fecha = option(ctx, "--fecha");
            // An absent --fecha and one that parseDateText cannot read both end in the same error.
            auto d = fecha ? base::parseDateText(*fecha) : std::nullopt;
            if (!d)
                throw std::runtime_error("Indique la fecha del pago: --fecha dd/mm/aaaa");
            p.fecha = *d;
            set(ctx, "--forma", p.formaPago);
            if (const std::string* v = option(ctx, "--parcialidad"))
                p.parcialidad = static_cast<int>(numero(*v));
            std::optional<std::string> salida;
            if (const std::string* v = option(ctx, "--salida"))
                salida = *v;
            std::cout << f.generaPago(p, salida).archivo << "\n";
            return 0;
        }
        if (orden == "pendientes") {
            auto lista = f.pendientes();
            if (lista.empty())
                std::cout << "No hay comprobantes pendientes\n";
            // Each line prints type, number and state, then the message, or the file when the
            // message is empty.
            for (const auto& r : lista)
                std::cout << r.tipo << "\t" << r.numero << "\t" << r.estado << "\t"
                          << (r.mensaje.empty() ? r.archivo : r.mensaje) << "\n";
            return 0;
        }
        if (orden == "timbra") {
            bool rechazos = false;
            for (const auto& line : f.timbra()) {
                // Every line is printed, and any line containing ": rechazado" makes the exit code
                // 1.
                rechazos = rechazos || line.find(": rechazado") != std::string::npos;
                std::cout << line << "\n";
            }
            return rechazos ? 1 : 0;
        }
        if (orden == "cancela" && args.size() == 2) {
            const std::string* motivo = option(ctx, "--motivo");
            if (!motivo)
                throw std::runtime_error("Indique el motivo de cancelación: --motivo 01|02|03|04");
            const std::string* sustituto = option(ctx, "--sustituto");
            // args[0] is passed to cancela as given, and an absent --sustituto is sent as an empty
            // string.
            std::cout << f.cancela(args[0], numero(args[1]), *motivo, sustituto ? *sustituto : "") << "\n";
            return 0;
        }
        if (orden == "imprime" && args.size() == 2) {
            auto tipo = cfdi::tipoDesdeTexto(args[0]);
            if (!tipo)
                throw std::runtime_error("Tipo de documento no válido: " + args[0] + " (factura o nota)");
            // numero validates the number before any table is opened.
            return imprime(ctx, *company, f, *tipo, numero(args[1]));
        }
        // A known order with the wrong argument count also ends here.
        return uso();
    } catch (const cfdi::ErrorDatos& e) {
        for (const auto& m : e.mensajes())
            std::cerr << m << "\n";
        return 1;
    }
}

} // namespace cli
