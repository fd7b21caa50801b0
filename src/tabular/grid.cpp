/*
 * Turns a Grid into a tab-separated text file or an .xlsx workbook. Both file writers go through
 * replaceWhole, which has the output written to a sibling ".tmp" file and renamed over the
 * destination, removing the temp file on any failure. cellAt pads short rows with blanks and
 * oneLine flattens cells for the text form. For the workbook, parseNumber and parseIsoDate decide
 * whether a Number or Date cell becomes a typed cell or falls back to text, and column widths
 * follow the longest text seen.
 */
#include "tabular/grid.h"

#include "base/date.h"
#include "base/error.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

namespace tabular {

namespace {

// Columns past the end of a short row read as a shared static empty string, so the returned
// reference stays valid and no index goes out of range.
const std::string& cellAt(const std::vector<std::string>& row, std::size_t column)
{
    static const std::string blank;
    return column < row.size() ? row[column] : blank;
}

// Each tab, CR or LF becomes one space rather than being dropped, so "a\r\nb" turns into "a  b";
// this keeps every TSV row on one line with the same number of fields.
std::string oneLine(const std::string& text)
{
    std::string out = text;
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return out;
}

// from_chars rejects a leading '+', so it is skipped by hand and "+3" reads as 3. The whole text
// must be consumed, so "12abc" or "1,5" fail and the caller writes them as text. An empty string
// or a lone "+" fails through the first == last test.
std::optional<double> parseNumber(const std::string& text)
{
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

// Only the exact ten-character "YYYY-MM-DD" layout is tried: "2026-12-05" gives 2026, 12 and 5.
// isValidDate then rejects impossible days such as 2026-02-30.
std::optional<base::Date> parseIsoDate(const std::string& text)
{
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    auto part = [&](std::size_t at, std::size_t len, int& out) {
        auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + len, out);
        return ec == std::errc() && end == text.data() + at + len;
    };
    if (!part(0, 4, y) || !part(5, 2, m) || !part(8, 2, d))
        return std::nullopt;
    base::Date date{y, m, d};
    if (!base::isValidDate(date))
        return std::nullopt;
    return date;
}

// Writes through a file beside the destination and renames it over, so a reader never meets a
// half-written export and a failure leaves the previous file as it was.
template <typename Write> void replaceWhole(const std::string& path, Write write)
{
    // The temp file sits in the destination's own folder, so the rename stays on one file system.
    const std::string temp = path + ".tmp";
    try {
        write(temp);
        std::error_code ec;
        std::filesystem::rename(temp, path, ec);
        if (ec)
            throw base::IoError("No se pudo escribir el archivo " + path + ": " + ec.message());
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw;
    }
}

} // namespace

void writeTsv(const Grid& grid, std::ostream& out)
{
    for (std::size_t c = 0; c < grid.columns.size(); ++c)
        out << (c ? "\t" : "") << oneLine(grid.columns[c].title);
    out << '\n';
    for (const auto& row : grid.rows) {
        for (std::size_t c = 0; c < grid.columns.size(); ++c)
            out << (c ? "\t" : "") << oneLine(cellAt(row, c));
        out << '\n';
    }
}

void writeTsvFile(const Grid& grid, const std::string& path)
{
    replaceWhole(path, [&](const std::string& temp) {
        // Binary mode keeps '\n' as written, with no CRLF translation.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw base::IoError("No se pudo crear el archivo " + path + ": " + std::strerror(errno));
        writeTsv(grid, out);
        // Flushing before testing the stream makes write errors still held in the buffer show up
        // here as an IoError.
        out.flush();
        if (!out)
            throw base::IoError("No se pudo escribir el archivo " + path + ": " + std::strerror(errno));
    });
}

void writeXlsx(const Grid& grid, const std::string& path, const std::string& sheet)
{
    replaceWhole(path, [&](const std::string& temp) {
        lxw_workbook* book = workbook_new(temp.c_str());
        if (!book)
            throw base::IoError("No se pudo crear el archivo " + path);
        // An invalid sheet name (too long, or with []:*?/\) is not worth losing the export over.
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.c_str());
        // A sheet name the library refuses falls back to "Hoja1" instead of failing the export.
        if (!ws)
            ws = workbook_add_worksheet(book, "Hoja1");
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd/mm/yyyy");
        // Each column gets its own number format from its decimals: 3 gives "#,##0.000", 0 or less
        // gives "#,##0", and more than 10 is capped at 10 zeros.
        std::vector<lxw_format*> numberFormats;
        std::vector<std::size_t> widths;
        for (const auto& column : grid.columns) {
            lxw_format* f = workbook_add_format(book);
            std::string pattern = "#,##0";
            if (column.decimals > 0)
                pattern += "." + std::string(static_cast<std::size_t>(std::min(column.decimals, 10)), '0');
            format_set_num_format(f, pattern.c_str());
            numberFormats.push_back(f);
            // The starting width is the title length, at least 10 for dates (to fit dd/mm/yyyy)
            // and at least 4 otherwise. Widths count bytes, so accented UTF-8 letters count
            // double.
            widths.push_back(std::max<std::size_t>(column.title.size(), column.kind == Kind::Date ? 10 : 4));
        }
        for (std::size_t c = 0; c < grid.columns.size(); ++c)
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), grid.columns[c].title.c_str(), bold);
        // Row 0 holds the bold titles, so data starts at row 1.
        lxw_row_t r = 1;
        for (const auto& row : grid.rows) {
            for (std::size_t c = 0; c < grid.columns.size(); ++c) {
                const std::string& text = cellAt(row, c);
                auto col = static_cast<lxw_col_t>(c);
                // The width is widened before the empty-cell skip and before typing, so typed
                // cells count by their text length too.
                widths[c] = std::max(widths[c], text.size());
                if (text.empty())
                    continue;
                if (grid.columns[c].kind == Kind::Number) {
                    if (auto value = parseNumber(text)) {
                        worksheet_write_number(ws, r, col, *value, numberFormats[c]);
                        continue;
                    }
                } else if (grid.columns[c].kind == Kind::Date) {
                    if (auto d = parseIsoDate(text)) {
                        // Dates are written at midnight with the shared dd/mm/yyyy format.
                        lxw_datetime when{d->year, d->month, d->day, 0, 0, 0};
                        worksheet_write_datetime(ws, r, col, &when, date);
                        continue;
                    }
                }
                // Text columns, and Number or Date cells that did not parse, end up here as plain
                // strings.
                worksheet_write_string(ws, r, col, text.c_str(), nullptr);
            }
            ++r;
        }
        // Two characters of padding are added and the width is capped at 60: a title "Importe" (7)
        // with a longest cell "1234567.89" (10) gives 12.
        for (std::size_t c = 0; c < widths.size(); ++c)
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 static_cast<double>(std::min<std::size_t>(widths[c] + 2, 60)), nullptr);
        // The file is only produced at close; an error here becomes an IoError, so replaceWhole
        // deletes the temp file.
        lxw_error err = workbook_close(book);
        if (err != LXW_NO_ERROR)
            throw base::IoError("No se pudo escribir el archivo " + path + ": " + lxw_strerror(err));
    });
}

} // namespace tabular
