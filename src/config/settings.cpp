#include "config/settings.h"

#include "base/codepage.h"
#include "base/fs.h"
#include "base/path.h"

#include <atomic>

namespace config {

const char* const kMsgNoStartupFile = "El Archivo de Inicio No Existe Revise su configuración";

namespace {

std::string missingFile(const std::string& shown)
{
    return "El Archivo " + shown + " No Existe";
}

// Settings written on Windows name files with '\' and in any letter case; find the file that is
// meant whatever the platform.
std::string locate(base::FileSystem& fs, const std::string& path)
{
    return base::resolveCaseInsensitive(fs, path);
}

// Wide enough for the line after any int line number.
std::string lineOf(const std::vector<std::string>& lines, long long n)
{
    if (n < 1 || static_cast<unsigned long long>(n) > lines.size())
        return std::string();
    return lines[static_cast<std::size_t>(n) - 1];
}

} // namespace

// ---- plain text files -------------------------------------------------------------------------

std::optional<std::vector<std::string>> readTextLines(base::FileSystem& fs, const std::string& path)
{
    std::string located = locate(fs, path);
    if (!fs.exists(located) || fs.isDirectory(located))
        return std::nullopt;
    std::string text = base::decodeTextFile(fs.readAll(located));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without its line end still counts.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::optional<std::string> readTextLine(base::FileSystem& fs, const std::string& path, int n)
{
    auto lines = readTextLines(fs, path);
    if (!lines)
        return std::nullopt;
    return lineOf(*lines, n);
}

void writeTextLines(base::FileSystem& fs, const std::string& path, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += base::fromUtf8(line, base::CodePage::Cp1252);
        bytes += "\r\n";
    }
    // An existing file is replaced under its own name, not doubled by one in another letter case.
    fs.writeAll(locate(fs, path), bytes);
}

// ---- start-up file ----------------------------------------------------------------------------

std::string defaultStartupPath()
{
#ifdef _WIN32
    return "c:\\kaldex.ini";
#else
    return base::homeDirectory() + "/.kaldex.ini";
#endif
}

StartupFile::StartupFile(base::FileSystem& fs, std::string path) : m_fs(fs), m_path(std::move(path))
{}

bool StartupFile::exists() const
{
    std::string located = locate(m_fs, m_path);
    return m_fs.exists(located) && !m_fs.isDirectory(located);
}

std::string StartupFile::programFolder(const std::string& currentDirectory)
{
    if (!exists())
        writeTextLines(m_fs, m_path, {currentDirectory});
    return readTextLine(m_fs, m_path, 1).value_or(std::string());
}

Lookup StartupFile::companyFilePath() const
{
    auto line = readTextLine(m_fs, m_path, 2);
    if (!line)
        return Lookup::fail(kMsgNoStartupFile);
    return Lookup::ok(*line);
}

void StartupFile::rewrite(const std::string& startFolder, int company)
{
    // Every login rewrites this file, and several programs of one workstation (kaldex-cli in a
    // script, the desktop program) log in at once and read it meanwhile: it is replaced whole,
    // written beside under a name of this process and renamed over, so a reader meets the old
    // lines or the new, never an emptied file.
    static std::atomic<unsigned> serial{0};
    const std::string target = locate(m_fs, m_path);
    const std::string temp = target + "." + std::to_string(base::processId()) + "-" + std::to_string(serial++) + ".tmp";
    try {
        writeTextLines(m_fs, temp, {startFolder, config::companyFilePath(startFolder, company), std::string()});
        m_fs.rename(temp, target);
    } catch (...) {
        try {
            if (m_fs.exists(temp))
                m_fs.remove(temp);
        } catch (...) {
            // A leftover temporary file harms nothing; the failure that matters is rethrown.
        }
        throw;
    }
}

std::string companyFilePath(const std::string& programFolder, int company)
{
    return base::joinPath(programFolder, "Gener" + std::to_string(company) + ".cnf");
}

// ---- company file -----------------------------------------------------------------------------

Lookup companySetting(base::FileSystem& fs, const std::string& path, int n)
{
    auto line = readTextLine(fs, path, n);
    if (!line)
        return Lookup::fail(missingFile(path));
    return Lookup::ok(*line);
}

Lookup programFileLine(base::FileSystem& fs, const std::string& programFolder, const std::string& name, int n)
{
    auto line = readTextLine(fs, base::joinPath(programFolder, name), n);
    if (!line)
        return Lookup::fail(missingFile(name));
    return Lookup::ok(*line);
}

CompanyLines defaultCompanyLines(const std::string& dataFolder)
{
    CompanyLines lines; // every format name and the reserved lines start empty
    lines[line::kTablesOpen - 1] = "SI";
    lines[line::kReceivables - 1] = "SI";
    lines[line::kPayables - 1] = "SI";
    lines[3] = "Edit4";
    lines[line::kIva - 1] = "15";
    lines[line::kDiscount - 1] = "0";
    lines[line::kExchangeRate - 1] = "9.50";
    lines[line::kDataFolder - 1] = dataFolder;
    lines[line::kSellWithoutStock - 1] = "N";
    for (int line = 31; line <= kCompanyLineCount; ++line)
        lines[static_cast<std::size_t>(line) - 1] = "N"; // standard colours unchecked, colour boxes unticked
    return lines;
}

void writeCompanyFile(base::FileSystem& fs, const std::string& path, const CompanyLines& lines)
{
    writeTextLines(fs, path, std::vector<std::string>(lines.begin(), lines.end()));
}

// ---- help lines -------------------------------------------------------------------------------

std::optional<HelpLines> helpLines(base::FileSystem& fs, const std::string& programFolder, const std::string& name,
                                   int k, std::string* error)
{
    auto lines = readTextLines(fs, base::joinPath(programFolder, name));
    if (!lines) {
        if (error)
            *error = missingFile(name);
        return std::nullopt;
    }
    return HelpLines{lineOf(*lines, k), lineOf(*lines, k + 1LL)};
}

} // namespace config
