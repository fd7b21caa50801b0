/*
 * Builds a throwaway company for the report tests and writes and reads the engine's work files as
 * raw bytes. The constructor creates the installation, the company tables and the session. add()
 * and open() then fill and reopen tables through the store. slot(), record() and endRecord() build
 * the expected records by hand. describe() turns bytes back into one line of text per record.
 * Because the expected bytes are built independently of the engine, a layout change shows up as a
 * mismatch.
 */
#include "harness.h"

#include "base/date.h"
#include "base/path.h"
#include "program/windows.h"
#include "shell/registry.h"
#include "store/catalog.h"

namespace reptest {

// Members are built in declaration order, so dir exists before inst is made in it, and inst before
// session takes its paths.
ReportHarness::ReportHarness()
    : inst(fixtures::makeInstallation(dir.path())), session(fs, ui, clock, inst.iniPath, inst.programFolder)
{
    store::createCompanyTables(fs, inst.dataFolder);
    program::installWindows(session);
    session.registry().main().usuario = "0";
}

std::unique_ptr<store::Table> ReportHarness::open(const std::string& file, const std::string& tag)
{
    store::OpenOptions options;
    options.tag = tag;
    return store::openTable(fs, inst.dataFolder, file, options);
}

// Each listed field is converted by its column type and the record is posted. A date must be valid
// text, because the parse result is dereferenced unchecked.
void ReportHarness::add(const std::string& file, const std::vector<Fields>& records)
{
    auto t = open(file);
    for (const Fields& fields : records) {
        t->append();
        for (const auto& [name, value] : fields) {
            int index = t->fieldIndexOrThrow(name);
            const store::FieldDef& def = t->fields()[index];
            if (def.type == store::FieldType::Date)
                t->setDate(index, *base::parseDateText(value));
            else if (store::isNumericType(def.type))
                t->setNumber(index, std::stod(value));
            else
                t->setText(index, value);
        }
        t->post();
    }
}

std::string ReportHarness::work(const std::string& name)
{
    std::string path = base::joinPath(inst.programFolder, name);
    // A missing file gives an empty string, so "not written" and "written empty" look alike; use
    // exists() to tell them apart.
    return fs.exists(path) ? fs.readAll(path) : std::string();
}

bool ReportHarness::exists(const std::string& name)
{
    return fs.exists(base::joinPath(inst.programFolder, name));
}

std::vector<std::string> ReportHarness::takeMessages()
{
    auto out = ui.messages;
    ui.messages.clear();
    return out;
}

// Example: slot("V01", 26) is the byte 3, then "V01", then 22 zero bytes. The text must be shorter
// than the width.
std::string slot(const std::string& text, std::size_t width)
{
    std::string out(width, '\0');
    out[0] = static_cast<char>(text.size());
    out.replace(1, text.size(), text);
    return out;
}

std::string record(const std::string& key1, const std::string& key2, const std::vector<std::string>& columns, bool wide)
{
    std::string out = slot(key1, 101) + slot(key2, 101);
    for (std::size_t c = 0; c < 8; ++c)
        out += slot(c < columns.size() ? columns[c] : "0", wide ? 41 : 26);
    return out;
}

std::string endRecord(bool wide)
{
    // An end record has key 1 "*" and every column "0".
    return record("*", "", {}, wide);
}

std::vector<std::string> describe(const std::string& bytes, bool wide)
{
    std::vector<std::string> out;
    std::size_t size = wide ? 530 : 410;
    // Only whole records are read; trailing bytes shorter than a record are ignored.
    for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
        auto text = [&](std::size_t offset) {
            // The length byte is read as unsigned, so lengths above 127 are not negative.
            return bytes.substr(at + offset + 1, static_cast<unsigned char>(bytes[at + offset]));
        };
        std::string line = text(0) + "|" + text(101);
        for (std::size_t c = 0; c < 8; ++c)
            line += "|" + text(202 + c * (wide ? 41 : 26));
        out.push_back(line);
    }
    return out;
}

} // namespace reptest
