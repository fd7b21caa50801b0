// The text settings files (start-up file, company file, help texts) and the toolbar help records
// "ayuda\describe.des". Input: one byte that picks the line numbers asked for, then the file; the
// same bytes serve as every one of those files. Text files have no damaged form: every byte
// string reads as lines. Help records may only be refused with std::invalid_argument (a record of
// the wrong size) or shown as a message; anything else (an exception, a crash, a hang) is a bug.
#include "base/clock.h"
#include "base/codepage.h"
#include "base/fs.h"
#include "config/settings.h"
#include "shell/buttonhelp.h"
#include "shell/scriptedui.h"
#include "shell/session.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void textFiles(base::MemoryFileSystem& fs, int n)
{
    auto lines = config::readTextLines(fs, "/prog/gener1.cnf");
    check(lines.has_value());
    for (const std::string& line : *lines)
        check(line.find_first_of("\r\n") == std::string::npos && base::isValidUtf8(line));
    auto lineOf = [&](long long k) {
        return k >= 1 && static_cast<std::size_t>(k) <= lines->size() ? (*lines)[static_cast<std::size_t>(k) - 1]
                                                                      : std::string();
    };

    for (int k : {n, 0, 1, 2, 8, config::kCompanyLineCount, config::kCompanyLineCount + 1, INT32_MIN, INT32_MAX}) {
        config::Lookup setting = config::companySetting(fs, "/prog/GENER1.CNF", k);
        check(setting && *setting.value == lineOf(k));
        check(config::programFileLine(fs, "/prog", "Gener1.cnf", k).value == lineOf(k));
    }
    for (int k : {n, 1, INT32_MIN, INT32_MAX}) {
        auto help = config::helpLines(fs, "/prog", "gener1.cnf", k);
        check(help && help->first == lineOf(k) && help->second == lineOf(k + 1LL));
    }

    config::StartupFile startup(fs, "/home/.KALDEX.INI");
    check(startup.exists());
    check(startup.programFolder("/otra") == lineOf(1));
    check(startup.companyFilePath().value == lineOf(2));

    // Written back, the file keeps its lines, though characters outside Windows-1252 may not
    // survive.
    config::writeTextLines(fs, "/prog/copia.txt", *lines);
    check(config::readTextLines(fs, "/prog/copia.txt")->size() == lines->size());
}

void buttonHelp(base::MemoryFileSystem& fs, const std::string& file)
{
    std::size_t records = file.size() / shell::kButtonHelpRecordSize;
    for (std::size_t r = 0; r < records && r < 64; ++r) {
        auto help =
            shell::ButtonHelp::decode(file.substr(r * shell::kButtonHelpRecordSize, shell::kButtonHelpRecordSize));
        check(base::isValidUtf8(help.title) && base::isValidUtf8(help.description));
        auto again = shell::ButtonHelp::decode(help.encode());
        check(again.title == help.title && again.description == help.description);
    }
    if (file.size() != shell::kButtonHelpRecordSize) {
        try {
            shell::ButtonHelp::decode(file);
            check(false);
        } catch (const std::invalid_argument&) {
        }
    }

    shell::ScriptedUi ui;
    base::FixedClock clock{base::Date{2024, 3, 7}};
    shell::Session session(fs, ui, clock, "/home/sesion.ini", "/prog");
    config::writeTextLines(fs, "/home/sesion.ini", {"/prog"});
    for (auto topic : {-1, 0, 1, static_cast<int>(records) - 1, static_cast<int>(records), INT32_MAX}) {
        auto help = shell::readButtonHelp(session, topic);
        check(help.has_value() == (topic >= 0 && static_cast<std::size_t>(topic) < records));
    }
    check(ui.messages.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    int n = data[0] % 48 - 2;
    std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    base::MemoryFileSystem fs;
    fs.makeDirectories("/prog/Ayuda");
    fs.makeDirectories("/home");
    fs.writeAll("/prog/Gener1.cnf", file);
    fs.writeAll("/home/.kaldex.ini", file);
    fs.writeAll("/prog/Ayuda/DESCRIBE.DES", file);
    textFiles(fs, n);
    buttonHelp(fs, file);
    return 0;
}
