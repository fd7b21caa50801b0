/*
 * Interprets a print format, a text file of keyword lines, against a header table and a detail
 * table. It either draws on a printer canvas or hands preview records to a sink. Interpreter loads
 * and checks the file, then builds a fresh Run for each execution. Run::execute walks the lines,
 * sending page-template sections to pageStart (rerun on every page change), detail-template
 * sections to detailLoop (once per detail record), condition blocks to runCondition and the rest
 * through executeLine to dispatch. Every placement is computed twice, in the run's units and in
 * the fixed sheet units the preview viewer draws with. A line that throws one of the caught error
 * kinds is reported and the run goes on.
 */
#include "formats/interpreter.h"

#include "base/clock.h"
#include "base/codepage.h"
#include "base/coding.h"
#include "base/error.h"
#include "base/formatfloat.h"
#include "base/fs.h"
#include "base/path.h"
#include "config/settings.h"
#include "formats/language.h"
#include "formats/previewfile.h"
#include "formats/qrcode.h"
#include "formats/sheet.h"
#include "shell/routines.h"
#include "shell/session.h"
#include "shell/ui.h"
#include "store/keyexpr.h"
#include "store/table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace formats {

// report shows these two messages in turn, the second followed by the text of the failing line.
const char* const kMsgFormatError = "Error en el Formato Revise su Estructura";
const char* const kMsgAffectedLine = "Linea Afectada ";

namespace {

// A line that cannot be executed; the run reports it and goes on.
class LineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Amounts use this pattern until a "formato" line replaces it for the rest of the run.
constexpr const char* kDefaultPattern = "###,###,##0.00";
// Page numbers print at this column times the column unit; with a column unit of 40 that is x =
// 2800, on y = 0.
constexpr int kPageNumberColumn = 70;
// texto/dia move right, mes/mletra move down, by this many device units per row of the row
// offset instead of taking the offset as rows; formats written for the detail template count on it.
constexpr int kOffsetUnits = 50;

struct NamedColour
{
    const char* name;
    std::uint32_t value; // blue-green-red
};
// Names are compared exactly, so "Rojo" matches none of these. An unmatched name still sets the
// font's colourName but leaves its colour as it was.
const NamedColour kColours[] = {
    {"rojo", 255}, {"azul", 16711680}, {"verde", 32768}, {"amarillo", 65535}, {"negro", 0},
};

// How a keyword turns its column and row into a position (see Run::position).
enum class RowOffset
{
    AddToRow,  // Y = truncate((row + offset) × row unit)
    MoveRight, // X += offset × 50, Y = truncate(row × row unit)
    MoveDown,  // Y = truncate(row × row unit + offset × 50)
};
// wholeRow makes the row a whole number, so a "traduce" row of "3.5" fails the line, while the
// other keywords accept decimal rows.
struct PositionRule
{
    Keyword keyword;
    bool wholeRow;
    RowOffset offset;
};
// position looks each keyword up here. Every keyword whose dispatch calls position appears once:
// fiscal places its pieces as Texto, and Moneda goes through amount.
const PositionRule kPositions[] = {
    {Keyword::Field, false, RowOffset::AddToRow},  {Keyword::Traduce, true, RowOffset::AddToRow},
    {Keyword::Ano, false, RowOffset::AddToRow},    {Keyword::Moneda, false, RowOffset::AddToRow},
    {Keyword::Texto, false, RowOffset::MoveRight}, {Keyword::Dia, false, RowOffset::MoveRight},
    {Keyword::Mes, false, RowOffset::MoveDown},    {Keyword::Mletra, false, RowOffset::MoveDown},
};

bool startsWith(const std::string& s, const char* prefix)
{
    // rfind starting at 0 can only match at the start, so this tests the prefix.
    return s.rfind(prefix, 0) == 0;
}

std::string arg(const std::vector<std::string>& parts, std::size_t n)
{
    // A missing argument reads as empty. whole and decimal then reject it and the line fails,
    // while optional arguments such as a pen width are tested for empty first.
    return n < parts.size() ? parts[n] : std::string();
}

long long whole(const std::string& text)
{
    // Any text parseWhole rejects fails only the current line, through LineError.
    auto v = parseWhole(text);
    if (!v)
        throw LineError("no es un número entero: " + text);
    return *v;
}

int wholeInt(const std::string& text)
{
    long long v = whole(text);
    // The range is checked in long long before narrowing, so "3000000000" fails the line instead
    // of wrapping.
    if (v < INT32_MIN || v > INT32_MAX)
        throw LineError("número fuera de rango: " + text);
    return static_cast<int>(v);
}

// Sums of positions and shifts that no device reaches; they only must not wrap around to the
// other side of the page.
int clampedInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

double decimal(const std::string& text)
{
    auto v = parseNumber(text);
    if (!v)
        throw LineError("no es un número: " + text);
    return *v;
}

int truncated(double v)
{
    // The negated comparison also catches NaN, because every comparison with NaN is false.
    if (!(v > INT32_MIN && v < INT32_MAX))
        throw LineError("posición fuera de rango");
    // trunc cuts toward zero, so 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int>(std::trunc(v));
}

// Places on the sheet only follow the run's own: where the run's units reach, the sheet's larger
// ones may not, and the line must not fail for that.
int saturated(double v)
{
    // NaN becomes 0 and values out of range are clamped, so 3e9 gives INT32_MAX and the line still
    // runs.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX))));
}

// Numeric variables keep the precision of the 6-byte real they were stored in.
double asReal48(double v)
{
    // The value is written into 6 bytes and read back, so a stored variable holds exactly what
    // that real format can represent.
    char buf[6];
    base::putReal48(buf, v);
    return base::getReal48(buf);
}

// Character-code order of the texts as the files hold them (Windows-1252).
int compareTexts(const std::string& a, const std::string& b)
{
    // Both texts are converted to the code page before comparing, so "<" and ">" follow its byte
    // order and not the UTF-8 one.
    return base::fromUtf8(a, base::CodePage::Cp1252).compare(base::fromUtf8(b, base::CodePage::Cp1252));
}

std::string rightTrimmed(std::string s)
{
    // Only trailing spaces are removed; tabs and other blanks stay.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// ---------------------------------------------------------------------------------------------

class Run
{
public:
    // A printer run draws on `printer`; a preview run hands its records to `preview`.
    Run(const Interpreter& owner, store::Table& header, store::Table& detail, shell::Canvas* printer,
        PreviewSink* preview)
        : m_fs(owner.fileSystem()), m_programFolder(owner.programFolder()), m_ui(owner.ui()), m_clock(owner.clock()),
          m_words(owner.currencyWords()), m_spelling(owner.spelling()), m_fiscal(owner.fiscalData()), m_header(header),
          m_detail(detail), m_mode(printer ? Mode::Printer : Mode::Preview), m_canvas(printer), m_preview(preview)
    {}

    // Runs a whole format once; the run's state starts from the member initialisers below.
    void execute(const std::vector<std::string>& lines);

private:
    bool printer() const { return m_mode == Mode::Printer; }

    // ---- structure ----
    std::size_t section(const std::vector<std::string>& lines, std::size_t start, const char* marker,
                        std::vector<std::string>& out) const;
    std::size_t runCondition(const std::vector<std::string>& lines, std::size_t at, store::Table& record);
    void runLines(const std::vector<std::string>& lines, store::Table& record);
    void executeLine(const std::string& line, store::Table& record);
    void dispatch(const KeywordRow& row, const std::string& line, const std::vector<std::string>& parts,
                  store::Table& record);
    void report(const std::string& line);
    void writeTemplate(const char* name, const std::vector<std::string>& lines);

    // ---- pages ----
    void pageStart();
    void pageChange();
    void detailLoop(const std::vector<std::string>& detailTemplate);
    void printNotes();
    // ---- values ----
    // Where a text goes: in the run's units, and on the sheet (a preview's records carry both).
    struct Position
    {
        int x;
        int y;
        int sheetX = 0;
        int sheetY = 0;
    };
    void output(const Position& at, const std::string& text, const shell::Font& font, const std::string& extra);
    bool pastPage(const Position& at) const;
    Position position(Keyword keyword, const std::string& column, const std::string& row) const;
    std::string fieldAt(store::Table& record, int position) const;
    std::string resolve(const std::string& piece, store::Table& record) const;
    std::string expression(const std::string& text, store::Table& record) const;
    base::Date dateSource(const std::string& source, store::Table& record) const;
    bool condition(const std::string& line, store::Table& record) const;
    void assign(const std::string& line, store::Table& record);
    void enterData(const std::vector<std::string>& parts);
    void setText(std::size_t index, std::string value);
    std::string variableText(const VariableRef& v) const;

    // ---- keywords with more to do ----
    void amount(const std::vector<std::string>& parts, store::Table& record);
    void bitmap(const std::vector<std::string>& parts);
    void box(const std::vector<std::string>& parts, bool rounded);
    void fiscal(const std::vector<std::string>& parts);
    void qrCode(const std::vector<std::string>& parts);

    // The references are taken from the Interpreter, which must outlive this Run; Interpreter::run
    // and preview keep Run as a temporary inside the call.
    base::FileSystem& m_fs;
    const std::string& m_programFolder;
    shell::Ui& m_ui;
    const base::Clock& m_clock;
    const CurrencyWords& m_words;
    Spelling m_spelling;
    const std::map<std::string, std::string>& m_fiscal;
    store::Table& m_header;
    store::Table& m_detail;
    Mode m_mode;
    shell::Canvas* m_canvas;
    PreviewSink* m_preview;

    // The format state; a run starts from these values.
    int m_columnUnit = 1;
    int m_rowUnit = 1;
    // A preview run places everything on the sheet too, in its device units, following the
    // same steps as a printer run on that sheet would: the viewer draws the page from these.
    struct SheetState
    {
        // Sheet units come from the printable size at the sheet's dots per inch, so preview
        // placements do not depend on any device.
        int columnUnit = sheet::columnUnit(sheet::printableWidth(sheet::kDotsPerInch));
        int rowUnit = sheet::rowUnit(sheet::printableHeight(sheet::kDotsPerInch));
        // Vertical shift from "saltar(fin)", in sheet units; it mirrors m_shift the way a printer
        // run on the sheet would have it.
        int shift = 0;
        int lastY = 0;
    } m_sheet;
    std::string m_pattern = kDefaultPattern;
    // Every text carries the font in force, so the printer starts in Arial 9 as the preview
    // records it, instead of in whatever font the device happens to have.
    shell::Font m_font;
    // Rows added by "saltar n" to later positions; "saltar(inicio)" and each page change put it
    // back to 0.
    int m_rowOffset = 0;
    // Added to the y of every text in output, and set by "saltar(fin)" or by a page break in
    // output.
    int m_shift = 0;
    // The y of the last text before the shift was added, which "saltar(fin)" turns into the new
    // shift.
    int m_lastY = 0;
    // Set by "lineas"; a row offset above it starts a new page, and so does a shifted row past it
    // (see pastPage).
    int m_rowsPerPage = 50;
    // Characters per printed row before output wraps; set by "maximo".
    int m_wrapWidth = 100;
    bool m_pageNumbers = false;
    int m_page = 1;
    // Numeric variables and text variables, six of each, addressed by the index variableName
    // gives.
    std::array<double, 6> m_numbers{};
    std::array<std::string, 6> m_texts{};
    std::string m_cor;

    // Kept so that pageStart can rerun the page template on every later page.
    std::vector<std::string> m_pageTemplate;
    // Page starts do not nest: a page change asked for while one runs (by its own texts past the
    // page, a "nuevapagina" in the page template) is not taken, or it would never end.
    int m_pageStartDepth = 0;
};

void Run::execute(const std::vector<std::string>& fileLines)
{
    // Every line is passed through cutLine before anything looks at its kind or keyword.
    std::vector<std::string> lines;
    lines.reserve(fileLines.size());
    for (const std::string& l : fileLines)
        lines.push_back(cutLine(l));

    // The printer units depend on the chosen device's page size, so they are only known once the
    // job has begun.
    if (printer()) {
        m_canvas->beginJob();
        m_columnUnit = sheet::columnUnit(m_canvas->pageWidth());
        m_rowUnit = sheet::rowUnit(m_canvas->pageHeight());
    }

    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        switch (lineKind(line)) {
        case LineKind::PageTemplate: {
            std::vector<std::string> body;
            // section leaves i after the closing "$", so the walk resumes on the next line.
            i = section(lines, i + 1, "$", body);
            writeTemplate(kPageTemplateFile, body);
            m_pageTemplate = std::move(body);
            // The first page's template prints at once; pageChange prints it again on each new
            // page.
            pageStart();
            break;
        }
        case LineKind::DetailTemplate: {
            std::vector<std::string> body;
            i = section(lines, i + 1, "&", body);
            writeTemplate(kDetailTemplateFile, body);
            // The detail template runs where it stands in the file, once per detail record, and is
            // not stored for later.
            detailLoop(body);
            break;
        }
        case LineKind::Condition:
            i = runCondition(lines, i, m_header);
            break;
        case LineKind::Field:
        case LineKind::Command:
            executeLine(line, m_header);
            ++i;
            break;
        }
    }

    // The notes print after all the format's lines, on the page in force at the end, before the
    // job closes.
    if (printer()) {
        printNotes();
        m_canvas->endJob();
    }
}

std::size_t Run::section(const std::vector<std::string>& lines, std::size_t start, const char* marker,
                         std::vector<std::string>& out) const
{
    std::size_t j = start;
    // Lines are copied until one that begins with the marker, which ends the section.
    while (j < lines.size() && !startsWith(lines[j], marker))
        out.push_back(lines[j++]);
    // The closing marker is no part of the section; the end of the file closes it too.
    return j < lines.size() ? j + 1 : j;
}

std::size_t Run::runCondition(const std::vector<std::string>& lines, std::size_t at, store::Table& record)
{
    // A condition that cannot be evaluated is reported and counts as false, so its block is
    // skipped.
    bool value = false;
    try {
        value = condition(lines[at], record);
    } catch (const LineError&) {
        report(lines[at]);
    } catch (const store::Error&) {
        report(lines[at]);
    }
    // The block runs to the first "terminacondicion" (itself included) or the end of what holds
    // it; blocks do not nest.
    std::size_t j = at + 1;
    // With lines [condition, A, terminacondicion, B] and at = 0, the loop stops with j = 3, and B
    // then runs as an ordinary line.
    for (; j < lines.size(); ++j) {
        if (value)
            executeLine(lines[j], record);
        if (lines[j] == kEndCondition) {
            ++j;
            break;
        }
    }
    return j;
}

// Used for the page and detail templates; it has no template cases, so every line other than a
// condition goes through executeLine.
void Run::runLines(const std::vector<std::string>& lines, store::Table& record)
{
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lineKind(lines[i]) == LineKind::Condition) {
            i = runCondition(lines, i, record);
        } else {
            executeLine(lines[i], record);
            ++i;
        }
    }
}

void Run::executeLine(const std::string& line, store::Table& record)
{
    // A line with no known keyword is skipped without a report.
    const KeywordRow* row = findKeyword(line);
    if (!row)
        return;
    try {
        std::vector<std::string> parts = splitArguments(line);
        // wordMatches decides from the first part and the run's mode whether the keyword runs;
        // when it does not, the line is skipped silently.
        if (wordMatches(*row, parts[0], printer()))
            dispatch(*row, line, parts, record);
    } catch (const LineError&) {
        report(line);
    } catch (const shell::ImageError&) {
        report(line);
    } catch (const store::Error&) {
        report(line);
    } catch (const std::range_error&) {
        report(line);
    }
    // After each field line, even a failed one, a row offset above the rows per page starts a new
    // page, e.g. offset 51 with lineas 50. Inside a page start this is skipped, so the page
    // template cannot trigger itself.
    if (row->keyword == Keyword::Field && m_rowOffset > m_rowsPerPage && m_pageStartDepth == 0)
        pageChange();
}

void Run::report(const std::string& line)
{
    // Two messages, so the person sees both the general error and the exact line at fault.
    m_ui.message(kMsgFormatError);
    m_ui.message(kMsgAffectedLine + line);
}

void Run::writeTemplate(const char* name, const std::vector<std::string>& lines)
{
    // The template is written below the program folder, and its folders are created when missing.
    std::string path = base::joinPath(m_programFolder, name);
    m_fs.makeDirectories(base::parentFolder(path));
    config::writeTextLines(m_fs, path, lines);
}

void Run::dispatch(const KeywordRow& row, const std::string& line, const std::vector<std::string>& parts,
                   store::Table& record)
{
    switch (row.keyword) {
    case Keyword::Field: {
        Position p = position(row.keyword, arg(parts, 1), arg(parts, 2));
        std::string text = expression(arg(parts, 3), record);
        if (!text.empty())
            output(p, text, m_font, "");
        break;
    }
    case Keyword::Color: {
        std::string name = arg(parts, 1);
        // colourName keeps the first 8 characters as given; colour changes only for a listed name.
        m_font.colourName = base::utf8Left(name, 8);
        if (auto colour = colourOfName(name))
            m_font.colour = *colour;
        break;
    }
    case Keyword::Traduce: {
        Position p = position(row.keyword, arg(parts, 1), arg(parts, 2));
        std::string text = expression(arg(parts, 3), record);
        // An amount that base::Decimal cannot parse fails the line rather than printing words for
        // zero.
        auto number = base::Decimal::parse(text);
        if (!number)
            throw LineError("importe no numérico: " + text);
        output(p, amountInWords(*number, m_words, m_spelling), m_font, "");
        break;
    }
    case Keyword::Cuadro:
        box(parts, false);
        break;
    case Keyword::Redondo:
        box(parts, true);
        break;
    case Keyword::Tamano:
        m_font.size = wholeInt(arg(parts, 1));
        break;
    case Keyword::Tipo:
        // The font name is cut to its first 50 characters.
        m_font.name = base::utf8Left(arg(parts, 1), 50);
        break;
    case Keyword::Logo:
        bitmap(parts);
        break;
    case Keyword::Dia:
    case Keyword::Mes:
    case Keyword::Ano:
    case Keyword::Mletra: {
        Position p = position(row.keyword, arg(parts, 1), arg(parts, 2));
        base::Date d = dateSource(arg(parts, 3), record);
        std::string text;
        char buf[16];
        if (row.keyword == Keyword::Dia || row.keyword == Keyword::Mes) {
            // Day and month are two digits (7 gives "07"), the year is printed plainly, and mletra
            // prints shell::monthName's text.
            std::snprintf(buf, sizeof buf, "%02d", row.keyword == Keyword::Dia ? d.day : d.month);
            text = buf;
        } else if (row.keyword == Keyword::Ano) {
            text = std::to_string(d.year);
        } else {
            shell::monthName(d.month, text);
        }
        output(p, text, m_font, "");
        break;
    }
    case Keyword::Texto: {
        Position p = position(row.keyword, arg(parts, 1), arg(parts, 2));
        // texto prints its third argument as written; unlike field, it is not resolved as an
        // expression.
        output(p, arg(parts, 3), m_font, "");
        break;
    }
    case Keyword::Fiscal:
        fiscal(parts);
        break;
    case Keyword::CodigoQr:
        qrCode(parts);
        break;
    case Keyword::Moneda:
        amount(parts, record);
        break;
    case Keyword::Separa: {
        // The row unit is multiplied by factor / 4, with the factor capped at 8. With a row unit
        // of 60, "separa(2)" gives 30; a later "separa(2)" gives 15, since the changes compound. A
        // factor of 0 makes the row unit 0, and pastPage then never breaks.
        long long factor = whole(arg(parts, 1));
        // A negative row unit would print every later row upwards, off the top of the page.
        if (factor < 0)
            throw LineError("separación negativa: " + arg(parts, 1));
        if (factor > 8)
            factor = 8;
        m_rowUnit = truncated(m_rowUnit * static_cast<double>(factor) * 0.25);
        m_sheet.rowUnit = saturated(m_sheet.rowUnit * static_cast<double>(factor) * 0.25);
        m_ui.message("separacion " + std::to_string(m_rowUnit));
        break;
    }
    case Keyword::Formato:
        m_pattern = arg(parts, 1);
        break;
    // fecha does nothing in this interpreter.
    case Keyword::Fecha:
        break;
    case Keyword::Saltar: {
        std::string what = arg(parts, 1);
        // "inicio" clears the row offset. "fin" makes the last text's y the shift, so later texts
        // counted from their own rows land below it. A number adds that many rows to the offset.
        if (what == "inicio")
            m_rowOffset = 0;
        else if (what == "fin") {
            m_shift = m_lastY;
            m_sheet.shift = m_sheet.lastY;
        } else {
            // The sum is formed in long long, so an offset that would pass the int range fails the
            // line instead of wrapping.
            long long offset = static_cast<long long>(m_rowOffset) + wholeInt(what);
            if (offset < INT32_MIN || offset > INT32_MAX)
                throw LineError("desplazamiento fuera de rango");
            m_rowOffset = static_cast<int>(offset);
        }
        break;
    }
    case Keyword::Paginas:
        // Any value other than "imprime" turns page numbers off.
        m_pageNumbers = arg(parts, 1) == "imprime";
        break;
    case Keyword::Estilo: {
        // The style is lowercased first; an unknown style leaves the current one.
        std::string style = base::toLowerAscii(arg(parts, 1));
        if (style == "cursiva")
            m_font.style = shell::FontStyle::Italic;
        else if (style == "subrayada")
            m_font.style = shell::FontStyle::Underline;
        else if (style == "negrita")
            m_font.style = shell::FontStyle::Bold;
        else if (style == "normal")
            m_font.style = shell::FontStyle::Regular;
        break;
    }
    case Keyword::Dato:
        enterData(parts);
        break;
    case Keyword::NuevaPagina:
        // A page change asked for while the page template runs is ignored.
        if (m_pageStartDepth == 0)
            pageChange();
        break;
    case Keyword::Lineas:
        m_rowsPerPage = wholeInt(arg(parts, 1));
        break;
    case Keyword::Maximo:
        m_wrapWidth = wholeInt(arg(parts, 1));
        break;
    case Keyword::Cor:
        m_cor = arg(parts, 1);
        break;
    case Keyword::Variable:
    case Keyword::Cadena:
        // Both keywords hand the whole line to assign, which parses the target and operation
        // itself.
        assign(line, record);
        break;
    }
}

// ---- pages -------------------------------------------------------------------------------------

void Run::pageStart()
{
    // The depth counter is checked by executeLine, nuevapagina and output, so nothing run here can
    // start another page. The page number copies the current font's colour and style, but always
    // uses Arial 10.
    ++m_pageStartDepth;
    if (m_pageNumbers) {
        shell::Font font = m_font;
        font.name = "Arial";
        font.size = 10;
        output({kPageNumberColumn * m_columnUnit, 0, kPageNumberColumn * m_sheet.columnUnit, 0},
               "Pag " + std::to_string(m_page), font, "");
    }
    // The page template always reads the header record, even when a page break happens inside the
    // detail loop.
    runLines(m_pageTemplate, m_header);
    --m_pageStartDepth;
}

void Run::pageChange()
{
    // Only a printer run opens a new sheet; a preview run just raises the page number that each
    // record carries.
    if (printer())
        m_canvas->newSheet();
    m_rowOffset = 0;
    ++m_page;
    pageStart();
}

void Run::detailLoop(const std::vector<std::string>& detailTemplate)
{
    // A window that prints one of its records passes its table as both header and detail; the
    // loop must not leave that window on another record, nor the lines after it.
    std::int64_t headerRecord = &m_detail == &m_header ? m_header.recNo() : 0;
    m_detail.first();
    while (!m_detail.eof()) {
        runLines(detailTemplate, m_detail);
        // This check runs once per record, besides executeLine's check after field lines, so a
        // record whose template ends past the last row breaks the page before the next record.
        if (m_rowOffset > m_rowsPerPage)
            pageChange();
        m_detail.next();
    }
    if (headerRecord > 0)
        m_header.goTo(headerRecord);
}

void Run::printNotes()
{
    // The notes are read as preview records; only text records are used, with their x and y taken
    // as columns and rows. A note at (10, 5) with units 40 and 60 prints at (400, 300).
    std::string path = base::resolveCaseInsensitive(m_fs, m_programFolder, kNotesFile);
    for (const PreviewRecord& note : readPreviewFile(m_fs, path)) {
        if (!note.isText())
            continue;
        // A damaged notes file can place a note beyond any position of the device: it is left out.
        int x = 0;
        int y = 0;
        try {
            x = truncated(static_cast<double>(note.x) * m_columnUnit);
            y = truncated(static_cast<double>(note.y) * m_rowUnit);
        } catch (const LineError&) {
            continue;
        }
        // Notes print in the font in force when the run ends.
        output({x, y}, note.text, m_font, "");
    }
}

bool Run::pastPage(const Position& at) const
{
    // A preview breaks its pages where the printer does on the sheet: its own rows, cut from
    // the rows of the sheet, may fall on the other side of the last row.
    int shift = printer() ? m_shift : m_sheet.shift;
    int rowUnit = printer() ? m_rowUnit : m_sheet.rowUnit;
    long long y = printer() ? at.y : at.sheetY;
    // This breaks only once the shift is at least one row. With row unit 60, 50 rows, shift 2400
    // and y 720, (2400 + 720) / 60 = 52 > 50, so a new page starts. A zero or negative row unit
    // never breaks.
    return rowUnit > 0 && shift / rowUnit > 0 && (shift + y) / rowUnit > m_rowsPerPage;
}

void Run::output(const Position& at, const std::string& text, const shell::Font& font, const std::string& extra)
{
    // The y is recorded before the shift is added, because "saltar(fin)" and the break below both
    // need the unshifted value.
    m_lastY = at.y;
    m_sheet.lastY = at.sheetY;
    // The vertical shift of "saltar(fin)" pushed the text past the page: the text goes to a new
    // page, below its page template, and the texts after it keep their distance to it. The page
    // template prints at its own place, without the old shift.
    if (m_pageStartDepth == 0 && pastPage(at)) {
        if (printer())
            m_canvas->newSheet();
        ++m_page;
        m_shift = 0;
        m_sheet.shift = 0;
        pageStart();
        // Because m_lastY equals at.y, the shift 1 - y puts the text that broke the page at y = 1.
        // With at.y 720, the shift is -719, and a later text at 780 lands at 61.
        m_shift = clampedInt(1LL - m_lastY);
        m_sheet.shift = clampedInt(1LL - m_sheet.lastY);
    }
    int y = clampedInt(static_cast<long long>(at.y) + m_shift);

    shell::TextRun run{at.x, y, text, font, extra, m_page};
    // The printer wraps a long text once: what passes the wrap width goes one row lower. The
    // preview records it whole, with where the printer breaks it.
    auto width = static_cast<std::size_t>(std::max(m_wrapWidth, 0));
    // The length is counted in UTF-8 characters, not bytes.
    bool wraps = base::utf8Length(text) > width;
    if (!printer()) {
        PreviewRecord record = PreviewRecord::fromText(run);
        record.onSheet = true;
        record.sheetX1 = at.sheetX;
        // The sheet y carries the sheet shift, while record.y (from run) carries the run's shift,
        // so both placements follow the same page breaks.
        record.sheetY1 = clampedInt(static_cast<long long>(at.sheetY) + m_sheet.shift);
        record.printerColour = font.colour;
        record.style = font.style;
        if (wraps) {
            record.wrapAt = static_cast<int>(width);
            // sheetY2 is one sheet row lower and marks where the viewer draws the wrapped rest.
            record.sheetY2 = clampedInt(static_cast<long long>(record.sheetY1) + m_sheet.rowUnit);
        }
        m_preview->add(record);
        return;
    }
    if (wraps) {
        // utf8Left keeps the first width characters, and the rest is the remaining bytes. There is
        // only one break, so that rest can still be longer than the width.
        run.text = base::utf8Left(text, width);
        m_canvas->text(run);
        run.text = text.substr(run.text.size());
        run.y = clampedInt(static_cast<long long>(y) + m_rowUnit);
    }
    m_canvas->text(run);
}

// ---- values ------------------------------------------------------------------------------------

Run::Position Run::position(Keyword keyword, const std::string& column, const std::string& row) const
{
    // The loop keeps the last match; each keyword is listed once, so it finds the only one.
    const PositionRule* rule = nullptr;
    for (const PositionRule& r : kPositions)
        if (r.keyword == keyword)
            rule = &r;
    // The column is always a whole number; the row is decimal unless the rule asks for a whole
    // row.
    long long col = whole(column);
    double r = rule->wholeRow ? static_cast<double>(whole(row)) : decimal(row);
    // The same steps in the run's units (a position beyond them fails the line) and on the sheet.
    auto place = [&](int columnUnit, int rowUnit, auto cut) -> std::pair<int, int> {
        int x = cut(static_cast<double>(col) * columnUnit);
        switch (rule->offset) {
        case RowOffset::AddToRow:
            return {x, cut((r + m_rowOffset) * rowUnit)};
        case RowOffset::MoveRight:
            return {cut(static_cast<double>(x) + static_cast<double>(m_rowOffset) * kOffsetUnits), cut(r * rowUnit)};
        case RowOffset::MoveDown:
            return {x, cut(r * rowUnit + static_cast<double>(m_rowOffset) * kOffsetUnits)};
        }
        return {x, 0};
    };
    auto [x, y] = place(m_columnUnit, m_rowUnit, truncated);
    auto [sheetX, sheetY] = place(m_sheet.columnUnit, m_sheet.rowUnit, saturated);
    return {x, y, sheetX, sheetY};
}

std::string Run::fieldAt(store::Table& record, int position) const
{
    // A reference below 0 or at or past the field count fails the line.
    if (position < 0 || position >= static_cast<int>(record.fields().size()))
        throw LineError("el registro no tiene el campo " + std::to_string(position));
    return fieldText(record, position);
}

std::string Run::variableText(const VariableRef& v) const
{
    // Numeric variables print in general format with 11 digits.
    return v.numeric ? generalNumber(m_numbers[v.index], 11) : m_texts[v.index];
}

// A piece is taken as a [nnn] reference first, then as a variable name, then as a field name of
// the record. Anything else is printed as written.
std::string Run::resolve(const std::string& piece, store::Table& record) const
{
    if (auto ref = fieldReference(piece))
        return fieldAt(record, *ref);
    if (auto v = variableName(piece))
        return variableText(*v);
    int index = record.fieldIndex(piece);
    if (index >= 0)
        return fieldText(record, index);
    return piece;
}

std::string Run::expression(const std::string& text, store::Table& record) const
{
    // An empty expression yields empty text, which the field keyword then leaves unprinted.
    if (text.empty())
        return {};
    std::string out;
    for (const std::string& piece : expressionPieces(text))
        out += resolve(piece, record);
    return out;
}

base::Date Run::dateSource(const std::string& source, store::Table& record) const
{
    // "hoy" is recognised in any case and gives the clock's date.
    if (base::toLowerAscii(source) == "hoy")
        return m_clock.today();
    int index = -1;
    if (auto ref = fieldReference(source)) {
        // The call serves only as the bounds check; its text is not used.
        fieldAt(record, *ref);
        index = *ref;
    } else {
        index = record.fieldIndex(source);
        if (index < 0)
            throw LineError("el registro no tiene el campo " + source);
    }
    base::Date d = record.getDate(index);
    // An empty date reads as day 0 of the stored date arithmetic.
    return d.empty() ? base::Date{1899, 12, 30} : d;
}

bool Run::condition(const std::string& line, store::Table& record) const
{
    // Tokens come in groups of four: left, operator, right and the connector to the next group.
    // The groups combine left to right with no precedence, so A | B ^ C is (A or B) and C.
    std::vector<std::string> tokens = conditionTokens(line);
    bool value = true;
    // Starting with "^" and true makes the first comparison alone decide the value.
    std::string pending = "^";
    for (std::size_t i = 0; i < tokens.size(); i += 4) {
        std::string left = resolve(arg(tokens, i), record);
        std::string op = arg(tokens, i + 1);
        std::string right = resolve(arg(tokens, i + 2), record);
        bool holds = false;
        // A left side of "X" makes the comparison hold whatever the operator and right side.
        if (left == "X") {
            holds = true;
        } else {
            int c = compareTexts(left, right);
            // An operator other than = < > ! never holds.
            holds = (op == "=" && c == 0) || (op == "<" && c < 0) || (op == ">" && c > 0) || (op == "!" && c != 0);
        }
        if (pending == "^")
            value = value && holds;
        else if (pending == "|")
            value = value || holds;
        else
            value = false;
        pending = arg(tokens, i + 3);
    }
    return value;
}

void Run::assign(const std::string& line, store::Table& record)
{
    auto a = parseAssignment(line);
    if (!a)
        throw LineError("asignación sin operación");
    // Field names stay literal here; only [nnn] and the numeric variables are read.
    auto operand = [&](const std::string& text) {
        if (auto ref = fieldReference(text))
            return fieldAt(record, *ref);
        if (auto v = variableName(text); v && v->numeric)
            return variableText(*v);
        return text;
    };
    std::string left = operand(a->a);
    std::string right = operand(a->b);
    auto target = variableName(a->target);
    // When the target is not a variable nothing is stored, but the operands have already been read
    // and can still fail the line.
    if (!target)
        return;
    if (target->numeric) {
        auto x = parseNumber(left);
        auto y = parseNumber(right);
        double result = 0;
        // If either side is not a number, or the operation is unknown, the result is 0; division
        // by zero also gives 0.
        if (x && y) {
            switch (a->operation) {
            case '+':
                result = *x + *y;
                break;
            case '-':
                result = *x - *y;
                break;
            case '*':
                result = *x * *y;
                break;
            case '/':
                result = *y == 0 ? 0 : *x / *y;
                break;
            default:
                break;
            }
        }
        m_numbers[target->index] = asReal48(result);
        return;
    }
    auto textOf = [&](const std::string& text) {
        auto v = variableName(text);
        return v && !v->numeric ? m_texts[v->index] : text;
    };
    left = textOf(left);
    right = textOf(right);
    // With ">", a left side that contains the right side is kept as it is; otherwise, and for any
    // other operation, the two are joined. "ABC" > "B" keeps "ABC", while "ABC" > "Z" gives
    // "ABCZ"; an empty right side is always found.
    if (a->operation == '>' && left.find(right) != std::string::npos)
        setText(target->index, std::move(left));
    else
        setText(target->index, left + right);
}

void Run::setText(std::size_t index, std::string value)
{
    // A format that doubles a text in a loop would otherwise eat the memory of the machine.
    if (value.size() > kMaxTextVariable)
        throw LineError("texto de más de " + std::to_string(kMaxTextVariable) + " bytes");
    m_texts[index] = std::move(value);
}

void Run::enterData(const std::vector<std::string>& parts)
{
    // The prompt is shown even when the target is not a variable, and what is typed is then
    // discarded.
    std::string prompt = arg(parts, 2);
    auto target = variableName(arg(parts, 1));
    bool numeric = target && target->numeric;
    std::string typed = m_ui.enterData(prompt.empty() ? "Insertar un Dato" : prompt, numeric);
    if (!target)
        return;
    if (!numeric) {
        setText(target->index, std::move(typed));
        return;
    }
    // Anything other than digits or a point stores 0.
    if (!shell::digitsOrPoint(typed))
        typed = "0";
    m_numbers[target->index] = asReal48(parseNumber(typed).value_or(0));
}

// ---- keywords with more to do ------------------------------------------------------------------

void Run::amount(const std::vector<std::string>& parts, store::Table& record)
{
    Position p = position(Keyword::Moneda, arg(parts, 1), arg(parts, 2));
    std::string value = expression(arg(parts, 3), record);
    std::string currency = expression(arg(parts, 4), record);
    // "f" prints as "$", and "c" prints the value unformatted. Any other currency text prefixes
    // the value formatted by the pattern.
    if (currency == "f")
        currency = "$";
    std::string text;
    if (currency == "c") {
        text = value;
    } else {
        // An empty value formats as 0; an unparsable one fails the line.
        auto money = base::Money::parse(value.empty() ? "0" : value);
        if (!money)
            throw LineError("importe no numérico: " + value);
        std::string formatted = base::formatFloat(*money, m_pattern);
        std::size_t width = base::utf8Length(m_pattern);
        std::size_t length = base::utf8Length(formatted);
        // The result is left-padded to the pattern's length. The default pattern has 14
        // characters, so an 8-character result gets 6 spaces.
        if (length < width)
            formatted.insert(0, width - length, ' ');
        text = currency + formatted;
    }
    // Amounts print in a fixed-pitch font so that their digits line up in columns.
    shell::Font font = m_font;
    font.name = "Courier New";
    // The pattern travels as the text's extra, so a preview record keeps it alongside the text.
    output(p, text, font, m_pattern);
}

void Run::bitmap(const std::vector<std::string>& parts)
{
    // The four corners must be whole numbers; columns are multiplied by the column unit and rows
    // by the row unit. The image name is the sixth argument.
    long long corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = whole(arg(parts, 1 + i));
    auto along = [](long long v, int unit) { return static_cast<double>(v) * unit; };
    shell::BitmapRun run;
    run.x1 = truncated(along(corner[0], m_columnUnit));
    run.y1 = truncated(along(corner[1], m_rowUnit));
    run.x2 = truncated(along(corner[2], m_columnUnit));
    run.y2 = truncated(along(corner[3], m_rowUnit));
    run.name = arg(parts, 5);
    run.colourName = m_font.colourName;
    run.page = m_page;
    if (!printer()) {
        PreviewRecord record = PreviewRecord::fromBitmap(run);
        record.onSheet = true;
        record.sheetX1 = saturated(along(corner[0], m_sheet.columnUnit));
        record.sheetY1 = saturated(along(corner[1], m_sheet.rowUnit));
        record.sheetX2 = saturated(along(corner[2], m_sheet.columnUnit));
        record.sheetY2 = saturated(along(corner[3], m_sheet.rowUnit));
        m_preview->add(record);
        return;
    }
    // bitmapPath uses a name that begins with "/" as given, and looks up any other name without
    // regard to case under the program folder.
    std::string path = bitmapPath(m_fs, m_programFolder, run.name);
    // A printer run skips the image silently when the name is empty, the file is missing or it is
    // a folder.
    if (run.name.empty() || !m_fs.exists(path) || m_fs.isDirectory(path))
        return;
    run.data = m_fs.readAll(path);
    m_canvas->bitmap(run);
}

void Run::fiscal(const std::vector<std::string>& parts)
{
    std::string name;
    // The name is lowercased byte by byte before the lookup, so "RFC" finds "rfc".
    for (char c : arg(parts, 3))
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = m_fiscal.find(name);
    // With no value, or an empty one, nothing prints, not even the label.
    if (it == m_fiscal.end() || it->second.empty())
        return;
    const std::string width = arg(parts, 4);
    // Any negative width gives a cut of 0, so the label alone prints in one piece.
    const std::size_t cut = width.empty() ? 0 : static_cast<std::size_t>(std::max(0, wholeInt(width)));
    // A width of -1 prints the label alone, when the value exists.
    const bool labelOnly = !width.empty() && wholeInt(width) < 0;
    const std::string text = arg(parts, 5) + (labelOnly ? std::string() : it->second);
    const double row = decimal(arg(parts, 2));
    std::size_t start = 0;
    // The text is split into pieces of cut bytes, each end pushed forward to a character boundary,
    // and each piece placed 0.6 rows below the last. Row 3 gives rows 3.00, 3.60 and 4.20; a cut
    // of 0 prints everything in one piece.
    for (int line = 0; start < text.size(); ++line) {
        std::size_t end = cut == 0 ? text.size() : std::min(text.size(), start + cut);
        // Never inside a UTF-8 character.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        char rowText[32];
        // The row goes back in as text with two decimals, so position reads it as it reads any
        // decimal row.
        std::snprintf(rowText, sizeof rowText, "%.2f", row + 0.6 * line);
        // Placed by the Texto rule, so a row offset moves the pieces right and not down.
        output(position(Keyword::Texto, arg(parts, 1), rowText), text.substr(start, end - start), m_font, "");
        start = end;
    }
}

void Run::qrCode(const std::vector<std::string>& parts)
{
    // Nothing prints unless the fiscal data has a non-empty "qr" value.
    auto it = m_fiscal.find("qr");
    if (it == m_fiscal.end() || it->second.empty())
        return;
    // The symbol is a bitmap file below the program folder, drawn as logo draws one, so the
    // preview viewer finds it too; one file per stamp keeps a printed range's pages apart.
    std::string id;
    // Only letters, digits and '-' from "uuid" are kept for the file name; without a uuid the name
    // uses "cfdi".
    for (char c : m_fiscal.count("uuid") ? m_fiscal.at("uuid") : std::string("cfdi"))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-')
            id += c;
    const std::string name = "\\tempo\\qr-" + id + ".bmp";
    const std::string path = base::joinPath(m_programFolder, base::nativePath(name));
    m_fs.makeDirectories(base::parentFolder(path));
    // The file is written in preview runs too, so the viewer finds the symbol when it draws the
    // preview.
    m_fs.writeAll(path, qrBitmap(qrEncode(it->second)));
    // The first four arguments become the logo's corners, so they must be whole numbers like a
    // logo's.
    std::vector<std::string> logo = {"logo", arg(parts, 1), arg(parts, 2), arg(parts, 3), arg(parts, 4), name};
    bitmap(logo);
}

void Run::box(const std::vector<std::string>& parts, bool rounded)
{
    // cuadro takes decimal corners; the rounded box whole numbers and its corner ellipse.
    const int count = rounded ? 6 : 4;
    double v[6] = {};
    for (int i = 0; i < count; ++i)
        v[i] = rounded ? static_cast<double>(whole(arg(parts, 1 + i))) : decimal(arg(parts, 1 + i));
    std::string pen = arg(parts, rounded ? 7 : 5);
    int widthOfPen = pen.empty() ? 0 : wholeInt(pen);
    int d[6] = {};
    for (int i = 0; i < count; ++i)
        d[i] = truncated(v[i] * (i % 2 == 0 ? m_columnUnit : m_rowUnit));
    if (!printer()) {
        PreviewRecord record;
        // The record reuses fields of a text record: size holds the box mark, and the second
        // corner goes in extra and fontName as text. The sheet fields carry the full geometry.
        record.size = rounded ? kRoundBoxMark : kBoxMark;
        record.x = d[0];
        record.y = d[1];
        record.extra = std::to_string(d[2]);
        record.fontName = std::to_string(d[3]);
        record.colourName = m_font.colourName;
        record.page = m_page;
        record.onSheet = true;
        int s[6] = {};
        for (int i = 0; i < count; ++i)
            s[i] = saturated(v[i] * (i % 2 == 0 ? m_sheet.columnUnit : m_sheet.rowUnit));
        record.sheetX1 = s[0];
        record.sheetY1 = s[1];
        record.sheetX2 = s[2];
        record.sheetY2 = s[3];
        record.cornerWidth = s[4];
        record.cornerHeight = s[5];
        if (!pen.empty())
            record.pen = widthOfPen;
        m_preview->add(record);
        return;
    }
    // A pen width given for one box is set back to 1 afterwards, so it does not carry over to
    // later boxes.
    if (!pen.empty())
        m_canvas->setPenWidth(widthOfPen);
    if (rounded)
        m_canvas->roundRectangle(d[0], d[1], d[2], d[3], d[4], d[5]);
    else
        m_canvas->rectangle(d[0], d[1], d[2], d[3]);
    if (!pen.empty())
        m_canvas->setPenWidth(1);
}

// A preview run on a canvas that keeps no records: texts and images at their columns and rows,
// as the canvas's text and bitmap calls carry them; boxes leave no trace there.
class CanvasPreview : public PreviewSink
{
public:
    explicit CanvasPreview(shell::Canvas& canvas) : m_canvas(canvas) {}
    // Text records become canvas texts and image records become bitmaps, with the second corner
    // read back from extra and fontName by atoi; any other record, boxes included, is dropped.
    void add(const PreviewRecord& r) override
    {
        if (r.isText()) {
            shell::Font font;
            font.name = r.fontName;
            font.size = r.size;
            font.colourName = r.colourName;
            font.colour = r.printerColour;
            font.style = r.style;
            m_canvas.text(shell::TextRun{r.x, r.y, r.text, font, r.extra, r.page});
        } else if (r.isImage()) {
            shell::BitmapRun run;
            run.x1 = r.x;
            run.y1 = r.y;
            run.x2 = std::atoi(r.extra.c_str());
            run.y2 = std::atoi(r.fontName.c_str());
            run.name = r.text;
            run.colourName = r.colourName;
            run.page = r.page;
            m_canvas.bitmap(run);
        }
    }

private:
    shell::Canvas& m_canvas;
};

} // namespace

// ---- public ------------------------------------------------------------------------------------

std::optional<std::uint32_t> colourOfName(const std::string& name)
{
    // The comparison is exact and case-sensitive; an unlisted name gives no colour.
    for (const NamedColour& c : kColours)
        if (name == c.name)
            return c.value;
    return std::nullopt;
}

std::string bitmapPath(base::FileSystem& fs, const std::string& programFolder, const std::string& name)
{
    return startsWith(name, "/") ? name : base::resolveCaseInsensitive(fs, programFolder, name);
}

std::string formatPath(const std::string& programFolder, const std::string& name)
{
    // kFormatsFolder and the name are joined as plain text, and the result is then joined to the
    // program folder.
    return base::joinPath(programFolder, std::string(kFormatsFolder) + name);
}

std::string missingFormatMessage(const std::string& path)
{
    return "El Formato " + path + " No Existe";
}

std::string notAFormatMessage(const std::string& path)
{
    return "El Archivo " + path + " No es un Formato";
}

bool checkFormatExists(base::FileSystem& fs, shell::Ui& ui, const std::string& path)
{
    // The path is resolved without regard to case, and a folder counts as missing.
    std::string located = base::resolveCaseInsensitive(fs, path);
    if (fs.exists(located) && !fs.isDirectory(located))
        return true;
    ui.message(missingFormatMessage(path));
    return false;
}

std::string fieldText(const store::Table& table, int field)
{
    // A blank field gives empty text, whatever its type.
    if (table.isBlank(field))
        return {};
    switch (table.fields()[static_cast<std::size_t>(field)].type) {
    case store::FieldType::Numeric:
    case store::FieldType::Float:
    case store::FieldType::Double:
    case store::FieldType::Long:
    case store::FieldType::AutoInc:
    case store::FieldType::Money:
        // Numbers print in general format with 15 digits, dates by store::dateText, logicals as
        // "True" or "False", and character and memo fields without trailing spaces; any other type
        // is returned as stored.
        return generalNumber(table.getNumber(field), 15);
    case store::FieldType::Date:
    case store::FieldType::Timestamp:
        return store::dateText(table.getDate(field));
    case store::FieldType::Logical:
        return table.getLogical(field) ? "True" : "False";
    case store::FieldType::Character:
    case store::FieldType::Memo:
        return rightTrimmed(table.getText(field));
    default:
        return table.getText(field);
    }
}

Spelling companySpelling(base::FileSystem& fs, const std::string& companyFile)
{
    // Without a company file, and for any value other than "S" on the spelling line, the spelling
    // is Traditional.
    if (companyFile.empty())
        return Spelling::Traditional;
    config::Lookup line = config::companySetting(fs, base::nativePath(companyFile), config::kAmountSpellingLine);
    return line && *line.value == "S" ? Spelling::Standard : Spelling::Traditional;
}

Interpreter::Interpreter(base::FileSystem& fs, std::string programFolder, shell::Ui& ui, const base::Clock& clock)
    : m_fs(fs), m_programFolder(std::move(programFolder)), m_ui(ui), m_clock(clock)
{}

Interpreter::Interpreter(shell::Session& session)
    : Interpreter(session.fs, session.programFolder(), session.ui, session.clock)
{
    // The spelling is read once, when the Interpreter is built, from the logged-in company's file.
    m_spelling = companySpelling(session.fs, session.login.companyFile);
}

void Interpreter::setCurrencyWords(const CurrencyWords& words)
{
    // The words are stored after limitCurrencyWords, so every run uses the limited form.
    m_words = limitCurrencyWords(words);
}

std::string Interpreter::previewPath() const
{
    return base::resolveCaseInsensitive(m_fs, m_programFolder, kPreviewFile);
}

std::vector<std::string> Interpreter::formatLines(const std::string& path) const
{
    // A missing file and a folder give the same "does not exist" message, as does a file that
    // readTextLines cannot read.
    std::string located = base::resolveCaseInsensitive(m_fs, path);
    if (!m_fs.exists(located) || m_fs.isDirectory(located))
        throw base::IoError(missingFormatMessage(path));
    // Formats are text, in any code page; a NUL byte says a table, an image or another binary
    // file was chosen by mistake, and running it would print an empty document.
    if (m_fs.readAll(located).find('\0') != std::string::npos)
        throw base::IoError(notAFormatMessage(path));
    auto lines = config::readTextLines(m_fs, located);
    if (!lines)
        throw base::IoError(missingFormatMessage(path));
    return *lines;
}

void Interpreter::run(store::Table& header, store::Table& detail, const std::string& path, Mode mode,
                      shell::Canvas& canvas)
{
    // Preview on a plain canvas goes through CanvasPreview, so boxes are not drawn there.
    if (mode == Mode::Preview) {
        CanvasPreview records(canvas);
        preview(header, detail, path, records);
        return;
    }
    auto lines = formatLines(path);
    // A new Run for each call, so fonts, units, variables and page numbers never carry over from
    // an earlier run.
    Run(*this, header, detail, &canvas, nullptr).execute(lines);
}

void Interpreter::preview(store::Table& header, store::Table& detail, const std::string& path, PreviewSink& records)
{
    auto lines = formatLines(path);
    Run(*this, header, detail, nullptr, &records).execute(lines);
}

void Interpreter::preview(store::Table& header, store::Table& detail, const std::string& path)
{
    // The preview goes to the preview file, which the viewer then reads.
    PreviewFileCanvas file(m_fs, previewPath());
    preview(header, detail, path, file);
}

} // namespace formats
