/*
 * Installs a demonstration company into a folder and copies the program's shipped help files
 * there. createDemo refuses a folder that already looks like an installation unless replacing is
 * asked for. It then creates the folders and writes the users file, the company and startup files,
 * the field catalogue, the help files, the formats, the field lists and the scratch tables, in
 * that order. It fills the company's data and writes the index list last. The shipped files are
 * read from the real disk, while everything written goes through the given file system.
 */
#include "demo/demo.h"

#include "shell/buttonhelp.h"

#include "base/codepage.h"
#include "base/coding.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/fieldcatalog.h"
#include "config/settings.h"
#include "config/users.h"
#include "formats/campos.h"
#include "formats/shipped.h"
#include "store/catalog.h"

#include <stdexcept>

namespace demo {

namespace {

// Each of these files is copied line by line from the shipped folder into the program folder under
// the same name.
const char* const kHelpLineFiles[] = {"clientes.des", "proveedo.des", "vendedor.des", "factu.des",
                                      "compra.des",   "inventa.des",  "movin.des"};
// The help pages of the windows built so far, shown by Ayuda > Temas and Ver Temas.
const char* const kHelpPages[] = {"principal.rtf", "clientes.rtf", "vendedor.rtf", "proveedo.rtf"};

// The source is read through base::FileSystem::real(), not the target file system, so shipped
// files come from disk even when installing elsewhere; a missing file raises an IoError that names
// the path.
std::vector<std::string> shippedLines(const std::string& shippedFolder, const std::string& name)
{
    auto lines = config::readTextLines(base::FileSystem::real(), base::joinPath(shippedFolder, name));
    if (!lines)
        throw base::IoError("El Archivo " + base::joinPath(shippedFolder, name) + " No Existe");
    return *lines;
}

// Source lines "number|title|description"; '#' starts a comment line.
std::vector<shell::ButtonHelp> parseButtonHelp(const std::vector<std::string>& lines)
{
    // The topic number is the index in the result: "3|Nuevo|Crea un registro" grows the vector to
    // 4 entries and fills entry 3. Numbers never given stay default-constructed, and a repeated
    // number keeps the later line.
    std::vector<shell::ButtonHelp> topics;
    for (const auto& line : lines) {
        if (line.empty() || line[0] == '#')
            continue;
        auto bar1 = line.find('|');
        auto bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
        // A line needs at least two bars; any further bars stay in the description, which runs to
        // the end of the line.
        if (bar2 == std::string::npos)
            throw std::invalid_argument("describe: línea sin tres partes: " + line);
        std::size_t number = std::stoul(line.substr(0, bar1));
        if (topics.size() <= number)
            topics.resize(number + 1);
        topics[number] = shell::ButtonHelp{line.substr(bar1 + 1, bar2 - bar1 - 1), line.substr(bar2 + 1)};
    }
    return topics;
}

} // namespace

std::string shippedDataFolder()
{
    return formats::shippedDataFolder();
}

void installProgramFiles(base::FileSystem& fs, const std::string& programFolder, const std::string& shippedFolder)
{
    for (const char* name : kHelpLineFiles)
        config::writeTextLines(fs, base::joinPath(programFolder, name), shippedLines(shippedFolder, name));

    const std::string helpFolder = base::joinPath(programFolder, "ayuda");
    fs.makeDirectories(helpFolder);
    std::string records;
    // describe.des is the encoded records joined in number order, including the empty entries for
    // gaps.
    for (const auto& topic : parseButtonHelp(shippedLines(shippedFolder, "ayuda/describe.txt")))
        records += topic.encode();
    fs.writeAll(base::joinPath(helpFolder, "describe.des"), records);
    for (const char* page : kHelpPages)
        fs.writeAll(base::joinPath(helpFolder, page),
                    base::FileSystem::real().readAll(base::joinPath(shippedFolder, std::string("ayuda/") + page)));
}

std::string demoClerkRights()
{
    // Rights are a 40-character string of 'n'/'s' whose positions are 1-based, hence the position
    // - 1 in grant.
    std::string rights(40, 'n');
    auto grant = [&](int position) { rights[position - 1] = 's'; };
    namespace r = config::rights;
    for (int module : {r::kClientes, r::kFacturacion, r::kCuentasCobrar, r::kInventarios})
        grant(module);
    grant(r::add(r::kClientes));
    grant(r::change(r::kClientes));
    grant(r::add(r::kFacturacion));
    return rights;
}

bool holdsInstallation(base::FileSystem& fs, const std::string& folder)
{
    if (!fs.isDirectory(folder))
        return false;
    for (const std::string& name : fs.list(folder)) {
        std::string lower = base::toLowerAscii(name);
        // A company file is named gener*.cnf and is at least 10 characters long, so "gener.cnf"
        // alone does not count; all names are compared in lower case.
        bool companyFile = lower.size() > 9 && lower.rfind("gener", 0) == 0 && lower.ends_with(".cnf");
        if (companyFile || lower == base::toLowerAscii(kDemoStartupFileName) || lower == "usuarios.def" ||
            lower == kDemoDataFolderName)
            return true;
    }
    return false;
}

DemoCounts createDemo(base::FileSystem& fs, const std::string& folder, const DemoOptions& options)
{
    if (!options.replace && holdsInstallation(fs, folder))
        throw InstallationExists("La carpeta " + folder +
                                 " ya tiene una instalación de Kaldex; no se reemplaza. Use --reemplazar para "
                                 "sustituirla por la demostración (sus datos se pierden).");
    const std::string dataFolder = base::joinPath(folder, kDemoDataFolderName);
    fs.makeDirectories(folder);
    fs.makeDirectories(dataFolder);
    for (const char* sub : {"ayuda", "tempo", "consulta"})
        fs.makeDirectories(base::joinPath(folder, sub));

    // The administrator is user 0 and gets every one of the 40 rights.
    config::UserRecord admin{0, "Administrador", options.adminKey, std::string(40, 's')};
    config::UserRecord clerk{1, kDemoClerkName, kDemoClerkKey, demoClerkRights()};
    config::UsersFile(fs, folder).create({admin, clerk});

    const std::string companyFile = config::companyFilePath(folder, 1);
    config::CompanyLines lines = config::defaultCompanyLines(dataFolder);
    // The config::line constants count from 1, while the lines vector is 0-based.
    lines[config::line::kIva - 1] = "16"; // I.V.A. in Mexico
    lines[config::line::kCompanyName - 1] = kDemoCompanyName;
    for (const auto& [line, fileName] : formats::shippedFormatLines())
        lines[line - 1] = fileName;
    config::writeCompanyFile(fs, companyFile, lines);
    config::StartupFile(fs, base::joinPath(folder, kDemoStartupFileName)).rewrite(folder, 1);

    writeShippedFieldCatalog(fs, folder);
    installProgramFiles(fs, folder);
    formats::installShippedFormats(fs, folder);
    formats::installFieldLists(fs, folder);
    store::createScratchTables(fs, folder);

    // The counts returned are those reported by the data fill; Indices.cnf is written after the
    // fill, next to the data.
    DemoCounts counts = fillDemoCompany(fs, dataFolder, options.documents, options.seed);
    config::writeTextLines(fs, base::joinPath(dataFolder, "Indices.cnf"), store::indexListLines());
    return counts;
}

} // namespace demo
