/*
 * Sets up the sample invoice on the fixture's memory file system and runs formats through the
 * interpreter over it. makeTable builds a dBase table in /datos from typed texts, and sampleHeader
 * and sampleLines use it for the header and line tables. A test writes its format text to
 * formatFile with writeFormat. print, preview or printedTexts then run the interpreter over header
 * and lines and return the canvas calls, the preview file's records, or "x,y text" strings.
 * describe turns one preview record into a single line for comparison.
 */
#include "formatfixture.h"

#include "config/settings.h"

namespace formats_test {

using store::FieldType;

std::unique_ptr<store::Table> makeTable(base::FileSystem& fs, const std::string& name,
                                        std::vector<store::FieldDef> fields,
                                        const std::vector<std::vector<std::string>>& rows)
{
    // The table is created in this folder, so it must exist before createTable writes there.
    fs.makeDirectories("/datos");
    store::TableDef def;
    def.fields = std::move(fields);
    auto table = store::createTable(fs, "/datos", name, def);
    for (const auto& row : rows) {
        table->append();
        // Cell i goes to field i. Empty cells and cells beyond row.size() are never set, so a
        // short row leaves its last fields blank.
        for (std::size_t i = 0; i < row.size(); ++i)
            if (!row[i].empty())
                table->setText(static_cast<int>(i), row[i]);
        table->post();
    }
    // Leaves the table on record 1, so a test that reads a field without moving sees the first
    // row.
    table->first();
    return table;
}

std::unique_ptr<store::Table> sampleHeader(base::FileSystem& fs)
{
    return makeTable(fs, "facturae.dbf",
                     {{"CLDOC_F", FieldType::Numeric, 7, 0},
                      {"NOMBR_F", FieldType::Character, 60, 0},
                      {"RFCXX_F", FieldType::Character, 18, 0},
                      {"FEDOC_F", FieldType::Date, 8, 0},
                      {"SUBTO_F", FieldType::Numeric, 12, 2},
                      {"IMIM2_F", FieldType::Numeric, 12, 2},
                      {"IMTOD_F", FieldType::Numeric, 12, 2},
                      {"STATU_F", FieldType::Character, 1, 0},
                      {"CONDI_F", FieldType::Numeric, 3, 0},
                      {"FEVEN_F", FieldType::Date, 8, 0}},
                     {{"1024", "Ferretería El Martillo", "FEM010203AB1", "05/03/2024", "1000.00", "160.00", "1160.00",
                       "", "30", ""}});
}

std::unique_ptr<store::Table> sampleLines(base::FileSystem& fs, int count)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= count; ++i) {
        std::string key = std::to_string(i);
        // Pads the number to three digits: 7 gives "P007" and 42 gives "P042", while 1000 needs no
        // padding and gives "P1000".
        key = "P" + std::string(key.size() < 3 ? 3 - key.size() : 0, '0') + key;
        rows.push_back({key, "Tornillo " + std::to_string(i), std::to_string(i), "12.50"});
    }
    return makeTable(fs, "facturad.dbf",
                     {{"CLPRO_FD", FieldType::Character, 35, 0},
                      {"DEPRO_FD", FieldType::Character, 60, 0},
                      {"CANTI_FD", FieldType::Numeric, 10, 2},
                      {"PUNPR_FD", FieldType::Numeric, 12, 2}},
                     rows);
}

FormatFixture::FormatFixture()
{
    // The format file and the interpreter's work files live under these folders, which must exist
    // before the first run writes to them.
    fs.makeDirectories("/prog/consulta");
    fs.makeDirectories("/prog/tempo");
    // Set once here and kept across runs, so a test that wants other words calls setCurrencyWords
    // itself.
    interpreter.setCurrencyWords(formats::pesoWords());
}

void FormatFixture::writeFormat(const std::string& format)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = format.find('\n', start);
        // When find fails, end - start is still large enough for substr to take the rest. So
        // "a\nb" gives {"a","b"}, and a trailing newline adds one empty last line.
        out.push_back(format.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    config::writeTextLines(fs, formatFile, out);
}

std::vector<std::string> FormatFixture::print(const std::string& format)
{
    writeFormat(format);
    // A fresh canvas, so calls holds only this run's drawing.
    canvas = shell::RecordingCanvas();
    interpreter.print(*header, *lines, formatFile, canvas);
    return canvas.calls;
}

std::vector<formats::PreviewRecord> FormatFixture::preview(const std::string& format)
{
    writeFormat(format);
    interpreter.preview(*header, *lines, formatFile);
    return formats::readPreviewFile(fs, interpreter.previewPath());
}

std::vector<std::string> FormatFixture::printedTexts(const std::string& format)
{
    print(format);
    std::vector<std::string> out;
    // Reads textRuns rather than calls, so jobs, pens and boxes are left out.
    for (const shell::TextRun& r : canvas.textRuns)
        out.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + " " + r.text);
    return out;
}

std::string describe(const formats::PreviewRecord& r)
{
    std::string page = "p" + std::to_string(r.page) + " ";
    // Boxes and images keep their second corner in extra and fontName, so both print as "x1,y1
    // x2,y2".
    if (r.isBox())
        return page + (r.size == formats::kRoundBoxMark ? "round " : "box ") + std::to_string(r.x) + "," +
               std::to_string(r.y) + " " + r.extra + "," + r.fontName + " " + r.colourName;
    if (r.isImage())
        return page + "image " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + r.extra + "," + r.fontName +
               " " + r.colourName + " \"" + r.text + "\"";
    std::string s = page + std::to_string(r.x) + "," + std::to_string(r.y) + " " + r.fontName + " " +
                    std::to_string(r.size) + " " + r.colourName + " \"" + r.text + "\"";
    if (!r.extra.empty())
        s += " [" + r.extra + "]";
    return s;
}

} // namespace formats_test
