#pragma once
// The program's own settings files: the start-up file, the company files (forty numbered lines)
// and the line readers every window uses. Files are read afresh on every use; nothing is cached.
// Text in memory is UTF-8; the files are written in Windows-1252 with CR LF line ends and read
// in Windows-1252 or UTF-8.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace base {
class FileSystem;
}

namespace config {

// A value read from a settings file, or the Spanish message telling why it could not be.
struct Lookup
{
    std::optional<std::string> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
    static Lookup ok(std::string v) { return Lookup{std::move(v), {}}; }
    static Lookup fail(std::string message) { return Lookup{std::nullopt, std::move(message)}; }
};

// ---- plain text files -------------------------------------------------------------------------

// Every line of a text file, decoded to UTF-8, without line ends (CR LF, LF or CR). nullopt when
// the file does not exist; other failures throw base::IoError.
std::optional<std::vector<std::string>> readTextLines(base::FileSystem& fs, const std::string& path);
// Line n (1-based) read from the top; a line beyond the end reads as "". nullopt when missing.
std::optional<std::string> readTextLine(base::FileSystem& fs, const std::string& path, int n);
// Writes the lines in Windows-1252, each ended by CR LF (creating or replacing the file).
void writeTextLines(base::FileSystem& fs, const std::string& path, const std::vector<std::string>& lines);

// ---- start-up file ----------------------------------------------------------------------------

// "c:\kaldex.ini" on Windows, ~/.kaldex.ini elsewhere.
std::string defaultStartupPath();

extern const char* const kMsgNoStartupFile; // "El Archivo de Inicio No Existe Revise su configuración"

class StartupFile
{
public:
    StartupFile(base::FileSystem& fs, std::string path);
    const std::string& path() const { return m_path; }
    bool exists() const;
    // Line 1. When the file is missing it is first created holding `currentDirectory` alone.
    std::string programFolder(const std::string& currentDirectory);
    // Line 2, or kMsgNoStartupFile when the file is missing.
    Lookup companyFilePath() const;
    // The three lines written each time the company screen reads a company file.
    void rewrite(const std::string& startFolder, int company);

private:
    base::FileSystem& m_fs;
    std::string m_path;
};

// program folder + "\Gener" + N + ".cnf", with the platform's separator.
std::string companyFilePath(const std::string& programFolder, int company);

// ---- company file -----------------------------------------------------------------------------

constexpr int kCompanyLineCount = 40;
// Line 10 was kept for later (the settings screen wrote back what it read, no screen used it). It
// holds the spelling of amounts in words: "S" the standard spelling, anything else (an empty line
// in every older file) the traditional one that printed documents have always carried.
constexpr int kAmountSpellingLine = 10;

// Line n of the company file at `path`, or "El Archivo " + path + " No Existe".
Lookup companySetting(base::FileSystem& fs, const std::string& path, int n);
// Line n of program folder + "\" + name, or "El Archivo " + name + " No Existe".
Lookup programFileLine(base::FileSystem& fs, const std::string& programFolder, const std::string& name, int n);

// The forty lines as the settings screen writes them (index 0 = line 1).
using CompanyLines = std::array<std::string, kCompanyLineCount>;
CompanyLines defaultCompanyLines(const std::string& dataFolder);
void writeCompanyFile(base::FileSystem& fs, const std::string& path, const CompanyLines& lines);

// ---- help lines -------------------------------------------------------------------------------

struct HelpLines
{
    std::string first;
    std::string second;
};
// Lines k and k+1 of program folder + "\" + name; error "El Archivo " + name + " No Existe".
std::optional<HelpLines> helpLines(base::FileSystem& fs, const std::string& programFolder, const std::string& name,
                                   int k, std::string* error = nullptr);

} // namespace config
