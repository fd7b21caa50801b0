// A format file run over a small invoice (header and lines in dBase tables on a memory file
// system): its lines classified and cut into parts, then the whole file run on the printer (a
// recording canvas) and in preview (the preview file, read back afterwards).
// Input: one byte of options, one byte giving how many 280-byte notes records follow, the notes
// file, then the format file.
//   options bit 0-1  printer page size        bit 2  the canvas refuses bitmaps
//   options bit 3-5  data-entry answers queued  bit 6  a one-record document (header = detail)
// A bad line is reported through the Ui and the run goes on; a run may end only in base::IoError
// (its output failed) or, when the format asks for more data than was queued, in the scripted
// Ui's UnexpectedDialog. Anything else (another exception, a crash, a hang) is a bug.
#include "../formats/formatfixture.h"
#include "base/clock.h"
#include "base/codepage.h"
#include "base/error.h"
#include "base/fs.h"
#include "config/settings.h"
#include "formats/interpreter.h"
#include "formats/language.h"
#include "formats/previewfile.h"
#include "shell/recordingcanvas.h"
#include "shell/scriptedui.h"
#include "store/table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using store::FieldType;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// What the language does with a line before any record or output is involved.
void classify(const std::string& fileLine)
{
    std::string line = formats::cutLine(fileLine);
    check(base::utf8Length(line) <= formats::kLineLength);
    formats::lineKind(line);
    auto parts = formats::splitArguments(line);
    check(!parts.empty() && parts.size() <= formats::kMaxParts);
    if (const formats::KeywordRow* row = formats::findKeyword(line)) {
        formats::wordMatches(*row, parts[0], true);
        formats::wordMatches(*row, parts[0], false);
    }
    for (const std::string& part : parts) {
        formats::fieldReference(part);
        formats::variableName(part);
        formats::parseWhole(part);
        if (auto number = formats::parseNumber(part))
            formats::generalNumber(*number, 15);
        check(formats::expressionPieces(part).size() <= 10);
    }
    check(formats::conditionTokens(line).back() == "|");
    formats::parseAssignment(line);
}

void runFormat(shell::ScriptedUi& ui, const std::vector<std::string>& answers, const std::function<void()>& run)
{
    ui.dataAnswers.assign(answers.begin(), answers.end());
    try {
        run();
    } catch (const shell::UnexpectedDialog&) {
    } catch (const base::IoError&) {
        // A format that is no text is refused with its message.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::uint8_t options = data[0];
    std::size_t notesSize = std::min<std::size_t>((data[1] & 3) * formats::kPreviewRecordSize, size - 2);
    std::string notes(reinterpret_cast<const char*>(data) + 2, notesSize);
    std::string format(reinterpret_cast<const char*>(data) + 2 + notesSize, size - 2 - notesSize);

    base::MemoryFileSystem fs;
    fs.makeDirectories("/prog/consulta");
    fs.makeDirectories("/prog/tempo");
    fs.makeDirectories("/datos");
    fs.writeAll("/prog/consulta/prueba.fmt", format);
    fs.writeAll("/prog/tempo/comentar.tmp", notes);
    fs.writeAll("/prog/consulta/logo.bmp", "BM no es una imagen");

    auto header =
        formats_test::makeTable(fs, "facturae.dbf",
                                {{"CLDOC_F", FieldType::Numeric, 7, 0},
                                 {"NOMBR_F", FieldType::Character, 60, 0},
                                 {"FEDOC_F", FieldType::Date, 8, 0},
                                 {"IMTOD_F", FieldType::Numeric, 12, 2},
                                 {"PAGAD_F", FieldType::Logical, 1, 0},
                                 {"TASA_F", FieldType::Float, 20, 6},
                                 {"FEVEN_F", FieldType::Date, 8, 0}},
                                {{"1024", "Ferretería El Martillo", "05/03/2024", "1160.00", "T", "-0.000016", ""}});
    auto lines = formats_test::makeTable(
        fs, "facturad.dbf",
        {{"CLDOC_FD", FieldType::Numeric, 7, 0},
         {"CLPRO_FD", FieldType::Character, 35, 0},
         {"CANTI_FD", FieldType::Numeric, 10, 2},
         {"PUNPR_FD", FieldType::Numeric, 12, 2}},
        {{"1024", "P001", "1", "12.50"}, {"1024", "P002", "-3", ""}, {"1025", "", "", "99999999.99"}});
    store::Table& detail = (options & 0x40) ? *header : *lines;

    std::vector<std::string> answers;
    const char* kAnswers[] = {"12.5", "abc", "", "1e308", "99999999999999999999", "-3", ".", "año"};
    for (int i = 0; i < ((options >> 3) & 7); ++i)
        answers.emplace_back(kAnswers[(options + i) % 8]);

    auto formatLines = config::readTextLines(fs, "/prog/consulta/prueba.fmt");
    for (const std::string& line : *formatLines)
        classify(line);

    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2024, 3, 7}};
    formats::Interpreter interpreter(fs, "/prog", ui, clock);
    interpreter.setCurrencyWords(formats::pesoWords());
    const int sizes[][2] = {{800, 550}, {0, 0}, {79, 54}, {INT32_MAX, INT32_MAX}};
    shell::RecordingCanvas printer(sizes[options & 3][0], sizes[options & 3][1]);
    printer.rejectBitmaps = options & 4;
    const std::string path = "/prog/consulta/prueba.fmt";
    runFormat(ui, answers, [&] { interpreter.print(*header, detail, path, printer); });

    {
        formats::PreviewFileCanvas preview(fs, interpreter.previewPath());
        runFormat(ui, answers, [&] { interpreter.preview(*header, detail, path, preview); });
    }
    auto records = formats::readPreviewFile(fs, interpreter.previewPath());
    for (const formats::PreviewRecord& r : records)
        check(r.page >= 1);
    return 0;
}
