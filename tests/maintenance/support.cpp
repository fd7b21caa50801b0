/*
 * Builds the demonstration installation once per test program and gives each DemoCompany a private
 * copy, with the old location rewritten to the copy in the startup file and in every file whose
 * name starts with "gener", then opens the company through a scripted login. The checks after it
 * read tables straight from disk. eachIndexedTable picks the tables whose header announces a
 * production index. tagDisagreements recomputes each tag's key from record values through
 * RecordKeys and compares that order with a walk of the tag, and tagCount counts the tags of the
 * same tables. snapshot and recordBytes supply raw bytes for before-and-after comparisons.
 */
#include "support.h"

#include "base/codepage.h"
#include "base/path.h"
#include "demo/demo.h"
#include "maintenance/rebuild.h"
#include "program/administrador.h"
#include "program/empresas.h"
#include "program/principal.h"
#include "program/windows.h"
#include "shell/windownames.h"
#include "store/dbftable.h"
#include "store/keyexpr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace mnt {

namespace {

// The demonstration installation every test copies: built once, removed at exit.
const std::string& pristine()
{
    // All three statics are set up on the first call only. The directory lives on the heap and is
    // deleted by Cleanup when the program exits, which removes the pristine installation.
    static fixtures::TempDir* dir = new fixtures::TempDir;
    static const std::string home = [] {
        std::string h = dir->path() + "/kaldex";
        demo::DemoOptions options;
        options.documents = 40;
        demo::createDemo(base::FileSystem::real(), h, options);
        return h;
    }();
    static struct Cleanup
    {
        ~Cleanup() { delete dir; }
    } cleanup;
    return home;
}

// Lets KeyExpression::evaluate read the table's current record, so expected keys come from field
// values and not from the index. Blank fields read as 0, a default Date and false.
class RecordKeys : public store::KeySource
{
public:
    explicit RecordKeys(const store::Table& t) : m_t(t) {}
    std::string rawText(int field) const override
    {
        std::string text = base::fromUtf8(m_t.getText(field), base::CodePage::Cp1252);
        // Text is converted back to Cp1252 and then padded with spaces or cut to the declared
        // width, so keys are built from fixed-width text the way the field stores it.
        text.resize(static_cast<std::size_t>(m_t.fields()[static_cast<std::size_t>(field)].width), ' ');
        return text;
    }
    double number(int field) const override { return m_t.isBlank(field) ? 0 : m_t.getNumber(field); }
    base::Date date(int field) const override { return m_t.isBlank(field) ? base::Date{} : m_t.getDate(field); }
    bool logical(int field) const override { return !m_t.isBlank(field) && m_t.getLogical(field); }

private:
    const store::Table& m_t;
};

} // namespace

// Order matters here. The copy and the path rewrite come before the Session reads the startup
// file. The company-screen answer is registered before FormActivate, so it is ready when
// activation asks for it.
DemoCompany::DemoCompany() : home(dir.path() + "/kaldex"), data(home + "/" + demo::kDemoDataFolderName)
{
    std::filesystem::copy(pristine(), home, std::filesystem::copy_options::recursive);
    // The installation names its program folder; the copy is used from its own place.
    std::string ini = fixtures::readFile(home + "/" + demo::kDemoStartupFileName);
    // Each pass searches from the start and replaces one occurrence, so the loop ends only when no
    // occurrence of the pristine path is left.
    for (std::size_t at; (at = ini.find(pristine())) != std::string::npos;)
        ini.replace(at, pristine().size(), home);
    fixtures::writeFile(home + "/" + demo::kDemoStartupFileName, ini);
    for (const auto& entry : std::filesystem::directory_iterator(home)) {
        std::string name = entry.path().filename().string();
        // rfind at position 0 is a prefix test, made on the lowercased name so any case of "gener"
        // matches.
        if (base::toLowerAscii(name).rfind("gener", 0) == 0) {
            std::string text = fixtures::readFile(entry.path().string());
            for (std::size_t at; (at = text.find(pristine())) != std::string::npos;)
                text.replace(at, pristine().size(), home);
            fixtures::writeFile(entry.path().string(), text);
        }
    }
    session = std::make_unique<shell::Session>(fs, ui, clock, home + "/" + demo::kDemoStartupFileName, home);
    program::installWindows(*session);
    ui.onModal(shell::win::kEmpresas, [](shell::Window& w) {
        auto& c = static_cast<program::TFormaEmpresas&>(w);
        c.clave = "admin";
        // Types the administrator key and sends key code 13 (Enter) to the key field.
        c.ClaveKeyDown(13);
    });
    program::mainWindow(*session).FormActivate();
    EXPECT_TRUE(program::mainWindow(*session).enabled) << "the demo company did not open";
    EXPECT_EQ(session->dataFolder(), data);
    // Login messages are dropped, so a test's message checks see only what its own actions
    // produced.
    ui.messages.clear();
}

DemoCompany::~DemoCompany()
{
    // A handler registered with onModal but never called fails the test.
    EXPECT_TRUE(ui.allAnswersUsed()) << "a scripted answer was never asked for";
}

void DemoCompany::answerAdministrator(const char* key)
{
    // The lambda keeps the pointer and not a copy of the text, so the key must stay valid until
    // the screen is shown.
    ui.onModal(shell::win::kAdministrador, [key](shell::Window& w) {
        auto& a = static_cast<program::TFormaAdministrador&>(w);
        if (!key) {
            a.BitBtn2Click();
            return;
        }
        a.clave = key;
        a.ClaveKeyDown(13);
    });
}

namespace {

// Names are sorted so report lines come out in a fixed order. Files shorter than 32 bytes, or
// whose header byte 28 is not 1, are skipped.
template <typename F> void eachIndexedTable(base::FileSystem& fs, const std::string& folder, F f)
{
    std::vector<std::string> names = maintenance::listTables(fs, folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = base::joinPath(folder, name);
        std::string head = fixtures::readFile(path).substr(0, 32);
        if (head.size() < 32 || head[28] != 1)
            continue; // no production index announced
        f(name, path);
    }
}

} // namespace

std::string tagDisagreements(base::FileSystem& fs, const std::string& folder)
{
    std::ostringstream out;
    eachIndexedTable(fs, folder, [&](const std::string& name, const std::string& path) {
        try {
            store::OpenOptions readOnly;
            readOnly.readOnly = true;
            auto t = store::openDbfTable(fs, path, readOnly);
            // Any exception, whether from opening or from parsing an expression, adds a single
            // line naming the table and skips its remaining tags.
            for (const store::IndexDef& def : t->indexes()) {
                auto key = store::KeyExpression::parse(def.expression, t->fields());
                std::vector<std::pair<std::string, std::int64_t>> expected;
                t->setTag("");
                for (t->first(); !t->eof(); t->next())
                    expected.emplace_back(key.evaluate(RecordKeys(*t)), t->recNo());
                // Pairs sort by key and then by record number. For keys B/1, A/2, A/3 the order is
                // 2,3,1, and a descending tag expects 1,3,2, which also reverses the ties.
                std::sort(expected.begin(), expected.end());
                if (def.descending)
                    std::reverse(expected.begin(), expected.end());
                std::vector<std::int64_t> walked;
                t->setTag(def.tag);
                for (t->first(); !t->eof(); t->next())
                    walked.push_back(t->recNo());
                std::vector<std::int64_t> want;
                for (const auto& e : expected)
                    want.push_back(e.second);
                if (walked != want)
                    out << name << " " << def.tag << ": " << walked.size() << " records walked, " << want.size()
                        << " expected, or in another order\n";
            }
        } catch (const std::exception& e) {
            out << name << ": " << e.what() << "\n";
        }
    });
    return out.str();
}

int tagCount(base::FileSystem& fs, const std::string& folder)
{
    int n = 0;
    eachIndexedTable(fs, folder, [&](const std::string&, const std::string& path) {
        try {
            store::OpenOptions readOnly;
            readOnly.readOnly = true;
            // Tables that fail to open add nothing and raise no error.
            n += static_cast<int>(store::openDbfTable(fs, path, readOnly)->indexes().size());
        } catch (const std::exception&) {
        }
    });
    return n;
}

std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> out;
    // Only regular files directly in the folder are read. The result is a map keyed by name, so
    // two snapshots compare equal whatever order the directory lists them in.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            out[entry.path().filename().string()] = fixtures::readFile(entry.path().string());
    return out;
}

std::string recordBytes(const std::string& dbfPath)
{
    std::string bytes = fixtures::readFile(dbfPath);
    if (bytes.size() < 32)
        return bytes;
    // The header length is the little-endian value in bytes 8 and 9; low byte 0x41 and high byte
    // 0x01 give 321. It is clamped to the file size, so a short file gives an empty string instead
    // of throwing.
    std::size_t headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    return bytes.substr(std::min(headerLength, bytes.size()));
}

} // namespace mnt
