#pragma once
// A small document to run formats over: an invoice header and its lines in dBase tables, a
// program folder, all on a memory file system, a scripted Ui and a fixed "today" (7 March 2024).
#include "base/clock.h"
#include "base/fs.h"
#include "formats/interpreter.h"
#include "formats/previewfile.h"
#include "shell/recordingcanvas.h"
#include "shell/scriptedui.h"
#include "store/table.h"

#include <memory>
#include <string>
#include <vector>

namespace formats_test {

// A dBase table in "/datos" holding `rows` (values as a person types them: "12.50",
// "05/03/2024"; empty leaves the field blank), positioned on its first record.
std::unique_ptr<store::Table> makeTable(base::FileSystem& fs, const std::string& name,
                                        std::vector<store::FieldDef> fields,
                                        const std::vector<std::vector<std::string>>& rows);

// Header fields by position:
//   0 CLDOC_F N   1 NOMBR_F C   2 RFCXX_F C   3 FEDOC_F D   4 SUBTO_F N   5 IMIM2_F N
//   6 IMTOD_F N   7 STATU_F C   8 CONDI_F N   9 FEVEN_F D (empty)
std::unique_ptr<store::Table> sampleHeader(base::FileSystem& fs);
// Line fields: 0 CLPRO_FD C   1 DEPRO_FD C   2 CANTI_FD N   3 PUNPR_FD N; `count` lines
// "P001".."Pnnn", quantity n, price 12.5.
std::unique_ptr<store::Table> sampleLines(base::FileSystem& fs, int count);

struct FormatFixture
{
    FormatFixture();

    // Runs `format` (lines joined by '\n') on the printer canvas (80 columns of 10 units, 55
    // rows of 10) and returns every call.
    std::vector<std::string> print(const std::string& format);
    // Runs it in preview and returns the records of the preview file.
    std::vector<formats::PreviewRecord> preview(const std::string& format);
    // The texts drawn by print(), as "x,y text" (page and font left out).
    std::vector<std::string> printedTexts(const std::string& format);

    void writeFormat(const std::string& format);

    base::MemoryFileSystem fs;
    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2024, 3, 7}};
    std::string programFolder = "/prog";
    std::string formatFile = "/prog/consulta/prueba.fmt";
    formats::Interpreter interpreter{fs, programFolder, ui, clock};
    std::unique_ptr<store::Table> header = sampleHeader(fs);
    std::unique_ptr<store::Table> lines = sampleLines(fs, 2);
    shell::RecordingCanvas canvas;
};

// "p1 10,5 Arial 9 negro "Hola"" (+ " [pattern]"), "p1 image 2,1 12,5 negro "logo.bmp"", or
// "p1 box 2,1 12,5 negro" ("round" for a box with rounded corners): the columns and rows only.
std::string describe(const formats::PreviewRecord& r);

} // namespace formats_test
