// kaldex-cli formato: runs a document format over a header record (and its lines) into a
// preview file or a PDF.
#include "base/clock.h"
#include "base/fs.h"
#include "base/path.h"
#include "cli/commands.h"
#include "config/settings.h"
#include "formats/campos.h"
#include "formats/document.h"
#include "formats/edicion.h"
#include "formats/interpreter.h"
#include "formats/previewfile.h"
#include "formats/sintaxis.h"
#include "shell/scriptedui.h"
#include "shell/session.h"
#include "store/keyexpr.h"
#include "store/table.h"

#ifdef KALDEX_WITH_RENDER
#include "render/render.h"
#endif

#include <iostream>
#include <stdexcept>

namespace cli {

namespace {

// Prints the usage of all four forms on stderr and returns 2, so callers can return usage()
// directly as their exit code.
int usage()
{
    std::cerr
        << "Uso: kaldex-cli [--ini ARCHIVO] formato FORMATO --tabla ARCHIVO.dbf [--detalle ARCHIVO.dbf]\n"
           "       [--registro N | --clave ETIQUETA=CLAVE] (--vista SALIDA | --pdf SALIDA.pdf)\n"
           "       [--moneda P1,P2,P3,P4] [--dato TEXTO]... [--estandar]\n"
           "  El importe con letra sigue la ortografía que elige la empresa del archivo de inicio;\n"
           "  --estandar pide la ortografía estándar.\n"
           "       kaldex-cli formato sintaxis FORMATO.fmt   (la clase de cada línea, como la colorea el editor)\n"
           "       kaldex-cli formato campos [TABLA]         (las tablas, o la lista de campos de una)\n"
           "       kaldex-cli formato paginas VISTA          (las páginas de un archivo de vista preliminar)\n";
    return 2;
}

// A table named by a path, or by its bare name in the company's data folder. A name with a folder
// is taken as it is: looking a mistyped path up elsewhere would print another table.
std::unique_ptr<store::Table> openNamed(base::FileSystem& fs, const Context& ctx, const std::string& name)
{
    // The case-insensitive lookup lets a name typed in any case find the file, while explicitPath
    // is decided on the raw name before that lookup.
    std::string path = base::resolveCaseInsensitive(fs, base::nativePath(name));
    bool explicitPath = name.find_first_of("/\\") != std::string::npos;
    // A bare name that exists as a file where it is looked up is also opened directly, ahead of
    // the company's data folder.
    if (explicitPath || (fs.exists(path) && !fs.isDirectory(path))) {
        if (!fs.exists(path) || fs.isDirectory(path))
            throw store::Error(store::Error::Kind::MissingFile, "No se encuentra la tabla " + name);
        std::string folder = base::parentFolder(path);
        // A bare file name has no parent folder, so "." is used.
        return store::openTable(fs, folder.empty() ? "." : folder, base::fileName(path), {"", true, false});
    }
    // Otherwise the startup file names the company file, and a setting read from that file gives
    // the folder the table opens in. A failure at any step ends in the same MissingFile error.
    config::StartupFile startup(fs, ctx.iniPath);
    if (startup.exists()) {
        config::Lookup company = startup.companyFilePath();
        if (company) {
            config::Lookup data = config::companySetting(fs, base::nativePath(*company.value), 8);
            if (data)
                return store::openTable(fs, base::nativePath(*data.value), name, {"", true, false});
        }
    }
    throw store::Error(store::Error::Kind::MissingFile, "No se encuentra la tabla " + name);
}

// "1 página", "2 páginas".
std::string counted(std::size_t n, const char* one, const char* many)
{
    // Only exactly 1 takes the singular, so 0 prints as "0 páginas".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Puts the header table on the record to print: by record number (--registro), by key within a tag
// (--clave ETIQUETA=CLAVE), or on the first record. Each failure is reported on stderr and returns
// false.
bool positionHeader(store::Table& header, const Context& ctx)
{
    if (const std::string* n = option(ctx, "--registro")) {
        // atoll turns text that is not a number into 0, which goTo then receives.
        long long recNo = std::atoll(n->c_str());
        if (!header.goTo(recNo)) {
            std::cerr << "El registro " << *n << " no existe\n";
            return false;
        }
        return true;
    }
    if (const std::string* k = option(ctx, "--clave")) {
        // Only the first '=' splits, so the key itself may contain '='. A value with no '=' prints
        // the usage.
        auto eq = k->find('=');
        if (eq == std::string::npos) {
            usage();
            return false;
        }
        std::string tag = k->substr(0, eq);
        std::string key = k->substr(eq + 1);
        // The tag is set before the search so that keyOfCurrentTag builds the key in that tag's
        // form.
        header.setTag(tag);
        if (!header.findKey(keyOfCurrentTag(header, key))) {
            std::cerr << "No se encontró la clave " << key << " en " << tag << "\n";
            return false;
        }
        return true;
    }
    header.first();
    if (header.eof()) {
        std::cerr << "La tabla no tiene registros\n";
        return false;
    }
    return true;
}

// Splits at every comma with no trimming. Because it starts with one empty word, "a,,b" gives
// three words ("a", "", "b") and "" gives one empty word.
std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words(1);
    for (char c : text) {
        if (c == ',')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

// A format's data entries ("dato") are answered by the --dato values, in order. One more entry
// than values cannot be answered from a script: the run stops and says so.
class CommandLineUi : public shell::ScriptedUi
{
public:
    // The check comes before the base class is called, so an unanswered entry fails with a message
    // that names the prompt and the --dato option.
    std::string enterData(const std::string& prompt, bool numeric) override
    {
        if (dataAnswers.empty())
            throw std::runtime_error("El formato pide un dato (" + prompt +
                                     ") y no quedan respuestas: añada --dato TEXTO");
        return ScriptedUi::enterData(prompt, numeric);
    }
};

// "formato sintaxis FORMATO": each line with its kind, as "Verifica Sintaxis" colours it.
int syntaxCommand(const std::vector<std::string>& args)
{
    // A loading error is printed and gives exit 1. Otherwise each line is printed with its number
    // counting from 1, its kind name, and only the part of the line that the syntax entry's length
    // covers.
    if (args.size() != 1)
        return usage();
    base::FileSystem& fs = base::FileSystem::real();
    std::vector<std::string> lines;
    try {
        lines = formats::loadFormatLines(fs, base::nativePath(args[0]));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    auto syntax = formats::formatSyntax(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        std::cout << (i + 1) << "\t" << formats::syntaxKindName(syntax[i].kind) << "\t"
                  << lines[i].substr(0, syntax[i].length) << "\n";
    return 0;
}

// "formato campos [TABLA]": the tables of the field catalogue, or the field list of one as the
// editor loads it from the program folder.
int fieldsCommand(const Context& ctx, const std::vector<std::string>& args)
{
    // With no table named, lists each catalogue table's choice and its file under the field-list
    // folder.
    if (args.empty()) {
        for (const formats::FieldListTable& t : formats::fieldListTables())
            std::cout << t.choice << "\t" << formats::kFieldListFolder << t.fileName << "\n";
        return 0;
    }
    if (args.size() != 1)
        return usage();
    const formats::FieldListTable* table = formats::findFieldListTable(args[0]);
    // An unknown name lists every valid choice on stderr and exits 1.
    if (!table) {
        std::cerr << "La tabla " << args[0] << " no tiene lista de campos; las tablas son:";
        for (const formats::FieldListTable& t : formats::fieldListTables())
            std::cerr << " \"" << t.choice << "\"";
        std::cerr << "\n";
        return 1;
    }
    base::FileSystem& fs = base::FileSystem::real();
    std::string programFolder = shell::startingFolder(fs, ctx.iniPath, base::currentDirectory());
    std::string path = formats::fieldListPath(programFolder, *table);
    std::optional<std::vector<std::string>> lines;
    try {
        lines = formats::readFieldList(fs, path);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    // No value from readFieldList means the file is absent, which is reported apart from a read
    // error thrown above.
    if (!lines) {
        std::cerr << "No existe la lista de campos " << path << "\n";
        return 1;
    }
    for (const std::string& line : *lines)
        std::cout << line << "\n";
    return 0;
}

// "formato paginas VISTA": the page count the viewer shows for a preview file.
int pagesCommand(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return usage();
    base::FileSystem& fs = base::FileSystem::real();
    std::string path = base::nativePath(args[0]);
    // A missing path or a folder is rejected here, before readPreviewFile is called.
    if (!fs.exists(path) || fs.isDirectory(path)) {
        std::cerr << "No existe el archivo de vista preliminar " << path << "\n";
        return 1;
    }
    std::cout << formats::kPagesLabel << formats::previewPageCount(formats::readPreviewFile(fs, path)) << "\n";
    return 0;
}

} // namespace

int cmdFormato(Context& ctx)
{
    // Subcommands are matched on the first raw argument before any option parsing, so a format
    // named sintaxis, campos or paginas cannot be given first.
    if (!ctx.args.empty()) {
        const std::string& sub = ctx.args[0];
        std::vector<std::string> rest(ctx.args.begin() + 1, ctx.args.end());
        if (sub == "sintaxis")
            return syntaxCommand(rest);
        if (sub == "campos")
            return fieldsCommand(ctx, rest);
        if (sub == "paginas")
            return pagesCommand(rest);
    }
    std::vector<std::string> args =
        positional(ctx, {"--tabla", "--detalle", "--registro", "--clave", "--vista", "--pdf", "--moneda", "--dato"});
    const std::string* tabla = option(ctx, "--tabla");
    const std::string* vista = option(ctx, "--vista");
    const std::string* pdf = option(ctx, "--pdf");
    // Exactly one format name and --tabla are required, plus exactly one of --vista and --pdf. The
    // test !vista == !pdf is true when both or neither are given.
    if (args.size() != 1 || !tabla || (!vista == !pdf))
        return usage();

    base::FileSystem& fs = base::FileSystem::real();
    std::string programFolder = shell::startingFolder(fs, ctx.iniPath, base::currentDirectory());
    CommandLineUi ui;
    ui.echo = [](const std::string& text) { std::cerr << text << "\n"; };
    // Every --dato value is queued in command-line order. The loop stops one short of the end
    // because each value is the argument after the option.
    for (std::size_t i = 0; i + 1 < ctx.args.size(); ++i)
        if (ctx.args[i] == "--dato")
            ui.dataAnswers.push_back(ctx.args[i + 1]);

    // A format given by its path, or by its name in "\consulta\" as the company file names it.
    std::string format = base::nativePath(args[0]);
    // Lookup order: the path as given, then the name under the program's format folder, then that
    // name with ".fmt" added when it has no extension.
    if (!fs.exists(base::resolveCaseInsensitive(fs, format)))
        format = formats::formatPath(programFolder, args[0]);
    if (!fs.exists(base::resolveCaseInsensitive(fs, format)) && base::fileName(format).find('.') == std::string::npos)
        format += ".fmt";
    // When checkFormatExists fails, the command exits 1 before any table is opened.
    if (!formats::checkFormatExists(fs, ui, format))
        return 1;
    format = base::resolveCaseInsensitive(fs, format);

    formats::Interpreter interpreter(fs, programFolder, ui, base::Clock::system());
    // Peso words are the default. --moneda must give exactly four comma-separated words, otherwise
    // the command exits 2.
    formats::CurrencyWords words = formats::pesoWords();
    if (const std::string* m = option(ctx, "--moneda")) {
        auto w = splitWords(*m);
        if (w.size() != 4) {
            std::cerr << "--moneda lleva cuatro palabras separadas por comas\n";
            return 2;
        }
        words = {w[0], w[1], w[2], w[3]};
    }
    interpreter.setCurrencyWords(words);
    // --estandar wins. Otherwise the spelling comes from the company file named in the startup
    // file; with no startup file or no company, the interpreter keeps its own default.
    if (flag(ctx, "--estandar")) {
        interpreter.setSpelling(formats::Spelling::Standard);
    } else if (config::StartupFile startup(fs, ctx.iniPath); startup.exists()) {
        if (config::Lookup company = startup.companyFilePath(); company)
            interpreter.setSpelling(formats::companySpelling(fs, *company.value));
    }

    auto header = openNamed(fs, ctx, *tabla);
    if (!positionHeader(*header, ctx))
        return 1;
    std::unique_ptr<store::Table> lines;
    if (const std::string* d = option(ctx, "--detalle")) {
        lines = openNamed(fs, ctx, *d);
        // restrictToDocument runs only after positionHeader, so it sees the chosen header record.
        // Without --detalle, the header table also serves as the detail.
        formats::restrictToDocument(*header, *lines);
    }
    store::Table& detail = lines ? *lines : *header;

    if (vista) {
        {
            formats::PreviewFileCanvas file(fs, base::nativePath(*vista));
            interpreter.preview(*header, detail, format, file);
        }
        auto records = formats::readPreviewFile(fs, base::nativePath(*vista));
        std::cout << counted(records.size(), "registro", "registros") << ", "
                  << counted(static_cast<std::size_t>(formats::previewPageCount(records)), "página", "páginas") << "\n";
        return 0;
    }
#ifdef KALDEX_WITH_RENDER
    std::string pdfPath = base::nativePath(*pdf);
    std::string pdfFolder = base::parentFolder(pdfPath);
    // The destination folder is checked up front, so a missing folder fails before any rendering
    // starts.
    if (!pdfFolder.empty() && !fs.isDirectory(pdfFolder)) {
        std::cerr << "La carpeta " << pdfFolder << " No Existe; no se puede escribir " << pdfPath << "\n";
        return 1;
    }
    render::ensureGuiApplication();
    render::PdfCanvas canvas(pdfPath);
    // endJob runs on both paths. On failure the partial PDF is deleted and the exception is
    // rethrown.
    try {
        interpreter.run(*header, detail, format, formats::Mode::Printer, canvas);
        canvas.endJob();
    } catch (const std::exception&) {
        // Half a document is no document.
        canvas.endJob();
        if (fs.exists(pdfPath))
            fs.remove(pdfPath);
        throw;
    }
    std::cout << counted(static_cast<std::size_t>(canvas.sheets()), "página", "páginas") << "\n";
    return 0;
#else
    std::cerr << "La salida PDF no está disponible en esta compilación\n";
    return 1;
#endif
}

} // namespace cli
