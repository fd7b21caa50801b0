#pragma once
// Runs a format file (language.h) against one document: a header record and, for documents with
// lines, a detail table whose records go one after another through the detail template. A
// printer run ('i') draws on a device canvas; a preview run ('p') writes the preview file
// "\tempo\format.tmp" of the program folder (previewfile.h), page by page, for the viewer.
//
// A line that fails (a position that is no number, a field the record does not have, an
// unreadable bitmap...) is abandoned with two messages, "Error en el Formato Revise su
// Estructura" and "Linea Afectada " + the line, and the run goes on with the next line.
#include "formats/amountwords.h"
#include "shell/canvas.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shell {
class Session;
class Ui;
} // namespace shell
namespace base {
class Clock;
class FileSystem;
} // namespace base
namespace store {
class Table;
}

namespace formats {

class PreviewSink;

enum class Mode : char
{
    Printer = 'i',
    Preview = 'p',
};

// The longest text a text variable (cadena1..cadena6) holds, in bytes. An assignment or a data
// entry that would make one longer fails its line, and the variable keeps its value.
constexpr std::size_t kMaxTextVariable = 64 * 1024;

extern const char* const kMsgFormatError;  // "Error en el Formato Revise su Estructura"
extern const char* const kMsgAffectedLine; // "Linea Afectada "

// Work files of every run, below the program folder. They stay on disk after the run.
constexpr const char* kPageTemplateFile = "\\consulta\\plantill.tmp";
constexpr const char* kDetailTemplateFile = "\\consulta\\detatmp.tmp";
// Formats named by the company file live here.
constexpr const char* kFormatsFolder = "\\consulta\\";

// program folder + "\consulta\" + name, with the platform's separators.
std::string formatPath(const std::string& programFolder, const std::string& name);
// "El Formato " + path + " No Existe".
std::string missingFormatMessage(const std::string& path);
// "El Archivo " + path + " No es un Formato": a run refuses a file that is no text.
std::string notAFormatMessage(const std::string& path);
// Callers check before a run: a missing file shows missingFormatMessage and gives false.
bool checkFormatExists(base::FileSystem& fs, shell::Ui& ui, const std::string& path);

// The printer colour (blue-green-red) of a colour the formats name ("rojo", "azul", "verde",
// "amarillo", "negro"); nullopt for any other name.
std::optional<std::uint32_t> colourOfName(const std::string& name);
// The file a bitmap name of a format stands for: a name without a folder of this machine
// ("\consulta\logo.bmp", "logo.bmp") is looked up below the program folder.
std::string bitmapPath(base::FileSystem& fs, const std::string& programFolder, const std::string& name);

// A field's plain text form, as formats print and compare it: numbers without grouping or fixed
// decimals, dates "dd/MM/yyyy", text without its trailing blanks, blank fields empty.
std::string fieldText(const store::Table& table, int field);

// The spelling the company file at `companyFile` chooses for amounts in words (line
// config::kAmountSpellingLine); the traditional one when the file or the line is missing.
Spelling companySpelling(base::FileSystem& fs, const std::string& companyFile);

class Interpreter
{
public:
    Interpreter(base::FileSystem& fs, std::string programFolder, shell::Ui& ui, const base::Clock& clock);
    // An interpreter for the windows of a session: its files, person and clock, and the spelling
    // of amounts in words that the open company chose.
    explicit Interpreter(shell::Session& session);

    // The four words of the amount in words; kept from one run to the next. Each is cut at 30
    // characters.
    void setCurrencyWords(const CurrencyWords& words);
    const CurrencyWords& currencyWords() const { return m_words; }
    // How "traduce" spells amounts; traditional unless set.
    void setSpelling(Spelling spelling) { m_spelling = spelling; }
    Spelling spelling() const { return m_spelling; }
    // The stamped CFDI's data the "fiscal" and "codigoqr" keywords print, by name; kept from one
    // run to the next, so a caller printing several documents sets it (or clears it) for each.
    void setFiscalData(std::map<std::string, std::string> values) { m_fiscal = std::move(values); }
    const std::map<std::string, std::string>& fiscalData() const { return m_fiscal; }

    // Runs the format over the header's current record and the detail table. One-record
    // documents pass their table as both. A preview run on a canvas gets the texts and images at
    // their columns and rows (the preview file keeps more: see preview()). The format file must exist and be text
    // (base::IoError otherwise, before anything is drawn); failures of the output itself (a full disk) end the run with
    // base::IoError.
    void run(store::Table& header, store::Table& detail, const std::string& formatPath, Mode mode,
             shell::Canvas& canvas);
    // A document of one record (a customer's sheet, a product's): the record is its own detail.
    void run(store::Table& record, const std::string& formatPath, Mode mode, shell::Canvas& canvas)
    {
        run(record, record, formatPath, mode, canvas);
    }
    // A preview run: one record per text, image and box, with its columns and rows and its place
    // on the sheet (previewfile.h).
    void preview(store::Table& header, store::Table& detail, const std::string& formatPath, PreviewSink& records);
    // A preview run into previewPath().
    void preview(store::Table& header, store::Table& detail, const std::string& formatPath);
    // A printer run on the device.
    void print(store::Table& header, store::Table& detail, const std::string& formatPath, shell::Canvas& printer)
    {
        run(header, detail, formatPath, Mode::Printer, printer);
    }

    std::string previewPath() const;
    base::FileSystem& fileSystem() const { return m_fs; }
    const std::string& programFolder() const { return m_programFolder; }
    shell::Ui& ui() const { return m_ui; }
    const base::Clock& clock() const { return m_clock; }

private:
    // The lines of the format file; base::IoError when it is missing or no text.
    std::vector<std::string> formatLines(const std::string& path) const;

    base::FileSystem& m_fs;
    std::string m_programFolder;
    shell::Ui& m_ui;
    const base::Clock& m_clock;
    CurrencyWords m_words;
    Spelling m_spelling = Spelling::Traditional;
    std::map<std::string, std::string> m_fiscal;
};

} // namespace formats
